#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/visual.h"

namespace Engine {

float Evaluate(Ease ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
    }
    return t;
}

// One tween or timeline. Times are seconds from the node's own start, its
// delay included; a timeline places its parts at offsets of its own time.
struct TweenNode {
    uint32_t id = 0;
    const void* target = nullptr;
    std::weak_ptr<char> alive;
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<std::function<void(float)>()> begin;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;
    bool begun = false;
    bool killed = false;

    bool timeline = false;
    struct Part {
        double at;
        std::unique_ptr<TweenNode> node;
    };
    struct Call {
        double at;
        std::function<void()> call;
    };
    std::vector<Part> parts;  // by start time, then in the order placed
    std::vector<Call> calls;  // likewise
    double elapsed = 0;       // running tweens only

    bool Dead() const { return alive.expired(); }
    int Runs(bool asPart) const { return loops < 0 ? (asPart ? 1 : -1) : std::max(1, loops); }
    double Total(bool asPart) const {
        int runs = Runs(asPart);
        return runs < 0 ? std::numeric_limits<double>::infinity() : double(duration) * runs;
    }
    double Span(bool asPart) const { return delay + Total(asPart); }
};

namespace {

// The position within one run of `a` seconds of active time: 0..duration,
// mirrored on the way back of a yoyo.
double RunPosition(const TweenNode& n, double a, bool asPart) {
    if (n.duration <= 0) return 0;
    double total = n.Total(asPart);
    a = std::clamp(a, 0.0, total);
    double run = std::floor(a / n.duration);
    if (a >= total) run = n.Runs(asPart) - 1;
    double local = std::min<double>(a - run * n.duration, n.duration);
    if (n.loopType == LoopType::Yoyo && static_cast<int64_t>(run) % 2 == 1)
        local = n.duration - local;
    return local;
}

void Seek(TweenNode& n, double prev, double now, bool asPart);

// Moves every part of a timeline from `from` to `to` (its own run positions);
// callbacks and completions fire only going forward, past their time.
void SeekParts(TweenNode& n, double from, double to) {
    if (to >= from) {
        for (auto& p : n.parts) Seek(*p.node, from - p.at, to - p.at, true);
        // Callbacks may place more callbacks: walk by index, over a snapshot's length.
        size_t count = n.calls.size();
        for (size_t i = 0; i < count && !n.killed; ++i) {
            double at = n.calls[i].at;
            if (from < at && at <= to) {
                auto call = n.calls[i].call;
                if (call) call();
            }
        }
    } else {
        for (auto it = n.parts.rbegin(); it != n.parts.rend(); ++it)
            Seek(*it->node, from - it->at, to - it->at, true);
    }
}

void SeekTimeline(TweenNode& n, double a0, double a1, bool asPart) {
    double d = n.duration;
    if (d <= 0) {
        SeekParts(n, a0, a1 >= 0 ? 0.0 : a1);
        return;
    }
    if (a1 < a0) {  // only as a part of a parent running back
        SeekParts(n, RunPosition(n, a0, asPart), RunPosition(n, a1, asPart));
        return;
    }
    double total = n.Total(asPart);
    a1 = std::min(a1, total);
    auto runOf = [&](double a) {
        double r = std::floor(std::max(a, 0.0) / d);
        return a >= total ? n.Runs(asPart) - 1.0 : r;
    };
    double r0 = runOf(a0), r1 = runOf(a1);
    for (double r = r0; r <= r1 && !n.killed; ++r) {
        bool back = n.loopType == LoopType::Yoyo && static_cast<int64_t>(r) % 2 == 1;
        double s = r == r0 ? a0 - r * d : 0;
        double e = r == r1 ? a1 - r * d : d;
        if (r > r0 && !back) {
            // A restart: everything goes back to the start, and callbacks at 0 fire again.
            SeekParts(n, d, 0);
            s = -1e-9;
        }
        if (back)
            SeekParts(n, d - std::max(s, 0.0), d - e);
        else
            SeekParts(n, s, e);
    }
}

// The ends of runs passed in (a0, a1] of active time, one call each.
void StepCompletes(TweenNode& n, double a0, double a1, bool asPart) {
    if (!n.onStepComplete || n.killed || n.Dead() || a1 <= a0) return;
    int runs = n.Runs(asPart);
    if (n.duration <= 0) {
        if (a0 < 0 && 0 <= a1) n.onStepComplete();
        return;
    }
    double d = n.duration;
    int calls = 0;
    for (double k = std::floor(std::max(a0, 0.0) / d) + 1; k * d <= a1 && (runs < 0 || k <= runs);
         ++k) {
        if (k * d <= a0) continue;
        auto call = n.onStepComplete;  // the call may replace it
        call();
        if (n.killed || n.Dead() || ++calls == 64) return;
    }
}

void Seek(TweenNode& n, double prev, double now, bool asPart) {
    if (n.killed || n.Dead()) return;
    double a0 = prev - n.delay, a1 = now - n.delay;
    if (!n.begun) {
        if (a1 < 0) return;
        n.begun = true;
        if (n.begin) n.apply = n.begin();
        a0 = std::min(a0, -1e-9);  // what sits at its very start happens now
    }
    if (n.timeline) {
        SeekTimeline(n, a0, a1, asPart);
    } else if (n.apply) {
        double total = n.Total(asPart);
        float t = n.duration <= 0 ? (a1 >= 0 ? 1.0f : 0.0f)
                                  : static_cast<float>(RunPosition(n, a1, asPart) / n.duration);
        if (n.duration > 0 && a1 >= total && total > 0)
            t = static_cast<float>(RunPosition(n, total, asPart) / n.duration);
        n.apply(Evaluate(n.ease, t));
    }
    StepCompletes(n, a0, a1, asPart);
    if (n.killed || n.Dead()) return;
    // A part completes each time its parent's playhead passes its end.
    double span = n.Total(asPart);
    if (asPart && n.onComplete && a0 < span && span <= a1) n.onComplete();
}

}  // namespace

