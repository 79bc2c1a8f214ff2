// The settings menu: its login life cycle against a scripted token service, its
// display, its events and analytics, the register button's browser, and its
// place among the scenes.
#include "kit/settings/settings.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/ui/ui.h"
#include "game/services/user_input.h"
#include "kit/network/services.h"
#include "kit/tools/local_storage.h"
#include "platform/credentials.h"
#include "platform/preferences.h"
#include "platform/system_browser.h"
#include "tests/kit/kit_fixture.h"

using namespace Tamvoro;
using Engine::LogCapture;
using Network::RestAPI;
using Settings::SettingsEvent;
using Menu = Settings::Settings;
using I = Menu::Interface;

namespace {

// Wraps the data in the service's reply envelope. The argument is raw JSON placed unescaped inside
// the "data" array, so a caller passes a complete object: {"status":"ok"} ends up as
// ..."data":[{"status":"ok"}]}]}.
std::string Answer(const std::string& data) {
    return R"({"version":3,"headers":[],"bodies":[{"data":[)" + data + "]}]}";
}
// Two tokens that differ in their text, so a test can read from a later request body whether the
// held token (t1) or its replacement (t2) was sent.
const std::string kToken1 = Answer(R"({"flashvars":{"token":"t1","sessionCreated":"now"}})");
const std::string kToken2 = Answer(R"({"flashvars":{"token":"t2","sessionCreated":"now"}})");
// Sent with HTTP status 200 like a good answer, but without a token inside: the menu must report
// TOKEN ERROR from the content alone.
const std::string kNoToken = Answer(R"({"flashvars":{}})");
const std::string kLoginOk = Answer(R"({"status":"ok"})");
// A refusal also arrives with status 200. It stands apart from a 500 or a lost connection, which
// lead to other console texts.
const std::string kLoginFail = Answer(R"({"status":"fail"})");
const std::string kAlive = Answer(R"({"tokenStatus":"alive"})");
const std::string kDead = Answer(R"({"tokenStatus":"dead"})");

// Records the menu's events as "TYPE STATUS".
class EventProbe : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Test.SettingsEventProbe";
    static inline std::vector<std::string> seen;
    void Awake() override {
        using T = SettingsEvent::Type;
        SettingsEvent::AddEventListener(T::MENU_OPEN, this, &EventProbe::Open);
        SettingsEvent::AddEventListener(T::MENU_CLOSE, this, &EventProbe::Close);
        SettingsEvent::AddEventListener(T::TOKEN, this, &EventProbe::Token);
        SettingsEvent::AddEventListener(T::LOGIN_AUTO, this, &EventProbe::Auto);
        SettingsEvent::AddEventListener(T::LOGIN_MANUAL, this, &EventProbe::Manual);
        SettingsEvent::AddEventListener(T::LOGOUT, this, &EventProbe::Logout);
    }
    static void Add(const char* type, const SettingsEvent::Response& r) {
        seen.push_back(std::string(type) +
                       (r.eventStatus == SettingsEvent::Status::OK ? " OK" : " ERROR"));
    }
    void Open(const SettingsEvent::Response& r) { Add("MENU_OPEN", r); }
    void Close(const SettingsEvent::Response& r) { Add("MENU_CLOSE", r); }
    void Token(const SettingsEvent::Response& r) { Add("TOKEN", r); }
    void Auto(const SettingsEvent::Response& r) { Add("LOGIN_AUTO", r); }
    void Manual(const SettingsEvent::Response& r) { Add("LOGIN_MANUAL", r); }
    void Logout(const SettingsEvent::Response& r) { Add("LOGOUT", r); }
};

// A game target: counts the presses its pointer reader sees on its collider.
class PressProbe : public Engine::Component {
  public:
    // Must match the type given to the "Beneath" object in StartMenu's scene.
    static constexpr std::string_view kTypeName = "Test.PressProbe";
    int presses = 0;
    // Held by pointer because the reader is built from the world, which the component asks for in
    // Awake.
    std::unique_ptr<Game::UserInput> input;
    void Awake() override { input = std::make_unique<Game::UserInput>(world()); }
    // Counts at most one press per frame; the tap test relies on a whole tap, with its press and
    // release frames, adding exactly one.
    void Update() override {
        if (input->Press(object())) ++presses;
    }
};

