#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/physics2d/physics2d.h"
#include "engine/tween/tween.h"
#include "game/microgame/toymachine/toy_machine.h"
#include "game/services/speaker.h"
#include "kit/host/kiboo.h"
#include "platform/analytics.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace TM = Game::MicroGame::ToyMachine;

namespace {

// The machine at the screen's origin: the arm travels -3..3 between heights 2
// and -1.5, the toy lies on the floor at -2 within `toy` and falls to -3.5;
// the button sits off to the right, a back button stands in for the screen's.
std::string MachineJson(const std::string& toyLeftRight = R"("left": -2, "right": 2)") {
    return R"({"name": "Machine", "components": [{"type": "Game.MicroGame.ToyMachine.ToyMachine",
        "toyRange": {)" +
           toyLeftRight + R"(, "top": -2, "bottom": -3.5},
        "armRange": {"left": -3, "right": 3, "top": 2, "bottom": -1.5},
        "soundButton": "claw-button", "soundEngineHorizontal": "claw-motor-h",
        "soundEngineVertical": "claw-motor-v", "soundSolved": "claw-solved"}],
      "children": [
        {"name": "Arm", "components": [{"type": "Game.MicroGame.ToyMachine.Arm"}]},
        {"name": "Toy", "components": [{"type": "Game.MicroGame.ToyMachine.Toy"}, {"type": "SpriteRenderer"}]},
        {"name": "Button", "position": [6, -3], "components": [{"type": "Game.MicroGame.ToyMachine.Button"},
          {"type": "PolygonCollider2D", "points": [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]]}]},
        {"name": "Back", "components": [{"type": "Test.FakeButtonBack"}]}]})";
}

class ToyMachineTest : public MicroGameFixture {
  protected:
    void SetUp() override {
        Engine::Random::Seed(5);
        for (auto name : {"claw-button", "claw-motor-h", "claw-motor-v", "claw-solved"}) Clip(name);
        Sys::Analytics::Use(&sink);
        Tamvoro::Kiboo::ResetForNewRun();
    }
    void TearDown() override { Sys::Analytics::Use(nullptr); }

    // A fresh game each time (the cases of a table each open their own).
    void Open(const std::string& toyLeftRight = R"("left": -2, "right": 2)") {
        world.reset();
        content.reset();
        scenes = {"Game"};
        sink.events.clear();
        StartGame(MachineJson(toyLeftRight));
        ASSERT_NE(Machine(), nullptr);
        // Whatever creating the game left in the sound log and the back button's calls is dropped,
        // so that a test sees only what its own steps cause.
        Sounds();
        BackCalls().clear();
    }
    TM::ToyMachine* Machine() { return GameOf<TM::ToyMachine>(); }
    TM::Mode Mode() { return Machine()->stateCustom.mode; }
    Engine::Vector2 ArmAt() { return Machine()->arm->Position(); }
    Engine::Object& ToyObject() { return Machine()->toy->object(); }
    bool ButtonOn() { return Machine()->button->Collider(); }
    std::vector<std::string>& BackCalls() { return Find<FakeButtonBack>()->calls; }
    // Rounding instead of truncating keeps a wait from losing a frame when the product falls just
    // under a whole number; 2.9 s becomes 174 frames.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
    void PressButton() { Click({6, -3}); }
    // Moves the lowered arm so that it comes down `offset` to the side of the toy.
    void AimAt(float offset) {
        // Only x changes, so a descent under way keeps its height. Call this after PressButton: a
        // sweep still running would set x again on the next frame.
        auto* arm = Machine()->arm.Get();
        arm->Position({Machine()->toy->Position().x + offset, arm->Position().y});
    }
    // Picks the `Finished` values out of the `ToyMachine` events in the order sent, then empties
    // the sink. std::get throws if such a value is not held as a string.
    std::vector<std::string> Outcomes() {
        std::vector<std::string> out;
        for (auto& e : sink.events)
            if (e.name == "ToyMachine")
                for (auto& [key, value] : e.values)
                    if (key == "Finished") out.push_back(std::get<std::string>(value));
        sink.events.clear();
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    Sys::RecordingSink sink;
};

TEST_F(ToyMachineTest, CreatedIdleWithTheArmRaisedRightAndTheToyAtARandomSpot) {
    Open();
    EXPECT_EQ(Mode(), TM::Mode::Initialised);
    EXPECT_FLOAT_EQ(ArmAt().x, 3);
    EXPECT_FLOAT_EQ(ArmAt().y, 2);
    Engine::Vector2 toy = Machine()->toy->Position();
    EXPECT_GE(toy.x, -2);
    EXPECT_LE(toy.x, 2);
    EXPECT_FLOAT_EQ(toy.y, -2);
    EXPECT_FALSE(ButtonOn()) << "the button waits for the game to start";
    EXPECT_FALSE(Machine()->done);
}

// The toy is pinned at 1.5, which prints exactly, so the saved text can be compared whole. Mode 1
// is Initialised, saved on leaving before any press; mode 2 is Gameplay, read straight from the
// machine.
TEST_F(ToyMachineTest, FirstVisitSavesTheIdleGameAndGameplaySavesTheToyWhereItLies) {
    Open(R"("left": 1.5, "right": 1.5)");
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":1,"positionToy":{"x":1.5,"y":-2.0}})");
    Return();
    PressTarget();
    EXPECT_EQ(Machine()->GetStateCustom(), R"({"mode":2,"positionToy":{"x":1.5,"y":-2.0}})");
}

