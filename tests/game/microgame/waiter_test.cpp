#include "game/microgame/waiter/waiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace W = Game::MicroGame::Waiter;

namespace {

// The index is the good's id. Id 0, the cake, is the right pick; the other three fail.
const char* const kGoods[] = {"cake", "apple", "milk", "fish"};

// A tray of four places in a row above the target's own collider, each a
// Button with a 1 x 1 polygon and a child picture; a back button stands in for
// the screen's.
std::string WaiterJson(int places = 4, int goods = 4, const std::string& waiterFields = "",
                       const std::string& extraChildren = "") {
    std::string goodsJson, voices, children;
    for (int i = 0; i < goods; ++i) {
        goodsJson += std::string(i ? ", " : "") + "\"" + kGoods[i] + "\"";
        voices += std::string(i ? ", " : "") + "\"say-" + kGoods[i] + "\"";
    }
    for (int i = 0; i < places; ++i)
        children += R"({"name": "Place)" + std::to_string(i + 1) + R"(", "position": [)" +
                    std::to_string(-3 + 2 * i) + R"(, 2],
            "components": [{"type": "Game.MicroGame.Waiter.Button"},
              {"type": "PolygonCollider2D", "points": [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]]}],
            "children": [{"name": "Good", "components": [{"type": "SpriteRenderer"}]}]},)";
    return R"({"name": "Tray", "components": [{"type": "Game.MicroGame.Waiter.Waiter",
        "goods": [)" +
           goodsJson + R"(], "voice": [)" + voices + R"(])" + waiterFields + R"(}],
      "children": [)" +
           children + extraChildren +
           R"({"name": "Back", "components": [{"type": "Test.FakeButtonBack"}]}]})";
}

class WaiterTest : public MicroGameFixture {
  protected:
    void SetUp() override {
        Engine::Random::Seed(3);
        for (auto name : {"waiting", "happy", "sad"})
            files.Add(std::string("media/") + name + ".png", "");
        for (auto name : kGoods) {
            files.Add(std::string("media/") + name + ".png", "");
            Clip(std::string("say-") + name);
        }
    }

    void Open(int places = 4, int goods = 4, const std::string& targetFields = "",
              const std::string& waiterFields = "", const std::string& extraChildren = "") {
        world.reset();
        content.reset();
        scenes = {"Game"};
        StartGame(WaiterJson(places, goods, waiterFields, extraChildren), targetFields);
        ASSERT_NE(Tray(), nullptr);
        Sounds();
        BackCalls().clear();
    }
    W::Waiter* Tray() { return GameOf<W::Waiter>(); }
    W::Mode Mode() { return Tray()->stateCustom.mode; }
    W::Button& Place(size_t i) { return *Tray()->button.at(i).Get(); }
    float ScaleOf(size_t i) { return Place(i).object().transform.localScale.x; }
    // The place that shows good `id`.
    size_t PlaceOf(int id) {
        for (size_t i = 0; i < Tray()->button.size(); ++i)
            if (Place(i).Id() == id) return i;
        ADD_FAILURE() << "no place shows good " << id;
        return 0;
    }
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (size_t i = 0; i < Tray()->button.size(); ++i) ids.push_back(Place(i).Id());
        return ids;
    }
    void Tap(size_t place) { Click({-3.0f + 2.0f * static_cast<float>(place), 2}); }
    std::vector<std::string>& BackCalls() { return Find<FakeButtonBack>()->calls; }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
    bool AnyCollider() {
        for (size_t i = 0; i < Tray()->button.size(); ++i)
            if (Place(i).Collider()) return true;
        return false;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(WaiterTest, CreatedIdleWithTheGoodsShuffledOntoHiddenPlaces) {
    Open();
    EXPECT_EQ(Mode(), W::Mode::Initialised);
    std::vector<int> ids = Ids();
    std::vector<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << "one place per good";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(ScaleOf(i), 0);
        auto* picture =
            Place(i).object().children().front()->GetComponent<Engine::SpriteRenderer>();
        ASSERT_NE(picture->sprite, nullptr);
        EXPECT_EQ(picture->sprite, Tray()->goods[static_cast<size_t>(ids[i])])
            << "the first child shows the good";
    }
    EXPECT_FALSE(AnyCollider()) << "nothing to pick before play";
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":1,"step":0})");
}

