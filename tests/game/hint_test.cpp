#include "game/shell/hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "game/services/speaker.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;
using Engine::Vector2;

namespace {

// The view "Garden": a lamp that grows the flower, a gate that opens when it
// blooms, a rake and a heap for drags. Its Hint names the hints chosen by the
// test; the hand's sprite is in the pack.
class HintTest : public GameFixture {
  protected:
    void Build(const std::string& hints) {
        files.Add("media/hint-lamp.wav", TinyWav());
        files.Add("media/hint-gate.wav", TinyWav());
        files.Add("media/long-line.wav", SilentSeconds(30));
        files.Add("media/hint-hand.png", "");
        files.Add("assets/HintHand.json",
                  R"({"type": "Sprite", "texture": "hint-hand", "pivot": [0.5, 1]})");
        Asset("ConfigLevel", "Level1", R"("start": "Garden", "collectibles": ["Key"])");
        Asset("ConfigScreen", "Garden", R"("screen": "View")");
        Asset("ConfigCollectible", "Key");
        for (const char* t : {"Lamp", "Flower", "Gate", "Rake"}) Asset("ConfigTarget", t);
        Asset("ConfigHints", "GardenHints", R"("entries": [
            {"target": "Lamp", "conditionTarget": "Flower", "stepBelow": 2, "voice": "hint-lamp"},
            {"target": "Gate", "interactive": "Yes", "voice": "hint-gate"}])");
        Asset("ConfigHints", "DragHints", R"("delay": 5, "entries": [
            {"target": "Rake", "dragTo": "Gate/Module", "voice": "hint-lamp"}])");
        Asset("ConfigHints", "ItemHints", R"("delay": 5, "entries": [
            {"target": "Gate", "dragItem": "Key", "voice": "hint-gate"}])");
        Scene("Garden", ScreenSceneJson("Garden",
                                        {{"Lamp", "Lamp", {-4, 1}},
                                         {"Flower", "Flower", {0, -1}},
                                         {"Gate", "Gate", {4, -1}, R"("interactive": "No")"},
                                         {"Rake", "Rake", {-5, -3}}},
                                        R"(, {"type": "Hint", "config": ")" + hints + "\"}"));
        Start();
        ASSERT_EQ(CurrentName(), "Garden");
        hint = Current()->GetComponent<Hint>();
        ASSERT_NE(hint, nullptr);
    }

    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    std::vector<std::string> Hints(const LogCapture& log) {
        std::vector<std::string> out;
        for (auto& line : log.Texts(Engine::LogLevel::Info))
            if (line.starts_with("Hint on ")) out.push_back(line);
        return out;
    }
    Track* Voice() { return screenplay->Speaker->track(Type::Mix::Voice); }
    Vector2 Centre(const std::string& target) {
        return TargetNamed(target)->targetBase->Collider()->Center();
    }
    static float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

    Hint* hint = nullptr;
};

TEST_F(HintTest, NoHintBeforeTheDelayThenTheFirstUnmetEntryWithItsLineAndTheHandAtItsTarget) {
    Build("GardenHints");
    LogCapture log;
    Seconds(19.5f);
    EXPECT_TRUE(Hints(log).empty());
    EXPECT_FALSE(hint->Showing());
    Seconds(1);
    EXPECT_EQ(Hints(log), std::vector<std::string>{"Hint on 'Garden': Lamp"});
    EXPECT_EQ(Voice()->Clip, AssetNamed<Engine::AudioClip>("hint-lamp"));
    ASSERT_TRUE(hint->Showing());
    EXPECT_FALSE(hint->Drags());
    EXPECT_LT(Distance(hint->To(), Centre("Lamp")), 0.01f);
    // The hand pushes towards the lamp and back: never far from it.
    EXPECT_LT(Distance(hint->HandPosition(), Centre("Lamp")), 0.35f);
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
}

