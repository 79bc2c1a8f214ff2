#include <gtest/gtest.h>

#include <sstream>

#include "apps/adventure/runner.h"
#include "engine/audio/audio.h"
#include "engine/base/random.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/screen.h"
#include "game/module/image_changer.h"
#include "game/module/simple_command.h"
#include "platform/preferences.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;

namespace {

// Each report of a target creates an item named after it: "Step" or "Finish".
class ModuleTest : public GameFixture {
  protected:
    void SetUp() override {
        files.Add("media/one.png", "");
        files.Add("media/two.png", "");
        files.Add("media/three.png", "");
        Asset("ConfigLevel", "Level1", R"("start": "Room")");
        Asset("ConfigScreen", "Room", R"("screen": "View")");
        Asset("ConfigCollectible", "Step");
        Asset("ConfigCollectible", "Finish");
        const char* reports = R"("commandLocal": [
            {"condition": "Step", "command": "Create", "create": "Step"},
            {"condition": "Finish", "command": "Create", "create": "Finish"}])";
        Asset("ConfigTarget", "Once", reports);
        Asset("ConfigTarget", "Loop", reports);
        Asset("ConfigTarget", "Quiet", std::string(R"("trigger": "None", )") + reports);
        Asset("ConfigTarget", "Plain", reports);
        Asset("ConfigImageChanger", "ThreeOnce",
              R"("mode": "Once", "image": ["one", "two", "three"])");
        Asset("ConfigImageChanger", "TwoLoop", R"("mode": "Loop", "image": ["one", "two"])");
        Asset("ConfigImageChanger", "Single", R"("image": ["one"])");
        std::string objects;
        auto add = [&](const std::string& name, const std::string& module, float x) {
            if (!objects.empty()) objects += ",";
            objects +=
                R"({"name": ")" + name + R"(", "position": [)" + Engine::ToText(x) +
                R"(, 0], "components": [{"type": "Target", "config": ")" + name +
                R"("}], "children": [{"name": "Module", "components": [)" + module +
                R"(, {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]}]}]})";
        };
        add("Once", R"({"type": "ImageChanger", "config": "ThreeOnce"})", -6);
        add("Loop", R"({"type": "ImageChanger", "config": "TwoLoop"})", -3);
        add("Quiet", R"({"type": "ImageChanger", "config": "ThreeOnce"})", 0);
        add("Plain", R"({"type": "SimpleCommand"})", 3);
        Scene("Room",
              R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
            "children": [)" +
                  objects + "]}]}");
    }

    Module::ImageChanger* Changer(const std::string& target) {
        // Null if the target carries another kind of module, as Plain does with its SimpleCommand.
        return dynamic_cast<Module::ImageChanger*>(TargetNamed(target)->targetBase.Get());
    }
    std::string Picture(const std::string& target) {
        auto* r = Changer(target)->spriteRenderer.Get();
        // An empty name stands for a missing renderer or sprite, so a comparison fails with a
        // readable value instead of following a null pointer.
        return r && r->sprite ? r->sprite->assetName : "";
    }
    // The reports since the last call, as the items they created.
    std::vector<std::string> Reports() {
        auto* inventory = Find<FakeInventory>();
        std::vector<std::string> out;
        // For "Add Step highlighted" the name begins at 4 and the next space is at 8, so 8 - 4 = 4
        // characters are cut out: "Step". Entries that do not begin with "Add " are passed over.
        for (auto& c : inventory->calls)
            if (c.rfind("Add ", 0) == 0) out.push_back(c.substr(4, c.find(' ', 4) - 4));
        // Drops the entries passed over as well, so the next call starts from an empty log.
        inventory->calls.clear();
        return out;
    }
};

TEST_F(ModuleTest, ImageChangerOnceShowsEachImageThenFinishesThenStops) {
    Start();
    // Discards whatever starting the view has logged, so the first press is judged on its own.
    Reports();
    EXPECT_EQ(Picture("Once"), "one") << "the first image at first activation";
    struct Press {
        std::string picture;
        std::vector<std::string> reports;
    };
    // Three images take two steps. The step that reaches the last picture reports Finish in place
    // of Step, and a further one changes nothing and reports nothing.
    const Press presses[] = {{"two", {"Step"}}, {"three", {"Finish"}}, {"three", {}}};
    for (auto& p : presses) {
        TargetNamed("Once")->Step(true);
        EXPECT_EQ(Picture("Once"), p.picture);
        EXPECT_EQ(Reports(), p.reports);
    }
}

