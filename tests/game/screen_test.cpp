#include "game/core/screen.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/audio/audio.h"
#include "game/core/target.h"
#include "game/services/speaker.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;

namespace {

// Two views ("Hall", "Attic") and a place ("Yard"); each target's module counts
// to three. Door (Hall) leads to the Attic, Hatch (Attic) back to the Hall.
class ScreenTest : public GameFixture {
  protected:
    // Googletest runs this before each test, so a test that needs a different Hall or Attic adds
    // the file again under the same name before it calls Start.
    void SetUp() override {
        Asset("ConfigLevel", "Level1", R"("start": "Hall")");
        Asset("ConfigScreen", "Hall", R"("screen": "View")");
        Asset("ConfigScreen", "Attic", R"("screen": "View")");
        Asset("ConfigScreen", "Yard", R"("screen": "Place")");
        Asset("ConfigTarget", "Lamp");
        Asset("ConfigTarget", "Chest");
        // With the Auto trigger, entering the screen steps Bell without a tap.
        Asset("ConfigTarget", "Bell", R"("trigger": "Auto")");
        // Both conditions navigate, so the doors work however often they are used.
        Asset("ConfigTarget", "Door", R"("commandLocal": [
            {"condition": "Step", "command": "Navigate", "screen": "Attic"},
            {"condition": "Finish", "command": "Navigate", "screen": "Attic"}])");
        Asset("ConfigTarget", "Hatch", R"("commandLocal": [
            {"condition": "Step", "command": "Navigate", "screen": "Hall"},
            {"condition": "Finish", "command": "Navigate", "screen": "Hall"}])");
        // The fourth value of an entry holds fields of the target, the fifth holds fields of its
        // module. Chest is thus a non-interactive target, while "lit" is kept by Lamp's module.
        // Tests click at the positions given here.
        Scene("Hall", ScreenSceneJson("Hall", {{"Lamp", "Lamp", {-3, 0}, "", R"("custom": "lit")"},
                                               {"Chest", "Chest", {0, 0}, R"("interactive": "No")"},
                                               {"Door", "Door", {3, 0}}}));
        // Each entry adds a step to Bell, so ten steps keep it well short of its finish over
        // repeated visits.
        Scene("Attic", ScreenSceneJson("Attic", {{"Hatch", "Hatch", {0, -2}},
                                                 {"Bell", "Bell", {2, 2}, "", R"("steps": 10)"}}));
    }

    // Any name but Attic clicks where the hatch is, so the caller must already stand on a screen
    // with a Hatch at (0, -2). A failed assertion ends this helper but not the test that called
    // it.
    void GoTo(const std::string& screen) {
        // Through the door or the hatch, as a player would.
        Click(screen == "Attic" ? Engine::Vector2(3, 0) : Engine::Vector2(0, -2));
        // Enough frames for the fade, the unload and the load; the name is wrong until all three
        // are done.
        Frames(40);
        ASSERT_EQ(CurrentName(), screen);
    }
};

TEST_F(ScreenTest, FirstVisitRecordsEveryTargetAsAuthored) {
    Start();
    ASSERT_EQ(CurrentName(), "Hall");
    // Entering a screen saves it, so a complete record exists before any tap.
    auto state = Saved("Hall");
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->partial);
    // The text follows the order of the targets in the scene. Only Lamp has a custom value, taken
    // from its module; Chest shows the authored "No".
    EXPECT_EQ(state->GetString(),
              "\n|| StateScreen 'Hall'\npartial: 'False'\n"
              "\nStateTarget 'Lamp'\navailable: 'Yes'\ninteractive: 'Yes'\nstep: '0'\n"
              "stateCustom: 'lit'\n"
              "\nStateTarget 'Chest'\navailable: 'Yes'\ninteractive: 'No'\nstep: '0'\n"
              "stateCustom: ''\n"
              "\nStateTarget 'Door'\navailable: 'Yes'\ninteractive: 'Yes'\nstep: '0'\n"
              "stateCustom: ''\n");
    // The first save re-applied the authored values to the modules.
    EXPECT_FALSE(ModuleOf("Chest")->takesInput);
    EXPECT_TRUE(ModuleOf("Lamp")->takesInput);
}