TEST_F(HintTest, TheFirstEntryWhoseConditionsHoldIsGiven) {
    Build("GardenHints");
    // The flower in bloom: the lamp has done its work; the gate is still locked,
    // so no entry applies and nothing is said.
    ModuleOf("Flower")->CurrentStep = 2;
    LogCapture log;
    Seconds(25);
    EXPECT_TRUE(Hints(log).empty());
    TargetNamed("Gate")->Interactive(Type::Is::Yes);
    Seconds(20.5f);
    EXPECT_EQ(Hints(log), std::vector<std::string>{"Hint on 'Garden': Gate"});
    EXPECT_EQ(Voice()->Clip, AssetNamed<Engine::AudioClip>("hint-gate"));
    EXPECT_LT(Distance(hint->To(), Centre("Gate")), 0.01f);
}

TEST_F(HintTest, ProgressStartsTheCountAgainAndHintsRepeatAtGrowingIntervals) {
    Build("GardenHints");
    LogCapture log;
    Seconds(15);
    ModuleOf("Flower")->CurrentStep = 1;  // a step: progress
    Seconds(15);
    EXPECT_TRUE(Hints(log).empty());
    Seconds(5.5f);
    ASSERT_EQ(Hints(log).size(), 1u);
    EXPECT_FLOAT_EQ(hint->NextDelay(), 30);
    Seconds(29);
    EXPECT_EQ(Hints(log).size(), 1u);
    Seconds(1.5f);
    EXPECT_EQ(Hints(log).size(), 2u);
    EXPECT_FLOAT_EQ(hint->NextDelay(), 40);
    // Progress hides the hand and brings the first interval back.
    ASSERT_TRUE(hint->Showing());
    ModuleOf("Flower")->CurrentStep = 0;
    Frames(1);
    EXPECT_FALSE(hint->Showing());
    EXPECT_FLOAT_EQ(hint->NextDelay(), 20);
}

TEST_F(HintTest, NoHintWhileALinePlaysOrANavigationRuns) {
    Build("GardenHints");
    LogCapture log;
    screenplay->Speaker->Play(Type::Mix::Voice, AssetNamed<Engine::AudioClip>("long-line"), false,
                              1, 1);
    Seconds(29);
    EXPECT_TRUE(Hints(log).empty());
    // The line ends at 30 s; the idle count starts from there.
    Seconds(20);
    EXPECT_TRUE(Hints(log).empty());
    Seconds(1.5f);
    EXPECT_EQ(Hints(log).size(), 1u);

    Seconds(1);  // the hand goes once its time is up
    screenplay->NavigationInProgress = true;
    Seconds(60);
    EXPECT_EQ(Hints(log).size(), 1u);
    EXPECT_FALSE(hint->Showing());
    screenplay->NavigationInProgress = false;
    Seconds(30.5f);
    EXPECT_EQ(Hints(log).size(), 2u);
}

TEST_F(HintTest, NoHintWhileThePointerIsHeld) {
    Build("GardenHints");
    LogCapture log;
    world->input.FeedMouseMove(Engine::WorldToScreen(*world, {7, 4}));
    world->input.FeedMouseButton(true);
    Seconds(25);
    EXPECT_TRUE(Hints(log).empty());
    world->input.FeedMouseButton(false);
    Seconds(20.5f);
    EXPECT_EQ(Hints(log).size(), 1u);
}

