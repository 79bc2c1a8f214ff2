#include "game/app/director.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/base/log.h"
#include "game/app/home.h"
#include "game/core/screen.h"
#include "game/services/tracker.h"
#include "kit/host/kiboo.h"
#include "platform/analytics.h"
#include "platform/host_page.h"
#include "platform/preferences.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Tamvoro::Kiboo;
using Tamvoro::Settings::SettingsEvent;
using Button = ButtonHome::Type;

namespace {

// A settings menu that records what the Director asks of it; like the real
// one it survives scene loads.
class FakeMenu : public Tamvoro::Settings::SettingsMenu {
  public:
    // The scene text names this type by its short form, FakeMenu.
    static constexpr std::string_view kTypeName = "Test.FakeMenu";
    int shown = 0, hidden = 0;
    // Static because the menu is created from scene text, so a test has no instance to set before
    // the home load asks. The value outlasts a test, and whoever changes it must put it back.
    static inline bool announces = true;
    bool AnnouncesLogin() const override { return announces; }
    void Awake() override {
        Claim(*this);
        world().KeepAcrossLoads(object());
    }
    void Show() override { ++shown; }
    void Hide() override { ++hidden; }
};

// A hosting page that records the contest forms it was asked to open.
class ContestPage : public Sys::HostPage {
  public:
    bool Embedded() const override { return true; }
    void ShowContestForm(int score) override { forms.push_back(score); }
    std::vector<int> forms;
};

// Button positions: on the design frame when offered, far below it otherwise.
constexpr float kOff = -20;
// The colliders are 1.5 wide, so Play covers x from -0.75 to 0.75 and Again from 1.25 to 2.75. A
// click at one position cannot hit a neighbour.
const Engine::Vector2 kPlay{0, -2}, kContinue{-2, -2}, kAgain{2, -2};

// A clip keying the three buttons' positions at its end, with events.
std::string Clip(float length, Engine::Vector2 play, Engine::Vector2 cont, Engine::Vector2 again,
                 const std::string& events) {
    auto track = [&](const char* path, Engine::Vector2 at) {
        return std::string(R"({"path": ")") + path +
               R"(", "property": "Position", "interpolation": "Step",
            "keys": [{"time": 0, "value": [)" +
               Engine::ToText(at.x) + ", " + Engine::ToText(at.y) + "]}]}";
    };
    return R"({"type": "AnimationClip", "length": )" + Engine::ToText(length) + R"(, "tracks": [)" +
           track("ButtonPlay", play) + "," + track("ButtonContinue", cont) + "," +
           track("ButtonAgain", again) + R"(], "events": [)" + events + "]}";
}

// "1 Home": the host, the Director, the home screen with its buttons (and a
// settings menu when asked); "2 Game": the Screenplay with three one-screen
// levels whose target "Finale" ends the level.
class DirectorTest : public GameFixture {
  protected:
    Sys::MemoryPreferences prefs;
    Sys::RecordingSink analytics;
    // Written into the scene text by HomeScene, as is menu, so both have to be set before
    // StartAtHome.
    std::string platform = "MOBILE";
    bool menu = false;

    void SetUp() override {
        RegisterFakes();
        static bool registered = [] {
            Engine::Registry::Instance().Register<FakeMenu>();
            return true;
        }();
        (void)registered;
        Sys::Prefs::Use(&prefs);
        Sys::Analytics::Use(&analytics);
        Kiboo::ResetForNewRun();
        Director::ResetForNewRun();

        const Engine::Vector2 off{0, kOff};
        auto at = [](const char* name, float t) {
            return R"({"time": )" + Engine::ToText(t) + R"(, "name": ")" + name + "\"}";
        };
        files.Add("assets/HomeIdle.json", Clip(1, off, off, off, ""));
        files.Add("assets/HomeAnimIn.json",
                  Clip(0.5f, off, off, off,
                       at("StartMusic_Ani", 0) + "," + at("AnimInComplete_Ani", 0.5f)));
        files.Add("assets/HomeButtonInPlay.json",
                  Clip(0.25f, kPlay, off, off, at("ButtonsInComplete_Ani", 0.25f)));
        files.Add("assets/HomeButtonsInAgain.json",
                  Clip(0.25f, off, kContinue, kAgain, at("ButtonsInComplete_Ani", 0.25f)));
        files.Add("assets/HomeAllOut.json",
                  Clip(0.25f, off, off, off, at("AllOutComplete_Ani", 0.25f)));
        files.Add("assets/HomeButtonsHide.json", Clip(0.25f, off, off, off, ""));
        files.Add("assets/HomeController.json",
                  R"({"type": "AnimatorController", "defaultState": "Idle",
            "states": [{"name": "Idle", "clip": "HomeIdle"}, {"name": "AnimIn", "clip": "HomeAnimIn"},
                       {"name": "ButtonInPlay", "clip": "HomeButtonInPlay"},
                       {"name": "ButtonsInAgain", "clip": "HomeButtonsInAgain"},
                       {"name": "AllOutPlay", "clip": "HomeAllOut"}, {"name": "AllOutAgain", "clip": "HomeAllOut"},
                       {"name": "ButtonsHide", "clip": "HomeButtonsHide"}]})");
        files.Add("media/tune.wav", TinyWav());
        for (int level = 1; level <= 3; ++level) {
            std::string screen = "Room" + std::to_string(level);
            files.Add("assets/Level" + std::to_string(level) + ".json",
                      R"({"type": "ConfigLevel", "name": "Level)" + std::to_string(level) +
                          R"(", "start": ")" + screen + "\"}");
            files.Add("assets/" + screen + ".json",
                      R"({"type": "ConfigScreen", "name": ")" + screen + R"(", "screen": "View"})");
            files.Add("scenes/" + screen + ".json",
                      ScreenSceneJson(screen, {{"Finale", "Finale", {3, 0}}}));
        }
        files.Add("assets/Finale.json", R"({"type": "ConfigTarget", "name": "Finale",
            "commandLocal": [{"condition": "Step", "command": "Level"}]})");
        files.Add("build.json",
                  R"({"scenes": ["0 Startup", "1 Home", "2 Game", "Room1", "Room2", "Room3"]})");
        files.Add("scenes/0 Startup.json", R"({"objects": []})");
        files.Add("scenes/2 Game.json",
                  R"({"objects": [{"name": "Screenplay", "components": [{"type": "Screenplay",
            "config": ["Level1", "Level2", "Level3"]}]}, )" +
                      SpeakerObject() + "]}");
    }

    void TearDown() override {
        world.reset();
        Sys::Prefs::Use(nullptr);
        Sys::Analytics::Use(nullptr);
        Sys::Page::Use(nullptr);
        Kiboo::ResetForNewRun();
    }

    std::string HomeScene() const {
        auto button = [](const char* name, const char* type) {
            return std::string(R"({"name": ")") + name + R"(", "position": [0, -20], "components": [
                {"type": "ButtonHome", "buttonType": ")" +
                   type + R"("}, {"type": "SpriteRenderer"},
                {"type": "BoxCollider2D", "size": [1.5, 1.5]}]})";
        };
        std::string objects =
            R"({"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 4.5}]},
            {"name": "Kiboo", "components": [{"type": "Kiboo", "platformEditor": ")" +
            platform + R"("}]},
            {"name": "Director", "components": [{"type": "Director"}]},
            {"name": "Home", "components": [{"type": "Home"}, {"type": "Animator", "controller": "HomeController"},
                {"type": "AudioSource", "clip": "tune", "loop": true}], "children": [)" +
            button("ButtonPlay", "Play") + "," + button("ButtonContinue", "Continue") + "," +
            button("ButtonAgain", "Again") + "]}";
        if (menu) objects += R"(, {"name": "Settings", "components": [{"type": "FakeMenu"}]})";
        return R"({"objects": [)" + objects + "]}";
    }

    // Loads "1 Home" as a run does after the jingle, and plays the intro.
    void StartAtHome() {
        files.Add("scenes/1 Home.json", HomeScene());
        // The world holds a pointer to the content replaced here, so a test that starts several
        // runs must reset the world before calling this again.
        content = Engine::Content::FromMemory(files);
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        ASSERT_TRUE(world->LoadScene("1 Home"));
        // The intro lasts 0.5 seconds and the buttons' clip 0.25, so after one second the buttons
        // are in place.
        Seconds(1);
    }

    // Runs 60 frames to the second. The added half rounds to the nearest frame, so that a product
    // just below a whole number does not lose one.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    Home* TheHome() { return world->FindFirst<Home>(); }
    std::string HomeState() {
        auto* a = TheHome()->animator.Get();
        return a ? std::string(a->CurrentState()) : "";
    }
    bool Loaded(std::string_view name) { return world->FindScene(name) != nullptr; }
    std::string ScreenShown() {
        Screenplay* sp = Screenplay::SI;
        Screen* s = sp ? sp->CurrentScreen.Get() : nullptr;
        return s && s->config ? s->config->name : "";
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (auto& e : analytics.events) names.push_back(e.name);
        return names;
    }
    const Sys::RecordingSink::Event* Last(const std::string& name) const {
        for (size_t i = analytics.events.size(); i-- > 0;)
            if (analytics.events[i].name == name) return &analytics.events[i];
        return nullptr;
    }
    std::optional<int32_t> Stored() { return prefs.GetInt("state"); }
};

