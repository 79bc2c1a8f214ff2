#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "tests/engine/held_packs.h"

using namespace Engine;

// The level number counts only in set places: a folder straight under assets, under media/pictures
// or media/sounds, or an "L2 " start of a scene's file name. A leading zero, a missing space or a
// file named level2.json gives the empty string, which HeldPacks takes as here from the start.
TEST(LevelPackTest, ThePackOfAPathFollowsTheFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"assets/level2/Workshop.json", "level2"},
        {"assets/level3/drummer/Drummer.json", "level3"},
        {"assets/level12/A.json", "level12"},
        {"scenes/L2 Claw.json", "level2"},
        {"scenes/L3 Tower.json", "level3"},
        {"media/pictures/level2/claw-arm.png", "level2"},
        {"media/sounds/level3/drum.wav", "level3"},
        // The first download: level 1, the shell, flat media, near misses.
        {"assets/level1/Garden.json", ""},
        {"scenes/L1 Garden.json", ""},
        {"scenes/2 Game.json", ""},
        {"scenes/L2.json", ""},
        {"scenes/L2x Room.json", ""},
        {"assets/level2.json", ""},
        {"assets/level02/A.json", ""},
        {"assets/items/level2/A.json", ""},
        {"media/pictures/claw-arm.png", ""},
        {"media/level2/claw-arm.png", ""},
        {"templates/level2/A.json", ""},
        {"build.json", ""},
    };
    for (auto& [path, pack] : cases) EXPECT_EQ(Content::PackOf(path), pack) << path;
}

namespace {

struct LevelPackLoadTest : testing::Test {
    void SetUp() override {
        MemorySource files;
        files.Add("build.json", R"({"scenes": ["Home", "L2 Room", "L2 Broken"]})");
        files.Add("scenes/Home.json", R"({"objects": [{"name": "Door"}]})");
        files.Add("scenes/L2 Room.json", R"({"objects": [{"name": "Claw"}]})");
        files.Add("scenes/L2 Broken.json", R"({"objects": [)");
        files.Add("media/pictures/level2/claw-arm.png", "not read here");
        files.Add("media/pictures/door.png", "not read here");
        auto held =
            std::make_unique<Testing::HeldPacks>(std::make_unique<MemorySource>(std::move(files)));
        packs = held.get();
        content = std::make_unique<Content>(std::move(held));
        content->SetPacks(packs);
        ASSERT_TRUE(content->Load());
        world = std::make_unique<World>(content.get());
    }
    std::vector<std::string> SceneNames() const {
        std::vector<std::string> out;
        for (auto& s : world->scenes()) out.push_back(s->name());
        return out;
    }
    Testing::HeldPacks* packs = nullptr;
    std::unique_ptr<Content> content;
    std::unique_ptr<World> world;
};

}  // namespace

// A screen of a level whose pack comes a few frames later (after a failed
// fetch, in the second case) waits for it, and so does what was asked after
// it; nothing is reported missing meanwhile.
TEST_F(LevelPackLoadTest, ALoadWaitsForItsPackAndGoesOnWhenItArrives) {
    for (bool failsOnce : {false, true}) {
        SCOPED_TRACE(failsOnce ? "fails once" : "arrives");
        SetUp();
        if (failsOnce) packs->FailNext("level2", "HTTP 503");
        LogCapture log;
        EXPECT_TRUE(content->assets().Knows("door"));
        EXPECT_FALSE(content->assets().Knows("claw-arm"));
        EXPECT_TRUE(world->CanLoadScene("L2 Room"));
        auto room = world->LoadSceneAdditive("L2 Room");
        auto home = world->LoadSceneAdditive("Home");
        ASSERT_TRUE(room && home);
        for (int frame = 0; frame < 4; ++frame) world->Frame(1.0f / 60);
        EXPECT_FALSE(room->done);
        EXPECT_FALSE(home->done) << "asked after the waiting load";
        EXPECT_TRUE(SceneNames().empty());
        EXPECT_GE(packs->asks("level2"), 4) << "asked again every frame";
        packs->Release("level2");
        world->Frame(1.0f / 60);
        EXPECT_TRUE(room->done && !room->failed);
        EXPECT_TRUE(home->done && !home->failed);
        EXPECT_EQ(SceneNames(), (std::vector<std::string>{"L2 Room", "Home"}));
        EXPECT_TRUE(content->assets().Knows("claw-arm"));
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
        std::vector<std::string> warnings;
        if (failsOnce)
            warnings.push_back("Level pack 'level2' could not be fetched (HTTP 503); trying again");
        EXPECT_EQ(log.Warnings(), warnings);
        EXPECT_EQ(log.Count("Level pack 'level2' arrived"), 1);
        // Here once: no more asking.
        int asked = packs->asks("level2");
        world->LoadSceneAdditive("L2 Room");
        world->Frame(1.0f / 60);
        EXPECT_EQ(packs->asks("level2"), asked);
    }
}

TEST_F(LevelPackLoadTest, ASingleLoadKeepsTheScreenUntilThePackIsHereAndABrokenSceneIsToldThen) {
    ASSERT_TRUE(world->LoadScene("Home"));
    world->Frame(1.0f / 60);
    LogCapture log;
    EXPECT_TRUE(world->LoadScene("L2 Room"));
    world->Frame(1.0f / 60);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"Home"})
        << "the screen stays while the pack comes";
    packs->Release("level2");
    world->Frame(1.0f / 60);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"L2 Room"});
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());

    // Broken files are told once they can be read, and nothing is unloaded.
    auto broken = world->LoadSceneAdditive("L2 Broken");
    world->Frame(1.0f / 60);
    EXPECT_TRUE(broken->done && broken->failed);
    EXPECT_FALSE(world->LoadScene("L2 Broken"));
    world->Frame(1.0f / 60);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"L2 Room"});
    const std::string error =
        "scenes/L2 Broken.json: not valid JSON; the scene 'L2 Broken' cannot be loaded";
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{error, error}));
}
