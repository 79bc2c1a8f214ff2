#include "apps/adventure/runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/adventure/random_play.h"
#include "engine/audio/audio.h"
#include "engine/core/content.h"
#include "engine/physics2d/physics2d.h"
#include "engine/base/random.h"
#include "engine/core/registry.h"
#include "engine/ui/ui.h"
#include "game/app/content_check.h"
#include "game/app/layout_audit.h"
#include "game/core/screen.h"
#include "game/core/screenplay.h"
#include "game/register.h"
#include "game/services/safe_frame.h"
#include "game/services/voices.h"
#include "kit/host/kiboo.h"
#include "kit/network/rest_api.h"
#include "kit/register.h"
#include "platform/analytics.h"
#include "platform/host_page.h"
#include "platform/preferences.h"

#ifndef ADVENTURE_CONTENT_DIR
#define ADVENTURE_CONTENT_DIR "content"
#endif

namespace Adventure {

using Engine::Log;

namespace {

bool ParseInt(const std::string& text, long long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

bool ParseFloat(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// "#" begins a comment at the start of a line or after a blank.
std::string StripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

}  // namespace

std::string Usage() {
    return "usage: adventure [--headless] [--content DIR] [--scene NAME] [--frames N] [--seed N]\n"
           "                 [--script FILE] [--list-fields] [--check] [--audit]\n"
           "                 [--screenshot FILE] [--size WxH] [--touch] [--letterbox]\n"
           "                 [--platform browser|desktop|touch] [--draw-every-frame]\n"
           "                 [--prefs DIR] [--language cs|en] [--subtitles on|off]\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--content") {
            if (!value(out.content)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--prefs") {
            if (!value(out.prefs)) return false;
            if (out.prefs.empty()) {
                error = "--prefs needs a folder";
                return false;
            }
        } else if (a == "--language" || a == "--subtitles") {
            // Any text: a bad value is a warning and the default, as a bad stored one is.
            if (!value(v)) return false;
            (a == "--language" ? out.language : out.subtitles) = v;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0 || n > 100000000) {
                error = "--frames needs a whole number of frames, not '" + v + "'";
                return false;
            }
            out.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0) {
                error = "--seed needs a whole number, not '" + v + "'";
                return false;
            }
            out.seed = static_cast<uint64_t>(n);
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) ||
                !ParseInt(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            out.sized = true;
        } else if (a == "--touch") {
            out.touch = true;
        } else if (a == "--letterbox") {
            out.letterbox = true;
        } else if (a == "--draw-every-frame") {
            out.drawEveryFrame = true;
        } else if (a == "--platform") {
            if (!value(v)) return false;
            Engine::Device platform;
            std::string name = v;
            if (!name.empty())
                name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            if (!Engine::EnumParse(name, platform)) {
                error = "--platform needs browser, desktop or touch, not '" + v + "'";
                return false;
            }
            out.platform = platform;
        } else if (a == "--list-fields") {
            out.listFields = true;
        } else if (a == "--check") {
            out.check = true;
        } else if (a == "--audit") {
            out.audit = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

ScriptRunner::ScriptRunner(Engine::World& world) : world_(world) {
    sink_ = Log::AddSink([this](const Engine::LogLine& l) { lines_.push_back(l.text); });
}

ScriptRunner::~ScriptRunner() { Log::RemoveSink(sink_); }

void ScriptRunner::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        world_.Frame(kFrameTime);
        if (afterFrame_) afterFrame_();
    }
}

bool ScriptRunner::Execute(const std::string& line, const std::string& where) {
    std::string why;
    if (Try(line, why)) return true;
    ++failures_;
    Log::Error("{0}: {1}", where, why);
    return false;
}

bool ScriptRunner::Try(const std::string& rawLine, std::string& why) {
    std::string line = Trim(StripComment(rawLine));
    if (line.empty()) return true;
    size_t space = line.find_first_of(" \t");
    std::string command = line.substr(0, space);
    std::string arg = space == std::string::npos ? std::string() : Trim(line.substr(space));
    auto fail = [&](const std::string& reason) {
        why = reason;
        return false;
    };
    if (command == "frames") {
        long long n;
        if (!ParseInt(arg, n) || n < 0)
            return fail("frames needs a whole number, not '" + arg + "'");
        Frames(static_cast<int>(n));
    } else if (command == "seconds") {
        double s;
        if (!ParseFloat(arg, s) || s < 0) return fail("seconds needs a number, not '" + arg + "'");
        if (world_.time.timeScale <= 0) return fail("seconds cannot pass while time is paused");
        double until = world_.time.time + s - 1e-9;
        while (world_.time.time < until) {
            Frames(1);
            if (world_.held()) return fail("seconds cannot pass while the display is held upright");
        }
    } else if (command == "size") {
        // The display's new size, as a turned device or a resized window has it.
        std::istringstream words(arg);
        long long w = 0, h = 0;
        std::string extra;
        if (!(words >> w >> h) || (words >> extra) || w < 16 || h < 16 || w > 8192 || h > 8192)
            return fail("size needs WIDTH and HEIGHT in pixels (16 to 8192), not '" + arg + "'");
        world_.display = {static_cast<int>(w), static_cast<int>(h)};
    } else if (command == "state") {
        Game::Screenplay* screenplay = Game::Screenplay::SI;
        if (!screenplay || !screenplay->State) return fail("there is no Screenplay state");
        Log::Info(std::string_view(screenplay->State->GetString()));
    } else if (command == "target") {
        // One line per target, for expectations: the live state on the current screen.
        Game::Screenplay* screenplay = Game::Screenplay::SI;
        Game::Screen* screen = screenplay ? screenplay->CurrentScreen.Get() : nullptr;
        auto* found = screen ? screen->target.Find(arg) : nullptr;
        if (!found || !*found) return fail("the current screen has no target '" + arg + "'");
        Game::Data::StateTarget t = (*found)->GetState();
        Log::Info("Target '{0}': available '{1}', interactive '{2}', step '{3}', stateCustom '{4}'",
                  t.name, t.available, t.interactive, t.step, t.stateCustom);
    } else if (command == "expect") {
        if (arg.empty()) return fail("expect needs a text");
        bool found = false;
        for (auto& l : lines_) found = found || l.find(arg) != std::string::npos;
        lines_.clear();
        if (!found) return fail("no log line contained '" + arg + "'");
    } else if (command == "random") {
        std::istringstream words(arg);
        std::string count, seed, extra;
        long long n, k;
        if (!(words >> count >> seed) || (words >> extra) || !ParseInt(count, n) ||
            !ParseInt(seed, k) || n < 0 || n > 1000000 || k < 0)
            return fail("random needs ACTIONS and SEED, whole numbers, not '" + arg + "'");
        RandomPlayReport r =
            RandomPlay(*this, world_, static_cast<int>(n), static_cast<uint64_t>(k));
        if (!r.broken.empty())
            return fail(Engine::Format("random play {0}: after action {1} (frame {2}): {3}",
                                       std::to_string(k), r.actions, r.frames, r.broken));
        Log::Info("Random play {0}: {1} actions over {2} frames, every check held",
                  std::to_string(k), r.actions, r.frames);
    } else if (command == "type") {
        // The rest of the line as typed text (seen from the next frame).
        if (arg.empty()) return fail("type needs a text");
        world_.input.FeedText(std::string_view(arg));
    } else if (command == "key") {
        Engine::Key key;
        if (!Engine::EnumParse(arg, key))
            return fail(
                "key needs one of Backspace, Delete, Enter, Tab, Escape, Left, Right, Up, Down, "
                "Home, End, not '" +
                arg + "'");
        world_.input.FeedKey(key);
    } else if (command == "seed") {
        // The shared generator starts again, as a run with --seed N does: steps
        // recorded from such a run draw the same numbers later in a longer one.
        long long n;
        if (!ParseInt(arg, n) || n < 0) return fail("seed needs a whole number, not '" + arg + "'");
        Engine::Random::Seed(static_cast<uint64_t>(n));
    } else if (command == "where") {
        // Whether a tap could reach the object: the home screen parks the buttons it does not offer
        // off the frame.
        if (arg.empty()) return fail("where needs the name of an object");
        Engine::Vector2 px;
        if (!AimPoint(arg, px))
            Log::Info("Object '{0}' has no enabled collider", arg);
        else
            Log::Info("Object '{0}' is {1} the screen", arg, OnScreen(px) ? "on" : "off");
    } else if (command == "quit") {
        quit_ = true;
    } else if (command == "mouse" || command == "down" || command == "up" || command == "click" ||
               command == "tap" || command == "touch" || command == "touch2" || command == "lift" ||
               command == "lift2" || command == "cancel" || command == "drag") {
        return Pointer(command, arg, why);
    } else {
        return fail("unknown command '" + command + "'");
    }
    return true;
}

bool ScriptRunner::Pointer(const std::string& command, const std::string& arg, std::string& why) {
    Engine::Input& in = world_.input;
    auto point = [&](Engine::Vector2& px) {
        std::istringstream words(arg);
        std::string xs, ys, extra;
        double x, y;
        if (!(words >> xs >> ys) || (words >> extra) || !ParseFloat(xs, x) || !ParseFloat(ys, y) ||
            std::abs(x) > 1e6 || std::abs(y) > 1e6) {
            why = command + " needs X Y in world units, not '" + arg + "'";
            return false;
        }
        px = Engine::WorldToScreen(world_, DesignToWorld(x, y));
        return true;
    };
    auto noArgument = [&] {
        if (arg.empty()) return true;
        why = command + " takes nothing, not '" + arg + "'";
        return false;
    };
    auto finger = [&](int id, Engine::Vector2 px) {
        finger_[id] = px;
        if (in.IsFingerDown(id))
            in.FeedTouchMove(id, px);
        else
            in.FeedTouchDown(id, px);
    };
    auto lift = [&](int id, bool cancel) {
        if (!in.IsFingerDown(id)) {
            why = command + ": that finger is not down";
            return false;
        }
        if (cancel)
            in.FeedTouchCancel(id);
        else
            in.FeedTouchUp(id, finger_[id]);
        return true;
    };
    Engine::Vector2 px;
    if (command == "mouse") {
        if (!point(px)) return false;
        in.FeedMouseMove(px);
    } else if (command == "down" || command == "up") {
        if (!noArgument()) return false;
        in.FeedMouseButton(command == "down");
    } else if (command == "click") {
        if (!point(px)) return false;
        in.FeedMouseMove(px);
        in.FeedMouseButton(true);
        Frames(1);
        in.FeedMouseButton(false);
    } else if (command == "tap") {
        if (arg.empty()) {
            why = "tap needs the name of an object";
            return false;
        }
        if (!AimPoint(arg, px)) {
            why = "tap: no object named '" + arg + "' with an enabled collider";
            return false;
        }
        // No finger or mouse reaches what lies beyond the screen's edge.
        if (!OnScreen(px)) {
            why = "tap: '" + arg + "' is off the screen";
            return false;
        }
        // On a touch device a tap is a finger; elsewhere a click.
        if (in.device == Engine::Device::Touch) {
            if (in.IsFingerDown(0)) {
                why = "tap: the first finger is already down";
                return false;
            }
            finger(0, px);
            Frames(1);
            in.FeedTouchUp(0, px);
        } else {
            in.FeedMouseMove(px);
            in.FeedMouseButton(true);
            Frames(1);
            in.FeedMouseButton(false);
        }
    } else if (command == "drag") {
        return Drag(arg, why);
    } else if (command == "touch" || command == "touch2") {
        if (!point(px)) return false;
        finger(command == "touch" ? 0 : 1, px);
    } else if (command == "lift" || command == "lift2") {
        if (!noArgument()) return false;
        return lift(command == "lift" ? 0 : 1, false);
    } else if (command == "cancel") {
        if (!noArgument()) return false;
        return lift(0, true);
    }
    return true;
}

Engine::Vector2 ScriptRunner::DesignToWorld(double x, double y) {
    // The safe frame scales the screen about the origin to fit views of other shapes.
    float r = Game::SafeFrame::CurrentScaleRatio();
    if (!(r > 0) || !std::isfinite(r)) r = 1;
    return {static_cast<float>(x) * r, static_cast<float>(y) * r};
}

bool ScriptRunner::AimPoint(const std::string& name, Engine::Vector2& px) const {
    if (Engine::Collider2D* hit = LiveCollider(name)) {
        px = Engine::WorldToScreen(world_, hit->Center());
        return true;
    }
    const Engine::Object* widget = LiveWidget(name);
    if (!widget) return false;
    Engine::UiSystem& ui = Engine::UiSystem::Of(world_);
    px = Engine::WorldToScreen(world_, ui.DesignToWorld(ui.RectOf(*widget)->Center()));
    return true;
}

bool ScriptRunner::OnScreen(Engine::Vector2 px) const {
    return px.x >= 0 && px.y >= 0 && px.x < world_.display.width && px.y < world_.display.height;
}

const Engine::Object* ScriptRunner::LiveWidget(const std::string& name) const {
    Engine::UiSystem* ui = Engine::UiSystem::Find(world_);
    if (!ui) return nullptr;
    for (Engine::UiRect* r : world_.FindAll<Engine::UiRect>())
        if (r->object().name == name && ui->RectOf(r->object())) return &r->object();
    return nullptr;
}

Engine::Collider2D* ScriptRunner::LiveCollider(const std::string& name) const {
    for (Engine::Collider2D* c : world_.FindAll<Engine::Collider2D>())
        if (c->object().name == name && c->IsLive()) return c;
    return nullptr;
}

// drag NAME TO: press the object's collider, move there in steps a hand makes
// (one a frame, a dozen over the way), release. TO is an object's name or X Y.
bool ScriptRunner::Drag(const std::string& arg, std::string& why) {
    std::istringstream words(arg);
    std::string from, first, second, extra;
    words >> from >> first >> second >> extra;
    Engine::Collider2D* grip = from.empty() ? nullptr : LiveCollider(from);
    if (!grip) {
        why = "drag: no object named '" + from + "' with an enabled collider";
        return false;
    }
    Engine::Vector2 start = grip->Center(), end;
    double x, y;
    if (second.empty() && !first.empty()) {
        Engine::Collider2D* drop = LiveCollider(first);
        if (!drop) {
            why = "drag: no object named '" + first + "' with an enabled collider";
            return false;
        }
        end = drop->Center();
    } else if (extra.empty() && ParseFloat(first, x) && ParseFloat(second, y) &&
               std::abs(x) < 1e6 && std::abs(y) < 1e6) {
        end = DesignToWorld(x, y);
    } else {
        why = "drag needs NAME and then a NAME or X Y, not '" + arg + "'";
        return false;
    }
    Engine::Input& in = world_.input;
    const bool touch = in.device == Engine::Device::Touch;
    if (touch && in.IsFingerDown(0)) {
        why = "drag: the first finger is already down";
        return false;
    }
    auto at = [&](float t) { return Engine::WorldToScreen(world_, start + (end - start) * t); };
    constexpr int kSteps = 12;
    if (touch) {
        in.FeedTouchDown(0, at(0));
    } else {
        in.FeedMouseMove(at(0));
        in.FeedMouseButton(true);
    }
    Frames(1);
    for (int i = 1; i <= kSteps; ++i) {
        Engine::Vector2 px = at(static_cast<float>(i) / kSteps);
        if (touch)
            in.FeedTouchMove(0, px);
        else
            in.FeedMouseMove(px);
        Frames(1);
    }
    if (touch)
        in.FeedTouchUp(0, at(1));
    else
        in.FeedMouseButton(false);
    finger_[0] = at(1);
    return true;
}

bool ScriptRunner::Run(std::istream& script, const std::string& name) {
    std::string line;
    int number = 0;
    bool ok = true;
    while (!quit_ && std::getline(script, line)) {
        ++number;
        std::string where = name + ":" + std::to_string(number);
        std::istringstream words(line);
        std::string command, file;
        words >> command >> file;
        if (command == "include") {
            ok = Include(file, name, where) && ok;
            continue;
        }
        ok = Execute(line, where) && ok;
    }
    return ok;
}

bool ScriptRunner::Include(const std::string& file, const std::string& from,
                           const std::string& where) {
    // Relative to the including script, so shared steps travel with their scripts.
    std::string path = file;
    auto slash = from.find_last_of('/');
    if (!file.empty() && file[0] != '/' && slash != std::string::npos)
        path = from.substr(0, slash + 1) + file;
    if (file.empty() || depth_ >= 8) {
        ++failures_;
        Log::Error("{0}: {1}", where,
                   file.empty() ? "include needs a file" : "includes nested too deep");
        return false;
    }
    ++depth_;
    std::ifstream in(path);
    bool ok = false;
    if (!in) {
        ++failures_;
        Log::Error("{0}: cannot read the included script '{1}'", where, path);
    } else {
        ok = Run(in, path);
    }
    --depth_;
    return ok;
}

MasterVolumeLink::MasterVolumeLink(Engine::World& world) {
    Engine::Audio::Of(world).SetMasterVolume(Sys::MasterVolume::Get());
    Sys::MasterVolume::Follow(
        [&world](float volume) { Engine::Audio::Of(world).SetMasterVolume(volume); });
}

MasterVolumeLink::~MasterVolumeLink() { Sys::MasterVolume::Follow(nullptr); }

void RegisterAll() {
    Game::RegisterTypes();
    Tamvoro::RegisterTypes();
    Game::Screenplay::IsUserLogged = []() -> bool { return Tamvoro::Network::RestAPI::UserLogged; };
}

int RunToFirstScreen(Engine::World& world, int maxFrames) {
    int frames = 0;
    size_t scenes = world.scenes().size();
    while (frames < maxFrames) {
        world.Frame(ScriptRunner::kFrameTime);
        ++frames;
        bool settled = world.scenes().size() == scenes;
        scenes = world.scenes().size();
        if (settled && !world.drawList().empty()) break;
    }
    return frames;
}

int Main(const std::vector<std::string>& args, const Backends& backends) {
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::cerr << "adventure: " << error << "\n" << Usage();
        return 2;
    }
    if (options.help) {
        std::cout << Usage();
        return 0;
    }
    // The data folder: the preferences and, beside them, the analytics file.
    if (!options.prefs.empty()) {
        Sys::Prefs::UseFolder(options.prefs);
        Sys::Analytics::UseFolder(options.prefs);
    }
    RegisterAll();
    if (options.listFields) {
        std::cout << Engine::Registry::Instance().Describe();
        return 0;
    }

