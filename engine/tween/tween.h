// Tweens: values that change over game time towards a goal.
//
//   Tweens::MoveX(door, 2.5f, 0.4f).SetEase(Ease::OutSine).OnComplete([this] { Open(); });
//   Tweens::Fade(sprite, 0, 1).SetDelay(0.5f);
//   Tweens::Kill(door);                       // stop every tween of the door
//
//   Timeline t = Tweens::Sequence(object());  // runs its parts one after another
//   t.Append(Tweens::Scale(icon, 1.2f, 0.1f)).Append(Tweens::Scale(icon, 1, 0.1f))
//    .AppendCallback([this] { Done(); });
//
// A tween takes its start value when it begins (after its delay), so tweens
// made one after another chain naturally. The default easing is Ease::OutSine
// (fast start, gentle stop). Loops: a count of whole runs, or -1 for endless;
// Restart jumps back to the start value, Yoyo runs back and forth.
//
// A timeline killed by one of its own callbacks fires nothing after it, even
// what the same frame passed over.
//
// Tweens run in the World's advance stage (after updates, routines and delayed
// calls), on game time: a time scale of 0 pauses them. A tween whose target is
// destroyed stops silently, without its completion callback. Completion
// callbacks run in the advance stage; tweens they start run from the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Engine {

class AudioSource;
class Renderer;

enum class Ease { Linear, InSine, OutSine, InOutSine, InCirc, OutCirc, InOutCirc };
constexpr Ease kDefaultEase = Ease::OutSine;
// The eased fraction of t in 0..1.
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tweens;
struct TweenNode;

// A handle to a tween or timeline; safe to keep and use after the tween ended
// (it then does nothing). Setters apply before the tween begins.
class Tween {
  public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // count: whole runs (1: no repeat), -1: endless.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> call);
    // Called at the end of every run (each loop, the last included, before
    // OnComplete); a yoyo's run is one way. At most 64 per frame.
    Tween& OnStepComplete(std::function<void()> call);

    // Stops it; with `complete`, it first jumps to its end and calls back.
    void Kill(bool complete = false);
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

  protected:
    friend class Tweens;
    friend class Timeline;
    Tween(Tweens* owner, uint32_t id) : owner_(owner), id_(id) {}
    TweenNode* Node() const;
    Tweens* owner_ = nullptr;
    uint32_t id_ = 0;
};

// Tweens and callbacks placed on one time line. Parts are taken over by the
// timeline (they stop running on their own); endless loops of parts count once.
class Timeline : public Tween {
  public:
    Timeline() = default;
    // After everything so far.
    Timeline& Append(Tween part);
    // At the start of the part appended last.
    Timeline& Join(Tween part);
    // At `seconds` from the start of the timeline.
    Timeline& Insert(float seconds, Tween part);
    Timeline& AppendInterval(float seconds);
    Timeline& AppendCallback(std::function<void()> call);
    Timeline& InsertCallback(float seconds, std::function<void()> call);
    float Duration() const;  // of one run, without the delay

    Timeline& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    Timeline& SetDelay(float s) {
        Tween::SetDelay(s);
        return *this;
    }
    Timeline& SetLoops(int count, LoopType type = LoopType::Restart) {
        Tween::SetLoops(count, type);
        return *this;
    }
    Timeline& OnComplete(std::function<void()> call) {
        Tween::OnComplete(std::move(call));
        return *this;
    }
    Timeline& OnStepComplete(std::function<void()> call) {
        Tween::OnStepComplete(std::move(call));
        return *this;
    }

  private:
    friend class Tweens;
    using Tween::Tween;
    Timeline& Place(double at, Tween part);
    double last_ = 0;  // start of the part appended last
};

class Tweens : public System {
  public:
    ~Tweens() override;
    // The World's tween system, made on first use.
    static Tweens& Of(World& world);

    // ---- moves, in world or local space, per axis or all
    static Tween Move(Object& o, Vector2 to, float duration);
    static Tween MoveX(Object& o, float to, float duration);
    static Tween MoveY(Object& o, float to, float duration);
    static Tween LocalMove(Object& o, Vector2 to, float duration);
    static Tween LocalMoveX(Object& o, float to, float duration);
    static Tween LocalMoveY(Object& o, float to, float duration);
    // ---- local scale and rotation (degrees about z)
    static Tween Scale(Object& o, Vector2 to, float duration);
    static Tween Scale(Object& o, float to, float duration) { return Scale(o, {to, to}, duration); }
    static Tween Rotate(Object& o, float degrees, float duration);
    // ---- renderers: alpha only, or the whole colour
    static Tween Fade(Renderer& r, float alpha, float duration);
    static Tween ColorTo(Renderer& r, Color to, float duration);
    // ---- audio sources
    static Tween Volume(AudioSource& s, float to, float duration);
    static Tween Pitch(AudioSource& s, float to, float duration);
    // ---- any value; `owner` is the target (its death stops the tween)
    static Tween Value(Component& owner, float from, float to, float duration,
                       std::function<void(float)> apply);
    static Timeline Sequence(Object& owner);
    static Timeline Sequence(Component& owner);

    // Stops every tween whose target is this object or component (a timeline's
    // target is its owner); with `complete`, each first ends and calls back.
    // Returns how many stopped.
    static int Kill(const Object& target, bool complete = false);
    static int Kill(const Component& target, bool complete = false);
    // Running (not yet completed or killed) tweens of the target.
    static int Count(const Object& target);
    static int Count(const Component& target);

    void Advance(World& world) override;

    // A tween of any value: `begin` runs when the tween begins and returns the
    // function that applies an eased fraction (0..1). For new kinds of tweens.
    Tween Add(const void* target, std::weak_ptr<char> alive, float duration,
              std::function<std::function<void(float)>()> begin);

  private:
    friend class Tween;
    friend class Timeline;
    Tweens() = default;
    TweenNode* Find(uint32_t id) const;
    std::unique_ptr<TweenNode> Take(uint32_t id);
    int KillTarget(const void* target, bool complete);
    int CountTarget(const void* target) const;
    Timeline MakeTimeline(const void* target, std::weak_ptr<char> alive);

    std::vector<std::unique_ptr<TweenNode>> running_;
    uint32_t nextId_ = 1;
    bool advancing_ = false;
};

}  // namespace Engine

ENGINE_ENUM(Engine::Ease, "Ease", "Linear", "InSine", "OutSine", "InOutSine", "InCirc", "OutCirc",
            "InOutCirc");
ENGINE_ENUM(Engine::LoopType, "LoopType", "Restart", "Yoyo");