TEST_F(ModuleTest, ImageChangerLoopWrapsAndAlwaysReportsStep) {
    Start();
    Reports();
    // With two images the index runs 1, 0, 1, so the second step is the one that wraps. A loop has
    // no end, so reaching the last image reports Step and not Finish.
    for (const char* expected : {"two", "one", "two"}) {
        // A report that made the target non-interactive still leaves the collider on.
        TargetNamed("Loop")->Interactive(Type::Is::No);
        TargetNamed("Loop")->Step(true);
        EXPECT_EQ(Picture("Loop"), expected);
        EXPECT_EQ(Reports(), std::vector<std::string>{"Step"});
        EXPECT_TRUE(Changer("Loop")->collider2d->enabled);
    }
}

TEST_F(ModuleTest, ImageChangerOfATargetNobodyStartsReportsNothing) {
    Start();
    Reports();
    // The trigger None silences the reports and not the module: two steps still carry the picture
    // from one to three.
    TargetNamed("Quiet")->Step(true);
    TargetNamed("Quiet")->Step(true);
    EXPECT_EQ(Picture("Quiet"), "three");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ModuleTest, RestoredStatesClampByModeAndSimpleCommandKeepsStepZero) {
    Start();
    // Once (three images) stops at the last; Loop (two) wraps. Steps beyond the
    // count where the two rules part: 4 is 2 or 1 of three, 4 is 0 or 1 of two.
    struct Case {
        const char* target;
        int saved, restored;
        const char* picture;
    };
    const Case cases[] = {
        {"Once", 1, 1, "two"}, {"Once", 4, 2, "three"}, {"Once", 5, 2, "three"},
        {"Loop", 1, 1, "two"}, {"Loop", 4, 0, "one"},   {"Loop", 5, 1, "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.saved));
        Changer(c.target)->SetState(
            Data::StateTarget("x", Type::Is::Yes, Type::Is::No, c.saved, ""));
        EXPECT_EQ(Changer(c.target)->CurrentStep, c.restored);
        EXPECT_EQ(Picture(c.target), c.picture);
        EXPECT_FALSE(Changer(c.target)->collider2d->enabled);
    }
    auto* plain = dynamic_cast<Module::SimpleCommand*>(TargetNamed("Plain")->targetBase.Get());
    plain->SetState(Data::StateTarget("x", Type::Is::No, Type::Is::Yes, 4, ""));
    EXPECT_EQ(plain->CurrentStep, 0);
    EXPECT_FALSE(plain->spriteRenderer->enabled);
    Reports();
    TargetNamed("Plain")->Step(true);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
}

TEST_F(ModuleTest, MissingConfigurationIsReportedAndTheModuleStaysInert) {
    Asset("ConfigTarget", "Counter", R"("commandLocal": [
        {"condition": "Step", "command": "Create", "create": "Step"},
        {"condition": "Finish", "command": "Create", "create": "Finish"}])");
    files.Add("scenes/Room.json",
              R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
        "children": [
          {"name": "A", "components": [{"type": "Target", "config": "Once"}],
           "children": [{"name": "Bare", "components": [{"type": "ImageChanger"}, {"type": "SpriteRenderer"},
              {"type": "BoxCollider2D"}]}]},
          {"name": "B", "components": [{"type": "Target", "config": "Loop"}],
           "children": [{"name": "M", "components": [{"type": "ImageChanger", "config": "Single"}]}]},
          {"name": "C", "components": [{"type": "Target", "config": "Plain"}],
           "children": [{"name": "Mute", "components": [{"type": "AudioStepper"}]}]},
          {"name": "D", "components": [{"type": "Target", "config": "Counter"}],
           "children": [{"name": "Uncounted", "components": [{"type": "RemoteStepReceiver"},
              {"type": "SpriteRenderer"}, {"type": "BoxCollider2D"}]}]}]}]})");
    LogCapture log;
    Start();
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "Config of ImageChanger 'Bare' is undefined!",
                                  "Config of ImageChanger 'Single' contains less then 2 images!",
                                  "Config of AudioStepper 'Mute' is undefined!",
                                  "Config of RemoteStepReceiver 'Uncounted' is undefined!"}));
    Reports();
    for (const char* name : {"Once", "Plain", "Counter"}) {  // A, C and D by their configurations
        ASSERT_NE(TargetNamed(name), nullptr) << name;
        TargetNamed(name)->Step(true);
        EXPECT_TRUE(Reports().empty())
            << name << ": a module without its configuration reports nothing";
    }
    EXPECT_EQ(TargetNamed("Once")->targetBase->CurrentStep, 0);
}

TEST_F(ModuleTest, APictureModuleSwitchesItsOutlineRatherThanAnotherCollider) {
    files.Add("scenes/Room.json",
              R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
        "children": [{"name": "Once", "components": [{"type": "Target", "config": "Once"}],
           "children": [{"name": "Module", "components": [{"type": "ImageChanger", "config": "ThreeOnce"},
              {"type": "SpriteRenderer"}, {"type": "BoxCollider2D"},
              {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]}]}]}]}]})");
    Start();
    Module::ImageChanger* changer = Changer("Once");
    ASSERT_NE(changer->collider2d.Get(), nullptr);
    EXPECT_NE(dynamic_cast<Engine::PolygonCollider2D*>(changer->collider2d.Get()), nullptr);
}

}  // namespace

