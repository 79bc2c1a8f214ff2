#include "apps/adventure/options.h"

#include <cctype>

#include "apps/adventure/script/line.h"

namespace Adventure {

namespace {

// Checks an option's value and stores it; false with the reason.
using Take = bool (*)(const std::string& value, Options& out, std::string& error);

struct Option {
    const char* name;
    bool Options::*flag;  // a switch: what it turns on (null: the option takes a value)
    Take take;            // an option with a value: what it does with it
};

// Any text, as it is. --language and --subtitles too: a bad value is a
// warning and the default, as a bad stored one is.
template <auto field>
bool Text(const std::string& v, Options& out, std::string&) {
    out.*field = v;
    return true;
}

bool Prefs(const std::string& v, Options& out, std::string& error) {
    out.prefs = v;
    if (!v.empty()) return true;
    error = "--prefs needs a folder";
    return false;
}

bool Frames(const std::string& v, Options& out, std::string& error) {
    long long n = 0;
    if (!ParseInt(v, n) || n < 0 || n > 100000000) {
        error = "--frames needs a whole number of frames, not '" + v + "'";
        return false;
    }
    out.frames = static_cast<int>(n);
    return true;
}

bool Seed(const std::string& v, Options& out, std::string& error) {
    long long n = 0;
    if (!ParseInt(v, n) || n < 0) {
        error = "--seed needs a whole number, not '" + v + "'";
        return false;
    }
    out.seed = static_cast<uint64_t>(n);
    return true;
}

bool Size(const std::string& v, Options& out, std::string& error) {
    size_t x = v.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
        w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'";
        return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.sized = true;
    return true;
}

bool Platform(const std::string& v, Options& out, std::string& error) {
    Engine::Device platform;
    std::string name = v;
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (!Engine::EnumParse(name, platform)) {
        error = "--platform needs browser, desktop or touch, not '" + v + "'";
        return false;
    }
    out.platform = platform;
    return true;
}

constexpr Option kOptions[] = {
    {"--headless", &Options::headless, nullptr},
    {"--content", nullptr, Text<&Options::content>},
    {"--scene", nullptr, Text<&Options::scene>},
    {"--script", nullptr, Text<&Options::script>},
    {"--prefs", nullptr, Prefs},
    {"--language", nullptr, Text<&Options::language>},
    {"--subtitles", nullptr, Text<&Options::subtitles>},
    {"--frames", nullptr, Frames},
    {"--seed", nullptr, Seed},
    {"--screenshot", nullptr, Text<&Options::screenshot>},
    {"--size", nullptr, Size},
    {"--touch", &Options::touch, nullptr},
    {"--letterbox", &Options::letterbox, nullptr},
    {"--draw-every-frame", &Options::drawEveryFrame, nullptr},
    {"--platform", nullptr, Platform},
    {"--list-fields", &Options::listFields, nullptr},
    {"--check", &Options::check, nullptr},
    {"--audit", &Options::audit, nullptr},
    {"--help", &Options::help, nullptr},
    {"-h", &Options::help, nullptr},
};

const Option* Find(const std::string& name) {
    for (const Option& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

std::string Usage() {
    return "usage: adventure [--headless] [--content DIR] [--scene NAME] [--frames N] [--seed N]\n"
           "                 [--script FILE] [--list-fields] [--check] [--audit]\n"
           "                 [--screenshot FILE] [--size WxH] [--touch] [--letterbox]\n"
           "                 [--platform browser|desktop|touch] [--draw-every-frame]\n"
           "                 [--prefs DIR] [--language cs|en] [--subtitles on|off]\n";
}

std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    for (const Option& option : kOptions) names.push_back(option.name);
    return names;
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* option = Find(a);
        if (!option) {
            error = "unknown option '" + a + "'";
            return false;
        }
        if (option->flag) {
            out.*option->flag = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        if (!option->take(args[++i], out, error)) return false;
    }
    return true;
}

}  // namespace Adventure