TEST_F(WaiterTest, TheShuffleSwapsEachPositionWithADrawFromItselfToTheEnd) {
    Open();
    for (uint64_t seed : {1u, 2u, 99u}) {
        Engine::Random::Seed(seed);
        std::vector<int> expected = {0, 1, 2, 3};
        // The upper bound is exclusive: k = 0 draws from 0 to 3, and k = 3 can draw just 3 and
        // swaps with itself. A good may stay where it is, which gives 4 * 3 * 2 * 1 = 24 equally
        // likely orders.
        for (int k = 0; k < 4; ++k) std::swap(expected[k], expected[Engine::Random::Range(k, 4)]);
        // Seeded again to rewind the generator, so that InitParts meets the very draws the
        // expectation used.
        Engine::Random::Seed(seed);
        // The match also needs InitParts to start from 0, 1, 2, 3 and not from the arrangement the
        // tray already has.
        Tray()->InitParts();
        EXPECT_EQ(Ids(), expected) << seed;
    }
}

TEST_F(WaiterTest, TheShuffleIsUniformOverManySeeds) {
    Open();
    constexpr int kRuns = 2400;  // 100 for each of the 24 arrangements
    std::map<std::vector<int>, int> arrangements;
    int orderedAt[4] = {};
    for (int seed = 0; seed < kRuns; ++seed) {
        // The seeds are fixed and distinct, so the counts are the same in each run and the limits
        // below cannot fail by chance.
        Engine::Random::Seed(static_cast<uint64_t>(seed) * 7919 + 1);
        Tray()->InitParts();
        arrangements[Ids()] += 1;
        orderedAt[PlaceOf(0)] += 1;
    }
    EXPECT_EQ(arrangements.size(), 24u) << "every arrangement comes up";
    // The expected count is 100 with a standard deviation of sqrt(100 * 23 / 24), about 9.8, so
    // the limits lie some five deviations away on either side.
    for (auto& [ids, count] : arrangements) EXPECT_TRUE(count > 50 && count < 150) << count;
    // Good 0 should come to each of the four places 2400 / 4 = 600 times.
    for (int n : orderedAt) EXPECT_TRUE(n > 500 && n < 700) << n;
}

TEST_F(WaiterTest, PlayHidesTheBackButtonAndPopsTheGoodsUpSlightlyOutOfStep) {
    Open();
    PressTarget();
    EXPECT_EQ(Mode(), W::Mode::Gameplay);
    EXPECT_EQ(BackCalls(), (std::vector<std::string>{"Hide False"}));
    EXPECT_TRUE(AnyCollider());
    // The frame at which each good begins to grow: its delay, within a frame.
    std::vector<int> startFrame(4, -1);
    for (int frame = 0; frame < 60; ++frame) {
        // Read before the frame runs, so 0 means a good that is visible right after the press. The
        // test for a negative entry keeps the first sighting.
        for (size_t i = 0; i < 4; ++i)
            if (startFrame[i] < 0 && ScaleOf(i) > 0) startFrame[i] = frame;
        Frames(1);
    }
    for (int f : startFrame) {
        EXPECT_GE(f, 0) << "every good grows";
        EXPECT_LE(f, 13) << "within 0.2 s (12 frames) and the frame that shows it";
    }
    EXPECT_NE(*std::min_element(startFrame.begin(), startFrame.end()),
              *std::max_element(startFrame.begin(), startFrame.end()))
        << "not all at once";
    // The slowest good needs 0.2 s of delay and 0.5 s of growth, 42 frames, and 60 have run.
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ScaleOf(i), 1) << "full size after 0.7 s";
    EXPECT_EQ(SavedCustom(), R"({"mode":1,"step":0})") << "nothing recorded yet";
    // The live game is already in play, while the record checked above still holds the idle state.
    EXPECT_EQ(Tray()->GetStateCustom(), R"({"mode":2,"step":0})");
}