TEST_F(ScreenTest, LeavingAndReenteringRestoresEveryTarget) {
    Start();
    Click({-3, 0});  // Lamp steps to 1
    // Set on the module directly, with no command involved. The SaveState below takes it into the
    // record that the return restores from.
    ModuleOf("Lamp")->custom = "dim";
    TargetNamed("Chest")->Available(Type::Is::No);
    Current()->SaveState();
    GoTo("Attic");
    GoTo("Hall");
    // This is a new module, since the Hall was unloaded in between. A step of 1 can only have come
    // from the record, as a fresh module starts at 0.
    EXPECT_EQ(ModuleOf("Lamp")->CurrentStep, 1);
    EXPECT_EQ(ModuleOf("Lamp")->custom, "dim");
    EXPECT_EQ(TargetNamed("Chest")->available, Type::Is::No);
    EXPECT_FALSE(ModuleOf("Chest")->shown);
    EXPECT_EQ(TargetNamed("Door")->GetState().step, 1) << "the door was used to leave";
}

TEST_F(ScreenTest, RemoteCommandsOnANeverVisitedScreenMergeOnTheFirstVisit) {
    Asset("ConfigTarget", "Remote",
          R"("commandRemote": [
              {"condition": "Step", "command": "Overwrite", "property": "Available", "value": "No",
               "screen": "Attic", "subject": "Hatch"},
              {"condition": "Step", "command": "Step", "screen": "Attic", "subject": "Bell"}])");
    // This Hall keeps the Door at its usual place because GoTo clicks there.
    files.Add("scenes/Hall.json",
              ScreenSceneJson("Hall", {{"Remote", "Remote", {-3, 0}}, {"Door", "Door", {3, 0}}}));
    Start();
    Click({-3, 0});
    // The Attic is not loaded, so the tap's two commands go into a record made for it. It is
    // marked partial because it knows only what the commands set.
    auto partial = Saved("Attic");
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->partial);
    // Each command fills its own field and leaves the others open. Hatch gets available "No" but
    // an Undefined interactive; Bell gets step 1 and no availability. The first visit replaces the
    // Undefined values.
    EXPECT_EQ(partial->GetString(),
              "\n|| StateScreen 'Attic'\npartial: 'True'\n"
              "\nStateTarget 'Hatch'\navailable: 'No'\ninteractive: 'Undefined'\nstep: '0'\n"
              "stateCustom: ''\n"
              "\nStateTarget 'Bell'\navailable: 'Undefined'\ninteractive: 'Undefined'\nstep: '1'\n"
              "stateCustom: ''\n");

    GoTo("Attic");
    EXPECT_EQ(TargetNamed("Hatch")->available, Type::Is::No);
    EXPECT_FALSE(ModuleOf("Hatch")->shown);
    EXPECT_EQ(TargetNamed("Hatch")->interactive, Type::Is::Yes) << "filled from the live target";
    // Bell starts at the remote step 1, then its auto trigger steps it once more.
    EXPECT_EQ(ModuleOf("Bell")->CurrentStep, 2);
    // The visit has turned the partial record into a full one, with the remote values kept and the
    // gaps filled.
    auto full = Saved("Attic");
    EXPECT_FALSE(full->partial);
    EXPECT_EQ(full->stateTarget.Find("Hatch")->interactive, Type::Is::Yes);
}

