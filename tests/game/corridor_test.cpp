#include "game/module/corridor.h"

#include <gtest/gtest.h>

#include "game/core/screen.h"
#include "game/core/target.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;

namespace {

// One place ("Path") with corridors of every shape and a lever that steps the
// looping one; a door leads to a view ("Hall") and its hatch back.
class CorridorTest : public GameFixture {
  protected:
    void SetUp() override {
        Asset("ConfigLevel", "Level1", R"("start": "Path")");
        Asset("ConfigScreen", "Path", R"("screen": "Place")");
        Asset("ConfigScreen", "Hall", R"("screen": "View")");
        // Asset names are unique across a pack: the corridors' own differ from their targets'.
        Asset("ConfigCorridor", "OncePath", R"("mode": "Once")");
        Asset("ConfigCorridor", "LoopPath", R"("mode": "Loop")");
        Asset("ConfigCorridor", "CrossedPath", R"("mode": "Once")");
        Asset("ConfigCorridor", "GapsPath", R"("mode": "Loop")");
        for (const char* name : {"OnceWay", "LoopWay", "Crossed", "Gaps", "Bare"})
            Asset("ConfigTarget", name, R"("trigger": "None")");
        Asset("ConfigTarget", "Lever", R"("commandLocal": [
            {"condition": "Step", "command": "Step", "subject": "LoopWay"},
            {"condition": "Finish", "command": "Step", "subject": "LoopWay"}])");
        Asset("ConfigTarget", "Door", R"("commandLocal": [
            {"condition": "Step", "command": "Navigate", "screen": "Hall"},
            {"condition": "Finish", "command": "Navigate", "screen": "Hall"}])");
        Asset("ConfigTarget", "Hatch", R"("commandLocal": [
            {"condition": "Step", "command": "Navigate", "screen": "Path"},
            {"condition": "Finish", "command": "Navigate", "screen": "Path"}])");

        std::string corridors =
            Corridor("OnceWay", "OncePath", {{-6, 2}, {-7, 7}}) + "," +
            Corridor("LoopWay", "LoopPath", {{-5, 1}, {-4, 3}, {-2, 6}}) + "," +
            Corridor("Crossed", "CrossedPath", {{3, -3}}) + "," +
            // The first pair lacks its left wall, the second its right one.
            R"({"name": "Gaps", "components": [{"type": "Target", "config": "Gaps"},
                {"type": "Corridor", "config": "GapsPath", "walls": [
                    {"min": null, "max": "Screen/Gaps/R"}, {"min": "Screen/Gaps/L", "max": ""}]}],
                "children": [)" +
            WallObject("L", -1) + "," + WallObject("R", 1) + "]}," +
            // No configuration at all.
            R"({"name": "Bare", "components": [{"type": "Target", "config": "Bare"},
                {"type": "Corridor"}]})";
        std::string json =
            ScreenSceneJson("Path", {{"Lever", "Lever", {-3, 2}}, {"Door", "Door", {3, 2}}},
                            R"(, {"type": "FakePuppeteer", "corridor": 8})");
        // The corridors join the lever and the door beneath the screen.
        json.insert(json.rfind("]}]}"), "," + corridors);
        Scene("Path", json);
        Scene("Hall", ScreenSceneJson("Hall", {{"Hatch", "Hatch", {0, -2}}}));
    }

    static std::string WallObject(const std::string& name, float x) {
        return R"({"name": ")" + name + R"(", "position": [)" + Engine::ToText(x) +
               R"(, -2], "components": [{"type": "Wall"}]})";
    }
    // A corridor object with its walls as children: pair i is walls "Ni" and "Xi".
    static std::string Corridor(const std::string& name, const std::string& config,
                                const std::vector<Engine::Vector2>& pairs) {
        std::string walls, children;
        for (size_t i = 0; i < pairs.size(); ++i) {
            std::string n = "N" + std::to_string(i), x = "X" + std::to_string(i);
            walls += std::string(i ? "," : "") + R"({"min": "Screen/)" + name + "/" + n +
                     R"(", "max": "Screen/)" + name + "/" + x + R"("})";
            children += std::string(i ? "," : "") + WallObject(n, pairs[i].x) + "," +
                        WallObject(x, pairs[i].y);
        }
        return R"({"name": ")" + name + R"(", "components": [{"type": "Target", "config": ")" +
               name + R"("}, {"type": "Corridor", "config": ")" + config + R"(", "walls": [)" +
               walls + R"(]}], "children": [)" + children + "]}";
    }

    // Null when no target has the name or its targetBase is another kind of module. Tests that use
    // the result unchecked count on the names in SetUp.
    Module::Corridor* CorridorOf(const std::string& target) {
        Game::Target* t = TargetNamed(target);
        return t ? dynamic_cast<Module::Corridor*>(t->targetBase.Get()) : nullptr;
    }
    int SavedStep(const std::string& screen, const std::string& target) {
        // The qualification is needed because Saved(int) below hides the fixture's function of the
        // same name. A missing record gives -100, a step none of these tests expects.
        auto state = GameFixture::Saved(screen);
        const Data::StateTarget* entry = state ? state->stateTarget.Find(target) : nullptr;
        return entry ? entry->step : -100;
    }
    static Data::StateTarget Saved(int step) {
        Data::StateTarget s;
        s.name = "any";
        s.available = Type::Is::Yes;
        s.interactive = Type::Is::Yes;
        s.step = step;
        return s;
    }
};

