#include "game/character/puppeteer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/base/random.h"
#include "engine/core/visual.h"
#include "engine/ui/ui.h"
#include "game/app/content_check.h"
#include "game/character/puppet.h"
#include "game/character/waypoint.h"
#include "game/core/screen.h"
#include "game/module/corridor.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::LogCapture;
using Engine::Vector2;
using State = Game::Puppeteer::AnimationState;

namespace {

// The place "Meadow": a corridor between walls at -6 and 6 (or as asked), the
// character "Hero" (1 x 2 box) standing at (0, -2), the crate (a Create command)
// and the sign as targets, and gates: thin waypoint areas 0.1 wide.
struct PlaceLayout {
    // As wide as the 16-unit view, so a default place has nothing to scroll; tests of scrolling
    // need a greater width.
    float width = 16;
    // Seconds per unit, not units per second: a smaller number is a faster walk. At 0.5 the
    // character covers 2 units a second, so 6 units take 3 s.
    float speed = 0.5f;
    Vector2 walls{-6, 6};
    // The index in this list names the gate and its target configuration, Gate0, Gate1 and so on.
    // SetUp registers those two names, so a third gate would need another ConfigTarget there.
    std::vector<std::pair<float, std::string>> gates;  // x and waypoint configuration ("" for none)
    Vector2 crate{6, 0};
    std::vector<TargetSpec> targets;  // more targets
};

// The walls move out along with the screen, so that destinations such as 12 are reached instead of
// being clamped to the default wall at 6.
PlaceLayout Wide(float width = 32) {
    PlaceLayout layout;
    layout.width = width;
    layout.walls = {-14, 14};
    return layout;
}

PlaceLayout WithGates(std::vector<std::pair<float, std::string>> gates, float speed = 0.5f) {
    PlaceLayout layout;
    layout.gates = std::move(gates);
    layout.speed = speed;
    return layout;
}

class PuppeteerTest : public GameFixture {
  protected:
    void SetUp() override {
        Engine::Random::Seed(7);
        files.Add("media/step.wav", TinyWav());
        files.Add("media/hum.wav", TinyWav());
        // Walking loops with a footfall; grab and idle end with their events.
        Clip("StandClip", R"("length": 1, "loop": true)");
        Clip("WalkClip",
             R"("length": 0.5, "loop": true, "events": [{"time": 0.25, "name": "Ani_Step"}])");
        Clip("GrabClip", R"("length": 0.5, "events": [{"time": 0.5, "name": "Ani_GrabComplete"}])");
        Clip("BackClip", R"("length": 1, "loop": true)");
        Clip("IdleClip", R"("length": 1, "events": [{"time": 1, "name": "Ani_IdleComplete"}])");
        std::string states, transitions;
        const char* names[] = {"Stand", "Walk", "Grab", "Back", "Idle"};
        for (int i = 0; i < 5; ++i) {
            std::string n = names[i];
            states += std::string(i ? ", " : "") + R"({"name": ")" + n + R"(", "clip": ")" + n +
                      R"(Clip"})";
            transitions +=
                std::string(i ? ", " : "") + R"({"from": "Any", "to": ")" + n +
                R"(", "conditions": [{"parameter": "State", "mode": "Equals", "value": )" +
                std::to_string(i) + "}]}";
        }
        files.Add(
            "assets/HeroController.json",
            R"({"type": "AnimatorController", "parameters": [{"name": "State", "type": "Int"}],
                      "states": [)" +
                states + R"(], "transitions": [)" + transitions + "]}");
        Asset(
            "ConfigLevel", "Level1",
            R"("start": "Meadow", "coordinatesCharacter": [0, -2], "directionCharacter": "Right")");
        Asset("ConfigScreen", "Shed", R"("screen": "View")");
        Asset("ConfigCollectible", "Key");
        Asset("ConfigCorridor", "MeadowPath");
        Asset("ConfigTarget", "Way", R"("trigger": "None")");
        for (const char* gate : {"Gate0", "Gate1"})
            Asset("ConfigTarget", gate, R"("trigger": "None")");
        Asset("ConfigTarget", "Crate", R"("allowTurnBack": false,
            "commandLocal": [{"condition": "Step", "command": "Create", "create": "Key"}])");
        Asset("ConfigTarget", "Sign");
        Asset("ConfigWaypoint", "ToShed",
              R"("coordinatesPuppet": [5, -2], "directionPuppet": "Left",
            "commandSpecial": [{"command": "Navigate", "screen": "Shed"}])");
        Asset("ConfigWaypoint", "Fence");  // no special commands: it only stops the character
        // Bad content: its Finish steps itself, which finishes again.
        Asset("ConfigTarget", "Loop", R"("allowTurnBack": false,
            "commandLocal": [{"condition": "Finish", "command": "Step", "subject": "Loop"}])");
        Scene("Shed", ScreenSceneJson("Shed", {}));
    }

    void Clip(const std::string& name, const std::string& fields) {
        files.Add("assets/" + name + ".json", R"({"type": "AnimationClip", )" + fields + "}");
    }

    static std::string WallObject(const std::string& name, float x) {
        return R"({"name": ")" + name + R"(", "position": [)" + Engine::ToText(x) +
               R"(, -2], "components": [{"type": "Wall"}]})";
    }

    void Build(const PlaceLayout& layout) {
        Asset("ConfigScreen", "Meadow",
              R"("screen": "Place", "dimensions": [)" + Engine::ToText(layout.width) + ", 9]");
        Asset("ConfigPuppet", "Hero",
              R"("speed": )" + Engine::ToText(layout.speed) +
                  R"(, "size": 1, "puppet": "HeroController",
            "intarvalIdle": {"min": 2, "max": 4}, "soundWalk": ["step"], "voiceIdle": ["hum"])");
        std::string children =
            R"({"name": "Hero", "position": [0, -2], "components": [{"type": "Puppet", "config": "Hero"},
                {"type": "Animator"}, {"type": "BoxCollider2D", "size": [1, 2]}]},
              {"name": "Way", "components": [{"type": "Target", "config": "Way"},
                {"type": "Corridor", "config": "MeadowPath", "walls": [{"min": "Screen/Way/L", "max": "Screen/Way/R"}]}],
               "children": [)" +
            WallObject("L", layout.walls.x) + "," + WallObject("R", layout.walls.y) + "]}," +
            TargetObject({"Crate", "Crate", layout.crate}) + "," +
            TargetObject({"Sign", "Sign", {-4, 0}});
        for (const TargetSpec& t : layout.targets) children += "," + TargetObject(t);
        int i = 0;
        for (auto& [x, config] : layout.gates) {
            std::string waypoint = R"({"type": "Waypoint")" +
                                   (config.empty() ? "" : R"(, "config": ")" + config + "\"") + "}";
            std::string name = "Gate" + std::to_string(i++);
            children += R"(, {"name": ")" + name + R"(", "position": [)" + Engine::ToText(x) +
                        R"(, 0], "components": [{"type": "Target", "config": ")" + name +
                        R"("}], "children": [
                  {"name": "Module", "components": [{"type": "StepCounter"}]},
                  {"name": "Area", "components": [)" +
                        waypoint +
                        R"(, {"type": "BoxCollider2D", "size": [0.1, 9], "isTrigger": true}]}]})";
        }
        Scene(
            "Meadow",
            R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Meadow"},
            {"type": "Puppeteer"}], "children": [)" +
                children + "]}]}");
        Start();
        ASSERT_EQ(CurrentName(), "Meadow");
        ASSERT_NE(P(), nullptr);
        ASSERT_TRUE(P()->Puppet);
    }

    Game::Puppeteer* P() { return Find<Game::Puppeteer>(); }
    Engine::Object& Hero() { return P()->Puppet->object(); }
    Engine::Object& ScreenObject() { return P()->object(); }
    // The position inside the screen object, so scrolling the screen does not change it. A
    // character at local 10 on a screen scrolled to -8 has x 10 here and 2 in the world.
    float X() { return Hero().transform.localPosition.x; }
    float ScreenX() { return ScreenObject().transform.localPosition.x; }
    int StateNow() { return P()->animator->GetInteger("State"); }
    bool IdlePending() { return P()->IsInvoking("Idle"); }
    // Turns simulated seconds into whole frames at 60 a second, so 0.1 s is 6 frames. Rounding to
    // the nearest keeps a product just below a whole number from losing a frame, as a plain cast
    // would.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
    // A tap on the floor below the targets.
    void Tap(float x) { Click({x, -3}); }
    FakeInventory* Inventory() { return Find<FakeInventory>(); }
    // Carries the same Create command as the crate's configuration, but with a free destination.
    // Tests can send it without a click and still recognise its effect as "Add Key highlighted".
    CommandEvnelope CrateEnvelope(Vector2 at) {
        CommandEvnelope e;
        e.movePuppet = true;
        e.originName = "Crate";
        e.coordinatesPuppet = at;
        CommandLocal create;
        create.command = Type::CommandLocal::Create;
        create.create = AssetNamed<Data::ConfigCollectible>("Key");
        e.commandLocal = {create};
        return e;
    }
    // Starts again from an empty game, for one more case of a table.
    void Reset() {
        // The old world goes first, then its files and scene list, so nothing of the previous case
        // is left when SetUp fills them again and reseeds the random numbers.
        world.reset();
        files = {};
        scenes = {"Game"};
        SetUp();
    }
    // The clip on the voice track, null as long as no line has been set there, which is how the
    // idle test notices the first one.
    const Engine::AudioClip* Voice() { return screenplay->Speaker->track(Type::Mix::Voice)->Clip; }
};

