#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "game/services/speaker.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;
using Engine::Vector2;

namespace {

// Level 1: the place "Yard" (a character walks a corridor of |x| <= 4) with a
// shed door to the view "Shed"; the view has a back command. Level 2: the view
// "Gallery". Targets count to three.
class CommandTest : public GameFixture {
  protected:
    void SetUp() override {
        files.Add("media/creak.wav", TinyWav());
        files.Add("media/hello.wav", TinyWav());
        Asset("ConfigLevel", "Level1", R"("start": "Yard", "coordinatesCharacter": [-2, -1])");
        Asset("ConfigLevel", "Level2", R"("start": "Gallery")");
        Asset("ConfigScreen", "Yard", R"("screen": "Place")");
        Asset("ConfigScreen", "Shed", R"("screen": "View", "transitionInDuration": 0.1)");
        Asset("ConfigScreen", "Gallery", R"("screen": "View",
            "conditionScreen": [{"target": "Painting", "step": 1}],
            "commandLocal": [{"condition": "Step", "command": "Navigate", "screen": "Shed"}])");
        Asset("ConfigCollectible", "Key");
        Asset("ConfigTarget", "ShedDoor",
              R"("voiceStep": [null, "hello"], "soundStep": [null, "creak"],
            "commandLocal": [{"condition": "Step", "command": "Navigate", "screen": "Shed"}])");
        Asset("ConfigTarget", "Fence", R"("allowTurnBack": false)");
        Asset("ConfigTarget", "Crate",
              R"("voiceStep": [null, "hello"], "soundStep": [null, "creak"],
            "commandLocal": [{"condition": "Step", "command": "Create", "create": "Key"},
                             {"condition": "Finish", "command": "Back"}])");
        Asset("ConfigTarget", "Exit",
              R"("commandLocal": [{"condition": "Step", "command": "Back"}])");
        Asset("ConfigTarget", "Painting",
              R"("commandLocal": [{"condition": "Step", "command": "Screen"}])");
        Asset("ConfigTarget", "Finale",
              R"("commandLocal": [{"condition": "Step", "command": "Level"}])");
        Scene("Yard", ScreenSceneJson(
                          "Yard", {{"ShedDoor", "ShedDoor", {7, 0}}, {"Fence", "Fence", {-1, 2}}},
                          R"(, {"type": "FakePuppeteer", "corridor": 4})"));
        Scene(
            "Shed",
            R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Shed"}],
                      "children": [)" +
                TargetObject({"Crate", "Crate", {0, 0}}) + "," +
                TargetObject({"Exit", "Exit", {4, -3}}) +
                R"(, {"name": "Back", "components": [{"type": "FakeButtonBack"}]}]}]})");
        Scene(
            "Gallery",
            R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Gallery"}],
              "children": [)" +
                TargetObject({"Painting", "Painting", {0, 0}}) + "," +
                TargetObject({"Finale", "Finale", {3, 0}}) +
                R"(, {"name": "Back", "components": [{"type": "FakeButtonBack"}]}]}]})");
    }

