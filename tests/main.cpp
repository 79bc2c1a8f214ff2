#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/log.h"
#include "game/register.h"
#include "kit/register.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Game::RegisterTypes();
    Tamvoro::RegisterTypes();
    // Tests read the log through captures; ADVENTURE_TEST_LOG=1 shows it too.
    Engine::Log::SetConsole(std::getenv("ADVENTURE_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