    // Every problem is one warning or error, the loader's (two files giving one
    // asset name, say) as well as the check's: a check counts them all.
    std::optional<Engine::LogCapture> problems;
    if (options.check || options.audit) problems.emplace();
    std::string dir = options.content.empty() ? ADVENTURE_CONTENT_DIR : options.content;
    auto content = Engine::Content::Open(dir);
    if (!content) return 2;

    if (options.check) {
        Game::CheckReport report = Game::CheckContent(*content);
        size_t count =
            problems->Warnings().size() + problems->Texts(Engine::LogLevel::Error).size();
        Log::Info("Checked {0} assets and {1} scenes: {2} problems", report.assets, report.scenes,
                  count);
        return count ? 1 : 0;
    }
    if (options.audit) {
        Game::AuditReport report = Game::AuditLayout(*content);
        size_t count =
            problems->Warnings().size() + problems->Texts(Engine::LogLevel::Error).size();
        Log::Info("Audited {0} layouts at {1} aspects, {2} pressable things measured: {3} problems",
                  report.scenes, Game::AuditAspects().size(), report.things, count);
        return count ? 1 : 0;
    }

    Engine::Random::Seed(options.seed.value_or(0));
    Engine::World world(content.get());
    MasterVolumeLink volume(world);
    Game::Voices& voices = Game::Voices::Install(world);
    if (options.language) voices.Give(Game::Voices::kLanguageKey, *options.language, "--language");
    if (options.subtitles)
        voices.Give(Game::Voices::kSubtitlesKey, *options.subtitles, "--subtitles");
    if (options.platform) world.input.device = *options.platform;
    // The game believes the platform it is told: a browser has no stored progress.
    if (options.platform == Engine::Device::Browser)
        Tamvoro::Kiboo::BuildPlatform = Tamvoro::Kiboo::TargetPlatform::WEBGL;
    std::string first = options.scene.empty() ? world.SceneNameAt(0) : options.scene;
    if (!world.LoadScene(first)) {
        // A scene file that cannot be built was reported by the world as an error.
        if (!world.IsSceneInBuild(first))
            Log::Error("Cannot start: scene '{0}' is not in the build list", first);
        return 2;
    }