// ---- Tween handles

TweenNode* Tween::Node() const { return owner_ ? owner_->Find(id_) : nullptr; }

Tween& Tween::SetEase(Ease ease) {
    if (auto* n = Node()) n->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (auto* n = Node()) n->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto* n = Node()) {
        n->loops = count < 0 ? -1 : std::max(1, count);
        n->loopType = type;
    }
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> call) {
    if (auto* n = Node()) n->onComplete = std::move(call);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> call) {
    if (auto* n = Node()) n->onStepComplete = std::move(call);
    return *this;
}

bool Tween::IsActive() const {
    TweenNode* n = Node();
    return n && !n->killed && !n->Dead();
}

void Tween::Kill(bool complete) {
    TweenNode* n = Node();
    if (!n || n->killed) return;
    if (!complete) {
        n->killed = true;
        return;
    }
    double end = n->Span(false);
    if (!std::isfinite(end)) {  // endless: to the end of the run in progress
        double a = std::max(0.0, n->elapsed - n->delay);
        end = n->delay + (std::floor(a / std::max(1e-6f, n->duration)) + 1) * n->duration;
    }
    double prev = n->elapsed;
    n->elapsed = end;
    Seek(*n, prev, end, false);
    n->killed = true;
    if (n->onComplete && !n->Dead()) n->onComplete();
}

// ---- timelines

Timeline& Timeline::Place(double at, Tween part) {
    TweenNode* self = Node();
    if (!self || !self->timeline) return *this;
    if (part.owner_ != owner_ || part.id_ == id_) return *this;
    auto node = owner_->Take(part.id_);
    if (!node) {
        Log::Warning("A tween that already runs in a timeline or has ended cannot join another");
        return *this;
    }
    at = std::max(0.0, at);
    last_ = at;
    double end = at + node->Span(true);
    auto pos = std::upper_bound(self->parts.begin(), self->parts.end(), at,
                                [](double t, const TweenNode::Part& p) { return t < p.at; });
    self->parts.insert(pos, {at, std::move(node)});
    self->duration = std::max<float>(self->duration, static_cast<float>(end));
    return *this;
}

Timeline& Timeline::Append(Tween part) { return Place(Duration(), part); }
Timeline& Timeline::Join(Tween part) { return Place(last_, part); }
Timeline& Timeline::Insert(float seconds, Tween part) { return Place(seconds, part); }

