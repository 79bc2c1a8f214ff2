// The settings menu of the phone and tablet builds: a menu bar (menu button,
// avatar, the logged-in player's name) and, opened, a login or logout form, a
// one-line console and a coloured background.
//
// It drives the player's login against the token service: at INIT it makes a
// token and logs in with the credentials stored after the last manual login;
// the login form logs in by hand (checking the token first); the logout form
// forgets the login and ends the session: the server kills the token the
// player was logged in on, and a fresh anonymous one is made as at start; the
// register button opens the portal's page in the system browser. Each step is
// announced on SettingsEvent.
//
// Its parts are found by position among the children of its object:
//
//   0 Background   UiImage (area)
//   1 Menu         0 button (UiImage, UiButton), 1 avatar (UiImage), 2 user name (UiText)
//   2 FormLogin    3 user (UiInputField), 4 password (UiInputField),
//                  5 login button (UiButton; its child 0 the label, UiText),
//                  6 register button (UiButton)
//   3 FormLogout   1 logout button (UiButton), 2 user name (UiText)
//   4 Console      UiText
//
// The browser build has none: the menu destroys itself there.
#pragma once

#include <string>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/base/text.h"
#include "engine/core/asset.h"
#include "engine/ui/ui.h"
#include "kit/network/events.h"
#include "kit/network/records.h"
#include "kit/settings/settings_event.h"

namespace Tamvoro::Settings {

class Settings : public SettingsMenu {
  public:
    static constexpr std::string_view kTypeName = "Tamvoro.Settings.Settings";

    enum class StatusMenu { CLOSED = 0, OPENED = 1 };
    enum class StatusButtons { DISABLED = 0, ENABLED = 1 };
    enum class LoginMethod { AUTO = 0, MANUAL = 1 };

    struct Sprites {
        const Engine::Texture* menuOpen = nullptr;   // menu button while closed
        const Engine::Texture* menuClose = nullptr;  // menu button while open
        const Engine::Texture* avatarSigned = nullptr;
        const Engine::Texture* avatarUnsigned = nullptr;
        template <typename F>
        static void Fields(F& f) {
            f("menuOpen", &Sprites::menuOpen);
            f("menuClose", &Sprites::menuClose);
            f("avatarSigned", &Sprites::avatarSigned);
            f("avatarUnsigned", &Sprites::avatarUnsigned);
        }
    };

    struct Colors {
        Engine::Color menuForegroundClosed{1, 1, 1, 1};
        Engine::Color menuForegroundOpened{0, 0, 0, 1};
        Engine::Color formInputPlaceholderDefault{0.6509434f, 0.6509434f, 0.6509434f, 1};
        Engine::Color formInputPlaceholderWarning{1, 0, 0.3953943f, 1};
        Engine::Color buttonEnabled{1, 1, 1, 1};
        Engine::Color buttonDisabled{0.5f, 0.5f, 0.5f, 1};
        Engine::Color menuBackground{0.4588236f, 0.7098039f, 0.654902f, 1};
        template <typename F>
        static void Fields(F& f) {
            f("menuForegroundClosed", &Colors::menuForegroundClosed);
            f("menuForegroundOpened", &Colors::menuForegroundOpened);
            f("formInputPlaceholderDefault", &Colors::formInputPlaceholderDefault);
            f("formInputPlaceholderWarning", &Colors::formInputPlaceholderWarning);
            f("buttonEnabled", &Colors::buttonEnabled);
            f("buttonDisabled", &Colors::buttonDisabled);
            f("menuBackground", &Colors::menuBackground);
        }
    };

