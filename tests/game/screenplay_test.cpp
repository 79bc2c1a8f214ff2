#include "game/core/screenplay.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "apps/adventure/script/random_play.h"
#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "tests/game/fakes.h"

using namespace Game;
using Engine::LogCapture;

namespace {

// The screen sub-scenes hold real screens; the rest of the game scene is fakes.
using Testing::FakeInventory;
using Testing::FakeTransition;

// The frame counts in the tests rest on this: a fade of 0.25 s lasts 15 frames.
constexpr float kFrame = 1.0f / 60;

// A scene with a single Screen and no targets. Scene and configuration have different names, so L1
// shows Garden while L2, L3 and Lookout all show Tower.
std::string ScreenScene(const std::string& config) {
    return R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": ")" +
           config + R"("}]}]})";
}

// What a test may vary before Load. The levels are raw JSON, so a test can put a null or an empty
// list there. startLevel counts from one, whereas the level id in the state counts from zero.
struct GameSetup {
    std::string levels = R"(["Level1", "Level2", "Level3"])";
    bool development = true;
    int startLevel = 1;
    int slots = 3;
    bool inventory = true;
    bool transition = true;
    bool brokenFirstScreen = false;  // "scenes/L1.json" cut off
};

class ScreenplayTest : public testing::Test {
  protected:
    void Load(const GameSetup& setup) {
        Testing::RegisterFakes();
        Engine::MemorySource files;
        files.Add("build.json", R"({"scenes": ["Game", "L1", "L2", "L3", "Lookout"]})");
        files.Add("assets/Level1.json", R"({"type": "ConfigLevel", "name": "Level1", "start": "L1",
            "coordinatesCharacter": [-5, -2], "directionCharacter": "Right",
            "collectibles": ["Key", "Rope"]})");
        files.Add("assets/Level2.json", R"({"type": "ConfigLevel", "name": "Level2", "start": "L2",
            "collectibles": ["Key", "Rope", "Lamp", "Coin"]})");
        files.Add("assets/Level3.json", R"({"type": "ConfigLevel", "name": "Level3", "start": "L3",
            "collectibles": ["Key", "Ghost", "Rope"]})");
        files.Add("assets/LevelLost.json", R"({"type": "ConfigLevel", "name": "LevelLost",
            "start": "Atlantis"})");
        for (const char* item : {"Key", "Rope", "Lamp", "Coin"})
            files.Add(std::string("assets/") + item + ".json",
                      std::string(R"({"type": "ConfigCollectible", "name": ")") + item + "\"}");
        files.Add("assets/Garden.json", R"({"type": "ConfigScreen", "name": "Garden",
            "transitionInDuration": 0.25, "transitionOutDuration": 0.75})");
        files.Add("assets/Tower.json",
                  R"({"type": "ConfigScreen", "name": "Tower", "screen": "View"})");
        files.Add("assets/Well.json",
                  R"({"type": "ConfigTarget", "name": "Well", "trigger": "Drop"})");
        files.Add("scenes/L1.json",
                  setup.brokenFirstScreen ? R"({"objects": [)" : ScreenScene("Garden"));
        files.Add("scenes/L2.json", ScreenScene("Tower"));
        files.Add("scenes/L3.json", ScreenScene("Tower"));
        files.Add("scenes/Lookout.json", ScreenScene("Tower"));
        std::string objects = R"({"name": "Screenplay", "components": [{"type": "Screenplay",
            "development": )" +
                              std::string(setup.development ? "true" : "false") +
                              R"(, "startLevel": )" + std::to_string(setup.startLevel) +
                              R"(, "config": )" + setup.levels + "}]}";
        if (setup.inventory)
            objects += R"(, {"name": "Inventory", "components": [{"type": "FakeInventory",
                "slots": )" +
                       std::to_string(setup.slots) + "}]}";
        if (setup.transition)
            objects += R"(, {"name": "Transition", "components": [{"type": "FakeTransition"}]})";
        objects += R"(, {"name": "Target", "components": [{"type": "Target", "config": "Well"}],
            "children": [{"name": "Module", "components": [{"type": "StepCounter"}]}]})";
        files.Add("scenes/Game.json", R"({"objects": [)" + objects + "]}");
        content = Engine::Content::FromMemory(std::move(files));
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        world->LoadScene("Game");
        world->Frame(kFrame);
        screenplay = Screenplay::SI;
        ASSERT_NE(screenplay, nullptr);
        inventory = world->FindFirst<FakeInventory>();
        transition = world->FindFirst<FakeTransition>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }

    // Names come in the order of loading, so Game is first and a screen that was swapped in comes
    // after it.
    std::vector<std::string> LoadedScenes() const {
        std::vector<std::string> names;
        for (auto& s : world->scenes()) names.push_back(s->name());
        return names;
    }

    const Data::ConfigLevel* Level(const char* name) {
        return content->assets().Get<Data::ConfigLevel>(name);
    }
    const Data::ConfigCollectible* Item(const char* name) {
        return content->assets().Get<Data::ConfigCollectible>(name);
    }

    // Declared before the world on purpose: members are destroyed in reverse order, so the world
    // goes while the content it points to still exists.
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
    Screenplay* screenplay = nullptr;
    FakeInventory* inventory = nullptr;
    FakeTransition* transition = nullptr;
};

