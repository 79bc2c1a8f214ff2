#include "game/character/puppeteer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/tween/tween.h"
#include "game/character/puppet.h"
#include "game/character/waypoint.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/module/corridor.h"
#include "game/services/safe_frame.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Tweens;
using Engine::Vector2;

namespace {
constexpr std::string_view kIdle = "Idle";
}  // namespace

// ---- Puppeteer

void Puppeteer::Awake() {
    userInput = std::make_unique<UserInput>(world());
    screen = GetComponent<Game::Screen>();
    Puppet = GetComponentInChildren<Game::Puppet>(true);
    if (Puppet) animator = Puppet->GetComponent<Engine::Animator>();
    if (!Puppet) Log::Warning("Puppeteer '{0}' has no Puppet among its children", object().name);
}

void Puppeteer::Start() {
    corridor = world().FindFirst<Module::Corridor>();
    // A target triggered on the screen's entry may have started a walk already.
    if (!walk_) StartIdle();
}

void Puppeteer::Update() {
    UserInputDetection();
    // Scroll follow: the screen's offset takes the safe frame's new scale.
    float r = SafeFrame::CurrentScaleRatio();
    if (r != lastScaleRatio) {
        lastScaleRatio = r;
        Engine::Vector3& p = object().transform.localPosition;
        p.x *= r;
    }
}

const Data::ConfigPuppet& Puppeteer::Config() const {
    static const Data::ConfigPuppet defaults;
    return Puppet && Puppet->config ? *Puppet->config : defaults;
}

float Puppeteer::ScreenWidth() const {
    const Data::ConfigScreen* config = screen ? screen->config : nullptr;
    return config ? config->dimensions.x : Data::ConfigScreen{}.dimensions.x;
}

void Puppeteer::UserInputDetection() {
    Vector2 p;
    if (!userInput || !userInput->PressNoColliders(p)) return;
    commandEnvelope.reset();
    Vector2 local = object().InverseTransformPoint(p);
    if (auto at = GetCoordinatesInCorridor(local)) Move(*at);
}

std::optional<Vector2> Puppeteer::GetCoordinatesInCorridor(Vector2 coordinates) {
    // A walk may be asked for before this component's first activation (a target
    // triggered on the screen's entry): the corridor is looked for then.
    if (!corridor) corridor = world().FindFirst<Module::Corridor>();
    Module::Corridor* c = corridor.Get();
    std::optional<Interval> interval = c ? c->GetInterval() : std::nullopt;
    if (!interval) return std::nullopt;
    // Not std::clamp: a pair authored the wrong way round (min > max) keeps this rule.
    if (coordinates.x < interval->min)
        coordinates.x = interval->min;
    else if (coordinates.x > interval->max)
        coordinates.x = interval->max;
    return coordinates;
}

float Puppeteer::TrimScreenX(float x) const {
    float half = SafeFrame::CurrentInputDimensions().x / 2;
    float limit = ScreenWidth() / 2 - half;
    if (x < -limit) x = -limit;
    if (x > limit) x = limit;
    return x;
}

float Puppeteer::GetDurationX(Vector2 next, Vector2 current) const {
    return std::abs(current.x - next.x) * Config().speed;
}

void Puppeteer::SetDirectionToPuppet(Type::Direction direction) {
    if (!Puppet) return;
    float size = Config().size;
    Engine::Vector3& s = Puppet->object().transform.localScale;
    s.x = direction == Type::Direction::Right ? size : -size;
    s.y = size;
}

void Puppeteer::ChangeAnimationState(AnimationState state) {
    animationState_ = state;
    if (Engine::Animator* a = animator.Get()) a->SetInteger("State", static_cast<int>(state));
}

bool Puppeteer::HasCreateCommand(const CommandEvnelope& envelope) {
    return std::any_of(
        envelope.commandLocal.begin(), envelope.commandLocal.end(),
        [](const CommandLocal& c) { return c.command == Type::CommandLocal::Create; });
}

