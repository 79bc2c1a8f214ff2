#include "kit/settings/settings.h"

#include <algorithm>
#include <limits>

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "kit/analytics/tracker.h"
#include "kit/host/kiboo.h"
#include "kit/network/rest_api.h"
#include "kit/network/services.h"
#include "kit/tools/local_storage.h"
#include "platform/system_browser.h"

namespace Tamvoro::Settings {

using Engine::Object;
using Network::RestAPI;
using namespace Network::Events;

namespace {

// Gives null for an index past the end. The pointer does not own the child, and the order of the
// children is part of the menu's contract.
Object* ChildAt(Object& parent, size_t index) {
    auto& children = parent.children();
    return index < children.size() ? children[index].get() : nullptr;
}

const char* StatusName(RestStatus status) {
    switch (status) {
        case RestStatus::OK:
            return "OK";
        case RestStatus::ERROR:
            return "ERROR";
        case RestStatus::NETWORK_ERROR:
            return "NETWORK_ERROR";
        case RestStatus::HTTP_ERROR:
            return "HTTP_ERROR";
    }
    return "";
}

template <typename T>
T* Get(const Engine::WorldLocal<Engine::Ref<T>>& part) {
    return part.Get();
}

void SetShown(const Engine::Ref<Object>& body, bool shown) {
    if (Object* o = body.Get()) o->SetActive(shown);
}

void SetHint(const Engine::Ref<Engine::UiInputField>& field, Engine::Color color) {
    if (auto* f = field.Get()) f->hintColor = color;
}

// A missing parent, child or component all give null, which lets BindButtons pass over a button
// the layout does not have.
Engine::UiButton* ButtonAt(Object* parent, size_t index) {
    Object* o = parent ? ChildAt(*parent, index) : nullptr;
    return o ? o->GetComponent<Engine::UiButton>() : nullptr;
}

}  // namespace

// ---- the parts

bool Settings::Interface::Find(Object& root, std::string& problem) {
    Clear();
    // Looks up child `index` of `parent` and, when asked, its component T.
    auto child = [&](Object* parent, size_t index, const char* what) -> Object* {
        Object* o = parent ? ChildAt(*parent, index) : nullptr;
        if (!o && problem.empty())
            problem = Engine::Format("{0} (child {1}) is missing", what, index);
        return o;
    };
    auto part = [&]<typename T>(Object* o, const char* what, T*) -> T* {
        T* c = o ? o->GetComponent<T>() : nullptr;
        if (o && !c && problem.empty())
            problem = Engine::Format("{0} '{1}' has no {2}", what, o->name, T::kTypeName);
        return c;
    };
    using Engine::UiImage, Engine::UiText, Engine::UiInputField;
    Object* background = child(&root, 0, "the background");
    Object* menu = child(&root, 1, "the menu bar");
    Object* login = child(&root, 2, "the login form");
    Object* logout = child(&root, 3, "the logout form");
    Object* console = child(&root, 4, "the console");
    UiImage* area = part(background, "the background", (UiImage*)nullptr);
    UiImage* button = part(child(menu, 0, "the menu button"), "the menu button", (UiImage*)nullptr);
    UiImage* avatar = part(child(menu, 1, "the avatar"), "the avatar", (UiImage*)nullptr);
    UiText* user = part(child(menu, 2, "the menu bar's user name"), "the menu bar's user name",
                        (UiText*)nullptr);
    UiInputField* inputUser =
        part(child(login, 3, "the user name field"), "the user name field", (UiInputField*)nullptr);
    UiInputField* inputPassword =
        part(child(login, 4, "the password field"), "the password field", (UiInputField*)nullptr);
    Object* loginButton = child(login, 5, "the login button");
    UiText* label = part(child(loginButton, 0, "the login button's label"),
                         "the login button's label", (UiText*)nullptr);
    UiText* logoutUser = part(child(logout, 2, "the logout form's user name"),
                              "the logout form's user name", (UiText*)nullptr);
    UiText* consoleText = part(console, "the console", (UiText*)nullptr);
    if (!problem.empty()) return false;

    Background::body = background;
    Background::area = area;
    Menu::body = menu;
    Menu::button = button;
    Menu::avatar = avatar;
    Menu::textFieldUser = user;
    FormLogin::body = login;
    FormLogin::inputFieldUser = inputUser;
    FormLogin::inputFieldPassword = inputPassword;
    FormLogin::buttonTextField = label;
    FormLogout::body = logout;
    FormLogout::userTextField = logoutUser;
    Console::body = console;
    Console::textField = consoleText;
    return true;
}

// Has to cover the same references that Find assigns; one left out would still refer to a menu
// that is gone.
void Settings::Interface::Clear() {
    Background::body.Reset();
    Background::area.Reset();
    Menu::body.Reset();
    Menu::button.Reset();
    Menu::avatar.Reset();
    Menu::textFieldUser.Reset();
    FormLogin::body.Reset();
    FormLogin::inputFieldUser.Reset();
    FormLogin::inputFieldPassword.Reset();
    FormLogin::buttonTextField.Reset();
    FormLogout::body.Reset();
    FormLogout::userTextField.Reset();
    Console::body.Reset();
    Console::textField.Reset();
}

// Null when there is no instance, and also when the instance is a menu of another class.
Settings* Settings::Current() { return dynamic_cast<Settings*>(instance.Get()); }

// ---- creation

bool Settings::BrowserBuild() const {
    // The menu may wake before the host has fixed the platform: then the
    // program's build, or else the host's authored platform, decides.
    if (Kiboo::BuildPlatform) return *Kiboo::BuildPlatform == Kiboo::TargetPlatform::WEBGL;
    if (Kiboo::instance) return Kiboo::Platform == Kiboo::TargetPlatform::WEBGL;
    if (Kiboo* host = world().FindFirst<Kiboo>(true))
        return host->platformEditor == Kiboo::TargetPlatform::WEBGL;
    // Without any host the program does not count as a browser build, and the menu stays.
    return false;
}

void Settings::Awake() {
    if (BrowserBuild()) {
        world().Destroy(object());
        return;
    }
    Claim(*this);
    if (instance.Get() != this) {
        world().Destroy(object());
        return;
    }
    world().KeepAcrossLoads(object().Root());

    std::string problem;
    if (!Interface::Find(object(), problem)) {
        Engine::Log::Error("Settings '{0}': {1}; the menu does nothing", object().name, problem);
        return;
    }
    ready_ = true;
    ClearConsole();
    BindButtons();

    RestAPIEvent::AddEventListener(RestAPIEvent::Type::INIT, this, &Settings::OnInit);
    Token_CreateTokenEvent::AddEventListener(Token_CreateTokenEvent::Type::CREATE_TOKEN, this,
                                             &Settings::OnCreateToken);
    Token_GetStatusEvent::AddEventListener(Token_GetStatusEvent::Type::GET_STATUS, this,
                                           &Settings::OnGetStatus);
    Token_LoginEvent::AddEventListener(Token_LoginEvent::Type::LOGIN, this, &Settings::OnLogin);
    Token_KillTokenEvent::AddEventListener(Token_KillTokenEvent::Type::KILL_TOKEN, this,
                                           &Settings::OnKillToken);

    RefreshDisplay();

    world().OnSceneLoaded(*this, [this](const std::string& scene) {
        if (scene.find("Home") != std::string::npos)
            Show();
        else
            Hide();
    });
}

void Settings::OnDestroy() {
    // A duplicate removed in Awake comes through here too. Without this test it would wipe the
    // references that belong to the menu still in use.
    if (instance.Get() == this && ready_) Interface::Clear();
    SettingsMenu::OnDestroy();
}

void Settings::BindButtons() {
    if (auto* b = ButtonAt(Interface::Menu::body.Get(), 0))
        b->onClick.Subscribe(*this, [this] { ButtonMenuHandler_Inspector(); });
    if (auto* b = ButtonAt(Interface::FormLogin::body.Get(), 5))
        b->onClick.Subscribe(*this, [this] { ButtonLoginHandler_Inspector(); });
    if (auto* b = ButtonAt(Interface::FormLogin::body.Get(), 6))
        b->onClick.Subscribe(*this, [this] { ButtonRegisterHandler_Inspector(); });
    if (auto* b = ButtonAt(Interface::FormLogout::body.Get(), 1))
        b->onClick.Subscribe(*this, [this] { ButtonLogoutHandler_Inspector(); });
    // Enter in the password field submits the form, as the login button does.
    if (auto* field = Interface::FormLogin::inputFieldPassword.Get())
        field->onSubmit.Subscribe(*this,
                                  [this](const std::string&) { ButtonLoginHandler_Inspector(); });
}

// ---- the menu bar, for the Director and scene loads

void Settings::Show() {
    // Also before this menu has found its parts (the Director may ask first).
    if (Object* bar = ChildAt(object(), 1)) bar->SetActive(true);
}

// Switches the bar alone. The forms, console and background are its siblings, so they keep their
// state.
void Settings::Hide() {
    if (Object* bar = ChildAt(object(), 1)) bar->SetActive(false);
}

bool Settings::AnnouncesLogin() const {
    // All three are needed for a login to be announced: an unready menu has no listeners, and
    // without enabled services or a token service no answer would come.
    return ready_ && Kiboo::NetworkServices == Kiboo::NetworkServicesStatus::ENABLED &&
           static_cast<bool>(RestAPI::tokenService);
}

// ---- automatic login

void Settings::OnInit(const RestAPIEvent::Response&) {
    // Set before the request goes out, because OnCreateToken and OnLogin read it to choose their
    // path.
    loginMethod = LoginMethod::AUTO;
    if (RestAPI::tokenService) RestAPI::tokenService->CreateToken(RestAPI::Uuid());
}

void Settings::OnCreateToken(const Token_CreateTokenEvent::Response& response) {
    // Without a token there is nothing to log in with, so the attempt ends here and the buttons
    // are released.
    if (response.eventStatus != RestStatus::OK) {
        statusButtons = StatusButtons::ENABLED;
        RefreshDisplay();
        Publish(SettingsEvent::Type::TOKEN, SettingsEvent::Status::ERROR);
        return;
    }
    Publish(SettingsEvent::Type::TOKEN);
    if (loginMethod == LoginMethod::MANUAL) {
        // RestAPI already holds the new token, since it is stored before this event is published.
        // The credentials are those ButtonLoginHandler_Inspector took from the form.
        RestAPI::tokenService->Login(credentials, RestAPI::Token());
        return;
    }
    Tamvoro::Data::Credentials stored = Tools::LocalStorage::LoadCredentials();
    if (stored.Validate()) {
        credentials = stored;
        RestAPI::tokenService->Login(credentials, RestAPI::Token());
        return;
    }
    // No usable stored login: nothing is sent, but the automatic attempt is still reported as
    // ended, so a listener waiting for its outcome gets one.
    statusButtons = StatusButtons::ENABLED;
    RefreshDisplay();
    Publish(SettingsEvent::Type::LOGIN_AUTO, SettingsEvent::Status::ERROR);
}

void Settings::OnLogin(const Token_LoginEvent::Response& response) {
    const bool ok = response.eventStatus == RestStatus::OK;
    if (loginMethod == LoginMethod::AUTO) {
        if (ok) {
            Publish(SettingsEvent::Type::LOGIN_AUTO);
        } else {
            // A refused stored login is not tried again at the next start.
            Tools::LocalStorage::ResetCredentials();
            Publish(SettingsEvent::Type::LOGIN_AUTO, SettingsEvent::Status::ERROR);
        }
        statusButtons = StatusButtons::ENABLED;
        RefreshDisplay();
        return;
    }
    if (ok) {
        // Written to storage only after the server has accepted them; OnCreateToken loads them
        // again for the next automatic login.
        Tools::LocalStorage::SaveCredentials(credentials);
        Publish(SettingsEvent::Type::LOGIN_MANUAL);
        // Released before CloseAfterLogin, whose redraw colours the menu button by this state.
        statusButtons = StatusButtons::ENABLED;
        CloseAfterLogin();
        return;
    }
    // The refusal text appears only for ERROR; the transport failures have texts of their own in
    // PrintError.
    PrintError(StatusName(response.eventStatus), kLoginRefused);
    credentials = {};  // a refused password is not kept in memory either
    Publish(SettingsEvent::Type::LOGIN_MANUAL, SettingsEvent::Status::ERROR);
    statusButtons = StatusButtons::ENABLED;
    RefreshDisplay();
}

// ---- manual login

void Settings::ButtonLoginHandler_Inspector() {
    if (!ready_) return;
    ClearConsole();
    // A press while a login is under way stops here, as does an incomplete form. The lock is
    // tested first, so CheckForm does not recolour the hints during a login.
    if (statusButtons != StatusButtons::ENABLED || !CheckForm()) {
        RefreshDisplay();
        return;
    }
    // Holds off further presses until one of the answer handlers releases the buttons.
    statusButtons = StatusButtons::DISABLED;
    loginMethod = LoginMethod::MANUAL;
    // The fields can be used without a test, because CheckForm has just returned true, which it
    // does only when both exist.
    credentials = {Interface::FormLogin::inputFieldUser->value,
                   Interface::FormLogin::inputFieldPassword->value};
    // Without a token one is created first, and OnCreateToken goes on to the login. An existing
    // token may have died meanwhile, so its status is asked for, and OnGetStatus decides.
    if (RestAPI::Token().empty())
        RestAPI::tokenService->CreateToken(RestAPI::Uuid());
    else
        RestAPI::tokenService->GetStatus(RestAPI::Token());
    Tracker::Track(Tracker::Action::SETTINGS_LOGIN);
}

void Settings::OnGetStatus(const Token_GetStatusEvent::Response& response) {
    // Each status either carries the login on or gives the buttons back. After a renewed token
    // OnCreateToken sends the typed credentials, since `loginMethod` is still MANUAL.
    switch (response.eventStatus) {
        case RestStatus::ERROR:  // dead, and already cleared
            RestAPI::tokenService->CreateToken(RestAPI::Uuid());
            break;
        case RestStatus::NETWORK_ERROR:
        case RestStatus::HTTP_ERROR:
            // The message is empty because PrintError uses it for ERROR only.
            PrintError(StatusName(response.eventStatus), "");
            statusButtons = StatusButtons::ENABLED;
            RefreshDisplay();
            break;
        case RestStatus::OK:
            RestAPI::tokenService->Login(credentials, RestAPI::Token());
            break;
    }
}

bool Settings::CheckForm() {
    auto* user = Interface::FormLogin::inputFieldUser.Get();
    auto* password = Interface::FormLogin::inputFieldPassword.Get();
    if (!user || !password) return false;
    for (auto* field : {user, password})
        field->hintColor = field->value.empty() ? colors.formInputPlaceholderWarning
                                                : colors.formInputPlaceholderDefault;
    return !user->value.empty() && !password->value.empty();
}

// Used on both ways of closing the menu, so a warning colour is gone when it opens again.
void Settings::ResetHints() {
    SetHint(Interface::FormLogin::inputFieldUser, colors.formInputPlaceholderDefault);
    SetHint(Interface::FormLogin::inputFieldPassword, colors.formInputPlaceholderDefault);
}

// Mirrors the closing half of ButtonMenuHandler_Inspector: state first, then the redraw, then the
// event, so listeners find the menu already closed.
void Settings::CloseAfterLogin() {
    statusMenu = StatusMenu::CLOSED;
    ResetHints();
    RefreshDisplay();
    Publish(SettingsEvent::Type::MENU_CLOSE);
    Tracker::Track(Tracker::Action::SETTINGS_CLOSE);
}

// ---- the other buttons

void Settings::ButtonMenuHandler_Inspector() {
    // While a login is under way the menu neither opens nor closes, so the form stays up until its
    // answer arrives.
    if (!ready_ || statusButtons != StatusButtons::ENABLED) return;
    // Remembered before the state flips, because the event and the tracking below still need the
    // direction.
    const bool closing = statusMenu == StatusMenu::OPENED;
    if (closing) {
        statusMenu = StatusMenu::CLOSED;
        ResetHints();
    } else {
        statusMenu = StatusMenu::OPENED;
        ClearConsole();
    }
    RefreshDisplay();
    Publish(closing ? SettingsEvent::Type::MENU_CLOSE : SettingsEvent::Type::MENU_OPEN);
    Tracker::Track(closing ? Tracker::Action::SETTINGS_CLOSE : Tracker::Action::SETTINGS_OPEN);
}

void Settings::ButtonLogoutHandler_Inspector() {
    if (!ready_) return;
    ClearConsole();
    RestAPI::UserLogged = false;
    RestAPI::SetCredentials({});
    credentials = {};  // the password is not kept in memory past its use
    Tools::LocalStorage::ResetCredentials();
    EndSession();
    RefreshDisplay();
    Publish(SettingsEvent::Type::LOGOUT);
    Tracker::Track(Tracker::Action::SETTINGS_LOGOUT);
}

// The token stays bound to the player on the server: whoever held it could
// still read the profile and write the saved states (the next child on a
// shared tablet, into the last one's account). So the server kills it, and
// only once that is answered, whatever the answer, a fresh anonymous token is
// made as at start (an answer "noaction" clears RestAPI::Token, which must
// not be the new one then). Meanwhile no token is held, and the buttons wait
// as they do for the login at start.
void Settings::EndSession() {
    if (!AnnouncesLogin() || killingToken_) return;
    const std::string token = RestAPI::Token();
    RestAPI::SetToken("");
    loginMethod = LoginMethod::AUTO;
    statusButtons = StatusButtons::DISABLED;
    if (token.empty()) {
        RestAPI::tokenService->CreateToken(RestAPI::Uuid());
        return;
    }
    killingToken_ = true;
    RestAPI::tokenService->KillToken(token);
}

void Settings::OnKillToken(const Token_KillTokenEvent::Response&) {
    if (!killingToken_) return;  // a kill the game asked for itself
    killingToken_ = false;
    RestAPI::tokenService->CreateToken(RestAPI::Uuid());
}

void Settings::ButtonRegisterHandler_Inspector() {
    Sys::SystemBrowser::Open(kibooUrl);
    Tracker::Track(Tracker::Action::SETTINGS_REGISTER);
}

void Settings::PrintError(const std::string& error, const std::string& message) {
    auto* console = Interface::Console::textField.Get();
    if (!console) return;
    // Takes the names StatusName produces; any other text leaves the console as it is.
    if (error == "ERROR")
        console->text = message;
    else if (error == "NETWORK_ERROR")
        console->text = kNetworkFailure;
    else if (error == "HTTP_ERROR")
        console->text = kHttpFailure;
}

void Settings::ClearConsole() {
    if (auto* console = Interface::Console::textField.Get()) console->text.clear();
}

void Settings::Publish(SettingsEvent::Type type, SettingsEvent::Status status) {
    SettingsEvent::InvokeEvent(type, {status});
}

// ---- display

// The bar behind the menu button is only as wide as what it shows (the
// button, the avatar and, once someone is logged in, the name), so that it
// hides as little of the picture as it can. Its parts hang from its right
// edge; a bar whose parts hang otherwise keeps its authored width.
void Settings::FitMenuBar() {
    using I = Interface;
    Object* body = I::Menu::body.Get();
    auto* bar = body ? body->GetComponent<Engine::UiRect>() : nullptr;
    if (!bar) return;
    if (menuBarWidth_ <= 0) menuBarWidth_ = bar->size.x;
    constexpr float kMargin = 0.2f;  // design units beyond the leftmost part
    float reach = 0;                 // from the bar's right edge to the leftmost part
    bool fits = true;
    // `shown`: how much of the part's width, from its right edge, shows.
    auto add = [&](Engine::Component* part, float shown) {
        auto* rect = part ? part->object().GetComponent<Engine::UiRect>() : nullptr;
        if (!rect) return;
        using A = Engine::UiAnchor;
        fits = fits && (rect->anchor == A::Right || rect->anchor == A::TopRight ||
                        rect->anchor == A::BottomRight);
        const float right = rect->position.x + rect->size.x * (1 - rect->pivot.x);
        reach = std::max(reach, std::min(shown, rect->size.x) - right);
    };
    constexpr float kWhole = std::numeric_limits<float>::max();
    add(Get(I::Menu::button), kWhole);
    add(Get(I::Menu::avatar), kWhole);
    if (auto* user = Get(I::Menu::textFieldUser); user && !user->text.empty())
        add(user, user->anchor == Engine::TextAnchor::Right
                      ? Engine::UiSystem::Of(world()).TextWidth(user->font, user->text, user->size)
                      : kWhole);
    bar->size.x = fits ? std::min(menuBarWidth_, reach + kMargin) : menuBarWidth_;
}

void Settings::RefreshDisplay() {
    if (!ready_) return;
    using I = Interface;
    const bool open = statusMenu == StatusMenu::OPENED;
    const bool enabled = statusButtons == StatusButtons::ENABLED;
    const bool logged = RestAPI::UserLogged;

    // The menu bar.
    const Engine::Color foreground =
        open ? colors.menuForegroundOpened : colors.menuForegroundClosed;
    if (auto* button = Get(I::Menu::button)) {
        button->color = enabled ? foreground : colors.buttonDisabled;
        button->texture = open ? sprites.menuClose : sprites.menuOpen;
    }
    if (auto* avatar = Get(I::Menu::avatar)) {
        avatar->color = foreground;
        avatar->texture = logged ? sprites.avatarSigned : sprites.avatarUnsigned;
    }
    if (auto* user = Get(I::Menu::textFieldUser)) {
        user->color = foreground;
        user->text = logged ? RestAPI::Credentials().user : std::string();
    }
    FitMenuBar();

    // The forms.
    if (!open) {
        SetShown(I::FormLogin::body, false);
        SetShown(I::FormLogout::body, false);
    } else if (logged) {
        if (auto* f = Get(I::FormLogin::inputFieldUser)) f->SetText("");
        if (auto* f = Get(I::FormLogin::inputFieldPassword)) f->SetText("");
        SetShown(I::FormLogin::body, false);
        SetShown(I::FormLogout::body, true);
        if (auto* user = Get(I::FormLogout::userTextField))
            user->text = RestAPI::Credentials().user;
    } else {
        SetShown(I::FormLogin::body, true);
        SetShown(I::FormLogout::body, false);
    }
    if (open)
        if (auto* label = Get(I::FormLogin::buttonTextField))
            label->color = enabled ? colors.buttonEnabled : colors.buttonDisabled;

    // The console.
    SetShown(I::Console::body, open);
    if (!open) ClearConsole();

    // The background.
    SetShown(I::Background::body, open);
    if (open)
        if (auto* area = Get(I::Background::area)) area->color = colors.menuBackground;
}

}  // namespace Tamvoro::Settings