// 1/60 s at 0.5 s per unit is about 0.033 units. Tolerances are given in multiples of it, because
// a tap takes two frames during which the walk may already be under way.
constexpr float kFrameWalk = (1.0f / 60) / 0.5f;  // distance of one frame at speed 0.5

TEST_F(PuppeteerTest, AWalkKeepsAConstantPaceAndATapOnTheWayRestartsFromThePointReached) {
    Build({});
    EXPECT_EQ(Hero().transform.localScale.x, 1) << "placed facing right";
    Tap(4);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
    EXPECT_EQ(screenplay->Teleport.direction, Type::Direction::Right);
    // 4 units at 0.5 s per unit: 2 s, in equal strides.
    std::vector<float> at;
    for (int i = 0; i < 3; ++i) {
        if (i) Seconds(0.5f);
        at.push_back(X());
    }
    // The first stride gets a wider tolerance than the second, since it includes the start of the
    // walk, where a frame may count differently. The second lies wholly inside the walk and must
    // measure 1 unit almost exactly.
    EXPECT_NEAR(at[1] - at[0], 1, 2 * kFrameWalk);
    EXPECT_NEAR(at[2] - at[1], 1, 1e-3f);
    EXPECT_NEAR(X(), 2, 3 * kFrameWalk);  // 1 s and the two frames of the tap in

    // Again to 4: the rest, 2 units, takes 1 s from where it is.
    float from = X();
    Tap(4);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
    // With about 2 units left the walk needs about 1 s. The checks fall 0.1 s before and 0.1 s
    // after that end, so a second tap that kept the full 2 s of a walk from 0 to 4 would fail the
    // later one.
    Seconds((4 - from) * 0.5f - 0.1f);
    EXPECT_LT(X(), 4);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
    Seconds(0.2f);
    EXPECT_EQ(X(), 4);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));

    // Back to the left: the character turns.
    Tap(1);
    EXPECT_EQ(Hero().transform.localScale.x, -1);
    EXPECT_EQ(screenplay->Teleport.direction, Type::Direction::Left);
}

