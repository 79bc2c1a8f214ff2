#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/microgame/numericlock/numeric_lock.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
using Engine::Vector2;
namespace NL = Game::MicroGame::NumericLock;

namespace {

// init and target are digits counted from 0, so a dial with 3 digits shows 0 to 2. {1, 0, 3}
// starts at 1 and needs two taps to reach 0.
struct DialSpec {
    int init, target, digits = 10;
};

// Dials in a row at y = 2 (clear of the target's box at the origin), 2 units
// apart from x = -2, each a 1 x 1 polygon showing the sprites d0, d1, ...; a
// back button stands in for the screen's.
std::string LockJson(const std::vector<DialSpec>& dials) {
    std::string children;
    for (size_t i = 0; i < dials.size(); ++i) {
        std::string digits;
        for (int d = 0; d < dials[i].digits; ++d)
            digits += (d ? ", \"d" : "\"d") + std::to_string(d) + "\"";
        if (i) children += ", ";
        children += R"({"name": "Dial)" + std::to_string(i) + R"(", "position": [)" +
                    std::to_string(-2 + 2 * static_cast<int>(i)) + R"(, 2], "components": [
            {"type": "Game.MicroGame.NumericLock.Dial", "numberInit": )" +
                    std::to_string(dials[i].init) + R"(, "numberTarget": )" +
                    std::to_string(dials[i].target) + R"(, "digits": [)" + digits +
                    R"(]}, {"type": "SpriteRenderer"},
            {"type": "PolygonCollider2D", "points": [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]]}]})";
    }
    return R"({"name": "Lock", "components": [{"type": "Game.MicroGame.NumericLock.NumericLock",
        "soundDial": "turn", "soundSolved": "open"}], "children": [)" +
           children + R"(, {"name": "Back", "components": [{"type": "Test.FakeButtonBack"}]}]})";
}

// The whole line is compared, so a changed volume or pitch fails a test just as a wrong clip does.
const std::string kTurn = "OneShot Speaker/MicroGame turn volume=1 pitch=1";
const std::string kOpen = "OneShot Speaker/MicroGame open volume=1 pitch=1";

class NumericLockTest : public MicroGameFixture {
  protected:
    // Two ten-digit dials: targets 3 and 5, starting at 0 and 5.
    void Begin(const std::vector<DialSpec>& dials = {{0, 3}, {5, 5}}) {
        Clip("turn");
        Clip("open");
        for (int d = 0; d < 12; ++d)
            Asset("Sprite", "d" + std::to_string(d), R"("texture": "d)" + std::to_string(d) + "\"");
        StartGame(LockJson(dials));
        Engine::Audio::Of(*world).recording = true;
        Sounds();
    }
    // Back to no world, for the next case of a table.
    void Reset() {
        world.reset();
        content.reset();
        files = Engine::MemorySource();
        scenes = {"Game"};
        screenplay = nullptr;
    }
    NL::NumericLock* Lock() { return GameOf<NL::NumericLock>(); }
    NL::Mode Mode() { return Lock()->stateCustom.mode; }
    NL::Dial& DialAt(size_t i) { return *Lock()->dials.at(i).Get(); }
    void Tap(size_t i) { Click({-2.0f + 2.0f * static_cast<float>(i), 2}); }
    // Every dial's number, shown digit, tappability and visibility.
    std::vector<int> Numbers() {
        std::vector<int> out;
        for (auto& d : Lock()->dials) {
            out.push_back(d->NumberCurrent);
            EXPECT_EQ(d->Renderer()->sprite,
                      AssetNamed<Engine::Sprite>("d" + std::to_string(d->NumberCurrent)))
                << d->object().name << " shows its number";
        }
        return out;
    }
    bool Tappable() {
        bool all = true, any = false;
        for (auto& d : Lock()->dials) {
            all = all && d->Collider()->enabled;
            any = any || d->Collider()->enabled;
        }
        EXPECT_EQ(all, any) << "the dials are tappable together or not at all";
        return all;
    }
    bool Shown() {
        bool all = true;
        for (auto& d : Lock()->dials) all = all && d->Renderer()->enabled;
        return all;
    }
};

