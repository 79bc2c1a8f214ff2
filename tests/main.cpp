#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/adventure/runner.h"
#include "engine/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Adventure::RegisterAll();
    // Tests read the log through captures; ADVENTURE_TEST_LOG=1 shows it too.
    Engine::Log::SetConsole(std::getenv("ADVENTURE_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