// Covers moves too short to be worth a walk. They count as arrived at once: the character stays
// where it is, the next idle is scheduled, and a held command runs without delay.
TEST_F(PuppeteerTest, ShortMovesEndAtOnceAndACommandWalksCommandsThenRunAtOnce) {
    struct Case {
        float offset;
        bool walks;
    };
    // At 0.5 s per unit: 0.05 is under the distance threshold, 0.15 (0.075 s) under
    // the duration threshold, 0.2 exactly at it (not above), 0.3 above both.
    const Case cases[] = {{0.05f, false}, {0.15f, false}, {0.2f, false}, {0.3f, true}};
    Build({});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.offset);
        // Read anew for each case, because the offsets are relative to where the case before left
        // the character.
        float start = X();
        // Calling Move directly lets no frame pass, so the state checked next is the one the call
        // itself leaves behind.
        P()->Move({start + k.offset, 0});
        EXPECT_EQ(StateNow(), static_cast<int>(k.walks ? State::Walk : State::Stand));
        EXPECT_EQ(IdlePending(), !k.walks);
        Seconds(0.5f);
        EXPECT_NEAR(X(), k.walks ? start + k.offset : start, 1e-4f);
    }

    // A command walk that short runs its commands there and then.
    Inventory()->calls.clear();
    CommandEvnelope envelope;
    envelope.movePuppet = true;
    envelope.coordinatesPuppet = {X() + 0.05f, 0};
    CommandLocal create;
    create.command = Type::CommandLocal::Create;
    create.create = AssetNamed<Data::ConfigCollectible>("Key");
    envelope.commandLocal = {create};
    screenplay->Command(envelope);
    EXPECT_EQ(Inventory()->calls, std::vector<std::string>{"Add Key highlighted"});
    EXPECT_EQ(StateNow(), static_cast<int>(State::Grab));
    ASSERT_TRUE(P()->commandEnvelope);
    // The envelope is kept after its commands ran, but no longer asks for a walk.
    EXPECT_FALSE(P()->commandEnvelope->movePuppet);
}

TEST_F(PuppeteerTest, DestinationsAreClampedIntoTheCorridorOrDroppedWithoutOne) {
    Build({});
    Tap(9);  // beyond the right wall at 6
    // From 0 to the wall at 6 takes 3 s, and from there to -6 takes 6 s. Both waits add 0.2 s so
    // that the walk has ended when the position is compared exactly.
    Seconds(3.2f);
    EXPECT_EQ(X(), 6);
    Tap(-20);
    Seconds(6.2f);
    EXPECT_EQ(X(), -6);
    EXPECT_EQ(P()->GetCoordinatesInCorridor({2, 7}), Vector2(2, 7)) << "y as it is";

    // Without a corridor nothing walks.
    world->Destroy(P()->corridor->object());
    Frames(1);
    EXPECT_FALSE(P()->GetCoordinatesInCorridor({2, 0}));
    Tap(0);
    Seconds(1);
    EXPECT_EQ(X(), -6);
}

TEST_F(PuppeteerTest, AWideScreenScrollsInStepWithTheWalkNeverPastItsEdges) {
    struct Case {
        float width;
        float tap;
        float scrollEnd;  // the screen's x at arrival
    };
    // View 16: a 32-wide screen may scroll 8 each way; a 16-wide one never.
    const Case cases[] = {{16, 6, 0}, {32, 6, -6}, {32, 12, -8}, {32, -12, 8}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " " << k.tap);
        files = {};
        scenes = {"Game"};
        SetUp();
        Build(Wide(k.width));
        float d = std::abs(k.tap) * 0.5f;
        Tap(k.tap);
        // The scroll has its own distance but shares the walk's duration. For the tap at 12 the
        // walk takes 6 s and the scroll is clamped to -8, so after 3 s the screen is near -4, not
        // at -6 where following the character would put it.
        Seconds(d / 2);
        // Half way through the walk, half way through the scroll.
        EXPECT_NEAR(ScreenX(), k.scrollEnd / 2, 0.1f);
        Seconds(d / 2 + 0.1f);
        EXPECT_EQ(X(), k.tap);
        EXPECT_EQ(ScreenX(), k.scrollEnd);
        world.reset();
    }
}

TEST_F(PuppeteerTest, PlacingOnAWideScreenScrollsToTheCharacterAtOnce) {
    Asset("ConfigLevel", "Level1",
          R"("start": "Meadow", "coordinatesCharacter": [10, -2], "directionCharacter": "Left")");
    Build(Wide());
    EXPECT_EQ(Hero().WorldPosition().x, 10 - 8)
        << "the world x was set before the screen scrolled by -8";
    EXPECT_EQ(ScreenX(), -8);
    EXPECT_EQ(Hero().transform.localScale.x, -1);
    EXPECT_EQ(Hero().transform.localPosition.y, -2);
}

TEST_F(PuppeteerTest, DuringANavigationTapsAndCommandWalksAreIgnored) {
    Build({});
    screenplay->NavigationInProgress = true;
    Tap(4);
    P()->Move({-4, 0});
    LogCapture log;
    CommandEvnelope envelope;
    envelope.movePuppet = true;
    envelope.coordinatesPuppet = {4, 0};
    screenplay->Command(envelope);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Screenplay Command skipped, navigation in progress!"});
    Seconds(1);
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
}