using Ints = std::vector<int>;

TEST_F(NumericLockTest, CreatedShowingTheStartNumbersLockedAndNotCountingATargetShown) {
    Begin({{0, 3}, {5, 5}, {9, 1}});
    EXPECT_EQ(Mode(), NL::Mode::Initialised);
    EXPECT_EQ(Numbers(), (Ints{0, 5, 9}));
    EXPECT_FALSE(DialAt(1).NumberEquals) << "on its target from the start, but not turned there";
    EXPECT_FALSE(Tappable());
    EXPECT_TRUE(Shown());
    Tap(0);
    EXPECT_EQ(Numbers(), (Ints{0, 5, 9})) << "not before the game is started";
    // The list stays empty before play although the dials show 0, 5 and 9; numbers are written
    // from Gameplay on.
    EXPECT_EQ(Lock()->GetStateCustom(), R"({"mode":1,"dialNumber":[]})");
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":1,"dialNumber":[]})") << "a first visit saves no numbers";
}

TEST_F(NumericLockTest, ATapTurnsADialOnWithAClickAndTenTapsBringItBack) {
    // Dial 0 stays at 4, off its target 2, so the lock cannot open while the other two turn past
    // or onto their targets.
    Begin({{4, 2}, {0, 9}, {1, 0, 3}});
    PressTarget();
    EXPECT_EQ(Mode(), NL::Mode::Gameplay);
    EXPECT_TRUE(Tappable());
    for (int k = 1; k <= 10; ++k) {
        Tap(1);
        EXPECT_EQ(DialAt(1).NumberCurrent, k % 10) << k << " taps";
        EXPECT_EQ(Sounds(), std::vector<std::string>{kTurn}) << k << " taps";
    }
    EXPECT_EQ(Numbers(), (Ints{4, 0, 1})) << "ten taps on ten digits: back at the start";
    // From 1 to 2, then round to 0, which is this dial's target.
    Tap(2);
    Tap(2);
    EXPECT_EQ(DialAt(2).NumberCurrent, 0) << "three digits: from the last round to the first";
    EXPECT_TRUE(DialAt(2).NumberEquals);
    EXPECT_EQ(Mode(), NL::Mode::Gameplay);
    EXPECT_EQ(Lock()->GetStateCustom(), R"({"mode":2,"dialNumber":[4,0,0]})");
}

TEST_F(NumericLockTest, OpensOnlyWhenBothDialsWereTurnedToTheirTargetsInAnyOrder) {
    // Dial 0 needs three taps (0 to 3), dial 1 ten (5 round to 5).
    const char* orders[] = {"0001111111111", "1111111111000", "0101011111111", "1111100011111"};
    for (const char* order : orders) {
        Begin();
        PressTarget();
        std::string taps = order;
        for (size_t k = 0; k < taps.size(); ++k) {
            Tap(static_cast<size_t>(taps[k] - '0'));
            bool last = k + 1 == taps.size();
            EXPECT_EQ(Mode(), last ? NL::Mode::Solved : NL::Mode::Gameplay)
                << order << " tap " << k;
            EXPECT_EQ(Sounds(), std::vector<std::string>{last ? kOpen : kTurn})
                << order << " tap " << k;
        }
        EXPECT_EQ(Numbers(), (Ints{3, 5})) << order;
        EXPECT_FALSE(Tappable()) << order << ": the dials lock";
        Reset();
    }
}