    // The menu's parts, found at creation (see the tree above); the running
    // World's (engine/core/world_local.h).
    struct Interface {
        struct Background {
            static inline Engine::WorldLocal<Engine::Ref<Engine::Object>> body;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiImage>> area;
        };
        struct Menu {
            static inline Engine::WorldLocal<Engine::Ref<Engine::Object>> body;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiImage>> button;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiImage>> avatar;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiText>> textFieldUser;
        };
        struct FormLogin {
            static inline Engine::WorldLocal<Engine::Ref<Engine::Object>> body;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiInputField>> inputFieldUser;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiInputField>> inputFieldPassword;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiText>> buttonTextField;
        };
        struct FormLogout {
            static inline Engine::WorldLocal<Engine::Ref<Engine::Object>> body;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiText>> userTextField;
        };
        struct Console {
            static inline Engine::WorldLocal<Engine::Ref<Engine::Object>> body;
            static inline Engine::WorldLocal<Engine::Ref<Engine::UiText>> textField;
        };
        // Finds every part below `root`; false with `problem` naming the first
        // that is missing (nothing is kept then).
        static bool Find(Engine::Object& root, std::string& problem);
        static void Clear();
    };

    // Console texts of the error classes.
    static constexpr const char* kLoginRefused =
        "Uživatele se nepodařilo přihlásit.\nZkontroluj přezdívku a heslo.";
    static constexpr const char* kNetworkFailure =
        "Uživatele se nepodařilo přihlásit.\nPřipojení k internetu není dostupné.";
    static constexpr const char* kHttpFailure =
        "Uživatele se nepodařilo přihlásit.\nVyskytla se neznámá chyba.";

    // ---- state
    StatusMenu statusMenu = StatusMenu::CLOSED;
    StatusButtons statusButtons = StatusButtons::DISABLED;
    LoginMethod loginMethod = LoginMethod::AUTO;
    Tamvoro::Data::Credentials credentials;

    // ---- authored
    Sprites sprites;
    Colors colors;
    // The portal's registration page (a deployment setting; only https opens).
    std::string kibooUrl = "https://www.kiboo.cz/registrace";

    template <typename F>
    static void Fields(F& f) {
        f("sprites", &Settings::sprites);
        f("colors", &Settings::colors);
        f("kibooUrl", &Settings::kibooUrl);
    }

    // The surviving menu as a Settings (null when none).
    static Settings* Current();

    void Awake() override;
    void OnDestroy() override;

    void Show() override;
    void Hide() override;
    // False when INIT never comes (network services off, no token service) or
    // the menu is incomplete.
    bool AnnouncesLogin() const override;

    void ButtonMenuHandler_Inspector();
    void ButtonLoginHandler_Inspector();
    void ButtonLogoutHandler_Inspector();
    void ButtonRegisterHandler_Inspector();
    // `error` is the name of a status value: "ERROR" shows `message`,
    // "NETWORK_ERROR" and "HTTP_ERROR" their texts, anything else nothing.
    void PrintError(const std::string& error, const std::string& message);

    // Whether the creation found its parts; an incomplete menu stays inert.
    bool Ready() const { return ready_; }

  private:
    using RestStatus = Network::Events::RestStatus;
    void OnInit(const Network::Events::RestAPIEvent::Response& response);
    void OnCreateToken(const Network::Events::Token_CreateTokenEvent::Response& response);
    void OnGetStatus(const Network::Events::Token_GetStatusEvent::Response& response);
    void OnLogin(const Network::Events::Token_LoginEvent::Response& response);
    void OnKillToken(const Network::Events::Token_KillTokenEvent::Response& response);
    // Logout's end of the session on the server (see the .cpp).
    void EndSession();

    void RefreshDisplay();
    void FitMenuBar();
    bool CheckForm();
    void ResetHints();
    void CloseAfterLogin();
    void ClearConsole();
    void Publish(SettingsEvent::Type type,
                 SettingsEvent::Status status = SettingsEvent::Status::OK);
    void BindButtons();
    bool BrowserBuild() const;

    bool ready_ = false;
    bool killingToken_ = false;  // logout's KillToken is under way
    float menuBarWidth_ = 0;     // the bar's authored width: the most it takes
};

}  // namespace Tamvoro::Settings

ENGINE_ENUM(Tamvoro::Settings::Settings::StatusMenu, "Settings.StatusMenu", "CLOSED", "OPENED");
ENGINE_ENUM(Tamvoro::Settings::Settings::StatusButtons, "Settings.StatusButtons", "DISABLED",
            "ENABLED");
ENGINE_ENUM(Tamvoro::Settings::Settings::LoginMethod, "Settings.LoginMethod", "AUTO", "MANUAL");
