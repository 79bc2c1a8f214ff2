#include "engine/animation/animation_assets.h"

#include <algorithm>

#include "engine/base/log.h"

namespace Engine {

// ---- codecs

void Codec<AnimationValue>::Read(const Json& v, AnimationValue& out, LoadContext& ctx) {
    out = {};
    out.count = -1;  // until read: a reported key is left out of its track without a second word
    const bool one = v.is_number();
    bool ok = one || (v.is_array() && !v.empty() && v.size() <= 4);
    for (size_t i = 0; ok && !one && i < v.size(); ++i) ok = v[i].is_number();
    if (!ok) {
        ctx.Warn("expected a number or an array of 1 to 4 numbers, found " + JsonText(v));
        return;
    }
    const size_t n = one ? 1 : v.size();
    for (size_t i = 0; i < n; ++i) {
        double d = (one ? v : v[i]).get<double>();
        if (!FitsFloat<float>(d)) {
            WarnOutOfRange(v, "a number or an array of 1 to 4 numbers from -3.4e+38 to 3.4e+38",
                           ctx);
            return;
        }
        out.v[i] = static_cast<float>(d);
    }
    out.count = static_cast<int>(n);
}

Json Codec<AnimationValue>::Write(const AnimationValue& v) {
    if (v.count == 1) return v.v[0];
    Json a = Json::array();
    for (int i = 0; i < v.count; ++i) a.push_back(v.v[i]);
    return a;
}

namespace {

// What a key of this property must hold; empty when it suits.
std::string KeyProblem(AnimationProperty property, const AnimationKey& key) {
    int n = key.value.count;
    switch (property) {
        case AnimationProperty::Sprite:
            return {};
        case AnimationProperty::Position:
        case AnimationProperty::Scale:
            return n == 2 || n == 3 ? std::string() : std::string("[x, y] or [x, y, z]");
        case AnimationProperty::Rotation:
        case AnimationProperty::Alpha:
            return n == 1 ? std::string() : std::string("one number");
        case AnimationProperty::Color:
            return n == 3 || n == 4 ? std::string() : std::string("[r, g, b] or [r, g, b, a]");
    }
    return {};
}

}  // namespace

void Codec<AnimationTrack>::Read(const Json& v, AnimationTrack& out, LoadContext& ctx) {
    if (!v.is_object()) {
        ctx.Warn("expected an object, found " + JsonText(v));
        return;
    }
    RecordInfo<AnimationTrack>().ReadFields(&out, v, ctx);
    std::string outer = ctx.field;
    std::vector<AnimationKey> kept;
    kept.reserve(out.keys.size());
    for (size_t i = 0; i < out.keys.size(); ++i) {
        if (out.keys[i].value.count < 0) continue;
        std::string need = KeyProblem(out.property, out.keys[i]);
        if (need.empty()) {
            kept.push_back(out.keys[i]);
            continue;
        }
        ctx.field = outer + ".keys[" + std::to_string(i) + "].value";
        ctx.Warn("a " + std::string(EnumName(out.property)) + " key needs " + need +
                 "; the key is left out");
    }
    ctx.field = outer;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    out.keys = std::move(kept);
}

void Codec<std::vector<AnimationEvent>>::Read(const Json& v, std::vector<AnimationEvent>& out,
                                              LoadContext& ctx) {
    out.clear();
    if (v.is_null()) return;
    if (!v.is_array()) {
        ctx.Warn("expected an array, found " + JsonText(v));
        return;
    }
    std::string outer = ctx.field;
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.field = outer + "[" + std::to_string(i) + "]";
        AnimationEvent e;
        if (!v[i].is_object()) {
            ctx.Warn("expected an object, found " + JsonText(v[i]));
            continue;
        }
        RecordInfo<AnimationEvent>().ReadFields(&e, v[i], ctx);
        if (e.name.empty()) {
            ctx.field += ".name";
            ctx.Warn("an event needs the name of the operation it calls; the event is left out");
            continue;
        }
        out.push_back(std::move(e));
    }
    ctx.field = outer;
    std::stable_sort(out.begin(), out.end(), [](const AnimationEvent& a, const AnimationEvent& b) {
        return a.time < b.time;
    });
}

Json Codec<std::vector<AnimationEvent>>::Write(const std::vector<AnimationEvent>& v) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(RecordInfo<AnimationEvent>().WriteFields(&e));
    return a;
}

// ---- clips

bool AnimationClip::HasEvent(std::string_view name) const {
    for (auto& e : events)
        if (e.name == name) return true;
    return false;
}