Timeline& Timeline::AppendInterval(float seconds) {
    if (TweenNode* self = Node())
        self->duration += std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Timeline& Timeline::InsertCallback(float seconds, std::function<void()> call) {
    TweenNode* self = Node();
    if (!self || !self->timeline) return *this;
    double at = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0;
    auto pos = std::upper_bound(self->calls.begin(), self->calls.end(), at,
                                [](double t, const TweenNode::Call& c) { return t < c.at; });
    self->calls.insert(pos, {at, std::move(call)});
    self->duration = std::max<float>(self->duration, static_cast<float>(at));
    return *this;
}

Timeline& Timeline::AppendCallback(std::function<void()> call) {
    return InsertCallback(Duration(), std::move(call));
}

float Timeline::Duration() const {
    TweenNode* self = Node();
    return self ? self->duration : 0;
}

// ---- the system

Tweens::~Tweens() = default;

Tweens& Tweens::Of(World& world) {
    if (auto* t = world.GetSystem<Tweens>()) return *t;
    auto made = std::unique_ptr<Tweens>(new Tweens());
    Tweens& ref = *made;
    world.AddSystem(std::move(made));
    return ref;
}

namespace {
TweenNode* FindIn(TweenNode& n, uint32_t id) {
    if (n.id == id) return &n;
    for (auto& p : n.parts)
        if (auto* found = FindIn(*p.node, id)) return found;
    return nullptr;
}
}  // namespace

TweenNode* Tweens::Find(uint32_t id) const {
    for (auto& r : running_)
        if (r)
            if (auto* n = FindIn(*r, id)) return n;
    return nullptr;
}

std::unique_ptr<TweenNode> Tweens::Take(uint32_t id) {
    for (auto& r : running_)
        if (r && r->id == id && !r->killed && !r->begun) return std::move(r);  // the slot empties
    return nullptr;
}

Tween Tweens::Add(const void* target, std::weak_ptr<char> alive, float duration,
                  std::function<std::function<void(float)>()> begin) {
    auto n = std::make_unique<TweenNode>();
    n->id = nextId_++;
    n->target = target;
    n->alive = std::move(alive);
    n->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    n->begin = std::move(begin);
    running_.push_back(std::move(n));
    return Tween(this, running_.back()->id);
}

Timeline Tweens::MakeTimeline(const void* target, std::weak_ptr<char> alive) {
    Tween t = Add(target, std::move(alive), 0, nullptr);
    Find(t.id_)->timeline = true;
    Find(t.id_)->ease = Ease::Linear;  // a timeline's parts ease themselves
    return Timeline(this, t.id_);
}

void Tweens::Advance(World& world) {
    advancing_ = true;
    double dt = world.time.deltaTime;
    size_t count = running_.size();  // tweens made by callbacks begin next frame
    for (size_t i = 0; i < count; ++i) {
        TweenNode* n = running_[i].get();
        if (!n || n->killed) continue;
        if (n->Dead()) {
            n->killed = true;  // its target is gone: no callback
            continue;
        }
        double prev = n->elapsed;
        n->elapsed += dt;
        Seek(*n, prev, n->elapsed, false);
        if (!n->killed && n->elapsed >= n->Span(false)) {
            n->killed = true;
            if (n->onComplete && !n->Dead()) n->onComplete();
        }
    }
    std::erase_if(running_, [](const std::unique_ptr<TweenNode>& n) { return !n || n->killed; });
    advancing_ = false;
}

int Tweens::KillTarget(const void* target, bool complete) {
    if (!target) return 0;
    std::vector<uint32_t> ids;
    for (auto& r : running_)
        if (r && !r->killed && r->target == target) ids.push_back(r->id);
    for (uint32_t id : ids) Tween(this, id).Kill(complete);
    return static_cast<int>(ids.size());
}

int Tweens::CountTarget(const void* target) const {
    int n = 0;
    for (auto& r : running_)
        if (r && !r->killed && !r->Dead() && r->target == target) ++n;
    return n;
}

namespace {
Tweens* SystemOf(const Object& o) {
    if (!o.world()) {
        Log::Warning("Object '{0}' is in no world; it cannot be tweened", o.name);
        return nullptr;
    }
    return &Tweens::Of(*o.world());
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

int Tweens::Kill(const Object& target, bool complete) {
    auto* t = target.world() ? target.world()->GetSystem<Tweens>() : nullptr;
    return t ? t->KillTarget(&target, complete) : 0;
}

int Tweens::Kill(const Component& target, bool complete) {
    auto* w = target.object().world();
    auto* t = w ? w->GetSystem<Tweens>() : nullptr;
    return t ? t->KillTarget(&target, complete) : 0;
}

int Tweens::Count(const Object& target) {
    auto* t = target.world() ? target.world()->GetSystem<Tweens>() : nullptr;
    return t ? t->CountTarget(&target) : 0;
}

int Tweens::Count(const Component& target) {
    auto* w = target.object().world();
    auto* t = w ? w->GetSystem<Tweens>() : nullptr;
    return t ? t->CountTarget(&target) : 0;
}

// ---- the kinds of tweens

namespace {
// A tween of one float of an object or component, read when the tween begins.
template <typename T>
Tween FloatTween(T& target, const Object& object, float to, float duration,
                 std::function<float&(T&)> field) {
    Tweens* sys = SystemOf(object);
    if (!sys) return {};
    T* t = &target;
    return sys->Add(t, t->LifetimeToken(), duration, [t, to, field] {
        float from = field(*t);
        return std::function<void(float)>(
            [t, from, to, field](float e) { field(*t) = Lerp(from, to, e); });
    });
}

// World-space moves keep the other axis and depth as they are at each step.
Tween WorldMove(Object& o, float duration,
                std::function<Vector3(Vector3 from, Vector3 now, float e)> at) {
    Tweens* sys = SystemOf(o);
    if (!sys) return {};
    Object* obj = &o;
    return sys->Add(obj, obj->LifetimeToken(), duration, [obj, at] {
        Vector3 from = obj->WorldPosition();
        return std::function<void(float)>(
            [obj, from, at](float e) { obj->SetWorldPosition(at(from, obj->WorldPosition(), e)); });
    });
}
}  // namespace

Tween Tweens::Move(Object& o, Vector2 to, float duration) {
    return WorldMove(o, duration, [to](Vector3 from, Vector3 now, float e) {
        return Vector3(Lerp(from.x, to.x, e), Lerp(from.y, to.y, e), now.z);
    });
}
Tween Tweens::MoveX(Object& o, float to, float duration) {
    return WorldMove(o, duration, [to](Vector3 from, Vector3 now, float e) {
        return Vector3(Lerp(from.x, to, e), now.y, now.z);
    });
}
Tween Tweens::MoveY(Object& o, float to, float duration) {
    return WorldMove(o, duration, [to](Vector3 from, Vector3 now, float e) {
        return Vector3(now.x, Lerp(from.y, to, e), now.z);
    });
}

Tween Tweens::LocalMove(Object& o, Vector2 to, float duration) {
    Tweens* sys = SystemOf(o);
    if (!sys) return {};
    Object* obj = &o;
    return sys->Add(obj, obj->LifetimeToken(), duration, [obj, to] {
        Vector2 from = obj->transform.localPosition.xy();
        return std::function<void(float)>([obj, from, to](float e) {
            obj->transform.localPosition.x = Lerp(from.x, to.x, e);
            obj->transform.localPosition.y = Lerp(from.y, to.y, e);
        });
    });
}
Tween Tweens::LocalMoveX(Object& o, float to, float duration) {
    return FloatTween<Object>(o, o, to, duration,
                              [](Object& x) -> float& { return x.transform.localPosition.x; });
}
Tween Tweens::LocalMoveY(Object& o, float to, float duration) {
    return FloatTween<Object>(o, o, to, duration,
                              [](Object& x) -> float& { return x.transform.localPosition.y; });
}

Tween Tweens::Scale(Object& o, Vector2 to, float duration) {
    Tweens* sys = SystemOf(o);
    if (!sys) return {};
    Object* obj = &o;
    return sys->Add(obj, obj->LifetimeToken(), duration, [obj, to] {
        Vector2 from = obj->transform.localScale.xy();
        return std::function<void(float)>([obj, from, to](float e) {
            obj->transform.localScale.x = Lerp(from.x, to.x, e);
            obj->transform.localScale.y = Lerp(from.y, to.y, e);
        });
    });
}

Tween Tweens::Rotate(Object& o, float degrees, float duration) {
    return FloatTween<Object>(o, o, degrees, duration,
                              [](Object& x) -> float& { return x.transform.localRotation; });
}

Tween Tweens::Fade(Renderer& r, float alpha, float duration) {
    return FloatTween<Renderer>(r, r.object(), alpha, duration,
                                [](Renderer& x) -> float& { return x.color.a; });
}

Tween Tweens::ColorTo(Renderer& r, Color to, float duration) {
    Tweens* sys = SystemOf(r.object());
    if (!sys) return {};
    Renderer* rr = &r;
    return sys->Add(rr, rr->LifetimeToken(), duration, [rr, to] {
        Color from = rr->color;
        return std::function<void(float)>([rr, from, to](float e) {
            rr->color = {Lerp(from.r, to.r, e), Lerp(from.g, to.g, e), Lerp(from.b, to.b, e),
                         Lerp(from.a, to.a, e)};
        });
    });
}

Tween Tweens::Volume(AudioSource& s, float to, float duration) {
    return FloatTween<AudioSource>(s, s.object(), to, duration,
                                   [](AudioSource& x) -> float& { return x.volume; });
}

Tween Tweens::Pitch(AudioSource& s, float to, float duration) {
    return FloatTween<AudioSource>(s, s.object(), to, duration,
                                   [](AudioSource& x) -> float& { return x.pitch; });
}

Tween Tweens::Value(Component& owner, float from, float to, float duration,
                    std::function<void(float)> apply) {
    Tweens* sys = SystemOf(owner.object());
    if (!sys || !apply) return {};
    return sys->Add(&owner, owner.LifetimeToken(), duration, [from, to, apply] {
        return std::function<void(float)>([from, to, apply](float e) { apply(Lerp(from, to, e)); });
    });
}

Timeline Tweens::Sequence(Object& owner) {
    Tweens* sys = SystemOf(owner);
    return sys ? sys->MakeTimeline(&owner, owner.LifetimeToken()) : Timeline();
}

Timeline Tweens::Sequence(Component& owner) {
    Tweens* sys = SystemOf(owner.object());
    return sys ? sys->MakeTimeline(&owner, owner.LifetimeToken()) : Timeline();
}

}  // namespace Engine