TEST_F(ScreenplayTest, DevelopmentModeStartsLevelOneWithAStateForEveryLevel) {
    LogCapture log;
    // The capture has to be in place already, since both warnings arise inside Load.
    Load({});
    // The fixture's third level names an item that does not exist: reported at load.
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "assets/Level3.json: asset 'Level3', field 'collectibles[1]': unknown asset "
                  "'Ghost'",
                  "Screenplay is in Development mode, disable in inspector before publish!"}));
    ASSERT_TRUE(screenplay->State);
    // startLevel 1 becomes id 0, and the three levels have states under the ids 0 to 2.
    EXPECT_EQ(screenplay->State->LevelID(), 0);
    ASSERT_EQ(screenplay->State->level.size(), 3u);
    EXPECT_EQ(screenplay->State->level.rbegin()->first, 2);
    // Set as soon as the load begins, although the scene itself is not there yet, as the check
    // further down shows.
    EXPECT_EQ(screenplay->sceneLast, "L1");
    EXPECT_EQ(screenplay->Teleport.coordinates, Engine::Vector2(-5, -2));
    EXPECT_EQ(screenplay->Teleport.direction, Type::Direction::Right);
    EXPECT_EQ(inventory->items, (std::vector<std::string>{"Key", "Rope"}));
    EXPECT_EQ(inventory->calls.front(), "Empty");

    // The first screen arrives additively on a later frame and fades the cover out.
    EXPECT_EQ(world->FindScene("L1"), nullptr);
    Frames(1);
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "L1"}));
    ASSERT_TRUE(screenplay->CurrentScreen);
    EXPECT_EQ(screenplay->CurrentScreen->config->name, "Garden");
    // 0.75 is Garden's own fade-out time: the arriving screen decides how the cover is lifted.
    EXPECT_EQ(transition->calls, std::vector<std::string>{"FadeOut 0.75"});
    EXPECT_FALSE(screenplay->NavigationInProgress);
}

TEST_F(ScreenplayTest, InitBeyondTheLastLevelLoadsNothing) {
    GameSetup setup;
    setup.development = false;
    Load(setup);
    LogCapture log;
    // Init counts from one, so 4 becomes id 3, one past the last id 2. The message gives that id
    // and the number of levels.
    screenplay->Init(4);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"LevelID is out of range '3/3'!"});
    Frames(3);
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Game"});
    EXPECT_TRUE(inventory->calls.empty());
}

