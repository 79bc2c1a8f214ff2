#include <string>
#include <vector>

#include "apps/adventure/runner.h"

int main(int argc, char** argv) {
    return Adventure::Main(std::vector<std::string>(argv + 1, argv + argc));
}
