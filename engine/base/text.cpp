#include "engine/base/text.h"

#include <cstdio>
#include <cstdlib>

namespace Engine {

std::string ToText(bool v) { return v ? "True" : "False"; }
std::string ToText(int v) { return std::to_string(v); }
std::string ToText(int64_t v) { return std::to_string(v); }
std::string ToText(size_t v) { return std::to_string(v); }

// Shortest text that reads back as the same float (0.5 -> "0.5", 3 -> "3").
std::string ToText(float v) {
    char buf[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

std::string ToText(double v) {
    char buf[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

static std::string Fixed2(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    // "-0.00" reads oddly in logs; a tiny negative is zero for a reader.
    if (std::string_view(buf) == "-0.00") return "0.00";
    return buf;
}

std::string ToText(Vector2 v) { return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ")"; }
std::string ToText(Vector3 v) {
    return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ", " + Fixed2(v.z) + ")";
}
std::string ToText(Color c) {
    return "RGBA(" + Fixed2(c.r) + ", " + Fixed2(c.g) + ", " + Fixed2(c.b) + ", " + Fixed2(c.a) +
           ")";
}

std::string FormatArgs(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                ++j;
            }
            if (j > i + 1 && j < format.size() && format[j] == '}' && index < args.size()) {
                out += args[index];
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace Engine