    // Looks the puppeteer up on each call instead of keeping a pointer, because coming back to the
    // yard builds a new one with a fresh call list. That is why the return placement is found at
    // the front of the list.
    FakePuppeteer* Puppeteer() { return Find<FakePuppeteer>(); }
    Track* TrackOf(Type::Mix mix) { return screenplay->Speaker->track(mix); }
    // Lists the loaded scenes in world order. "Game" stays loaded beside the current screen, so a
    // successful change swaps the second name and a failed one leaves it as it was.
    std::vector<std::string> Loaded() {
        std::vector<std::string> names;
        for (auto& s : world->scenes()) names.push_back(s->name());
        return names;
    }
};

TEST_F(CommandTest, ATapOnAPlaceWalksFirstThenRunsAndTurnsBack) {
    Start();
    ASSERT_EQ(CurrentName(), "Yard");
    EXPECT_EQ(Puppeteer()->calls.front(), "Place (-2.00, -1.00) None");

    Click({7, 0});
    // Walked to the door's position clamped into the corridor, then executed.
    ASSERT_GE(Puppeteer()->calls.size(), 3u);
    // Only x is limited by the corridor: 7 becomes 4 and y stays 0. The fence test shows the same
    // rule for y, where 2 passes through unchanged.
    EXPECT_EQ(Puppeteer()->calls[1], "Walk (4.00, 0.00)");
    EXPECT_EQ(Puppeteer()->calls[2], "TurnBack");
    // The step's sounds travelled in the envelope and played on arrival.
    EXPECT_EQ(TrackOf(Type::Mix::Voice)->Clip, AssetNamed<Engine::AudioClip>("hello"));
    EXPECT_EQ(TrackOf(Type::Mix::Target)->Clip, AssetNamed<Engine::AudioClip>("creak"));
    // The teleport took the door's own position for the next place.
    EXPECT_EQ(screenplay->Teleport.coordinates, Vector2(7, 0));
    // Leaving a place pushes an address clamped into the corridor.
    ASSERT_EQ(screenplay->history.size(), 1u);
    // The address and the teleport differ on purpose: the history keeps the reachable spot (4, 0)
    // for the way back, while the teleport keeps the door's (7, 0) until Back replaces it.
    EXPECT_EQ(screenplay->history[0].scene, "Yard");
    EXPECT_EQ(screenplay->history[0].coordinatesCharacter, Vector2(4, 0));
    // The fade and the scene change need frames to pass; directly after the click the current
    // screen is still the yard.
    Frames(40);
    EXPECT_EQ(CurrentName(), "Shed");
}

TEST_F(CommandTest, NoTurnBackWhenTheTargetForbidsIt) {
    Start();
    Click({-1, 2});
    // Checking the last call rather than the second proves that no TurnBack followed the walk.
    EXPECT_EQ(Puppeteer()->calls.back(), "Walk (-1.00, 2.00)");
}

TEST_F(CommandTest, ATapOnAViewRunsAtOnceAfterTheStepSounds) {
    Start();
    Click({7, 0});
    Frames(40);
    ASSERT_EQ(CurrentName(), "Shed");
    auto* inventory = Find<FakeInventory>();
    // Start and the earlier navigation may have used the inventory, so the list is emptied to
    // leave just what the crate causes.
    inventory->calls.clear();
    Click({0, 0});  // Crate: step 1 reports Step -> Create Key
    EXPECT_EQ(inventory->calls, std::vector<std::string>{"Add Key highlighted"});
    // On a view the step sounds play when the target steps.
    EXPECT_EQ(TrackOf(Type::Mix::Voice)->Clip, AssetNamed<Engine::AudioClip>("hello"));
}

// The envelope reports Finish and holds two Create records that differ in their condition alone.
// One "Add Key" therefore means the Step record was passed over, and the request for the shed
// means the special record ran without a condition of its own.
TEST_F(CommandTest, OnlyRecordsOfTheReportedConditionRunWhileSpecialsAlwaysRun) {
    Start();
    CommandEvnelope envelope;
    envelope.conditionNow = Type::Condition::Finish;
    CommandLocal create;
    create.condition = Type::Condition::Step;
    create.command = Type::CommandLocal::Create;
    create.create = AssetNamed<Data::ConfigCollectible>("Key");
    CommandLocal createOnFinish = create;
    createOnFinish.condition = Type::Condition::Finish;
    envelope.commandLocal = {create, createOnFinish};
    CommandSpecial go;
    go.screen = "Shed";
    envelope.commandSpecial = {go};
    auto* inventory = Find<FakeInventory>();
    inventory->calls.clear();
    screenplay->Command(envelope);
    EXPECT_EQ(inventory->calls, std::vector<std::string>{"Add Key highlighted"});
    // No frame has passed since Command, so the request is still there to inspect; once the
    // navigation has been dealt with it is gone.
    ASSERT_TRUE(screenplay->sceneNavigate);
    EXPECT_EQ(screenplay->sceneNavigate->scene, "Shed");
    EXPECT_TRUE(screenplay->NavigationInProgress);
}

TEST_F(CommandTest, AnEnvelopeWithoutCommandsPlaysItsSoundsAndSaves) {
    Start();
    CommandEvnelope envelope;
    envelope.voice = AssetNamed<Engine::AudioClip>("hello");
    envelope.sound = AssetNamed<Engine::AudioClip>("creak");
    // Set directly on the module, which writes no record. Finding 2 in the saved state afterwards
    // shows that Command recorded the current screen again, even with nothing to run.
    ModuleOf("Fence")->CurrentStep = 2;
    screenplay->Command(envelope);
    EXPECT_EQ(TrackOf(Type::Mix::Voice)->Clip, envelope.voice);
    EXPECT_EQ(TrackOf(Type::Mix::Target)->Clip, envelope.sound);
    EXPECT_EQ(Saved("Yard")->stateTarget.Find("Fence")->step, 2);
    EXPECT_FALSE(screenplay->sceneNavigate);
}

TEST_F(CommandTest, RemoteStepsAddUpOnVisitedAndUnvisitedScreens) {
    Start();
    CommandEvnelope envelope;
    CommandRemote step;
    step.command = Type::CommandRemote::Step;
    step.screen = AssetNamed<Data::ConfigScreen>("Shed");
    step.subject = AssetNamed<Data::ConfigTarget>("Crate");
    // An overwrite with an undefined property must change neither flag, although it carries the
    // value No. It goes last so that it meets an entry the two steps have already made.
    CommandRemote undefined = step;
    undefined.command = Type::CommandRemote::Overwrite;
    undefined.property = Type::Overwrite::Undefined;
    undefined.value = Type::Is::No;
    envelope.commandRemote = {step, step, undefined};
    screenplay->Command(envelope);
    auto shed = Saved("Shed");
    ASSERT_TRUE(shed);
    // The shed has not been entered, so the record is made from the remote commands alone and
    // marked partial. Its step counts from zero: 0 + 1 + 1 = 2.
    EXPECT_TRUE(shed->partial);
    EXPECT_EQ(shed->stateTarget.Find("Crate")->step, 2);
    EXPECT_EQ(shed->stateTarget.Find("Crate")->available, Type::Is::Undefined);
    EXPECT_EQ(shed->stateTarget.Find("Crate")->interactive, Type::Is::Undefined);
    EXPECT_FALSE(shed->stateTarget.Find("Crate")->stateCustom) << "none, not an empty text";

    // Overwrites on entries not yet recorded leave the other flag unrecorded.
    CommandRemote lock = step;
    lock.command = Type::CommandRemote::Overwrite;
    lock.property = Type::Overwrite::Interactive;
    lock.value = Type::Is::No;
    lock.subject = AssetNamed<Data::ConfigTarget>("Exit");
    CommandRemote hide = lock;
    hide.property = Type::Overwrite::Available;
    // The door belongs to the yard, yet it is recorded under the shed: the entry follows the
    // screen and subject named in the command, without a check against the targets in that
    // screen's scene.
    hide.subject = AssetNamed<Data::ConfigTarget>("ShedDoor");
    envelope.commandRemote = {lock, hide};
    screenplay->Command(envelope);
    // The record fetched before the second Command also shows the new entries, so remote commands
    // extend an existing record rather than replace it.
    const Data::StateTarget* exit = shed->stateTarget.Find("Exit");
    const Data::StateTarget* door = shed->stateTarget.Find("ShedDoor");
    ASSERT_TRUE(exit && door);
    EXPECT_EQ(std::make_tuple(exit->available, exit->interactive, exit->step),
              std::make_tuple(Type::Is::Undefined, Type::Is::No, 0));
    EXPECT_EQ(std::make_tuple(door->available, door->interactive, door->step),
              std::make_tuple(Type::Is::No, Type::Is::Undefined, 0));

    // A visited screen (here the current one, without the re-record that
    // Command does afterwards): the recorded step grows by two, in place.
    step.screen = AssetNamed<Data::ConfigScreen>("Yard");
    step.subject = AssetNamed<Data::ConfigTarget>("Fence");
    envelope.commandRemote = {step, step};
    // A raw pointer is kept to compare identity later: equal pointers mean the record was changed
    // in place and not swapped for a new one.
    Data::StateScreen* yard = Saved("Yard").get();
    int before = yard->stateTarget.Find("Fence")->step;
    screenplay->CommandRemote(envelope);
    EXPECT_EQ(Saved("Yard").get(), yard);
    EXPECT_EQ(yard->stateTarget.Find("Fence")->step, before + 2);
}

// Command first writes No into the yard's record, then records the current screen from its live
// targets. The fence itself was not touched and is still available, so Yes overwrites the No.
TEST_F(CommandTest, ARemoteCommandOnTheCurrentScreenHasNoLastingEffect) {
    Start();
    CommandEvnelope envelope;
    CommandRemote hide;
    hide.command = Type::CommandRemote::Overwrite;
    hide.property = Type::Overwrite::Available;
    hide.value = Type::Is::No;
    hide.screen = AssetNamed<Data::ConfigScreen>("Yard");
    hide.subject = AssetNamed<Data::ConfigTarget>("Fence");
    envelope.commandRemote = {hide};
    screenplay->Command(envelope);
    EXPECT_EQ(Saved("Yard")->stateTarget.Find("Fence")->available, Type::Is::Yes);
    EXPECT_EQ(TargetNamed("Fence")->available, Type::Is::Yes);
}

TEST_F(CommandTest, ARemoteCommandWithoutScreenOrSubjectIsReportedAndRecordsNothing) {
    Start();
    CommandRemote noSubject;
    noSubject.command = Type::CommandRemote::Step;
    noSubject.screen = AssetNamed<Data::ConfigScreen>("Shed");
    CommandRemote noScreen;
    noScreen.command = Type::CommandRemote::Reset;
    noScreen.subject = AssetNamed<Data::ConfigTarget>("Crate");
    CommandEvnelope envelope;
    // Each record lacks a different half, and both must be refused separately: one warning per
    // record, in order, and no entry made for the half that was given.
    envelope.commandRemote = {noSubject, noScreen};
    LogCapture log;
    screenplay->Command(envelope);
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "Remote command Step has no screen or no subject; skipped",
                                  "Remote command Reset has no screen or no subject; skipped"}));
    EXPECT_EQ(Saved("Shed"), nullptr);
    EXPECT_EQ(Saved(""), nullptr);
}

