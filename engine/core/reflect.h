// Authored fields: one registry of every component's and asset's fields.
//
// A type lists its authored fields once, in a static template member:
//
//   template <typename F> static void Fields(F& f) {
//       f("development", &Screenplay::development);
//       f("startLevel", &Screenplay::startLevel);
//   }
//
// The same list reads scenes, templates and assets, writes a fresh instance's
// values as the defaults, and lets tools list names and types. A value that
// cannot be read gives one warning naming the file, the object and the field,
// and the field keeps its default.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "engine/core/object.h"

namespace Engine {

using Json = nlohmann::json;

class Asset;
class Component;
class Content;
class Object;

// Where a value comes from, for warnings, and what references resolve against.
struct LoadContext {
    Content* content = nullptr;
    std::string file;        // "scenes/2 Game.json"
    std::string where;       // "object 'Game/Screenplay'" or "asset 'Door'"
    std::string field;       // "config[1]"
    Object* root = nullptr;  // object paths start here
    std::vector<std::function<void()>>* fixups = nullptr;  // run once the tree is built

    void Warn(std::string_view problem) const;
};

// Says how one C++ type is read from and written to content. Specialised below.
template <typename T, typename Enable = void>
struct Codec;

struct FieldInfo {
    using Reader = void (*)(const FieldInfo&, void* instance, const Json& value, LoadContext& ctx);
    using Writer = Json (*)(const FieldInfo&, const void* instance);

    std::string name;
    std::string typeName;
    Reader reader = nullptr;
    Writer writer = nullptr;
    // The field's member pointer, kept as its bytes: each (type, field type) pair
    // then costs two plain functions, not a closure per field.
    std::array<unsigned char, sizeof(int FieldInfo::*)> member{};

    // Reads the field of `instance`; warnings name it after the fields around it.
    void read(void* instance, const Json& value, LoadContext& ctx) const;
    Json write(const void* instance) const { return writer(*this, instance); }

    template <typename T, typename M>
    M T::*Member() const {
        M T::*m;
        std::memcpy(&m, member.data(), sizeof m);
        return m;
    }
};

// Appends a field (reflect.cpp): kept out of line, it is the one copy of what
// every registered field does.
FieldInfo& AddField(std::vector<FieldInfo>& out, std::string_view name, std::string (*typeName)(),
                    FieldInfo::Reader reader, FieldInfo::Writer writer, const void* member,
                    size_t memberSize);

struct TypeInfo {
    enum class Kind { Component, Asset, Record };

    std::string qualifiedName;  // "Game.Data.ConfigTarget"
    std::string shortName;      // "ConfigTarget", what content files say
    Kind kind = Kind::Record;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    std::unique_ptr<Component> (*makeComponent)() = nullptr;
    std::unique_ptr<Asset> (*makeAsset)() = nullptr;
    Json (*makeDefaults)(const TypeInfo&) = nullptr;

    // A fresh instance's fields.
    Json defaults() const { return makeDefaults ? makeDefaults(*this) : Json::object(); }
    const FieldInfo* Field(std::string_view name) const;
    // Reads every member of `object` except those in `skip`; unknown members warn.
    void ReadFields(void* instance, const Json& object, LoadContext& ctx,
                    std::initializer_list<std::string_view> skip = {}) const;
    Json WriteFields(const void* instance) const;
};

// Collects the field list of T (a member pointer may name a field of a base of T).
template <typename T>
class FieldList {
  public:
    explicit FieldList(std::vector<FieldInfo>& out) : out_(out) {}

    template <typename C, typename M>
    requires std::is_base_of_v<C, T> FieldList& operator()(std::string_view name, M C::*member) {
        M T::*own = member;
        static_assert(sizeof own == sizeof(FieldInfo::member));
        AddField(out_, name, &Codec<M>::Name, &Read<M>, &Write<M>, &own, sizeof own);
        return *this;
    }

  private:
    template <typename M>
    static void Read(const FieldInfo& f, void* instance, const Json& value, LoadContext& ctx) {
        Codec<M>::Read(value, static_cast<T*>(instance)->*f.Member<T, M>(), ctx);
    }
    template <typename M>
    static Json Write(const FieldInfo& f, const void* instance) {
        return Codec<M>::Write(static_cast<const T*>(instance)->*f.Member<T, M>());
    }

    std::vector<FieldInfo>& out_;
};

template <typename T>
concept Reflected = requires(FieldList<T>& f) {
    T::Fields(f);
};

template <typename T>
std::vector<FieldInfo> FieldsOf() {
    std::vector<FieldInfo> out;
    if constexpr (Reflected<T>) {
        FieldList<T> list(out);
        T::Fields(list);
    }
    return out;
}

// The field table of a plain record type (no component, no asset), built once.
template <typename T>
const TypeInfo& RecordInfo() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.kind = TypeInfo::Kind::Record;
        i.type = typeid(T);
        i.fields = FieldsOf<T>();
        i.makeDefaults = [](const TypeInfo& self) {
            T fresh{};
            return self.WriteFields(&fresh);
        };
        return i;
    }();
    return info;
}