// A remote command hid the loft's hatch before the first visit. Whether a tap on
// the loft works must not depend on that: every target has its entry at once.
TEST_F(ScreenTest, AfterAMergeLocalCommandsReachTargetsTheRemoteOneDidNotTouch) {
    Asset("ConfigScreen", "Loft", R"("screen": "View")");
    Asset("ConfigTarget", "Remote", R"(
        "commandLocal": [{"condition": "Step", "command": "Navigate", "screen": "Loft"}],
        "commandRemote": [{"condition": "Step", "command": "Overwrite", "property": "Available",
                           "value": "No", "screen": "Loft", "subject": "Hatch"}])");
    Asset("ConfigTarget", "Lid");
    const char* both = R"("commandLocal": [
        {"condition": "Step", "command": "%s", "property": "Interactive", "value": "Yes", "subject": "%s"},
        {"condition": "Finish", "command": "%s", "property": "Interactive", "value": "Yes", "subject": "%s"}])";
    auto commands = [&](const char* command, const char* subject) {
        char text[400];
        std::snprintf(text, sizeof text, both, command, subject, command, subject);
        return std::string(text);
    };
    Asset("ConfigTarget", "Lever", commands("Overwrite", "Lid"));
    Asset("ConfigTarget", "Gear");
    Asset("ConfigTarget", "Crank", commands("Reset", "Gear"));
    files.Add("scenes/Hall.json", ScreenSceneJson("Hall", {{"Remote", "Remote", {-3, 0}}}));
    Scene("Loft", ScreenSceneJson("Loft", {{"Hatch", "Hatch", {0, -2}},
                                           {"Lid", "Lid", {-3, 0}, R"("interactive": "No")"},
                                           {"Lever", "Lever", {3, 0}},
                                           {"Gear", "Gear", {-5, 2}},
                                           {"Crank", "Crank", {5, 2}}}));
    Start();
    Click({-3, 0});  // Remote: hide the loft's hatch, then go there
    Frames(40);
    ASSERT_EQ(CurrentName(), "Loft");
    EXPECT_FALSE(ModuleOf("Hatch")->shown);
    auto merged = Saved("Loft");
    EXPECT_FALSE(merged->partial);
    std::vector<std::string> entries;
    for (auto& [name, entry] : merged->stateTarget) entries.push_back(name);
    ASSERT_EQ(entries, (std::vector<std::string>{"Hatch", "Lid", "Lever", "Gear", "Crank"}));
    EXPECT_EQ(merged->stateTarget.Find("Lid")->interactive, Type::Is::No) << "as authored";

    Click({3, 0});  // Lever: the lid becomes interactive, on the first tap
    EXPECT_EQ(TargetNamed("Lid")->interactive, Type::Is::Yes);
    EXPECT_TRUE(ModuleOf("Lid")->takesInput);
    Click({-3, 0});
    EXPECT_EQ(ModuleOf("Lid")->CurrentStep, 1);

    ModuleOf("Gear")->CurrentStep = 2;  // as a module that moved on by itself
    Click({5, 2});                      // Crank: Reset Gear, on the first tap
    EXPECT_EQ(ModuleOf("Gear")->CurrentStep, 0);
    EXPECT_EQ(Saved("Loft")->stateTarget.Find("Gear")->step, 0);
}

TEST_F(ScreenTest, AutoTriggersRunOnEveryEntry) {
    Start();
    GoTo("Attic");
    EXPECT_EQ(ModuleOf("Bell")->autoTriggers, 1);
    EXPECT_EQ(ModuleOf("Bell")->CurrentStep, 1);
    // Bell goes from 0 to 1 on the first visit and is saved on leaving. The second visit restores
    // 1 and the trigger makes it 2. The trigger count is not part of the record, so it begins
    // again at 0 and reads 1.
    GoTo("Hall");
    GoTo("Attic");
    EXPECT_EQ(ModuleOf("Bell")->autoTriggers, 1) << "a fresh module each visit";
    EXPECT_EQ(ModuleOf("Bell")->CurrentStep, 2) << "restored, then triggered again";
}