TEST_F(ToyMachineTest, AnUnansweredSweepFailsAfterTwoCrossingsAndTheMachineCanStartAgain) {
    Open();
    PressTarget();
    EXPECT_EQ(Mode(), TM::Mode::Gameplay);
    EXPECT_TRUE(ButtonOn());
    EXPECT_EQ(BackCalls(), (std::vector<std::string>{"Hide False"}));
    auto sounds = Sounds();
    EXPECT_TRUE(Has(sounds, "Play Speaker/MicroGame claw-motor-h loop=True volume=0 pitch=0.5"))
        << sounds[0];

    Seconds(3);
    EXPECT_NEAR(ArmAt().x, -3, 0.05) << "the far side after one crossing";
    Seconds(2.9f);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Mode(), TM::Mode::Gameplay);
    Seconds(0.2f);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Fail"}));
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"Failed"}));
    EXPECT_TRUE(Has(Sounds(), "Stop Speaker/MicroGame")) << "the motor stops";
    EXPECT_FLOAT_EQ(ArmAt().x, 3);
    EXPECT_EQ(Mode(), TM::Mode::Undefined) << "idle again after a failure";
    EXPECT_FALSE(ButtonOn());
    EXPECT_EQ(BackCalls(), (std::vector<std::string>{"Hide False", "Show False"}));
    EXPECT_EQ(SavedCustom().substr(0, 9), R"({"mode":0)")
        << "what the failure's commands record is idle";

    // The target set back to its first step (as a Reset command does) starts a new attempt.
    TargetNamed("Game")->ResetStep();
    PressTarget();
    EXPECT_EQ(Mode(), TM::Mode::Gameplay);
    EXPECT_TRUE(ButtonOn());
    Seconds(1);
    EXPECT_LT(ArmAt().x, 1.1f) << "the arm sweeps again";
}

TEST_F(ToyMachineTest, ACatchNeedsTheToyWithinTheWindowAndBothEdgesCount) {
    const struct {
        float offset;
        bool caught;
    } cases[] = {{0, true},      {0.25f, true},   {-0.25f, true},
                 {0.26f, false}, {-0.26f, false}, {2, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.offset);
        Open(R"("left": 1, "right": 1)");
        PressTarget();
        Seconds(0.5f);
        PressButton();
        EXPECT_EQ(Machine()->button->Collider(), false);
        AimAt(-c.offset);
        Seconds(1);  // down
        EXPECT_EQ(Machine()->done, c.caught);
        EXPECT_EQ(ToyObject().parent() == &Machine()->arm->object(), c.caught);
        if (c.caught) {
            EXPECT_FLOAT_EQ(Machine()->toy->Position().x, 0) << "centred under the claw";
        }
        Seconds(6);  // up, home and the fall
        EXPECT_EQ(Reports(), (std::vector<std::string>{c.caught ? "Finish" : "Fail"}));
        EXPECT_EQ(Outcomes(), (std::vector<std::string>{c.caught ? "Seccessfully" : "Failed"}));
        EXPECT_EQ(Mode(), c.caught ? TM::Mode::Finished : TM::Mode::Undefined);
        EXPECT_EQ(BackCalls().back(), "Show False");
        EXPECT_EQ(Has(Sounds(), "OneShot Speaker/MicroGame claw-solved"), c.caught);
        EXPECT_EQ(ToyObject().parent(), &Machine()->object()) << "the toy is the machine's again";
        if (c.caught) {
            EXPECT_FLOAT_EQ(ToyObject().WorldPosition().y, -3.5f) << "in the chute";
            EXPECT_FLOAT_EQ(Machine()->toy->Position().x, 3) << "dropped where the arm came home";
        }
    }
}

