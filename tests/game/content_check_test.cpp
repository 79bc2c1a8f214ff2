#include "game/app/content_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"

namespace {

// Scene names held as text: each one outside the build list is reported once,
// with the asset's file and the field.
TEST(ContentCheckTest, SceneNamesOutsideTheBuildListAreReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Game", "Yard", "Shed"]})");
    files.Add("assets/Level1.json",
              R"({"type": "ConfigLevel", "name": "Level1", "start": "Yard"})");
    files.Add("assets/Level2.json",
              R"({"type": "ConfigLevel", "name": "Level2", "start": "Attic"})");
    files.Add("assets/Door.json", R"({"type": "ConfigTarget", "name": "Door", "commandLocal": [
        {"command": "Create"},
        {"command": "Navigate", "screen": "Shed"},
        {"command": "Navigate", "screen": "Cellar"}]})");
    files.Add("assets/Gallery.json",
              R"({"type": "ConfigScreen", "name": "Gallery", "commandLocal": [
        {"command": "Navigate"}]})");
    files.Add("assets/Ticket.json",
              R"({"type": "ConfigCollectible", "name": "Ticket", "commandSpecial": [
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
    EXPECT_EQ(
        warnings,
        (std::vector<std::string>{
            "assets/Door.json: commandLocal[2].screen names the scene 'Cellar', which is not in "
            "the build list",
            "assets/Gallery.json: commandLocal[0].screen names the scene '', which is not in the "
            "build list",
            "assets/Level2.json: start names the scene 'Attic', which is not in the build list",
            "assets/Ticket.json: commandSpecial[1].screen names the scene 'Moon', which is not in "
            "the build list",
        }));
}

// A screen whose name holds "Home" or "Game" would start the home screen or
// the game again when it loads beside the game scene.
TEST(ContentCheckTest, ScreenNamesHoldingHomeOrGameAreReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["2 Game", "Homestead", "Endgame Hall", "Yard"]})");
    files.Add("assets/Level1.json",
              R"({"type": "ConfigLevel", "name": "Level1", "start": "Homestead"})");
    files.Add("assets/Door.json", R"({"type": "ConfigTarget", "name": "Door", "commandLocal": [
        {"command": "Navigate", "screen": "Yard"}, {"command": "Navigate", "screen": "Endgame Hall"}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    Engine::LogCapture log;
    EXPECT_EQ(Game::CheckSceneReferences(*content), 1);
    std::vector<std::string> warnings = log.Warnings();
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "assets/Level1.json: start names the screen 'Homestead', whose name "
                            "contains 'Home': loading "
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
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "scenes/Yard.json: object 'Yard/Nameless', component Target, "
                                  "field 'config': the target has no "
                                  "configuration",
                                  "scenes/Yard.json: objects 'Yard/FrontDoor' and "
                                  "'Yard/Shelf/BackDoor' are both the target 'Door' "
                                  "of one screen: the second would be ignored",
                              }));
}

}  // namespace

namespace {

// A small pack for the whole check: one screen with one lamp, and what each
// case adds or replaces. Every case gives exactly the warnings listed.
struct PackCase {
    // Shown when a case fails, both as the printed parameter and beside the failed comparisons.
    const char* what;
    // Pairs of path and full text. A path the small pack already uses replaces that whole file, so
    // the case must repeat whatever it still needs from it; a file can be replaced but not taken
    // out.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> warnings;  // sorted
};

// Builds the pack of one case: the sound base first, then the case's own files over it. The first
// case adds nothing and expects nothing, which proves the base silent, so a warning in another
// case stems from what that case changed.
Engine::MemorySource SmallPack(const PackCase& c) {
    Engine::MemorySource files;
    // A case that replaces this list without Yard also gets a warning about scenes/Yard.json,
    // which stays in the pack as a scene nothing can load. The two cases on Game and Home in a
    // scene name expect that second line.
    files.Add("build.json", R"({"scenes": ["Yard"]})");
    files.Add("assets/Yard.json", R"({"type": "ConfigScreen", "name": "Yard", "screen": "View"})");
    files.Add("assets/Lamp.json", R"({"type": "ConfigTarget", "name": "Lamp"})");
    // The lamp carries SimpleCommand, the module a target needs on its object or beneath it;
    // without one the base itself would give the warning that the target cannot step.
    files.Add("scenes/Yard.json", R"({"objects": [
        {"name": "Yard", "components": [{"type": "Screen", "config": "Yard"}], "children": [
            {"name": "Lamp", "components": [{"type": "Target", "config": "Lamp"}, {"type": "SimpleCommand"},
                {"type": "BoxCollider2D"}]}]}]})");
    // This has to come last, because the later file of the same path is the one meant to count.
    for (auto& [path, text] : c.files) files.Add(path, text);
    return files;
}

