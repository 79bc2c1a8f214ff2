#include "kit/host/kiboo.h"

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "kit/analytics/tracker.h"
#include "kit/network/records.h"
#include "kit/network/rest_api.h"
#include "platform/host_page.h"

namespace Tamvoro {

using Network::RestAPI;

namespace {

// Sets the master volume from a boolean text; the volume set, or nothing.
std::optional<float> MuteFromText(const std::string& value) {
    auto mute = ParseBooleanText(value);
    if (!mute) return std::nullopt;
    float volume = *mute ? 0.0f : 1.0f;
    ::Sys::MasterVolume::Set(volume);
    return volume;
}

}  // namespace

// ---- host set-up

void Kiboo::Awake() {
    Engine::Scene* scene = object().scene();
    if (!scene || scene->buildIndex() != 1) return;

    // Sent on every load of the home scene, also by a copy about to go. The
    // first host is the instance already, so that its own version is stamped.
    const bool first = !instance;
    if (first) instance = this;
    Tracker::Track(Tracker::Action::HOME_OPEN);

    if (first) {
        world().KeepAcrossLoads(object().Root());
    } else if (instance.Get() != this) {
        world().Destroy(object().Root());
        return;
    }

    Platform = BuildPlatform.Slot().value_or(platformEditor);
    NetworkServices = networkServicesEditor;
    pageCalls_ = ::Sys::Page::Receive(
        {[this](const std::string& v) { SoundMute(v); }, [this] { ContestFormClosed(); }});

    restApi = GetComponent<RestAPI>();
    if (RestAPI* rest = restApi.Get()) {
        if (NetworkServices == NetworkServicesStatus::ENABLED)
            rest->Init();
        else
            rest->enabled = false;
    }
    if (::Sys::Page::Current().Embedded()) BrowserStart();
}

void Kiboo::BrowserStart() {
    RestAPI::SetToken(GetToken());
    std::string server = GetTargetServer();
    // The match is exact and case-sensitive; any other text leaves ServerWebGL at its earlier
    // value.
    if (server == "TEST")
        RestAPI::ServerWebGL = RestAPI::TargetServer::TEST;
    else if (server == "PRODUCTION")
        RestAPI::ServerWebGL = RestAPI::TargetServer::PRODUCTION;
    auto config = Network::Data::AppConfig_GetAppConfig::ResponseConfig(GetAppConfig());
    // A logged value that is not a boolean text counts as not logged in.
    RestAPI::UserLogged = ParseBooleanText(config.player.logged).value_or(false);
    RestAPI::SetCredentials({config.player.nick, ""});
    RestAPI::SessionTicket = config.flashvars.sessionTicket;
}

void Kiboo::OnDestroy() {
    // A discarded copy also ends up here, and must not clear the reference to the surviving host.
    if (instance.Get() == this) instance.Reset();
}

void Kiboo::ResetForNewRun() {
    instance.Reset();
    restApi.Reset();
    verbose = false;
    Platform = TargetPlatform::WEBGL;
    BuildPlatform = std::nullopt;
    NetworkServices = NetworkServicesStatus::DISABLED;
}

// ---- calls between game and page

std::string Kiboo::GetToken() {
    if (::Sys::Page::Current().Embedded()) return ::Sys::Page::Current().GetToken();
    Trace("Unity -> Integrative Container -> Unity: GetToken()");
    return {};
}

std::string Kiboo::GetTargetServer() {
    if (::Sys::Page::Current().Embedded()) return ::Sys::Page::Current().GetTargetServer();
    Trace("Unity -> Integrative Container -> Unity: GetTargetServer()");
    return {};
}

std::string Kiboo::GetAppConfig() {
    if (::Sys::Page::Current().Embedded()) return ::Sys::Page::Current().GetAppConfig();
    Trace("Unity -> Integrative Container -> Unity: GetAppConfig()");
    return {};
}

void Kiboo::ShowContestForm(int score) {
    if (::Sys::Page::Current().Embedded()) {
        ::Sys::Page::Current().ShowContestForm(score);
        return;
    }
    Trace(Engine::Format("Unity -> Integrative Container: ShowContestForm( {0} )", score));
    // No page to show the form: as if it had been shown and closed at once.
    IntegrativeContainerEvent::InvokeEvent(IntegrativeContainerEvent::Type::CONTEST_FORM_CLOSED,
                                           {IntegrativeContainerEvent::Status::OK});
}

void Kiboo::SoundMute(const std::string& value) {
    // Logs the volume that was set, not the text received: "true" is traced as 0.
    if (auto volume = MuteFromText(value))
        Trace(Engine::Format("Integrative Container -> Unity: SoundMute( {0} )", *volume));
}

void Kiboo::ContestFormClosed() {
    Trace("Integrative Container -> Unity: ContestFormClosed()");
    IntegrativeContainerEvent::InvokeEvent(IntegrativeContainerEvent::Type::CONTEST_FORM_CLOSED,
                                           {IntegrativeContainerEvent::Status::OK});
}

void Kiboo::Trace(const std::string& message) {
    if (verbose) Engine::Log::Info(std::string_view(message));
}

Engine::Object* IntegrativeContainerEventTraits::Owner() {
    Kiboo* host = Kiboo::instance.Get();
    // The reference can still resolve while the object is being destroyed; a hub attached then
    // would vanish with it.
    return host && !host->object().IsBeingDestroyed() ? &host->object() : nullptr;
}

void IntegrativeContainerEventTraits::Missing() {
    Engine::Log::Warning("Kiboo prefab is missing!");
}

// ---- startup object

void KibooStartup::Awake() {
    if (Engine::Scene* s = object().scene()) {
        scene = s->name();
        sceneIndex = s->buildIndex();
    }
    world().time.targetFrameRate = 60;
    pageCalls_ = ::Sys::Page::Receive({[this](const std::string& v) { SoundMute(v); }, nullptr});
    UnityAppReady();
}

void KibooStartup::UnityAppReady() {
    if (sceneIndex != 0) return;
    if (::Sys::Page::Current().Embedded())
        ::Sys::Page::Current().AppReady();
    else
        Trace("Unity -> Integrative Container: UnityAppReady()");
}

void KibooStartup::SoundMute(const std::string& value) {
    if (auto volume = MuteFromText(value))
        Trace(Engine::Format("Integrative Container -> Unity: SoundMute( {0} )", *volume));
}

void KibooStartup::Trace(const std::string& message) const {
    // Uses this component's authored flag, which is separate from the static Kiboo::verbose.
    if (verbose) Engine::Log::Info(std::string_view(message));
}

}  // namespace Tamvoro