// Helpers the codecs share (reflect.cpp).
bool ReadNumber(const Json& v, double& out, LoadContext& ctx, std::string_view expected);
// "expected {range}, found {value}".
void WarnOutOfRange(const Json& v, const std::string& range, LoadContext& ctx);
// Whether a double converts to T without leaving T's finite range.
template <typename T>
bool FitsFloat(double d) {
    return std::isfinite(d) && std::abs(d) <= static_cast<double>(std::numeric_limits<T>::max());
}
// T's largest magnitude, rounded down for messages: "3.4e+38".
template <typename T>
std::string FloatLimitText() {
    return sizeof(T) <= sizeof(float) ? "3.4e+38" : "1.7e+308";
}
std::string JsonText(const Json& v);  // short text of a value for warnings
const Asset* ResolveAsset(std::string_view name, LoadContext& ctx);
void WarnWrongAssetType(const Asset& asset, std::string_view expected, LoadContext& ctx);
Object* ResolveObjectPath(std::string_view path, LoadContext& ctx);

// ---- codecs ---------------------------------------------------------------

template <>
struct Codec<bool> {
    static std::string Name() { return "bool"; }
    static void Read(const Json& v, bool& out, LoadContext& ctx) {
        if (v.is_boolean())
            out = v.get<bool>();
        else
            ctx.Warn("expected true or false, found " + JsonText(v));
    }
    static Json Write(bool v) { return v; }
};

// Numbers must fit their field: a whole number within the integer type's range,
// a finite number within the float type's. Anything else is one warning and the
// field keeps its default, as with any other wrong value.
template <typename T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Name() { return "int"; }
    static void Read(const Json& v, T& out, LoadContext& ctx) {
        using Limits = std::numeric_limits<T>;
        if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            if (u <= static_cast<uint64_t>(Limits::max())) {
                out = static_cast<T>(u);
                return;
            }
        } else if (v.is_number_integer()) {
            int64_t i = v.get<int64_t>();
            bool fits = Limits::is_signed ? i >= static_cast<int64_t>(Limits::min()) &&
                                                i <= static_cast<int64_t>(Limits::max())
                                          : i >= 0 && static_cast<uint64_t>(i) <=
                                                          static_cast<uint64_t>(Limits::max());
            if (fits) {
                out = static_cast<T>(i);
                return;
            }
        } else {
            double d;
            if (!ReadNumber(v, d, ctx, "a whole number")) return;
            if (!std::isfinite(d) || d != std::trunc(d)) {
                ctx.Warn("expected a whole number, found " + JsonText(v));
                return;
            }
            // Both bounds are powers of two, exact as doubles: [-2^digits or 0, 2^digits).
            double upper = std::ldexp(1.0, Limits::digits);
            double lower = Limits::is_signed ? -upper : 0.0;
            if (d >= lower && d < upper) {
                out = static_cast<T>(d);
                return;
            }
        }
        WarnOutOfRange(v,
                       "a whole number from " + std::to_string(Limits::min()) + " to " +
                           std::to_string(Limits::max()),
                       ctx);
    }
    static Json Write(T v) { return v; }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Name() { return "float"; }
    static void Read(const Json& v, T& out, LoadContext& ctx) {
        double d;
        if (!ReadNumber(v, d, ctx, "a number")) return;
        if (!FitsFloat<T>(d)) {
            WarnOutOfRange(
                v, "a number from -" + FloatLimitText<T>() + " to " + FloatLimitText<T>(), ctx);
            return;
        }
        out = static_cast<T>(d);
    }
    static Json Write(T v) { return v; }
};

// Texts are at most this long, in bytes: what is drawn costs per character,
// and no authored text (a line, a label, a name) comes near it.
constexpr size_t kMaxTextBytes = 4096;
// Whether a content text is within kMaxTextBytes; when not, warns.
bool TextFits(const std::string& text, LoadContext& ctx);

template <>
struct Codec<std::string> {
    static std::string Name() { return "text"; }
    static void Read(const Json& v, std::string& out, LoadContext& ctx) {
        if (!v.is_string())
            ctx.Warn("expected a text, found " + JsonText(v));
        else if (TextFits(v.get_ref<const std::string&>(), ctx))
            out = v.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
};

template <>
struct Codec<std::optional<std::string>> {
    static std::string Name() { return "text or null"; }
    static void Read(const Json& v, std::optional<std::string>& out, LoadContext& ctx) {
        if (v.is_null())
            out.reset();
        else if (!v.is_string())
            ctx.Warn("expected a text or null, found " + JsonText(v));
        else if (TextFits(v.get_ref<const std::string&>(), ctx))
            out = v.get<std::string>();
    }
    static Json Write(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }
};

// Vectors and colours are arrays of numbers: [x, y], [x, y, z], [r, g, b, a].
void ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, LoadContext& ctx,
                std::string_view expected);

