// `adventure --audit` on a small pack made here (a target too small, two too
// close, one cut off at 4:3 only) and on the bundled content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/adventure/runner.h"
#include "engine/base/log.h"

using namespace Adventure;
namespace fs = std::filesystem;

namespace {

// A target of the screen: its configuration, a module and a box collider.
std::string TargetObject(const std::string& name, double x, double size) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0], "components": [{"type": "Target", "config": ")" + name +
           R"("}, {"type": "SimpleCommand"}, {"type": "BoxCollider2D", "size": [)" +
           std::to_string(size) + ", " + std::to_string(size) + "]}]}";
}

// A screen scene: the screen's root with `children`, and other roots beside it.
std::string ScreenScene(const std::string& name, const std::string& children,
                        const std::string& besides = "") {
    return R"({"objects": [{"name": ")" + name +
           R"(", "components": [{"type": "Screen", "config": "View"}], "children": [)" + children +
           "]}" + (besides.empty() ? "" : ", " + besides) + "]}";
}

}  // namespace

TEST(LayoutAuditTest, ReportsEachFindingOnceWithItsAspects) {
    const fs::path pack =
        fs::temp_directory_path() / ("layout_audit_" + std::to_string(::getpid()));
    fs::remove_all(pack);
    fs::create_directories(pack / "scenes");
    fs::create_directories(pack / "assets");
    std::ofstream(pack / "build.json") << R"({"scenes": ["2 Game", "Small", "Close", "Edge"]})";
    // The game scene as play has it, without the inventory: the camera, the
    // safe frame and the Screenplay with one level.
    std::ofstream(pack / "scenes" / "2 Game.json") << R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "SafeFrame", "components": [{"type": "SafeFrame"}], "children": [
            {"name": "Strip0", "components": [{"type": "SpriteRenderer"}]},
            {"name": "Strip1", "components": [{"type": "SpriteRenderer"}]}]},
        {"name": "Screenplay", "components": [{"type": "Screenplay", "config": ["Level"]}]}]})";
    std::ofstream(pack / "assets" / "Level.json")
        << R"({"type": "ConfigLevel", "name": "Level", "start": "Small"})";
    std::ofstream(pack / "assets" / "View.json")
        << R"({"type": "ConfigScreen", "name": "View", "screen": "Place"})";
    for (const char* target : {"Tiny", "Left", "Right", "Corner"})
        std::ofstream(pack / "assets" / (std::string(target) + ".json"))
            << R"({"type": "ConfigTarget", "name": ")" << target << R"("})";
    std::ofstream(pack / "scenes" / "Small.json")
        << ScreenScene("Small", TargetObject("Tiny", 0, 0.3));
    // 1.1 wide each, their edges at -0.05 and 0.
    std::ofstream(pack / "scenes" / "Close.json") << ScreenScene(
        "Close", TargetObject("Left", -0.6, 1.1) + ", " + TargetObject("Right", 0.55, 1.1));
    // Beside the screen, not scaled with it: 5.9 to 7.1 world units across,
    // inside the frame where it is 16 units wide in the world (16:9 and wider)
    // and at 16:10 (14.4), beyond it at 4:3 (12).
    std::ofstream(pack / "scenes" / "Edge.json")
        << ScreenScene("Edge", "", TargetObject("Corner", 6.5, 1.2));

    Engine::LogCapture log;
    EXPECT_EQ(Main({"--audit", "--content", pack.string()}), 1);
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "Audit: Small: 'Small/Tiny' is 0.30 x 0.30 units at every aspect; a pressable thing "
            "needs "
            "1.05 on its shorter side",
            "Audit: Close: 'Close/Left' and 'Close/Right' are 0.05 units apart at every aspect; "
            "pressable neighbours need 0.10 between them",
            "Audit: Edge: 'Corner' spans x 7.87 to 9.47, y -0.80 to 0.80, beyond the visible "
            "picture "
            "(x -8.00 to 8.00, y -4.50 to 4.50) at 4:3; a pressable thing must lie wholly inside "
            "it"}));
    EXPECT_TRUE(log.Has("Audited 3 layouts at 5 aspects"));
    EXPECT_TRUE(log.Has(": 3 problems"));
    fs::remove_all(pack);
}

TEST(LayoutAuditTest, TheBundledContentPasses) {
    Engine::LogCapture log;
    int status = Main({"--audit"});
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error), std::vector<std::string>{});
    EXPECT_EQ(status, 0);
}