TEST_F(ScreenplayTest, InitWithoutALevelConfiguration) {
    GameSetup setup;
    setup.development = false;
    setup.levels = R"(["Level1", null, "Level3"])";
    Load(setup);
    struct Case {
        int level;
        std::vector<std::string> warnings;
    };
    // Each id is one less than the argument. Id 1 is in range but null. For the lowest integer,
    // subtracting one would overflow, so the id expected in the message is the lowest value
    // itself.
    const Case cases[] = {
        {2, {"Level config of id '1' is not defined!"}},
        {0, {"Level config of id '-1' is not defined!"}},
        {std::numeric_limits<int32_t>::min(), {"Level config of id '-2147483648' is not defined!"}},
    };
    for (auto& c : cases) {
        LogCapture log;
        screenplay->Init(c.level);
        EXPECT_EQ(log.Warnings(), c.warnings) << c.level;
    }
    Frames(2);
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Game"});
}

TEST_F(ScreenplayTest, AFirstScreenThatCannotBeBuiltEndsTheLoadAndKeepsInputAlive) {
    GameSetup setup;
    setup.development = false;
    setup.brokenFirstScreen = true;
    Load(setup);
    LogCapture log;
    screenplay->NavigationInProgress = true;  // as after a level end
    screenplay->Init(1);
    Frames(2);
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              std::vector<std::string>{
                  "scenes/L1.json: not valid JSON; the scene 'L1' cannot be loaded"});
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Game"});
    EXPECT_FALSE(screenplay->NavigationInProgress);
    EXPECT_EQ(transition->calls, std::vector<std::string>{"FadeOut 0.5"});
}

TEST_F(ScreenplayTest, InitWithNoLevelsKeepsTheStateItHas) {
    GameSetup setup;
    setup.development = false;
    setup.levels = "[]";
    Load(setup);
    LogCapture log;
    screenplay->Init(1);
    EXPECT_FALSE(screenplay->State);
    EXPECT_TRUE(log.Lines().empty()) << "silent without a state";

    // The same call behaves differently once a state exists: it now warns, but does not replace
    // the state.
    screenplay->State = std::make_unique<Data::State>(0, 1);
    Data::State* kept = screenplay->State.get();
    screenplay->Init(1);
    // Comparing addresses shows that the very same object is still there, not an equal copy.
    EXPECT_EQ(screenplay->State.get(), kept);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"LevelID is out of range '0/0'!"});
}

TEST_F(ScreenplayTest, InventoryFillStopsWhenFullAndSkipsMissingItems) {
    GameSetup setup;
    setup.development = false;
    setup.slots = 3;
    Load(setup);
    {
        LogCapture log;
        screenplay->Init(2);  // four items, three slots
        EXPECT_EQ(inventory->items, (std::vector<std::string>{"Key", "Rope", "Lamp"}));
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Inventory is full '3/3'! "});
    }
    {
        LogCapture log;
        screenplay->Init(3);  // "Ghost" is not an asset: the level holds a gap there
        EXPECT_EQ(inventory->items, (std::vector<std::string>{"Key", "Rope"}));
        EXPECT_EQ(log.Warnings(),
                  std::vector<std::string>{"Inventory item '1' in the config 'Level 2 (Level3)' is "
                                           "missing!"});
        EXPECT_EQ(inventory->calls.back(), "Add Rope") << "without highlight";
    }
}

TEST_F(ScreenplayTest, MissingInventoryOrTransitionIsTolerated) {
    GameSetup setup;
    setup.inventory = false;
    setup.transition = false;
    Load(setup);
    EXPECT_FALSE(screenplay->Inventory);
    EXPECT_FALSE(screenplay->AddToInventory(Item("Key")));
    Frames(1);
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "L1"}));

    // Back-button navigation swaps at once, without fades.
    screenplay->history.emplace_back("L2", Engine::Vector2(1, 2), Type::Direction::Left);
    screenplay->NavigateHistory();
    // The call itself changes no scene; it starts a routine that takes one frame to unload and
    // another to load.
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "L1"}));
    Frames(1);  // unload done
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Game"});
    // Between the two halves no screen is loaded at all, so the flag has to stay set until the new
    // one has arrived.
    EXPECT_TRUE(screenplay->NavigationInProgress);
    Frames(1);  // load done
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "L2"}));
    EXPECT_FALSE(screenplay->NavigationInProgress);
    EXPECT_EQ(screenplay->CurrentScreen->config->name, "Tower");
}

