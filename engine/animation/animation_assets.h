// Animation assets: clips (what moves, and the events they raise) and animator
// controllers (named states, parameters and the transitions between states).
//
// Both are content files under assets/ like every configuration asset; records
// refer to them by name. A clip's tracks and events are sorted by time when the
// file loads. A controller is resolved once, on first use (Resolved()): state
// names become indices and conditions point at parameter slots, so that the
// animator never looks anything up by name per frame. Each problem found then
// gives one warning naming the file and the field, and the piece is left out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"

namespace Engine {

// What a track changes on its object.
enum class AnimationProperty { Sprite, Position, Scale, Rotation, Color, Alpha };
// Step holds each key until the next one; Linear blends between them.
enum class Interpolation { Step, Linear };

// A key's value: one number, or [x, y], [x, y, z], [r, g, b], [r, g, b, a].
struct AnimationValue {
    float v[4] = {0, 0, 0, 0};
    int count = 0;
};

struct AnimationKey {
    float time = 0;
    AnimationValue value;            // every property but Sprite
    const Sprite* sprite = nullptr;  // Sprite tracks; null shows nothing

    template <typename F>
    static void Fields(F& f) {
        f("time", &AnimationKey::time);
        f("value", &AnimationKey::value);
        f("sprite", &AnimationKey::sprite);
    }
};

struct AnimationTrack {
    std::string path;  // "" is the animated object itself; "Arm/Hand" a child beneath it
    AnimationProperty property = AnimationProperty::Position;
    Interpolation interpolation = Interpolation::Linear;  // Sprite tracks always step
    std::vector<AnimationKey> keys;

    template <typename F>
    static void Fields(F& f) {
        f("path", &AnimationTrack::path);
        f("property", &AnimationTrack::property);
        f("interpolation", &AnimationTrack::interpolation);
        f("keys", &AnimationTrack::keys);
    }
};

// At `time`, the clip calls the operation `name` on the components of the
// animated object, with the three arguments (each receiver reads what it needs).
struct AnimationEvent {
    float time = 0;
    std::string name;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;

    template <typename F>
    static void Fields(F& f) {
        f("time", &AnimationEvent::time);
        f("name", &AnimationEvent::name);
        f("int", &AnimationEvent::intParameter);
        f("float", &AnimationEvent::floatParameter);
        f("text", &AnimationEvent::stringParameter);
    }
};

class AnimationClip : public Asset {
  public:
    static constexpr std::string_view kTypeName = "Engine.AnimationClip";

    float length = 1;  // seconds; the clip plays from 0 to `length`
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // by time

    template <typename F>
    static void Fields(F& f) {
        f("length", &AnimationClip::length);
        f("loop", &AnimationClip::loop);
        f("tracks", &AnimationClip::tracks);
        f("events", &AnimationClip::events);
    }

    bool HasEvent(std::string_view name) const;
};

enum class AnimatorParameterType { Int, Float, Bool };
// Equals, NotEqual, Greater, Less compare numbers (Int, Float; Bool as 0 or 1);
// If and IfNot test a Bool.
enum class AnimatorConditionMode { Equals, NotEqual, Greater, Less, If, IfNot };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Int;
    float value = 0;  // the starting value (a Bool: 0 or 1)

    template <typename F>
    static void Fields(F& f) {
        f("name", &AnimatorParameter::name);
        f("type", &AnimatorParameter::type);
        f("value", &AnimatorParameter::value);
    }
};

struct AnimatorState {
    std::string name;
    const AnimationClip* clip = nullptr;  // none: the state shows nothing and lasts 0 s
    float speed = 1;                      // times the animator's own speed

    template <typename F>
    static void Fields(F& f) {
        f("name", &AnimatorState::name);
        f("clip", &AnimatorState::clip);
        f("speed", &AnimatorState::speed);
    }
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::Equals;
    float value = 0;

    template <typename F>
    static void Fields(F& f) {
        f("parameter", &AnimatorCondition::parameter);
        f("mode", &AnimatorCondition::mode);
        f("value", &AnimatorCondition::value);
    }
};

// Taken at once (no blending) when every condition holds and, with an exit
// time, once the state's normalized time has reached it. The new state starts
// at `offset` (normalized time). From "" (or "Any"): from any other state.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1;  // negative: none
    float offset = 0;

    template <typename F>
    static void Fields(F& f) {
        f("from", &AnimatorTransition::from);
        f("to", &AnimatorTransition::to);
        f("conditions", &AnimatorTransition::conditions);
        f("exitTime", &AnimatorTransition::exitTime);
        f("offset", &AnimatorTransition::offset);
    }
};

// A controller with names turned into indices; built once per controller.
struct ResolvedController {
    struct Condition {
        int parameter;
        AnimatorConditionMode mode;
        float value;
    };
    struct Transition {
        int to;
        float exitTime;
        float offset;
        std::vector<Condition> conditions;
    };
    int defaultState = -1;                           // -1: no states
    std::vector<std::vector<Transition>> fromState;  // per state index
    std::vector<Transition> fromAny;                 // checked first
    int problems = 0;                                // warnings given while resolving
};

class AnimatorController : public Asset {
  public:
    static constexpr std::string_view kTypeName = "Engine.AnimatorController";

    std::string defaultState;  // "": the first state
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    template <typename F>
    static void Fields(F& f) {
        f("defaultState", &AnimatorController::defaultState);
        f("parameters", &AnimatorController::parameters);
        f("states", &AnimatorController::states);
        f("transitions", &AnimatorController::transitions);
    }

    // -1 when there is no such state or parameter.
    int StateIndex(std::string_view name) const;
    int ParameterIndex(std::string_view name) const;
    // Resolved on first call, with one warning per problem (unknown states and
    // parameters, conditions that do not suit their parameter, repeated names).
    const ResolvedController& Resolved() const;

  private:
    mutable std::shared_ptr<const ResolvedController> resolved_;
};

// Problems of a clip that loading cannot see (a length of 0 or less, events
// outside the clip): one warning each, naming the file and the field.
int CheckClip(const AnimationClip& clip);

// ---- codecs of the pieces that check themselves as they load

template <>
struct Codec<AnimationValue> {
    static std::string Name() { return "number or [numbers]"; }
    static void Read(const Json& v, AnimationValue& out, LoadContext& ctx);
    static Json Write(const AnimationValue& v);
};

// A track keeps only the keys that suit its property, sorted by time.
template <>
struct Codec<AnimationTrack> {
    static std::string Name() { return "record"; }
    static void Read(const Json& v, AnimationTrack& out, LoadContext& ctx);
    static Json Write(const AnimationTrack& v) {
        return RecordInfo<AnimationTrack>().WriteFields(&v);
    }
};

// Events load sorted by time (ties keep their authored order).
template <>
struct Codec<std::vector<AnimationEvent>> {
    static std::string Name() { return "array of record"; }
    static void Read(const Json& v, std::vector<AnimationEvent>& out, LoadContext& ctx);
    static Json Write(const std::vector<AnimationEvent>& v);
};

}  // namespace Engine

ENGINE_ENUM(Engine::AnimationProperty, "AnimationProperty", "Sprite", "Position", "Scale",
            "Rotation", "Color", "Alpha");
ENGINE_ENUM(Engine::Interpolation, "Interpolation", "Step", "Linear");
ENGINE_ENUM(Engine::AnimatorParameterType, "AnimatorParameterType", "Int", "Float", "Bool");
ENGINE_ENUM(Engine::AnimatorConditionMode, "AnimatorConditionMode", "Equals", "NotEqual", "Greater",
            "Less", "If", "IfNot");