TEST_F(WaiterTest, ThePickSpeaksItsGoodAndTheEndComesWhenTheFirstPlaceHasShrunk) {
    const struct {
        int good;
        const char* report;
        W::Mode after;
        const char* saved;
    } cases[] = {
        {0, "Finish", W::Mode::Finished, R"({"mode":3,"step":0})"},
        {1, "Fail", W::Mode::Undefined, R"({"mode":0,"step":0})"},
        {3, "Fail", W::Mode::Undefined, R"({"mode":0,"step":0})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.good);
        Open();
        PressTarget();
        Seconds(1);
        Sounds();
        Tap(PlaceOf(c.good));
        auto sounds = Sounds();
        EXPECT_TRUE(Has(sounds, std::string("Play Speaker/Voice say-") + kGoods[c.good] +
                                    " loop=False volume=1 pitch=1"))
            << (sounds.empty() ? "" : sounds[0]);
        EXPECT_FALSE(AnyCollider()) << "no second pick";
        // A second tap while the goods shrink does nothing.
        Tap(PlaceOf(c.good == 0 ? 2 : 0));
        EXPECT_FALSE(Has(Sounds(), "say-"));
        // The shrink takes `duration` (0.5 s, 30 frames) from the pick's frame;
        // the two taps ran four frames of it.
        Frames(25);
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(Mode(), W::Mode::Gameplay);
        EXPECT_GT(ScaleOf(0), 0);
        Frames(1);
        EXPECT_EQ(Reports(), (std::vector<std::string>{c.report}));
        EXPECT_FLOAT_EQ(ScaleOf(0), 0);
        EXPECT_EQ(Mode(), c.after);
        EXPECT_EQ(Tray()->success, c.good == 0);
        EXPECT_EQ(SavedCustom(), c.saved) << "what the report's commands record";
        Seconds(2);
        EXPECT_TRUE(Reports().empty()) << "one report per pick";
        EXPECT_EQ(BackCalls(), (std::vector<std::string>{"Hide False"}))
            << "the back button stays hidden";
        EXPECT_FALSE(AnyCollider());
    }
}

// The customer's face and the picked good tell a right pick from a wrong one
// before any word: the ordered good flies to her and she smiles (after `hold`
// the success is reported); a wrong one shakes on the tray and she looks sad
// until the goods are offered again, when all is as it was.
TEST_F(WaiterTest, TheCustomersFaceAndThePickedGoodShowARightOrAWrongPick) {
    const char* customer = R"({"name": "Customer", "position": [5, -1],
        "components": [{"type": "SpriteRenderer", "sprite": "waiting"}]},)";
    const char* fields = R"(, "customer": "Room/Game/Module/Tray/Customer",
        "faceHappy": "happy", "faceSad": "sad", "hold": 1)";
    const struct {
        int good;
        const char* face;
        const char* report;
        int reportFrame;  // from the tap; `duration` is 30 frames
    } cases[] = {{0, "happy", "Finish", 30 + 60}, {1, "sad", "Fail", 30}, {3, "sad", "Fail", 30}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.good);
        Open(4, 4, "", fields, customer);
        auto* face = Tray()->customer.Get();
        ASSERT_NE(face, nullptr);
        auto faceName = [&] { return face->sprite ? face->sprite->assetName : std::string(); };
        PressTarget();
        Seconds(1);
        size_t picked = PlaceOf(c.good);
        Engine::Vector3 rest = Place(picked).object().transform.localPosition;
        Tap(picked);
        Frames(10);
        Engine::Transform& t = Place(picked).object().transform;
        if (c.good == 0) {
            EXPECT_GT(t.localPosition.x, rest.x) << "on its way to her";
            EXPECT_LT(t.localPosition.y, rest.y);
            EXPECT_EQ(t.localRotation, 0);
            EXPECT_EQ(faceName(), "waiting") << "until it reaches her";
        } else {
            EXPECT_EQ(t.localPosition, rest) << "it stays on the tray";
            EXPECT_NE(t.localRotation, 0) << "and shakes";
            EXPECT_EQ(faceName(), "sad") << "at once";
        }
        for (size_t i = 0; i < 4; ++i)
            if (i != picked) {
                EXPECT_EQ(Place(i).object().transform.localPosition.x,
                          -3.0f + 2.0f * static_cast<float>(i));
                EXPECT_EQ(Place(i).object().transform.localRotation, 0) << "the others only shrink";
            }
        Frames(c.reportFrame - 13);  // the tap ran two frames
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(faceName(), c.face);
        Frames(1);
        EXPECT_EQ(Reports(), (std::vector<std::string>{c.report}));
        EXPECT_EQ(faceName(), c.face);
        EXPECT_EQ(t.localRotation, 0) << "the shake has died down";
        if (c.good == 0) {
            EXPECT_EQ(SavedCustom(), R"({"mode":3,"step":0})") << "the saved form is unchanged";
            continue;
        }
        TargetNamed("Game")->ResetStep();
        PressTarget();
        EXPECT_EQ(faceName(), "waiting") << "a new offer, a new wait";
        EXPECT_EQ(t.localPosition, rest);
        Seconds(1);
        Tap(PlaceOf(0));
        Seconds(0.5f + 1.1f);
        EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
        EXPECT_EQ(faceName(), "happy");
    }
}