TEST_F(ScreenplayTest, BackButtonReturnsToTheStoredAddressThroughTheTransition) {
    Load({});
    Frames(1);
    ASSERT_TRUE(screenplay->CurrentScreen);
    transition->calls.clear();
    screenplay->history.emplace_back("Lookout", Engine::Vector2(3, -1), Type::Direction::Left);
    // Holding this pointer keeps the old record alive, so a new record cannot end up at the same
    // address and make the comparison below fail by chance.
    auto before = screenplay->State->LoadStateScreen("Garden");

    screenplay->NavigateHistory();
    EXPECT_NE(screenplay->State->LoadStateScreen("Garden"), before)
        << "the screen is recorded afresh before it is left";
    EXPECT_TRUE(screenplay->history.empty());
    EXPECT_EQ(screenplay->Teleport.coordinates, Engine::Vector2(3, -1));
    EXPECT_EQ(screenplay->Teleport.direction, Type::Direction::Left);
    ASSERT_TRUE(screenplay->sceneNavigate);
    EXPECT_EQ(screenplay->sceneNavigate->navigate, Navigate::Scene);
    EXPECT_EQ(screenplay->sceneNavigate->scene, "Lookout");
    // 0.25 is the fade-in time of Garden, the screen being left.
    EXPECT_EQ(transition->calls, std::vector<std::string>{"FadeIn 0.25 0 False"});

    // 14 frames are about 0.233 s, just short of the 0.25 s that 15 frames make. Four more, 18 in
    // all, cover the end of the fade, the unload and the load.
    Frames(14);  // the 0.25 s fade has not ended yet
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "L1"}));
    Frames(4);  // it ends, the old screen unloads and the new one loads
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "Lookout"}));
    EXPECT_EQ(screenplay->sceneLast, "Lookout");
    // Tower sets no duration of its own, hence 0.5 and not Garden's 0.75.
    EXPECT_EQ(transition->calls.back(), "FadeOut 0.5");
}

// Once begun, a back navigation is carried out like a command's: a tap's
// commands are refused until the next screen has loaded, and then taken again.
TEST_F(ScreenplayTest, CommandsDuringTheBackFadeAreRefusedAndTheSwapGoesOn) {
    Load({});
    Frames(1);
    transition->calls.clear();
    screenplay->history.emplace_back("Lookout", Engine::Vector2(3, -1), Type::Direction::Left);
    CommandEvnelope tap;
    CommandLocal create;
    create.command = Type::CommandLocal::Create;
    create.create = Item("Lamp");
    tap.commandLocal = {create};

    screenplay->NavigateHistory();
    EXPECT_TRUE(screenplay->NavigationInProgress);
    Frames(5);
    LogCapture log;
    screenplay->Command(tap);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Screenplay Command skipped, navigation in progress!"});
    // The third slot is free, so Lamp is missing because the command was refused and not for want
    // of room.
    EXPECT_EQ(inventory->items, (std::vector<std::string>{"Key", "Rope"}));
    ASSERT_TRUE(screenplay->sceneNavigate);
    EXPECT_EQ(screenplay->sceneNavigate->scene, "Lookout");
    // With the 5 frames above this makes 18, the same time an undisturbed swap takes.
    Frames(13);
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "Lookout"}));
    EXPECT_FALSE(screenplay->NavigationInProgress);
    EXPECT_EQ(log.Warnings().size(), 1u) << "nothing missing at the swap";
    EXPECT_EQ(transition->calls, (std::vector<std::string>{"FadeIn 0.25 0 False", "FadeOut 0.5"}));

    // The very same tap is accepted now, which shows that the refusal lasted no longer than the
    // swap.
    screenplay->Command(tap);
    EXPECT_EQ(inventory->items, (std::vector<std::string>{"Key", "Rope", "Lamp"}));
}

