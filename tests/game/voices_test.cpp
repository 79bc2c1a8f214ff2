#include "game/services/voices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "game/app/button_setting.h"
#include "game/services/speaker.h"
#include "platform/preferences.h"
#include "tests/silent_wav.h"

using namespace Game;
using Engine::LogCapture;
using Testing::SilentSeconds;
using Mix = Type::Mix;

namespace {

// Seconds() counts 60 frames to the second, so this step and that factor have to change together.
constexpr float kFrame = 1.0f / 60;

// A mixer (Voice and Music tracks), a level's table and the hero's; "Hello"
// has an English recording half as long, "Bye" has none, "Beep" is no line.
Engine::MemorySource Pack() {
    Engine::MemorySource files;
    // The "Subtitles" layer has to be in this list: a test looks up its index and compares it with
    // the layer of the drawn text.
    files.Add("build.json", R"({"scenes": ["Game"],
        "sortingLayers": ["Default", "Screen", "Dashboard", "Subtitles", "Transition"]})");
    files.Add("media/voices/Hello.wav", SilentSeconds(2));
    files.Add("media/voices/Hello@en.wav", SilentSeconds(1));
    files.Add("media/voices/Bye.wav", SilentSeconds(1.5f));
    files.Add("media/sounds/Beep.wav", SilentSeconds(0.5f));
    files.Add("media/music/Theme.wav", SilentSeconds(3));
    files.Add("media/music/Theme@en.wav", SilentSeconds(3));
    // "Bye" has no "en" text, so with English chosen its Czech text is expected. It also names its
    // own voice in place of the table's.
    files.Add("assets/level1/GardenLines.json", R"({"type": "Lines", "voice": "pebble", "lines": [
        {"clip": "Hello", "cs": "Ahoj!", "en": "Hi!"},
        {"clip": "Bye", "voice": "hero", "cs": "Nashledanou"}]})");
    files.Add("assets/character/HeroLines.json", R"({"type": "Lines", "voice": "hero", "lines": [
        {"clip": "Theme", "cs": "Tra la la", "en": "La la la"}]})");
    // The object names end up in the expected events: a play on the Voice track reads "Play
    // Speaker/Voice ...".
    files.Add("scenes/Game.json", R"({"objects": [{"name": "Speaker",
        "components": [{"type": "Speaker"}], "children": [
        {"name": "Voice", "components": [{"type": "AudioSource"}, {"type": "Track", "mix": "Voice"}]},
        {"name": "Music", "components": [{"type": "AudioSource"}, {"type": "Track", "mix": "Music"}]}]}]})");
    return files;
}

class VoicesTest : public testing::Test {
  protected:
    Sys::MemoryPreferences prefs;
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
    // Not owned: it belongs to the loaded scene. Start sets it, and a test that loads a scene
    // itself has to find it again before the next Say.
    Speaker* speaker = nullptr;

    void SetUp() override { Sys::Prefs::Use(&prefs); }
    void TearDown() override {
        world.reset();
        Sys::Prefs::Use(nullptr);
    }
    // Loads the pack into a new world with Voices installed.
    Voices& Start(Engine::MemorySource files = Pack()) {
        world.reset();
        content = Engine::Content::FromMemory(std::move(files));
        world = std::make_unique<Engine::World>(content.get());
        Voices& voices = Voices::Install(*world);
        EXPECT_TRUE(world->LoadScene("Game"));
        world->Frame(kFrame);
        speaker = world->FindFirst<Speaker>();
        EXPECT_TRUE(speaker);
        Engine::Audio::Of(*world).ClearEvents();
        return voices;
    }
    const Engine::AudioClip* Clip(const char* name) {
        return content->assets().Get<Engine::AudioClip>(name);
    }
    void Say(const char* clip, Mix mix = Mix::Voice) {
        speaker->Play(mix, Clip(clip), false, 1, 1);
    }
    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) world->Frame(kFrame);
    }
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        for (auto& e : Engine::Audio::Of(*world).events())
            if (e.kind == Engine::AudioEvent::Kind::Play ||
                e.kind == Engine::AudioEvent::Kind::OneShot ||
                e.kind == Engine::AudioEvent::Kind::End)
                out.push_back(e.Text());
        return out;
    }
    // The texts of the draw list (a subtitle is one).
    std::vector<std::string> Drawn() {
        std::vector<std::string> out;
        for (auto& item : world->drawList())
            if (item.kind == Engine::DrawKind::Text) out.push_back(item.text);
        return out;
    }
    const Engine::DrawItem* DrawnText(const std::string& text) {
        for (auto& item : world->drawList())
            if (item.kind == Engine::DrawKind::Text && item.text == text) return &item;
        return nullptr;
    }
};

