// The saved progress of a micro game: a plain record per game (its Mode and a
// few fields), written as a JSON object by the field-mapping writer, one member
// per field in declaration order: enumerations as integers, 2D vectors as
// {"x", "y"}, int arrays as arrays.
//
// Reading is strict where the field mapper is lenient: a text that is not a
// JSON object, or a listed member of the wrong JSON type, is a problem, and so
// is whatever the game's own check refuses (a mode out of range, a tile
// arrangement that is not a permutation). Unknown members are ignored and
// missing ones keep their zero value, as the field mapper does. A problem is
// reported once, naming the target, and the game starts fresh: nothing a saved
// string holds can crash a game or leave it unplayable.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "platform/json_fields.h"

namespace Game::MicroGame {

// A 2D vector as the stored form has it.
struct Vector2Record {
    float x = 0;
    float y = 0;

    Vector2Record() = default;
    Vector2Record(Engine::Vector2 v) : x(v.x), y(v.y) {}
    Vector2Record(Engine::Vector3 v) : x(v.x), y(v.y) {}
    operator Engine::Vector2() const { return {x, y}; }

    template <typename F>
    static void Fields(F& f) {
        f("x", &Vector2Record::x);
        f("y", &Vector2Record::y);
    }
};

// The record of a game whose saved progress is its mode alone: `step` is
// always written as 0, and kept as read.
template <typename E>
struct ModeStep {
    E mode = E::Undefined;
    int32_t step = 0;

    template <typename F>
    static void Fields(F& f) {
        f("mode", &ModeStep::mode);
        f("step", &ModeStep::step);
    }
};

namespace Detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// The first member (at any depth) whose JSON type does not fit its field.
template <typename T>
std::string TypeProblem(const Sys::JsonFields::Json& v, const std::string& at);

template <typename T>
struct Checker {
    const Sys::JsonFields::Json& in;
    std::string at;
    std::string problem;
    template <typename C, typename M>
    void operator()(const char* name, M C::*) {
        if (!problem.empty()) return;
        auto it = in.find(name);
        if (it == in.end()) return;
        problem = TypeProblem<M>(*it, at.empty() ? std::string(name) : at + "." + name);
    }
};

template <typename T>
std::string TypeProblem(const Sys::JsonFields::Json& v, const std::string& at) {
    if constexpr (std::is_same_v<T, bool>) {
        return v.is_boolean() ? std::string() : "'" + at + "' is not true or false";
    } else if constexpr (std::is_enum_v<T>) {
        return TypeProblem<std::underlying_type_t<T>>(v, at);
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.is_number_integer()) return "'" + at + "' is not a whole number";
        bool fits =
            v.is_number_unsigned()
                ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                : v.get<int64_t>() >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                      v.get<int64_t>() <= static_cast<int64_t>(std::numeric_limits<T>::max());
        return fits ? std::string() : "'" + at + "' is out of range";
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            return "'" + at + "' is not a number";
        // A double beyond the field's range has no value of the field's type.
        return std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<T>::max())
                   ? std::string()
                   : "'" + at + "' is out of range";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return v.is_string() ? std::string() : "'" + at + "' is not a text";
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) return "'" + at + "' is not an array";
        for (size_t i = 0; i < v.size(); ++i) {
            std::string p =
                TypeProblem<typename T::value_type>(v[i], at + "[" + std::to_string(i) + "]");
            if (!p.empty()) return p;
        }
        return {};
    } else {
        if (!v.is_object()) return "'" + at + "' is not an object";
        Checker<T> c{v, at, {}};
        T::Fields(c);
        return c.problem;
    }
}

}  // namespace Detail

// The record's stored text.
template <typename T>
std::string WriteState(const T& record) {
    return Sys::JsonFields::Write(record).dump();
}

// Parses a stored text into a fresh record. `check` (optional) returns the
// problem of a record that parsed, or an empty text. On a problem, logs
// "MicroGame '{target}' cannot restore its saved state ({problem}); it starts
// afresh" and returns none.
template <typename T>
std::optional<T> ReadState(const std::string& text, const std::string& target,
                           const std::function<std::string(const T&)>& check = {}) {
    using Json = Sys::JsonFields::Json;
    std::string problem;
    T record{};
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        problem = "not JSON";
    } else if (!json.is_object()) {
        problem = "not a JSON object";
    } else {
        problem = Detail::TypeProblem<T>(json, "");
        if (problem.empty()) {
            Sys::JsonFields::Read(json, record);
            if (check) problem = check(record);
        }
    }
    if (problem.empty()) return record;
    Engine::Log::Warning("MicroGame '{0}' cannot restore its saved state ({1}); it starts afresh",
                         target, problem);
    return std::nullopt;
}

// "'mode' is 7, not a mode of this game" when the value is outside [first, last].
template <typename E>
std::string ModeProblem(E mode, E first, E last) {
    auto v = static_cast<int64_t>(mode);
    if (v >= static_cast<int64_t>(first) && v <= static_cast<int64_t>(last)) return {};
    return "'mode' is " + std::to_string(v) + ", not a mode of this game";
}

// The mode check of a game that is in play from its creation on (its modes
// Undefined 0 to Finished 3): it is never saved idle, and one restored idle
// would keep its parts locked for good, so only Gameplay and Finished pass.
template <typename E>
std::string InPlayModeProblem(E mode) {
    std::string problem = ModeProblem(mode, E::Undefined, E::Finished);
    if (!problem.empty() || mode == E::Gameplay || mode == E::Finished) return problem;
    return "'mode' is " + std::to_string(static_cast<int64_t>(mode)) +
           ", but the game is saved only in play (2) or finished (3)";
}

}  // namespace Game::MicroGame