TEST_F(DirectorTest, PlayOnAFreshDeviceStartsLevelOneAndStoresIt) {
    StartAtHome();
    ASSERT_NE(Director::SI, nullptr);
    EXPECT_TRUE(TheHome()->Shown);
    EXPECT_EQ(HomeState(), "ButtonInPlay");
    EXPECT_TRUE(TheHome()->audioSource->isPlaying()) << "the intro starts the music";

    Click(kPlay);
    EXPECT_EQ(HomeState(), "AllOutPlay");
    const auto* button = Last("ButtonHomeScreen");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->values, (Sys::AnalyticsValues{{"Button", std::string("Play")},
                                                    {"Version", std::string("1.0.0")}}));
    Seconds(0.5f);
    EXPECT_TRUE(Loaded("2 Game"));
    EXPECT_FALSE(Loaded("1 Home"));
    EXPECT_EQ(ScreenShown(), "Room1");
    EXPECT_EQ(Stored(), 1);
}

TEST_F(DirectorTest, StoredProgressOffersContinueAndAgain) {
    struct Case {
        const char* name;
        Engine::Vector2 press;
        std::string screen;
        int32_t stored;
        int stopwatch;  // the slot that starts timing
    };
    for (const Case& c :
         {Case{"Continue", kContinue, "Room2", 2, 1}, Case{"Again", kAgain, "Room1", 1, 0}}) {
        SCOPED_TRACE(c.name);
        prefs.SetInt("state", 2);
        analytics.events.clear();
        StartAtHome();
        EXPECT_EQ(Director::SI->StartLevelId, 2);
        EXPECT_EQ(HomeState(), "ButtonsInAgain");
        EXPECT_EQ(TheHome()->Type, Button::Continue);
        Click(kPlay);  // not offered: off the frame, nothing there
        EXPECT_EQ(HomeState(), "ButtonsInAgain");

        Click(c.press);
        EXPECT_EQ(HomeState(), "AllOutAgain");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Director::SI->stopwatch[i].has_value(), i == c.stopwatch) << "slot " << i;
        Seconds(0.5f);
        EXPECT_EQ(ScreenShown(), c.screen);
        EXPECT_EQ(Stored(), c.stored);
        world.reset();
        Director::ResetForNewRun();
        Kiboo::ResetForNewRun();
    }
}