template <>
struct Codec<Vector2> {
    static std::string Name() { return "Vector2"; }
    static void Read(const Json& v, Vector2& out, LoadContext& ctx) {
        ReadFloats(v, &out.x, 2, 2, ctx, "[x, y]");
    }
    static Json Write(Vector2 v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vector3> {
    static std::string Name() { return "Vector3"; }
    static void Read(const Json& v, Vector3& out, LoadContext& ctx) {
        float f[3] = {out.x, out.y, out.z};
        ReadFloats(v, f, 2, 3, ctx, "[x, y] or [x, y, z]");
        out = {f[0], f[1], f[2]};
    }
    static Json Write(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Color> {
    static std::string Name() { return "Color"; }
    static void Read(const Json& v, Color& out, LoadContext& ctx) {
        float f[4] = {out.r, out.g, out.b, out.a};
        ReadFloats(v, f, 3, 4, ctx, "[r, g, b] or [r, g, b, a]");
        out = {f[0], f[1], f[2], f[3]};
    }
    static Json Write(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <NamedEnum E>
struct Codec<E> {
    static std::string Name() { return std::string(EnumInfo<E>::typeName); }
    static void Read(const Json& v, E& out, LoadContext& ctx) {
        if (v.is_string() && EnumParse(v.get<std::string>(), out)) return;
        std::string expected;
        for (auto n : EnumInfo<E>::names)
            expected += (expected.empty() ? "" : ", ") + std::string(n);
        ctx.Warn("unknown " + Name() + " value " + JsonText(v) + " (expected one of " + expected +
                 ")");
    }
    static Json Write(E v) { return std::string(EnumName(v)); }
};

template <typename T>
struct Codec<std::vector<T>> {
    static std::string Name() { return "array of " + Codec<T>::Name(); }
    static void Read(const Json& v, std::vector<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.clear();
            return;
        }
        if (!v.is_array()) {
            ctx.Warn("expected an array, found " + JsonText(v));
            return;
        }
        // Bad elements keep their place (as defaults or none) so indices stay meaningful.
        out.assign(v.size(), T{});
        std::string outer = ctx.field;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.field = outer + "[" + std::to_string(i) + "]";
            Codec<T>::Read(v[i], out[i], ctx);
        }
        ctx.field = outer;
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(Codec<T>::Write(e));
        return a;
    }
};

// Plain records (ConditionScreen, Interval, ...) nest as JSON objects.
template <typename T>
requires(Reflected<T> && !std::is_base_of_v<Asset, T> &&
         !std::is_base_of_v<Component, T>) struct Codec<T> {
    static std::string Name() { return "record"; }
    static void Read(const Json& v, T& out, LoadContext& ctx) {
        if (!v.is_object()) {
            ctx.Warn("expected an object, found " + JsonText(v));
            return;
        }
        RecordInfo<T>().ReadFields(&out, v, ctx);
    }
    static Json Write(const T& v) { return RecordInfo<T>().WriteFields(&v); }
};

// Asset references are names; null or "" is none.
template <typename T>
requires std::is_base_of_v<Asset, T>
struct Codec<const T*> {
    static std::string Name() { return std::string(T::kTypeName); }
    static void Read(const Json& v, const T*& out, LoadContext& ctx) {
        out = nullptr;
        if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return;
        if (!v.is_string()) {
            ctx.Warn("expected an asset name, found " + JsonText(v));
            return;
        }
        const Asset* found = ResolveAsset(v.get<std::string>(), ctx);
        out = dynamic_cast<const T*>(found);
        if (found && !out) WarnWrongAssetType(*found, T::kTypeName, ctx);
    }
    static Json Write(const T* v) { return v ? Json(v->assetName) : Json(); }
};

// Scene object references are paths from the scene (or template) root:
// "Game/Inventory". They resolve once the whole tree exists.
template <typename T>
struct Codec<Ref<T>> {
    static std::string Name() { return "object path"; }
    static void Read(const Json& v, Ref<T>& out, LoadContext& ctx) {
        out = nullptr;
        if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return;
        if (!v.is_string()) {
            ctx.Warn("expected an object path, found " + JsonText(v));
            return;
        }
        if (!ctx.fixups) {
            ctx.Warn("object paths are not allowed here");
            return;
        }
        std::string path = v.get<std::string>();
        LoadContext saved = ctx;
        saved.fixups = nullptr;
        ctx.fixups->push_back([&out, path, saved]() mutable {
            Object* o = ResolveObjectPath(path, saved);
            if (!o) return;
            if constexpr (std::is_same_v<T, Object>) {
                out = o;
            } else {
                T* c = o->GetComponent<T>();
                if (!c) saved.Warn("object '" + path + "' has no such component");
                out = c;
            }
        });
    }
    static Json Write(const Ref<T>&) { return nullptr; }
};

}  // namespace Engine