TEST_F(CommandTest, LocalOverwriteAndResetChangeRecordAndLiveTarget) {
    Start();
    ModuleOf("Fence")->CurrentStep = 2;
    // Puts step 2 into the record first, so that the reset can be seen to bring both the live step
    // and the saved step from 2 down to 0.
    Current()->SaveState();
    CommandEvnelope envelope;
    CommandLocal hide;
    hide.command = Type::CommandLocal::Overwrite;
    hide.property = Type::Overwrite::Interactive;
    hide.value = Type::Is::No;
    hide.subject = AssetNamed<Data::ConfigTarget>("Fence");
    CommandLocal reset;
    reset.command = Type::CommandLocal::Reset;
    reset.subject = hide.subject;
    CommandLocal nothing = hide;
    nothing.property = Type::Overwrite::Undefined;
    nothing.subject = AssetNamed<Data::ConfigTarget>("ShedDoor");
    CommandLocal unrecorded = hide;
    unrecorded.subject = AssetNamed<Data::ConfigTarget>("Crate");  // not on this screen
    // Order matters for the checks below: the reset comes after the overwrite on the same target,
    // which shows that it returns the step to 0 but leaves the interactive flag at No.
    envelope.commandLocal = {hide, reset, nothing, unrecorded};
    LogCapture log;
    screenplay->Command(envelope);
    EXPECT_TRUE(log.Warnings().empty()) << "a subject without an entry is skipped silently";
    EXPECT_EQ(TargetNamed("Fence")->interactive, Type::Is::No);
    // The flag has to reach the module too, since a target marked as not interactive must stop
    // taking taps at once and not just after the next load.
    EXPECT_FALSE(ModuleOf("Fence")->takesInput);
    EXPECT_EQ(ModuleOf("Fence")->CurrentStep, 0);
    EXPECT_EQ(Saved("Yard")->stateTarget.Find("Fence")->step, 0);
    EXPECT_EQ(TargetNamed("ShedDoor")->interactive, Type::Is::Yes);
}