TEST_F(ToyMachineTest, TheReturnTakesWhatIsLeftOfTheTravel) {
    const struct {
        float pressAfter;  // seconds into the sweep
        float reportBefore, reportAfter;
    } cases[] = {
        // Down 1 s, up 1 s, two pauses of 0.1 s, then (1 - t) of 3 s home.
        {2.9f, 5.0f, 5.2f},  // near the left end: almost the whole crossing
        {0.1f, 2.2f, 2.4f},  // near the right end: almost nothing
    };
    for (auto& c : cases) {
        Open();
        PressTarget();
        Seconds(c.pressAfter);
        PressButton();
        Seconds(c.reportBefore - 1.0f / 60);
        EXPECT_TRUE(Reports().empty()) << c.pressAfter;
        Seconds(c.reportAfter - c.reportBefore);
        EXPECT_EQ(Reports().size(), 1u) << c.pressAfter;
        EXPECT_FLOAT_EQ(ArmAt().x, 3);
        EXPECT_FLOAT_EQ(ArmAt().y, 2);
    }
}

TEST_F(ToyMachineTest, TheButtonTakesOnePressPerAttemptAndPlaysItsSounds) {
    Open();
    PressTarget();
    Seconds(1);
    Sounds();
    PressButton();
    auto sounds = Sounds();
    EXPECT_TRUE(Has(sounds, "OneShot Speaker/MicroGame claw-button"));
    EXPECT_TRUE(Has(sounds, "Play Speaker/MicroGame claw-motor-v loop=True volume=0 pitch=0.5"));
    float x = ArmAt().x;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ArmAt().x, x) << "the sweep stopped where it was";
    EXPECT_LT(ArmAt().y, 2);
    PressButton();        // the collider is off: nothing
    Machine()->Action();  // nor a call that comes another way
    EXPECT_FALSE(Has(Sounds(), "claw-button"));
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ArmAt().y, -1.5f) << "one descent, not restarted";
}

TEST_F(ToyMachineTest, TheMotorStartsSilentAndLowAndRisesToFullVolumeAndPitch) {
    Open();
    PressTarget();
    Seconds(0.5f);
    Game::Track* track = Game::Screenplay::TheSpeaker()->track(Game::Type::Mix::MicroGame);
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->source->volume, 1);
    EXPECT_FLOAT_EQ(track->source->pitch, 1);
}

TEST_F(ToyMachineTest, LeftMidAttemptComesBackInItsModeWithTheArmHomeAndNoSweep) {
    Open(R"("left": -1, "right": -1)");
    PressTarget();
    Seconds(1);
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"positionToy":{"x":-1.0,"y":-2.0}})");
    Return();
    EXPECT_EQ(Mode(), TM::Mode::Gameplay);
    EXPECT_FLOAT_EQ(ArmAt().x, 3);
    EXPECT_TRUE(ButtonOn()) << "the attempt can still be answered";
    EXPECT_EQ(Engine::Tweens::Count(Machine()->arm->object()), 0) << "no sweep started again";
    EXPECT_TRUE(BackCalls().empty());
    Seconds(7);
    EXPECT_TRUE(Reports().empty());
    PressButton();
    Seconds(8);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Fail"}))
        << "a press far to the right of the toy";
}

// With the toy pinned at 3 the arm starts right over it. The sweep moves about 0.03 units a frame,
// so an immediate press stays well inside the 0.25 window.
TEST_F(ToyMachineTest, RestoredAfterASuccessItStaysFinishedWithoutASecondReport) {
    Open(R"("left": 3, "right": 3)");
    PressTarget();
    PressButton();  // at once: the arm is right above the toy
    Seconds(4);
    ASSERT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    Leave();
    // The first visit's sounds and events are thrown away, so anything found below comes from the
    // return.
    Sounds();
    Outcomes();
    Return();
    EXPECT_EQ(Mode(), TM::Mode::Finished);
    EXPECT_FLOAT_EQ(Machine()->toy->Position().x, 3);
    EXPECT_FLOAT_EQ(Machine()->toy->Position().y, -3.5f) << "still in the chute";
    EXPECT_FALSE(ButtonOn());
    Seconds(1);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Outcomes().empty());
    EXPECT_FALSE(Has(Sounds(), "claw-solved"));
}

// A won toy goes into the bag: the machine no longer shows it, then or when
// the view is entered again; a missed one stays for the next attempt.
TEST_F(ToyMachineTest, AWonToyLeavesTheMachineAndAMissedOneStays) {
    for (bool caught : {true, false}) {
        SCOPED_TRACE(caught);
        Open(R"("left": 1, "right": 1)");
        auto* picture = ToyObject().GetComponent<Engine::SpriteRenderer>();
        ASSERT_NE(picture, nullptr);
        PressTarget();
        Seconds(0.5f);
        PressButton();
        AimAt(caught ? 0 : 2);
        Seconds(1);
        EXPECT_TRUE(picture->enabled) << "carried, or left lying";
        Seconds(6);
        ASSERT_EQ(Reports(), (std::vector<std::string>{caught ? "Finish" : "Fail"}));
        EXPECT_EQ(picture->enabled, !caught);
        Leave();
        Return();
        picture = ToyObject().GetComponent<Engine::SpriteRenderer>();
        EXPECT_EQ(picture->enabled, !caught) << "entered again";
    }
}