TEST_F(ScreenTest, ConditionsNeedEveryTargetAndReportEachMissingOne) {
    Asset("ConfigTarget", "Ghost");
    Asset("ConfigScreen", "Vault", R"("screen": "View",
        "conditionScreen": [{"target": "Ghost", "step": 0}, {"target": "Lamp", "step": 0}],
        "commandLocal": [{"condition": "Step", "command": "Create", "create": "Coin"}])");
    Asset("ConfigCollectible", "Coin");
    Asset("ConfigLevel", "Level2", R"("start": "Vault")");
    Scene("Vault", ScreenSceneJson("Vault", {{"Lamp", "Lamp", {0, 0}}}));
    Start({.levels = R"(["Level2"])"});
    LogCapture log;
    Current()->ScreenCondition();
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{
                                  "Target 'Ghost' used in ScreenCondition is missing in View!"});
    auto* inventory = Find<FakeInventory>();
    EXPECT_EQ(std::count(inventory->calls.begin(), inventory->calls.end(), "Add Coin highlighted"),
              0);
}

TEST_F(ScreenTest, AConditionHoldsOnlyAtExactlyItsStep) {
    Asset("ConfigScreen", "Vault", R"("screen": "View",
        "conditionScreen": [{"target": "Lamp", "step": 1}],
        "commandLocal": [{"condition": "Step", "command": "Create", "create": "Coin"}])");
    Asset("ConfigCollectible", "Coin");
    Asset("ConfigLevel", "Level2", R"("start": "Vault")");
    // With five steps, 2 and 4 are ordinary steps and not the finish.
    Scene("Vault", ScreenSceneJson("Vault", {{"Lamp", "Lamp", {0, 0}, "", R"("steps": 5)"}}));
    Start({.levels = R"(["Level2"])"});
    auto* inventory = Find<FakeInventory>();
    // Values on both sides of 1: a test for "at least 1" would wrongly pass 2 and 4, one for "at
    // most 1" would pass 0.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {4, false}};
    for (auto [step, holds] : cases) {
        // Nothing is saved after this, so the condition has to see the module's present step.
        ModuleOf("Lamp")->CurrentStep = step;
        inventory->calls.clear();
        Current()->ScreenCondition();
        EXPECT_EQ(inventory->calls, holds ? std::vector<std::string>{"Add Coin highlighted"}
                                          : std::vector<std::string>{})
            << "step " << step;
    }
}

TEST_F(ScreenTest, ScreenCommandOnAPlaceDoesNothing) {
    // Lamp is at step 0, so the condition itself is met. What stops the command is that the screen
    // is a Place and not a View.
    Asset("ConfigScreen", "Field", R"("screen": "Place",
        "conditionScreen": [{"target": "Lamp", "step": 0}],
        "commandLocal": [{"condition": "Step", "command": "Create", "create": "Coin"}])");
    Asset("ConfigCollectible", "Coin");
    Asset("ConfigLevel", "Level2", R"("start": "Field")");
    Scene("Field", ScreenSceneJson("Field", {{"Lamp", "Lamp", {0, 0}}}));
    Start({.levels = R"(["Level2"])"});
    auto* inventory = Find<FakeInventory>();
    inventory->calls.clear();
    Current()->ScreenCondition();
    EXPECT_TRUE(inventory->calls.empty());
}

