#include "game/microgame/viola/viola.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/asset.h"
#include "engine/core/visual.h"
#include "engine/tween/tween.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace V = Game::MicroGame::Viola;

namespace {

// In the order of the V::Tone values 0 to 3, because the index serves both as the tone and as the
// place from the left. D4 is 2 and so sits at x = -1.5 + 2 = 0.5, where Pluck clicks.
const char* const kTones[] = {"C3", "G3", "D4", "A4"};

// Four strings 1 unit apart at y = -2 (C3 leftmost, x = -1.5), each a 0.8 x 3
// button over its visible line; the melody's notes in a row above; a back
// button stands in for the screen's.
std::string ViolaJson(const std::vector<std::string>& melody, int stringSounds = 4,
                      const std::string& stringFields = "") {
    std::string strings, notes, sounds;
    for (int i = 0; i < 4; ++i) {
        if (i) strings += ", ";
        strings += R"({"name": "String)" + std::string(kTones[i]) + R"(", "position": [)" +
                   std::to_string(-1.5 + i) + R"(, -2], "components": [
            {"type": "Game.MicroGame.Viola.Strings")" +
                   stringFields + R"(},
            {"type": "Game.MicroGame.Viola.Button", "tone": ")" +
                   kTones[i] + R"("},
            {"type": "PolygonCollider2D", "points": [[-0.4, -1.5], [0.4, -1.5], [0.4, 1.5], [-0.4, 1.5]]}],
          "children": [{"name": "Line"}]})";
    }
    for (size_t i = 0; i < melody.size(); ++i) {
        if (i) notes += ", ";
        notes +=
            R"({"name": "Note)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
            R"(, 3], "components": [{"type": "Game.MicroGame.Viola.Note", "tone": ")" + melody[i] +
            R"(", "noteOff": "off", "noteOn": "on"}, {"type": "SpriteRenderer"}]})";
    }
    for (int i = 0; i < stringSounds; ++i)
        sounds += std::string(i ? ", " : "") + "\"tone" + kTones[i] + "\"";
    return R"({"name": "Viola", "components": [{"type": "Game.MicroGame.Viola.Viola",
        "stringTone": [)" +
           sounds + R"(], "voiceFinish": "finish"}],
      "children": [)" +
           strings + (notes.empty() ? "" : ", " + notes) + R"(,
        {"name": "Back", "components": [{"type": "Test.FakeButtonBack"}]}]})";
}

// The repeated G3 makes one string right twice running and then wrong, since D4 is due at the
// third pluck.
const std::vector<std::string> kMelody{"G3", "G3", "D4"};