TEST_F(PuppeteerTest, ATargetPressWalksFirstAndRunsItsCommandsOnArrival) {
    Build({});
    Inventory()->calls.clear();
    Click({6, 0});  // the crate
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
    EXPECT_FALSE(IdlePending()) << "a walk cancels the pending idle";
    // The crate is 6 units away, a 3 s walk. The checks at 2.9 s and 3.1 s enclose the arrival and
    // show that the commands wait for it.
    Seconds(2.9f);
    EXPECT_TRUE(Inventory()->calls.empty()) << "not before arrival";
    Seconds(0.2f);
    EXPECT_EQ(X(), 6);
    EXPECT_EQ(Inventory()->calls, std::vector<std::string>{"Add Key highlighted"});
    EXPECT_EQ(StateNow(), static_cast<int>(State::Grab));
    EXPECT_FALSE(IdlePending()) << "the grab's end schedules it";
    ASSERT_TRUE(P()->commandEnvelope);
    EXPECT_EQ(P()->commandEnvelope->coordinatesPuppet, Vector2(6, 0));
    EXPECT_EQ(P()->commandEnvelope->directionPuppet, Type::Direction::Right);
    EXPECT_EQ(screenplay->Teleport.coordinates, Vector2(6, 0)) << "the crate's own position";
    Seconds(0.6f);  // the grab animation ends with its event
    // The grab clip raises Ani_GrabComplete at 0.5 s. That event brings the character back to
    // standing and schedules the next idle, so a grab clip without it would not lead to either.
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
    EXPECT_TRUE(IdlePending());

    // The sign allows turning back: the character turns after its commands.
    Click({-4, 0});
    // From 6 to the sign at -4 are 10 units, which take 5 s.
    Seconds(5.1f);
    EXPECT_EQ(X(), -4);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Back));
    EXPECT_EQ(Hero().transform.localScale.x, 1) << "walked left, then turned";
    EXPECT_TRUE(IdlePending());
    // A tap on the floor forgets the envelope.
    Tap(-3);
    EXPECT_FALSE(P()->commandEnvelope);
}

// A UI button laid over the crate and over a patch of floor: pressing it
// neither presses the crate nor walks the character; the button clicks.
TEST_F(PuppeteerTest, APressOnAUiButtonReachesNeitherTheTargetBeneathNorTheFloor) {
    Build({});
    Inventory()->calls.clear();
    const int steps = TargetNamed("Crate")->GetState().step;
    Engine::Object& ui = world->CreateScene("Menu").CreateObject("Button");
    auto& rect = ui.AddComponent<Engine::UiRect>();
    rect.position = {5, -1};  // design units; the frame fills this 16:9 view
    rect.size = {4, 4};       // from (3, -3) to (7, 1): the crate at (6, 0) and the floor below
    ui.AddComponent<Engine::UiImage>();
    auto& button = ui.AddComponent<Engine::UiButton>();
    int clicks = 0;
    button.onClick.Subscribe(button, [&] { ++clicks; });
    Frames(1);
    for (Vector2 at : {Vector2{6, 0}, Vector2{4, -2.5f}}) {
        Click(at);
        // Longer than the 3 s walk to the crate, so a walk started by mistake would have visibly
        // moved the character by now.
        Seconds(3.5f);
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(X(), 0) << "the character did not walk";
    // The test only excludes Walk, because about 7 s have passed and the random idle, due after 2
    // to 4 s, may be playing instead of Stand.
    EXPECT_NE(StateNow(), static_cast<int>(State::Walk));
    EXPECT_TRUE(Inventory()->calls.empty());
    EXPECT_EQ(TargetNamed("Crate")->GetState().step, steps);
    // Without the button the same press walks to the crate.
    button.object().SetActive(false);
    Click({6, 0});
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
}

TEST_F(PuppeteerTest, FootstepsPlayOnTheCharacterChannelWhileWalking) {
    Build({});
    Engine::Audio::Of(*world).ClearEvents();
    Tap(2);  // 1 s: two loops of the walk, a footfall each
    Seconds(1.1f);
    // The walk clip lasts 0.5 s with its footfall at 0.25 s, so a walk of 1 s steps at 0.25 s and
    // 0.75 s.
    auto lines = Engine::Audio::Of(*world).Lines("Speaker/Character");
    ASSERT_EQ(lines.size(), 2u);
    // A result of 0 from rfind at position 0 means that the line starts with this text; whatever
    // follows in the line is not compared.
    EXPECT_EQ(lines[0].rfind("OneShot Speaker/Character step", 0), 0u) << lines[0];
}

TEST_F(PuppeteerTest, AWaypointStopsTheWalkAtTheTouchAndSendsItsCommands) {
    Build(WithGates({{3, "ToShed"}}));
    EXPECT_EQ(world->FindFirst<Waypoint>()->object().name, "ToShed")
        << "named after its configuration";
    Tap(6);
    Seconds(1.4f);  // the touch comes after 1.225 s; the fade takes 0.5 s
    // The gate's left edge is 2.95; the character's box is 1 wide.
    EXPECT_NEAR(X(), 2.45f, 1e-4f);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
    EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Right);
    // The special commands went: a navigation, with the waypoint's placement.
    EXPECT_TRUE(screenplay->NavigationInProgress);
    ASSERT_EQ(screenplay->history.size(), 1u);
    EXPECT_EQ(screenplay->history[0].coordinatesCharacter, Vector2(5, -2));
    EXPECT_EQ(screenplay->history[0].directionCharacter, Type::Direction::Left);
    EXPECT_EQ(screenplay->Teleport.coordinates, Vector2(5, -2));
    Seconds(1);
    EXPECT_EQ(CurrentName(), "Shed");
}