TEST_F(CorridorTest, StepsAndRestoresByMode) {
    struct Case {
        std::string corridor;
        std::vector<int> steps;                     // CurrentStep after each of successive steps
        std::vector<std::pair<int, int>> restored;  // saved step -> CurrentStep
    };
    const Case cases[] = {
        {"OnceWay", {1, 1, 1}, {{7, 1}, {-1, 0}, {1, 1}, {0, 0}}},
        {"LoopWay", {1, 2, 0, 1}, {{4, 1}, {3, 0}, {2, 2}, {-1, 0}}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corridor);
        Module::Corridor* corridor = CorridorOf(c.corridor);
        ASSERT_NE(corridor, nullptr);
        EXPECT_EQ(corridor->CurrentStep, 0);
        std::vector<int> seen;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            corridor->Step(i % 2 == 0);  // the outcome does not matter
            seen.push_back(corridor->CurrentStep);
        }
        EXPECT_EQ(seen, c.steps);
        for (auto [saved, expected] : c.restored) {
            corridor->SetState(Saved(saved));
            EXPECT_EQ(corridor->CurrentStep, expected) << "saved step " << saved;
        }
    }
}

TEST_F(CorridorTest, IntervalIsTheCurrentPairsWallX) {
    Start();
    Module::Corridor* once = CorridorOf("OnceWay");
    auto first = once->GetInterval();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->min, -6);
    EXPECT_FLOAT_EQ(first->max, 2);
    once->Step(true);
    auto second = once->GetInterval();
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->min, -7);
    EXPECT_FLOAT_EQ(second->max, 7);
    // Walls are read where they stand now.
    CorridorOf("LoopWay")->walls[0].max.Get()->object().transform.localPosition.x = 2.5f;
    EXPECT_FLOAT_EQ(CorridorOf("LoopWay")->GetInterval()->max, 2.5f);
    // Relative to their parent: moving the corridor's object moves no limit.
    once->object().transform.localPosition.x = 10;
    ASSERT_NE(once->walls[1].min.Get()->object().WorldPosition().x, -7.0f)
        << "world and local differ";
    auto moved = once->GetInterval();
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->min, -7);
    EXPECT_FLOAT_EQ(moved->max, 7);
}