TEST_F(NumericLockTest, ASecondAfterOpeningTheDigitsGoAndTheLockReportsOnce) {
    Begin();
    PressTarget();
    for (int k = 0; k < 10; ++k) Tap(1);
    for (int k = 0; k < 3; ++k) Tap(0);
    ASSERT_EQ(Mode(), NL::Mode::Solved);
    // Drops the sounds of the opening taps, so that the empty check below speaks for the ten taps
    // that follow.
    Sounds();
    for (int k = 0; k < 5; ++k) {  // taps within the second do nothing
        Tap(0);
        Tap(1);
    }
    EXPECT_EQ(Numbers(), (Ints{3, 5}));
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Shown());
    // This wait and the next bracket the one second delay: still Solved here, Finished 6 frames
    // later. Adding or removing taps above shifts both moments, since clicks use up frames too.
    Frames(36);  // 0.95 s since the opening tap
    EXPECT_EQ(Mode(), NL::Mode::Solved);
    EXPECT_TRUE(Reports().empty());
    Frames(6);
    EXPECT_EQ(Mode(), NL::Mode::Finished);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_FALSE(Shown()) << "the digits are gone";
    EXPECT_EQ(SavedCustom(), R"({"mode":4,"dialNumber":[3,5]})")
        << "the state the Finish command records is finished";
    Frames(120);
    Tap(0);
    EXPECT_TRUE(Reports().empty()) << "one Finish only";
    EXPECT_EQ(DialAt(0).NumberCurrent, 3);
}

TEST_F(NumericLockTest, LeftMidGameComesBackWithItsNumbersAndTappable) {
    Begin({{0, 3}, {5, 5}, {7, 7}});
    PressTarget();
    Tap(0);
    Tap(0);
    // Dial 2 starts on its target 7 and is turned off it to 8, so it needs nine more taps to come
    // round.
    Tap(2);
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"dialNumber":[2,5,8]})");
    Sounds();
    Return();
    EXPECT_EQ(Mode(), NL::Mode::Gameplay);
    EXPECT_EQ(Numbers(), (Ints{2, 5, 8}));
    EXPECT_TRUE(Tappable());
    EXPECT_TRUE(DialAt(1).NumberEquals) << "a restored number counts";
    EXPECT_TRUE(Sounds().empty());
    Tap(0);  // 3: dial 2 still off its target
    Tap(2);  // 9
    EXPECT_EQ(Mode(), NL::Mode::Gameplay);
    // From 9, eight taps give 17, which is 7 on ten digits. Dial 0 already stands at 3, so the
    // last tap opens the lock.
    for (int k = 0; k < 8; ++k) Tap(2);  // round to 7
    EXPECT_EQ(Mode(), NL::Mode::Solved) << "dial 1 counts without a turn since it was restored";
}

TEST_F(NumericLockTest, LeftWithinTheSecondComesBackSolvedAndReportsItsEndOnce) {
    Begin();
    auto* back = Find<FakeButtonBack>();
    PressTarget();
    for (int k = 0; k < 3; ++k) Tap(0);
    for (int k = 0; k < 10; ++k) Tap(1);
    ASSERT_EQ(Mode(), NL::Mode::Solved);
    // Left another way than by the back button, hidden for that second.
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":3,"dialNumber":[3,5]})");
    EXPECT_TRUE(Reports().empty()) << "the delayed end went with the screen";
    // Back, and away again within the second once more: still nothing lost.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        Sounds();
        ReturnToStart();
        ASSERT_EQ(CurrentName(), "Room");
        back = Find<FakeButtonBack>();
        EXPECT_EQ(Mode(), NL::Mode::Solved);
        EXPECT_EQ(Numbers(), (Ints{3, 5}));
        EXPECT_FALSE(Tappable());
        EXPECT_TRUE(Shown());
        EXPECT_TRUE(Lock()->IsInvoking("LockSolvedDelay")) << "the end that was never reported";
        EXPECT_EQ(back->calls, std::vector<std::string>{"Hide False"});
        EXPECT_TRUE(Sounds().empty()) << "restoring does not open it again";
        if (visit == 0) {
            Frames(30);
            Leave();
            EXPECT_EQ(SavedCustom(), R"({"mode":3,"dialNumber":[3,5]})");
        }
    }
    Frames(59);
    EXPECT_EQ(Mode(), NL::Mode::Solved);
    EXPECT_TRUE(Reports().empty());
    Frames(2);
    EXPECT_EQ(Mode(), NL::Mode::Finished);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_FALSE(Shown()) << "the digits are gone";
    EXPECT_EQ(back->calls, (std::vector<std::string>{"Hide False", "Show False"}));
    EXPECT_EQ(SavedCustom(), R"({"mode":4,"dialNumber":[3,5]})");
    Leave();
    Return();
    Frames(120);
    EXPECT_EQ(Mode(), NL::Mode::Finished);
    EXPECT_TRUE(Reports().empty()) << "reported once";
}