TEST_F(CommandTest, NavigateFromAPlaceAndBackReturnsToTheClampedAddress) {
    Start();
    Click({7, 0});
    Frames(40);
    ASSERT_EQ(CurrentName(), "Shed");
    Click({4, -3});  // Exit: Back
    Frames(40);
    ASSERT_EQ(CurrentName(), "Yard");
    // Back takes the pushed address as the next position. Without that the character would be
    // placed at (7, 0), the door's own position left over from the way out.
    EXPECT_EQ(screenplay->Teleport.coordinates, Vector2(4, 0));
    EXPECT_EQ(Puppeteer()->calls.front(), "Place (4.00, 0.00) None");
    EXPECT_TRUE(screenplay->history.empty()) << "entering a place empties the history";
}

TEST_F(CommandTest, CommandsAreDroppedWhileNavigating) {
    Start();
    Click({7, 0});
    ASSERT_TRUE(screenplay->NavigationInProgress);
    LogCapture log;
    // No frame has run since the click, so the door's navigation is still under way. An empty
    // envelope would otherwise play its sounds and save; here it is refused as a whole, with a
    // warning.
    screenplay->Command(CommandEvnelope{});
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Screenplay Command skipped, navigation in progress!"});
    Frames(40);
    EXPECT_FALSE(screenplay->NavigationInProgress);
}

