#include "apps/adventure/runner.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/base/random.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "game/app/content_check.h"
#include "game/app/layout_audit.h"
#include "game/core/screenplay.h"
#include "game/register.h"
#include "game/services/voices.h"
#include "kit/host/kiboo.h"
#include "kit/network/rest_api.h"
#include "kit/register.h"
#include "platform/analytics.h"
#include "platform/host_page.h"
#include "platform/preferences.h"

#ifndef ADVENTURE_CONTENT_DIR
// A relative path, so it is looked up from the working directory unless the build defines another.
#define ADVENTURE_CONTENT_DIR "content"
#endif

namespace Adventure {

using Engine::Log;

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

// With one scene loaded, a second one arriving in frame 2 makes that frame unsettled. If frame 3
// keeps two scenes and draws something, the result is 3. A limit of zero or less runs no frame.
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

namespace {

// --check and --audit: every problem is one warning or error, the loader's
// (two files giving one asset name, say) as well as the check's or the audit's.
int Inspect(const Options& options, Engine::Content& content, const Engine::LogCapture& problems) {
    auto count = [&] {
        return problems.Warnings().size() + problems.Texts(Engine::LogLevel::Error).size();
    };
    size_t found = 0;
    if (options.check) {
        Game::CheckReport report = Game::CheckContent(content);
        found = count();
        Log::Info("Checked {0} assets and {1} scenes: {2} problems", report.assets, report.scenes,
                  found);
    } else {
        Game::AuditReport report = Game::AuditLayout(content);
        found = count();
        Log::Info("Audited {0} layouts at {1} aspects, {2} pressable things measured: {3} problems",
                  report.scenes, Game::AuditAspects().size(), report.things, found);
    }
    return found ? 1 : 0;
}

// The options the world takes before its first scene: the voices' settings and the device.
void Configure(Engine::World& world, const Options& options) {
    Game::Voices& voices = Game::Voices::Install(world);
    if (options.language) voices.Give(Game::Voices::kLanguageKey, *options.language, "--language");
    if (options.subtitles)
        voices.Give(Game::Voices::kSubtitlesKey, *options.subtitles, "--subtitles");
    if (options.platform) world.input.device = *options.platform;
    // The game believes the platform it is told: a browser has no stored progress.
    if (options.platform == Engine::Device::Browser)
        Tamvoro::Kiboo::BuildPlatform = Tamvoro::Kiboo::TargetPlatform::WEBGL;
}

bool LoadFirstScene(Engine::World& world, const Options& options) {
    std::string first = options.scene.empty() ? world.SceneNameAt(0) : options.scene;
    if (world.LoadScene(first)) return true;
    // A scene file that cannot be built was reported by the world as an error.
    if (!world.IsSceneInBuild(first))
        Log::Error("Cannot start: scene '{0}' is not in the build list", first);
    return false;
}

// The headless frames: the script's, or --frames (a few seconds without either).
// Returns the exit status: 0, 1 when a script line failed, 2 when the script cannot be read.
int RunHeadless(Engine::World& world, const Options& options) {
    ScriptRunner runner(world);
    if (options.script.empty()) {
        runner.Frames(options.frames >= 0 ? options.frames : 300);
        return 0;
    }
    std::ifstream in(options.script);
    if (!in) {
        Log::Error("Cannot read script '{0}'", options.script);
        return 2;
    }
    bool ok = runner.Run(in, options.script);
    // --frames with a script: the run lasts at least that many frames in all.
    if (options.frames >= 0 && !runner.quit())
        runner.Frames(
            static_cast<int>(std::max<int64_t>(0, options.frames - world.time.frameCount)));
    return ok ? 0 : 1;
}

bool Screenshot(Engine::World& world, const Options& options, const Backends& backends) {
    std::string why = "this build cannot draw";
    Options shot = options;  // a script may have turned the device (`size`)
    shot.width = world.display.width;
    shot.height = world.display.height;
    if (!backends.screenshot || !backends.screenshot(world, shot, why)) {
        Log::Error("Cannot write the screenshot '{0}': {1}", options.screenshot, why);
        return false;
    }
    Log::Info("Screenshot of frame {0} written to {1}", world.time.frameCount, options.screenshot);
    return true;
}

}  // namespace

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

    // A check counts the loader's problems too.
    std::optional<Engine::LogCapture> problems;
    if (options.check || options.audit) problems.emplace();
    std::string dir = options.content.empty() ? ADVENTURE_CONTENT_DIR : options.content;
    auto content = Engine::Content::Open(dir);
    if (!content) return 2;
    if (options.check || options.audit) return Inspect(options, *content, *problems);

    Engine::Random::Seed(options.seed.value_or(0));
    Engine::World world(content.get());
    MasterVolumeLink volume(world);
    Configure(world, options);
    if (!LoadFirstScene(world, options)) return 2;

    // Scripts, checks and screenshots run headless; otherwise the window, when there is one.
    if (!options.headless && options.script.empty() && options.screenshot.empty()) {
        std::string why = "this build has no window";
        if (backends.window && backends.window(world, options, why)) return 0;
        Log::Info("No window ({0}); running headless.", why);
    }
    if (!options.screenshot.empty() || options.sized)
        world.display = {options.width, options.height};
    int status = RunHeadless(world, options);
    if (status == 2) return 2;
    if (!options.screenshot.empty() && !Screenshot(world, options, backends)) return 1;
    return status;
}

}  // namespace Adventure
