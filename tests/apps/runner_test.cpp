#include "apps/adventure/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/base/random.h"
#include "engine/core/content.h"
#include "engine/ui/ui.h"
#include "game/core/screenplay.h"
#include "kit/host/kiboo.h"
#include "kit/network/rest_api.h"
#include "platform/analytics.h"
#include "platform/host_page.h"
#include "platform/preferences.h"

using namespace Adventure;

TEST(RunnerTest, OptionsParseAndBadOnesAreRefused) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--headless", "--content", "pack", "--scene", "2 Game", "--frames",
                              "10", "--seed", "7", "--script", "walk.script"},
                             o, error));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.content, "pack");
    EXPECT_EQ(o.scene, "2 Game");
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.script, "walk.script");

    // In order: a missing value, a word for a number, a negative count, a seed that is no number,
    // and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--seed", "x"}, {"--fly"}};
    for (auto& args : bad) {
        Options other;
        EXPECT_FALSE(ParseOptions(args, other, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

class ScriptTest : public testing::Test {
  protected:
    void SetUp() override {
        Engine::MemorySource files;
        files.Add("build.json", R"({"scenes": ["Empty"]})");
        files.Add("scenes/Empty.json", R"({"objects": []})");
        content = Engine::Content::FromMemory(std::move(files));
        world = std::make_unique<Engine::World>(content.get());
    }
    // Declared before the world, which keeps a plain pointer to it: members are destroyed in
    // reverse order, so the world goes first.
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
};

TEST_F(ScriptTest, CommandsRunFramesAndExpectationsReadTheLog) {
    ScriptRunner runner(*world);
    std::istringstream script(
        "# a comment\n"
        "frames 3   # three frames\n"
        "seconds 0.5\n"
        "expect never written\n"
        "expect\n"
        "fly away\n"
        "quit\n"
        "frames 100\n");
    Engine::LogCapture log;
    EXPECT_FALSE(runner.Run(script, "s"));
    // 3 frames plus 0.5 seconds at 60 frames a second make 33; the 100 after quit are not run.
    EXPECT_EQ(world->time.frameCount, 33);
    EXPECT_TRUE(runner.quit());
    EXPECT_EQ(runner.failures(), 3);
    auto errors = log.Texts(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "s:4: no log line contained 'never written'");
    EXPECT_EQ(errors[2], "s:6: unknown command 'fly'");
}

TEST(ScriptSizeTest, SizeTurnsTheDisplayAndNoSecondsPassWhileItIsHeldUpright) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Empty"], "upright": {"picture": "turn"}})");
    files.Add("scenes/Empty.json", R"({"objects": []})");
    auto content = Engine::Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    Engine::World world(content.get());
    ScriptRunner runner(world);
    std::istringstream script(
        "size 585 1266\n"
        "frames 2\n"
        "seconds 1\n"
        "size 1280 720\n"
        "seconds 0.5\n"
        "size 10 1266\n"
        "size 585\n"
        "size 585 1266 2\n");
    Engine::LogCapture log;
    EXPECT_FALSE(runner.Run(script, "s"));
    EXPECT_EQ(world.display.width, 1280);
    EXPECT_EQ(world.display.height, 720);
    EXPECT_NEAR(world.time.time, 0.5, 1e-4) << "only the turned-back half second passed";
    auto errors = log.Texts(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "s:3: seconds cannot pass while the display is held upright");
    EXPECT_EQ(errors[1], "s:6: size needs WIDTH and HEIGHT in pixels (16 to 8192), not '10 1266'");
    EXPECT_EQ(errors[2], "s:7: size needs WIDTH and HEIGHT in pixels (16 to 8192), not '585'");
    EXPECT_EQ(errors[3],
              "s:8: size needs WIDTH and HEIGHT in pixels (16 to 8192), not '585 1266 2'");
}

TEST_F(ScriptTest, KeysAndTypedTextReachAFieldTappedByName) {
    Engine::Object& o = world->CreateScene("Menu").CreateObject("User");
    o.AddComponent<Engine::UiRect>().size = {6, 1};
    auto& field = o.AddComponent<Engine::UiInputField>();
    std::vector<std::string> submitted;
    field.onSubmit.Subscribe(field, [&](const std::string& v) { submitted.push_back(v); });
    ScriptRunner runner(*world);
    std::istringstream script(
        "frames 1\n"
        "tap User\n"
        "type Jiří Novák\n"
        "key Backspace\n"
        "key Enter\n"
        "frames 1\n"
        "key Jump\n"
        "type\n");
    Engine::LogCapture log;
    EXPECT_FALSE(runner.Run(script, "s"));
    EXPECT_EQ(field.value, "Jiří Nová");
    EXPECT_EQ(submitted, std::vector<std::string>{"Jiří Nová"});
    auto errors = log.Texts(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "s:7: key needs one of Backspace, Delete, Enter, Tab, Escape, Left, Right, Up, Down, "
              "Home, End, not 'Jump'");
    EXPECT_EQ(errors[1], "s:8: type needs a text");
}

TEST_F(ScriptTest, ExpectSeesOnlyLinesSinceTheLastExpect) {
    ScriptRunner runner(*world);
    world->LoadScene("Empty");
    EXPECT_TRUE(runner.Execute("frames 1", "s"));
    // The frames command in between did not use up the line, but this expect does, so the same one
    // fails next.
    EXPECT_TRUE(runner.Execute("expect Scene 'Empty' loaded", "s"));
    EXPECT_FALSE(runner.Execute("expect Scene 'Empty' loaded", "s"));
    EXPECT_FALSE(runner.Execute("state", "s")) << "no Screenplay here";
}

// include FILE runs another script's lines where it stands, FILE relative to
// the including script; a missing or nameless file is one error, and a chain
// of includes stops eight deep (also after a nameless one).
TEST_F(ScriptTest, IncludeRunsAnotherScriptRelativeToTheIncludingOne) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("include-test-" + std::to_string(getpid()));
    fs::create_directories(dir / "steps");
    auto write = [&](const fs::path& path, const char* text) { std::ofstream(dir / path) << text; };
    write("main.script",
          "include\ninclude steps/one.script\ninclude missing.script\ninclude self.script\n");
    write("steps/one.script", "frames 2\ninclude two.script\n");
    write("steps/two.script", "frames 3\n");
    write("self.script", "frames 1\ninclude self.script\n");
    const std::string main = (dir / "main.script").string();
    std::ifstream script(main);
    ScriptRunner runner(*world);
    Engine::LogCapture log;
    EXPECT_FALSE(runner.Run(script, main));
    EXPECT_EQ(world->time.frameCount, 2 + 3 + 8) << "the self-including script ran eight deep";
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              (std::vector<std::string>{
                  main + ":1: include needs a file",
                  main + ":3: cannot read the included script '" +
                      (dir / "missing.script").string() + "'",
                  (dir / "self.script").string() + ":2: includes nested too deep"}));
    EXPECT_EQ(runner.failures(), 3);
    fs::remove_all(dir);
}