// A back press while screens swap changes nothing: neither the history nor the
// pending request nor the fade; the navigation under way arrives.
TEST_F(ScreenplayTest, ABackPressDuringANavigationIsIgnored) {
    struct Case {
        const char* name;
        bool byCommand;  // else by the back button
        const char* arrives;
        std::vector<std::string> history;  // afterwards
    };
    const Case cases[] = {
        // Garden is a place: its navigation keeps the way back to it.
        {"during a command's fade", true, "L3", {"Lookout", "L1"}},
        {"during the back button's fade", false, "L2", {"Lookout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load({});
        Frames(1);
        transition->calls.clear();
        screenplay->history.emplace_back("Lookout", Engine::Vector2(1, 0), Type::Direction::Left);
        if (c.byCommand) {
            CommandEvnelope tap;
            CommandLocal navigate;
            navigate.command = Type::CommandLocal::Navigate;
            navigate.screen = "L3";
            tap.commandLocal = {navigate};
            screenplay->Command(tap);
        } else {
            screenplay->history.emplace_back("L2", Engine::Vector2(2, 0), Type::Direction::Right);
            screenplay->NavigateHistory();
        }
        const Teleport teleport = screenplay->Teleport;
        Frames(5);
        LogCapture log;
        screenplay->NavigateHistory();
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(screenplay->sceneNavigate->scene, c.arrives);
        EXPECT_EQ(screenplay->Teleport.coordinates, teleport.coordinates);
        Frames(13);
        EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", c.arrives}));
        std::vector<std::string> history;
        for (auto& address : screenplay->history) history.push_back(address.scene);
        EXPECT_EQ(history, c.history);
        EXPECT_EQ(transition->calls,
                  (std::vector<std::string>{"FadeIn 0.25 0 False", "FadeOut 0.5"}));
    }
}

// A fade-in that finds no pending request (nothing could have made one)
// ends like a navigation that cannot reach its screen.
TEST_F(ScreenplayTest, AFadeInWithNothingToSwapToKeepsTheScreenAndFadesBackOut) {
    Load({});
    Frames(1);
    transition->calls.clear();
    screenplay->NavigationInProgress = true;
    ASSERT_FALSE(screenplay->sceneNavigate);
    LogCapture log;
    // Called directly in place of the transition, which would report the end of its fade here.
    screenplay->FadeInComplete();
    Frames(3);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "L1"}));
    ASSERT_TRUE(screenplay->CurrentScreen);
    EXPECT_EQ(screenplay->CurrentScreen->config->name, "Garden");
    EXPECT_FALSE(screenplay->NavigationInProgress);
    // Garden stays, so its own 0.75 is used to lift the cover.
    EXPECT_EQ(transition->calls, std::vector<std::string>{"FadeOut 0.75"});
}

TEST_F(ScreenplayTest, BackButtonWithAnEmptyHistoryOnlyLogs) {
    Load({});
    Frames(1);
    transition->calls.clear();
    auto before = screenplay->State->LoadStateScreen("Garden");
    LogCapture log;
    screenplay->NavigateHistory();
    // HistoryBack makes the same check for itself, hence two equal warnings.
    screenplay->HistoryBack();
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"History queue is empty!", "History queue is empty!"}));
    // The pointer is unchanged, so the empty history is noticed before the screen is saved.
    EXPECT_EQ(screenplay->State->LoadStateScreen("Garden"), before) << "nothing was saved";
    EXPECT_TRUE(transition->calls.empty());
    EXPECT_FALSE(screenplay->sceneNavigate);
    Frames(30);
    EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Game", "L1"}));
}