TEST_F(NumericLockTest, ASolvedLockRestoredWhileItsEndIsDueEndsOnce) {
    Begin();
    PressTarget();
    for (int k = 0; k < 3; ++k) Tap(0);
    for (int k = 0; k < 10; ++k) Tap(1);
    ASSERT_TRUE(Lock()->IsInvoking("LockSolvedDelay"));
    Frames(30);
    Lock()->SetStateCustom(R"({"mode":3,"dialNumber":[3,5]})");
    Frames(120);
    EXPECT_EQ(Mode(), NL::Mode::Finished);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"}) << "one end, not two";
}

TEST_F(NumericLockTest, FinishedComesBackHiddenWithoutASecondFinish) {
    Begin();
    PressTarget();
    for (int k = 0; k < 3; ++k) Tap(0);
    for (int k = 0; k < 10; ++k) Tap(1);
    // Long enough for the delayed end, so the lock is Finished and its one report is taken before
    // leaving.
    Frames(70);
    ASSERT_EQ(Reports(), std::vector<std::string>{"Finish"});
    Leave();
    Return();
    EXPECT_EQ(Mode(), NL::Mode::Finished);
    EXPECT_EQ(Numbers(), (Ints{3, 5}));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Tappable());
    Frames(120);
    Tap(0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(DialAt(0).NumberCurrent, 3);
}

TEST_F(NumericLockTest, ARecordWithFewerNumbersThanDialsLeavesTheRestAsTheyAre) {
    // The dials without a number keep the one they show, and do not count.
    const struct {
        const char* text;
        NL::Mode mode;
        Ints numbers;
        std::vector<bool> equals;
    } cases[] = {
        {R"({"mode":1,"dialNumber":[]})", NL::Mode::Initialised, {0, 5, 1}, {false, false, false}},
        {R"({"mode":1})", NL::Mode::Initialised, {0, 5, 1}, {false, false, false}},
        {R"({"mode":2,"dialNumber":[]})", NL::Mode::Gameplay, {0, 5, 1}, {false, false, false}},
        {R"({"mode":2,"dialNumber":[3]})", NL::Mode::Gameplay, {3, 5, 1}, {true, false, false}},
        {R"({"mode":2,"dialNumber":[4,5]})", NL::Mode::Gameplay, {4, 5, 1}, {false, true, false}},
    };
    for (auto& c : cases) {
        Begin({{0, 3}, {5, 5}, {1, 2}});
        Leave();
        SetSavedCustom(c.text);
        LogCapture log;
        Return();
        EXPECT_FALSE(log.Has("cannot restore")) << c.text;
        EXPECT_EQ(Mode(), c.mode) << c.text;
        EXPECT_EQ(Numbers(), c.numbers) << c.text;
        for (size_t i = 0; i < c.equals.size(); ++i)
            EXPECT_EQ(DialAt(i).NumberEquals, c.equals[i]) << c.text << " dial " << i;
        EXPECT_EQ(Tappable(), c.mode == NL::Mode::Gameplay) << c.text;
        Reset();
    }
    // In play, a saved dial on its target and one turned round open it.
    Begin({{0, 3}, {5, 5}});
    PressTarget();
    Leave();
    SetSavedCustom(R"({"mode":2,"dialNumber":[3]})");
    Return();
    Sounds();
    for (int k = 0; k < 9; ++k) Tap(1);
    EXPECT_EQ(Mode(), NL::Mode::Gameplay);
    Tap(1);
    EXPECT_EQ(Mode(), NL::Mode::Solved);
}