// The shed's file is cut in half: the door's navigation cannot reach it.
class BrokenShedTest : public CommandTest {
  protected:
    // Shared by the runs with and without a transition. It starts the yard with the given parts,
    // taps the door, waits out the failed load and compares the transition's calls with fades.
    // Without a transition there is nothing to record, so an empty list is expected.
    void Check(const GameParts& parts, const std::vector<std::string>& fades) {
        files.Add("scenes/Shed.json", R"({"objects": [{"name": "Screen", "comp)");
        Start(parts);
        ASSERT_EQ(CurrentName(), "Yard");
        auto* transition = Find<FakeTransition>();
        if (transition) transition->calls.clear();
        LogCapture log;
        Click({7, 0});  // the shed door: Navigate Shed
        Frames(40);
        // The return address pushed for the shed is taken back; the next
        // placement is where the tap left the character.
        EXPECT_TRUE(screenplay->history.empty());
        EXPECT_EQ(screenplay->Teleport.coordinates, Vector2(7, 0));
        EXPECT_FALSE(screenplay->sceneNavigate.has_value());
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
                  std::vector<std::string>{
                      "scenes/Shed.json: not valid JSON; the scene 'Shed' cannot be loaded"});
        EXPECT_FALSE(log.Has("Scene 'Shed' loaded"));
        // The yard is still loaded after the failure, so it must not be given up before the next
        // scene is known to be usable.
        EXPECT_EQ(Loaded(), (std::vector<std::string>{"Game", "Yard"}));
        EXPECT_EQ(CurrentName(), "Yard");
        EXPECT_FALSE(screenplay->NavigationInProgress);
        EXPECT_EQ(transition ? transition->calls : std::vector<std::string>{}, fades);
        // Input is alive: the next tap is carried out, not skipped.
        Click({-1, 2});
        EXPECT_EQ(ModuleOf("Fence")->CurrentStep, 1);
        EXPECT_FALSE(log.Has("skipped"));
    }
};

TEST_F(BrokenShedTest, ThePlayerStaysWhereTheyWereAndTheTransitionFadesBackOut) {
    // The cover has already come down when the load fails, so a FadeOut has to lift it again;
    // otherwise the player would be left behind it.
    Check({}, {"FadeIn 0.5 0 False", "FadeOut 0.5"});
}

TEST_F(BrokenShedTest, WithoutATransitionThePlayerStaysToo) { Check({.transition = false}, {}); }

