// JSON field mapping for plain records on nlohmann/json.
//
// A record lists its fields once, as content types do:
//
//   struct RequestData {
//       std::string token;
//       int slotNumber = 0;
//       template <typename F> static void Fields(F& f) {
//           f("token", &RequestData::token);
//           f("slotNumber", &RequestData::slotNumber);
//       }
//   };
//
// Write() gives an ordered object with the fields in that order (compact with
// dump()). Read() matches members by name: members the record does not list are
// ignored, and a listed field whose member is missing, null or of another JSON
// type keeps the value it had (a fresh record's zero value). Reading never throws.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Sys::JsonFields {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

template <typename T>
OrderedJson Write(const T& record);
template <typename T>
void Read(const Json& object, T& record);

namespace Detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// The double nearest to the shortest decimal that reads back as `f`, so that a
// float field of 0.1 is written as 0.1 rather than 0.10000000149011612.
inline double ShortestDouble(float f) {
    if (!std::isfinite(f)) return f;
    char text[32];
    for (int digits = 6; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(text, nullptr) == f) return std::strtod(text, nullptr);
    }
    return f;
}

template <typename T>
OrderedJson WriteValue(const T& v) {
    if constexpr (std::is_same_v<T, float>) {
        return OrderedJson(ShortestDouble(v));
    } else if constexpr (std::is_enum_v<T>) {
        return OrderedJson(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                         std::is_same_v<T, std::string>) {
        return OrderedJson(v);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return v ? OrderedJson(*v) : OrderedJson();
    } else if constexpr (IsVector<T>::value) {
        OrderedJson a = OrderedJson::array();
        for (auto& e : v) a.push_back(WriteValue(e));
        return a;
    } else {
        return Write(v);
    }
}

template <typename T>
void ReadValue(const Json& v, T& out) {
    if constexpr (std::is_enum_v<T>) {
        // Any whole number that fits; whether it names a value is the record's check.
        auto raw = static_cast<std::underlying_type_t<T>>(out);
        ReadValue(v, raw);
        out = static_cast<T>(raw);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean()) out = v.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // Whole numbers only, and only when they fit the field.
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<T>::max())) out = static_cast<T>(u);
        } else if (v.is_number_integer()) {
            auto i = v.get<int64_t>();
            if (i >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                (i < 0 ||
                 static_cast<uint64_t>(i) <= static_cast<uint64_t>(std::numeric_limits<T>::max())))
                out = static_cast<T>(i);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (v.is_number()) out = v.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (v.is_string()) out = v.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) return;
        out.clear();
        out.reserve(v.size());
        for (auto& e : v) {
            typename T::value_type item{};
            ReadValue(e, item);
            out.push_back(std::move(item));
        }
    } else {
        if (v.is_object()) Read(v, out);
    }
}

template <typename T>
struct Writer {
    const T& record;
    OrderedJson& out;
    template <typename C, typename M>
    void operator()(const char* name, M C::*member) {
        out[name] = WriteValue(record.*member);
    }
};

template <typename T>
struct Reader {
    const Json& in;
    T& record;
    template <typename C, typename M>
    void operator()(const char* name, M C::*member) {
        auto it = in.find(name);
        if (it != in.end()) ReadValue(*it, record.*member);
    }
};

}  // namespace Detail

template <typename T>
OrderedJson Write(const T& record) {
    OrderedJson out = OrderedJson::object();
    Detail::Writer<T> w{record, out};
    T::Fields(w);
    return out;
}

template <typename T>
void Read(const Json& object, T& record) {
    if (!object.is_object()) return;
    Detail::Reader<T> r{object, record};
    T::Fields(r);
}

}  // namespace Sys::JsonFields