// A stored level the game does not have (a content update with fewer levels,
// a broken store) is reported and ignored: Play starts level 1, not an empty
// game that every restart would open again.
TEST_F(DirectorTest, AStoredLevelThatIsNotOneOfTheGamesLevelsStartsLevelOne) {
    using Value = std::variant<int32_t, std::string>;
    struct Case {
        const char* name;
        Value stored;
        int levels;  // in the game scene's list
        std::string warning;
    };
    const Case cases[] = {
        {"one beyond", 4, 3,
         "Stored level 4 is not one of the game's levels (1 to 3); it is ignored"},
        {"far beyond", 99, 3,
         "Stored level 99 is not one of the game's levels (1 to 3); it is ignored"},
        {"a level that went", 3, 2,
         "Stored level 3 is not one of the game's levels (1 to 2); it is ignored"},
        {"zero", 0, 3, "Stored level 0 is not one of the game's levels (1 to 3); it is ignored"},
        {"negative", -1, 3,
         "Stored level -1 is not one of the game's levels (1 to 3); it is ignored"},
        {"a text", std::string("3"), 3, "Stored level is a text, not a number; it is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string list = R"("Level1")";
        for (int level = 2; level <= c.levels; ++level)
            list += R"(, "Level)" + std::to_string(level) + "\"";
        files.Add("scenes/2 Game.json",
                  R"({"objects": [{"name": "Game", "children": [{"name": "Screenplay",
            "components": [{"type": "Game.Screenplay", "config": [)" +
                      list + "]}]}]}, " + SpeakerObject() + "]}");
        prefs.DeleteKey("state");
        if (const auto* level = std::get_if<int32_t>(&c.stored))
            prefs.SetInt("state", *level);
        else
            prefs.SetString("state", std::get<std::string>(c.stored));
        Engine::LogCapture log;
        StartAtHome();
        EXPECT_EQ(Director::SI->StartLevelId, 1);
        EXPECT_EQ(HomeState(), "ButtonInPlay") << "no Continue into a level the game does not have";
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{c.warning});
        Click(kPlay);
        Seconds(0.5f);
        EXPECT_EQ(ScreenShown(), "Room1");
        EXPECT_EQ(Stored(), 1);
        EXPECT_FALSE(log.Has("out of range"));
        world.reset();
        Director::ResetForNewRun();
        Kiboo::ResetForNewRun();
    }
}

// Each token and login event reads the stored level again: its problem is
// reported once.
TEST_F(DirectorTest, AStoredLevelBeyondTheGameIsReportedOnceForAllTheSettingsEvents) {
    menu = true;
    prefs.SetInt("state", 4);
    Engine::LogCapture log;
    StartAtHome();
    using T = SettingsEvent::Type;
    for (T event : {T::TOKEN, T::LOGIN_AUTO, T::LOGIN_MANUAL})
        SettingsEvent::InvokeEvent(event, {});
    EXPECT_EQ(Director::SI->StartLevelId, 1);
    Seconds(1);
    EXPECT_EQ(HomeState(), "ButtonInPlay");
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "Stored level 4 is not one of the game's levels (1 to 3); it is ignored"});
}