TEST_F(WaiterTest, NeitherTheStartPressNorOneBeforeTheGoodsAreOutPicks) {
    // A place at scale 0 has no area, so no press is on it: not the press on
    // the target that starts the game (in that frame every place is still at
    // 0), nor one on empty ground while a good waits for its pop-up.
    const struct {
        uint64_t seed;
        bool autoStart;
        bool strayPress;
    } cases[] = {
        {7, false, false}, {1, false, false}, {7, true, false}, {1, false, true}, {7, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << c.seed << (c.autoStart ? ", Auto" : ", pressed")
                     << (c.strayPress ? ", stray press" : ""));
        Engine::Random::Seed(c.seed);
        Open(4, 4, c.autoStart ? R"("trigger": "Auto")" : "");
        if (!c.autoStart) {
            ASSERT_EQ(Host()->CurrentStep, 0);
            // A press on the target's own box, held over the frame that starts the game.
            world->input.FeedMouseMove(Engine::WorldToScreen(*world, {0, 0}));
            world->input.FeedMouseButton(true);
            Frames(1);
            world->input.FeedMouseButton(false);
            ASSERT_EQ(Host()->CurrentStep, 1) << "the press started the game";
        }
        ASSERT_EQ(Mode(), W::Mode::Gameplay);
        if (c.strayPress) {
            bool waiting = false;  // a good has not begun to grow yet
            for (size_t i = 0; i < 4; ++i) waiting = waiting || ScaleOf(i) == 0;
            ASSERT_TRUE(waiting);
            Click({0, -3});
        }
        Seconds(1);
        EXPECT_FALSE(Has(Sounds(), "say-")) << "no good was picked";
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(Mode(), W::Mode::Gameplay);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ScaleOf(i), 1) << "all out, none taken back";
        // A press on a place that shows its good is a pick of that good.
        Tap(PlaceOf(2));
        EXPECT_TRUE(Has(Sounds(), "Play Speaker/Voice say-milk"));
        Seconds(1);
        EXPECT_EQ(Reports(), (std::vector<std::string>{"Fail"}));
    }
}

TEST_F(WaiterTest, AfterAFailurePlayOffersTheSameArrangementAgain) {
    Open();
    std::vector<int> ids = Ids();
    PressTarget();
    Seconds(1);
    Tap(PlaceOf(2));
    Seconds(1);
    ASSERT_EQ(Reports(), (std::vector<std::string>{"Fail"}));
    ASSERT_EQ(Mode(), W::Mode::Undefined);

    // The target set back to its first step (as a Reset command does) plays again.
    TargetNamed("Game")->ResetStep();
    PressTarget();
    EXPECT_EQ(Mode(), W::Mode::Gameplay);
    // Play does not shuffle. The arrangement belongs to the creation of the tray, so a new try
    // shows the goods where they were.
    EXPECT_EQ(Ids(), ids);
    Seconds(1);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ScaleOf(i), 1) << "popped up again";
    EXPECT_TRUE(AnyCollider());
    Tap(PlaceOf(0));
    Seconds(1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    EXPECT_EQ(Mode(), W::Mode::Finished);
}

TEST_F(WaiterTest, APickWhileTheGoodsStillGrowShrinksThemFromWhereTheyAre) {
    Open();
    PressTarget();
    // A good needs 30 frames to grow even without a delay, so after 15 the pick lands in
    // mid-growth.
    Frames(15);
    Tap(PlaceOf(0));
    EXPECT_LT(ScaleOf(PlaceOf(0)), 1);
    // The tap ran two frames, so this makes 29 and the next one 30: the shrink keeps its full 0.5
    // s even when it starts from a smaller size.
    Frames(27);
    EXPECT_TRUE(Reports().empty());
    Frames(1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    // Long enough for a pop-up that outlived the pick to bring a good back to full size.
    Seconds(1);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ScaleOf(i), 0) << "no pop-up left running";
}

TEST_F(WaiterTest, AStoredGameplayRestoresOnlyTheMode) {
    Open();
    PressTarget();
    Seconds(1);
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"step":0})");
    // The pop-up and the colliders belong to entering play, not to being in it. The restore sets
    // mode 2 without entering, so the tray comes back with its goods hidden.
    Return();
    EXPECT_EQ(Mode(), W::Mode::Gameplay);
    EXPECT_TRUE(BackCalls().empty()) << "no entry actions again";
    Seconds(1);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ScaleOf(i), 0) << "the goods stay hidden";
    EXPECT_FALSE(AnyCollider());
    Sounds();
    // All four are tapped, so the outcome does not depend on the arrangement.
    for (size_t i = 0; i < 4; ++i) Tap(i);
    Seconds(1);
    EXPECT_TRUE(Sounds().empty()) << "nothing can be picked";
    EXPECT_TRUE(Reports().empty());
}