void Puppeteer::Move(Vector2 coordinates) {
    Screenplay* sp = Screenplay::SI;
    if (sp && sp->NavigationInProgress) return;
    ++walkId_;
    if (!Puppet) {
        Stand();  // nothing to walk: arrived
        return;
    }
    float r = SafeFrame::CurrentScaleRatio();
    float view = SafeFrame::CurrentInputDimensions().x;
    Engine::Object& character = Puppet->object();
    Tweens::Kill(character, false);
    Tweens::Kill(object(), false);
    Vector2 current = character.transform.localPosition.xy();
    Vector2 destination{coordinates.x, current.y};
    float scroll = -TrimScreenX(coordinates.x);
    Type::Direction dir =
        coordinates.x < current.x ? Type::Direction::Left : Type::Direction::Right;
    if (sp) sp->Teleport.direction = dir;
    // After a waypoint stopped the character, walking on towards it does not turn it.
    if (dir != directionToWaypoint) {
        directionToWaypoint = Type::Direction::None;
        SetDirectionToPuppet(dir);
    }
    float d = GetDurationX(destination, current);
    if (!(std::abs(coordinates.x - current.x) > walkDistanceThreshold &&
          d > walkDurationThreshold)) {
        Stand();  // a tap next to the character counts as arrival
        return;
    }
    CancelInvoke(kIdle);
    ChangeAnimationState(AnimationState::Walk);
    walk_ = Walk{current.x, coordinates.x, object().transform.localPosition.x, r * scroll,
                 view < ScreenWidth()};
    int id = walkId_;
    Tweens::LocalMoveX(character, coordinates.x, d)
        .SetEase(Engine::Ease::Linear)
        .OnComplete([this, id] {
            // Arrive only after the contacts of the last step were told.
            Engine::Physics2D::Of(world()).AfterNextContacts(*this, [this, id] {
                if (id == walkId_) Stand();
            });
        });
    if (walk_->scrolls) Tweens::LocalMoveX(object(), r * scroll, d).SetEase(Engine::Ease::Linear);
}

void Puppeteer::Stand() {
    walk_.reset();
    Screenplay* sp = Screenplay::SI;
    if (sp && commandEnvelope) {
        if (HasCreateCommand(*commandEnvelope)) {
            ChangeAnimationState(AnimationState::Grab);
        } else {
            StandIdle();
        }
        commandEnvelope->directionPuppet = sp->Teleport.direction;
        // Held until the next walk replaces it; movePuppet is clear, so the commands run now.
        sp->Command(*commandEnvelope);
        return;
    }
    StandIdle();
}

void Puppeteer::MoveByCommand(const CommandEvnelope& envelope) {
    std::optional<Vector2> at = GetCoordinatesInCorridor(envelope.coordinatesPuppet);
    // No walkable interval: the request is dropped, and a walk in progress keeps
    // the envelope it had.
    if (!at) return;
    commandEnvelope = envelope;
    commandEnvelope->movePuppet = false;
    commandEnvelope->coordinatesPuppet = *at;
    Move(*at);
}

void Puppeteer::PlacePuppet(Vector2 coordinatesPuppet, Type::Direction direction) {
    if (!Puppet) return;
    Engine::Object& character = Puppet->object();
    character.SetWorldPosition({coordinatesPuppet.x, character.WorldPosition().y, 0});
    SetDirectionToPuppet(direction);
    // The scale ratio comes with the next frame's scroll follow.
    if (ScreenWidth() > 16) {
        Engine::Vector3& p = object().transform.localPosition;
        p.x = -TrimScreenX(character.WorldPosition().x);
    }
    // A walk asked for on the screen's entry, before this, starts from here: its
    // tweens take their start at their first step.
    if (walk_) {
        walk_->from = character.transform.localPosition.x;
        walk_->screenFrom = object().transform.localPosition.x;
    }
}

void Puppeteer::WaypointTriggerEnter(Type::Direction obstacleDirection,
                                     const Data::ConfigWaypoint* configWaypoint,
                                     Vector2 overshoot) {
    // The first touch of a pass stopped the character there: waypoints it would
    // have touched farther on, had it gone on, were never reached.
    std::optional<uint64_t> pass = Engine::Physics2D::ContactPass(world());
    if (pass && stoppedInPass_ == pass) return;
    stoppedInPass_ = pass;
    directionToWaypoint = obstacleDirection;
    ++walkId_;  // an arrival on its way is outdated: Stand does not come
    if (Puppet) {
        Engine::Object& character = Puppet->object();
        Tweens::Kill(character, false);
        Tweens::Kill(object(), false);
        // Only the walk itself went past the touch; a waypoint that moved into the
        // character, or one touched after a walk ended, leaves it where it is.
        if (walk_ && !(overshoot == Vector2())) {
            // Back to the touch, and the scroll to where it was then.
            Vector2 world = character.WorldPosition().xy() - overshoot;
            Engine::Object* parent = character.parent();
            float x = parent ? parent->InverseTransformPoint(world).x : world.x;
            character.transform.localPosition.x = x;
            if (walk_->scrolls && walk_->to != walk_->from) {
                float f = std::clamp((x - walk_->from) / (walk_->to - walk_->from), 0.0f, 1.0f);
                object().transform.localPosition.x =
                    walk_->screenFrom + (walk_->screenTo - walk_->screenFrom) * f;
            }
        }
    }
    walk_.reset();
    ChangeAnimationState(AnimationState::Stand);
    Screenplay* sp = Screenplay::SI;
    if (!configWaypoint || !sp || configWaypoint->commandSpecial.empty()) return;
    sp->Command(WaypointEnvelope(*configWaypoint));
}