TEST_F(ScreenplayTest, HistoryIsAStackAndPrepareLevelEmptiesIt) {
    Load({});
    screenplay->history.emplace_back("L1", Engine::Vector2(1, 0), Type::Direction::Right);
    screenplay->history.emplace_back("L2", Engine::Vector2(2, 0), Type::Direction::Left);
    // Takes the last address, L2, and turns it into the pending request. L1 stays behind as the
    // one entry left.
    screenplay->HistoryBack();
    EXPECT_EQ(screenplay->sceneNavigate->scene, "L2");
    EXPECT_EQ(screenplay->history.size(), 1u);
    screenplay->PrepareLevel();
    EXPECT_TRUE(screenplay->history.empty());
}

TEST_F(ScreenplayTest, ASubsceneOutsideTheBuildLeavesNothingLoaded) {
    Load({});
    Frames(1);
    // Placed by hand, as no history or command was used. The old screen is unloaded before the
    // missing one is noticed, so only Game remains.
    screenplay->sceneNavigate = SceneNavigate(Navigate::Scene, "Atlantis");
    LogCapture log;
    screenplay->FadeInComplete();
    Frames(3);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Scene 'Atlantis' is missing in 'Build Settings...'!"});
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Game"});
    EXPECT_EQ(screenplay->sceneLast, "L1") << "only a load that begins records its scene";
}

TEST_F(ScreenplayTest, ASwapWithoutASceneNameOnlyUnloads) {
    Load({});
    Frames(1);
    LogCapture log;
    // Started directly, with no request and no fade, so only the swap itself is under test.
    screenplay->StartRoutine(screenplay->UnloadLastAndLoadNextSubscene(""));
    Frames(2);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Subscene to load is missing ''!"});
    EXPECT_EQ(LoadedScenes(), std::vector<std::string>{"Game"});
}

TEST_F(ScreenplayTest, DragAndDropRegisters) {
    Load({});
    auto* target = world->FindFirst<Target>();
    auto* module = dynamic_cast<Testing::StepCounter*>(target->targetBase.Get());
    inventory->calls.clear();

    EXPECT_TRUE(screenplay->AddToInventory(Item("Lamp")));
    EXPECT_FALSE(screenplay->AddToInventory(Item("Coin"))) << "three slots, all taken";
    EXPECT_EQ(inventory->calls[0], "Add Lamp highlighted");

    // An applied item: removed from the bar, then the target steps with its sound.
    screenplay->Drag.DragCollectibleConfig = Item("Key");
    screenplay->Drag.DropTargetConfig = content->assets().Get<Data::ConfigTarget>("Well");
    screenplay->Drag.DropTargetReference = target;
    ASSERT_NE(screenplay->Drag.DropTargetConfig, nullptr);
    screenplay->RemoveFromInventory();
    EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
    EXPECT_EQ(screenplay->Drag.DropTargetConfig, nullptr);
    EXPECT_TRUE(screenplay->Drag.DropTargetReference) << "kept for the drop that follows";
    screenplay->DropCollectibleOnTarget(Item("Key"));
    EXPECT_EQ(module->CurrentStep, 1) << "the target stepped";
    EXPECT_EQ(inventory->calls[2], "Remove Key");
    EXPECT_EQ(inventory->calls[3], "Show closed");

    screenplay->Drag.DragCollectibleConfig = Item("Rope");
    screenplay->Drag.DropCollectibleConfig = Item("Lamp");
    screenplay->MergeInInventory();
    EXPECT_EQ(inventory->calls.back(), "Merge Rope into Lamp");
    EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
    EXPECT_EQ(screenplay->Drag.DropCollectibleConfig, nullptr);

    // With empty registers (a second call, say) the inventory is not asked.
    size_t calls = inventory->calls.size();
    screenplay->RemoveFromInventory();
    screenplay->MergeInInventory();
    EXPECT_EQ(inventory->calls.size(), calls);
}