// The next level's first screen cannot be built: the level is not over. The
// player stays in it, nothing is timed, reported or saved, and the save state
// keeps this level's records, so the screen's taps go on working.
TEST_F(CommandTest, ALevelWhoseNextStartCannotBeBuiltIsNotLeft) {
    files.Add("scenes/Yard.json", R"({"objects": [)");
    Start({.director = true, .levels = R"(["Level2", "Level1"])"});
    ASSERT_EQ(CurrentName(), "Gallery");
    auto* director = Find<FakeDirector>();
    auto* transition = Find<FakeTransition>();
    director->calls.clear();
    transition->calls.clear();
    LogCapture log;
    Click({3, 0});  // Finale: Level
    Frames(40);
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              std::vector<std::string>{
                  "scenes/Yard.json: not valid JSON; the scene 'Yard' cannot be loaded"});
    EXPECT_EQ(CurrentName(), "Gallery");
    EXPECT_EQ(screenplay->State->LevelID(), 0);
    EXPECT_TRUE(director->calls.empty());
    EXPECT_TRUE(transition->calls.empty()) << "the cover never came";
    EXPECT_FALSE(screenplay->NavigationInProgress);
    Click({0, 0});  // Painting: its record is still this level's
    EXPECT_EQ(ModuleOf("Painting")->CurrentStep, 1);
    EXPECT_FALSE(log.Has("skipped"));
}

TEST_F(CommandTest, ANestedNavigationHappensOnce) {
    Start({.levels = R"(["Level2", "Level1"])"});
    ASSERT_EQ(CurrentName(), "Gallery");
    auto* transition = Find<FakeTransition>();
    transition->calls.clear();
    LogCapture log;
    Click({0, 0});  // Painting steps to 1: Screen -> the gallery's conditions hold -> Navigate
    EXPECT_EQ(transition->calls, std::vector<std::string>{"FadeIn 0.5 0 False"});
    Frames(40);
    EXPECT_EQ(CurrentName(), "Shed");
    // The gallery is gone and the shed is there once; a navigation carried out twice could leave a
    // second copy in this list.
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Game", "Shed"}));
    EXPECT_FALSE(log.Has("skipped"));
    EXPECT_EQ(screenplay->history.size(), 1u) << "one return address";
}

// A Screen command's envelope runs inside the one that stepped the painting:
// both envelopes' requests count as one envelope's, the last one wins and is
// carried out once, after every record ran.
TEST_F(CommandTest, ALaterRequestReplacesANestedOne) {
    Start({.levels = R"(["Level2", "Level1"])"});
    ASSERT_EQ(CurrentName(), "Gallery");
    CommandEvnelope envelope;
    CommandLocal step;
    step.command = Type::CommandLocal::Step;  // the painting's Screen -> Navigate Shed
    step.subject = AssetNamed<Data::ConfigTarget>("Painting");
    CommandLocal level;
    level.command = Type::CommandLocal::Level;
    // The step runs first and its nested envelope asks for the shed; the level record then asks
    // for the next level's start. The later request wins, so the yard opens and not the shed.
    envelope.commandLocal = {step, level};
    auto* transition = Find<FakeTransition>();
    transition->calls.clear();
    LogCapture log;
    screenplay->Command(envelope);
    EXPECT_EQ(transition->calls, std::vector<std::string>{"FadeIn 0.5 0 False"}) << "one fade";
    EXPECT_EQ(screenplay->State->LevelID(), 1) << "the level ended once";
    Frames(40);
    EXPECT_EQ(CurrentName(), "Yard");
    EXPECT_FALSE(screenplay->NavigationInProgress);
    // The streamed text is evaluated when the check fails and not otherwise, so front() is not
    // called on an empty list.
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
}

TEST_F(CommandTest, ANestedEnvelopeWithoutNavigationKeepsTheOuterRequest) {
    Start();
    ASSERT_EQ(CurrentName(), "Yard");
    CommandEvnelope envelope;
    CommandLocal go;
    go.screen = "Shed";
    CommandLocal step;
    step.command = Type::CommandLocal::Step;  // the fence's envelope has no commands
    step.subject = AssetNamed<Data::ConfigTarget>("Fence");
    // The reverse order of the test before: the request is made first and the nested envelope runs
    // second. It asks for nothing, and that must not erase the request already waiting.
    envelope.commandLocal = {go, step};
    screenplay->Command(envelope);
    Frames(40);
    EXPECT_EQ(CurrentName(), "Shed");
}

