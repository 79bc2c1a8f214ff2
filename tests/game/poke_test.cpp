#include "game/shell/poke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/physics2d/physics2d.h"
#include "engine/tween/tween.h"
#include "game/app/content_check.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;

namespace {

// A view with a house that only answers, a locked gate that rattles, and a
// lamp whose press steps a flower that bounces.
class PokeTest : public GameFixture {
  protected:
    void SetUp() override {
        for (auto name : {"knock", "rattle", "chime", "house-a", "house-b", "locked", "wake"})
            files.Add(std::string("media/") + name + ".wav", TinyWav());
        files.Add("media/house.png", "");
        Asset("ConfigLevel", "Level1", R"("start": "Room")");
        Asset("ConfigScreen", "Room", R"("screen": "View")");
        Asset(
            "ConfigTarget", "Gate",
            R"("commandLocal": [{"condition": "Finish", "command": "Navigate", "screen": "Hall"}])");
        Asset(
            "ConfigTarget", "Lamp",
            R"("commandLocal": [{"condition": "Finish", "command": "Step", "subject": "Flower"}])");
        Asset("ConfigTarget", "Flower", R"("trigger": "None")");
        Asset("ConfigTarget", "Padlock", R"("trigger": "Drop")");
        Asset("ConfigScreen", "Hall", R"("screen": "View")");
        Scene(
            "Hall",
            R"({"objects": [{"name": "Hall", "components": [{"type": "Screen", "config": "Hall"}]}]})");
        Scene("Room",
              R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
          "children": [
            {"name": "House", "position": [-5, 0], "rotation": 3, "components": [
              {"type": "SpriteRenderer", "sprite": "house"}, {"type": "BoxCollider2D", "size": [2, 2]},
              {"type": "Poke", "sound": "knock", "voice": ["house-a", "house-b"]}]},
            {"name": "Gate", "position": [4, 0], "components": [
              {"type": "Target", "config": "Gate", "interactive": "No"}, {"type": "SimpleCommand"},
              {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [2, 2]}],
              "children": [{"name": "Rattle", "components": [{"type": "BoxCollider2D", "size": [2, 2]},
                {"type": "Poke", "when": "Locked", "motion": "Shake", "sound": "rattle",
                 "voice": ["locked"], "picture": "Room/Gate"}]}]},
            {"name": "Padlock", "position": [-5, -3], "components": [
              {"type": "Target", "config": "Padlock"}, {"type": "SimpleCommand"},
              {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1.2, 1.2]},
              {"type": "Poke", "motion": "Shake", "voice": ["locked"]}]},
            {"name": "Lamp", "position": [0, 3], "components": [
              {"type": "Target", "config": "Lamp"}, {"type": "SimpleCommand"},
              {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1.2, 1.2]}]},
            {"name": "Flower", "position": [0, -3], "components": [
              {"type": "Target", "config": "Flower"}, {"type": "StepCounter", "steps": 3},
              {"type": "BoxCollider2D", "size": [1.2, 1.2]},
              {"type": "Poke", "when": "Step", "motion": "Bounce", "sound": "chime", "voice": [null, "wake"]}]}]}]})");
        scenes = {"Game", "Room", "Hall"};
    }

    void Open() {
        Start();
        Frames(60);
        ASSERT_EQ(CurrentName(), "Room");
        Heard();
    }
    Engine::Object& Named(const std::string& name) { return *Current()->object().FindChild(name); }
    // The sounds and lines played since the last call.
    std::vector<std::string> Heard() {
        auto& audio = Engine::Audio::Of(*world);
        std::vector<std::string> out;
        for (auto& line : audio.Lines())
            if (line.find("OneShot Speaker/Target") != std::string::npos ||
                line.find("Play Speaker/Voice") != std::string::npos)
                out.push_back(line.substr(0, std::min(line.find(" loop="), line.find(" volume="))));
        audio.ClearEvents();
        return out;
    }
    // Every target's saved record, as the screen would keep it.
    std::string States() {
        std::string out;
        for (Target* t : world->FindAll<Target>()) {
            Data::StateTarget s = t->GetState();
            out += Engine::Format("{0} {1} {2} {3};", s.name, s.available, s.interactive, s.step);
        }
        return out;
    }
};

TEST_F(PokeTest, ATapPlaysTheSoundAndTheNextLineAndWigglesBackToRestChangingNoState) {
    Open();
    Engine::Object& house = Named("House");
    const std::string before = States();
    const Engine::Vector3 position = house.transform.localPosition;
    for (const char* line : {"house-a", "house-b", "house-a"}) {
        SCOPED_TRACE(line);
        Click({-5, 0});
        EXPECT_EQ(Heard(), (std::vector<std::string>{"OneShot Speaker/Target knock",
                                                     std::string("Play Speaker/Voice ") + line}));
        Frames(4);
        EXPECT_NE(house.transform.localRotation, 3) << "it wiggles";
        EXPECT_EQ(house.transform.localPosition, position);
        Frames(30);
        EXPECT_FALSE(house.GetComponent<Poke>()->Moving());
        EXPECT_EQ(house.transform.localRotation, 3) << "back to its own pose";
        EXPECT_EQ(house.transform.localScale, (Engine::Vector3{1, 1, 1}));
    }
    EXPECT_EQ(States(), before) << "no target stepped, nothing recorded";
    EXPECT_EQ(CurrentName(), "Room");
}

