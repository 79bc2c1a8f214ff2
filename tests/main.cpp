#include <gtest/gtest.h>

#include <cstdlib>

#include "apps/adventure/runner.h"
#include "engine/base/log.h"
#include "platform/analytics.h"
#include "platform/credentials.h"
#include "platform/preferences.h"

int main(int argc, char** argv) {
    // Software GL (llvmpipe) runs single-threaded and without its disk-cache
    // thread in tests: drawing stays deterministic, and LeakSanitizer's
    // stop-the-world tracer never meets the driver's threads, which it can crash on.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    testing::InitGoogleTest(&argc, argv);
    Adventure::RegisterAll();
    // The built-in preference store lives in memory: no test touches the user's folder.
    Sys::Prefs::UseMemory();
    // And the analytics file beside it: the built-in sink keeps nothing.
    Sys::Analytics::UseNone();
    // And the password store: no test touches the user's keyring.
    Sys::Keyring::UseMemory();
    // Tests read the log through captures; ADVENTURE_TEST_LOG=1 shows it too.
    Engine::Log::SetConsole(std::getenv("ADVENTURE_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