TEST_F(CommandTest, FinishingALevelSavesTheNextAndTheLastGoesHome) {
    Start({.director = true, .levels = R"(["Level2", "Level2"])"});
    auto* director = Find<FakeDirector>();
    auto* back = Find<FakeButtonBack>();
    auto* transition = Find<FakeTransition>();
    transition->calls.clear();
    Click({3, 0});  // Finale: Level
    EXPECT_EQ(back->calls, std::vector<std::string>{"Hide False"}) << "before the fade";
    EXPECT_EQ(director->calls,
              (std::vector<std::string>{"StopStopwatch 0", "StoreLevelTime 0 12.5",
                                        "TrackLevel 1 12.5", "SaveState 2", "StartStopwatch 1"}));
    EXPECT_EQ(transition->calls, std::vector<std::string>{"FadeIn 0.5 0 False"});
    EXPECT_EQ(screenplay->State->LevelID(), 1);
    Frames(40);
    EXPECT_EQ(CurrentName(), "Gallery");

    director->calls.clear();
    Click({3, 0});
    EXPECT_EQ(director->calls, (std::vector<std::string>{"StopStopwatch 1", "StoreLevelTime 1 12.5",
                                                         "TrackLevel 2 12.5", "NavigateToHome"}));
}

// Without a way home (no Director, or a home scene that cannot be loaded) the
// last level's end must not leave navigation flagged for good: taps go on.
TEST_F(CommandTest, TheLastLevelWithoutAWayHomeKeepsPlayGoing) {
    for (bool director : {false, true}) {
        SCOPED_TRACE(director ? "home cannot be loaded" : "no Director");
        Start({.director = director, .levels = R"(["Level2"])"});
        if (director) Find<FakeDirector>()->homeReachable = false;
        Engine::LogCapture log;
        Click({3, 0});  // Finale: Level
        EXPECT_FALSE(screenplay->NavigationInProgress);
        EXPECT_EQ(
            log.Texts(Engine::LogLevel::Warning),
            std::vector<std::string>{
                "Level 1 was the last one and the home scene cannot be reached; play stays here"});
        EXPECT_EQ(CurrentName(), "Gallery");
    }
}

TEST_F(CommandTest, ALevelEndFadesByTheLevelTimesAndPreparesTheNextLevel) {
    Asset("ConfigScreen", "Gallery",
          R"("screen": "View", "transitionInDurationLevel": 1.5, "transitionInDelayLevel": 0.25)");
    Asset("ConfigLevel", "Level1",
          R"("start": "Yard", "coordinatesCharacter": [-2, -1], "collectibles": ["Key"])");
    auto logged = Game::Screenplay::IsUserLogged;
    for (bool player : {false, true}) {
        SCOPED_TRACE(player ? "logged in" : "not logged in");
        Game::Screenplay::IsUserLogged = player ? +[] { return true; } : +[] { return false; };
        Start({.levels = R"(["Level2", "Level1"])"});
        screenplay->history.emplace_back("Gallery", Vector2(1, 1), Type::Direction::Left);
        auto* transition = Find<FakeTransition>();
        transition->calls.clear();
        auto* inventory = Find<FakeInventory>();
        inventory->calls.clear();
        Click({3, 0});  // Finale: Level
        EXPECT_EQ(transition->calls, std::vector<std::string>{player ? "FadeIn 1.5 0.25 True"
                                                                     : "FadeIn 1.5 0.25 False"});
        EXPECT_TRUE(screenplay->history.empty()) << "a new level starts without history";
        EXPECT_EQ(screenplay->Teleport.coordinates, Vector2(-2, -1));
        EXPECT_EQ(inventory->calls, (std::vector<std::string>{"Empty", "Add Key"}));
        Frames(120);
        EXPECT_EQ(CurrentName(), "Yard");
    }
    Game::Screenplay::IsUserLogged = logged;
}