class ViolaTest : public MicroGameFixture {
  protected:
    // A fresh game each time (the cases of a table each open their own).
    void Open(const std::vector<std::string>& melody = kMelody, int stringSounds = 4,
              const std::string& stringFields = "") {
        // The game of the case before goes first, and its lit notes and locked strings with it.
        world.reset();
        content.reset();
        scenes = {"Game"};
        for (const char* t : kTones) Clip(std::string("tone") + t);
        Clip("finish");
        Asset("Sprite", "off", R"("texture": "off")");
        Asset("Sprite", "on", R"("texture": "on")");
        StartGame(ViolaJson(melody, stringSounds, stringFields), R"("trigger": "Auto")");
        // A failed ASSERT returns from Open alone; the calling test would still go on.
        ASSERT_NE(Game(), nullptr);
        // What the start itself logged is thrown away here and in the next line, so that tests can
        // compare whole lists, such as exactly one "Hide False" after a win.
        Sounds();
        BackCalls().clear();
    }
    V::Viola* Game() { return GameOf<V::Viola>(); }
    V::Mode Mode() { return Game()->stateCustom.mode; }
    V::Strings& String(V::Tone t) { return *Game()->strings.at(static_cast<size_t>(t)); }
    // The swing is read from the string's first child, the visible line, and not from the string,
    // which carries the collider.
    Engine::Object& Line(V::Tone t) { return *String(t).object().children().front(); }
    float LineX(V::Tone t) { return Line(t).transform.localPosition.x; }
    std::vector<std::string>& BackCalls() { return Find<FakeButtonBack>()->calls; }
    // Taps the middle of a string.
    void Pluck(V::Tone t) { Click({-1.5f + static_cast<float>(t), -2}); }
    void Pluck(const std::vector<std::string>& tones) {
        for (auto& name : tones) {
            V::Tone t{};
            // A misspelt tone fails here instead of plucking C3, the zero value t starts with.
            ASSERT_TRUE(Engine::EnumParse(name, t)) << name;
            Pluck(t);
        }
    }
    // Not the opposite of StringsLocked: with some buttons on and others off both return false, so
    // a half-done lock fails whichever is asked.
    bool StringsLive() {
        for (auto& s : Game()->strings)
            if (!s->GetComponent<V::Button>()->enabled) return false;
        return true;
    }
    bool StringsLocked() {
        for (auto& s : Game()->strings)
            if (s->GetComponent<V::Button>()->enabled) return false;
        return true;
    }
    // "+" for a note showing noteOn, "-" for noteOff.
    std::string Notes() {
        std::string out;
        for (auto& n : Game()->note) {
            const Engine::Sprite* shown = n->GetComponent<Engine::SpriteRenderer>()->sprite;
            // Sprites are compared by pointer. The ? stands for a picture that is neither of the
            // two and makes a comparison with a row such as "+--" fail visibly.
            out += shown == n->noteOn ? "+" : shown == n->noteOff ? "-" : "?";
        }
        return out;
    }
    // Counts the lines that contain the text, not its occurrences. A caller that wants one tone
    // adds a space, which ends the clip name.
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        for (auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
    // Leaves, puts `custom` in the saved state, and comes back.
    void ReturnWith(const std::string& custom) {
        Leave();
        // Leave has just stored the game's own state, so the replacement has to come after it and
        // before Return reads it.
        Saved("Room")->stateTarget.Find("Game")->stateCustom = custom;
        Return();
    }
};

TEST_F(ViolaTest, StartsInPlayWithEveryNoteOutAndTheStringsLive) {
    Open();
    EXPECT_EQ(Mode(), V::Mode::Gameplay);
    EXPECT_EQ(Host()->CurrentStep, 1) << "the Auto target started it";
    ASSERT_EQ(Game()->strings.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto* button = Game()->strings[i]->GetComponent<V::Button>();
        EXPECT_EQ(button->stringsId, i);
        EXPECT_EQ(button->tone, static_cast<V::Tone>(i));
    }
    EXPECT_EQ(Notes(), "---");
    EXPECT_TRUE(StringsLive());
    EXPECT_EQ(Game()->step, 0);
    // Mode 2 is play and 3 is finished. The step is written as 0 here and after a win as well, so
    // this text carries no progress in the melody.
    EXPECT_EQ(Game()->GetStateCustom(), R"({"mode":2,"step":0})");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ViolaTest, PlucksLightTheMelodyInOrderAndAWrongOnePutsItAllOut) {
    const struct {
        std::vector<std::string> plucks;
        const char* notes;  // what the row shows after them
        bool won;
    } cases[] = {
        {{"G3", "G3", "D4"}, "+++", true},
        {{"G3", "D4"}, "---", false},  // D4 clears the first note and is not counted
        {{"G3"}, "+--", false},
        {{"G3", "G3"}, "++-", false},
        {{"G3", "G3", "G3"}, "---", false},  // a wrong G3 is not a new first note
        {{"A4", "G3"}, "+--", false},
        {{"C3", "G3", "A4", "G3", "G3", "D4"}, "+++", true},
        {{"G3", "G3", "A4", "G3", "G3", "D4"}, "+++", true},
    };
    for (auto& c : cases) {
        std::string name;
        for (auto& p : c.plucks) name += p + " ";
        Open();
        Pluck(c.plucks);
        EXPECT_EQ(Notes(), c.notes) << name;
        EXPECT_EQ(Game()->step, static_cast<int>(std::count(c.notes, c.notes + 3, '+'))) << name;
        EXPECT_EQ(StringsLocked(), c.won) << name;
        EXPECT_EQ(BackCalls(),
                  c.won ? std::vector<std::string>{"Hide False"} : std::vector<std::string>{})
            << name;
        auto sounds = Sounds();
        EXPECT_EQ(Count(sounds, "OneShot Speaker/MicroGame tone"),
                  static_cast<int>(c.plucks.size()))
            << name;
        for (const char* t : kTones)
            EXPECT_EQ(Count(sounds, std::string("OneShot Speaker/MicroGame tone") + t + " "),
                      std::count(c.plucks.begin(), c.plucks.end(), t))
                << name << t;
        Frames(70);
        EXPECT_EQ(Reports(),
                  c.won ? std::vector<std::string>{"Finish"} : std::vector<std::string>{})
            << name;
    }
}

TEST_F(ViolaTest, TheLastNoteLocksTheStringsHidesTheBackButtonAndFinishesAfterThePause) {
    Open();
    Pluck({"G3", "G3"});
    EXPECT_TRUE(BackCalls().empty()) << "shown while notes are left";
    Pluck(V::Tone::D4);
    EXPECT_TRUE(StringsLocked());
    EXPECT_EQ(BackCalls(), std::vector<std::string>{"Hide False"});
    Sounds();
    // Plucks during the pause find the buttons off: no sound, no swing, no count.
    Frames(20);
    // A4 is not in the melody, so its line has not moved and its x is the resting place. D4's line
    // is still swinging at this point and could not serve.
    float restingA4 = LineX(V::Tone::A4);
    Pluck(V::Tone::A4);
    Pluck(V::Tone::D4);
    EXPECT_EQ(Count(Sounds(), "OneShot"), 0);
    EXPECT_EQ(Engine::Tweens::Count(Line(V::Tone::A4)), 0);
    EXPECT_FLOAT_EQ(LineX(V::Tone::A4), restingA4);
    EXPECT_EQ(Notes(), "+++");
    EXPECT_EQ(Mode(), V::Mode::Gameplay);
    EXPECT_TRUE(Reports().empty());
    // The last note was pressed 25 frames ago (its release, 20 and two clicks);
    // the end comes 1 s after it.
    Frames(30);
    EXPECT_EQ(Mode(), V::Mode::Gameplay);
    // 25 + 30 = 55 frames were within the pause of 60; these 7 make 62. The report shows up one
    // frame after the mode has changed.
    Frames(7);
    EXPECT_EQ(Mode(), V::Mode::Finished);
    Frames(1);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_EQ(Count(Sounds(), "Play Speaker/Voice finish"), 1);
    EXPECT_TRUE(StringsLocked());
    EXPECT_EQ(Game()->GetStateCustom(), R"({"mode":3,"step":0})");
    Frames(300);
    EXPECT_TRUE(Reports().empty()) << "Finish is reported once";
    EXPECT_EQ(Count(Sounds(), "Play Speaker/Voice"), 0);
}

// ---- the swing of a string

TEST_F(ViolaTest, APluckSwings61HalfSwingsFallingLinearlyFromTheFullDeflection) {
    Open();
    V::Strings& s = String(V::Tone::G3);
    EXPECT_EQ(s.attenuation, 60);
    EXPECT_FLOAT_EQ(s.deflection, 0.1f);
    EXPECT_FLOAT_EQ(s.wavelength, 0.2f);
    s.Strum();
    // Each half-swing jumped to its end in turn: where it went.
    std::vector<float> ends;
    while (Engine::Tweens::Kill(Line(V::Tone::G3), true) > 0 && ends.size() < 100)
        ends.push_back(LineX(V::Tone::G3));
    ASSERT_EQ(ends.size(), 61u);
    for (int k = 0; k < 61; ++k)
        EXPECT_NEAR(ends[k], 0.1f * (60 - k) / 60 * (k % 2 ? -1 : 1), 1e-6) << "half-swing " << k;
    EXPECT_FLOAT_EQ(ends.back(), 0) << "it rests at the centre";
    EXPECT_EQ(s.counter, -1);
}

TEST_F(ViolaTest, AHalfSwingTakesATenthOfASecondEasingInAndTheWholeSwingAboutSixSeconds) {
    Open();
    Pluck(V::Tone::A4);  // the press frame starts the swing and runs its first 1/60 s
    Frames(1);
    EXPECT_NEAR(LineX(V::Tone::A4), 0.1f * (1 - std::cos(3.14159265f / 4)), 1e-5)
        << "halfway through the first half-swing in time, sine in";
    Frames(3);
    EXPECT_NEAR(LineX(V::Tone::A4), 0.1f, 1e-5)
        << "the first half-swing arrives at +deflection after 0.1 s";
    Frames(6);
    EXPECT_NEAR(LineX(V::Tone::A4), -0.1f * 59 / 60, 1e-5)
        << "the second at the other side, 0.1 s later";
    int frames = 12;
    while (Engine::Tweens::Count(Line(V::Tone::A4)) > 0 && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 6.1, 1.5 / 60) << "61 half-swings of 0.1 s, end to end";
    EXPECT_FLOAT_EQ(LineX(V::Tone::A4), 0);
}

TEST_F(ViolaTest, AStringPluckedTwiceQuicklySwingsFromTheFullDeflectionOnTheSameSideAgain) {
    Open();
    Pluck(V::Tone::G3);
    Frames(6);  // into the second half-swing, on its way to the - side
    V::Strings& s = String(V::Tone::G3);
    EXPECT_EQ(s.direction, 1) << "the third half-swing would go to the + side";
    EXPECT_LT(s.counter, 59);
    Pluck(V::Tone::G3);
    EXPECT_EQ(s.counter, 59) << "restarted at full amplitude";
    EXPECT_EQ(s.direction, -1);
    EXPECT_EQ(Engine::Tweens::Count(Line(V::Tone::G3)), 1) << "the older swing stopped";
    EXPECT_EQ(Engine::Tweens::Kill(Line(V::Tone::G3), true), 1);
    EXPECT_NEAR(LineX(V::Tone::G3), 0.1f, 1e-6)
        << "first to the + side, as far as at the first pluck";
    EXPECT_EQ(Notes(), "++-") << "both plucks count";
}

TEST_F(ViolaTest, AuthoredSwingsAndAnAttenuationOfZero) {
    Open(kMelody, 4, R"(, "attenuation": 4, "deflection": 0.3, "wavelength": 0.5)");
    V::Strings& s = String(V::Tone::C3);
    s.Strum();
    std::vector<float> ends;
    while (Engine::Tweens::Kill(Line(V::Tone::C3), true) > 0 && ends.size() < 20)
        ends.push_back(LineX(V::Tone::C3));
    std::vector<float> expected{0.3f, -0.225f, 0.15f, -0.075f, 0};
    ASSERT_EQ(ends.size(), expected.size());
    for (size_t k = 0; k < ends.size(); ++k) EXPECT_NEAR(ends[k], expected[k], 1e-6) << k;
    s.attenuation = 0;
    s.Strum();
    ends.clear();
    while (Engine::Tweens::Kill(Line(V::Tone::C3), true) > 0 && ends.size() < 20)
        ends.push_back(LineX(V::Tone::C3));
    EXPECT_EQ(ends, std::vector<float>{0}) << "one half-swing home, no division by zero";
}

// ---- saved and restored

TEST_F(ViolaTest, AViewLeftDuringThePauseComesBackPlayable) {
    Open();
    Pluck({"G3", "G3", "D4"});
    Frames(20);
    Leave();
    // The pause is still running, so the view is saved as in play although the melody was
    // complete.
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"step":0})");
    Sounds();
    Return();
    EXPECT_EQ(Mode(), V::Mode::Gameplay);
    EXPECT_TRUE(StringsLive());
    EXPECT_EQ(Notes(), "---") << "the melody's progress is not kept";
    Frames(120);
    EXPECT_TRUE(Reports().empty()) << "the end that was pending went with the old view";
    EXPECT_EQ(Count(Sounds(), "Speaker/Voice"), 0);
    Pluck({"G3", "G3", "D4"});
    // The last click's release and these 62 frames make 63 since the press, the frame in which the
    // report appears.
    Frames(62);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
}