// When the home screen cannot tell the game's levels (its Screenplay comes
// from a template), the game scene checks the start level itself.
TEST_F(DirectorTest, AStartLevelBeyondTheGameStartsLevelOneAndSavesIt) {
    files.Add("templates/GameScreenplay.json",
              R"({"name": "Screenplay", "components": [{"type": "Screenplay",
        "config": ["Level1", "Level2", "Level3"]}]})");
    files.Add("scenes/2 Game.json",
              R"({"objects": [{"name": "Screenplay", "template": "GameScreenplay"}, )" +
                  SpeakerObject() + "]}");
    prefs.SetInt("state", 4);
    Engine::LogCapture log;
    StartAtHome();
    EXPECT_EQ(Director::SI->StartLevelId, 4) << "not known to be beyond the game here";
    ASSERT_EQ(HomeState(), "ButtonsInAgain");
    Click(kContinue);
    Seconds(0.5f);
    EXPECT_EQ(ScreenShown(), "Room1");
    EXPECT_EQ(Director::SI->StartLevelId, 1);
    EXPECT_EQ(Stored(), 1) << "the next start offers Play";
    EXPECT_TRUE(Director::SI->stopwatch[0].has_value()) << "level 1 is timed";
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "Start level 4 is not one of the game's levels (1 to 3); it is ignored"});
}