namespace {

// A view with an audio stepper (automatic or pressed) and a step receiver.
class StepperTest : public GameFixture {
  protected:
    void Build(const std::string& mode, const std::string& trigger,
               const std::string& voice = R"(["line0", "line1"])") {
        files.Add("media/line0.wav", TinyWav());
        files.Add("media/line1.wav", TinyWav());
        files.Add("media/count0.png", "");
        files.Add("media/count1.png", "");
        Asset("ConfigLevel", "Level1", R"("start": "Room")");
        Asset("ConfigScreen", "Room", R"("screen": "View")");
        Asset("ConfigCollectible", "Step");
        Asset("ConfigCollectible", "Finish");
        Asset("ConfigTarget", "Talker", R"("trigger": ")" + trigger + "\"");
        Asset("ConfigTarget", "Counter", R"("commandLocal": [
            {"condition": "Step", "command": "Create", "create": "Step"},
            {"condition": "Finish", "command": "Create", "create": "Finish"}])");
        Asset("ConfigAudioStepper", "Lines", R"("mode": ")" + mode + R"(", "voice": )" + voice);
        Asset("ConfigRemoteStepReceiver", "Three", R"("steps": 3, "image": ["count0", "count1"])");
        Scene("Room",
              R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
            "children": [
              {"name": "Talker", "components": [{"type": "Target", "config": "Talker"},
                 {"type": "AudioStepper", "config": "Lines"}],
               "children": [{"name": "Face", "components": [{"type": "SpriteRenderer"},
                 {"type": "BoxCollider2D"}]}]},
              {"name": "Counter", "position": [3, 0], "components": [{"type": "Target", "config": "Counter"},
                 {"type": "RemoteStepReceiver", "config": "Three"}, {"type": "SpriteRenderer"},
                 {"type": "BoxCollider2D"}]}]}]})");
        Start();
    }
    std::vector<std::string> Voices() {
        std::vector<std::string> out;
        for (auto& line : Engine::Audio::Of(*world).Lines("Speaker/Voice"))
            if (line.rfind("Play ", 0) == 0) out.push_back(line.substr(line.find(' ', 5) + 1, 5));
        Engine::Audio::Of(*world).ClearEvents();
        return out;
    }
};

TEST_F(StepperTest, OnceSpeaksTheNextLineAndThenRepeatsTheLast) {
    Build("Once", "Press");
    Voices();
    // Of two lines, the first step goes from line0 to line1; the other two find no further line,
    // stay at index 1 and speak it again.
    for (int i = 0; i < 3; ++i) TargetNamed("Talker")->Step(false);
    EXPECT_EQ(Voices(), (std::vector<std::string>{"line1", "line1", "line1"}));
    TargetNamed("Talker")->targetBase->AutoTrigger();
    EXPECT_EQ(Voices(), std::vector<std::string>{"line1"}) << "the current line";
}

TEST_F(StepperTest, AStepperWithoutLinesSpeaksNothingAndStaysAtTheFirstStep) {
    // An empty list has no last line to stop at, as size - 1 is -1, so the step has to stay 0
    // instead of following the rule for the last line.
    Build("Once", "Press", "[]");
    Voices();
    TargetNamed("Talker")->Step(false);
    TargetNamed("Talker")->Step(false);
    EXPECT_TRUE(Voices().empty());
    EXPECT_EQ(TargetNamed("Talker")->targetBase->CurrentStep, 0);
}

TEST_F(StepperTest, LoopStepsSilentlyAndTheNextEntrySpeaksTheNewLine) {
    Build("Loop", "Auto");
    EXPECT_EQ(Voices(), std::vector<std::string>{"line0"}) << "spoken at entry";
    // A step in Loop mode moves on to line1 without speaking it. With the trigger Auto, speaking
    // is left to the entry.
    TargetNamed("Talker")->Step(false);
    EXPECT_TRUE(Voices().empty());
    // Saved first, so that the entry played through in the next line finds step 1 and speaks line1
    // instead of starting over with line0.
    Current()->SaveState();
    Current()->MaintainState();  // as on the next entry
    EXPECT_EQ(Voices(), std::vector<std::string>{"line1"});
}

TEST_F(StepperTest, AStepperHidesAndLocksEverythingBeneathIt) {
    Build("Once", "Press");
    // Availability governs the renderer and interactivity the collider. Both sit on the child
    // Face, since the stepper's own object has neither, so the module has to reach down to its
    // children.
    TargetNamed("Talker")->Available(Type::Is::No);
    TargetNamed("Talker")->Interactive(Type::Is::No);
    auto* face = TargetNamed("Talker")->object().FindChild("Face");
    EXPECT_FALSE(face->GetComponent<Engine::SpriteRenderer>()->enabled);
    EXPECT_FALSE(face->GetComponent<Engine::Collider2D>()->enabled);
    // The module also names the child, and not its own object, as the one to be moved or looked
    // at.
    EXPECT_EQ(TargetNamed("Talker")->targetBase->Transform(), face);
}