// seed N starts the shared generator again, as --seed N does at the start.
TEST_F(ScriptTest, SeedStartsTheSharedGeneratorAgain) {
    Engine::Random::Seed(7);
    const uint32_t first = Engine::Random::Next(), second = Engine::Random::Next();
    ScriptRunner runner(*world);
    EXPECT_TRUE(runner.Execute("seed 7", "s"));
    EXPECT_EQ(Engine::Random::Next(), first);
    EXPECT_EQ(Engine::Random::Next(), second);
    Engine::LogCapture log;
    EXPECT_FALSE(runner.Execute("seed", "s"));
    EXPECT_FALSE(runner.Execute("seed -1", "s"));
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              (std::vector<std::string>{"s: seed needs a whole number, not ''",
                                        "s: seed needs a whole number, not '-1'"}));
    Engine::Random::Seed(0);
}

TEST(RunnerTest, TheGameAsksTheKitWhetherAPlayerIsLoggedIn) {
    RegisterAll();
    Tamvoro::Network::RestAPI::UserLogged = true;
    EXPECT_TRUE(Game::Screenplay::IsUserLogged());
    // The answer follows the flag at each call, with no second RegisterAll; false is also the
    // state left for later tests.
    Tamvoro::Network::RestAPI::UserLogged = false;
    EXPECT_FALSE(Game::Screenplay::IsUserLogged());
}

TEST_F(ScriptTest, ThePlatformMasterVolumeIsTheWorldsWhileLinked) {
    {
        MasterVolumeLink link(*world);
        Sys::MasterVolume::Set(0);
        EXPECT_EQ(Engine::Audio::Of(*world).masterVolume(), 0.0f);
        Sys::MasterVolume::Set(1);
        EXPECT_EQ(Engine::Audio::Of(*world).masterVolume(), 1.0f);
    }
    Sys::MasterVolume::Set(0);  // no follower now: nothing to reach
    EXPECT_EQ(Engine::Audio::Of(*world).masterVolume(), 1.0f);
    Sys::MasterVolume::Set(1);
}

