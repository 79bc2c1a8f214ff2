// Text forms of values, as logs and dumps show them, and enumeration names.
//
// One rule everywhere: enumerations by name, bools as True or False, numbers in
// decimal (floats in their shortest round-trip form), vectors as "(x.xx, y.yy)",
// texts unchanged and absent things as nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/math.h"

namespace Engine {

// Specialised once per enumeration (see ENGINE_ENUM); values run 0..N-1.
template <typename E>
struct EnumInfo;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumInfo<E>::names;
};

template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
    auto i = static_cast<size_t>(value);
    return i < EnumInfo<E>::names.size() ? EnumInfo<E>::names[i] : std::string_view{};
}

template <NamedEnum E>
bool EnumParse(std::string_view name, E& out) {
    for (size_t i = 0; i < EnumInfo<E>::names.size(); ++i) {
        if (EnumInfo<E>::names[i] == name) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

std::string ToText(bool v);
std::string ToText(int v);
std::string ToText(int64_t v);
std::string ToText(size_t v);
std::string ToText(float v);
std::string ToText(double v);
std::string ToText(Vector2 v);
std::string ToText(Vector3 v);
std::string ToText(Color v);
inline std::string ToText(std::string_view v) { return std::string(v); }
inline std::string ToText(const std::string& v) { return v; }
inline std::string ToText(const char* v) { return v ? v : ""; }
inline std::string ToText(const std::optional<std::string>& v) { return v ? *v : ""; }

template <NamedEnum E>
std::string ToText(E v) {
    return std::string(EnumName(v));
}

// Anything with a TextForm() member (assets, components) prints that; null prints nothing.
template <typename T>
requires requires(const T& t) {
    { t.TextForm() } -> std::convertible_to<std::string>;
}
std::string ToText(const T* v) { return v ? v->TextForm() : std::string{}; }
// Any other pointer is refused rather than printed as a bool: a pointer to a
// type only declared where it is printed would otherwise read "True".
template <typename T>
std::string ToText(const T* v) = delete;

// Composite format: "{0}", "{1}", ... are replaced by the arguments' text.
std::string FormatArgs(std::string_view format, const std::vector<std::string>& args);

template <typename... A>
std::string Format(std::string_view format, const A&... args) {
    return FormatArgs(format, std::vector<std::string>{ToText(args)...});
}

}  // namespace Engine

// Declares an enumeration's content name and value names (values run from 0):
//   ENGINE_ENUM(Game::Type::Mix, "Type.Mix", "Ambience", "Character", ...);
#define ENGINE_ENUM(E, TypeNameText, ...)                                             \
    template <>                                                                       \
    struct Engine::EnumInfo<E> {                                                      \
        static constexpr std::string_view typeName = TypeNameText;                    \
        static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__}); \
    }
