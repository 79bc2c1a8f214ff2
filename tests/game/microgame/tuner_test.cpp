#include "game/microgame/tuner/tuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "engine/tween/tween.h"
#include "game/core/screenplay.h"
#include "game/services/speaker.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace T = Game::MicroGame::Tuner;
using State = T::Indicator::State;

namespace {

// The two lists run in parallel: letter i is tuned with tone i. TunerJson spells the same names
// out again, so a change here has to be made there too.
const char* const kLetters[] = {"letter-a", "letter-h", "letter-o", "letter-j"};
const char* const kTones[] = {"tone-a", "tone-h", "tone-o", "tone-j"};

// A four-letter word; the button sits at (5, -3), the cells in a row below the
// needle, each with its letter renderer first and its state renderer second.
std::string TunerJson(const std::string& fields = "", int cells = 4) {
    // Each cell's text begins with a comma because the needle and the button come before it in the
    // list of children. Cell i stands at x = i - 2, so four cells reach from -2 to 1, clear of the
    // button at 5.
    std::string cellsJson;
    for (int i = 0; i < cells; ++i) {
        std::string n = std::to_string(i);
        cellsJson += R"(, {"name": "Cell)" + n + R"(", "position": [)" + std::to_string(i - 2) +
                     R"(, -2], "components": [{"type": "Game.MicroGame.Tuner.Indicator",
              "indicatorDisabled": "cell-off", "indicatorActive": "cell-on", "indicatorFinished": "cell-done"},
              {"type": "SpriteRenderer"}],
            "children": [{"name": "State", "components": [{"type": "SpriteRenderer", "sprite": "cell-off"}]}]})";
    }
    // `fields` is raw JSON placed after the tuner's own fields; its comma goes in only when there
    // is something to add, or the text would not parse.
    return R"({"name": "Radio", "components": [{"type": "Game.MicroGame.Tuner.Tuner",
        "indicatorLetter": ["letter-a", "letter-h", "letter-o", "letter-j"],
        "soundTone": ["tone-a", "tone-h", "tone-o", "tone-j"], "voiceFinished": "yay")" +
           (fields.empty() ? "" : ", " + fields) + R"(}],
      "children": [
        {"name": "Needle", "components": [{"type": "Game.MicroGame.Tuner.Hand"}]},
        {"name": "Button", "position": [5, -3], "components": [{"type": "Game.MicroGame.Tuner.Button"},
          {"type": "PolygonCollider2D", "points": [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]]}]})" +
           cellsJson + "]}";
}

class TunerTest : public MicroGameFixture {
  protected:
    void SetUp() override {
        Engine::Random::Seed(11);
        for (auto name : kTones) Clip(name, 1000);
        Clip("yay");
        for (auto name : kLetters) files.Add(std::string("media/") + name + ".png", "");
        for (auto name : {"cell-off", "cell-on", "cell-done"})
            files.Add(std::string("media/") + name + ".png", "");
    }
    // A fresh game each time (the cases of a table each open their own).
    void Open(const std::string& fields = "", int cells = 4) {
        world.reset();
        content.reset();
        scenes = {"Game"};
        StartGame(TunerJson(fields, cells), R"("trigger": "Auto")");
        ASSERT_NE(Tuner(), nullptr);
    }
    T::Tuner* Tuner() { return GameOf<T::Tuner>(); }
    T::Mode Mode() { return Tuner()->stateCustom.mode; }
    Engine::Object& Needle() { return Tuner()->hand->object(); }
    float Rotation() { return Needle().transform.localRotation; }
    bool ButtonOn() { return Tuner()->button->Collider(); }
    Engine::AudioSource* Tone() {
        Game::Track* track = Game::Screenplay::TheSpeaker()->track(Game::Type::Mix::MicroGame);
        return track ? track->source.Get() : nullptr;
    }
    bool Sounding() { return Tone() && Tone()->isPlaying(); }
    std::string ToneName() {
        Game::Track* track = Game::Screenplay::TheSpeaker()->track(Game::Type::Mix::MicroGame);
        return track && track->Clip ? track->Clip->assetName : std::string();
    }
    std::vector<State> Row() {
        std::vector<State> out;
        for (auto& cell : Tuner()->indicator) out.push_back(cell->CurrentState());
        return out;
    }
    std::vector<std::string> StateSprites() {
        std::vector<std::string> out;
        for (auto& cell : Tuner()->indicator) {
            auto* r = cell->spriteRenderer.size() > 1 ? cell->spriteRenderer[1].Get() : nullptr;
            out.push_back(r && r->sprite ? r->sprite->assetName : "-");
        }
        return out;
    }
    // Presses with the needle at `degrees` (the swing halted there first).
    void PressAt(float degrees) {
        Needle().transform.localRotation = degrees;
        Tuner()->Action();
    }
    void PressButton() { Click({5, -3}); }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    static int IndexOf(const std::vector<std::string>& lines, const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

const std::vector<State> kFirstActive{State::Active, State::Disabled, State::Disabled,
                                      State::Disabled};

TEST_F(TunerTest, CreatedInPlayWithTheLettersPlacedTheFirstCellLitAndTheFirstToneLow) {
    Open();
    EXPECT_EQ(Mode(), T::Mode::Gameplay);
    EXPECT_EQ(Tuner()->step, 0);
    EXPECT_TRUE(ButtonOn());
    ASSERT_EQ(Tuner()->indicator.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto& cell = *Tuner()->indicator[i];
        ASSERT_EQ(cell.spriteRenderer.size(), 2u);
        EXPECT_EQ(cell.spriteRenderer[0]->sprite->assetName, kLetters[i])
            << "the first renderer shows the letter";
    }
    EXPECT_EQ(Row(), kFirstActive);
    EXPECT_EQ(StateSprites(),
              (std::vector<std::string>{"cell-on", "cell-off", "cell-off", "cell-off"}));
    EXPECT_EQ(ToneName(), "tone-a");
    EXPECT_TRUE(Sounding());
    EXPECT_TRUE(Tone()->loop);
    EXPECT_EQ(Reports(), std::vector<std::string>{}) << "the auto trigger only starts it";
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"step":0})");
}