TEST_F(ScreenplayTest, TheScreenplayForgetsItselfWithTheGameScene) {
    Load({});
    // Destroying the world destroys the screenplay. If SI kept its value it would point to freed
    // memory when the next test begins.
    world.reset();
    EXPECT_EQ(Screenplay::SI, nullptr);
}

// Notes, every frame, which Screenplay its world's pieces reach.
class SeesScreenplay : public Engine::Component {
  public:
    std::vector<const Screenplay*> seen;
    void Update() override { seen.push_back(Screenplay::SI); }
};

// Two worlds in one process: each world's pieces reach its own Screenplay,
// and one going leaves the other's in place.
TEST(ScreenplaySingleTest, EachWorldReachesItsOwnScreenplay) {
    struct Play {
        std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
        Screenplay* screenplay = nullptr;
        SeesScreenplay* probe = nullptr;
    };
    auto make = [](Play& g) {
        Engine::Object& o = g.world->CreateScene("Game").CreateObject("Screenplay");
        g.screenplay = &o.AddComponent<Screenplay>();
        g.probe = &o.AddComponent<SeesScreenplay>();
        g.world->Frame(kFrame);
    };
    Play first, second;
    make(first);
    make(second);
    first.world->Frame(kFrame);
    EXPECT_EQ(first.probe->seen,
              (std::vector<const Screenplay*>{first.screenplay, first.screenplay}));
    EXPECT_EQ(second.probe->seen, (std::vector<const Screenplay*>{second.screenplay}));
    second.world.reset();
    first.world->Frame(kFrame);
    EXPECT_EQ(first.probe->seen.back(), first.screenplay);
    EXPECT_EQ(Screenplay::SI, first.screenplay);
}

}  // namespace

// The rules random play checks after every frame, each broken once.
TEST_F(ScreenplayTest, RandomPlayFindsEachBrokenRule) {
    Load({});
    Frames(1);
    // An empty string means that no rule is broken. Starting from there shows that each complaint
    // below comes from the change just before it.
    EXPECT_EQ(Adventure::CheckPlay(*world, 0), "");
    EXPECT_EQ(Adventure::CheckPlay(*world, 1), "an error was logged");

    // The loaded screen is recorded as Garden, after its configuration, so a record named L1 is
    // made if there is none.
    auto screen = screenplay->State->LoadStateScreen("L1");
    if (!screen) {
        screen = std::make_shared<Data::StateScreen>("L1", false);
        screenplay->State->SaveStateScreen(screen);
    }
    Data::StateTarget t;
    t.name = "Lock";
    // The list and the object are both left open, so the text cannot be parsed as JSON.
    t.stateCustom = "{\"dials\": [1, 2";
    screen->stateTarget.Set("Lock", t);
    EXPECT_EQ(Adventure::CheckPlay(*world, 0),
              "the stored state of target 'Lock' on 'L1' is not JSON: {\"dials\": [1, 2");
    t.stateCustom = "{\"dials\": [1, 2]}";
    // Setting the name again replaces the entry. With the brackets closed the complaint goes away,
    // which leaves the next rule to be tested by itself.
    screen->stateTarget.Set("Lock", t);
    EXPECT_EQ(Adventure::CheckPlay(*world, 0), "");

    // Pushed straight into the fake's list, without AddToInventory. Level1 has already put one Key
    // there, so this is the second.
    inventory->configs.push_back(Item("Key"));
    EXPECT_EQ(Adventure::CheckPlay(*world, 0), "the inventory holds 'Key' twice");
    inventory->configs.pop_back();

    // Added beside L1 with no navigation, which makes two screens at once.
    world->LoadSceneAdditive("Lookout");
    Frames(1);
    EXPECT_EQ(Adventure::CheckPlay(*world, 0), "2 screen sub-scenes are loaded outside a swap");
    // The same two scenes are accepted while the flag is set, as the rule on their number does not
    // apply during a swap.
    screenplay->NavigationInProgress = true;  // as during a swap
    EXPECT_EQ(Adventure::CheckPlay(*world, 0), "");
    screenplay->NavigationInProgress = false;
}