std::string Obj(const std::string& name, const std::string& components,
                const std::string& children = "") {
    std::string o = R"({"name": ")" + name + R"(", "components": [)" + components + "]";
    if (!children.empty()) o += R"(, "children": [)" + children + "]";
    return o + "}";
}
std::string Rect(const char* anchor, const char* position, const char* size) {
    return std::string(R"({"type": "UiRect", "anchor": ")") + anchor + R"(", "position": )" +
           position + R"(, "size": )" + size + "}";
}
const std::string kImage = R"({"type": "UiImage"})";
const std::string kButton = R"({"type": "UiButton"})";
std::string Text(const char* anchor = "Center", const char* position = "[0, 0]") {
    return Rect(anchor, position, "[4, 0.6]") + R"(, {"type": "UiText"})";
}

// The menu's tree, its parts at their child positions; `children` cuts it short.
std::string MenuObject(const std::string& name = "Settings", int children = 5) {
    const std::string settings =
        R"({"type": "Tamvoro.Settings.Settings", "sprites": {"menuOpen": "MenuOpen",
        "menuClose": "MenuClose", "avatarSigned": "AvatarSigned", "avatarUnsigned": "AvatarUnsigned"}})";
    std::vector<std::string> parts = {
        Obj("Background", R"({"type": "UiRect", "anchor": "Stretch", "space": "View"}, )" + kImage),
        Obj("Menu", Rect("TopRight", "[-0.2, -0.2]", "[5, 1.2]"),
            Obj("Button",
                Rect("Right", "[-0.6, 0]", "[1.2, 1.2]") + ", " + kImage + ", " + kButton) +
                ", " +
                Obj("Avatar", Rect("Right", "[-2, 0]", "[1, 1]") +
                                  R"(, {"type": "UiImage", "raycastTarget": false})") +
                ", " +
                Obj("User", Rect("Right", "[-2.6, 0]", "[4, 0.6]") +
                                R"(, {"type": "UiText", "alignment": "Right"})")),
        Obj("FormLogin", Rect("Center", "[0, -0.5]", "[8, 7]") + ", " + kImage,
            Obj("Title", Text("Top", "[0, -0.5]")) + ", " + Obj("LabelUser", Text()) + ", " +
                Obj("LabelPassword", Text()) + ", " +
                Obj("InputUser", Rect("Top", "[0, -1.5]", "[6, 1]") + ", " + kImage +
                                     R"(, {"type": "UiInputField", "hint": "Přezdívka"})") +
                ", " +
                Obj("InputPassword",
                    Rect("Top", "[0, -3]", "[6, 1]") + ", " + kImage +
                        R"(, {"type": "UiInputField", "hint": "Heslo", "password": true})") +
                ", " +
                Obj("ButtonLogin",
                    Rect("Top", "[-1.7, -4.7]", "[3, 1]") + ", " + kImage + ", " + kButton,
                    Obj("Label", Text())) +
                ", " +
                Obj("ButtonRegister",
                    Rect("Top", "[1.7, -4.7]", "[3, 1]") + ", " + kImage + ", " + kButton)),
        Obj("FormLogout", Rect("Center", "[0, -0.5]", "[8, 7]") + ", " + kImage,
            Obj("Title", Text()) + ", " +
                Obj("ButtonLogout",
                    Rect("Top", "[0, -4.7]", "[3, 1]") + ", " + kImage + ", " + kButton) +
                ", " + Obj("User", Text())),
        Obj("Console", Text("Bottom", "[0, 0.5]")),
    };
    std::string list;
    for (int i = 0; i < children; ++i) list += (i ? ", " : "") + parts[static_cast<size_t>(i)];
    return Obj(name, settings, list);
}

class SettingsTest : public KitTest::KitFixture {
  public:  // the tables' steps call the helpers
    Sys::MemoryPreferences prefs;
    Sys::RecordingLauncher launcher;
    Sys::Launcher* previousLauncher = nullptr;

    void SetUp() override {
        KitFixture::SetUp();
        static bool registered = [] {
            Engine::Registry::Instance().Register<EventProbe>();
            Engine::Registry::Instance().Register<PressProbe>();
            return true;
        }();
        (void)registered;
        EventProbe::seen.clear();
        Sys::Prefs::Use(&prefs);
        Sys::Keyring::UseMemory();
        previousLauncher = Sys::SystemBrowser::Use(&launcher);
    }
    void TearDown() override {
        KitFixture::TearDown();
        Sys::Prefs::Use(nullptr);
        Sys::SystemBrowser::Use(previousLauncher);
    }

