#include "engine/animation/animator.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/visual.h"

namespace Engine {

namespace {

// A looping clip passes its end at most this often in one advance; a longer
// frame skips the rest of the loops (their events included).
constexpr int kMaxLoopsPerAdvance = 64;

bool NeedsRenderer(AnimationProperty p) {
    return p == AnimationProperty::Sprite || p == AnimationProperty::Color ||
           p == AnimationProperty::Alpha;
}

// The object a track path names beneath `self`, and the renderer it needs;
// empty `problem` when both are there.
struct Resolution {
    Object* object = nullptr;
    Renderer* renderer = nullptr;
    std::string problem;
};

Resolution Resolve(const Object& self, const AnimationTrack& track) {
    Resolution r;
    r.object = track.path.empty() ? const_cast<Object*>(&self) : self.FindPath(track.path);
    if (!r.object) {
        r.problem = "names no object beneath '" + self.name + "'";
        return r;
    }
    if (!NeedsRenderer(track.property)) return r;
    if (track.property == AnimationProperty::Sprite)
        r.renderer = r.object->GetComponent<SpriteRenderer>();
    else
        r.renderer = r.object->GetComponent<Renderer>();
    if (!r.renderer)
        r.problem = std::string("has no ") +
                    (track.property == AnimationProperty::Sprite ? "SpriteRenderer" : "renderer") +
                    " for its " + std::string(EnumName(track.property)) + " track";
    return r;
}

std::string TrackText(const AnimatorState& state, size_t index, const AnimationTrack& track) {
    return Format("state '{0}', clip '{1}', tracks[{2}].path '{3}'", state.name,
                  state.clip ? state.clip->assetName : std::string(), index, track.path);
}

}  // namespace

// ---- binding

void Animator::Awake() {
    if (!registered_) {
        Animators::Of(world()).Add(*this);
        registered_ = true;
    }
    bindable_ = true;
    Bind();
}

void Animator::OnDestroy() {
    bound_.clear();
    state_ = -1;
}

void Animator::SetController(const AnimatorController* next) {
    controller = next;
    Bind();
}

void Animator::Bind() {
    ++entered_;  // an event handler that rebinds ends the pass it came from
    bound_.clear();
    parameters_.clear();
    resolved_ = nullptr;
    state_ = -1;
    boundController_ = controller;
    if (!controller) return;
    resolved_ = &controller->Resolved();
    for (auto& p : controller->parameters) parameters_.push_back(p.value);
    bound_.resize(controller->states.size());
    for (size_t s = 0; s < controller->states.size(); ++s) {
        const AnimatorState& state = controller->states[s];
        Bound& b = bound_[s];
        b.clip = state.clip;
        if (!b.clip) continue;
        b.reported.assign(b.clip->events.size(), 0);
        for (size_t i = 0; i < b.clip->tracks.size(); ++i) {
            const AnimationTrack& track = b.clip->tracks[i];
            if (track.keys.empty()) continue;
            Resolution r = Resolve(object(), track);
            if (!r.problem.empty()) {
                Log::Warning("{0}: {1} {2}; the track is left out", TextForm(),
                             TrackText(state, i, track), r.problem);
                continue;
            }
            b.tracks.push_back({&track, r.object, r.renderer});
        }
    }
    Enter(resolved_->defaultState, 0);
}

bool Animator::FirstSaid(Said kind, int number, std::string_view name) const {
    // Compared before any text is made: the callers may run every frame.
    for (const SaidKey& k : said_)
        if (k.kind == kind && k.number == number && k.controller == boundController_ &&
            k.name == name)
            return false;
    said_.push_back({kind, number, boundController_, std::string(name)});
    return true;
}

// ---- states

void Animator::Enter(int state, float normalizedTime) {
    state_ = state;
    loops_ = 0;
    time_ = 0;
    fresh_ = true;
    ++entered_;
    if (state_ < 0) return;
    const AnimationClip* clip = bound_[static_cast<size_t>(state_)].clip;
    double length = clip && clip->length > 0 ? clip->length : 0;
    double t = std::isfinite(normalizedTime) ? std::max(0.0, double(normalizedTime)) * length : 0;
    if (clip && clip->loop && length > 0) {
        loops_ = std::floor(t / length);
        t -= loops_ * length;
    }
    time_ = std::min(t, length);
    Sample();
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    Rebind();
    if (layer > 0 && FirstSaid(Said::Layer, layer, {}))
        Log::Warning("{0}: has only layer 0; layer {1} is used as 0", TextForm(), layer);
    const AnimatorController* c = boundController_;
    int index = c ? c->StateIndex(state) : -1;
    if (index < 0 || static_cast<size_t>(index) >= bound_.size()) {
        if (FirstSaid(Said::State, 0, state)) {
            if (c)
                Log::Warning("{0}: the controller '{1}' has no state '{2}'", TextForm(),
                             c->assetName, state);
            else
                Log::Warning("{0}: cannot play '{1}' without a controller", TextForm(), state);
        }
        return false;
    }
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (index == state_) return true;  // already playing: it goes on
        normalizedTime = 0;
    }
    Enter(index, normalizedTime);
    return true;
}