// A scene of the yard with one more object beneath the screen.
std::string YardWith(const std::string& object) {
    // The text is spliced in behind the lamp and a comma, so it must be valid JSON for at least
    // one object; an empty text would leave the comma hanging. Several objects joined by commas
    // work too, as in the case with Pebble and Stray. They become children of Yard, hence paths
    // such as 'Yard/Rug' in the warnings.
    return R"({"objects": [{"name": "Yard", "components": [{"type": "Screen", "config": "Yard"}], "children": [
        {"name": "Lamp", "components": [{"type": "Target", "config": "Lamp"}, {"type": "SimpleCommand"}]}, )" +
           object + "]}]}";
}

// An animated object with an animator playing one clip.
const char* kPebbleController =
    R"({"type": "AnimatorController", "states": [{"name": "Hop", "clip": "Hop"}]})";

// GoogleTest finds this function through the type of its argument, so it must stay in the
// namespace of PackCase. Without it a case would be printed as raw bytes.
void PrintTo(const PackCase& c, std::ostream* out) { *out << c.what; }

// Needs no state of its own: each case builds its pack afresh in the test body, so no case can
// affect another.
class ContentCheckPackTest : public testing::TestWithParam<PackCase> {};

// Loads the pack of one case, runs the whole check and holds everything logged as a warning or an
// error against the case's list. Since the lists must be equal, a missing, an extra or a repeated
// message fails alike.
TEST_P(ContentCheckPackTest, GivesExactlyItsWarnings) {
    const PackCase& c = GetParam();
    auto content = Engine::Content::FromMemory(SmallPack(c));
    ASSERT_TRUE(content);
    // The loader's messages on unknown assets are expected in the cases too, each of them once, so
    // the whole check must not report the same fault a second time in its own words.
    Engine::LogCapture log;
    Game::CheckReport report = Game::CheckContent(*content);
    std::vector<std::string> problems = log.Warnings();
    // Errors are put in with the warnings, so a case does not say at which level a message is
    // logged, and an empty list means no errors either.
    for (auto& e : log.Texts(Engine::LogLevel::Error)) problems.push_back(e);
    // Sorting after both levels are joined gives one order for the whole list, whichever level a
    // message came from.
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems, c.warnings) << c.what;
    // The report's own count must match as well, the loader's findings included: the case with the
    // unknown asset 'Lamb' expects 1. The cast avoids comparing a signed with an unsigned number.
    EXPECT_EQ(report.problems, static_cast<int>(c.warnings.size())) << c.what;
}