// Swings of exactly 1 s with the default spread, back and forth, the pitch
// travelling with the angle: 0.5 at +43, 1 upright, 1.5 at -43.
TEST_F(TunerTest, DefaultSpreadSwingsInOneSecondWithThePitchInStepWithTheAngle) {
    // Pitch and angle are tied by 1 - angle / 86: +43 gives 0.5, 0 gives 1 and -43 gives 1.5.
    Open();
    Sounds();
    int frames = 1;  // the frame the game was created in ran the first step of its swing
    // The limit of 200 frames ends the loop if the needle never arrives, so that the test fails
    // instead of hanging.
    while (Rotation() > -43 && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 60) << "the first swing ends after one second";
    EXPECT_NEAR(Tone()->pitch, 1.5f, 0.001f);
    // The first swing has just ended at -43, so even rounds go to +43 and odd ones back to -43.
    // Checking half-way as well as at the end shows that no frame is lost or gained at a turn.
    for (int swing = 0; swing < 3; ++swing) {
        float end = swing % 2 ? -43.0f : 43.0f;
        Frames(30);
        EXPECT_NEAR(Rotation(), 0, 0.01f) << swing;
        EXPECT_NEAR(Tone()->pitch, 1, 0.001f) << "upright sounds natural";
        Frames(30);
        EXPECT_NEAR(Rotation(), end, 0.01f) << "at the far end after exactly one second";
        EXPECT_NEAR(Tone()->pitch, end < 0 ? 1.5f : 0.5f, 0.001f);
        EXPECT_FLOAT_EQ(Tuner()->swing, 1);
    }
    EXPECT_TRUE(Sounding());
    // The log has been gathering since the start of the test, so this covers all four swings.
    EXPECT_FALSE(Has(Sounds(), "Play ")) << "the tone is never restarted by a swing";
}

TEST_F(TunerTest, AWiderSpreadDrawsEachSwingAnewAndThePitchSweepLastsAsLong) {
    Open(R"("spread": {"min": 0.5, "max": 2})");
    std::set<float> swings;
    for (int n = 0; n < 6; ++n) {
        float d = Tuner()->swing;
        EXPECT_GE(d, 0.5f);
        EXPECT_LE(d, 2);
        swings.insert(d);
        float end = Tuner()->direction > 0
                        ? -43.0f
                        : 43.0f;  // where this swing goes (direction flipped already)
        float endPitch = end < 0 ? 1.5f : 0.5f;
        // Half-way through the swing the needle is upright and the pitch natural.
        float waited = 0;
        while (waited + 1.0f / 60 <= d / 2) {
            Frames(1);
            waited += 1.0f / 60;
        }
        EXPECT_NEAR(Tone()->pitch, 1 + (endPitch - 1) * (Rotation() / end), 0.002f)
            << "pitch and angle move together";
        while (std::fabs(Rotation() - end) > 0.001f && waited < 3) {
            Frames(1);
            waited += 1.0f / 60;
        }
        EXPECT_NEAR(waited, d, 1.0f / 60 + 0.001f) << "swing " << n;
        EXPECT_NEAR(Tone()->pitch, endPitch, 0.002f);
        Frames(1);  // the next swing begins
    }
    EXPECT_GE(swings.size(), 5u) << "the durations vary";
}