// ---- language

TEST_F(VoicesTest, EnglishPlaysTheEnglishClipWhereThereIsOne) {
    struct Case {
        const char* language;
        const char* clip;
        const char* played;
    };
    for (Case c : {Case{"en", "Hello", "Hello@en"}, Case{"en", "Bye", "Bye"},
                   Case{"cs", "Hello", "Hello"}, Case{"en", "Beep", "Beep"}}) {
        prefs.SetString("language", c.language);
        Start();
        Say(c.clip);
        ASSERT_EQ(Played().size(), 1u) << c.language << " " << c.clip;
        EXPECT_EQ(Played()[0],
                  std::string("Play Speaker/Voice ") + c.played + " loop=False volume=1 pitch=1")
            << c.language;
        EXPECT_EQ(speaker->track(Mix::Voice)->Clip, Clip(c.clip))
            << "the track keeps the clip asked for";
        EXPECT_EQ(speaker->track(Mix::Voice)->source->playingClip(), Clip(c.played));
    }
}

TEST_F(VoicesTest, TheEnglishClipKeepsTheChannelSettingsAndItsOwnLength) {
    prefs.SetString("language", "en");
    Start();
    speaker->Play(Mix::Music, Clip("Theme"), true, 0.5f, 1);
    speaker->track(Mix::Voice)->PlayOneShot(Clip("Hello"));
    Say("Hello");
    EXPECT_EQ(Played(), (std::vector<std::string>{
                            "Play Speaker/Music Theme@en loop=True volume=0.5 pitch=1",
                            "OneShot Speaker/Voice Hello@en volume=1 pitch=1",
                            "Play Speaker/Voice Hello@en loop=False volume=1 pitch=1"}));
    // Waiting for the line's end waits for the English clip (1 s, not 2 s).
    Seconds(0.9f);
    EXPECT_TRUE(speaker->track(Mix::Voice)->IsPlaying());
    Seconds(0.2f);
    EXPECT_FALSE(speaker->track(Mix::Voice)->IsPlaying());
    // The music asked for again goes on: the track compares the clip asked for.
    speaker->Play(Mix::Music, Clip("Theme"), true, 0.5f, 1);
    EXPECT_EQ(Played().size(), 4u);  // the voice line's end, no new play
}

TEST_F(VoicesTest, SwitchingTheLanguageTakesEffectAtTheNextPlay) {
    Voices& voices = Start();
    EXPECT_EQ(voices.language(), Language::Cs);
    voices.SetLanguage(Language::En);
    EXPECT_EQ(prefs.GetString("language"), "en");
    Say("Hello");
    voices.SetLanguage(Language::Cs);
    Say("Hello");
    EXPECT_EQ(Played(),
              (std::vector<std::string>{"Play Speaker/Voice Hello@en loop=False volume=1 pitch=1",
                                        "Play Speaker/Voice Hello loop=False volume=1 pitch=1"}));
}

// ---- subtitles

