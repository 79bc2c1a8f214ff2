// The game program on hostile packs (tests/engine/hostile/, and packs made
// here of what cannot be committed): --check reports each problem and ends,
// play goes on without the broken piece, and --scene reads nothing outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/base/log.h"

using namespace Adventure;
namespace fs = std::filesystem;

TEST(HostilePackCheckTest, CheckAndPlayEndOnEveryHostilePack) {
    const fs::path fixtures = fs::path(__FILE__).parent_path().parent_path() / "engine" / "hostile";
    // What cannot be committed: a named pipe for a scene, and a value nested
    // a hundred thousand deep.
    const fs::path made =
        fs::temp_directory_path() / ("hostile_check_" + std::to_string(::getpid()));
    fs::remove_all(made);
    fs::create_directories(made / "pipe" / "scenes");
    std::ofstream(made / "pipe" / "build.json") << R"({"scenes": ["Start"]})";
    ASSERT_EQ(::mkfifo((made / "pipe" / "scenes" / "Start.json").c_str(), 0600), 0);
    fs::create_directories(made / "deep" / "scenes");
    std::ofstream(made / "deep" / "build.json") << R"({"scenes": ["Start"]})";
    std::ofstream(made / "deep" / "scenes" / "Start.json")
        << R"({"objects": [{"components": [{"type": "SpriteRenderer", "sortingOrder": )"
        << std::string(100000, '[') << std::string(100000, ']') << "}]}]}";

    struct Case {
        std::string pack;
        std::vector<std::string> args;  // after --content PACK
        int exit;
        std::string problem;  // the one warning or error line
    };
    const std::string cycle = (fixtures / "template_cycle").string();
    const std::string outside = (fixtures / "outside_paths").string();
    const Case cases[] = {
        {cycle,
         {"--check"},
         1,
         "templates/Twice.json: object 'Twice/Left', field 'template': the template 'Twice' "
         "contains itself ('Twice' "
         "> 'Twice'); the object is built without it"},
        {cycle,
         {"--headless", "--frames", "3"},
         0,
         "templates/Twice.json: object 'Twice/Left', field 'template': the template 'Twice' "
         "contains itself ('Twice' "
         "> 'Twice'); the object is built without it"},
        {(fixtures / "template_fanout").string(),
         {"--check"},
         1,
         "templates/Level9.json: object 'L0/L1/L2/L3/L4/L5/L6/L7/L8/L9/Object': the scene 'Start' "
         "builds more than "
         "10000 objects (here in 'Level0' > 'Level1' > 'Level2' > 'Level3' > 'Level4' > 'Level5' > "
         "'Level6' > "
         "'Level7' > 'Level8' > 'Level9'); the rest are left out"},
        {outside,
         {"--headless", "--frames", "3", "--scene", "../../secret"},
         2,
         "scenes/../../secret.json: not a path inside the content folder; the scene '../../secret' "
         "cannot be loaded"},
        {outside,
         {"--headless", "--frames", "3", "--scene", "../secret"},
         2,
         "Scene '../secret' is not in the build list"},
        {(made / "pipe").string(),
         {"--check"},
         1,
         "scenes/Start.json: not a regular file; the scene 'Start' cannot be loaded"},
        {(made / "deep").string(),
         {"--check"},
         1,
         "scenes/Start.json: arrays and objects nest more than 256 deep; the scene 'Start' cannot "
         "be loaded"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--content", c.pack};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.pack + " " + c.args.back());
        Engine::LogCapture log;
        EXPECT_EQ(Main(args), c.exit);
        std::vector<std::string> problems = log.Warnings();
        for (auto& error : log.Texts(Engine::LogLevel::Error))
            if (!error.starts_with("Cannot start")) problems.push_back(error);
        EXPECT_EQ(problems, std::vector<std::string>{c.problem});
        if (c.args[0] == "--check") {
            EXPECT_TRUE(log.Has(": 1 problems"));
        }
    }
    fs::remove_all(made);
}