    // Scripts, checks and screenshots run headless; otherwise the window, when there is one.
    if (!options.headless && options.script.empty() && options.screenshot.empty()) {
        std::string why = "this build has no window";
        if (backends.window && backends.window(world, options, why)) return 0;
        Log::Info("No window ({0}); running headless.", why);
    }
    if (!options.screenshot.empty() || options.sized)
        world.display = {options.width, options.height};

    ScriptRunner runner(world);
    bool ok = true;
    if (!options.script.empty()) {
        std::ifstream in(options.script);
        if (!in) {
            Log::Error("Cannot read script '{0}'", options.script);
            return 2;
        }
        ok = runner.Run(in, options.script);
        // --frames with a script: the run lasts at least that many frames in all.
        if (options.frames >= 0 && !runner.quit())
            runner.Frames(
                static_cast<int>(std::max<int64_t>(0, options.frames - world.time.frameCount)));
    } else {
        runner.Frames(options.frames >= 0 ? options.frames : 300);
    }
    if (!options.screenshot.empty()) {
        std::string why = "this build cannot draw";
        Options shot = options;  // a script may have turned the device (`size`)
        shot.width = world.display.width;
        shot.height = world.display.height;
        if (!backends.screenshot || !backends.screenshot(world, shot, why)) {
            Log::Error("Cannot write the screenshot '{0}': {1}", options.screenshot, why);
            return 1;
        }
        Log::Info("Screenshot of frame {0} written to {1}", world.time.frameCount,
                  options.screenshot);
    }
    return ok ? 0 : 1;
}

}  // namespace Adventure