TEST_F(VoicesTest, SubtitlesAreOffByDefault) {
    Voices& voices = Start();
    EXPECT_FALSE(voices.subtitles());
    Say("Hello");
    Seconds(0.1f);
    EXPECT_EQ(voices.subtitle(), "");
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(VoicesTest, ALineShowsItsTextForItsClipsLength) {
    struct Case {
        const char* language;
        const char* clip;
        const char* text;
        float length;
    };
    // The length is that of the recording that sounds: 2 s for "Hello" in Czech, 1 s in English.
    // "Bye" has neither an English recording nor an English text, so it keeps its Czech text and
    // its own 1.5 s.
    for (Case c : {Case{"cs", "Hello", "Ahoj!", 2}, Case{"en", "Hello", "Hi!", 1},
                   Case{"en", "Bye", "Nashledanou", 1.5f}}) {
        prefs.SetString("language", c.language);
        prefs.SetString("subtitles", "on");
        Voices& voices = Start();
        Say(c.clip);
        // The draw list is read after a frame, so the text has to be there one frame after the
        // play.
        world->Frame(kFrame);
        EXPECT_EQ(voices.subtitle(), c.text) << c.language << " " << c.clip;
        EXPECT_EQ(Drawn(), std::vector<std::string>{c.text});
        const Engine::DrawItem* item = DrawnText(c.text);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->color, (Engine::Color{1, 1, 1, 1}));
        EXPECT_EQ(item->layer, content->SortingLayerIndex("Subtitles"));
        EXPECT_LT(item->position.y, -3.0f) << "at the bottom of the frame";
        // Together with the frame above this stops just before the end: for 2 s it is 1 + 114 =
        // 115 frames, about 1.92 s.
        Seconds(c.length - 0.1f);
        EXPECT_EQ(Drawn(), std::vector<std::string>{c.text}) << c.clip;
        // 12 more frames pass the end: 127 frames, about 2.12 s for the 2 s clip.
        Seconds(0.2f);
        EXPECT_TRUE(Drawn().empty()) << c.clip;
        EXPECT_EQ(voices.subtitle(), "");
    }
}

TEST_F(VoicesTest, TheBandLiesUnderTheTextWithinTheFrame) {
    prefs.SetString("subtitles", "on");
    Start();
    Say("Hello");
    world->Frame(kFrame);
    const Engine::DrawItem* text = DrawnText("Ahoj!");
    const Engine::DrawItem* band = nullptr;
    // Takes the last quad in the list, which works as long as this scene draws no quad besides the
    // band.
    for (auto& item : world->drawList())
        if (item.kind == Engine::DrawKind::Quad) band = &item;
    ASSERT_TRUE(text && band);
    // Both point into the same list, so the differences are their indexes. The lower index is
    // drawn first and ends up beneath the text.
    EXPECT_LT(band - world->drawList().data(), text - world->drawList().data()) << "drawn first";
    // The band has to be dark and more than half opaque, so that white text stays readable on it.
    EXPECT_LT(band->color.r, 0.2f);
    EXPECT_GT(band->color.a, 0.5f);
    // The lower edge is the centre less half the scaled height: a band centred at -4 with size 1
    // and scale 0.6 ends at -4.3, which is still above the limit of -4.5.
    float bottom = band->position.y + band->scale.y * (band->size.y * -0.5f);
    EXPECT_GT(bottom, -4.5f);
    EXPECT_GT(band->size.x * band->scale.x, 0.5f);
}

TEST_F(VoicesTest, ANewLineReplacesTheSubtitleAndOtherSoundsDoNot) {
    prefs.SetString("subtitles", "on");
    Voices& voices = Start();
    Say("Hello");
    world->Frame(kFrame);
    Say("Bye");
    world->Frame(kFrame);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"Nashledanou"});
    // A sound that is no line on another channel leaves it.
    speaker->PlayOneShot(Mix::Music, Clip("Beep"));
    world->Frame(kFrame);
    EXPECT_EQ(voices.subtitle(), "Nashledanou");
    // A line on any channel replaces it, for its own length.
    speaker->Play(Mix::Music, Clip("Theme"), false, 1, 1);
    world->Frame(kFrame);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"Tra la la"});
    // "Bye" runs out after 1.5 s on the Voice track, while "Theme" lasts 3 s on Music. At about 2
    // s the end of the first must not clear the text of the second.
    Seconds(2.0f);
    EXPECT_EQ(voices.subtitle(), "Tra la la") << "not ended with the voice line before";
}

TEST_F(VoicesTest, StoppingTheSoundRemovesTheSubtitle) {
    prefs.SetString("subtitles", "on");
    Voices& voices = Start();
    Say("Hello");
    world->Frame(kFrame);
    speaker->Stop(Mix::Voice);
    world->Frame(kFrame);
    EXPECT_TRUE(Drawn().empty());
    // A clip that is no line cuts a voice line, and its subtitle goes too.
    Say("Hello");
    world->Frame(kFrame);
    // Here "Beep" goes through Play on the Voice track and takes the place of "Hello". As a
    // one-shot on Music, in the test above, it left the subtitle alone.
    Say("Beep");
    world->Frame(kFrame);
    EXPECT_TRUE(Drawn().empty());
    // Switching subtitles off removes the one shown.
    Say("Hello");
    world->Frame(kFrame);
    // The sound itself is not stopped, so the text has to go because of the setting alone.
    voices.SetSubtitles(false);
    world->Frame(kFrame);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(prefs.GetString("subtitles"), "off");
}

