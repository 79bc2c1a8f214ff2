#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/base/random.h"
#include "engine/core/camera.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/microgame/catchhidden/catch_hidden.h"
#include "game/services/speaker.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
using Engine::Vector2;
namespace CH = Game::MicroGame::CatchHidden;

namespace {

// A heap from (-3, -2) to (3, 1) with two spots, a hand with a circle of 0.3
// and a duck with a trigger circle of 0.4, all beneath the target at the origin;
// a stick (a circle) and a plank (a polygon) lie far away for the contact cases.
std::string GameJson(const std::string& spots = R"([
      {"name": "SpotA", "position": [-2, -1], "components": [{"type": "Game.MicroGame.CatchHidden.AreaHideout"},
        {"type": "SpriteRenderer"}]},
      {"name": "SpotB", "position": [2, -1], "components": [{"type": "Game.MicroGame.CatchHidden.AreaHideout"}]}])") {
    // The spots text becomes the heap's whole "children" value, so it has to be a JSON array; "[]"
    // gives a heap without markers. The heap sits at the origin, which makes the marker positions
    // world positions too. The hand's and the duck's circles touch once their centres are closer
    // than 0.3 + 0.4 = 0.7, and the distances used in the tests rest on that.
    return R"({"name": "Catch", "components": [{"type": "Game.MicroGame.CatchHidden.CatchHidden",
        "handlerOut": "hand-out", "handlerIn": "hand-in", "soundGrab": "grab", "soundArea": "rustle",
        "soundSolved": "solved", "handlerBoundary": {"left": -5, "right": 5, "top": 3, "bottom": -3}}],
      "children": [
        {"name": "Heap", "components": [{"type": "Game.MicroGame.CatchHidden.Area"}, {"type": "SpriteRenderer"},
          {"type": "PolygonCollider2D", "isTrigger": true, "points": [[-3, -2], [3, -2], [3, 1], [-3, 1]]}],
          "children": )" +
           spots + R"(},
        {"name": "Hand", "components": [{"type": "Game.MicroGame.CatchHidden.Handler"}, {"type": "SpriteRenderer"},
          {"type": "PolygonCollider2D", "points": [[-0.4, -0.4], [0.4, -0.4], [0.4, 0.4], [-0.4, 0.4]]},
          {"type": "CircleCollider2D", "radius": 0.3}]},
        {"name": "Duck", "components": [{"type": "Game.MicroGame.CatchHidden.Hideout"}, {"type": "SpriteRenderer"},
          {"type": "PolygonCollider2D", "points": [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]]},
          {"type": "CircleCollider2D", "radius": 0.4, "isTrigger": true}]},
        {"name": "Stick", "position": [20, 20], "components": [{"type": "CircleCollider2D", "radius": 0.2}]},
        {"name": "Plank", "position": [-20, 20], "components": [{"type": "PolygonCollider2D",
          "points": [[-0.2, -0.2], [0.2, -0.2], [0.2, 0.2], [-0.2, 0.2]]}]}]})";
}