TEST_F(PokeTest, ALockedTargetRattlesAndSaysWhatOpensItUntilItIsUnlocked) {
    Open();
    Engine::Object& gate = Named("Gate");
    Target* target = TargetNamed("Gate");
    const float x = gate.transform.localPosition.x;
    Click({4, 0});
    EXPECT_EQ(Heard(), (std::vector<std::string>{"OneShot Speaker/Target rattle",
                                                 "Play Speaker/Voice locked"}));
    Frames(2);
    EXPECT_NE(gate.transform.localPosition.x, x) << "it shakes";
    Frames(30);
    EXPECT_EQ(gate.transform.localPosition.x, x);
    EXPECT_EQ(target->GetState().step, 0);
    EXPECT_EQ(CurrentName(), "Room");

    // Unlocked, the gate takes the tap as before and the rattle keeps out of its way.
    target->Interactive(Type::Is::Yes);
    Frames(1);
    auto* rattle = Named("Gate").FindChild("Rattle")->GetComponent<Engine::Collider2D>();
    EXPECT_FALSE(rattle->enabled);
    Click({4, 0});
    EXPECT_TRUE(Heard().empty()) << "no rattle";
    Frames(60);
    EXPECT_EQ(CurrentName(), "Hall") << "the gate led on";
}

TEST_F(PokeTest, AStepOfItsTargetBouncesThePictureAndSpeaksTheStepsLine) {
    Open();
    Engine::Object& flower = Named("Flower");
    const Engine::Vector3 position = flower.transform.localPosition;
    Click({0, -3});
    EXPECT_TRUE(Heard().empty()) << "a step poke takes no tap";
    const char* expected[][2] = {{"OneShot Speaker/Target chime", "Play Speaker/Voice wake"},
                                 {"OneShot Speaker/Target chime", nullptr}};
    for (auto& e : expected) {
        Click({0, 3});  // the lamp steps the flower
        std::vector<std::string> want{e[0]};
        if (e[1]) want.push_back(e[1]);
        EXPECT_EQ(Heard(), want);
        Frames(12);
        EXPECT_GT(flower.transform.localPosition.y, position.y) << "it hops";
        Frames(30);
        EXPECT_EQ(flower.transform.localPosition, position);
        EXPECT_EQ(flower.transform.localScale, (Engine::Vector3{1, 1, 1}));
    }
}

// A poke on a target (a padlock that also takes a key) answers only while the
// target is shown; a locked rattle too.
TEST_F(PokeTest, APokeOnAHiddenTargetSaysNothing) {
    Open();
    Click({-5, -3});
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Play Speaker/Voice locked"}));
    Frames(30);
    TargetNamed("Padlock")->Available(Type::Is::No);
    TargetNamed("Gate")->Available(Type::Is::No);
    Frames(1);
    Click({-5, -3});
    Click({4, 0});
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(Named("Padlock").GetComponent<Poke>()->Moving());
}

TEST_F(PokeTest, NoAnswerDuringAScreenChange) {
    Open();
    screenplay->NavigationInProgress = true;
    Click({-5, 0});
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(Named("House").GetComponent<Poke>()->Moving());
    screenplay->NavigationInProgress = false;
}

}  // namespace

namespace {

// A poke that cannot be tapped, has nothing to answer or no target to watch is
// reported by the content check, naming the object.
TEST(PokeCheckTest, APokeThatCouldNeverAnswerIsReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Yard"]})");
    files.Add("media/knock.wav", Testing::TinyWav());
    files.Add("scenes/Yard.json", R"({"objects": [{"name": "Yard", "children": [
        {"name": "Fine", "components": [{"type": "BoxCollider2D"}, {"type": "Poke", "sound": "knock"}]},
        {"name": "Untouchable", "components": [{"type": "Poke", "sound": "knock"}]},
        {"name": "Mute", "components": [{"type": "BoxCollider2D"}, {"type": "Poke", "duration": 0}]},
        {"name": "Lockless", "components": [{"type": "BoxCollider2D"}, {"type": "Poke", "when": "Locked"}]}]}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    Engine::World world(content.get());
    Engine::Scene& scene = world.CreateScene("check");
    content->BuildScene("Yard", scene);
    Engine::LogCapture log;
    EXPECT_EQ(Game::CheckSceneCharacter(scene, "scenes/Yard.json"), 3);
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "scenes/Yard.json: object 'Yard/Untouchable', component Poke, "
                                  "field '': there is no collider "
                                  "on its object: it cannot be tapped",
                                  "scenes/Yard.json: object 'Yard/Mute', component Poke, field '': "
                                  "it has no sound, no line and "
                                  "no motion: a tap gets no answer",
                                  "scenes/Yard.json: object 'Yard/Lockless', component Poke, field "
                                  "'when': there is no Target at "
                                  "or above it to answer",
                              }));
}

}  // namespace
