// The walking character's controller, on the object of a place's Screen.
//
// It reads taps on empty ground, clamps each destination into the screen's
// corridor and walks the character (the Puppet, a child of the screen object)
// there at the configured pace, scrolling a wide screen along so that the
// character stays in view. A walk ordered by a command envelope (a target
// pressed on a place) hands the envelope back to the Screenplay on arrival, so
// that its commands run only then. A waypoint touched on the way stops the walk
// at the touch and sends the waypoint's commands instead. Standing, the
// character idles after a random delay.
//
// Walks are linear tweens of the character's local x (and of the screen's, for
// scrolling); they end in Stand, told after the contact pass that follows the
// last step (Physics2D::AfterNextContacts), so a waypoint reached on that step
// wins over the arrival. The animator's integer parameter "State" carries
// AnimationState; the animation events come back through the Puppet.
//
// PlacePuppet, MoveByCommand, GetCoordinatesInCorridor and TurnBack are what
// the Screen and the Screenplay use; they are virtual so that runtime tests can
// put a stand-in in the character's place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/animation/animator.h"
#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "game/character/puppet.h"
#include "game/character/waypoint.h"
#include "game/core/commands.h"
#include "game/core/links.h"
#include "game/data/types.h"
#include "game/services/user_input.h"

namespace Game {

class Puppet;
class Screen;
namespace Module {
class Corridor;
}

class Puppeteer : public IPuppeteer {
  public:
    static constexpr std::string_view kTypeName = "Game.Puppeteer";

    // Written to the animator's integer parameter "State".
    enum class AnimationState : int32_t { Stand = 0, Walk = 1, Grab = 2, Back = 3, Idle = 4 };

    Engine::Ref<Game::Puppet> Puppet;  // among the screen object's children
    std::unique_ptr<UserInput> userInput;
    Engine::Ref<Game::Screen> screen;        // on the same object
    Engine::Ref<Engine::Animator> animator;  // on the Puppet's object
    Type::Direction directionToWaypoint = Type::Direction::None;
    // The envelope of a walk a command ordered; none for the player's walks.
    std::optional<CommandEvnelope> commandEnvelope;
    Engine::Ref<Module::Corridor> corridor;
    float lastScaleRatio = 1;
    float walkDistanceThreshold = 0.1f;  // world units
    float walkDurationThreshold = 0.1f;  // seconds

    template <typename F>
    static void Fields(F&) {}  // nothing authored: it finds its parts

    void Awake() override;
    void Start() override;
    void Update() override;

    // The operations the core orders (game/core/links.h says what each does).
    void PlacePuppet(Engine::Vector2 coordinatesPuppet, Type::Direction direction) override;
    void MoveByCommand(const CommandEvnelope& envelope) override;
    std::optional<Engine::Vector2> GetCoordinatesInCorridor(Engine::Vector2 coordinates) override;
    void TurnBack() override;

    // The character touched a waypoint lying on `obstacleDirection`'s side.
    // `overshoot` is how far (world units) it went on past the touch in the
    // frame; a walk in progress is set back by that, so it ends at the touch.
    // Told from a contact pass, only the pass's first waypoint counts.
    void WaypointTriggerEnter(Type::Direction obstacleDirection,
                              const Data::ConfigWaypoint* configWaypoint,
                              Engine::Vector2 overshoot = {});
    // What a waypoint sends: its special commands, condition Finish, and the
    // character's placement on the screen they lead to.
    static CommandEvnelope WaypointEnvelope(const Data::ConfigWaypoint& configWaypoint);
    void GrabComplete();
    void IdleComplete();

    void StartIdle();
    void Idle();
    void Stand();
    // x and y in the screen object's local space; y is not used.
    void Move(Engine::Vector2 coordinates);
    float TrimScreenX(float x) const;
    float GetDurationX(Engine::Vector2 next, Engine::Vector2 current) const;
    void SetDirectionToPuppet(Type::Direction direction);
    void ChangeAnimationState(AnimationState state);
    // The state last written, kept for an animator that gets its controller later.
    AnimationState CurrentAnimationState() const { return animationState_; }
    static bool HasCreateCommand(const CommandEvnelope& envelope);
    void UserInputDetection();

  private:
    // Back to standing, with the idle wait started afresh.
    void StandIdle();
    const Data::ConfigPuppet& Config() const;
    float ScreenWidth() const;
    // The walk in progress, so that a stop at a waypoint can put the scroll
    // where it was when the character was there; none once it arrived, stood,
    // was stopped or placed.
    struct Walk {
        float from = 0, to = 0;              // character's local x
        float screenFrom = 0, screenTo = 0;  // screen's local x
        bool scrolls = false;
    };
    std::optional<Walk> walk_;
    AnimationState animationState_ = AnimationState::Stand;
    int walkId_ = 0;  // a newer walk or a stop outdates an arrival on its way
    // The contact pass in which a waypoint last stopped the character.
    std::optional<uint64_t> stoppedInPass_;
};

}  // namespace Game