    // "1 Home" with the menu (before the host, so that it hears INIT), the
    // event probe, the host and its REST client, a camera and a game target at
    // the design frame's centre; "2 Game" with nothing of the kit.
    void StartMenu(const std::string& menus = MenuObject(),
                   const std::string& network = "ENABLED") {
        Engine::MemorySource files;
        files.Add("build.json", R"({"scenes": ["0 Startup", "1 Home", "2 Game"]})");
        files.Add("assets/Rest.json",
                  R"({"type": "RestSettings", "testHost": "rest-test.example.org"})");
        for (const char* sprite : {"MenuOpen", "MenuClose", "AvatarSigned", "AvatarUnsigned"})
            files.Add(std::string("assets/") + sprite + ".json",
                      R"({"type": "Sprite", "texture": "none"})");
        files.Add("scenes/0 Startup.json", R"({"objects": []})");
        const std::string home =
            menus + ", " + Obj("Probe", R"({"type": "Test.SettingsEventProbe"})") + ", " +
            Obj("Kiboo",
                R"({"type": "RestAPI", "serverMobileEditor": "TEST", "uuidEditor": ")" +
                    std::string(KitTest::kUuid) +
                    R"(", "settings": "Rest"}, {"type": "Kiboo", "platformEditor": "MOBILE",
                                                  "networkServicesEditor": ")" +
                    network + R"("})") +
            ", " + Obj("Camera", R"({"type": "Camera", "orthographicSize": 4.5})") + ", " +
            R"({"name": "Beneath", "position": [0, 0], "components": [{"type": "Test.PressProbe"},
                                     {"type": "BoxCollider2D", "size": [4, 4]}]})";
        files.Add("scenes/1 Home.json", R"({"objects": [)" + home + "]}");
        files.Add("scenes/2 Game.json",
                  R"({"objects": [)" + Obj("Camera", R"({"type": "Camera"})") + "]}");
        content = Engine::Content::FromMemory(std::move(files));
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        world->display.width = 1600;
        world->display.height = 900;
        world->LoadScene("1 Home");
        world->Frame(KitTest::kFrame);
    }

    Menu* TheMenu() { return Menu::Current(); }
    const Menu::Sprites& Sprites() { return TheMenu()->sprites; }
    const Menu::Colors& Colors() { return TheMenu()->colors; }

    // Answers the last request and runs the frame that delivers it.
    void AnswerLast(int64_t code, const std::string& body) {
        http.Answer(http.Requests().size() - 1, code, body);
        Frames(1);
    }
    void FailLast() {
        http.FailTransport(http.Requests().size() - 1, "Could not resolve host");
        Frames(1);
    }
    std::string LastTarget() {
        if (http.Requests().empty()) return "";
        const std::string& body = http.Last().body;
        auto at = body.find("\"targetURI\":\"");
        return at == std::string::npos ? ""
                                       : body.substr(at + 13, body.find('"', at + 13) - at - 13);
    }

    // The first start settled without stored credentials: the token t1 held.
    void StartSettled() {
        StartMenu();
        ASSERT_EQ(LastTarget(), "createToken");
        AnswerLast(200, kToken1);
        ASSERT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED);
        // Drops the events and analytics of the start, so a test that goes on from here compares
        // only what its own steps cause.
        EventProbe::seen.clear();
        analytics.events.clear();
    }

    // Invokes the button's handler directly, past pointer, hit test and visibility. A press
    // therefore reaches the menu even when its buttons are disabled, and it is the menu's own
    // status that must ignore it. The child index must exist.
    void ClickButton(Engine::Object* parent, size_t child) {
        ASSERT_NE(parent, nullptr);
        auto* button = parent->children()[child]->GetComponent<Engine::UiButton>();
        ASSERT_NE(button, nullptr);
        button->onClick.Invoke();
    }
    // The index is the button's place among the children built in MenuObject.
    void MenuButton() { ClickButton(I::Menu::body.Get(), 0); }
    void LoginButton() { ClickButton(I::FormLogin::body.Get(), 5); }
    void RegisterButton() { ClickButton(I::FormLogin::body.Get(), 6); }
    void LogoutButton() { ClickButton(I::FormLogout::body.Get(), 1); }
    // Sets both fields on every call, so a case that passes an empty string also removes what the
    // previous case typed.
    void Fill(const std::string& user, const std::string& password) {
        I::FormLogin::inputFieldUser->SetText(user);
        I::FormLogin::inputFieldPassword->SetText(password);
    }
    std::vector<std::string> Tracked() const {
        std::vector<std::string> names;
        for (auto& e : analytics.events) names.push_back(e.name);
        return names;
    }
    std::string Console() { return I::Console::textField->text; }
    // Reads the object's own active flag, which says nothing about whether its parents are active.
    bool Shown(const Engine::Ref<Engine::Object>& body) { return body->activeSelf(); }

    // Opens the menu and submits the form with a held token that is alive.
    void LoginWithAliveToken(const std::string& user, const std::string& password) {
        MenuButton();
        Fill(user, password);
        LoginButton();
        // A manual login first asks whether the held token still lives; the login request follows
        // only after that answer. The helper stops with the login unanswered, so the caller
        // chooses its outcome.
        ASSERT_EQ(LastTarget(), "getStatus");
        AnswerLast(200, kAlive);
        ASSERT_EQ(LastTarget(), "login");
    }
};

TEST_F(SettingsTest, AFirstStartWithoutStoredCredentialsEnablesTheButtonsUnsigned) {
    StartMenu();
    ASSERT_NE(TheMenu(), nullptr);
    EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::DISABLED);
    EXPECT_EQ(I::Menu::button->color, Colors().buttonDisabled)
        << "disabled until the login settles";
    EXPECT_EQ(I::Menu::button->texture, Sprites().menuOpen);
    EXPECT_FALSE(Shown(I::FormLogin::body));
    EXPECT_FALSE(Shown(I::Background::body));
    ASSERT_EQ(http.Requests().size(), 1u) << "INIT makes a token";
    EXPECT_EQ(LastTarget(), "createToken");

    AnswerLast(200, kToken1);
    EXPECT_EQ(EventProbe::seen, (std::vector<std::string>{"TOKEN OK", "LOGIN_AUTO ERROR"}));
    EXPECT_EQ(http.Requests().size(), 1u) << "no login without stored credentials";
    EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED);
    EXPECT_EQ(I::Menu::button->color, Colors().menuForegroundClosed);
    EXPECT_EQ(I::Menu::avatar->texture, Sprites().avatarUnsigned);
    EXPECT_EQ(I::Menu::textFieldUser->text, "");
}