TEST_F(ScreenTest, MissingPiecesAreReported) {
    Asset("ConfigScreen", "Odd", R"("screen": "View")");
    Asset("ConfigLevel", "Level2", R"("start": "Odd")");
    // Two targets of one name, and one without configuration.
    Scene("Odd",
          R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Odd"}],
        "children": [
          {"name": "A", "components": [{"type": "Target", "config": "Lamp"}],
           "children": [{"name": "M", "components": [{"type": "StepCounter"}]}]},
          {"name": "B", "components": [{"type": "Target", "config": "Lamp"}],
           "children": [{"name": "M", "components": [{"type": "StepCounter"}]}]},
          {"name": "C", "components": [{"type": "Target"}],
           "children": [{"name": "M", "components": [{"type": "StepCounter"}]}]}]}]})");
    Scene("NoConfig", R"({"objects": [{"name": "Bare", "components": [{"type": "Screen"}]}]})");
    LogCapture log;
    Start({.levels = R"(["Level2"])"});
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "Config of Target 'C' is undefined!",
                  "Screen 'Odd' has two targets named 'Lamp'; 'Screen/B' is ignored"}));
    EXPECT_EQ(Current()->target.size(), 1u);

    log.Clear();
    Current()->CommandStep(AssetNamed<Data::ConfigTarget>("Chest"));
    Current()->CommandReset(AssetNamed<Data::ConfigTarget>("Chest"));
    CommandLocal overwrite;
    overwrite.subject = AssetNamed<Data::ConfigTarget>("Chest");
    overwrite.property = Type::Overwrite::Available;
    Current()->CommandOverwrite(overwrite);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "Screen 'Odd' does not contain Target 'Chest'",
                  "Screen 'Odd' does not contain Target 'Chest'",
                  "CommandOverwrite error, key 'Chest' is not present in State in targetScreen or "
                  "collectibleScreen"}));

    log.Clear();
    world->LoadSceneAdditive("NoConfig");
    Frames(1);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"ConfigScreen of 'Bare' is undefined!"});
    EXPECT_EQ(CurrentName(), "Odd") << "a screen without configuration does not become current";
}

TEST_F(ScreenTest, TargetsTakeInputOnlyWhenAvailableAndInteractive) {
    Asset("ConfigTarget", "Shy");
    Asset("ConfigTarget", "Hidden");
    Asset("ConfigTarget", "Stuck");
    files.Add("scenes/Hall.json",
              ScreenSceneJson("Hall", {{"Shy", "Shy", {-3, 0}, R"("available": "Undefined")"},
                                       {"Hidden", "Hidden", {0, 0}, R"("available": "No")"},
                                       {"Lamp", "Lamp", {3, 0}},
                                       {"Stuck", "Stuck", {-6, 0}, R"("interactive": "No")"}}));
    Start();
    // A module may switch its collider back on; the target still takes no taps.
    ModuleOf("Stuck")->Interactive(true);
    // Makes sure the click meets an enabled collider, so that it is the target and not the physics
    // that refuses the tap.
    ASSERT_TRUE(ModuleOf("Stuck")->Collider()->enabled);
    Click({-6, 0});
    EXPECT_EQ(ModuleOf("Stuck")->CurrentStep, 0);
    // Undefined availability counts as unavailable: hidden at the first save, no input.
    EXPECT_FALSE(ModuleOf("Shy")->shown);
    Click({-3, 0});
    EXPECT_EQ(ModuleOf("Shy")->CurrentStep, 0);
    // Interactive Yes on an unavailable target leaves the module non-interactive.
    TargetNamed("Hidden")->Interactive(Type::Is::Yes);
    EXPECT_FALSE(ModuleOf("Hidden")->takesInput);
    Click({0, 0});
    EXPECT_EQ(ModuleOf("Hidden")->CurrentStep, 0);
    // The counterpart to the refusals: the same kind of click does step a target that is both
    // available and interactive.
    Click({3, 0});
    EXPECT_EQ(ModuleOf("Lamp")->CurrentStep, 1);
}

TEST_F(ScreenTest, TheEditorNamesShowConfigurationAndKind) {
    Start();
    EXPECT_EQ(Current()->DisplayName(), "Hall [ View ]");
    // Lamp's configuration names no trigger, so Press is the default.
    EXPECT_EQ(TargetNamed("Lamp")->DisplayName(), "Lamp [ Press ]");
}

}  // namespace