// The needle's rotation as the tween leaves it: -9 is 351.
TEST_F(TunerTest, APressCountsWithinTheThresholdOfUprightOnEitherSide) {
    struct Case {
        float degrees;
        bool good;
    };
    const Case cases[] = {{9, true},   {351, true},  {-9, true},   {0, true},   {369, true},
                          {11, false}, {349, false}, {-11, false}, {10, false}, {350, false},
                          {43, false}, {-43, false}, {180, false}};
    for (const Case& c : cases) {
        Open();
        PressAt(0);  // one letter locked, so that a miss is seen to clear the row
        ASSERT_EQ(Tuner()->step, 1);
        PressAt(c.degrees);
        EXPECT_EQ(Tuner()->step, c.good ? 2 : 0) << c.degrees;
        EXPECT_EQ(Row(), c.good ? (std::vector<State>{State::Finished, State::Finished,
                                                      State::Active, State::Disabled})
                                : kFirstActive)
            << c.degrees;
        EXPECT_EQ(ToneName(), c.good ? "tone-o" : "tone-a") << c.degrees;
    }
}

TEST_F(TunerTest, AGoodPressLocksTheLetterAndTheNextToneStartsLowWithTheNeedleBackAtItsStart) {
    Open();
    Frames(20);
    Sounds();
    PressAt(5);
    EXPECT_FLOAT_EQ(Rotation(), 43) << "the needle jumps back to +angleMax";
    EXPECT_EQ(Tuner()->direction, 1) << "the new swing heads to -angleMax";
    auto sounds = Sounds();
    EXPECT_TRUE(Has(sounds, "Play Speaker/MicroGame tone-h loop=True volume=1 pitch=0.5"))
        << sounds.size();
    EXPECT_FLOAT_EQ(Tone()->pitch, 0.5f);
    EXPECT_EQ(StateSprites(),
              (std::vector<std::string>{"cell-done", "cell-on", "cell-off", "cell-off"}));
    Frames(30);
    EXPECT_NEAR(Rotation(), 0, 0.01f) << "a whole swing from the start again";
    EXPECT_NEAR(Tone()->pitch, 1, 0.001f);
}