CommandEvnelope Puppeteer::WaypointEnvelope(const Data::ConfigWaypoint& configWaypoint) {
    CommandEvnelope envelope;
    envelope.origin = CommandEvnelope::Origin::Waypoint;
    envelope.originName = configWaypoint.name;
    envelope.coordinatesTeleport = configWaypoint.coordinatesPuppet;
    envelope.directionPuppet = configWaypoint.directionPuppet;
    envelope.conditionNow = Type::Condition::Finish;
    envelope.commandSpecial = configWaypoint.commandSpecial;
    return envelope;
}

void Puppeteer::TurnBack() {
    ChangeAnimationState(AnimationState::Back);
    if (Puppet) {
        Engine::Vector3& s = Puppet->object().transform.localScale;
        s.x = -s.x;
    }
}

void Puppeteer::GrabComplete() { StandIdle(); }

void Puppeteer::IdleComplete() { StandIdle(); }

void Puppeteer::StandIdle() {
    ChangeAnimationState(AnimationState::Stand);
    StartIdle();
}

void Puppeteer::StartIdle() {
    CancelAllInvokes();
    // Without its configuration the character has no idle to wait for.
    if (!Puppet || !Puppet->config) return;
    const Interval& range = Puppet->config->intarvalIdle;
    Invoke(std::string(kIdle), Engine::Random::Range(range.min, range.max), [this] { Idle(); });
}

void Puppeteer::Idle() {
    ChangeAnimationState(AnimationState::Idle);
    if (Speaker* speaker = Screenplay::TheSpeaker())
        speaker->Play(Type::Mix::Voice, Config().voiceIdle);
}

// ---- Puppet

void Puppet::Awake() {
    if (!config) Log::Warning("Config of Puppet '{0}' is undefined!", object().name);
    puppeteer = GetComponentInParent<Game::Puppeteer>();
    animator = GetComponent<Engine::Animator>();
}

void Puppet::Start() {
    if (!config) return;
    if (Engine::Animator* a = animator.Get(); a && config->puppet) {
        a->SetController(config->puppet);
        // A walk that began on the screen's entry set its state before the controller came.
        if (Game::Puppeteer* p = puppeteer.Get())
            p->ChangeAnimationState(p->CurrentAnimationState());
    }
    // The controller may have placed the character facing left already.
    Engine::Vector3& s = object().transform.localScale;
    s.x = s.x < 0 ? -config->size : config->size;
    s.y = config->size;
}

bool Puppet::OnAnimationEvent(std::string_view name, const Engine::AnimationEventArg&) {
    if (name == "Ani_Step")
        Ani_Step();
    else if (name == "Ani_GrabComplete")
        Ani_GrabComplete();
    else if (name == "Ani_IdleComplete")
        Ani_IdleComplete();
    else
        return false;
    return true;
}

void Puppet::Ani_Step() {
    if (!Screenplay::SI || !config) return;
    if (Speaker* speaker = Screenplay::TheSpeaker())
        speaker->PlayOneShot(Type::Mix::Character, config->soundWalk);
}

void Puppet::Ani_GrabComplete() {
    if (Game::Puppeteer* p = puppeteer.Get()) p->GrabComplete();
}

void Puppet::Ani_IdleComplete() {
    if (Game::Puppeteer* p = puppeteer.Get()) p->IdleComplete();
}

void Puppet::OnTriggerEnter(Engine::Collider2D& other) {
    auto* waypoint = other.object().GetComponent<Waypoint>();
    Game::Puppeteer* p = puppeteer.Get();
    if (!waypoint || !p) return;
    // Judged where the touch was: a long frame may have carried the character past it.
    Vector2 overshoot;
    if (auto contact = Engine::Physics2D::ContactOf(world(), object(), other))
        overshoot = contact->overshoot;
    float x = object().WorldPosition().x - overshoot.x;
    Type::Direction side =
        x > waypoint->object().WorldPosition().x ? Type::Direction::Left : Type::Direction::Right;
    p->WaypointTriggerEnter(side, waypoint->config, overshoot);
}

}  // namespace Game