std::string_view Animator::CurrentState() const {
    if (!boundController_ || state_ < 0) return {};
    return boundController_->states[static_cast<size_t>(state_)].name;
}

float Animator::NormalizedTime() const {
    if (state_ < 0) return 0;
    const AnimationClip* clip = bound_[static_cast<size_t>(state_)].clip;
    if (!clip || !(clip->length > 0)) return 1;
    return static_cast<float>(loops_ + time_ / clip->length);
}

// ---- parameters

int Animator::Parameter(std::string_view name) const {
    int i = boundController_ ? boundController_->ParameterIndex(name) : -1;
    if (i < 0 || static_cast<size_t>(i) >= parameters_.size()) {
        if (FirstSaid(Said::Parameter, 0, name))
            Log::Warning("{0}: no animator parameter '{1}'", TextForm(), name);
        return -1;
    }
    return i;
}

void Animator::SetInteger(std::string_view name, int value) {
    Rebind();
    if (int i = Parameter(name); i >= 0)
        parameters_[static_cast<size_t>(i)] = static_cast<float>(value);
}
void Animator::SetFloat(std::string_view name, float value) {
    Rebind();
    if (int i = Parameter(name); i >= 0) parameters_[static_cast<size_t>(i)] = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    Rebind();
    if (int i = Parameter(name); i >= 0) parameters_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Parameter(name);
    return i < 0 ? 0 : static_cast<int>(std::lround(parameters_[static_cast<size_t>(i)]));
}
float Animator::GetFloat(std::string_view name) const {
    int i = Parameter(name);
    return i < 0 ? 0 : parameters_[static_cast<size_t>(i)];
}
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name);
    return i >= 0 && parameters_[static_cast<size_t>(i)] != 0;
}

bool Animator::Holds(const ResolvedController::Condition& c) const {
    float v = parameters_[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
        case AnimatorConditionMode::Equals:
            return v == c.value;
        case AnimatorConditionMode::NotEqual:
            return v != c.value;
        case AnimatorConditionMode::Greater:
            return v > c.value;
        case AnimatorConditionMode::Less:
            return v < c.value;
        case AnimatorConditionMode::If:
            return v != 0;
        case AnimatorConditionMode::IfNot:
            return v == 0;
    }
    return false;
}

bool Animator::TakeTransition() {
    auto suits = [&](const ResolvedController::Transition& t, bool any) {
        if (any && t.to == state_) return false;  // "any other state": no restart of itself
        if (t.exitTime >= 0 && NormalizedTime() < t.exitTime) return false;
        for (auto& c : t.conditions)
            if (!Holds(c)) return false;
        return true;
    };
    for (auto& t : resolved_->fromAny)
        if (suits(t, true)) {
            Enter(t.to, t.offset);
            return true;
        }
    for (auto& t : resolved_->fromState[static_cast<size_t>(state_)])
        if (suits(t, false)) {
            Enter(t.to, t.offset);
            return true;
        }
    return false;
}

// ---- time

bool Animator::FireEvents(Bound& bound, double from, double to, bool includeFrom) {
    const auto& events = bound.clip->events;
    uint32_t entered = entered_;
    // Events are sorted by time: find the first one in the window.
    auto first =
        includeFrom
            ? std::lower_bound(events.begin(), events.end(), from,
                               [](const AnimationEvent& e, double t) { return e.time < t; })
            : std::upper_bound(events.begin(), events.end(), from,
                               [](double t, const AnimationEvent& e) { return t < e.time; });
    for (auto it = first; it != events.end() && it->time <= to; ++it) {
        AnimationEventArg arg{it->intParameter, it->floatParameter, it->stringParameter};
        bool taken = false;
        Object& self = object();
        // By index: a handler may add components.
        for (size_t c = 0; c < self.components().size(); ++c)
            if (self.components()[c]->OnAnimationEvent(it->name, arg)) taken = true;
        // A handler that switched the state or the controller (or destroyed the
        // object) ends this pass; `bound` may be gone.
        if (entered_ != entered || self.IsBeingDestroyed()) return false;
        size_t index = static_cast<size_t>(it - events.begin());
        if (!taken && !bound.reported[index]) {
            bound.reported[index] = 1;
            Log::Warning(
                "{0}: the event '{1}' of clip '{2}' calls an operation that no component of "
                "the object has",
                TextForm(), it->name, bound.clip->assetName);
        }
    }
    return true;
}