TEST_F(ToyMachineTest, AStringInAnotherOrderWithExtrasRestoresTheSameGame) {
    Open();
    // Values are found by key, so order does not matter and the unknown `extra` is passed over.
    // Mode 3 takes the machine from Initialised to Finished without the report that a win brings.
    Machine()->SetStateCustom(R"({"positionToy":{"y":-2,"x":0.5},"extra":[1],"mode":3})");
    EXPECT_EQ(Mode(), TM::Mode::Finished);
    EXPECT_FLOAT_EQ(Machine()->toy->Position().x, 0.5f);
    EXPECT_TRUE(Reports().empty()) << "the same mode: only the refresh";
    Machine()->SetStateCustom("");
    EXPECT_EQ(Mode(), TM::Mode::Finished) << "an empty string changes nothing";
}

TEST_F(ToyMachineTest, ABrokenSavedStringIsReportedAndTheGameStartsFresh) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"claw", "not JSON"},
        {"[2]", "not a JSON object"},
        {R"({"mode":4})", "'mode' is 4, not a mode of this game"},
        {R"({"mode":-1})", "'mode' is -1, not a mode of this game"},
        {R"({"mode":"Gameplay"})", "'mode' is not a whole number"},
        {R"({"positionToy":[1,2]})", "'positionToy' is not an object"},
        {R"({"mode":2,"positionToy":{"x":"left","y":0}})", "'positionToy.x' is not a number"},
        {R"({"mode":2,"positionToy":{"x":1e39,"y":0}})", "'positionToy.x' is out of range"},
        {R"({"mode":2,"positionToy":{"x":40,"y":-2}})",
         "'positionToy' is (40, -2), outside the machine"},
        {R"({"mode":3,"positionToy":{"x":0,"y":-9}})",
         "'positionToy' is (0, -9), outside the machine"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        Open();
        PressTarget();
        LogCapture log;
        Machine()->SetStateCustom(c.text);
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Game' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"))
            << (log.Lines().empty() ? std::string() : log.Lines().back().text);
        // The target was started: nothing would start the machine again, so
        // it goes on into play afresh, and an unanswered sweep fails.
        EXPECT_EQ(Mode(), TM::Mode::Gameplay);
        Engine::Vector2 toy = Machine()->toy->Position();
        EXPECT_TRUE(toy.x >= -2 && toy.x <= 2 && toy.y == -2) << toy.x << ", " << toy.y;
        EXPECT_TRUE(ButtonOn());
        Seconds(6.1f);
        EXPECT_EQ(Reports(), (std::vector<std::string>{"Fail"}));
        EXPECT_EQ(Mode(), TM::Mode::Undefined);
    }
}

TEST_F(ToyMachineTest, ARefusedSavedStringLeavesAPlayableMachineWhetherStartedOrNot) {
    for (bool started : {true, false}) {
        SCOPED_TRACE(started ? "started" : "never started");
        Open();
        if (started) PressTarget();
        Leave();
        SetSavedCustom(R"({"mode":4,"positionToy":{"x":0,"y":-2}})");
        Sounds();
        LogCapture log;
        Return();
        EXPECT_TRUE(
            log.Has("MicroGame 'Game' cannot restore its saved state ('mode' is 4, not a "
                    "mode of this game); it starts afresh"));
        EXPECT_EQ(Host()->CurrentStep, started ? 1 : 0);
        EXPECT_EQ(Host()->Collider()->enabled, !started)
            << "the cabinet takes a press until started";
        if (started) {
            EXPECT_EQ(Mode(), TM::Mode::Gameplay) << "started afresh, as nothing would start it";
            EXPECT_TRUE(ButtonOn());
            EXPECT_EQ(BackCalls(), (std::vector<std::string>{"Hide False"}));
        } else {
            EXPECT_EQ(Mode(), TM::Mode::Initialised) << "idle, as created";
            EXPECT_FALSE(ButtonOn());
            PressTarget();
            EXPECT_EQ(Mode(), TM::Mode::Gameplay);
            EXPECT_TRUE(ButtonOn());
        }
        // The sweep, unanswered, fails.
        Seconds(6.1f);
        EXPECT_EQ(Reports(), (std::vector<std::string>{"Fail"}));
        EXPECT_EQ(BackCalls().back(), "Show False");
    }
}

TEST_F(ToyMachineTest, WithoutASafeFrameDesignUnitsAreWorldUnits) {
    // The call is static and needs no open game. Because the value comes back unscaled, the other
    // tests can compare positions directly with the numbers in MachineJson.
    EXPECT_EQ(TM::ToyMachine::ApplyScaleRatio(2.5f), 2.5f);
}

}  // namespace