TEST_F(HintTest, ADragHintMovesTheHandFromTheThingToWhereItGoes) {
    Build("DragHints");
    LogCapture log;
    Seconds(5.1f);
    ASSERT_EQ(Hints(log), std::vector<std::string>{"Hint on 'Garden': Rake"});
    ASSERT_TRUE(hint->Drags());
    EXPECT_LT(Distance(hint->From(), Centre("Rake")), 0.01f);
    EXPECT_LT(Distance(hint->To(), Centre("Gate")), 0.01f);
    EXPECT_LT(Distance(hint->HandPosition(), Centre("Rake")), 0.2f);
    // On its way the hand stays on the line between them, going towards the gate.
    Vector2 a = Centre("Rake"), b = Centre("Gate");
    float last = 0;
    for (int i = 0; i < 4; ++i) {
        Seconds(0.2f);
        Vector2 at = hint->HandPosition();
        float along = ((at.x - a.x) * (b.x - a.x) + (at.y - a.y) * (b.y - a.y)) /
                      (Distance(a, b) * Distance(a, b));
        EXPECT_GT(along, last);
        EXPECT_LT(along, 1);
        EXPECT_LT(Distance(at, a + (b - a) * along), 0.01f);
        last = along;
    }
    Seconds(0.6f);
    EXPECT_LT(Distance(hint->HandPosition(), Centre("Gate")), 0.01f);
}

TEST_F(HintTest, AnItemsDragStartsAtTheBarAndNeedsTheItemHeld) {
    Build("ItemHints");
    LogCapture log;
    Seconds(5.1f);
    ASSERT_EQ(Hints(log), std::vector<std::string>{"Hint on 'Garden': Gate"});
    ASSERT_TRUE(hint->Drags());
    // No slot shows the key in the fake bar: the drag starts at the bag, the bar's own object.
    Engine::Vector3 bag = Find<FakeInventory>()->object().WorldPosition();
    EXPECT_LT(Distance(hint->From(), {bag.x, bag.y}), 0.01f);
    EXPECT_LT(Distance(hint->To(), Centre("Gate")), 0.01f);
    // Without the key there is nothing to drag.
    Find<FakeInventory>()->Remove(AssetNamed<Data::ConfigCollectible>("Key"));
    Seconds(30);
    EXPECT_EQ(Hints(log).size(), 1u);
}

TEST_F(HintTest, TheHandTakesNoInputAndGoesAtThePlayersPress) {
    Build("GardenHints");
    Seconds(20.5f);
    ASSERT_TRUE(hint->Showing());
    Engine::Object* hand = Current()->object().FindChild("HintHand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetComponentInChildren<Engine::Collider2D>(true), nullptr);
    auto* picture = hand->GetComponent<Engine::SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sprite, AssetNamed<Engine::Sprite>("HintHand"));
    // A press on the lamp under the hand reaches the lamp.
    Click(Centre("Lamp"));
    EXPECT_EQ(ModuleOf("Lamp")->CurrentStep, 1);
    EXPECT_FALSE(hint->Showing());
}