TEST_F(ViolaTest, AViewLeftMidMelodyComesBackWithEveryNoteOut) {
    Open();
    Pluck({"G3", "G3"});
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":2,"step":0})");
    Return();
    EXPECT_EQ(Notes(), "---");
    // D4 would be the winning third note if the two G3 had been kept. On a fresh row it is wrong.
    Pluck(V::Tone::D4);
    EXPECT_EQ(Notes(), "---");
    EXPECT_TRUE(StringsLive());
}

TEST_F(ViolaTest, ARestoredFinishedGameLocksItsStringsWithoutSpeakingOrReportingAgain) {
    Open();
    Pluck({"G3", "G3", "D4"});
    Frames(62);
    ASSERT_EQ(Reports(), std::vector<std::string>{"Finish"});
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":3,"step":0})");
    Sounds();
    Return();
    EXPECT_EQ(Mode(), V::Mode::Finished);
    EXPECT_TRUE(StringsLocked());
    EXPECT_EQ(Notes(), "---");
    // These three would win a live game.
    Pluck({"G3", "G3", "D4"});
    Frames(120);
    auto sounds = Sounds();
    EXPECT_EQ(Count(sounds, "Speaker/Voice"), 0) << "no closing line again";
    EXPECT_EQ(Count(sounds, "OneShot"), 0) << "the strings cannot be plucked";
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Game()->GetStateCustom(), R"({"mode":3,"step":0})");
}

