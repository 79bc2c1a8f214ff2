#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "kit/network/events.h"
#include "tests/kit/kit_fixture.h"

using namespace Tamvoro::Network;
using Events::RestStatus;
using Hub = Events::AppState_SaveAppStateEvent;
using Engine::LogCapture;

namespace {

class HubTest : public KitTest::KitFixture {};

// Where the handlers write. They use it without a check, so a test sets it before invoking, and
// sets it back to null at its end because the vector is a local of that test.
std::vector<std::string>* calls = nullptr;

// Writes entries such as "a.First 2": object, operation and the status of the event. Two
// operations with the same signature make it possible to vary object and operation independently.
struct Subscriber {
    std::string name;
    void First(const Hub::Response& r) { calls->push_back(name + ".First " + r.status); }
    void Second(const Hub::Response& r) { calls->push_back(name + ".Second " + r.status); }
    // Unsubscribes inside its own handler, as the progress connector does.
    void Once(const Hub::Response& r) {
        calls->push_back(name + ".Once " + r.status);
        // Changes the listener list while the hub is working through it.
        Hub::RemoveEventListener(Hub::Type::SAVE_APP_STATE, this, &Subscriber::Once);
    }
};

class ComponentSubscriber : public Engine::Component {
  public:
    void On(const Hub::Response&) { calls->push_back("component"); }
};

// Tests number their events through the status, which shows which invocation an entry came from.
Hub::Response WithStatus(const char* s) {
    Hub::Response r;
    r.status = s;
    return r;
}

}  // namespace

TEST_F(HubTest, ListenersRunInSubscriptionOrderAndAreComparedByObjectAndOperation) {
    Start();
    std::vector<std::string> seen;
    calls = &seen;
    Subscriber a{"a"}, b{"b"};
    // b subscribes before a, so the expected order cannot come from names or declaration order.
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &b, &Subscriber::First);
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::Second);
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::First);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("1"));
    // Same object, other operation; other object, same operation: neither is removed.
    Hub::RemoveEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::Second);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("2"));
    // Removing a pair that was never added must leave b.First in place, and the next line then
    // removes exactly that one.
    Hub::RemoveEventListener(Hub::Type::SAVE_APP_STATE, &b, &Subscriber::Second);  // never added
    Hub::RemoveEventListener(Hub::Type::SAVE_APP_STATE, &b, &Subscriber::First);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("3"));
    EXPECT_EQ(seen, (std::vector<std::string>{"b.First 1", "a.Second 1", "a.First 1", "b.First 2",
                                              "a.First 2", "a.First 3"}));
    calls = nullptr;
}

TEST_F(HubTest, RemovingATwiceSubscribedListenerTakesTheMostRecentSubscription) {
    Start();
    std::vector<std::string> seen;
    calls = &seen;
    Subscriber a{"a"}, b{"b"};
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::First);
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &b, &Subscriber::First);
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::First);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("1"));
    Hub::RemoveEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::First);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("2"));  // a's first place stays
    Hub::RemoveEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::First);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("3"));
    EXPECT_EQ(seen, (std::vector<std::string>{"a.First 1", "b.First 1", "a.First 1", "a.First 2",
                                              "b.First 2", "b.First 3"}));
    calls = nullptr;
}

TEST_F(HubTest, AListenerMayUnsubscribeInsideItsHandler) {
    Start();
    std::vector<std::string> seen;
    calls = &seen;
    Subscriber a{"a"}, b{"b"};
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::Once);
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &b, &Subscriber::First);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("1"));
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, WithStatus("2"));
    // a leaves during the first event, yet b behind it is not passed over and still gets status 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"a.Once 1", "b.First 1", "b.First 2"}));
    calls = nullptr;
}

TEST_F(HubTest, ADestroyedComponentListenerIsSkipped) {
    Start();
    std::vector<std::string> seen;
    calls = &seen;
    Engine::Object& o = world->CreateScene("extra").CreateObject("Listener");
    auto& c = o.AddComponent<ComponentSubscriber>();
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &c, &ComponentSubscriber::On);
    // This call shows that the component really was subscribed before it is destroyed.
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, {});
    world->Destroy(o);
    // Lets the world carry out the destruction before the hub is invoked again.
    Frames(1);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, {});
    EXPECT_EQ(seen, (std::vector<std::string>{"component"}));
    calls = nullptr;
}

TEST_F(HubTest, WithoutTheRestClientTheHubWarnsAndDoesNothing) {
    LogCapture log;
    Subscriber a{"a"};
    Hub::AddEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::First);
    Hub::RemoveEventListener(Hub::Type::SAVE_APP_STATE, &a, &Subscriber::First);
    Hub::InvokeEvent(Hub::Type::SAVE_APP_STATE, {});
    // Three calls but two warnings: one of them is silent without a client. No handler may run
    // here, as the shared list is null.
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"Kiboo prefab is missing!", "Kiboo prefab is missing!"}));
    EXPECT_FALSE(Hub::Exists());
}

TEST_F(HubTest, TheHubLivesOnTheRestClientsObjectAndGoesWithIt) {
    Start();
    // Instance returns a more general type, hence the cast.
    Hub* hub = static_cast<Hub*>(Hub::Instance());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(&hub->object(), &Tamvoro::Kiboo::restApi->object());
    EXPECT_EQ(Hub::Instance(), hub);
    // The client sits on the host's object, so destroying that object takes the hub along.
    world->Destroy(Tamvoro::Kiboo::instance->object());
    Frames(1);
    EXPECT_FALSE(Hub::Exists());
}
