// The host of the platform kit and its bridge to the hosting page.
//
// Kiboo sits in the home scene (build index 1) and survives later loads: it fixes
// the platform and whether network services are allowed, starts the REST client
// on its object and, in the browser, takes token, server, configuration and login
// state from the page. KibooStartup, in the startup scene, tells the page that the
// game is ready.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "engine/core/object.h"
#include "kit/network/event_hub.h"
#include "kit/tools/kiboo_state.h"

namespace Tamvoro {

// instance, restApi, verbose, Platform, BuildPlatform and NetworkServices, with
// the enumerations TargetPlatform and NetworkServicesStatus, come from
// KibooState (kit/tools/kiboo_state.h): values of the running World.
class Kiboo : public Engine::Component, public KibooState {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Kiboo";

    // ---- authored
    TargetPlatform platformEditor = TargetPlatform::WEBGL;
    NetworkServicesStatus networkServicesEditor = NetworkServicesStatus::DISABLED;
    std::string gameVersion = "1.0.0";

    template <typename F>
    static void Fields(F& f) {
        f("platformEditor", &Kiboo::platformEditor);
        f("networkServicesEditor", &Kiboo::networkServicesEditor);
        f("gameVersion", &Kiboo::gameVersion);
    }

    static constexpr std::string_view templateVersion = "4.1.5";

    // ---- the page, game to page
    static std::string GetToken();
    static std::string GetTargetServer();
    static std::string GetAppConfig();
    static void ShowContestForm(int score);
    // ---- page to game
    void SoundMute(const std::string& value);
    void ContestFormClosed();

    static void Trace(const std::string& message);

    void Awake() override;  // the host's set-up
    void OnDestroy() override;

    // Back to the state of a fresh start (tests; a new World starts so anyway).
    static void ResetForNewRun();

  private:
    void BrowserStart();
    std::shared_ptr<void> pageCalls_;
};

class KibooStartup : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.KibooStartup";
    bool verbose = false;
    template <typename F>
    static void Fields(F& f) {
        f("verbose", &KibooStartup::verbose);
    }

    std::string scene;    // the scene it was created in
    int sceneIndex = -1;  // and that scene's build index

    void UnityAppReady();
    void SoundMute(const std::string& value);
    void Trace(const std::string& message) const;
    void Awake() override;

  private:
    std::shared_ptr<void> pageCalls_;
};

// Page events for game code; attached to the host's object.
struct IntegrativeContainerEventTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Events.IntegrativeContainerEvent";
    enum class Type { CONTEST_FORM_CLOSED = 0 };
    enum class Status { OK = 0, ERROR = 1 };
    struct Response {
        Status status = Status::OK;
    };
    static Engine::Object* Owner();
    static void Missing();
};
using IntegrativeContainerEvent = EventHub<IntegrativeContainerEventTraits>;

}  // namespace Tamvoro
