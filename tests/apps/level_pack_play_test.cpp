// The bundled adventure with its level 2 pack held back, as in the browser
// before the pack's download is in: Continue starts level 2, whose first screen
// waits under the transition's cover until the pack arrives, then plays.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/adventure/runner.h"
#include "engine/base/random.h"
#include "engine/core/content.h"
#include "engine/core/visual.h"
#include "game/shell/transition.h"
#include "platform/preferences.h"
#include "tests/engine/held_packs.h"

namespace {

// The name given to Run is what the runner puts before the line number in its errors.
bool RunLines(Adventure::ScriptRunner& runner, const std::string& lines) {
    std::istringstream script(lines);
    return runner.Run(script, "level_pack");
}

}  // namespace

TEST(LevelPackPlayTest, ContinueIntoLevelTwoWaitsForItsPackThenPlays) {
    for (bool failsOnce : {false, true}) {
        SCOPED_TRACE(failsOnce ? "fails once, then arrives" : "arrives later");
        Sys::Prefs::UseMemory();
        Sys::Prefs::Current().SetInt("state", 2);  // level 1 finished on this device
        auto held = std::make_unique<Testing::HeldPacks>(
            std::make_unique<Engine::DirectorySource>(ADVENTURE_CONTENT_DIR));
        Testing::HeldPacks* packs = held.get();
        if (failsOnce) packs->FailNext("level2", "HTTP 503");
        Engine::Content content(std::move(held));
        content.SetPacks(packs);
        ASSERT_TRUE(content.Load());
        Engine::Random::Seed(0);
        Engine::World world(&content);
        Adventure::MasterVolumeLink volume(world);
        ASSERT_TRUE(world.LoadScene(0));
        Adventure::ScriptRunner runner(world);
        Engine::LogCapture log;
        EXPECT_TRUE(RunLines(
            runner,
            "frames 5\nclick 0 0\nframes 2\nexpect Scene '1 Home' loaded\n"
            "seconds 2.2\ntap ButtonContinue\nseconds 1.2\nexpect Scene '2 Game' loaded\n"));
        EXPECT_FALSE(log.Has("Scene 'L2 Workshop' loaded"));
        EXPECT_GT(packs->asks("level2"), 0);
        Game::Transition* transition = world.FindFirst<Game::Transition>(true);
        ASSERT_TRUE(transition && transition->rendererColor);
        EXPECT_TRUE(transition->rendererColor->enabled &&
                    transition->rendererColor->IsActiveAndEnabled());
        EXPECT_FLOAT_EQ(transition->rendererColor->color.a, 1.0f)
            << "the cover stays up while the pack comes";
        packs->Release("level2");
        EXPECT_TRUE(
            RunLines(runner,
                     "frames 2\nexpect Scene 'L2 Workshop' loaded\nseconds 1.2\n"
                     "tap WorkshopPicture\nseconds 1.5\nexpect Scene 'L2 Picture' loaded\n"));
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error), std::vector<std::string>{});
        std::vector<std::string> warnings;
        if (failsOnce)
            warnings.push_back("Level pack 'level2' could not be fetched (HTTP 503); trying again");
        EXPECT_EQ(log.Warnings(), warnings);
        EXPECT_EQ(log.Count("Level pack 'level2' arrived"), 1);
        EXPECT_EQ(packs->asks("level3"), 0) << "only the level played is asked for";
    }
    Sys::Prefs::UseMemory();
}