TEST_F(PuppeteerTest, AWaypointWithoutCommandsOnlyStopsAndWalkingOnDoesNotTurn) {
    // The gate without configuration warns while the game starts, so the capture has to exist
    // before Build.
    LogCapture log;
    Build(WithGates({{3, "Fence"}, {-3, ""}}));
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Waypoint 'config' is undefined"});
    Tap(6);
    Seconds(3.5f);
    EXPECT_NEAR(X(), 2.45f, 1e-4f);
    EXPECT_FALSE(screenplay->NavigationInProgress);
    EXPECT_FALSE(IdlePending()) << "stopped, not arrived";
    // On towards the fence: it goes on facing the same way, through.
    Tap(5);
    // The side of the waypoint that stopped the character is remembered. A walk towards that same
    // side keeps it and passes through, where otherwise the character could never leave the spot
    // it was stopped at.
    EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Right);
    Seconds(1.5f);
    EXPECT_EQ(X(), 5);
    // Back left: it turns, and the fence stops it again, at its right edge.
    Tap(-5);
    // Walking away from the remembered side clears it, so the fence can stop the character again
    // when it comes from the right.
    EXPECT_EQ(P()->directionToWaypoint, Type::Direction::None);
    EXPECT_EQ(Hero().transform.localScale.x, -1);
    Seconds(1.5f);
    EXPECT_NEAR(X(), 3.55f, 1e-4f);
    EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Left);
    // On through it, into the gate without configuration.
    Tap(-5);
    EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Left);
    // From 3.55 to the touch of the gate at -3 are 6 units, 3 s. That gate's right edge is -2.95,
    // so the character stops at -2.45.
    Seconds(3.5f);
    EXPECT_NEAR(X(), -2.45f, 1e-4f);
    EXPECT_FALSE(screenplay->NavigationInProgress);
}

TEST_F(PuppeteerTest, AWaypointEndsAWalkWithAnEnvelopeWithoutSendingIt) {
    Build(WithGates({{3, "Fence"}}));
    Inventory()->calls.clear();
    Click({6, 0});  // the crate, beyond the fence
    // The walk to the crate would take 3 s without the fence, so after 4 s its command would have
    // run if the stop counted as an arrival.
    Seconds(4);
    EXPECT_NEAR(X(), 2.45f, 1e-4f);
    EXPECT_TRUE(Inventory()->calls.empty());
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
    ASSERT_TRUE(P()->commandEnvelope) << "held until the next walk";
}

TEST_F(PuppeteerTest, AWalkWhoseLastStepEndsInsideAWaypointStopsThereWithoutSendingItsEnvelope) {
    // The fence's area begins at 2.95: a walk to 2.46 puts the character's right
    // edge inside it with its very last step, so the walk arrives and touches in
    // the same step. The touch wins: the arrival never comes.
    struct Case {
        const char* name;
        float speed;
        float frame;
    };
    const Case cases[] = {
        {"many short frames", 0.5f, 1.0f / 60},  // 2.4267 before the last frame, 2.46 after it
        {"one long frame", 0.05f, 0.5f},         // the whole walk of 0.123 s in one frame
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        Build(WithGates({{3, "Fence"}}, k.speed));
        world->time.maximumDeltaTime = 1;
        Inventory()->calls.clear();
        P()->MoveByCommand(CrateEnvelope({2.46f, 0}));
        for (int i = 0; i < static_cast<int>(std::lround(3 / k.frame)); ++i) world->Frame(k.frame);
        EXPECT_NEAR(X(), 2.45f, 1e-4f) << "set back to the touch";
        EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Right);
        EXPECT_EQ(StateNow(), static_cast<int>(State::Stand)) << "stopped, not grabbing";
        EXPECT_FALSE(IdlePending()) << "stopped, not arrived";
        EXPECT_TRUE(Inventory()->calls.empty()) << "the envelope's Create never ran";
        EXPECT_TRUE(P()->commandEnvelope) << "held until the next walk";
    }
}

// Guards against a walk stepping over a waypoint between two frames. Gate and character overlap
// along only 1.1 units, less than the 1.85 units a fast walk covers in one frame, so comparing
// positions at the ends of frames would not be enough.
TEST_F(PuppeteerTest, AFastWalkOrALongFrameCannotSkipAThinWaypoint) {
    struct Case {
        const char* name;
        float speed;
        float frame;
        bool command;  // walk to the crate (an envelope) rather than tap the floor
    };
    const Case cases[] = {
        {"fast walk", 0.009f, 1.0f / 60, false},  // 0.108 s for 12 units: 1.85 units a frame
        {"long frame", 0.05f, 0.5f, false},       // the whole walk in one frame
        {"long frame, held envelope", 0.05f, 0.5f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        files = {};
        scenes = {"Game"};
        SetUp();
        PlaceLayout layout = WithGates({{3, "Fence"}}, k.speed);
        layout.walls = {-14, 14};
        Build(layout);
        // The cap on a frame's time has to lie above the 0.5 s used here, or the long frame would
        // count for less and might not jump the gate.
        world->time.maximumDeltaTime = 1;
        Inventory()->calls.clear();
        if (k.command)
            P()->MoveByCommand([&] {
                CommandEvnelope e;
                e.coordinatesPuppet = {12, 0};
                CommandLocal create;
                create.command = Type::CommandLocal::Create;
                create.create = AssetNamed<Data::ConfigCollectible>("Key");
                e.commandLocal = {create};
                return e;
            }());
        else
            P()->Move({12, 0});
        // Eight frames outlast both kinds of walk: 0.133 s against 0.108 s for the fast one, 4 s
        // against 0.6 s for the others. The character would stand at 12 if the gate had been
        // skipped.
        for (int i = 0; i < 8; ++i) world->Frame(k.frame);
        EXPECT_NEAR(X(), 2.45f, 1e-4f);
        EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
        EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Right);
        EXPECT_TRUE(Inventory()->calls.empty());
        world.reset();
    }
}