TEST_F(SettingsTest, TheAutomaticLoginSettlesOnEveryOutcome) {
    struct Case {
        const char* name;
        bool stored;
        std::function<void(SettingsTest&)> answer;  // after the token request
        std::vector<std::string> events;
        bool logged;
        bool keepsStored;
    };
    const std::vector<Case> cases = {
        {"stored and accepted",
         true,
         [](SettingsTest& t) {
             t.AnswerLast(200, kToken1);
             t.AnswerLast(200, kLoginOk);
         },
         {"TOKEN OK", "LOGIN_AUTO OK"},
         true,
         true},
        {"stored and refused",
         true,
         [](SettingsTest& t) {
             t.AnswerLast(200, kToken1);
             t.AnswerLast(200, kLoginFail);
         },
         {"TOKEN OK", "LOGIN_AUTO ERROR"},
         false,
         false},
        {"stored, login unreachable",
         true,
         [](SettingsTest& t) {
             t.AnswerLast(200, kToken1);
             t.FailLast();
         },
         {"TOKEN OK", "LOGIN_AUTO ERROR"},
         false,
         false},
        {"no token for the application",
         true,
         [](SettingsTest& t) { t.AnswerLast(200, kNoToken); },
         {"TOKEN ERROR"},
         false,
         true},
        {"token service unreachable",
         false,
         [](SettingsTest& t) { t.FailLast(); },
         {"TOKEN ERROR"},
         false,
         true},
        {"token service failing",
         false,
         [](SettingsTest& t) { t.AnswerLast(503, ""); },
         {"TOKEN ERROR"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProbe::seen.clear();
        RestAPI::ResetConnectionState();
        Tools::LocalStorage::ResetCredentials();
        if (c.stored) Tools::LocalStorage::SaveCredentials({"ann", "secret"});
        StartMenu();
        c.answer(*this);
        EXPECT_EQ(EventProbe::seen, c.events);
        EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED);
        EXPECT_EQ(RestAPI::UserLogged, c.logged);
        EXPECT_EQ(I::Menu::avatar->texture,
                  c.logged ? Sprites().avatarSigned : Sprites().avatarUnsigned);
        EXPECT_EQ(I::Menu::textFieldUser->text, c.logged ? "ann" : "");
        EXPECT_EQ(Console(), "") << "the automatic login writes no console message";
        EXPECT_EQ(Tools::LocalStorage::LoadCredentials().user,
                  c.keepsStored && c.stored ? "ann" : "");
        world.reset();
        Kiboo::ResetForNewRun();
    }
}

TEST_F(SettingsTest, TheMenuButtonOpensAndClosesOnlyWhileEnabled) {
    StartMenu();
    analytics.events.clear();
    MenuButton();  // the automatic login is under way
    EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::CLOSED);
    EXPECT_TRUE(EventProbe::seen.empty());
    EXPECT_TRUE(analytics.events.empty()) << "no analytics for an ignored press";

    AnswerLast(200, kToken1);
    EventProbe::seen.clear();
    MenuButton();
    EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::OPENED);
    EXPECT_EQ(I::Menu::button->texture, Sprites().menuClose);
    for (auto* r : std::initializer_list<Engine::Renderer*>{
             I::Menu::button.Get(), I::Menu::avatar.Get(), I::Menu::textFieldUser.Get()})
        EXPECT_EQ(r->color, Colors().menuForegroundOpened);
    EXPECT_TRUE(Shown(I::FormLogin::body));
    EXPECT_FALSE(Shown(I::FormLogout::body));
    EXPECT_TRUE(Shown(I::Console::body));
    EXPECT_TRUE(Shown(I::Background::body));
    EXPECT_EQ(I::Background::area->color, Colors().menuBackground);
    EXPECT_EQ(I::FormLogin::buttonTextField->color, Colors().buttonEnabled);

    I::FormLogin::inputFieldUser->hintColor = Colors().formInputPlaceholderWarning;
    MenuButton();
    EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::CLOSED);
    EXPECT_EQ(I::FormLogin::inputFieldUser->hintColor, Colors().formInputPlaceholderDefault);
    EXPECT_FALSE(Shown(I::FormLogin::body));
    EXPECT_FALSE(Shown(I::Background::body));
    EXPECT_EQ(I::Menu::button->texture, Sprites().menuOpen);
    EXPECT_EQ(EventProbe::seen, (std::vector<std::string>{"MENU_OPEN OK", "MENU_CLOSE OK"}));
    EXPECT_EQ(Tracked(), (std::vector<std::string>{"SettingsOpen", "SettingsClose"}));
}