TEST_F(VoicesTest, TheSubtitleOutlivesALoadAndGoesWithTheSoundsOfTheScreenLeft) {
    prefs.SetString("subtitles", "on");
    Start();
    Say("Hello");
    world->Frame(kFrame);
    ASSERT_TRUE(world->LoadScene("Game"));  // the speaker's scene goes, and its sound with it
    // Only 6 frames of the 2 s line have passed, so the text goes because its sound is gone, not
    // because its time is up.
    Seconds(0.1f);
    EXPECT_TRUE(Drawn().empty());
    speaker = world->FindFirst<Speaker>();
    // Voices is not installed again after the load: the one made in Start has to serve the new
    // scene's speaker too.
    Say("Bye");
    world->Frame(kFrame);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"Nashledanou"});
}

// ---- settings

TEST_F(VoicesTest, BadSettingsAreReportedOnceAndTheDefaultIsUsed) {
    prefs.SetString("language", "de");
    prefs.SetInt("subtitles", 7);
    LogCapture log;
    Voices& voices = Start();
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "Setting 'language' from the preference store is 'de', not cs or en; using cs",
            "Setting 'subtitles' from the preference store is '7', not on or off; using off"}));
    EXPECT_EQ(voices.language(), Language::Cs);
    EXPECT_FALSE(voices.subtitles());
    log.Clear();
    EXPECT_FALSE(voices.Give("language", "EN", "--language"));
    EXPECT_FALSE(voices.Give("subtitles", "yes", "?subtitles"));
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "Setting 'language' from --language is 'EN', not cs or en; using cs",
                  "Setting 'subtitles' from ?subtitles is 'yes', not on or off; using off"}));
    EXPECT_EQ(prefs.GetString("language"), "de") << "a bad value is not stored";
}

TEST_F(VoicesTest, GivenSettingsApplyAndAreStored) {
    prefs.SetString("language", "en");
    prefs.SetString("subtitles", "on");
    Voices& voices = Start();
    EXPECT_EQ(voices.language(), Language::En);
    EXPECT_TRUE(voices.subtitles());
    LogCapture log;
    struct Case {
        const char* setting;
        const char* value;
        const char* stored;
    };
    for (Case c : {Case{"language", "cs", "cs"}, Case{"language", "en", "en"},
                   Case{"subtitles", "off", "off"}, Case{"subtitles", "1", "on"},
                   Case{"subtitles", "0", "off"}, Case{"subtitles", "on", "on"}}) {
        EXPECT_TRUE(voices.Give(c.setting, c.value, "--x")) << c.value;
        EXPECT_EQ(prefs.GetString(c.setting), c.stored) << c.value;
    }
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(voices.language(), Language::En);
    EXPECT_TRUE(voices.subtitles());
}

// ---- the tables