TEST_F(PuppeteerTest, TheDistanceThresholdIsStrictOnItsOwn) {
    // At 2 s per unit even 0.1 would take 0.2 s: only the distance decides.
    struct Case {
        float offset;
        bool walks;
    };
    const Case cases[] = {{0.1f, false}, {-0.1f, false}, {0.11f, true}, {-0.11f, true}};
    PlaceLayout layout;
    layout.speed = 2;
    Build(layout);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.offset);
        // Starting from exactly 0 makes the distance equal to the offset itself. From another
        // position, rounding could push 0.1 to either side of the strict threshold.
        Hero().transform.localPosition.x = 0;
        P()->Move({k.offset, 0});
        EXPECT_EQ(StateNow(), static_cast<int>(k.walks ? State::Walk : State::Stand));
        Seconds(0.5f);
        EXPECT_NEAR(X(), k.walks ? k.offset : 0, 1e-5f);
    }
}

TEST_F(PuppeteerTest, ASecondTapElsewhereIsTimedByTheRemainingDistanceToTheNewDestination) {
    Build({});
    Tap(4);
    Seconds(1);
    float from = X();
    EXPECT_NEAR(from, 2, 3 * kFrameWalk);  // 1 s and the two frames of the tap in
    // Back to -2: 4 units from where it is, 2 s at the same pace.
    Tap(-2);
    EXPECT_EQ(Hero().transform.localScale.x, -1);
    // Read after the tap, so the frames the tap took do not count and the next second must cover 2
    // units closely.
    float start = X();
    Seconds(1);
    EXPECT_NEAR(start - X(), 2, 1e-3f);
    // The whole way from start takes (start + 2) * 0.5 s, of which 1 s has passed. With start near
    // 2 this waits about 0.9 s and checks just before the end.
    Seconds((start + 2) * 0.5f - 1 - 0.1f);
    EXPECT_GT(X(), -2);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
    Seconds(0.2f);
    EXPECT_NEAR(X(), -2, 1e-5f);
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
}

TEST_F(PuppeteerTest, ACommandWalkIsClampedAtTheWallAndTheEnvelopeTakesTheClampedPlace) {
    Build({});
    Inventory()->calls.clear();
    screenplay->Command(CrateEnvelope({9, 0}));  // beyond the right wall at 6
    ASSERT_TRUE(P()->commandEnvelope);
    // The clamping happens when the command is taken, not on arrival: the held destination is
    // already 6 before a single frame has passed.
    EXPECT_EQ(P()->commandEnvelope->coordinatesPuppet, Vector2(6, 0));
    EXPECT_FALSE(P()->commandEnvelope->movePuppet);
    Seconds(3.2f);
    EXPECT_EQ(X(), 6);
    EXPECT_EQ(Inventory()->calls, std::vector<std::string>{"Add Key highlighted"});
    EXPECT_EQ(P()->commandEnvelope->coordinatesPuppet, Vector2(6, 0));
}

TEST_F(PuppeteerTest, APlayerTapDuringACommandWalkMeansItsCommandsNeverRun) {
    Build({});
    Inventory()->calls.clear();
    Click({6, 0});  // the crate
    Seconds(1);
    Tap(3);
    EXPECT_FALSE(P()->commandEnvelope);
    // Long enough for the old walk to the crate as well as the new one, so the commands are shown
    // to be dropped, not delayed. An idle may also fall in this time, so the Stand state below
    // depends on the seeded delay.
    Seconds(5);
    EXPECT_EQ(X(), 3);
    EXPECT_TRUE(Inventory()->calls.empty());
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
}

TEST_F(PuppeteerTest, ACommandWalkWithoutACorridorChangesNothing) {
    Build({});
    Inventory()->calls.clear();
    Click({6, 0});  // the crate: a walk with its envelope
    Seconds(1);
    world->Destroy(P()->corridor->object());
    Frames(1);
    // The different name and the empty command list make it plain which envelope is held
    // afterwards: had this one replaced the crate's, the name would change and no key would be
    // added.
    CommandEvnelope other = CrateEnvelope({-9, 0});
    other.originName = "Elsewhere";
    other.commandLocal.clear();
    P()->MoveByCommand(other);  // dropped: no interval to clamp it into
    ASSERT_TRUE(P()->commandEnvelope);
    EXPECT_EQ(P()->commandEnvelope->originName, "Crate");
    EXPECT_EQ(P()->commandEnvelope->coordinatesPuppet, Vector2(6, 0));
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
    // A walk under way does not need the corridor any more, since its destination was clamped when
    // it began. With the 1 s before, this passes the 3 s to the crate, and the first envelope's
    // command still runs.
    Seconds(2.5f);
    EXPECT_EQ(X(), 6);
    EXPECT_EQ(Inventory()->calls, std::vector<std::string>{"Add Key highlighted"});
}

TEST_F(PuppeteerTest, ATargetTriggeredOnEntryWalksTheCharacterThere) {
    // The crate reports as the screen starts, before the controller's first activation.
    Asset("ConfigTarget", "Crate", R"("trigger": "Auto", "allowTurnBack": false,
        "commandLocal": [{"condition": "Step", "command": "Create", "create": "Key"}])");
    Build({});
    EXPECT_EQ(StateNow(), static_cast<int>(State::Walk));
    EXPECT_FALSE(IdlePending()) << "walking";
    Seconds(1.5f);
    EXPECT_NEAR(X(), 3, 2 * kFrameWalk) << "from where it was placed";
    Seconds(1.6f);
    EXPECT_EQ(X(), 6);
    // Only the last call is compared, because this test cannot clear the list between the start of
    // the game and the start of the walk.
    EXPECT_EQ(Inventory()->calls.back(), "Add Key highlighted");
    EXPECT_EQ(StateNow(), static_cast<int>(State::Grab));
}

