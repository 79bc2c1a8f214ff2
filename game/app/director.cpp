#include "game/app/director.h"

#include <algorithm>
#include <cstdint>
#include <typeindex>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/app/home.h"
#include "game/core/screenplay.h"
#include "game/services/tracker.h"
#include "kit/host/kiboo.h"
#include "platform/preferences.h"

namespace Game {

using Tamvoro::Kiboo;
using Tamvoro::Settings::SettingsEvent;
using Tamvoro::Settings::SettingsMenu;

namespace {

constexpr const char* kProgressKey = "state";
constexpr const char* kGameScene = "2 Game";

// The host's MOBILE target is every build but the browser's, the desktop among them:
// they have no settings menu and keep the progress on the device.
bool NativeBuild() { return Kiboo::Platform == Kiboo::TargetPlatform::MOBILE; }

bool Contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

bool IsScreenplay(const Engine::Json& component) {
    if (!component.is_object()) return false;
    auto type = component.find("type");
    if (type == component.end() || !type->is_string()) return false;
    const Engine::Registry& registry = Engine::Registry::Instance();
    const Engine::TypeInfo* info = registry.Find(type->get_ref<const std::string&>());
    return info && info == registry.Find(std::type_index(typeid(Screenplay)));
}

// The length of the first Screenplay's level list among `objects` and their
// children, depth first; empty when there is none.
std::optional<int32_t> ScreenplayLevels(const Engine::Json& objects, int depth) {
    if (!objects.is_array() || depth > Engine::kMaxObjectDepth) return std::nullopt;
    for (const Engine::Json& object : objects) {
        if (!object.is_object()) continue;
        if (auto components = object.find("components");
            components != object.end() && components->is_array())
            for (const Engine::Json& component : *components) {
                if (!IsScreenplay(component)) continue;
                auto config = component.find("config");
                if (config == component.end() || !config->is_array()) return std::nullopt;
                return static_cast<int32_t>(std::min<size_t>(config->size(), INT32_MAX));
            }
        if (auto children = object.find("children"); children != object.end())
            if (auto found = ScreenplayLevels(*children, depth + 1)) return found;
    }
    return std::nullopt;
}

}  // namespace

// ---- creation

bool Director::DetectSingleton() {
    if (!SI) SI = this;
    if (SI == this) {
        world().KeepAcrossLoads(object().Root());
        return true;
    }
    world().Destroy(object().Root());
    return false;
}

void Director::Awake() {
    if (!DetectSingleton()) return;
    world().OnSceneLoaded(*this, [this](const std::string& scene) { OnLoadCallback(scene); });
    settings = world().FindFirst<SettingsMenu>(true);
    if (SettingsMenu* menu = settings.Get()) {
        SettingsMenu::Claim(*menu);
        InitListeners();
        menu->Hide();
    }
    connector = std::make_unique<Data::Connector>(
        [this](int level) { LoadGameStateComplete(level); }, [this] { AppStateRemoved(); });
    stopwatch = {};
    levelTime = {};
}

void Director::OnDestroy() {
    if (SI == this) SI = nullptr;
}

void Director::InitListeners() {
    using T = SettingsEvent::Type;
    SettingsEvent::AddEventListener(T::MENU_OPEN, this, &Director::MenuOpenHandler);
    SettingsEvent::AddEventListener(T::MENU_CLOSE, this, &Director::MenuCloseHandler);
    SettingsEvent::AddEventListener(T::TOKEN, this, &Director::TokenHandler);
    SettingsEvent::AddEventListener(T::LOGIN_AUTO, this, &Director::LoginAutoHandler);
    SettingsEvent::AddEventListener(T::LOGIN_MANUAL, this, &Director::LoginManualHandler);
    SettingsEvent::AddEventListener(T::LOGOUT, this, &Director::LogoutHandler);
}

// ---- scene loads

void Director::OnLoadCallback(const std::string& scene) {
    if (Contains(scene, "Home")) InitHome();
    if (Contains(scene, "Game")) InitGame();
}

void Director::InitHome() {
    home = world().FindFirst<Home>();
    StartLevelId = 1;
    if (NativeBuild()) {
        HideSettings();
        // Without a settings menu, or with one that cannot reach the token
        // service (network services off), no token or login event will ever
        // come to read the stored level: read it now, so that Continue is offered.
        SettingsMenu* menu = settings.Get();
        if (!menu || menu->object().IsBeingDestroyed() || !menu->AnnouncesLogin())
            StartLevelId = LoadAndCompareLocalState(1);
        return;
    }
    if (allowContest)
        Kiboo::ShowContestForm(0);
    else
        allowContest = true;
}

void Director::InitGame() {
    Screenplay* screenplay = Screenplay::SI;
    if (!screenplay) {
        Engine::Log::Warning("Director: the scene has no Screenplay to start level {0}",
                             StartLevelId);
        return;
    }
    // A level the game does not have would open an empty game, and the same
    // again at every restart: level 1 instead, saved as the progress.
    if (!IsLevel(StartLevelId, "Start")) {
        StartLevelId = 1;
        SaveState(1);
        StartStopwatch(0);
    }
    screenplay->Init(StartLevelId);
}

// ---- the home screen

Home* Director::PresentHome() const {
    Home* h = home.Get();
    return h && !h->object().IsBeingDestroyed() ? h : nullptr;
}

void Director::HideSettings() {
    if (SettingsMenu* menu = settings.Get()) menu->Hide();
}

void Director::LoadGameStateOrShowButtons() {
    StartLevelId = LoadAndCompareLocalState(1);
    if (Home* h = PresentHome()) h->PlayAnimIn();
}

void Director::ShowButtons() {
    if (Home* h = PresentHome())
        h->PlayButtonsIn(StartLevelId > 1 ? ButtonHome::Type::Continue : ButtonHome::Type::Play);
}

void Director::ButtonsPress(ButtonHome::Type type) {
    StartStopwatch(type == ButtonHome::Type::Continue ? StartLevelId - 1 : 0);
    if (NativeBuild()) HideSettings();
}

void Director::NavigateToGame(ButtonHome::Type type) {
    // The load happens at the next frame; progress is saved only once it is sure.
    if (!world().LoadScene(kGameScene)) {
        Engine::Log::Warning("Director: the game cannot start; the home buttons come back");
        if (Home* h = PresentHome()) {
            h->Shown = true;
            ShowButtons();
        }
        return;
    }
    if (type == ButtonHome::Type::Continue) {
        SaveState(StartLevelId);
    } else {
        StartLevelId = 1;
        SaveState(1);
    }
}

bool Director::NavigateToHome() {
    if (!world().LoadScene("1 Home")) return false;
    StartLevelId = 1;
    SaveState(1);
    return true;
}

// ---- the settings menu's events (their content is not read)

void Director::MenuOpenHandler(const SettingsResponse&) {
    if (Home* h = PresentHome()) h->ButtonsHide();
}

void Director::MenuCloseHandler(const SettingsResponse&) { ShowButtons(); }
void Director::TokenHandler(const SettingsResponse&) { LoadGameStateOrShowButtons(); }
void Director::LoginAutoHandler(const SettingsResponse&) { LoadGameStateOrShowButtons(); }
void Director::LoginManualHandler(const SettingsResponse&) { LoadGameStateOrShowButtons(); }

void Director::LogoutHandler(const SettingsResponse&) {
    StartLevelId = 1;
    SaveState(1);
}

// ---- progress

void Director::SaveLocalState(int32_t level) {
    if (NativeBuild()) Sys::Prefs::Current().SetInt(kProgressKey, level);
}

int32_t Director::LoadAndCompareLocalState(int32_t level) const {
    if (!NativeBuild()) return level;
    Sys::Preferences& prefs = Sys::Prefs::Current();
    std::optional<int32_t> stored = prefs.GetInt(kProgressKey);
    if (!stored) {
        // The store keeps a value's kind: a text "3" is not the number 3.
        if (prefs.HasKey(kProgressKey))
            WarnOnce("Stored level is a text, not a number; it is ignored");
        return level;
    }
    if (!IsLevel(*stored, "Stored")) return level;
    return *stored > level ? *stored : level;
}

void Director::LoadGameStateComplete(int levelId) {
    if (levelId < 2 || !IsLevel(levelId, "Remote")) levelId = 1;
    StartLevelId = LoadAndCompareLocalState(levelId);
    SaveLocalState(StartLevelId);
    Home* h = PresentHome();
    if (!h) return;
    if (h->Shown)
        ShowButtons();
    else
        h->PlayAnimIn();
}

void Director::AppStateRemoved() { world().LoadScene("1 Home"); }

std::optional<int32_t> Director::LevelCount() const {
    if (Screenplay* screenplay = Screenplay::SI; screenplay && !screenplay->config.empty())
        return static_cast<int32_t>(std::min<size_t>(screenplay->config.size(), INT32_MAX));
    Engine::Content* content = world().content();
    if (!content || !world().IsSceneInBuild(kGameScene)) return std::nullopt;
    const Engine::Json* scene = content->ParsedFile("scenes/" + std::string(kGameScene) + ".json");
    if (!scene || !scene->is_object()) return std::nullopt;
    auto objects = scene->find("objects");
    return objects != scene->end() ? ScreenplayLevels(*objects, 0) : std::nullopt;
}

bool Director::IsLevel(int32_t level, std::string_view whose) const {
    std::optional<int32_t> count = LevelCount();
    if (level >= 1 && (!count || level <= *count)) return true;
    if (count)
        WarnOnce(Engine::Format(
            "{0} level {1} is not one of the game's levels (1 to {2}); it is ignored", whose, level,
            *count));
    else
        WarnOnce(Engine::Format("{0} level {1} is not one of the game's levels; it is ignored",
                                whose, level));
    return false;
}

void Director::WarnOnce(const std::string& text) const {
    if (text == warned_) return;
    warned_ = text;
    Engine::Log::Warning(std::string_view(text));
}

// ---- level timing

void Director::StartStopwatch(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= kLevels) return;
    stopwatch[static_cast<size_t>(levelIndex)] = world().time.unscaledTime;
}

double Director::StopStopwatch(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= kLevels) return 0;
    auto& started = stopwatch[static_cast<size_t>(levelIndex)];
    // A level entered without its start being timed (started in the game
    // scene directly) counts from nothing rather than failing.
    double seconds = started ? world().time.unscaledTime - *started : 0;
    started.reset();
    return seconds;
}

void Director::StoreLevelTime(int levelIndex, double seconds) {
    if (levelIndex >= 0 && levelIndex < kLevels)
        levelTime[static_cast<size_t>(levelIndex)] = seconds;
}

void Director::TrackLevel(int level, double seconds) { Tracker::Level(level, seconds); }

}  // namespace Game