TEST_F(ViolaTest, BadSavedStringsAreReportedAndTheGameStartsAfresh) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"pluck", "not JSON"},
        {"[2]", "not a JSON object"},
        {R"({"mode":"3"})", "'mode' is not a whole number"},
        {R"({"mode":4})", "'mode' is 4, not a mode of this game"},
        {R"({"mode":-1})", "'mode' is -1, not a mode of this game"},
        {R"({"mode":1,"step":0})",
         "'mode' is 1, but the game is saved only in play (2) or finished (3)"},
        {R"({"mode":0})", "'mode' is 0, but the game is saved only in play (2) or finished (3)"},
        {R"({"mode":3,"step":0.5})", "'step' is not a whole number"},
        {R"({"mode":3,"step":"0"})", "'step' is not a whole number"},
        {R"({"mode":2,"step":4294967296})", "'step' is out of range"},
    };
    Open();
    for (auto& c : cases) {
        LogCapture log;
        ReturnWith(c.text);
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Game' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"))
            << c.text;
        EXPECT_EQ(Mode(), V::Mode::Gameplay) << c.text;
        EXPECT_TRUE(StringsLive()) << c.text;
    }
    // An empty string leaves the game as created, silently.
    {
        LogCapture log;
        ReturnWith("");
        EXPECT_FALSE(log.Has("cannot restore"));
        EXPECT_EQ(Mode(), V::Mode::Gameplay);
    }
    // Other orders and extra members restore the same game.
    ReturnWith(R"({"step":0,"melody":[1,1,2],"mode":3})");
    EXPECT_EQ(Mode(), V::Mode::Finished);
    EXPECT_TRUE(StringsLocked());
}

// ---- authoring faults

TEST_F(ViolaTest, AMissingStringSoundIsReportedAndThatStringPlaysSilently) {
    LogCapture log;
    Open(kMelody, 2);
    EXPECT_TRUE(log.Has(
        "Viola 'Room/Game/Module/Viola' has 2 string sounds for 4 strings; the others are silent"));
    Pluck({"G3", "G3", "D4"});
    auto sounds = Sounds();
    EXPECT_EQ(Count(sounds, "OneShot Speaker/MicroGame toneG3 "), 2);
    EXPECT_EQ(Count(sounds, "OneShot"), 2) << "the D4 string has no sound";
    EXPECT_EQ(Notes(), "+++") << "but counts";
}

TEST_F(ViolaTest, WithoutNotesTheStringsOnlySound) {
    LogCapture log;
    Open({});
    EXPECT_TRUE(log.Has("Viola 'Room/Game/Module/Viola' has no Note among its children"));
    Pluck({"C3", "A4"});
    EXPECT_EQ(Count(Sounds(), "OneShot"), 2);
    // With no notes, zero of zero are lit; strings that stay live show that this is not taken for
    // a win.
    EXPECT_TRUE(StringsLive());
    Frames(120);
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