namespace {

TEST_F(ScreenTest, EnteringAViewSetsItsDashboardAndPlaysItsEntrySounds) {
    files.Add("media/hello.wav", TinyWav());
    files.Add("media/chime.wav", TinyWav());
    struct Case {
        const char* config;
        std::vector<std::string> back, inventory, voice, fx;
    };
    const Case cases[] = {
        {R"("screen": "View", "ButtonBack": false, "Inventory": false, "voiceEnter": "hello",
            "soundFx": "chime")",
         {"Hide True"},
         {"Invisible"},
         {"Play Speaker/Voice hello loop=False volume=1 pitch=1"},
         {"OneShot Speaker/Target chime volume=1 pitch=1"}},
        {R"("screen": "View")", {}, {"Visible"}, {}, {}},
        {R"("screen": "Place", "ButtonBack": false)", {}, {"Visible"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Asset("ConfigScreen", "Hall", c.config);
        files.Add(
            "scenes/Hall.json",
            R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Hall"}],
                      "children": [{"name": "Back", "components": [{"type": "FakeButtonBack"}]}]}]})");
        Start({}, false);
        auto* inventory = Find<FakeInventory>();
        inventory->calls.clear();
        screenplay->Init(1);
        Frames(1);
        ASSERT_EQ(CurrentName(), "Hall");
        EXPECT_EQ(Find<FakeButtonBack>()->calls, c.back);
        std::vector<std::string> visibility;
        for (auto& call : inventory->calls)
            if (call == "Visible" || call == "Invisible") visibility.push_back(call);
        EXPECT_EQ(visibility, c.inventory);
        auto started = [&](const char* source) {  // the tiny clips also end at once
            std::vector<std::string> out;
            for (auto& line : Engine::Audio::Of(*world).Lines(source))
                if (line.rfind("End ", 0) != 0) out.push_back(line);
            return out;
        };
        EXPECT_EQ(started("Speaker/Voice"), c.voice);
        EXPECT_EQ(started("Speaker/Target"), c.fx);
    }
}

TEST_F(ScreenTest, TheSameAmbienceRunsOnAndNoAmbienceSilencesIt) {
    files.Add("media/wind.wav", TinyWav());
    Asset("ConfigScreen", "Hall", R"("screen": "View", "soundAmbience": "wind")");
    Asset("ConfigScreen", "Attic", R"("screen": "View", "soundAmbience": "wind")");
    Asset("ConfigScreen", "Cellar", R"("screen": "View")");
    Asset("ConfigTarget", "Trapdoor", R"("commandLocal": [
        {"condition": "Step", "command": "Navigate", "screen": "Cellar"}])");
    files.Add("scenes/Attic.json", ScreenSceneJson("Attic", {{"Hatch", "Hatch", {0, -2}},
                                                             {"Trapdoor", "Trapdoor", {-4, -3}}}));
    Scene("Cellar", ScreenSceneJson("Cellar", {{"Hatch", "Hatch", {0, -2}}}));
    Start();
    auto& audio = Engine::Audio::Of(*world);
    auto count = [&](const char* kind) {
        int n = 0;
        for (auto& line : audio.Lines("Speaker/Ambience")) n += line.rfind(kind, 0) == 0;
        return n;
    };
    Track* ambience = screenplay->Speaker->track(Type::Mix::Ambience);
    EXPECT_EQ(count("Play "), 1);
    GoTo("Attic");
    EXPECT_EQ(count("Play "), 1) << "the same clip goes on";
    EXPECT_EQ(ambience->Clip, AssetNamed<Engine::AudioClip>("wind"));
    Click({-4, -3});
    Frames(40);
    ASSERT_EQ(CurrentName(), "Cellar");
    EXPECT_EQ(count("Stop "), 1) << "a screen without ambience silences it";
    EXPECT_EQ(ambience->Clip, nullptr);
    GoTo("Hall");
    EXPECT_EQ(count("Play "), 2) << "after a stop the same clip starts again";
}

}  // namespace