TEST_F(SettingsTest, AnIncompleteFormTurnsItsEmptyHintsToTheWarningAndSendsNothing) {
    StartSettled();
    MenuButton();
    const size_t sent = http.Requests().size();
    struct Case {
        const char* user;
        const char* password;
        bool userWarned, passwordWarned;
    };
    for (const Case& c : {Case{"ann", "", false, true}, Case{"", "secret", true, false},
                          Case{"", "", true, true}}) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        Fill(c.user, c.password);
        LoginButton();
        EXPECT_EQ(I::FormLogin::inputFieldUser->hintColor,
                  c.userWarned ? Colors().formInputPlaceholderWarning
                               : Colors().formInputPlaceholderDefault);
        EXPECT_EQ(I::FormLogin::inputFieldPassword->hintColor,
                  c.passwordWarned ? Colors().formInputPlaceholderWarning
                                   : Colors().formInputPlaceholderDefault);
        EXPECT_EQ(http.Requests().size(), sent) << "nothing is sent";
        EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED);
    }
    EXPECT_EQ(Tracked(), (std::vector<std::string>{"SettingsOpen"}));
}

TEST_F(SettingsTest, ADeadTokenIsReplacedBeforeTheLoginWithTheFormsCredentials) {
    StartSettled();
    MenuButton();
    Fill("ann", "secret");
    LoginButton();
    EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::DISABLED);
    EXPECT_EQ(TheMenu()->loginMethod, Menu::LoginMethod::MANUAL);
    EXPECT_EQ(LastTarget(), "getStatus");
    EXPECT_NE(http.Last().body.find("\"token\":\"t1\""), std::string::npos);
    MenuButton();  // ignored while the login is under way
    EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::OPENED);

    AnswerLast(200, kDead);
    EXPECT_EQ(LastTarget(), "createToken");
    AnswerLast(200, kToken2);
    EXPECT_EQ(EventProbe::seen, (std::vector<std::string>{"MENU_OPEN OK", "TOKEN OK"}));
    EXPECT_EQ(LastTarget(), "login");
    EXPECT_NE(http.Last().body.find(R"("token":"t2","login":"ann","password":"secret")"),
              std::string::npos)
        << http.Last().body;
    EXPECT_EQ(Tracked(), (std::vector<std::string>{"SettingsOpen", "SettingsLogin"}));
}

TEST_F(SettingsTest, ASuccessfulLoginStoresTheCredentialsAndClosesTheMenuSigned) {
    StartSettled();
    LoginWithAliveToken("Jiří", "heslo");
    AnswerLast(200, kLoginOk);
    EXPECT_EQ(EventProbe::seen,
              (std::vector<std::string>{"MENU_OPEN OK", "LOGIN_MANUAL OK", "MENU_CLOSE OK"}));
    EXPECT_EQ(Tracked(),
              (std::vector<std::string>{"SettingsOpen", "SettingsLogin", "SettingsClose"}));
    auto stored = Tools::LocalStorage::LoadCredentials();
    EXPECT_EQ(stored.user, "Jiří");
    EXPECT_EQ(stored.password, "heslo");
    EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::CLOSED);
    EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED);
    EXPECT_FALSE(Shown(I::FormLogin::body));
    EXPECT_EQ(I::Menu::avatar->texture, Sprites().avatarSigned);
    EXPECT_EQ(I::Menu::textFieldUser->text, "Jiří");

    // Opened again: the logout form with the player, the login form emptied.
    MenuButton();
    EXPECT_FALSE(Shown(I::FormLogin::body));
    EXPECT_TRUE(Shown(I::FormLogout::body));
    EXPECT_EQ(I::FormLogout::userTextField->text, "Jiří");
    EXPECT_EQ(I::FormLogin::inputFieldUser->value, "");
    EXPECT_EQ(I::FormLogin::inputFieldPassword->value, "");
}

TEST_F(SettingsTest, TheMenuBarIsOnlyAsWideAsWhatItShows) {
    {
        const std::string user = "Bartoloměj";
        StartSettled();
        auto* bar = I::Menu::body->GetComponent<Engine::UiRect>();
        ASSERT_TRUE(bar);
        // Unsigned: the button and the avatar (its left edge 2.5 from the bar's
        // right edge) and the margin.
        EXPECT_FLOAT_EQ(bar->size.x, 2.7f);
        LoginWithAliveToken(user, "heslo");
        AnswerLast(200, kLoginOk);
        ASSERT_EQ(I::Menu::textFieldUser->text, user);
        // The name, drawn right aligned in its 4-unit rect that ends 0.6 from
        // the bar's right edge, widens the bar up to its authored 5 units.
        const float name =
            Engine::UiSystem::Of(*world).TextWidth(nullptr, user, I::Menu::textFieldUser->size);
        EXPECT_FLOAT_EQ(bar->size.x,
                        std::min(5.0f, std::max(2.5f, std::min(name, 4.0f) + 0.6f) + 0.2f))
            << user;
        EXPECT_GT(bar->size.x, 2.7f) << user;
    }
}