TEST_F(DirectorTest, ASecondPressDuringTheExitCountsOnce) {
    StartAtHome();
    Click(kPlay);
    // Called directly because the exit clip has already moved the buttons off the frame, where a
    // click would miss them. The single event counted below shows that this press was dropped.
    TheHome()->ButtonPress(Button::Play);
    Seconds(0.5f);
    auto events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "ButtonHomeScreen"), 1);
}

TEST_F(DirectorTest, LevelsAreTimedAndTheLastGoesHome) {
    StartAtHome();
    Director* director = Director::SI;
    Click(kPlay);
    Seconds(0.5f);
    ASSERT_EQ(ScreenShown(), "Room1");
    Seconds(2);
    Click({3, 0});  // Finale: the level ends
    const auto* finished = Last("LevelFinished");
    ASSERT_NE(finished, nullptr);
    ASSERT_EQ(finished->values.size(), 3u);
    EXPECT_EQ(finished->values[0],
              (std::pair<std::string, Sys::AnalyticsValue>{"LevelId", std::string("1")}));
    // From the press through the exit, the load and two seconds of play.
    EXPECT_EQ(std::get<std::string>(finished->values[1].second).substr(0, 8), "00:00:02");
    EXPECT_EQ(finished->values[2].first, "Version");
    EXPECT_GT(director->levelTime[0], 2.5);
    EXPECT_EQ(Stored(), 2);
    EXPECT_TRUE(director->stopwatch[1].has_value());

    for (const char* room : {"Room2", "Room3"}) {
        Seconds(1);
        ASSERT_EQ(ScreenShown(), room);
        Click({3, 0});
    }
    Frames(3);
    EXPECT_TRUE(Loaded("1 Home"));
    EXPECT_FALSE(Loaded("2 Game"));
    EXPECT_EQ(Director::SI, director) << "the first Director lives on";
    EXPECT_EQ(world->FindAll<Director>(true).size(), 1u) << "the home scene's copy is gone";
    EXPECT_GT(director->levelTime[2], 0);
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(director->StartLevelId, 1);
    Seconds(1);
    EXPECT_EQ(HomeState(), "ButtonInPlay");
}

TEST_F(DirectorTest, TheBrowserOffersTheContestFromTheSecondHomeVisitAndStoresNothing) {
    platform = "WEBGL";
    ContestPage page;
    Sys::Page::Use(&page);
    prefs.SetInt("state", 3);
    StartAtHome();
    EXPECT_TRUE(page.forms.empty()) << "not on the first visit";
    EXPECT_EQ(HomeState(), "ButtonInPlay") << "no stored progress in the browser";
    Click(kPlay);
    Seconds(0.5f);
    for (const char* room : {"Room1", "Room2", "Room3"}) {
        Seconds(1);
        ASSERT_EQ(ScreenShown(), room);
        Click({3, 0});
    }
    Frames(3);
    ASSERT_TRUE(Loaded("1 Home"));
    EXPECT_EQ(page.forms, std::vector<int>{0});
    EXPECT_EQ(Stored(), 3) << "untouched";
}