// The checks of a scene's hints, by a pack with one problem of each kind.
TEST(HintCheckTest, EveryProblemOfAScenesHintsIsOneWarningNamingTheScreenAndTheEntry) {
    RegisterFakes();
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Yard"]})");
    files.Add("media/line.wav", TinyWav());
    files.Add("assets/Yard.json", R"({"type": "ConfigScreen", "name": "Yard"})");
    files.Add("assets/Door.json", R"({"type": "ConfigTarget", "name": "Door"})");
    files.Add("assets/Bell.json", R"({"type": "ConfigTarget", "name": "Bell"})");
    files.Add("assets/Key.json", R"({"type": "ConfigCollectible", "name": "Key"})");
    files.Add("assets/YardHints.json",
              R"({"type": "ConfigHints", "name": "YardHints", "delay": 0.5, "entries": [
        {"target": "Door", "voice": "line"},
        {"voice": "line"},
        {"target": "Bell", "voice": "line"},
        {"target": "Door"},
        {"target": "Door", "conditionTarget": "Bell", "voice": "line", "point": "Nowhere", "dragTo": "Door/Gone"},
        {"target": "Door", "voice": "line", "dragItem": "Key", "dragTo": "Door"}]})");
    files.Add("assets/EmptyHints.json", R"({"type": "ConfigHints", "name": "EmptyHints"})");
    files.Add("scenes/Yard.json", R"({"objects": [
        {"name": "Yard", "components": [{"type": "Screen", "config": "Yard"}, {"type": "Hint", "config": "YardHints"}],
         "children": [{"name": "Door", "components": [{"type": "Target", "config": "Door"}]},
                      {"name": "Stray", "components": [{"type": "Hint", "config": "YardHints"}]}]},
        {"name": "Other", "components": [{"type": "Screen", "config": "Yard"}, {"type": "Hint"}]},
        {"name": "Third", "components": [{"type": "Screen", "config": "Yard"},
                                         {"type": "Hint", "config": "EmptyHints"}]}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    Engine::World world(content.get());
    Engine::Scene& scene = world.CreateScene("check");
    content->BuildScene("Yard", scene);
    LogCapture log;
    const std::string yard =
        "scenes/Yard.json: object 'Yard', component Hint, field 'config': the hints 'YardHints' "
        "of the screen 'Yard'";
    const std::vector<std::string> expected{
        yard + " wait 0.5 s ('delay'): below 1 s a hint would cut into play; 1 s is used",
        yard + ", entries[1]: it names no target: it is never given",
        yard + ", entries[2]: 'Bell' is no target of this screen: it is never given",
        yard + ", entries[3] ('Door'): it has no voice line: the hint would be silent",
        yard +
            ", entries[4] ('Door'): its 'conditionTarget' 'Bell' is no target of this screen: it "
            "is never given",
        yard +
            ", entries[4] ('Door'): its 'point' names 'Nowhere', which is no object beneath the "
            "screen: the "
            "hand would point at the target instead",
        yard +
            ", entries[4] ('Door'): its 'dragTo' names 'Door/Gone', which is no object beneath the "
            "screen: the "
            "hand would point at the target instead",
        yard +
            ", entries[5] ('Door'): it drags both an item ('dragItem') and to an object "
            "('dragTo'): the item's "
            "drag is shown",
        "scenes/Yard.json: object 'Yard/Stray', component Hint: there is no Screen on its object: "
        "the hint needs "
        "the screen's root",
        "scenes/Yard.json: object 'Other', component Hint, field 'config': it names no "
        "ConfigHints: no hint would "
        "be given",
        "scenes/Yard.json: object 'Third', component Hint, field 'config': the hints 'EmptyHints' "
        "of the screen "
        "'Yard' have no entry: no hint would be given",
    };
    EXPECT_EQ(Game::CheckSceneHints(scene, "scenes/Yard.json"), static_cast<int>(expected.size()));
    EXPECT_EQ(log.Warnings(), expected);
}

}  // namespace

namespace {

// The bundled sliding puzzle shows its goal: the whole picture, small, beside
// the board and clear of it, with nothing to press.
TEST(BundledHintsTest, TheSlidingPuzzleShowsItsGoalBesideTheBoard) {
    auto content = Engine::Content::Open(ADVENTURE_CONTENT_DIR);
    ASSERT_TRUE(content);
    Engine::World world(content.get());
    Engine::Scene& scene = world.CreateScene("check");
    ASSERT_TRUE(content->BuildScene("L2 Picture", scene));
    Engine::Object* goal = scene.roots().front()->FindPath("Goal");
    ASSERT_NE(goal, nullptr);
    auto* picture = goal->GetComponent<Engine::SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->sprite, nullptr);
    EXPECT_EQ(picture->sprite->assetName, "fifteen-picture");
    EXPECT_EQ(goal->GetComponentInChildren<Engine::Collider2D>(true), nullptr);
    // The board is 6 units wide about the origin; the goal (6 units scaled) lies right of it.
    Engine::Vector2 scale = goal->LossyScale();
    EXPECT_GT(goal->WorldPosition().x - 3 * scale.x, 3.3f);
    EXPECT_LT(goal->WorldPosition().x + 3.3f * scale.x, 6.0f);  // inside the picture at 4:3
}

}  // namespace