TEST_F(SettingsTest, FailuresOfTheManualLoginShowTheirConsoleTextAndKeepTheForm) {
    struct Case {
        const char* name;
        bool atStatus;  // fails at the token check (else at the login)
        std::function<void(SettingsTest&)> fail;
        const char* console;
        std::vector<std::string> events;  // after MENU_OPEN
    };
    const std::vector<Case> cases = {
        {"refused",
         false,
         [](SettingsTest& t) { t.AnswerLast(200, kLoginFail); },
         "Uživatele se nepodařilo přihlásit.\nZkontroluj přezdívku a heslo.",
         {"LOGIN_MANUAL ERROR"}},
        {"login unreachable",
         false,
         [](SettingsTest& t) { t.FailLast(); },
         "Uživatele se nepodařilo přihlásit.\nPřipojení k internetu není dostupné.",
         {"LOGIN_MANUAL ERROR"}},
        {"login failing",
         false,
         [](SettingsTest& t) { t.AnswerLast(500, ""); },
         "Uživatele se nepodařilo přihlásit.\nVyskytla se neznámá chyba.",
         {"LOGIN_MANUAL ERROR"}},
        {"token check unreachable",
         true,
         [](SettingsTest& t) { t.FailLast(); },
         "Uživatele se nepodařilo přihlásit.\nPřipojení k internetu není dostupné.",
         {}},
        {"token check failing",
         true,
         [](SettingsTest& t) { t.AnswerLast(502, ""); },
         "Uživatele se nepodařilo přihlásit.\nVyskytla se neznámá chyba.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestAPI::ResetConnectionState();
        StartSettled();
        MenuButton();
        Fill("ann", "wrong");
        LoginButton();
        if (!c.atStatus) {
            AnswerLast(200, kAlive);
            ASSERT_EQ(LastTarget(), "login");
        }
        EventProbe::seen.clear();
        c.fail(*this);
        EXPECT_EQ(Console(), c.console);
        EXPECT_EQ(EventProbe::seen, c.events);
        EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::OPENED);
        EXPECT_TRUE(Shown(I::FormLogin::body));
        EXPECT_EQ(I::FormLogin::inputFieldUser->value, "ann") << "the form is kept";
        EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED);
        EXPECT_FALSE(RestAPI::UserLogged);
        EXPECT_EQ(Tools::LocalStorage::LoadCredentials().user, "");

        // The next submission empties the console first.
        Fill("ann", "");
        LoginButton();
        EXPECT_EQ(Console(), "");
        world.reset();
        Kiboo::ResetForNewRun();
    }
}

// The token the player logged in on would go on reading the profile and writing
// the saved states: logout has the server kill it, then makes a fresh anonymous
// one as at start, whatever the kill's answer.
TEST_F(SettingsTest, LogoutForgetsThePlayerAndEndsTheSessionOnTheServer) {
    struct Case {
        const char* name;
        std::function<void(SettingsTest&)> answerKill;
    };
    const std::vector<Case> cases = {
        {"killed",
         [](SettingsTest& t) { t.AnswerLast(200, Answer(R"({"tokenStatus":"killed"})")); }},
        {"already ended",
         [](SettingsTest& t) { t.AnswerLast(200, Answer(R"({"tokenStatus":"noaction"})")); }},
        {"unreachable", [](SettingsTest& t) { t.FailLast(); }},
        {"failing", [](SettingsTest& t) { t.AnswerLast(500, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestAPI::ResetConnectionState();
        StartSettled();
        LoginWithAliveToken("ann", "secret");
        AnswerLast(200, kLoginOk);
        MenuButton();
        EventProbe::seen.clear();
        analytics.events.clear();
        const size_t sent = http.Requests().size();

        LogoutButton();
        EXPECT_FALSE(RestAPI::UserLogged);
        EXPECT_EQ(RestAPI::Credentials().user, "");
        EXPECT_EQ(Tools::LocalStorage::LoadCredentials().user, "");
        EXPECT_EQ(Tools::LocalStorage::LoadCredentials().password, "");
        EXPECT_EQ(EventProbe::seen, (std::vector<std::string>{"LOGOUT OK"}));
        EXPECT_EQ(Tracked(), (std::vector<std::string>{"SettingsLogout"}));
        EXPECT_EQ(I::Menu::avatar->texture, Sprites().avatarUnsigned);
        EXPECT_EQ(I::Menu::textFieldUser->text, "");
        EXPECT_TRUE(Shown(I::FormLogin::body)) << "the menu stays open on the login form";
        EXPECT_FALSE(Shown(I::FormLogout::body));

        ASSERT_EQ(http.Requests().size(), sent + 1);
        EXPECT_EQ(LastTarget(), "killToken");
        EXPECT_NE(http.Last().body.find(R"("token":"t1")"), std::string::npos) << http.Last().body;
        EXPECT_EQ(RestAPI::Token(), "") << "nothing more is sent with the player's token";
        EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::DISABLED)
            << "until the new token settles";

        c.answerKill(*this);
        ASSERT_EQ(http.Requests().size(), sent + 2);
        EXPECT_EQ(LastTarget(), "createToken");
        EXPECT_NE(http.Last().body.find(std::string(R"("appUuid":")") + KitTest::kUuid + "\""),
                  std::string::npos)
            << http.Last().body;
        AnswerLast(200, kToken2);
        EXPECT_EQ(RestAPI::Token(), "t2");
        EXPECT_FALSE(RestAPI::UserLogged);
        EXPECT_EQ(http.Requests().size(), sent + 2) << "no stored credentials: no login";
        EXPECT_EQ(EventProbe::seen,
                  (std::vector<std::string>{"LOGOUT OK", "TOKEN OK", "LOGIN_AUTO ERROR"}));
        EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED);
        EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::OPENED);
        EXPECT_TRUE(Shown(I::FormLogin::body));
        world.reset();
        Kiboo::ResetForNewRun();
    }
}