TEST_F(DirectorTest, SettingsEventsHideShowAndReReadTheButtons) {
    menu = true;
    prefs.SetInt("state", 3);
    StartAtHome();
    auto* settings = world->FindFirst<FakeMenu>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->hidden, 2) << "at creation and on the home load";
    EXPECT_EQ(Director::SI->StartLevelId, 1) << "read only on a token or a login";
    EXPECT_EQ(HomeState(), "ButtonInPlay");

    using T = SettingsEvent::Type;
    SettingsEvent::InvokeEvent(T::MENU_OPEN, {});
    EXPECT_EQ(HomeState(), "ButtonsHide");
    SettingsEvent::InvokeEvent(T::MENU_CLOSE, {});
    EXPECT_EQ(HomeState(), "ButtonInPlay");

    for (T event : {T::TOKEN, T::LOGIN_AUTO, T::LOGIN_MANUAL}) {
        SCOPED_TRACE(static_cast<int>(event));
        Director::SI->StartLevelId = 1;
        SettingsEvent::InvokeEvent(event,
                                   {SettingsEvent::Status::ERROR});  // the status is not read
        EXPECT_EQ(Director::SI->StartLevelId, 3);
        EXPECT_EQ(HomeState(), "AnimIn");
        EXPECT_FALSE(TheHome()->Shown);
        Seconds(1);
        EXPECT_EQ(HomeState(), "ButtonsInAgain");
    }

    SettingsEvent::InvokeEvent(T::LOGOUT, {});
    EXPECT_EQ(Director::SI->StartLevelId, 1);
    EXPECT_EQ(Stored(), 1);
    EXPECT_EQ(HomeState(), "ButtonsInAgain") << "the buttons shown stay";

    Click(kAgain);
    EXPECT_EQ(settings->hidden, 3) << "a press hides the menu";
}

TEST_F(DirectorTest, AMenuThatAnnouncesNoLoginLeavesTheStoredLevelToTheHomeLoad) {
    // A menu without network services never reports a token or a login, so
    // the home load reads the stored level itself, as without a menu.
    for (bool withMenu : {false, true}) {
        SCOPED_TRACE(withMenu ? "silent menu" : "no menu");
        menu = withMenu;
        // In the round without a menu the flag has no effect, and both rounds must end alike:
        // level 2 read on the home load, Continue and Again offered.
        FakeMenu::announces = false;
        prefs.SetInt("state", 2);
        StartAtHome();
        EXPECT_EQ(Director::SI->StartLevelId, 2);
        EXPECT_EQ(HomeState(), "ButtonsInAgain");
        world.reset();
        Director::ResetForNewRun();
        Kiboo::ResetForNewRun();
    }
    // The flag is static, so the other tests need it back at its initial value.
    FakeMenu::announces = true;
}