TEST_F(NumericLockTest, AStringWithOtherOrderAndExtrasRestoresTheSameLock) {
    Begin();
    PressTarget();
    Leave();
    SetSavedCustom(R"({"dialNumber":[2,7],"extra":{"a":1},"mode":2})");
    Return();
    EXPECT_EQ(Mode(), NL::Mode::Gameplay);
    EXPECT_EQ(Numbers(), (Ints{2, 7}));
    EXPECT_EQ(Lock()->GetStateCustom(), R"({"mode":2,"dialNumber":[2,7]})");
}

TEST_F(NumericLockTest, BadSavedStringsAreReportedAndTheLockStartsAfreshInPlay) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"{\"mode\":", "not JSON"},
        {"[2,[3,5]]", "not a JSON object"},
        {R"({"mode":"Gameplay","dialNumber":[1,1]})", "'mode' is not a whole number"},
        {R"({"mode":0,"dialNumber":[1,1]})", "'mode' is 0, not a mode of this game"},
        {R"({"dialNumber":[1,1]})", "'mode' is 0, not a mode of this game"},
        {R"({"mode":5,"dialNumber":[1,1]})", "'mode' is 5, not a mode of this game"},
        {R"({"mode":2,"dialNumber":{"0":1}})", "'dialNumber' is not an array"},
        {R"({"mode":2,"dialNumber":[1,"2"]})", "'dialNumber[1]' is not a whole number"},
        {R"({"mode":2,"dialNumber":[1,2.5]})", "'dialNumber[1]' is not a whole number"},
        {R"({"mode":2,"dialNumber":[1,4294967296]})", "'dialNumber[1]' is out of range"},
        {R"({"mode":2,"dialNumber":[1,10]})",
         "'dialNumber[1]' is 10, not one of its dial's 10 digits"},
        {R"({"mode":4,"dialNumber":[-1,5]})",
         "'dialNumber[0]' is -1, not one of its dial's 10 digits"},
        {R"({"mode":2,"dialNumber":[1,2,3]})", "'dialNumber' has 3 numbers for 2 dials"},
    };
    for (auto& c : cases) {
        Begin();
        PressTarget();
        Tap(0);
        Leave();
        SetSavedCustom(c.text);
        LogCapture log;
        Return();
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Game' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"))
            << c.text;
        EXPECT_EQ(Mode(), NL::Mode::Gameplay)
            << c.text << ": the target was started, so the lock plays";
        EXPECT_EQ(Numbers(), (Ints{0, 5})) << c.text;
        EXPECT_FALSE(DialAt(1).NumberEquals) << c.text;
        EXPECT_TRUE(Tappable() && Shown()) << c.text;
        Tap(0);
        EXPECT_EQ(DialAt(0).NumberCurrent, 1) << c.text;
        Reset();
    }
}

TEST_F(NumericLockTest, AnEmptyStringLeavesTheLockAsCreated) {
    Begin();
    // Called straight on the lock, with no press and no change of screen, so the mode and numbers
    // are still those from its creation.
    Lock()->SetStateCustom("");
    EXPECT_EQ(Mode(), NL::Mode::Initialised);
    EXPECT_EQ(Numbers(), (Ints{0, 5}));
}

TEST_F(NumericLockTest, DialsAuthoredOutsideTheirDigitsWarn) {
    LogCapture log;
    Begin({{12, 3}, {5, 10}});
    EXPECT_TRUE(log.Has("NumericLock dial 'Dial0' has no digit 12 among its 10; it starts at 0"));
    EXPECT_TRUE(
        log.Has("NumericLock dial 'Dial1' has no digit 10 among its 10; the lock cannot open"));
    EXPECT_EQ(Numbers(), (Ints{0, 5}));
    PressTarget();
    for (int k = 0; k < 3; ++k) Tap(0);
    for (int k = 0; k < 10; ++k) Tap(1);
    EXPECT_EQ(Mode(), NL::Mode::Gameplay);
}

}  // namespace