TEST_F(TunerTest, AMissClearsTheRowAndStartsTheFirstToneAgain) {
    Open();
    PressAt(1);
    PressAt(359);
    PressAt(2);
    EXPECT_EQ(Tuner()->step, 3);
    Sounds();
    PressAt(30);
    EXPECT_EQ(Tuner()->step, 0);
    EXPECT_EQ(Row(), kFirstActive);
    EXPECT_EQ(StateSprites(),
              (std::vector<std::string>{"cell-on", "cell-off", "cell-off", "cell-off"}));
    EXPECT_FLOAT_EQ(Rotation(), 43);
    EXPECT_TRUE(Has(Sounds(), "Play Speaker/MicroGame tone-a loop=True volume=1 pitch=0.5"));
    EXPECT_TRUE(ButtonOn());
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(TunerTest, TheButtonPressedWithTheNeedleUprightLocksALetter) {
    Open();
    Frames(29);  // the press is judged on the next frame, with the needle upright
    PressButton();
    EXPECT_EQ(Tuner()->step, 1);
    // After the lock the needle starts from +43 again and moves 86 / 60 = 1.43 degrees a frame, so
    // ten frames leave it near 29, well outside the threshold of 10.
    Frames(10);  // the needle far from upright
    PressButton();
    EXPECT_EQ(Tuner()->step, 0);
    EXPECT_EQ(Row(), kFirstActive);
}

TEST_F(TunerTest, TheLastGoodPressFreezesTheNeedleSilencesTheToneThenSpeaksAndFinishesOnce) {
    Open();
    PressAt(0);
    PressAt(0);
    PressAt(0);
    EXPECT_EQ(ToneName(), "tone-j");
    // Twenty-seven frames from +43 give 43 - 38.7 = 4.3 degrees: a hit, yet not 0, so a needle
    // that snapped to upright or back to its start would be noticed.
    Frames(27);  // the needle a little off upright
    // Read before the click, so the comparison further down also shows that the click itself does
    // not let the needle move on.
    float at = Rotation();
    ASSERT_GT(at, 0);
    ASSERT_LT(at, 10);
    Sounds();
    PressButton();
    EXPECT_EQ(Mode(), T::Mode::Finished);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    auto sounds = Sounds();
    int stop = IndexOf(sounds, "Stop Speaker/MicroGame tone-j");
    int voice = IndexOf(sounds, "Play Speaker/Voice yay loop=False");
    // Both lines must have been found before they are compared, or a missing stop at -1 would pass
    // as the earlier one.
    ASSERT_GE(stop, 0);
    ASSERT_GE(voice, 0);
    EXPECT_LT(stop, voice) << "the tone falls silent before the closing line";
    EXPECT_FALSE(Sounding());
    EXPECT_EQ(Row(), (std::vector<State>(4, State::Finished)));
    EXPECT_FALSE(ButtonOn());
    // Two seconds are time enough for two more swings, a restarted tone or a late second report to
    // show up.
    Frames(120);
    EXPECT_FLOAT_EQ(Rotation(), at) << "the needle stays where it was stopped";
    EXPECT_FALSE(Sounding());
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    Tuner()->Action();  // a press that slipped through counts for nothing
    EXPECT_EQ(Mode(), T::Mode::Finished);
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    // Mode 3 is Finished. The saved step is still 0 after four locked letters, because it is not
    // the counter that presses move.
    EXPECT_EQ(Tuner()->GetStateCustom(), R"({"mode":3,"step":0})");
}

TEST_F(TunerTest, ComingBackMidWordStartsTheWordAgainFromItsFirstLetter) {
    Open();
    PressAt(0);
    PressAt(0);
    EXPECT_EQ(Tuner()->GetStateCustom(), R"({"mode":2,"step":0})")
        << "the letter progress is not saved";
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"step":0})");
    Return();
    Sounds();
    EXPECT_EQ(Mode(), T::Mode::Gameplay);
    EXPECT_EQ(Tuner()->step, 0);
    EXPECT_EQ(Row(), kFirstActive);
    EXPECT_TRUE(ButtonOn());
    EXPECT_EQ(ToneName(), "tone-a");
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    for (int i = 0; i < 4; ++i) PressAt(0);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"})) << "and it can still be won";
}

TEST_F(TunerTest, LeavingCancelsThePitchSweepSoThatItCannotBendTheNextSound) {
    Open();
    Frames(10);
    ASSERT_GT(Engine::Tweens::Count(*Tone()), 0);
    screenplay->sceneNavigate = Game::SceneNavigate(Game::Navigate::Scene, "Hall");
    screenplay->Navigator();
    // Even at the limit only about 1 + 10 + 40 = 51 frames of the first 60-frame swing have
    // passed, so its pitch sweep would still be running if leaving had not cancelled it.
    int frames = 0;
    while (CurrentName() != "Hall" && frames < 40) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(CurrentName(), "Hall") << "within the sweep under way";
    EXPECT_EQ(Engine::Tweens::Count(*Tone()), 0);
    EXPECT_FALSE(Sounding());
}

TEST_F(TunerTest, ComingBackFinishedOnlyLocksTheButtonWhileTheNeedleAndFirstToneGoOn) {
    Open();
    for (int i = 0; i < 4; ++i) PressAt(0);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":3,"step":0})");
    // The sounds of the win, its spoken line among them, are thrown away here, so that a voice
    // found after the return could only be a new one.
    Sounds();
    Return();
    EXPECT_EQ(Mode(), T::Mode::Finished);
    EXPECT_FALSE(ButtonOn());
    // The row shows the first letter active although the game is finished: the mode comes back
    // from the saved text, the locked letters do not.
    EXPECT_EQ(Row(), kFirstActive);
    EXPECT_EQ(ToneName(), "tone-a");
    EXPECT_TRUE(Sounding());
    auto sounds = Sounds();
    EXPECT_FALSE(Has(sounds, "Speaker/Voice")) << "nothing is spoken";
    float before = Rotation();
    Frames(20);
    EXPECT_NE(Rotation(), before) << "the needle swings";
    EXPECT_EQ(Reports(), std::vector<std::string>{}) << "no second Finish";
    PressButton();
    EXPECT_EQ(Tuner()->step, 0);
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":3,"step":0})");
}

