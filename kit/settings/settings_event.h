// The settings menu's event hub, and what the game asks of the menu itself.
//
// The menu (phone and tablet builds only) announces its steps on SettingsEvent:
// the menu opening and closing, a token made, a login done, a logout. The hub
// attaches to the menu's object; without a menu it reports "Settings prefab is
// missing!" and does nothing. SettingsMenu is the part of the menu the
// Director calls; the menu component derives from it.
#pragma once

#include <string_view>

#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "kit/network/event_hub.h"

namespace Tamvoro::Settings {

class SettingsMenu : public Engine::Component {
  public:
    // The surviving menu of the running World (engine/core/world_local.h); null
    // on builds without one.
    static inline Engine::WorldLocal<Engine::Ref<SettingsMenu>> instance;
    // Makes `menu` the instance unless one is already set.
    static void Claim(SettingsMenu& menu);

    virtual void Show() = 0;  // the menu bar
    virtual void Hide() = 0;
    // Whether a token or login event is on its way (the login at start can
    // reach the token service). A menu that will never announce one lets the
    // Director read the stored level itself.
    virtual bool AnnouncesLogin() const { return true; }

    void OnDestroy() override;
};

struct SettingsEventTraits {
    static constexpr std::string_view kTypeName = "Tamvoro.Settings.Events.SettingsEvent";
    enum class Type {
        MENU_OPEN = 0,
        MENU_CLOSE = 1,
        TOKEN = 2,
        LOGIN_AUTO = 3,
        LOGIN_MANUAL = 4,
        LOGOUT = 5
    };
    enum class Status { OK = 0, ERROR = 1, NETWORK_ERROR = 2, HTTP_ERROR = 3 };
    struct Response {
        Status eventStatus = Status::OK;
    };
    static Engine::Object* Owner();
    static void Missing();
};
using SettingsEvent = EventHub<SettingsEventTraits>;

}  // namespace Tamvoro::Settings