TEST_F(WaiterTest, RestoredFinishedItStaysQuiet) {
    Open();
    PressTarget();
    Seconds(1);
    Tap(PlaceOf(0));
    Seconds(1);
    ASSERT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    Leave();
    Return();
    EXPECT_EQ(Mode(), W::Mode::Finished);
    // Mode 3 comes from the saved text here, without a pick in this view, so what a pick sets off
    // must not happen again.
    EXPECT_FALSE(AnyCollider());
    Seconds(1);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(BackCalls().empty());
}

TEST_F(WaiterTest, AStringInAnotherOrderWithExtrasRestoresTheSameGame) {
    Open();
    // The tray is still idle, so the jump from 1 to 3 is the text's doing alone; no pick was made
    // and none may be reported.
    Tray()->SetStateCustom(R"({"step":0,"extra":{"a":1},"mode":3})");
    EXPECT_EQ(Mode(), W::Mode::Finished);
    EXPECT_TRUE(Reports().empty()) << "the same mode: only the refresh";
    Tray()->SetStateCustom("");
    EXPECT_EQ(Mode(), W::Mode::Finished) << "an empty string changes nothing";
}

TEST_F(WaiterTest, ABrokenSavedStringIsReportedAndTheGameStartsFresh) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"tray", "not JSON"},
        {"[2]", "not a JSON object"},
        {R"("mode")", "not a JSON object"},
        {R"({"mode":4})", "'mode' is 4, not a mode of this game"},
        {R"({"mode":-1})", "'mode' is -1, not a mode of this game"},
        {R"({"mode":"Gameplay"})", "'mode' is not a whole number"},
        {R"({"mode":2.5})", "'mode' is not a whole number"},
        {R"({"mode":2,"step":"0"})", "'step' is not a whole number"},
        {R"({"mode":2,"step":1e12})", "'step' is not a whole number"},
        {R"({"mode":2,"step":4294967296})", "'step' is out of range"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        Open();
        std::vector<int> ids = Ids();
        PressTarget();
        LogCapture log;
        Tray()->SetStateCustom(c.text);
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Game' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"))
            << (log.Lines().empty() ? std::string() : log.Lines().back().text);
        EXPECT_EQ(Ids(), ids) << "the arrangement is the screen's";
        // The target was started: nothing would play the game again, so it
        // goes on into play afresh and offers the goods.
        EXPECT_EQ(Mode(), W::Mode::Gameplay);
        EXPECT_EQ(Tray()->GetStateCustom(), R"({"mode":2,"step":0})");
        Seconds(1);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ScaleOf(i), 1) << i;
        EXPECT_TRUE(AnyCollider());
    }
}

TEST_F(WaiterTest, ABrokenSavedStringBeforePlayLeavesTheTrayIdle) {
    Open();
    LogCapture log;
    Tray()->SetStateCustom("tray");
    EXPECT_TRUE(
        log.Has("MicroGame 'Game' cannot restore its saved state (not JSON); it starts afresh"));
    EXPECT_EQ(Mode(), W::Mode::Initialised);
    EXPECT_FALSE(AnyCollider());
    PressTarget();
    Seconds(1);
    EXPECT_TRUE(AnyCollider()) << "played as any fresh tray";
}

TEST_F(WaiterTest, ATrayWithAPlaceTooManyWarnsAndNeverOffersIt) {
    LogCapture log;
    Open(4, 3);
    EXPECT_TRUE(log.Has("Waiter 'Game' has 4 places for 3 goods"));
    // Three goods fill places 0 to 2; -1 marks the place left over, which play then neither grows
    // nor gives a collider.
    EXPECT_EQ(Place(3).Id(), -1);
    PressTarget();
    Seconds(1);
    EXPECT_FLOAT_EQ(ScaleOf(3), 0);
    EXPECT_FALSE(Place(3).Collider());
    // Called directly, since no place on this tray could deliver such an id through a tap.
    Tray()->Action(7);  // a good that is not there: a wrong pick, silently
    Seconds(1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Fail"}));
}

}  // namespace