TEST_F(VoicesTest, ProblemsOfTheTablesAreReportedWithFileAndFieldAndPlayGoesOn) {
    Engine::MemorySource files = Pack();
    files.Add("assets/level2/WorkshopLines.json", R"({"type": "Lines", "lines": [
        {"cs": "Bez jména"},
        {"clip": "Bye", "en": "No Czech"},
        {"clip": "Hello", "cs": "Znovu ahoj", "en": "Hello again"},
        {"clip": "Beep", "cs": "Píp"}]})");
    files.Add("assets/level2/Stray.json",
              R"({"type": "Lines", "lines": [{"clip": "Bye", "cs": "x"}]})");
    prefs.SetString("subtitles", "on");
    LogCapture log;
    Voices& voices = Start(files);
    const std::vector<std::string> expected = {
        "assets/level2/WorkshopLines.json: asset 'WorkshopLines', field 'lines[0].clip': a line "
        "needs the name of "
        "its clip; it is left out",
        "assets/level2/WorkshopLines.json: asset 'WorkshopLines', field 'lines[1].cs': the line of "
        "'Bye' has no "
        "Czech text; it is left out",
        "assets/level2/WorkshopLines.json: asset 'WorkshopLines', field 'lines[2].clip': the clip "
        "'Hello' already "
        "has a line in assets/level1/GardenLines.json; this one is left out"};
    EXPECT_EQ(log.Warnings(), expected);
    Say("Hello");
    world->Frame(kFrame);
    EXPECT_EQ(voices.subtitle(), "Ahoj!");
    Say("Beep");
    world->Frame(kFrame);
    EXPECT_EQ(voices.subtitle(), "Píp");
    EXPECT_EQ(log.Warnings().size(), expected.size()) << "each said once";

    // The check says the same of the pack, and finds the table the game would not.
    log.Clear();
    content->assets().LoadAll();
    EXPECT_EQ(CheckLinesAssets(*content), 4);
    std::vector<std::string> checked = expected;
    checked.insert(checked.begin() + 0,
                   "assets/level2/Stray.json: the table of lines 'Stray' must have a name ending "
                   "in 'Lines', or "
                   "the game does not find it");
    std::vector<std::string> got = log.Warnings();
    std::sort(got.begin(), got.end());
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(got, checked);
}

// ---- the home screen's toggles

TEST_F(VoicesTest, TheTogglesSwitchTheirSettingAndShowItsState) {
    Engine::MemorySource files = Pack();
    for (const char* p : {"on", "off", "cs", "en"})
        files.Add(std::string("media/pictures/home-") + p + ".png", "");
    files.Add(
        "scenes/Home.json",
        R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 4.5}]},
        {"name": "Subtitles", "position": [-7, -3.7], "components": [
          {"type": "Game.ButtonSetting", "setting": "Subtitles", "imageOff": "home-off", "imageOn": "home-on"},
          {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1.2, 1.2]}]},
        {"name": "Language", "position": [-5.6, -3.7], "components": [
          {"type": "Game.ButtonSetting", "setting": "Language", "imageCs": "home-cs", "imageEn": "home-en"},
          {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1.2, 1.2]}]}]})");
    files.Add("build.json", R"({"scenes": ["Home", "Game"]})");
    world.reset();
    content = Engine::Content::FromMemory(std::move(files));
    world = std::make_unique<Engine::World>(content.get());
    world->display = {1600, 900};
    ASSERT_TRUE(world->LoadScene("Home"));
    world->Frame(kFrame);
    Voices* voices = Voices::Find(*world);
    ASSERT_TRUE(voices) << "a toggle installs them";
    auto sprite = [&](const char* name) {
        Engine::Object* o = nullptr;
        for (auto& scene : world->scenes())
            if (!o) o = scene->FindPath(name);
        return o ? o->GetComponent<Engine::SpriteRenderer>()->sprite->assetName : std::string();
    };
    EXPECT_EQ(sprite("Subtitles"), "home-off");
    EXPECT_EQ(sprite("Language"), "home-cs");
    // A click on each: 1600x900 pixels, 100 per unit, the origin at the centre.
    auto click = [&](float x, float y) {
        world->input.FeedMouseMove({800 + x * 100, 450 + y * 100});
        world->input.FeedMouseButton(true);
        world->Frame(kFrame);
        world->input.FeedMouseButton(false);
        world->Frame(kFrame);
    };
    click(-7, -3.7f);
    EXPECT_TRUE(voices->subtitles());
    EXPECT_EQ(prefs.GetString("subtitles"), "on");
    click(-5.6f, -3.7f);
    EXPECT_EQ(voices->language(), Language::En);
    EXPECT_EQ(prefs.GetString("language"), "en");
    world->Frame(kFrame);
    EXPECT_EQ(sprite("Subtitles"), "home-on");
    EXPECT_EQ(sprite("Language"), "home-en");
    click(-7, -3.7f);
    click(-5.6f, -3.7f);
    EXPECT_FALSE(voices->subtitles());
    EXPECT_EQ(voices->language(), Language::Cs);
    EXPECT_EQ(sprite("Subtitles"), "home-off");
    EXPECT_EQ(sprite("Language"), "home-cs");
}

}  // namespace