namespace {

LoadContext ContextOf(const Asset& asset) {
    LoadContext ctx;
    ctx.file = asset.path.empty() ? asset.TextForm() : asset.path;
    ctx.where = "asset '" + asset.assetName + "'";
    return ctx;
}

}  // namespace

int CheckClip(const AnimationClip& clip) {
    LoadContext ctx = ContextOf(clip);
    int problems = 0;
    if (!(clip.length > 0)) {
        ctx.field = "length";
        ctx.Warn(Format("a clip must last longer than 0 seconds, not {0}", clip.length));
        ++problems;
    }
    ctx.field = "events";
    for (auto& e : clip.events) {
        if (e.time >= 0 && e.time <= std::max(clip.length, 0.0f)) continue;
        ctx.Warn(
            Format("the event '{0}' at {1} s lies outside the clip (0 to {2} s) and never fires",
                   e.name, e.time, clip.length));
        ++problems;
    }
    return problems;
}

// ---- controllers

int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

const ResolvedController& AnimatorController::Resolved() const {
    if (resolved_) return *resolved_;
    auto r = std::make_shared<ResolvedController>();
    LoadContext ctx = ContextOf(*this);
    auto warn = [&](std::string field, std::string problem) {
        ctx.field = std::move(field);
        ctx.Warn(problem);
        ++r->problems;
    };

    for (size_t i = 0; i < states.size(); ++i) {
        std::string field = "states[" + std::to_string(i) + "].name";
        if (states[i].name.empty())
            warn(field, "a state needs a name");
        else if (StateIndex(states[i].name) != static_cast<int>(i))
            warn(field,
                 "the state name '" + states[i].name + "' is used twice; the first one counts");
    }
    for (size_t i = 0; i < parameters.size(); ++i)
        if (ParameterIndex(parameters[i].name) != static_cast<int>(i) || parameters[i].name.empty())
            warn("parameters[" + std::to_string(i) + "].name",
                 parameters[i].name.empty() ? "a parameter needs a name"
                                            : "the parameter name '" + parameters[i].name +
                                                  "' is used twice; the first one counts");

    r->fromState.resize(states.size());
    if (!states.empty()) {
        r->defaultState = 0;
        if (!defaultState.empty()) {
            int d = StateIndex(defaultState);
            if (d < 0)
                warn("defaultState",
                     "unknown state '" + defaultState + "'; the first state is used");
            else
                r->defaultState = d;
        }
    } else if (!defaultState.empty()) {
        warn("defaultState", "unknown state '" + defaultState + "': the controller has no states");
    }

    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        std::string at = "transitions[" + std::to_string(i) + "]";
        bool ok = true;
        bool any = t.from.empty() || t.from == "Any";
        int from = any ? -1 : StateIndex(t.from);
        if (!any && from < 0) {
            warn(at + ".from", "unknown state '" + t.from + "'; the transition is left out");
            ok = false;
        }
        int to = StateIndex(t.to);
        if (to < 0) {
            warn(at + ".to", "unknown state '" + t.to + "'; the transition is left out");
            ok = false;
        }
        ResolvedController::Transition made{to, t.exitTime, t.offset, {}};
        for (size_t j = 0; j < t.conditions.size(); ++j) {
            const AnimatorCondition& c = t.conditions[j];
            std::string field = at + ".conditions[" + std::to_string(j) + "]";
            int p = ParameterIndex(c.parameter);
            if (p < 0) {
                warn(field + ".parameter",
                     "unknown parameter '" + c.parameter + "'; the transition is left out");
                ok = false;
                continue;
            }
            AnimatorParameterType type = parameters[static_cast<size_t>(p)].type;
            bool boolMode =
                c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
            bool ordered =
                c.mode == AnimatorConditionMode::Greater || c.mode == AnimatorConditionMode::Less;
            if ((boolMode && type != AnimatorParameterType::Bool) ||
                (ordered && type == AnimatorParameterType::Bool)) {
                warn(field + ".mode", std::string(EnumName(c.mode)) + " does not suit the " +
                                          std::string(EnumName(type)) + " parameter '" +
                                          c.parameter + "'; the transition is left out");
                ok = false;
                continue;
            }
            made.conditions.push_back({p, c.mode, c.value});
        }
        if (made.conditions.empty() && t.exitTime < 0 && ok) {
            warn(at, "a transition needs a condition or an exit time; it is left out");
            ok = false;
        }
        if (!ok) continue;
        if (any)
            r->fromAny.push_back(std::move(made));
        else
            r->fromState[static_cast<size_t>(from)].push_back(std::move(made));
    }
    resolved_ = std::move(r);
    return *resolved_;
}

}  // namespace Engine