// The helpers look objects up anew at each call instead of keeping pointers, so they stay valid
// after Leave and Return or after a Reset followed by Begin.
class CatchHiddenTest : public MicroGameFixture {
  protected:
    // The seed is set before the game starts because the hiding spot is drawn while the game is
    // being created. Clips and sprites are registered first as well, since the game's JSON refers
    // to them by name. The closing Sounds() empties the record, so a test sees just its own
    // sounds.
    void Begin(uint64_t seed = 1, const std::string& game = GameJson()) {
        Engine::Random::Seed(seed);
        Clip("grab");
        Clip("rustle", 2000);
        Clip("solved");
        Asset("Sprite", "hand-out", R"("texture": "hand-out")");
        Asset("Sprite", "hand-in", R"("texture": "hand-in")");
        StartGame(game);
        Engine::Audio::Of(*world).recording = true;
        Sounds();
    }
    // Back to no world, for the next case of a table.
    void Reset() {
        // The world is dropped before the content its objects were built from. The file source,
        // scene list and screenplay are then set anew, so the next Begin does not add to what the
        // last case registered.
        world.reset();
        content.reset();
        files = Engine::MemorySource();
        scenes = {"Game"};
        screenplay = nullptr;
    }
    CH::CatchHidden* Game() { return GameOf<CH::CatchHidden>(); }
    CH::Mode Mode() { return Game()->stateCustom.mode; }
    // A missing name fails the test but does not stop it, so the game's own object is returned to
    // keep the reference valid for the caller.
    Engine::Object& Named(const char* name) {
        Engine::Object* found = Below(Game()->object(), name);
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : Game()->object();
    }
    // Searches depth first, starting with the object itself, and returns the first match, or null
    // when the name is nowhere below. This is how the markers inside the heap are found as well as
    // the game's direct children.
    static Engine::Object* Below(Engine::Object& o, const std::string& name) {
        if (o.name == name) return &o;
        for (auto& child : o.children())
            if (Engine::Object* found = Below(*child, name)) return found;
        return nullptr;
    }
    Vector2 Hand() { return Game()->handler->Current(); }
    Vector2 Local(const char* name) { return Named(name).transform.localPosition.xy(); }
    // Tells whether the object's circle or polygon collider is enabled; an object without that
    // collider counts as off. The cast gives both branches a common pointer type, as the two
    // collider classes do not convert to each other.
    bool On(const char* object, bool circle) {
        auto& o = Named(object);
        Engine::Component* c =
            circle ? static_cast<Engine::Component*>(o.GetComponent<Engine::CircleCollider2D>())
                   : o.GetComponent<Engine::PolygonCollider2D>();
        return c && c->enabled;
    }
    // The object must have a SpriteRenderer, as the pointer is used unchecked; SpotB, Stick and
    // Plank have none.
    bool Shown(const char* object) {
        return Named(object).GetComponent<Engine::SpriteRenderer>()->enabled;
    }
    // Reads the volume the track's source has right now. The recorded Play line shows just the
    // starting volume of 0, so later fades have to be measured here.
    float RustleVolume() {
        auto* track = Find<Game::Speaker>()->track(Game::Type::Mix::MicroGame);
        return track->source->volume;
    }
    // Feeds the new position without running a frame, so the caller has to run one before the game
    // can react.
    void Pointer(Vector2 at) { world->input.FeedMouseMove(Engine::WorldToScreen(*world, at)); }
    // The button stays held after this returns, until Up is called, so MoveTo calls in between act
    // as one drag.
    void Down(Vector2 at) {
        Pointer(at);
        world->input.FeedMouseButton(true);
        Frames(1);
    }
    void Up() {
        world->input.FeedMouseButton(false);
        Frames(1);
    }
    // Moves the held pointer to `to` in `steps` frames.
    void MoveTo(Vector2 to, int steps = 6) {
        // The path starts from where the pointer is now, not from the hand, which may have been
        // stopped at the boundary. Going from (0, 2.5) to (0, 2) in 6 steps moves the pointer by
        // about 0.083 a frame, and the last step lands on `to`.
        Vector2 from = Engine::ScreenToWorld(*world, world->input.mousePosition());
        for (int i = 1; i <= steps; ++i) {
            Pointer(from + (to - from) * (static_cast<float>(i) / steps));
            Frames(1);
        }
    }
    // Starts the game with the pointer resting at `at`.
    void PlayAt(Vector2 at) {
        // The pointer is placed and a frame run before the target is pressed, because the hand
        // takes its starting place from the pointer at that moment.
        Pointer(at);
        Frames(1);
        PressTarget();
    }
    Vector2 Spot() { return Game()->stateCustom.positionHideout; }
    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Exact comparison is enough here, as these coordinates have exact float values and the game takes
// them over unchanged.
bool IsSpot(Vector2 p) { return p == Vector2{-2, -1} || p == Vector2{2, -1}; }

TEST_F(CatchHiddenTest, CreatedIdleWithASpotDrawnFromTheMarkers) {
    Begin();
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Mode(), CH::Mode::Initialised);
    EXPECT_TRUE(IsSpot(Spot()));
    EXPECT_FALSE(Shown("Hand") || On("Hand", false) || On("Hand", true));
    EXPECT_FALSE(Shown("Duck") || On("Duck", false) || On("Duck", true));
    EXPECT_TRUE(Shown("Heap"));
    EXPECT_FALSE(Shown("SpotA")) << "the markers are seen only while authoring";
    EXPECT_EQ(Named("Hand").GetComponent<Engine::SpriteRenderer>()->sprite,
              AssetNamed<Engine::Sprite>("hand-out"));
    // Compares the whole string, which pins the order of the keys and the number format as well as
    // the values. The spot depends on the seed, so the expected text is picked by the sign of its
    // x.
    EXPECT_EQ(
        Game()->GetStateCustom(),
        "{\"mode\":1,\"positionHandler\":{\"x\":0.0,\"y\":0.0},\"positionHideout\":" +
            std::string(Spot().x < 0 ? "{\"x\":-2.0,\"y\":-1.0}}" : "{\"x\":2.0,\"y\":-1.0}}"));
    Leave();
    EXPECT_EQ(SavedCustom().substr(0, 9), "{\"mode\":1") << "a first visit saves the idle game";
}