TEST_F(DirectorTest, ARemoteLoadMergesWithTheLocalProgress) {
    struct Case {
        const char* name;
        const char* platform;
        std::optional<int32_t> local;
        int remote;
        int32_t start;
        std::optional<int32_t> stored;
    };
    for (const Case& c : {
             Case{"remote above local", "MOBILE", 2, 3, 3, 3},
             Case{"local above remote", "MOBILE", 3, 2, 3, 3},
             Case{"failed load", "MOBILE", std::nullopt, -1, 1, 1},
             Case{"web, level 0", "WEBGL", std::nullopt, 0, 1, std::nullopt},
             Case{"web, level 1", "WEBGL", std::nullopt, 1, 1, std::nullopt},
             Case{"web, failed", "WEBGL", std::nullopt, -1, 1, std::nullopt},
             Case{"web, level 2", "WEBGL", std::nullopt, 2, 2, std::nullopt},
             Case{"remote beyond the levels", "MOBILE", 2, 4, 2, 2},
             Case{"local beyond the levels", "MOBILE", 5, 2, 2, 2},
             Case{"web, beyond the levels", "WEBGL", std::nullopt, 99, 1, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        prefs.DeleteKey("state");
        if (c.local) prefs.SetInt("state", *c.local);
        platform = c.platform;
        StartAtHome();
        ASSERT_TRUE(TheHome()->Shown);
        Director::SI->LoadGameStateComplete(c.remote);
        EXPECT_EQ(Director::SI->StartLevelId, c.start);
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(HomeState(), c.start > 1 ? "ButtonsInAgain" : "ButtonInPlay")
            << "shown again, not replayed";
        world.reset();
        Director::ResetForNewRun();
        Kiboo::ResetForNewRun();
    }
}

TEST_F(DirectorTest, ARemoteLoadDuringTheIntroReplaysIt) {
    prefs.SetInt("state", 2);
    StartAtHome();
    TheHome()->PlayAnimIn();
    // Five frames are about 0.08 seconds, well inside the 0.5 of the intro, so the load arrives
    // before the buttons do.
    Frames(5);
    Director::SI->LoadGameStateComplete(3);
    EXPECT_EQ(Director::SI->StartLevelId, 3);
    EXPECT_EQ(HomeState(), "AnimIn");
    EXPECT_FALSE(TheHome()->Shown);
    Seconds(1);
    EXPECT_EQ(HomeState(), "ButtonsInAgain");
}

// The settings menu outlives the home screen: its events in the game scene
// change the level and the progress only.
TEST_F(DirectorTest, SettingsEventsInTheGameTouchNoHomeScreen) {
    menu = true;
    StartAtHome();
    Click(kPlay);
    Seconds(0.5f);
    ASSERT_EQ(ScreenShown(), "Room1");
    prefs.SetInt("state", 3);
    using T = SettingsEvent::Type;
    for (T event : {T::MENU_OPEN, T::MENU_CLOSE, T::TOKEN}) SettingsEvent::InvokeEvent(event, {});
    EXPECT_EQ(Director::SI->StartLevelId, 3);
    SettingsEvent::InvokeEvent(T::LOGOUT, {});
    EXPECT_EQ(Stored(), 1);
    Frames(2);
    EXPECT_EQ(ScreenShown(), "Room1") << "the game goes on";
}

// A game scene that cannot be built leaves the player on the home screen with
// its buttons, and the stored progress as it was.
TEST_F(DirectorTest, AGameThatCannotStartBringsTheButtonsBack) {
    // The text breaks off inside the list, so the scene exists but cannot be parsed. It has to be
    // put in before StartAtHome, which builds the content from these files.
    files.Add("scenes/2 Game.json", "{ \"objects\": [");
    prefs.SetInt("state", 2);
    StartAtHome();
    Engine::LogCapture log;
    Click(kAgain);
    Seconds(0.5f);
    EXPECT_TRUE(log.Has("Director: the game cannot start; the home buttons come back"));
    EXPECT_TRUE(Loaded("1 Home"));
    EXPECT_EQ(HomeState(), "ButtonsInAgain");
    EXPECT_TRUE(TheHome()->Shown);
    // Again would store level 1 once the game runs. The 2 that remains shows that the write waits
    // until the scene has loaded.
    EXPECT_EQ(Stored(), 2);
}

TEST_F(DirectorTest, ARemovedRemoteStateReturnsHome) {
    StartAtHome();
    Click(kPlay);
    Seconds(0.5f);
    ASSERT_TRUE(Loaded("2 Game"));
    // Called directly, in place of an answer from the network. The change of scene is complete
    // within the two frames that follow.
    Director::SI->AppStateRemoved();
    Frames(2);
    EXPECT_TRUE(Loaded("1 Home"));
    EXPECT_FALSE(Loaded("2 Game"));
}

// Hours, minutes, seconds and milliseconds: 187.045 is 3 minutes, 7 seconds and 45 milliseconds.
// Hours start over after 24, so 25 hours read 01. Rounding to milliseconds carries upwards,
// turning 59.9996 into a full minute, and negative times read as zero.
TEST(GameTrackerTest, DurationText) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{187.045, "00:03:07:045"}, Case{3723.004, "01:02:03:004"},
                          Case{25 * 3600.0, "01:00:00:000"}, Case{0, "00:00:00:000"},
                          Case{59.9996, "00:01:00:000"}, Case{-3, "00:00:00:000"}}) {
        EXPECT_EQ(Tracker::Duration(c.seconds), c.text) << c.seconds;
    }
}