TEST_F(PuppeteerTest, ASelfSteppingTargetIsStoppedWithAnErrorOnPlacesAndViews) {
    const std::string error =
        "Screenplay Command dropped: Target 'Loop' nests more than 32 envelopes (a command loop?)";
    for (bool place : {true, false}) {
        SCOPED_TRACE(place ? "place" : "view");
        Reset();
        // With a single step, one press finishes the target. Its Finish command steps it again,
        // which finishes it again, and so on until the limit on nested envelopes ends the chain.
        TargetSpec loop{"Loop", "Loop", {2, 0}, "", R"("steps": 1)"};  // finishes at once
        if (place) {
            PlaceLayout layout;
            layout.targets = {loop};
            Build(layout);
        } else {
            Asset("ConfigLevel", "Level1", R"("start": "Closet")");
            Asset("ConfigScreen", "Closet", R"("screen": "View")");
            Scene("Closet", ScreenSceneJson("Closet", {loop}));
            Start();
            ASSERT_EQ(CurrentName(), "Closet");
        }
        LogCapture log;
        Click({2, 0});
        Seconds(1.5f);
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error), std::vector<std::string>{error});
        if (place) {
            EXPECT_EQ(X(), 2);
        }
        // The game goes on.
        Frames(2);
        // Still one error after more frames: the chain was cut off for good and does not start
        // again by itself.
        EXPECT_EQ(log.Texts(Engine::LogLevel::Error).size(), 1u);
    }
}

TEST_F(PuppeteerTest, SeveralWaypointsCrossedInOneFrameStopAtTheNearest) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, std::string>> gates;  // the farther first in the tree
        bool navigates;
    };
    const Case cases[] = {
        {"nearer only stops", {{5, "ToShed"}, {3, "Fence"}}, false},
        {"nearer navigates", {{5, "Fence"}, {3, "ToShed"}}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        // At 0.05 s per unit a frame of 0.5 s covers 10 units, enough to cross the gates at 3 and
        // 5 together. Having the farther gate first in the tree means that picking the first one
        // found would give the wrong stop.
        PlaceLayout layout = WithGates(k.gates, 0.05f);
        layout.walls = {-14, 14};
        Build(layout);
        world->time.maximumDeltaTime = 1;
        P()->Move({12, 0});
        world->Frame(0.5f);  // the whole walk in one frame, through both gates
        world->Frame(0.5f);
        EXPECT_NEAR(X(), 2.45f, 1e-4f) << "at the nearer gate's touch";
        // Only the nearer waypoint may act. With the fence at 3 the navigation of the gate at 5
        // must not start, since the character never reached it.
        EXPECT_EQ(screenplay->NavigationInProgress, k.navigates);
        EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Right);
    }
}

TEST_F(PuppeteerTest, AWaypointMovingIntoAStandingCharacterDoesNotMoveIt) {
    PlaceLayout layout = Wide();
    layout.gates = {{9, "Fence"}};
    Build(layout);
    // Ends with the character's right side at 6.5, well short of the gate's left edge at 8.95, so
    // nothing has touched yet.
    P()->Move({6, 0});
    Seconds(3.2f);
    ASSERT_EQ(X(), 6);
    ASSERT_EQ(ScreenX(), -6);
    // The gate comes to the character: no walk went past it.
    world->FindFirst<Waypoint>()->object().parent()->transform.localPosition.x = 6;
    Frames(1);
    // The touch is still noted, but the position stays. The correction back to the edge, 5.45 for
    // this gate, belongs to walks that ran into a waypoint.
    EXPECT_EQ(P()->directionToWaypoint, Type::Direction::Right);
    EXPECT_EQ(X(), 6);
    EXPECT_EQ(ScreenX(), -6);
}

// Checks the translation on its own, without a walk. The placement of a waypoint is meant for the
// next screen, so it becomes the teleport coordinates and asks for no walk on this one.
TEST_F(PuppeteerTest, TheWaypointsEnvelopeComesFromItsConfiguration) {
    Build({});
    const auto* config = AssetNamed<Data::ConfigWaypoint>("ToShed");
    ASSERT_NE(config, nullptr);
    CommandEvnelope e = Puppeteer::WaypointEnvelope(*config);
    EXPECT_EQ(e.origin, CommandEvnelope::Origin::Waypoint);
    EXPECT_EQ(e.originName, "ToShed");
    EXPECT_EQ(e.conditionNow, Type::Condition::Finish);
    EXPECT_EQ(e.coordinatesTeleport, Vector2(5, -2));
    EXPECT_EQ(e.directionPuppet, Type::Direction::Left);
    ASSERT_EQ(e.commandSpecial.size(), 1u);
    EXPECT_EQ(e.commandSpecial[0].screen, "Shed");
    EXPECT_FALSE(e.movePuppet);
    EXPECT_TRUE(e.commandLocal.empty());
    EXPECT_TRUE(e.commandRemote.empty());
}

TEST_F(PuppeteerTest, AWalkScrollsToTheScaleRatioTimesTheScroll) {
    Build(Wide());
    Engine::Object& shell = world->CreateScene("Shell").CreateObject("SafeFrame");
    auto& frame = shell.AddComponent<SafeFrame>();
    for (const char* strip : {"Top", "Bottom"})
        shell.CreateChild(strip).AddComponent<Engine::SpriteRenderer>();
    world->Awaken(shell);
    Frames(1);
    frame.ScaleRatio = 0.8f;
    Frames(1);
    ASSERT_EQ(SafeFrame::CurrentInputDimensions().x, 16);
    P()->Move({6, 0});
    Seconds(1.5f);
    EXPECT_NEAR(ScreenX(), 0.8f * -3, 0.05f) << "in step";
    Seconds(1.7f);
    EXPECT_EQ(X(), 6);
    EXPECT_FLOAT_EQ(ScreenX(), 0.8f * -6);
}