// The pair is handed on unsorted, so whoever uses an interval has to expect min above max.
TEST_F(CorridorTest, MinRightOfMaxIsKept) {
    Start();
    auto interval = CorridorOf("Crossed")->GetInterval();
    ASSERT_TRUE(interval);
    EXPECT_FLOAT_EQ(interval->min, 3);
    EXPECT_FLOAT_EQ(interval->max, -3);
}

// Two pairs give steps 0 and 1, so 2 is the first one out of bounds. A null reference and an empty
// path both count as an undefined wall. The messages name the configuration, not the target, and
// are plain information rather than warnings.
TEST_F(CorridorTest, NoIntervalWithoutAPairOrAWall) {
    Start();
    struct Case {
        std::string corridor;
        int step;
        std::string message;
    };
    const Case cases[] = {
        {"OnceWay", 2, "Corridor 'OncePath' Step '2' is out of bounds"},
        {"OnceWay", -1, "Corridor 'OncePath' Step '-1' is out of bounds"},
        {"Gaps", 0, "Corridor 'GapsPath' Step '0' wall Min is undefined"},
        {"Gaps", 1, "Corridor 'GapsPath' Step '1' wall Max is undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Module::Corridor* corridor = CorridorOf(c.corridor);
        corridor->CurrentStep = c.step;  // as a Reset or a hand-edited save can leave it
        LogCapture log;
        EXPECT_FALSE(corridor->GetInterval());
        EXPECT_EQ(log.Texts(Engine::LogLevel::Info), std::vector<std::string>{c.message});
        EXPECT_TRUE(log.Warnings().empty());
    }
}

TEST_F(CorridorTest, WithoutConfigurationItWarnsOnceAndStaysInert) {
    LogCapture log;
    Start();
    EXPECT_EQ(log.Count("Config of Corridor"), 1);
    EXPECT_TRUE(log.Has("Config of Corridor 'Bare' is undefined!"));
    Module::Corridor* bare = CorridorOf("Bare");
    ASSERT_NE(bare, nullptr);
    bare->Step(true);
    EXPECT_EQ(bare->CurrentStep, 0);
    // Drops what Start logged, so the line found next comes from GetInterval. With no walls listed
    // even step 0 is out of bounds, and with no configuration the message falls back to the name
    // Bare.
    log.Clear();
    EXPECT_FALSE(bare->GetInterval());
    EXPECT_TRUE(log.Has("Corridor 'Bare' Step '0' is out of bounds"));
}

// Follows one step value all the way round: the lever's command raises it to 2, the screen records
// it, and after the trip to Hall and back the corridor still uses its third pair, -2 to 6. One
// more click moves it from 2 to 0.
TEST_F(CorridorTest, ACommandStepsItAndTheScreenKeepsTheStep) {
    Start();
    ASSERT_EQ(CurrentName(), "Path");
    EXPECT_EQ(SavedStep("Path", "LoopWay"), 0) << "recorded at the first visit";
    Click({-3, 2});  // the lever steps the looping corridor
    Click({-3, 2});
    EXPECT_EQ(CorridorOf("LoopWay")->CurrentStep, 2);
    EXPECT_EQ(SavedStep("Path", "LoopWay"), 2) << "re-recorded after the command";
    Click({3, 2});
    // Gives the change of screen time to finish before the next click.
    Frames(40);
    ASSERT_EQ(CurrentName(), "Hall");
    Click({0, -2});
    Frames(40);
    ASSERT_EQ(CurrentName(), "Path");
    EXPECT_EQ(CorridorOf("LoopWay")->CurrentStep, 2);
    auto interval = CorridorOf("LoopWay")->GetInterval();
    ASSERT_TRUE(interval);
    EXPECT_FLOAT_EQ(interval->min, -2);
    EXPECT_FLOAT_EQ(interval->max, 6);
    Click({-3, 2});
    EXPECT_EQ(CorridorOf("LoopWay")->CurrentStep, 0) << "wrapped after the third pair";
}

}  // namespace