TEST_F(CatchHiddenTest, EverySpotCanBeDrawn) {
    // Uniform over the markers: over a run of seeds both spots come up.
    int left = 0, right = 0;
    // The seeds are fixed, so the outcome is the same on each run. Each seed needs its own world
    // because the spot is drawn at creation.
    for (uint64_t seed = 0; seed < 16; ++seed) {
        Begin(seed);
        (Spot().x < 0 ? left : right)++;
        EXPECT_TRUE(IsSpot(Spot()));
        Reset();
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(CatchHiddenTest, PlayPutsTheHandUnderThePointerAndStartsASilentRustle) {
    Begin();
    PlayAt({1, 0.5f});
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
    EXPECT_NEAR(Hand().x, 1, 1e-4);
    EXPECT_NEAR(Hand().y, 0.5f, 1e-4);
    EXPECT_EQ(Local("Duck"), Spot());
    EXPECT_TRUE(Shown("Hand") && On("Hand", false) && On("Hand", true));
    EXPECT_FALSE(Shown("Duck") || On("Duck", false));
    EXPECT_TRUE(On("Duck", true)) << "the hidden duck can be touched, not seen";
    EXPECT_TRUE(Contains(Sounds(), "Play Speaker/MicroGame rustle loop=True volume=0 pitch=1"));

    Leave();
    Return();
    PlayAt({4, 2});  // a started target: a success report, not a second start
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
}

TEST_F(CatchHiddenTest, PlayWithThePointerOutsideTheBoundaryKeepsTheHandOnItsEdge) {
    Begin();
    // Each axis is limited by itself: x 7.5 comes back to the right edge at 5, and y -4 to the
    // bottom edge at -3.
    PlayAt({7.5f, -4});
    EXPECT_NEAR(Hand().x, 5, 1e-4);
    EXPECT_NEAR(Hand().y, -3, 1e-4);
}

TEST_F(CatchHiddenTest, PressingTheHandGrabsWithASoundEvenWithoutADrag) {
    Begin();
    PlayAt({0, 2});
    Sounds();
    Down({0, 2});
    Up();
    EXPECT_TRUE(Contains(Sounds(), "OneShot Speaker/MicroGame grab"));
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
    Down({4, 2});  // beside the hand: no grab, no drag
    Up();
    EXPECT_FALSE(Contains(Sounds(), "grab"));
    EXPECT_FALSE(Game()->HandlerDragging);
}

TEST_F(CatchHiddenTest, DraggingInsideTheHeapShakesAndRustlesAndStillnessSilences) {
    Begin(1);
    PlayAt({0, 2.5f});  // above the heap
    Down({0, 2.5f});
    // At y = 2 the lowest point of the hand's circle is 1.7, still above the heap's top edge at 1,
    // so this drag moves the hand without entering the heap.
    MoveTo({0, 2});
    EXPECT_TRUE(Game()->HandlerDragging);
    EXPECT_FALSE(Game()->area->HandlerInArea);
    EXPECT_EQ(Local("Heap"), Vector2()) << "outside the heap nothing shakes";
    EXPECT_EQ(RustleVolume(), 0);

    MoveTo({0, 0.5f});  // in the heap, away from both spots
    EXPECT_TRUE(Game()->area->HandlerInArea);
    EXPECT_EQ(Named("Hand").GetComponent<Engine::SpriteRenderer>()->sprite,
              AssetNamed<Engine::Sprite>("hand-in"));
    for (int i = 0; i < 40; ++i) {  // wander about inside
        // The x values swing within -2.5 and 2.5, for example 0, then about 1.61, then about 2.46.
        // With y kept at 0.5 the hand stays at least 1.5 from either spot, more than the 0.7
        // needed for a touch, so the wandering cannot end the game.
        MoveTo({std::sin(i * 0.7f) * 2.5f, 0.5f}, 1);
        Vector2 offset = Local("Heap");
        // The heap may shift by up to 0.1 on each axis; the small extra allows for float rounding.
        ASSERT_LE(std::fabs(offset.x), 0.1f + 1e-5f);
        ASSERT_LE(std::fabs(offset.y), 0.1f + 1e-5f);
    }
    EXPECT_NE(Local("Heap"), Vector2()) << "the heap jitters";
    EXPECT_GT(RustleVolume(), 0.9f);

    Frames(18);  // held still: silent within 0.3 s
    EXPECT_EQ(RustleVolume(), 0);
    // Once the hand rests, the heap stays at its last offset instead of going back to the origin.
    // The return to the origin is checked where the game is solved.
    Vector2 still = Local("Heap");
    Frames(5);
    EXPECT_EQ(Local("Heap"), still);
    MoveTo({1, 0.2f}, 18);
    EXPECT_GT(RustleVolume(), 0.9f) << "moving again brings it back";
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);

    MoveTo({0, 2.5f});  // out of the heap: the hand's picture and the rustle follow
    EXPECT_FALSE(Game()->area->HandlerInArea);
    EXPECT_EQ(Named("Hand").GetComponent<Engine::SpriteRenderer>()->sprite,
              AssetNamed<Engine::Sprite>("hand-out"));
    Frames(18);
    EXPECT_EQ(RustleVolume(), 0);
    Up();
}

TEST_F(CatchHiddenTest, DraggingBeyondTheBoundaryKeepsTheHandOnItsEdge) {
    Begin();
    PlayAt({0, 2});
    Down({0, 2});
    // The rows run in order within a single drag, so each starts where the last one left the
    // pointer. The last row lies inside the boundary and shows that the hand meets the pointer
    // again after having been held at an edge.
    const struct {
        Vector2 to, at;
    } cases[] = {{{9, 2}, {5, 2}}, {{-9, -8}, {-5, -3}}, {{0, 7}, {0, 3}}, {{4, 1}, {4, 1}}};
    for (auto& c : cases) {
        MoveTo(c.to);
        EXPECT_NEAR(Hand().x, c.at.x, 1e-4) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(Hand().y, c.at.y, 1e-4) << c.to.x << "," << c.to.y;
    }
    Up();
}

TEST_F(CatchHiddenTest, ATouchWithoutADragDoesNotSolveTheNextDraggedOneDoes) {
    Begin();
    Vector2 spot = Spot();
    // This contact begins while nothing is being dragged. Finding the duck takes a contact that
    // begins during a drag, so neither this touch nor the press that follows solves the game.
    PlayAt(spot);  // the hand appears on the duck
    Frames(3);
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
    Down(spot);  // dragging, but the touch goes on: it does not begin again
    Frames(2);
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
    // 1.5 is more than the circles' reach of 0.7, so the touch ends here and the way back makes a
    // new one.
    MoveTo(spot + Vector2{0, 1.5f});
    Sounds();
    MoveTo(spot);
    EXPECT_EQ(Mode(), CH::Mode::Solved);
    auto sounds = Sounds();
    EXPECT_TRUE(Contains(sounds, "Stop Speaker/MicroGame"));
    EXPECT_TRUE(Contains(sounds, "OneShot Speaker/MicroGame solved"));
    EXPECT_EQ(Local("Heap"), Vector2()) << "the heap rests";
    EXPECT_FALSE(Shown("Hand") || On("Hand", true) || On("Hand", false));
    EXPECT_TRUE(Shown("Duck") && On("Duck", false));
    EXPECT_FALSE(On("Duck", true));
    EXPECT_FALSE(Game()->area->HandlerInArea) << "the hand's circle went off, so its contact ended";
    Up();
    EXPECT_TRUE(Reports().empty()) << "found, not yet tapped";

    // Finding the duck is not yet a success: the Finish report comes from tapping it, which also
    // moves the mode from Solved to Finished and hides the duck.
    Click(spot);  // the duck
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    EXPECT_EQ(Mode(), CH::Mode::Finished);
    EXPECT_EQ(SavedCustom().substr(0, 9), "{\"mode\":4")
        << "the state the Finish command records is finished";
    EXPECT_FALSE(Shown("Duck") || On("Duck", false) || Shown("Hand"));
    Click(spot);
    EXPECT_TRUE(Reports().empty()) << "finished: one Finish only";
}

TEST_F(CatchHiddenTest, AnyCircleFindsTheDuckDuringADragButNoPolygon) {
    // The first two rows each differ from the solving row in one point, the collider's shape or
    // the drag, so both conditions are shown to matter.
    const struct {
        const char* mover;
        bool dragging;
        bool solves;
    } cases[] = {{"Plank", true, false}, {"Stick", false, false}, {"Stick", true, true}};
    for (auto& c : cases) {
        Begin();
        PlayAt({0, 2.5f});
        if (c.dragging) Down({0, 2.5f});
        Frames(1);
        // The mover is put straight onto the duck, and the frames after it let the contact be
        // noticed. The hand stays at (0, 2.5), about 4 from either spot, so it cannot be what
        // finds the duck.
        Named(c.mover).transform.localPosition = {Spot().x, Spot().y, 0};
        Frames(2);
        EXPECT_EQ(Mode() == CH::Mode::Solved, c.solves)
            << c.mover << (c.dragging ? " while dragging" : "");
        if (c.dragging) Up();
        Reset();
    }
}

TEST_F(CatchHiddenTest, LeavingMidGameKeepsSpotHandAndModeAndRestartsTheSilentRustle) {
    Begin();
    PlayAt({0, 2.5f});
    Down({0, 2.5f});
    MoveTo({-7, 4});  // held at the boundary's corner, (-5, 3)
    Up();
    Vector2 spot = Spot();
    Leave();
    std::string saved = SavedCustom();
    EXPECT_EQ(saved,
              "{\"mode\":2,\"positionHandler\":{\"x\":-5.0,\"y\":3.0},\"positionHideout\":" +
                  std::string(spot.x < 0 ? "{\"x\":-2.0,\"y\":-1.0}}" : "{\"x\":2.0,\"y\":-1.0}}"));
    // Dropped here so that the Play line looked for below can come just from restoring the game,
    // not from the first start.
    Sounds();
    Return();
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
    EXPECT_EQ(Spot(), spot);
    EXPECT_EQ(Local("Duck"), spot);
    EXPECT_EQ(Local("Hand"), (Vector2{-5, 3}));
    EXPECT_TRUE(Shown("Hand") && On("Duck", true));
    EXPECT_TRUE(Contains(Sounds(), "Play Speaker/MicroGame rustle loop=True volume=0 pitch=1"));
    // Saving the restored game gives the same text again, so a round trip loses nothing.
    EXPECT_EQ(Game()->GetStateCustom(), saved);

    Down({-5, 3});  // and it plays on
    // The pointer first goes to a point above the spot and then down, so the hand's circle meets
    // the duck during this new drag.
    MoveTo(spot + Vector2{0, 1.5f});
    MoveTo(spot);
    EXPECT_EQ(Mode(), CH::Mode::Solved);
    Up();
}

TEST_F(CatchHiddenTest, RestoredSolvedWaitsForTheTapAndRestoredFinishedStaysDone) {
    Begin();
    Vector2 spot = Spot();
    PlayAt({0, 2.5f});
    Down({0, 2.5f});
    MoveTo(spot);
    Up();
    ASSERT_EQ(Mode(), CH::Mode::Solved);
    Leave();
    // The solving sound from before leaving is dropped, or the check that restoring is silent
    // would find it.
    Sounds();
    Return();
    EXPECT_EQ(Mode(), CH::Mode::Solved);
    EXPECT_TRUE(Shown("Duck") && On("Duck", false));
    EXPECT_FALSE(Shown("Hand"));
    EXPECT_FALSE(Contains(Sounds(), "solved")) << "restoring does not celebrate again";
    Click(spot);
    EXPECT_EQ(Reports(), std::vector<std::string>{"Finish"});
    Leave();
    Return();
    EXPECT_EQ(Mode(), CH::Mode::Finished);
    EXPECT_FALSE(Shown("Duck") || On("Duck", false) || Shown("Hand"));
    Click(spot);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CatchHiddenTest, AStringWithOtherOrderAndExtrasRestoresTheSameGame) {
    Begin();
    PressTarget();
    Leave();
    // The saved text is replaced between Leave and Return, so the restore reads this one. Values
    // are found by key: the order does not matter, the unknown "extra" is passed over, and whole
    // numbers serve as coordinates.
    Saved("Room")->stateTarget.Find("Game")->stateCustom =
        R"({"positionHideout":{"y":-1,"x":2},"extra":[1],"positionHandler":{"y":1.5,"x":0.5},"mode":2})";
    Return();
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
    EXPECT_EQ(Local("Duck"), (Vector2{2, -1}));
    EXPECT_EQ(Local("Hand"), (Vector2{0.5f, 1.5f}));
}

TEST_F(CatchHiddenTest, BadSavedStringsAreReportedAndTheGameStartsAfreshInPlay) {
    // The valid modes run from 1 to 4, so 5, -1 and 0 are refused, and a missing mode is read as 0
    // and refused likewise. 1e39 is valid JSON but larger than a float can hold, about 3.4e38.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"{\"mode\":", "not JSON"},
        {"[2]", "not a JSON object"},
        {R"({"mode":"Gameplay"})", "'mode' is not a whole number"},
        {R"({"mode":5})", "'mode' is 5, not a mode of this game"},
        {R"({"mode":-1})", "'mode' is -1, not a mode of this game"},
        {R"({"mode":0})", "'mode' is 0, not a mode of this game"},
        {R"({"positionHideout":{"x":1}})", "'mode' is 0, not a mode of this game"},
        {R"({"mode":2,"positionHandler":[0,0]})", "'positionHandler' is not an object"},
        {R"({"mode":2,"positionHandler":{"x":"left"}})", "'positionHandler.x' is not a number"},
        {R"({"mode":2,"positionHandler":{"x":1e39,"y":0}})", "'positionHandler.x' is out of range"},
        {R"({"mode":3,"positionHideout":{"x":0,"y":-5000}})",
         "'positionHideout' lies too far away"},
    };
    for (auto& c : cases) {
        Begin();
        PressTarget();
        Leave();
        Saved("Room")->stateTarget.Find("Game")->stateCustom = c.text;
        // Capturing starts after Leave, so the message has to come from the restore itself.
        LogCapture log;
        Return();
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Game' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"))
            << c.text;
        EXPECT_EQ(Mode(), CH::Mode::Gameplay)
            << c.text << ": the target was started, so the game plays";
        EXPECT_TRUE(IsSpot(Spot())) << c.text;
        EXPECT_EQ(Local("Duck"), Spot()) << c.text;
        Reset();
    }
}

TEST_F(CatchHiddenTest, AnEmptyStringLeavesTheGameAsCreated) {
    Begin();
    Game()->SetStateCustom("");
    EXPECT_EQ(Mode(), CH::Mode::Initialised);
}

TEST_F(CatchHiddenTest, AHeapWithoutSpotsWarnsAndStillPlays) {
    // The capture has to exist before Begin, because the warning is logged while the game is being
    // created.
    LogCapture log;
    Begin(1, GameJson("[]"));
    EXPECT_TRUE(log.Has("CatchHidden 'Game' Area contains no HideoutArea"));
    // Without markers there is nothing to draw from, so the spot stays at the origin. The hand
    // starts 2.5 above it, clear of the duck.
    EXPECT_EQ(Spot(), Vector2());
    PlayAt({0, 2.5f});
    EXPECT_EQ(Mode(), CH::Mode::Gameplay);
}

}  // namespace
