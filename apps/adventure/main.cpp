/*
 * Passes the command-line arguments, without the program name, to Adventure::Main, adding the
 * desktop backends when ADVENTURE_DESKTOP is defined.
 */
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#ifdef ADVENTURE_DESKTOP
#include "apps/adventure/window_main.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef ADVENTURE_DESKTOP
    return Adventure::Main(args, Adventure::DesktopBackends());
#else
    return Adventure::Main(args);
#endif
}