TEST_F(PuppeteerTest, AFootstepWithoutConfigurationPlaysNothing) {
    Build({});
    Engine::Audio::Of(*world).ClearEvents();
    P()->Puppet->config = nullptr;
    P()->Puppet->Ani_Step();
    EXPECT_TRUE(Engine::Audio::Of(*world).Lines("Speaker/Character").empty());
}

TEST_F(PuppeteerTest, IdleComesAfterTheRandomDelayAndAnArrivalSchedulesTheNext) {
    Build({});
    EXPECT_TRUE(IdlePending());
    // The line comes once, 2 to 4 s in (seeded).
    int frames = 0;
    // The bound of 300 frames is 5 s, beyond the longest delay of 4 s. If no line ever comes, the
    // loop still ends and the upper limit below fails.
    while (!Voice() && frames < 300) {
        Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 2 * 60);
    EXPECT_LE(frames, 4 * 60 + 1);
    EXPECT_EQ(Voice(), AssetNamed<Engine::AudioClip>("hum"));
    EXPECT_EQ(StateNow(), static_cast<int>(State::Idle));
    EXPECT_FALSE(IdlePending());
    Seconds(1.1f);  // the idle animation ends with its event
    EXPECT_EQ(StateNow(), static_cast<int>(State::Stand));
    EXPECT_TRUE(IdlePending());

    Tap(2);
    EXPECT_FALSE(IdlePending());
    Seconds(1.1f);
    EXPECT_TRUE(IdlePending());
}

TEST_F(PuppeteerTest, ScrollFollowsTheSafeFramesScaleRatio) {
    Build(Wide());
    Engine::Object& shell = world->CreateScene("Shell").CreateObject("SafeFrame");
    auto& frame = shell.AddComponent<SafeFrame>();
    for (const char* strip : {"Top", "Bottom"})
        shell.CreateChild(strip).AddComponent<Engine::SpriteRenderer>();
    world->Awaken(shell);
    ASSERT_EQ(SafeFrame::SI, &frame);
    frame.ScaleRatio = 1;
    ScreenObject().transform.localPosition.x = -5;
    Frames(1);
    EXPECT_EQ(ScreenX(), -5) << "unchanged ratio";
    frame.ScaleRatio = 0.8f;
    Frames(1);
    EXPECT_FLOAT_EQ(ScreenX(), -4);
    Frames(1);
    EXPECT_FLOAT_EQ(ScreenX(), -4) << "once per change";
    frame.ScaleRatio = 0.9f;
    Frames(1);
    EXPECT_FLOAT_EQ(ScreenX(), -3.6f);
    EXPECT_FLOAT_EQ(P()->lastScaleRatio, 0.9f);
}

TEST_F(PuppeteerTest, ThePuppetTakesItsControllerAndSizeAndAMissingConfigIsReported) {
    Build({});
    EXPECT_EQ(P()->animator->controller, AssetNamed<Engine::AnimatorController>("HeroController"));
    EXPECT_EQ(P()->Puppet->puppeteer.Get(), P());

    files = {};
    scenes = {"Game"};
    world.reset();
    SetUp();
    Asset("ConfigScreen", "Meadow", R"("screen": "Place")");
    Scene("Meadow",
          R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Meadow"},
        {"type": "Puppeteer"}], "children": [{"name": "Hero", "components": [{"type": "Puppet"}]}]}]})");
    LogCapture log;
    Start();
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Config of Puppet 'Hero' is undefined!"});
    P()->Move({3, 0});  // speed 0 without configuration: arrives at once
    EXPECT_FALSE(IdlePending()) << "no idle without configuration";
}

}  // namespace

namespace {

TEST(CharacterContentCheckTest, ACharacterMissingItsPartsIsReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Place"]})");
    files.Add("assets/Hero.json", R"({"type": "ConfigPuppet", "name": "Hero"})");
    files.Add("assets/Meadow.json", R"({"type": "ConfigScreen", "name": "Meadow"})");
    files.Add("scenes/Place.json", R"({"objects": [
        {"name": "Screen", "components": [{"type": "Screen", "config": "Meadow"}, {"type": "Puppeteer"}],
         "children": [{"name": "Hero", "components": [{"type": "Puppet", "config": "Hero"}]},
                      {"name": "Gate", "components": [{"type": "Waypoint"}, {"type": "BoxCollider2D"}]}]},
        {"name": "Lonely", "components": [{"type": "Puppeteer"}]},
        {"name": "Orphan", "components": [{"type": "Puppet"}, {"type": "Animator"}, {"type": "BoxCollider2D"}]}]})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    Engine::World world(content.get());
    Engine::Scene& scene = world.CreateScene("check");
    content->BuildScene("Place", scene);
    LogCapture log;
    EXPECT_EQ(Game::CheckSceneCharacter(scene, "scenes/Place.json"), 9);
    const std::string at = "scenes/Place.json: object '";
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            at + "Screen/Hero', component Puppet, field 'config': the configuration 'Hero' gives "
                 "no animator controller (puppet)",
            at + "Screen/Hero', component Puppet, field 'config': there is no Animator on its "
                 "object",
            at + "Screen/Hero', component Puppet, field 'config': there is no BoxCollider2D on its "
                 "object: waypoints cannot stop it",
            at + "Screen/Gate', component Waypoint, field 'config': the waypoint has no "
                 "configuration",
            at + "Screen/Gate', component Waypoint, field '': there is no trigger collider on its "
                 "object: the character walks past it",
            at + "Lonely', component Puppeteer, field '': there is no Puppet among its children",
            at + "Lonely', component Puppeteer, field '': there is no Screen on its object",
            at + "Orphan', component Puppet, field 'config': the character has no configuration",
            at + "Orphan', component Puppet, field 'config': there is no Puppeteer at or above it",
        }));
}

}  // namespace
