#include "game/shell/hint.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "game/character/collectible.h"
#include "game/character/puppeteer.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/services/speaker.h"

namespace Game {

using Engine::Log;
using Engine::Vector2;

namespace {
constexpr float kPointCycle = 0.9f;  // seconds of one push of the pointing hand
constexpr float kDragCycle = 2.2f;   // seconds of one drag, pause included
constexpr float kDragMove = 1.2f;    // of which the move from start to end
constexpr float kRingScale = 0.9f;   // the ring's scale at rest

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

bool Sounds(const Track* track) { return track && track->IsPlaying(); }
}  // namespace

void Hint::Awake() {
    if (!config) Log::Warning("Hint '{0}' has no ConfigHints: it gives no hint", object().Path());
}

Screen* Hint::TheScreen() const { return GetComponent<Screen>(); }

float Hint::NextDelay() const {
    if (!config) return 0;
    return std::max(config->delay, Data::ConfigHints::kMinDelay) +
           std::max(config->delayGrowth, 0.0f) * static_cast<float>(given_);
}

std::string Hint::Fingerprint() const {
    std::string print;
    if (Screen* screen = TheScreen())
        for (auto& [name, ref] : screen->target)
            if (Target* t = ref.Get()) print += t->GetState().GetString() + "\n";
    if (Screenplay* sp = Screenplay::SI)
        if (IInventory* inventory = sp->Inventory.Get())
            for (const Data::ConfigCollectible* item : inventory->Items())
                print += (item ? item->name : std::string("-")) + ";";
    return print;
}

bool Hint::Busy() const {
    Screenplay* sp = Screenplay::SI;
    if (sp && (sp->NavigationInProgress || sp->CurrentScreen.Get() != TheScreen())) return true;
    const Engine::Input& input = world().input;
    if (input.GetMouseButton() || input.touchCount() > 0) return true;
    if (Speaker* speaker = Screenplay::TheSpeaker()) {
        // Found among the mixer's tracks without asking it: a pack without a
        // micro-game channel is no fault of the hint.
        for (Track* track : speaker->object().GetComponentsInChildren<Track>()) {
            if (track->mix == Type::Mix::Voice && Sounds(track)) return true;
            // A game's act (a tune to repeat, a cheer) plays once; a loop is its background.
            if (track->mix == Type::Mix::MicroGame && Sounds(track) && track->source &&
                !track->source->loop)
                return true;
        }
    }
    if (Screen* screen = TheScreen())
        if (auto* puppeteer = screen->GetComponent<Puppeteer>())
            if (puppeteer->CurrentAnimationState() == Puppeteer::AnimationState::Walk ||
                puppeteer->CurrentAnimationState() == Puppeteer::AnimationState::Grab)
                return true;
    return false;
}

bool Hint::Holds(const Data::ConfigCollectible* item) const {
    Screenplay* sp = Screenplay::SI;
    IInventory* inventory = sp ? sp->Inventory.Get() : nullptr;
    if (!inventory) return false;
    auto items = inventory->Items();
    return std::find(items.begin(), items.end(), item) != items.end();
}

const Data::ConfigHintEntry* Hint::Choose() const {
    Screen* screen = TheScreen();
    if (!config || !screen) return nullptr;
    for (const Data::ConfigHintEntry& entry : config->entries) {
        if (!entry.target) continue;  // reported by the content check
        const Data::ConfigTarget* watched =
            entry.conditionTarget ? entry.conditionTarget : entry.target;
        Engine::Ref<Target>* ref = screen->target.Find(watched->name);
        Target* t = ref ? ref->Get() : nullptr;
        if (!t || !screen->target.Find(entry.target->name)) continue;
        Data::StateTarget state = t->GetState();
        if (entry.stepBelow > 0 && state.step >= entry.stepBelow) continue;
        if (entry.available != Type::Is::Undefined &&
            IsYes(state.available) != IsYes(entry.available))
            continue;
        if (entry.interactive != Type::Is::Undefined &&
            IsYes(state.interactive) != IsYes(entry.interactive))
            continue;
        if (entry.holding && !Holds(entry.holding)) continue;
        if (entry.dragItem && !Holds(entry.dragItem)) continue;
        if (entry.pointItem && !Holds(entry.pointItem)) continue;
        if (!entry.stateHas.empty() &&
            state.stateCustom.value_or("").find(entry.stateHas) == std::string::npos)
            continue;
        return &entry;
    }
    return nullptr;
}

namespace {
// An object's own enabled collider, else one beneath it.
Engine::Collider2D* ColliderAt(const Engine::Object& o) {
    for (auto& c : o.components())
        if (auto* collider = dynamic_cast<Engine::Collider2D*>(c.get());
            collider && collider->enabled)
            return collider;
    return o.GetComponentInChildren<Engine::Collider2D>(true);
}
}  // namespace

bool Hint::PointOf(const std::string& path, Vector2& at) const {
    const Engine::Object* o = object().FindPath(path);
    if (!o) return false;
    Engine::Collider2D* collider = ColliderAt(*o);
    at = collider ? collider->Center() : Vector2{o->WorldPosition().x, o->WorldPosition().y};
    return true;
}

bool Hint::TargetPoint(const Data::ConfigTarget* target, Vector2& at) const {
    Screen* screen = TheScreen();
    Engine::Ref<Target>* ref = screen && target ? screen->target.Find(target->name) : nullptr;
    Target* t = ref ? ref->Get() : nullptr;
    if (!t) return false;
    Engine::Collider2D* collider = t->targetBase ? t->targetBase->Collider() : nullptr;
    if (!collider) collider = ColliderAt(t->object());
    Engine::Vector3 p = t->object().WorldPosition();
    at = collider ? collider->Center() : Vector2{p.x, p.y};
    return true;
}

Vector2 Hint::ItemPoint(const Data::ConfigCollectible* item) const {
    // The item in its slot when the bar shows it, else the bag that opens the bar.
    for (Collectible* c : world().FindAll<Collectible>())
        if (c->config == item)
            if (auto* picture = c->GetComponent<Engine::SpriteRenderer>();
                picture && picture->enabled) {
                Engine::Vector3 p = c->object().WorldPosition();
                return {p.x, p.y};
            }
    Screenplay* sp = Screenplay::SI;
    if (IInventory* inventory = sp ? sp->Inventory.Get() : nullptr) {
        Engine::Collider2D* button = inventory->GetComponent<Engine::Collider2D>();
        Engine::Vector3 p = inventory->object().WorldPosition();
        return button ? button->Center() : Vector2{p.x, p.y};
    }
    return {0, 4};
}

void Hint::Give(const Data::ConfigHintEntry& entry) {
    Vector2 at;
    if (entry.pointItem)
        at = ItemPoint(entry.pointItem);
    else if (entry.point.empty() || !PointOf(entry.point, at))
        TargetPoint(entry.target, at);
    // The offset is authored at the design scale: the screen's scale applies.
    Vector2 scale = object().LossyScale();
    at = at + Vector2{entry.offset.x * scale.x, entry.offset.y * scale.y};
    from_ = to_ = at;
    drag_ = false;
    Vector2 end;
    if (entry.dragItem) {
        from_ = ItemPoint(entry.dragItem);
        drag_ = true;
    } else if (!entry.dragTo.empty() && PointOf(entry.dragTo, end)) {
        to_ = end;
        drag_ = true;
    }
    const Data::ConfigScreen* screen = TheScreen() ? TheScreen()->config : nullptr;
    Log::Info("Hint on '{0}': {1}", screen ? screen->name : object().name, entry.target->name);
    if (Speaker* speaker = Screenplay::TheSpeaker(); speaker && entry.voice)
        speaker->Play(Type::Mix::Voice, entry.voice, false, 1, 1);
    BuildHand();
    shown_ = 0;
    Animate();
}

void Hint::BuildHand() {
    if (hand_) return;
    Engine::Content* content = world().content();
    auto sprite = [&](const char* name) -> const Engine::Sprite* {
        return content ? content->assets().Get<Engine::Sprite>(name) : nullptr;
    };
    auto make = [&](const char* name, const Engine::Sprite* picture, int order) -> Engine::Object& {
        Engine::Object& o = object().CreateChild(name);
        auto& renderer = o.AddComponent<Engine::SpriteRenderer>();
        renderer.sprite = picture;
        renderer.sortingLayer = kLayer;
        renderer.sortingOrder = order;
        return o;
    };
    // The sprite asset carries the fingertip as its pivot; the bare picture points from its centre.
    const Engine::Sprite* hand = sprite("HintHand");
    ring_ = &make("HintRing", sprite(kRingSprite), 40);
    hand_ = &make("HintHand", hand ? hand : sprite(kHandSprite), 41);
    world().Awaken(*ring_);
    world().Awaken(*hand_);
}

void Hint::Hide() {
    shown_ = -1;
    for (Engine::Object* o : {hand_.Get(), ring_.Get()})
        if (o) o->SetActive(false);
}

bool Hint::Showing() const { return shown_ >= 0 && hand_ && hand_->activeSelf(); }

Vector2 Hint::HandPosition() const {
    if (!hand_) return {};
    Engine::Vector3 p = hand_->WorldPosition();
    return {p.x, p.y};
}

void Hint::Animate() {
    Engine::Object* hand = hand_.Get();
    Engine::Object* ring = ring_.Get();
    if (!hand || !ring) return;
    hand->SetActive(true);
    ring->SetActive(true);
    Vector2 scale = object().LossyScale();
    // Children of the screen: their scale is the screen's already.
    Vector2 at = to_;
    float ringPulse = 0;
    if (drag_) {
        float t = std::fmod(shown_, kDragCycle);
        float moved = Smooth(t / kDragMove);
        at = from_ + (to_ - from_) * moved;
        ringPulse =
            t < kDragMove ? 0 : std::sin((t - kDragMove) / (kDragCycle - kDragMove) * 3.14159f);
        ring->SetWorldPosition({to_.x, to_.y, 0});
    } else {
        // The hand pushes towards the thing and back, the ring breathing with it.
        float push = 0.5f - 0.5f * std::cos(shown_ / kPointCycle * 2 * 3.14159f);
        at = to_ + Vector2{0.15f * scale.x, -0.25f * scale.y} * (1 - push);
        ringPulse = push;
        ring->SetWorldPosition({to_.x, to_.y, 0});
    }
    hand->SetWorldPosition({at.x, at.y, 0});
    float s = kRingScale + 0.25f * ringPulse;
    ring->transform.localScale = {s, s, 1};
    if (auto* picture = ring->GetComponent<Engine::SpriteRenderer>())
        picture->color = {1, 1, 1, 0.55f + 0.45f * ringPulse};
}

void Hint::Update() {
    if (!config) return;
    std::string now = Fingerprint();
    if (!started_ || now != fingerprint_) {
        // Progress (or the first look): the count starts again, the hand goes.
        fingerprint_ = std::move(now);
        started_ = true;
        idle_ = 0;
        given_ = 0;
        if (shown_ >= 0) Hide();
        return;
    }
    const Engine::Input& input = world().input;
    bool pressed = input.GetMouseButtonDown() ||
                   (input.touchCount() > 0 && input.GetTouch(0).phase == Engine::TouchPhase::Began);
    if (shown_ >= 0) {
        shown_ += world().time.deltaTime;
        Screenplay* sp = Screenplay::SI;
        bool voice = false;
        if (Speaker* speaker = Screenplay::TheSpeaker())
            for (Track* track : speaker->object().GetComponentsInChildren<Track>())
                voice = voice || (track->mix == Type::Mix::Voice && Sounds(track));
        if (pressed || (sp && sp->NavigationInProgress) || (shown_ >= config->showFor && !voice))
            Hide();
        else
            Animate();
    }
    // The interval runs from the last hint given, its own showing included.
    if (Busy()) return;
    idle_ += world().time.deltaTime;
    if (idle_ < NextDelay() || shown_ >= 0) return;
    idle_ = 0;
    const Data::ConfigHintEntry* entry = Choose();
    if (!entry) return;  // nothing to suggest: the count starts again
    ++given_;
    Give(*entry);
}

// ---- the content check

namespace {
std::string TypeShortName(const Engine::Component& c) {
    const Engine::TypeInfo* info = Engine::Registry::Instance().Find(std::type_index(typeid(c)));
    return info ? info->shortName : std::string(c.TypeName());
}
}  // namespace

int CheckSceneHints(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    for (auto& root : scene.roots()) {
        for (Hint* hint : root->GetComponentsInChildren<Hint>(true)) {
            const std::string where = Engine::Format("{0}: object '{1}', component {2}", file,
                                                     hint->object().Path(), TypeShortName(*hint));
            auto warn = [&](const std::string& text) {
                Log::Warning("{0}", where + text);
                ++problems;
            };
            const Screen* screen = hint->GetComponent<Screen>();
            if (!screen) {
                warn(": there is no Screen on its object: the hint needs the screen's root");
                continue;
            }
            const Data::ConfigHints* config = hint->config;
            if (!config) {
                warn(", field 'config': it names no ConfigHints: no hint would be given");
                continue;
            }
            const std::string screenName =
                screen->config ? screen->config->name : screen->object().name;
            if (config->entries.empty())
                warn(Engine::Format(
                    ", field 'config': the hints '{0}' of the screen '{1}' have no entry: no hint "
                    "would be given",
                    config->name, screenName));
            if (config->delay < Data::ConfigHints::kMinDelay)
                warn(Engine::Format(
                    ", field 'config': the hints '{0}' of the screen '{1}' wait {2} s ('delay'): "
                    "below {3} s a hint would cut into play; {3} s is used",
                    config->name, screenName, config->delay, Data::ConfigHints::kMinDelay));
            std::set<std::string> targets;
            for (auto* t : screen->object().GetComponentsInChildren<Target>(true))
                if (t->config) targets.insert(t->config->name);
            for (size_t i = 0; i < config->entries.size(); ++i) {
                const Data::ConfigHintEntry& e = config->entries[i];
                const std::string entry = Engine::Format(
                    ", field 'config': the hints '{0}' of the screen '{1}', "
                    "entries[{2}]",
                    config->name, screenName, i);
                if (!e.target) {
                    warn(entry + ": it names no target: it is never given");
                    continue;
                }
                const std::string named = Engine::Format("{0} ('{1}')", entry, e.target->name);
                if (!targets.count(e.target->name))
                    warn(Engine::Format("{0}: '{1}' is no target of this screen: it is never given",
                                        entry, e.target->name));
                if (e.conditionTarget && !targets.count(e.conditionTarget->name))
                    warn(Engine::Format(
                        "{0}: its 'conditionTarget' '{1}' is no target of this screen: it is never "
                        "given",
                        named, e.conditionTarget->name));
                if (!e.voice) warn(named + ": it has no voice line: the hint would be silent");
                for (auto [field, path] :
                     {std::pair<const char*, const std::string*>{"point", &e.point},
                      {"dragTo", &e.dragTo}})
                    if (!path->empty() && !screen->object().FindPath(*path))
                        warn(Engine::Format(
                            "{0}: its '{1}' names '{2}', which is no object beneath the screen: "
                            "the hand would point at the target instead",
                            named, field, *path));
                if (e.dragItem && !e.dragTo.empty())
                    warn(named +
                         ": it drags both an item ('dragItem') and to an object ('dragTo'): the "
                         "item's "
                         "drag is shown");
            }
        }
    }
    return problems;
}

}  // namespace Game