// A kill the game asks for itself is none of the menu's business.
TEST_F(SettingsTest, AKillTokenOfTheGamesOwnMakesNoNewToken) {
    StartSettled();
    RestAPI::tokenService->KillToken("t1");
    const size_t sent = http.Requests().size();
    AnswerLast(200, Answer(R"({"tokenStatus":"killed"})"));
    EXPECT_EQ(http.Requests().size(), sent);
    EXPECT_TRUE(EventProbe::seen.empty());
}

TEST_F(SettingsTest, TheRegisterButtonOpensOnlyAnHttpsAddressAsOneArgument) {
    StartSettled();
    MenuButton();
    analytics.events.clear();
    struct Case {
        std::string url;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://www.kiboo.cz/registrace", true},
        {"https://www.kiboo.cz/registrace?from=app&x=$(id)",
         true},  // one argument, no shell to read it
        {"http://www.kiboo.cz/registrace", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://www.kiboo.cz/a b", false},
        {"https://", false},
        {"https:///path", false},
        {"", false},
        {"-https://www.kiboo.cz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        launcher.launched.clear();
        LogCapture log;
        TheMenu()->kibooUrl = c.url;
        RegisterButton();
        if (c.opened) {
            EXPECT_EQ(launcher.launched,
                      (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
            EXPECT_TRUE(log.Warnings().empty());
        } else {
            EXPECT_TRUE(launcher.launched.empty());
            EXPECT_EQ(log.Warnings(),
                      (std::vector<std::string>{
                          "The address '" + c.url +
                          "' is not opened in the browser: only https addresses are"}));
        }
    }
    EXPECT_EQ(analytics.events.size(), cases.size());
    EXPECT_EQ(analytics.events.back().name, "SettingsRegister");

    LogCapture log;
    launcher.fail = true;
    TheMenu()->kibooUrl = "https://www.kiboo.cz/registrace";
    RegisterButton();
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"The browser cannot be opened at "
                                        "'https://www.kiboo.cz/registrace': refused by the test"}));
}

TEST(SystemBrowserTest, TheNativeLauncherStartsAProgramFromItsArgumentsAndReportsAMissingOne) {
    EXPECT_EQ(Sys::SystemBrowser::Command("https://a.example/x;y"),
              (std::vector<std::string>{"xdg-open", "https://a.example/x;y"}));
    EXPECT_TRUE(Sys::SystemBrowser::IsOpenable("https://a.example/x;y"));
    EXPECT_FALSE(Sys::SystemBrowser::IsOpenable("https://a.example/\x01"));
    std::string error;
    EXPECT_TRUE(Sys::SystemBrowser::BuiltInLauncher().Launch({"true"}, error)) << error;
    EXPECT_FALSE(
        Sys::SystemBrowser::BuiltInLauncher().Launch({"no-such-program-of-the-tests"}, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(Sys::SystemBrowser::BuiltInLauncher().Launch({}, error));
}

TEST_F(SettingsTest, AnOpenMenuKeepsATapOnItsPanelFromTheGameBeneath) {
    StartSettled();
    auto* beneath = world->FindFirst<PressProbe>();
    ASSERT_NE(beneath, nullptr);
    // A tap is a press held for one frame, then a release with two frames to settle, so that the
    // next tap counts as a new press. The result says whether the interface had claimed the
    // pointer.
    auto tap = [&] {
        auto& ui = Engine::UiSystem::Of(*world);
        // The design frame's centre is converted to world and then to screen coordinates, as the
        // input is fed in screen terms. The point lies on the game target's collider, and on the
        // menu once it is open.
        world->input.FeedMouseMove(Engine::WorldToScreen(*world, ui.DesignToWorld({0, 0})));
        world->input.FeedMouseButton(true);
        Frames(1);
        // Has to be read while the button is still down, before the release changes the pointer's
        // state.
        const bool captured = world->input.pointerCaptured();
        world->input.FeedMouseButton(false);
        Frames(2);
        return captured;
    };
    EXPECT_FALSE(tap()) << "closed: the tap is the game's";
    EXPECT_EQ(beneath->presses, 1);
    MenuButton();
    Frames(1);
    EXPECT_TRUE(tap()) << "open: the panel takes it";
    // The count is still 1 from the first tap: the second one was captured and the game saw no
    // press.
    EXPECT_EQ(beneath->presses, 1);
}

TEST_F(SettingsTest, TheMenuBarShowsOnHomeScenesAndASecondMenuGoes) {
    StartSettled();
    // Kept to compare addresses after each load, which tells the surviving menu from a fresh copy
    // with the same name.
    Menu* first = TheMenu();
    EXPECT_TRUE(Shown(I::Menu::body)) << "shown on the home scene's load";
    // This scene holds no menu of its own, so one found after the load must be the one carried
    // over.
    ASSERT_TRUE(world->LoadScene("2 Game"));
    Frames(1);
    EXPECT_EQ(TheMenu(), first) << "it survives the load";
    EXPECT_FALSE(Shown(I::Menu::body));
    ASSERT_TRUE(world->LoadScene("1 Home"));  // with a copy of the menu
    // Gives the copy that came with the scene time to be removed before the menus are counted.
    Frames(2);
    EXPECT_EQ(world->FindAll<Menu>(true).size(), 1u);
    EXPECT_EQ(TheMenu(), first);
    EXPECT_TRUE(Shown(I::Menu::body));
    EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::ENABLED) << "its state survives";

    // Two menus in one scene: the later one goes at once.
    world.reset();
    Kiboo::ResetForNewRun();
    // The different names show which of the two remains: the one listed first in the scene.
    StartMenu(MenuObject("First") + ", " + MenuObject("Second"));
    Frames(1);
    auto menus = world->FindAll<Menu>(true);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->object().name, "First");
    EXPECT_EQ(TheMenu(), menus[0]);
}

TEST_F(SettingsTest, TheBrowserBuildHasNoMenu) {
    Kiboo::BuildPlatform = Kiboo::TargetPlatform::WEBGL;
    LogCapture log;
    StartMenu();
    Frames(1);
    EXPECT_TRUE(world->FindAll<Menu>(true).empty());
    EXPECT_EQ(TheMenu(), nullptr);
    EXPECT_EQ(LastTarget(), "") << "no token made for a menu that is gone";
    // The probe's subscriptions find no menu to attach the hub to.
    for (const std::string& error : log.Texts(Engine::LogLevel::Error))
        EXPECT_EQ(error, "Settings prefab is missing!");
}

TEST_F(SettingsTest, WithoutNetworkServicesTheButtonsStayDisabled) {
    StartMenu(MenuObject(), "DISABLED");
    // Several frames rather than one, so that a request made late would show up as well.
    Frames(5);
    EXPECT_TRUE(http.Requests().empty());
    EXPECT_EQ(TheMenu()->statusButtons, Menu::StatusButtons::DISABLED);
    // False tells other code not to wait for a login event, as none will come without network
    // services.
    EXPECT_FALSE(TheMenu()->AnnouncesLogin());
    MenuButton();
    EXPECT_EQ(TheMenu()->statusMenu, Menu::StatusMenu::CLOSED);
}

TEST_F(SettingsTest, AMenuWithoutItsPartsSaysWhichIsMissingAndStaysInert) {
    LogCapture log;
    StartMenu(MenuObject("Settings", 2));
    EXPECT_EQ(
        log.Texts(Engine::LogLevel::Error),
        (std::vector<std::string>{
            "Settings 'Settings': the login form (child 2) is missing; the menu does nothing"}));
    EXPECT_FALSE(TheMenu()->Ready());
    EXPECT_FALSE(TheMenu()->AnnouncesLogin());
    EXPECT_TRUE(http.Requests().empty()) << "it did not subscribe to INIT";
    TheMenu()->ButtonMenuHandler_Inspector();
    TheMenu()->ButtonLoginHandler_Inspector();
    TheMenu()->ButtonLogoutHandler_Inspector();
    TheMenu()->PrintError("ERROR", "x");
    Frames(1);
}

TEST_F(SettingsTest, PrintErrorShowsTheTextOfItsClass) {
    StartSettled();
    struct Case {
        const char* error;
        const char* message;
        const char* console;
    };
    for (const Case& c :
         {Case{"ERROR", "Jiná zpráva", "Jiná zpráva"},
          Case{"NETWORK_ERROR", "x",
               "Uživatele se nepodařilo přihlásit.\nPřipojení k internetu není dostupné."},
          Case{"HTTP_ERROR", "x", "Uživatele se nepodařilo přihlásit.\nVyskytla se neznámá chyba."},
          Case{"OK", "x", "before"}, Case{"error", "x", "before"}}) {
        SCOPED_TRACE(c.error);
        I::Console::textField->text = "before";
        TheMenu()->PrintError(c.error, c.message);
        EXPECT_EQ(Console(), c.console);
    }
}

}  // namespace