TEST_F(CommandTest, OfSeveralNavigationsTheLastWinsAndEachPushesItsAddress) {
    Asset("ConfigTarget", "ShedDoor", R"("commandLocal": [
        {"condition": "Step", "command": "Navigate", "screen": "Gallery"},
        {"condition": "Step", "command": "Navigate", "screen": "Shed"}])");
    Start();
    Click({7, 0});
    // Both Navigate records run before anything is loaded. The yard is the current screen for
    // each, so it is pushed twice, although just one scene change follows.
    ASSERT_EQ(screenplay->history.size(), 2u);
    EXPECT_EQ(screenplay->history[0].scene, "Yard");
    EXPECT_EQ(screenplay->history[1].scene, "Yard");
    Frames(40);
    EXPECT_EQ(CurrentName(), "Shed");
}

TEST_F(CommandTest, BackWithAnEmptyHistoryLeavesNoRequest) {
    Start();
    CommandEvnelope envelope;
    CommandLocal back;
    back.command = Type::CommandLocal::Back;
    envelope.commandLocal = {back};
    LogCapture log;
    screenplay->Command(envelope);
    // With no address to return to, Back warns and asks for nothing. The navigation flag must then
    // stay clear, or later commands would be dropped.
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"History queue is empty!"});
    EXPECT_FALSE(screenplay->sceneNavigate);
    EXPECT_FALSE(screenplay->NavigationInProgress);
}

}  // namespace

namespace {

// Adds nothing to the setup; it gives the tests on sounds and drops a suite name of their own.
class TargetSoundTest : public CommandTest {};

TEST_F(TargetSoundTest, AStepBeyondTheVoicesPlaysNothingAndStillSteps) {
    Start();
    Click({7, 0});
    Frames(40);
    ASSERT_EQ(CurrentName(), "Shed");
    // The door's tap played sounds on the same two tracks, so those events are cleared before the
    // crate steps.
    Engine::Audio::Of(*world).ClearEvents();
    ModuleOf("Crate")->CurrentStep = 1;  // the next step is 2; voices stop at index 1
    TargetNamed("Crate")->Step(true);
    EXPECT_EQ(ModuleOf("Crate")->CurrentStep, 2);
    EXPECT_TRUE(Engine::Audio::Of(*world).Lines("Speaker/Voice").empty());
    EXPECT_TRUE(Engine::Audio::Of(*world).Lines("Speaker/Target").empty());
}

TEST_F(TargetSoundTest, ADropTargetTakesOnlyTheItemItAccepts) {
    Asset("ConfigTarget", "Bin", R"("trigger": "Drop", "accept": "Key")");
    Asset("ConfigCollectible", "Rope");
    files.Add("scenes/Yard.json", ScreenSceneJson("Yard", {{"Bin", "Bin", {0, 0}}}));
    Start();
    auto hover = [&](Vector2 at) {
        world->input.FeedMouseMove(Engine::WorldToScreen(*world, at));
        Frames(1);
    };
    screenplay->Drag.DragCollectibleConfig = AssetNamed<Data::ConfigCollectible>("Key");
    hover({0, 0});
    EXPECT_EQ(screenplay->Drag.DropTargetConfig, AssetNamed<Data::ConfigTarget>("Bin"));
    EXPECT_EQ(screenplay->Drag.DropTargetReference.Get(), TargetNamed("Bin"));
    hover({5, 3});
    EXPECT_EQ(screenplay->Drag.DropTargetConfig, nullptr) << "leaving the target clears it";
    EXPECT_FALSE(screenplay->Drag.DropTargetReference);

    screenplay->Drag.DragCollectibleConfig = AssetNamed<Data::ConfigCollectible>("Rope");
    screenplay->Drag.DropTargetConfig = AssetNamed<Data::ConfigTarget>("Bin");
    hover({0, 0});
    EXPECT_EQ(screenplay->Drag.DropTargetConfig, nullptr) << "an item it does not accept";
    EXPECT_EQ(ModuleOf("Bin")->CurrentStep, 0) << "hovering never steps";
}

}  // namespace