TEST_F(StepperTest, AReceiverRestoresAtMostItsCountAndReportsCompleteness) {
    Build("Once", "Press");
    auto* receiver = TargetNamed("Counter")->targetBase.Get();
    auto* inventory = Find<FakeInventory>();
    struct Case {
        int saved, restored;
        std::string report;
    };
    const Case cases[] = {{1, 1, "Add Step highlighted"},
                          {2, 2, "Add Step highlighted"},
                          {5, 3, "Add Finish highlighted"}};
    for (auto& c : cases) {
        receiver->SetState(Data::StateTarget("Counter", Type::Is::Yes, Type::Is::Yes, c.saved, ""));
        EXPECT_EQ(receiver->CurrentStep, c.restored);
        inventory->calls.clear();
        TargetNamed("Counter")->Step(true);
        EXPECT_EQ(receiver->CurrentStep, c.restored) << "a press does not count";
        EXPECT_EQ(inventory->calls, std::vector<std::string>{c.report});
    }
    auto* r = receiver->GetComponent<Engine::SpriteRenderer>();
    ASSERT_NE(r->sprite, nullptr);
    EXPECT_EQ(r->sprite->assetName, "count1") << "count 3 has no picture: the last one stays";
}

}  // namespace

namespace {

// The bundled talkers: each answers every tap with its next line, and at the
// end of its lines keeps saying the last one. The duck's character stays where
// it is (the tower's pigeon sits in a window, with no character about).
TEST(BundledTalkersTest, EachSpeaksItsNextLineAtEachTap) {
    struct Case {
        int level;
        const char* screen;
        const char* target;
        const char* hero;  // the screen's character, which must not move; null: none
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1,
         "L1 Pond",
         "PondDuck",
         "Pond/Hero",
         {"duck-quack", "duck-hello", "duck-warm", "duck-warm"}},
        {3,
         "L3 Tower",
         "TowerPigeon",
         nullptr,
         {"pigeon-hello", "pigeon-hint", "pigeon-bell", "pigeon-bell"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Sys::Prefs::UseMemory();
        if (c.level > 1) Sys::Prefs::Current().SetInt("state", c.level);
        Engine::LogCapture log;
        std::unique_ptr<Engine::Content> content = Engine::Content::Open(ADVENTURE_CONTENT_DIR);
        ASSERT_TRUE(content);
        Engine::Random::Seed(0);
        Engine::World world(content.get());
        ASSERT_TRUE(world.LoadScene("2 Game"));
        Adventure::ScriptRunner runner(world);
        auto run = [&](const std::string& lines) {
            std::istringstream script(lines);
            return runner.Run(script, c.target);
        };
        ASSERT_TRUE(run("seconds 1.5\n"));
        // Straight to the screen, as a door or a sign takes the character there.
        CommandEvnelope go;
        CommandSpecial navigate;
        navigate.screen = c.screen;
        go.commandSpecial = {navigate};
        Screenplay::SI->Command(go);
        ASSERT_TRUE(
            run(std::string("seconds 2\nexpect Scene '") + c.screen + "' loaded\nseconds 3\n"));
        Engine::Audio& audio = Engine::Audio::Of(world);
        Engine::Scene* scene = world.FindScene(c.screen);
        ASSERT_NE(scene, nullptr);
        Engine::Object* hero = c.hero ? scene->FindPath(c.hero) : nullptr;
        if (c.hero) {
            ASSERT_NE(hero, nullptr);
        }
        const float heroX = hero ? hero->transform.localPosition.x : 0.0f;
        const std::string prefix = c.lines.front().substr(0, c.lines.front().find('-') + 1);
        std::vector<std::string> lines;
        for (size_t tap = 0; tap < c.lines.size(); ++tap) {
            audio.ClearEvents();
            ASSERT_TRUE(run(std::string("tap ") + c.target + "\nseconds 0.5\n"));
            for (const Engine::AudioEvent& e : audio.events())
                if (e.kind == Engine::AudioEvent::Kind::Play && e.source == "Speaker/Voice" &&
                    e.clip.starts_with(prefix))
                    lines.push_back(e.clip);
        }
        EXPECT_EQ(lines, c.lines);
        if (hero) {
            EXPECT_EQ(hero->transform.localPosition.x, heroX) << "the character stays where it is";
        }
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error), std::vector<std::string>{});
    }
    Sys::Prefs::UseMemory();
}

}  // namespace