const PackCase kPackCases[] = {
    {"the small pack itself is sound", {}, {}},
    {"a scene of the build list without a file",
     {{"build.json", R"({"scenes": ["Yard", "Attic"]})"}},
     {"scenes/Attic.json: file not found; the scene 'Attic' cannot be loaded"}},
    {"a scene file the build list does not name",
     {{"scenes/Cellar.json", R"({"objects": []})"}},
     {"scenes/Cellar.json: the scene 'Cellar' is not in the build list: nothing can load it"}},
    {"a screen whose scene name holds Game",
     {{"build.json", R"({"scenes": ["Game Room"]})"},
      {"scenes/Game Room.json", YardWith(R"({"name": "Rug"})")}},
     {"scenes/Game Room.json: object 'Yard', component Screen: the screen's scene name 'Game Room' "
      "contains "
      "'Game': loading it would start the game again",
      "scenes/Yard.json: the scene 'Yard' is not in the build list: nothing can load it"}},
    {"a screen whose scene name holds Home",
     {{"build.json", R"({"scenes": ["Home Yard"]})"},
      {"scenes/Home Yard.json", YardWith(R"({"name": "Rug"})")}},
     {"scenes/Home Yard.json: object 'Yard', component Screen: the screen's scene name 'Home Yard' "
      "contains "
      "'Home': loading it would start the home screen again",
      "scenes/Yard.json: the scene 'Yard' is not in the build list: nothing can load it"}},
    {"an unknown asset name, reported once by the loader",
     {{"assets/Lamp.json", R"({"type": "ConfigTarget", "name": "Lamp", "commandLocal": [
         {"command": "Step", "subject": "Lamb"}]})"}},
     {"assets/Lamp.json: asset 'Lamp', field 'commandLocal[0].subject': unknown asset 'Lamb'"}},
    {"unknown pictures, clips and templates",
     {{"scenes/Yard.json", YardWith(R"(
         {"name": "Rug", "template": "Carpet", "components": [{"type": "SpriteRenderer", "sprite": "rug-red"}]})")},
      {"assets/LampActs.json",
       R"({"type": "ConfigAnimationStepper", "name": "LampActs", "animation": ["Glow"]})"}},
     {"assets/LampActs.json: asset 'LampActs', field 'animation[0]': unknown asset 'Glow'",
      "scenes/Yard.json: object 'Yard/Rug', component SpriteRenderer, field 'sprite': unknown "
      "asset 'rug-red'",
      "scenes/Yard.json: object 'Yard/Rug', field 'template': unknown template 'Carpet' (no file "
      "templates/Carpet.json)"}},
    {"a table of spoken lines naming a clip the pack lacks",
     {{"assets/YardLines.json", R"({"type": "Lines", "voice": "hero", "lines": [
         {"clip": "yard-hello", "cs": "Ahoj!", "en": "Hello!"}]})"}},
     {"assets/YardLines.json: asset 'YardLines', field 'lines[0].clip': the pack has no clip "
      "'yard-hello': the "
      "line would never be heard"}},
    {"a level's start and a Navigate naming scenes outside the build list",
     {{"assets/Level1.json", R"({"type": "ConfigLevel", "name": "Level1", "start": "Garden"})"},
      {"assets/Lamp.json", R"({"type": "ConfigTarget", "name": "Lamp", "commandLocal": [
         {"command": "Navigate", "screen": "Loft"}]})"}},
     {"assets/Lamp.json: commandLocal[0].screen names the scene 'Loft', which is not in the build "
      "list",
      "assets/Level1.json: start names the scene 'Garden', which is not in the build list"}},
    {"a target without a module",
     {{"scenes/Yard.json",
       YardWith(R"({"name": "Bare", "components": [{"type": "Target", "config": "Bare"}]})")},
      {"assets/Bare.json", R"({"type": "ConfigTarget", "name": "Bare"})"}},
     {"scenes/Yard.json: object 'Yard/Bare', component Target: there is no module on its object or "
      "beneath it: "
      "the target cannot step"}},
    {"local records without the subject, property or item they need",
     {{"assets/Lamp.json", R"({"type": "ConfigTarget", "name": "Lamp", "commandLocal": [
         {"command": "Overwrite", "subject": "Lamp"}, {"command": "Step"}, {"command": "Reset"},
         {"command": "Create"}, {"command": "Back"}, {"command": "Screen"}, {"command": "Level"}]})"}},
     {"assets/Lamp.json: asset 'Lamp', field 'commandLocal[0].property': the Overwrite names no "
      "property "
      "(Available or Interactive) and would change nothing",
      "assets/Lamp.json: asset 'Lamp', field 'commandLocal[1].subject': the Step names no target "
      "and would do "
      "nothing",
      "assets/Lamp.json: asset 'Lamp', field 'commandLocal[2].subject': the Reset names no target "
      "and would do "
      "nothing",
      "assets/Lamp.json: asset 'Lamp', field 'commandLocal[3].create': the Create names no item "
      "and would add "
      "nothing"}},
    {"a local subject that is no target of the screen",
     {{"assets/Lamp.json", R"({"type": "ConfigTarget", "name": "Lamp", "commandLocal": [
         {"command": "Step", "subject": "Gate"}, {"command": "Step", "subject": "Lamp"}]})"},
      {"assets/Gate.json", R"({"type": "ConfigTarget", "name": "Gate"})"},
      {"assets/Yard.json", R"({"type": "ConfigScreen", "name": "Yard", "screen": "View",
         "conditionScreen": [{"target": "Gate", "step": 1}],
         "commandLocal": [{"command": "Reset", "subject": "Gate"}]})"}},
     {"scenes/Yard.json: object 'Yard', component Screen, field 'config': commandLocal[0] of "
      "'Yard' names the "
      "subject 'Gate', which is no target of this screen: the Reset would do nothing",
      "scenes/Yard.json: object 'Yard', component Screen, field 'config': conditionScreen[0] of "
      "'Yard' names the "
      "target 'Gate', which is no target of this screen: the condition can never hold",
      "scenes/Yard.json: object 'Yard/Lamp', component Target, field 'config': commandLocal[0] of "
      "'Lamp' names "
      "the subject 'Gate', which is no target of this screen: the Step would do nothing"}},
    {"remote records without screen or subject, or aimed at what no screen shows",
     {{"assets/Lamp.json", R"({"type": "ConfigTarget", "name": "Lamp", "commandRemote": [
         {"command": "Step", "subject": "Lamp"}, {"command": "Reset", "screen": "Yard"},
         {"command": "Overwrite", "screen": "Yard", "subject": "Gate", "property": "Available", "value": "Yes"},
         {"command": "Step", "screen": "Loft", "subject": "Lamp"},
         {"command": "Step", "screen": "Yard", "subject": "Lamp"}]})"},
      {"assets/Gate.json", R"({"type": "ConfigTarget", "name": "Gate"})"},
      {"assets/Loft.json", R"({"type": "ConfigScreen", "name": "Loft"})"}},
     {"assets/Lamp.json: asset 'Lamp', field 'commandRemote[0].screen': the remote Step names no "
      "screen: it is "
      "skipped",
      "assets/Lamp.json: asset 'Lamp', field 'commandRemote[1].subject': the remote Reset names no "
      "target: it is "
      "skipped",
      "assets/Lamp.json: asset 'Lamp', field 'commandRemote[2].subject': 'Gate' is no target of "
      "the screen 'Yard' "
      "(scene 'Yard'): the change would never be seen",
      "assets/Lamp.json: asset 'Lamp', field 'commandRemote[3].screen': no scene of the build list "
      "shows the "
      "screen 'Loft': the change would never be seen"}},
    {"a clip event naming no operation, and one outside its clip",
     {{"assets/Hop.json", R"({"type": "AnimationClip", "length": 1, "events": [
         {"time": 0.5, "name": "Step_Anim"}, {"time": 2, "name": "Marker_Ani"}]})"}},
     {"assets/Hop.json: asset 'Hop', field 'events': the event 'Marker_Ani' at 2 s lies outside "
      "the clip (0 to "
      "1 s) and never fires",
      "assets/Hop.json: asset 'Hop', field 'events[0].name': no component of the game offers the "
      "operation "
      "'Step_Anim': the event would do nothing"}},
    {"a stepper beside its target, a handler without a stepper, events with no receiver on the "
     "object",
     {{"scenes/Yard.json", YardWith(R"(
         {"name": "Pebble", "components": [{"type": "Target", "config": "Pebble"},
             {"type": "AnimationStepper", "config": "PebbleActs"}, {"type": "Animator", "controller": "PebbleController"},
             {"type": "BoxCollider2D"}]},
         {"name": "Stray", "components": [{"type": "AnimationStepperHandler"}]})")},
      {"assets/Pebble.json", R"({"type": "ConfigTarget", "name": "Pebble"})"},
      {"assets/PebbleActs.json",
       R"({"type": "ConfigAnimationStepper", "name": "PebbleActs", "animation": ["Hop"]})"},
      {"assets/PebbleController.json", kPebbleController},
      {"assets/Hop.json", R"({"type": "AnimationClip", "length": 1, "events": [
         {"time": 0.2, "name": "SoundVoice_Ani"}, {"time": 0.5, "name": "SoundVoice_Ani", "int": 1},
         {"time": 1, "name": "Step_Ani"}]})"}},
     {"scenes/Yard.json: object 'Yard/Pebble', component AnimationStepper: its object must be a "
      "direct child of "
      "its Target's object, where the stepper reads the trigger at the end of each act",
      "scenes/Yard.json: object 'Yard/Pebble', component Animator, field 'controller': state "
      "'Hop', clip 'Hop', "
      "events[0] calls 'SoundVoice_Ani', which only the component AnimationStepperHandler takes, "
      "and the animated "
      "object has none: the event would do nothing",
      "scenes/Yard.json: object 'Yard/Pebble', component Animator, field 'controller': state "
      "'Hop', clip 'Hop', "
      "events[2] calls 'Step_Ani', which only the component AnimationStepperHandler takes, and the "
      "animated "
      "object has none: the event would do nothing",
      "scenes/Yard.json: object 'Yard/Stray', component AnimationStepperHandler: there is no "
      "AnimationStepper at "
      "or above it: its Step_Ani would end nothing"}},
    {"a stepper placed as it must be",
     {{"scenes/Yard.json", YardWith(R"(
         {"name": "Pebble", "components": [{"type": "Target", "config": "Pebble"}], "children": [
             {"name": "Module", "components": [{"type": "AnimationStepper", "config": "PebbleActs"}], "children": [
                 {"name": "Face", "components": [{"type": "Animator", "controller": "PebbleController"},
                     {"type": "AnimationStepperHandler"}, {"type": "BoxCollider2D"}]}]}]})")},
      {"assets/Pebble.json", R"({"type": "ConfigTarget", "name": "Pebble"})"},
      {"assets/PebbleActs.json",
       R"({"type": "ConfigAnimationStepper", "name": "PebbleActs", "animation": ["Hop"]})"},
      {"assets/PebbleController.json", kPebbleController},
      {"assets/Hop.json",
       R"({"type": "AnimationClip", "length": 1, "events": [{"time": 1, "name": "Step_Ani"}]})"}},
     {}},
    {"a module's clip whose state of that name plays another clip",
     {{"scenes/Yard.json", YardWith(R"(
         {"name": "Lantern", "components": [{"type": "Target", "config": "Lantern"}], "children": [
             {"name": "Module", "components": [{"type": "AnimationChanger", "config": "LanternSteps"}], "children": [
                 {"name": "Light", "components": [{"type": "Animator", "controller": "LanternController"}]}]}]})")},
      {"assets/Lantern.json", R"({"type": "ConfigTarget", "name": "Lantern"})"},
      {"assets/LanternSteps.json", R"({"type": "ConfigAnimationChanger", "name": "LanternSteps",
         "animation": ["Dark", "Bright"]})"},
      {"assets/LanternController.json", R"({"type": "AnimatorController", "states": [
         {"name": "Dark", "clip": "Dark"}, {"name": "Bright", "clip": "Dark"}]})"},
      {"assets/Dark.json", R"({"type": "AnimationClip", "length": 1})"},
      {"assets/Bright.json", R"({"type": "AnimationClip", "length": 1})"}},
     {"scenes/Yard.json: object 'Yard/Lantern/Module', component AnimationChanger, field 'config': "
      "animation[1] "
      "names the clip 'Bright', but the state 'Bright' of the controller 'LanternController' plays "
      "the clip 'Dark'"}},
    {"the home screen's and the jingle's states, which they play by name",
     {{"build.json", R"({"scenes": ["Yard", "Start"]})"},
      {"scenes/Start.json", R"({"objects": [
         {"name": "Home", "components": [{"type": "Game.Home"}, {"type": "Animator", "controller": "Intro"}]},
         {"name": "Jingle", "components": [{"type": "Tamvoro.Jingle"}]}]})"},
      {"assets/Intro.json", R"({"type": "AnimatorController", "states": [{"name": "AnimIn"},
         {"name": "ButtonInPlay"}, {"name": "ButtonsInAgain"}, {"name": "AllOutPlay"}, {"name": "AllOutAgain"}]})"}},
     {"scenes/Start.json: object 'Home', component Home: the controller 'Intro' of its animator "
      "has no state "
      "'ButtonsHide', which the home screen plays",
      "scenes/Start.json: object 'Jingle', component Jingle: there is no Animator for it to play"}},
};

// Makes one test of each table entry; without this line the parameterized test would have no cases
// to run. The tests are numbered by position from 0, so an entry put in the middle shifts the
// names of those after it.
INSTANTIATE_TEST_SUITE_P(Packs, ContentCheckPackTest, testing::ValuesIn(kPackCases));

}  // namespace