void Animator::Advance(float deltaTime) {
    Rebind();
    if (state_ < 0 || !resolved_) return;
    float rate = speed * boundController_->states[static_cast<size_t>(state_)].speed;
    if (!(rate > 0) || !(deltaTime > 0)) return;  // frozen (or paused): nothing moves
    // A new state starts at its offset in this frame and moves from the next.
    if (TakeTransition()) return;

    Bound& bound = bound_[static_cast<size_t>(state_)];
    const AnimationClip* clip = bound.clip;
    double length = clip && clip->length > 0 ? clip->length : 0;
    double to = time_ + double(deltaTime) * rate;
    bool includeFrom = fresh_;
    fresh_ = false;
    if (!clip) return;
    if (!clip->loop || length <= 0) {
        to = std::min(to, length);
        bool on = FireEvents(bound, time_, to, includeFrom);
        if (on) time_ = to;
    } else {
        int wraps = 0;
        double from = time_;
        bool on = true;
        while (to >= length) {
            if (wraps++ == kMaxLoopsPerAdvance) {
                // The loops skipped still count, so the normalized time stays true.
                double rest = std::fmod(to, length);
                loops_ += std::round((to - rest) / length);
                to = rest;
                break;
            }
            // A handler that switched the state ends the pass: the new state keeps its own time.
            if (!FireEvents(bound, from, length, includeFrom)) {
                on = false;
                break;
            }
            from = 0;
            includeFrom = true;
            to -= length;
            loops_ += 1;
        }
        if (on) on = FireEvents(bound, from, to, includeFrom);
        if (on) time_ = to;
    }
    Sample();
}

// ---- pose

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void Animator::Sample() {
    if (state_ < 0) return;
    float t = static_cast<float>(time_);
    for (Track& tr : bound_[static_cast<size_t>(state_)].tracks) {
        Object* o = tr.object.Get();
        if (!o) continue;
        const auto& keys = tr.track->keys;
        auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float v, const AnimationKey& k) { return v < k.time; });
        const AnimationKey& a = next == keys.begin() ? keys.front() : *(next - 1);
        const AnimationKey& b = next == keys.end() ? keys.back() : *next;
        float f = 0;
        if (tr.track->interpolation == Interpolation::Linear && &a != &b && b.time > a.time)
            f = std::clamp((t - a.time) / (b.time - a.time), 0.0f, 1.0f);
        auto value = [&](int i) { return Lerp(a.value.v[i], b.value.v[i], f); };
        Transform& tf = o->transform;
        switch (tr.track->property) {
            case AnimationProperty::Sprite:
                if (auto* r = static_cast<SpriteRenderer*>(tr.renderer.Get())) r->sprite = a.sprite;
                break;
            case AnimationProperty::Position:
                tf.localPosition.x = value(0);
                tf.localPosition.y = value(1);
                if (a.value.count == 3 && b.value.count == 3) tf.localPosition.z = value(2);
                break;
            case AnimationProperty::Scale:
                tf.localScale.x = value(0);
                tf.localScale.y = value(1);
                if (a.value.count == 3 && b.value.count == 3) tf.localScale.z = value(2);
                break;
            case AnimationProperty::Rotation:
                tf.localRotation = value(0);
                break;
            case AnimationProperty::Color:
                if (auto* r = tr.renderer.Get()) {
                    r->color.r = value(0);
                    r->color.g = value(1);
                    r->color.b = value(2);
                    if (a.value.count == 4 && b.value.count == 4) r->color.a = value(3);
                }
                break;
            case AnimationProperty::Alpha:
                if (auto* r = tr.renderer.Get()) r->color.a = value(0);
                break;
        }
    }
}

// ---- the system

Animators& Animators::Of(World& world) {
    if (auto* a = world.GetSystem<Animators>()) return *a;
    auto made = std::make_unique<Animators>();
    Animators& ref = *made;
    world.AddSystem(std::move(made));
    return ref;
}

void Animators::Add(Animator& animator) { animators_.push_back(&animator); }

void Animators::Advance(World& world) {
    float dt = world.time.deltaTime;
    bool dead = false;
    // By index over the count at the start: animators made by events join next frame.
    size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i].Get();
        if (!a) {
            dead = true;
            continue;
        }
        if (a->IsActiveAndEnabled()) a->Advance(dt);
    }
    if (dead) std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.Get(); });
}

// ---- content check

int CheckAnimator(const Animator& animator, std::string_view where) {
    const AnimatorController* c = animator.controller;
    if (!c) return 0;
    c->Resolved();  // the controller's own problems, reported once per controller
    int problems = 0;
    for (auto& state : c->states) {
        if (!state.clip) continue;
        for (size_t i = 0; i < state.clip->tracks.size(); ++i) {
            const AnimationTrack& track = state.clip->tracks[i];
            Resolution r = Resolve(animator.object(), track);
            if (r.problem.empty()) continue;
            Log::Warning("{0}, field 'controller': {1} {2}", where, TrackText(state, i, track),
                         r.problem);
            ++problems;
        }
    }
    return problems;
}

}  // namespace Engine