TEST(GameTrackerTest, GameEventsEndWithTheVersionOnlyWithAHost) {
    Sys::RecordingSink sink;
    Sys::Analytics::Use(&sink);
    Kiboo::ResetForNewRun();
    Tracker::Level(2, 61.5);
    Tracker::Button(Engine::EnumName(Button::Again));
    Tracker::ToyMachine(true);
    Tracker::ToyMachine(false);
    Tracker::Fifteen(42);
    Sys::Analytics::Use(nullptr);
    using V = Sys::AnalyticsValues;
    ASSERT_EQ(sink.events.size(), 5u);
    EXPECT_EQ(sink.events[0].name, "LevelFinished");
    EXPECT_EQ(sink.events[0].values,
              (V{{"LevelId", std::string("2")}, {"Duration", std::string("00:01:01:500")}}));
    EXPECT_EQ(sink.events[1].values, (V{{"Button", std::string("Again")}}));
    EXPECT_EQ(sink.events[2].values, (V{{"Finished", std::string("Seccessfully")}}));
    EXPECT_EQ(sink.events[3].values, (V{{"Finished", std::string("Failed")}}));
    EXPECT_EQ(sink.events[4].name, "ToyMachine");
    EXPECT_EQ(sink.events[4].values, (V{{"Steps", std::string("42")}}));
}

TEST(ConnectorTest, SlotsAndLevelTexts) {
    EXPECT_EQ(Data::Connector::ParseSlots({{0, "a"}, {1, "b"}}),
              "SlotNumber: 0\nMetadata: a\nSlotNumber: 1\nMetadata: b\n");
    EXPECT_EQ(Data::Connector::ParseSlots({}), "");
    struct Case {
        const char* text;
        int level;
    };
    for (const Case& c : {Case{"3", 3}, Case{" 12 ", 12}, Case{"+2", 2}, Case{"-4", -4},
                          Case{"", -1}, Case{"two", -1}, Case{"3.5", -1}, Case{"+-1", -1},
                          Case{"99999999999", -1}, Case{"+", -1}, Case{"4x", -1}})
        EXPECT_EQ(Data::Connector::ParseLevel(c.text), c.level) << '"' << c.text << '"';
}

// Calls the handlers directly with made-up responses. Each of the six state responses must report
// exactly one level, with -1 for a failure, so the Director gets an answer in each case.
TEST(ConnectorTest, HandlersEndInTheDirectorsOperations) {
    using namespace Tamvoro::Network::Events;
    std::vector<int> completed;
    int removed = 0;
    Data::Connector connector([&](int level) { completed.push_back(level); }, [&] { ++removed; });
    auto states = [](RestStatus status) {
        AppState_GetAppStatesEvent::Response r;
        r.eventStatus = status;
        return r;
    };
    auto load = [](RestStatus status, std::optional<std::string> state) {
        AppState_LoadAppStateEvent::Response r;
        r.eventStatus = status;
        r.state = std::move(state);
        return r;
    };
    connector.GetAppStatesHandler(states(RestStatus::ERROR));
    connector.GetAppStatesHandler(states(RestStatus::OK));  // an empty list
    connector.LoadAppStateHandler(load(RestStatus::NETWORK_ERROR, "2"));
    connector.LoadAppStateHandler(load(RestStatus::OK, "3"));
    connector.LoadAppStateHandler(load(RestStatus::OK, "three"));
    connector.LoadAppStateHandler(load(RestStatus::OK, std::nullopt));
    // In order: a failed list, an empty list, a failed load whose text 2 is ignored, a good load
    // of 3, a text that is no number, and a response without a state.
    EXPECT_EQ(completed, (std::vector<int>{-1, -1, -1, 3, -1, -1}));
    StatusResponse failed;
    failed.eventStatus = RestStatus::HTTP_ERROR;
    connector.RemoveAppStateHandler(failed);
    EXPECT_EQ(removed, 1) << "whatever the status";
}

}  // namespace
