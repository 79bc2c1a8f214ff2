#include <gtest/gtest.h>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/core/content_check.h"

namespace {

// Scene names held as text: each one outside the build list is reported once,
// with the asset's file and the field.
TEST(ContentCheckTest, SceneNamesOutsideTheBuildListAreReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Game", "Yard", "Shed"]})");
    files.Add("assets/Level1.json", R"({"type": "ConfigLevel", "name": "Level1", "start": "Yard"})");
    files.Add("assets/Level2.json", R"({"type": "ConfigLevel", "name": "Level2", "start": "Attic"})");
    files.Add("assets/Door.json", R"({"type": "ConfigTarget", "name": "Door", "commandLocal": [
        {"command": "Create"},
        {"command": "Navigate", "screen": "Shed"},
        {"command": "Navigate", "screen": "Cellar"}]})");
    files.Add("assets/Gallery.json", R"({"type": "ConfigScreen", "name": "Gallery", "commandLocal": [
        {"command": "Navigate"}]})");
    files.Add("assets/Ticket.json", R"({"type": "ConfigCollectible", "name": "Ticket", "commandSpecial": [
        {"command": "Level"}, {"command": "Navigate", "screen": "Moon"}]})");
    files.Add("assets/Gate.json", R"({"type": "ConfigWaypoint", "name": "Gate", "commandSpecial": [
        {"command": "Navigate", "screen": "Yard"}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    Engine::LogCapture log;
    int problems = Game::CheckSceneReferences(*content);
    EXPECT_EQ(problems, 4);
    std::vector<std::string> warnings = log.Warnings();
    std::sort(warnings.begin(), warnings.end());  // the store's order is not the point
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "assets/Door.json: commandLocal[2].screen names the scene 'Cellar', which is not in the build list",
                  "assets/Gallery.json: commandLocal[0].screen names the scene '', which is not in the build list",
                  "assets/Level2.json: start names the scene 'Attic', which is not in the build list",
                  "assets/Ticket.json: commandSpecial[1].screen names the scene 'Moon', which is not in the build list",
              }));
}

// A screen whose name holds "Home" or "Game" would start the home screen or
// the game again when it loads beside the game scene.
TEST(ContentCheckTest, ScreenNamesHoldingHomeOrGameAreReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["2 Game", "Homestead", "Endgame Hall", "Yard"]})");
    files.Add("assets/Level1.json", R"({"type": "ConfigLevel", "name": "Level1", "start": "Homestead"})");
    files.Add("assets/Door.json", R"({"type": "ConfigTarget", "name": "Door", "commandLocal": [
        {"command": "Navigate", "screen": "Yard"}, {"command": "Navigate", "screen": "Endgame Hall"}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    Engine::LogCapture log;
    EXPECT_EQ(Game::CheckSceneReferences(*content), 1);
    std::vector<std::string> warnings = log.Warnings();
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "assets/Level1.json: start names the screen 'Homestead', whose name contains 'Home': loading "
                  "it would start the home screen again",
              }));
}

}  // namespace

namespace {

// The targets of a screen are its saved state's keys: two of one name, or one
// without a name at all, are reported with the file and the objects.
TEST(ContentCheckTest, TargetsWithoutConfigOrSharingANameAreReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Yard"]})");
    files.Add("assets/Yard.json", R"({"type": "ConfigScreen", "name": "Yard"})");
    files.Add("assets/Door.json", R"({"type": "ConfigTarget", "name": "Door"})");
    files.Add("assets/Lamp.json", R"({"type": "ConfigTarget", "name": "Lamp"})");
    files.Add("scenes/Yard.json", R"({"objects": [
        {"name": "Yard", "components": [{"type": "Screen", "config": "Yard"}], "children": [
            {"name": "FrontDoor", "components": [{"type": "Target", "config": "Door"}]},
            {"name": "Lamp", "components": [{"type": "Target", "config": "Lamp"}]},
            {"name": "Shelf", "children": [{"name": "BackDoor", "components": [{"type": "Target", "config": "Door"}]}]},
            {"name": "Nameless", "components": [{"type": "Target"}]}]},
        {"name": "Other", "components": [{"type": "Screen", "config": "Yard"}], "children": [
            {"name": "Door", "components": [{"type": "Target", "config": "Door"}]}]}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    Engine::World world(content.get());
    Engine::Scene& scene = world.CreateScene("check");
    content->BuildScene("Yard", scene);
    Engine::LogCapture log;
    EXPECT_EQ(Game::CheckSceneTargets(scene, "scenes/Yard.json"), 2);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "scenes/Yard.json: object 'Yard/Nameless', component Target, field 'config': the target has no "
                  "configuration",
                  "scenes/Yard.json: objects 'Yard/FrontDoor' and 'Yard/Shelf/BackDoor' are both the target 'Door' "
                  "of one screen: the second would be ignored",
              }));
}

}  // namespace
