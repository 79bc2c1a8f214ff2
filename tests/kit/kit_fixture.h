// A home scene with the host and its REST client, built in memory, with the
// HTTP transport, the hosting page and the analytics sink replaced by fakes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "kit/host/kiboo.h"
#include "kit/network/events.h"
#include "kit/network/rest_api.h"
#include "platform/analytics.h"
#include "platform/host_page.h"
#include "platform/http.h"

namespace KitTest {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

// A page that answers from fields and records the game's calls.
class FakePage : public Sys::HostPage {
  public:
    // SetUp turns this off before the page is installed, so a test that needs an embedded page
    // sets it again in its own body, before Start().
    bool embedded = true;
    std::string token, server, config;
    std::vector<std::string> calls;
    bool Embedded() const override { return embedded; }
    void AppReady() override { calls.push_back("UnityAppReady()"); }
    std::string GetToken() override { return token; }
    std::string GetTargetServer() override { return server; }
    std::string GetAppConfig() override { return config; }
    void ShowContestForm(int score) override {
        calls.push_back("ShowContestForm(" + std::to_string(score) + ")");
    }
};

// Put before the host on its object: subscribes to INIT before the host's set-up runs.
class InitProbe : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Test.InitProbe";
    static inline std::vector<std::string> seen;  // "OK token=..." per INIT
    void Awake() override {
        Tamvoro::Network::Events::RestAPIEvent::AddEventListener(
            Tamvoro::Network::Events::RestAPIEvent::Type::INIT, this, &InitProbe::OnInit);
    }
    void OnInit(const Tamvoro::Network::Events::RestAPIEvent::Response& r) {
        seen.push_back(
            std::string(r.eventStatus == Tamvoro::Network::Events::RestAPIEvent::Status::OK
                            ? "OK"
                            : "ERROR") +
            " token=" + Tamvoro::Network::RestAPI::Token());
    }
};

// The texts are pasted into the scene's JSON without escaping, so a quote or backslash in one of
// them would break the scene.
struct HomeSetup {
    std::string platform = "MOBILE";
    std::string network = "ENABLED";
    std::string uuid = kUuid;
    std::string serverMobile = "TEST";
    // When false, RestAPI and InitProbe are left out of the scene even where the layout names
    // them.
    bool restApi = true;
    // The home scene's objects, "|" between objects, components in order; the
    // object with the host is named "Kiboo".
    std::string layout = "RestAPI InitProbe Kiboo";
};

class KitFixture : public testing::Test {
  protected:
    void SetUp() override {
        static bool registered = (Engine::Registry::Instance().Register<InitProbe>(), true);
        (void)registered;
        InitProbe::seen.clear();
        Tamvoro::Kiboo::ResetForNewRun();
        Tamvoro::Network::RestAPI::ResetConnectionState();
        Tamvoro::Network::RestSettings::Override(std::nullopt);
        previousHttp = Sys::Http::Use(&http);
        previousSink = Sys::Analytics::Use(&analytics);
        page.embedded = false;
        previousPage = Sys::Page::Use(&page);
        Sys::MasterVolume::Set(1);
    }
    void TearDown() override {
        world.reset();
        Sys::Http::SetLimits({});
        Sys::Http::Use(previousHttp);
        Sys::Analytics::Use(previousSink);
        Sys::Page::Use(previousPage);
        Tamvoro::Kiboo::ResetForNewRun();
        Tamvoro::Network::RestAPI::ResetConnectionState();
    }

    std::string HomeScene(const HomeSetup& s) const {
        std::string objects;
        std::istringstream layout(s.layout);
        std::string word, components, name = "Other";
        // Closes the object gathered so far and resets the name, so "Kiboo" does not carry over to
        // the next object. It also writes objects without components: an empty layout gives one
        // empty "Other".
        auto endObject = [&] {
            if (!objects.empty()) objects += ", ";
            objects += R"({"name": ")" + name + R"(", "components": [)" + components + "]}";
            components.clear();
            name = "Other";
        };
        // Words are split at white space, so "|" needs a space on both sides: "RestAPI|Kiboo"
        // would be one unknown word and would add nothing.
        while (layout >> word) {
            if (word == "|") {
                endObject();
                continue;
            }
            std::string component;
            if (word == "RestAPI" && s.restApi)
                component = R"({"type": "RestAPI", "serverMobileEditor": ")" + s.serverMobile +
                            R"(", "uuidEditor": ")" + s.uuid + R"(", "settings": "Rest"})";
            else if (word == "InitProbe" && s.restApi)
                component = R"({"type": "InitProbe"})";
            else if (word == "KibooStartup")
                component = R"({"type": "KibooStartup", "verbose": true})";
            else if (word == "Kiboo") {
                component = R"({"type": "Kiboo", "platformEditor": ")" + s.platform +
                            R"(", "networkServicesEditor": ")" + s.network + R"("})";
                name = "Kiboo";
            }
            // Unknown words and switched-off components end here, before the comma is written, so
            // the list stays valid JSON.
            if (component.empty()) continue;
            if (!components.empty()) components += ", ";
            components += component;
        }
        // The last object has no "|" after it and must be closed here.
        endObject();
        return R"({"objects": [)" + objects + "]}";
    }

    // Builds the pack and loads the home scene (build index 1).
    void Start(const HomeSetup& s = {}) {
        Engine::MemorySource files;
        files.Add("build.json", R"({"scenes": ["0 Startup", "1 Home", "2 Game"]})");
        files.Add("assets/Rest.json",
                  R"({"type": "RestSettings", "productionHost": "rest.example.org",
            "testHost": "rest-test.example.org", "planck": 1000})");
        files.Add(
            "scenes/0 Startup.json",
            R"({"objects": [{"name": "Startup", "components": [{"type": "KibooStartup", "verbose": true}]}]})");
        files.Add("scenes/1 Home.json", HomeScene(s));
        files.Add("scenes/2 Game.json", HomeScene(s));
        content = Engine::Content::FromMemory(std::move(files));
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        world->LoadScene("1 Home");
        world->Frame(kFrame);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }

    int CountHosts() const { return static_cast<int>(world->FindAll<Tamvoro::Kiboo>(true).size()); }

    Sys::FakeHttpClient http;
    Sys::RecordingSink analytics;
    FakePage page;
    std::unique_ptr<Engine::Content> content;
    // Declared after content, so it is destroyed before the pack it points to.
    std::unique_ptr<Engine::World> world;

  private:
    Sys::HttpClient* previousHttp = nullptr;
    Sys::AnalyticsSink* previousSink = nullptr;
    Sys::HostPage* previousPage = nullptr;
};

}  // namespace KitTest