TEST_F(TunerTest, ABadSavedStringIsReportedAndTheGameGoesOnAsCreated) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[2, 0]", "not a JSON object"},
        {R"({"mode": "2"})", "'mode' is not a whole number"},
        {R"({"mode": 2.5})", "'mode' is not a whole number"},
        {R"({"mode": 2, "step": "0"})", "'step' is not a whole number"},
        {R"({"mode": 2, "step": 1e12})", "'step' is not a whole number"},
        {R"({"mode": 2, "step": 9999999999})", "'step' is out of range"},
        {R"({"mode": 7, "step": 0})", "'mode' is 7, not a mode of this game"},
        {R"({"mode": -1, "step": 0})", "'mode' is -1, not a mode of this game"},
        {R"({"mode": 0, "step": 0})",
         "'mode' is 0, but the game is saved only in play (2) or finished (3)"},
        {R"({"mode": 1, "step": 0})",
         "'mode' is 1, but the game is saved only in play (2) or finished (3)"},
        {R"({"step": 0})", "'mode' is 0, but the game is saved only in play (2) or finished (3)"},
    };
    for (const Case& c : cases) {
        Open();
        PressAt(0);
        LogCapture log;
        Tuner()->SetStateCustom(c.text);
        EXPECT_EQ(log.Warnings(),
                  std::vector<std::string>{"MicroGame 'Game' cannot restore its saved state (" +
                                           std::string(c.problem) + "); it starts afresh"})
            << c.text;
        EXPECT_EQ(Mode(), T::Mode::Gameplay) << c.text;
        EXPECT_TRUE(ButtonOn()) << c.text;
        EXPECT_EQ(Tuner()->step, 1) << "the game goes on untouched: " << c.text;
    }
}

TEST_F(TunerTest, GoodSavedStringsRestoreQuietly) {
    // Nothing at all, another key order, a missing step and an unknown key are all accepted
    // without a log line.
    const char* good[] = {"", R"({"mode":2,"step":0})", R"({"step":0,"mode":2})", R"({"mode":2})",
                          R"({"mode":2,"step":0,"needle":5})"};
    for (const char* text : good) {
        Open();
        LogCapture log;
        Tuner()->SetStateCustom(text);
        EXPECT_TRUE(log.Lines().empty()) << text;
        EXPECT_EQ(Mode(), T::Mode::Gameplay) << text;
        EXPECT_TRUE(ButtonOn()) << text;
    }
    // Finished is tried in a game of its own, since the loop expects Gameplay. Restoring it
    // switches the button off but sends no report.
    Open();
    LogCapture log;
    Tuner()->SetStateCustom(R"({"step":0,"mode":3,"extra":[1]})");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Mode(), T::Mode::Finished);
    EXPECT_FALSE(ButtonOn());
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

// `step` has no effect: whatever it holds, a finished tuner stays finished
// (it would otherwise become playable again and could report a second Finish).
TEST_F(TunerTest, AStoredStepIsKeptAsReadAndChangesNothing) {
    // Two steps are in play: the saved one, which is written back just as it was read, even as -1,
    // and the tuner's own `step`, which counts locked letters and stays 0.
    for (const char* text : {R"({"mode":3,"step":2})", R"({"mode":3,"step":-1})"}) {
        Open();
        LogCapture log;
        Tuner()->SetStateCustom(text);
        EXPECT_TRUE(log.Lines().empty()) << text;
        EXPECT_EQ(Mode(), T::Mode::Finished) << text;
        EXPECT_FALSE(ButtonOn()) << text;
        EXPECT_EQ(Tuner()->step, 0) << "the letter being tuned is not the stored step: " << text;
        EXPECT_EQ(Tuner()->GetStateCustom(), std::string(text)) << text;
        Frames(2);
        EXPECT_TRUE(Reports().empty()) << text;
    }
}

TEST_F(TunerTest, MissingPartsAreReportedAndNeverCrash) {
    LogCapture log;
    Open(R"("spread": {"min": 0, "max": 0})", 2);
    auto warnings = log.Warnings();
    EXPECT_TRUE(Has(warnings, "Tuner 'Room/Game/Module/Radio' has 4 letters but 2 indicators"));
    EXPECT_TRUE(Has(warnings,
                    "Tuner 'Room/Game/Module/Radio': a swing of the spread 0 to 0 s is held to at "
                    "least 0.05 s"));
    EXPECT_FLOAT_EQ(Tuner()->swing, 0.05f);
    Frames(10);
    for (int i = 0; i < 4; ++i) PressAt(0);  // letters without a cell still count
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
}

}  // namespace