// The program's first scene, in a pack of its own on disk.
TEST(RunnerTest, AFirstSceneThatCannotBeBuiltStopsTheProgramWithAnError) {
    namespace fs = std::filesystem;
    const std::string whole = R"({"objects": [{"name": "Screenplay", "components": []}]})";
    struct Case {
        std::string scene;  // the text of "scenes/2 Game.json"
        int exit;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {whole, 0, {}},
        {whole.substr(0, whole.size() / 2),
         2,
         {"scenes/2 Game.json: not valid JSON; the scene '2 Game' cannot be loaded"}},
    };
    fs::path dir =
        fs::temp_directory_path() / ("adventure_runner_test_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "build.json") << R"({"scenes": ["2 Game"]})";
        std::ofstream(dir / "scenes" / "2 Game.json") << c.scene;
        Engine::LogCapture log;
        EXPECT_EQ(Main({"--headless", "--content", dir.string(), "--frames", "3"}), c.exit);
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error), c.errors);
        EXPECT_EQ(log.Has("Scene '2 Game' loaded"), c.exit == 0) << "announced only when loaded";
    }
    fs::remove_all(dir);
}

// The check counts what the loader reports too: two files that give one asset
// name are a problem for a designer, though the pack still loads.
TEST(RunnerTest, TheCheckCountsTheLoadersWarnings) {
    namespace fs = std::filesystem;
    fs::path dir =
        fs::temp_directory_path() / ("adventure_check_test_" + std::to_string(::getpid()));
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "media" / "level1");
        fs::create_directories(dir / "media" / "level2");
        std::ofstream(dir / "build.json") << R"({"scenes": ["2 Game"]})";
        std::ofstream(dir / "scenes" / "2 Game.json") << R"({"objects": []})";
        std::ofstream(dir / "media" / "level1" / "creak.wav") << "RIFF";
        if (twice) std::ofstream(dir / "media" / "level2" / "creak.wav") << "RIFF";
        Engine::LogCapture log;
        EXPECT_EQ(Main({"--check", "--content", dir.string()}), twice ? 1 : 0);
        EXPECT_TRUE(log.Has(twice ? "Checked 1 assets and 1 scenes: 1 problems" : ": 0 problems"));
    }
    fs::remove_all(dir);
}

// --language and --subtitles: kept in the preference store when good, a
// warning and the default when not; any text parses, so a bad one still runs.
TEST(RunnerTest, LanguageAndSubtitlesOptionsAreCheckedAndStored) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--language", "en", "--subtitles", "on"}, o, error)) << error;
    EXPECT_EQ(o.language, "en");
    EXPECT_EQ(o.subtitles, "on");
    EXPECT_FALSE(ParseOptions({"--subtitles"}, o, error));
    EXPECT_EQ(error, "--subtitles needs a value");

    namespace fs = std::filesystem;
    fs::path dir =
        fs::temp_directory_path() / ("adventure_voices_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["2 Game"]})";
    std::ofstream(dir / "scenes" / "2 Game.json") << R"({"objects": []})";
    Sys::MemoryPreferences prefs;
    Sys::Prefs::Use(&prefs);
    Engine::LogCapture log;
    EXPECT_EQ(Main({"--headless", "--content", dir.string(), "--frames", "1", "--language", "de",
                    "--subtitles", "on"}),
              0);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "Setting 'language' from --language is 'de', not cs or en; using cs"});
    EXPECT_FALSE(prefs.HasKey("language"));
    EXPECT_EQ(prefs.GetString("subtitles"), "on");
    Sys::Prefs::Use(nullptr);
    fs::remove_all(dir);
}

// The analytics file lies in the data folder beside the preferences, the
// folder of --prefs DIR, never in the folder the program runs in.
TEST(RunnerTest, TheAnalyticsFileLiesBesideThePreferencesNotWhereTheProgramRuns) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("adventure_analytics_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "pack" / "scenes");
    fs::create_directories(root / "work");
    std::ofstream(root / "pack" / "build.json") << R"({"scenes": ["0 Startup", "1 Home"]})";
    std::ofstream(root / "pack" / "scenes" / "0 Startup.json") << R"({"objects": []})";
    // The host sends "HomeOpen" as the home scene loads.
    std::ofstream(root / "pack" / "scenes" / "1 Home.json")
        << R"({"objects": [{"name": "Kiboo", "components": [{"type": "Kiboo", "platformEditor": "MOBILE"}]}]})";
    const fs::path device = root / "device";
    const fs::path before = fs::current_path();
    fs::current_path(root / "work");
    const int exit = Main({"--headless", "--content", (root / "pack").string(), "--scene", "1 Home",
                           "--frames", "2", "--prefs", device.string()});
    fs::current_path(before);
    Sys::Prefs::UseMemory();
    Sys::Analytics::UseNone();
    Tamvoro::Kiboo::ResetForNewRun();

    EXPECT_EQ(exit, 0);
    std::ifstream in(device / "analytics.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(R"({"event":"HomeOpen")"), std::string::npos) << text.str();
    EXPECT_FALSE(fs::exists(root / "work" / "analytics.jsonl"));
    fs::remove_all(root);
}
