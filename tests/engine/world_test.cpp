#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"

using namespace Engine;

namespace {

// Shared by all probes and filled in call order, so its order is what the lifecycle tests compare.
std::vector<std::string> events;

// Records its lifecycle in `events` as "tag:Hook".
class Probe : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.Probe";
    // The hooks read the tag when they run, so a test may still set it between AddComponent and
    // the first Frame.
    std::string tag = "probe";
    // Lets a content file set the tag: a component with "tag": "main" reports as "main:Awake".
    template <typename F>
    static void Fields(F& f) {
        f("tag", &Probe::tag);
    }
    void Awake() override { events.push_back(tag + ":Awake"); }
    void Start() override { events.push_back(tag + ":Start"); }
    void Update() override { events.push_back(tag + ":Update"); }
    void OnDestroy() override { events.push_back(tag + ":OnDestroy"); }
};

// The single-instance pattern of the managers: the first keeps itself, a later
// copy destroys its own object.
class Manager : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.Manager";
    static Manager* instance;
    void Awake() override {
        if (instance && instance != this) {
            // Destroys the whole object, so a probe on the same root goes with the refused copy.
            world().Destroy(object());
            // Returning here keeps the copy from replacing `instance` and from being kept across
            // loads.
            return;
        }
        instance = this;
        // Moves the object out of its scene into the kept one, together with its other components.
        world().KeepAcrossLoads(object());
    }
    void OnDestroy() override {
        // A refused copy gets OnDestroy as well; without the comparison it would clear the pointer
        // to the manager that stays.
        if (instance == this) instance = nullptr;
    }
};
Manager* Manager::instance = nullptr;

// The registration sits in a constructor so that the function-local static in TestContent runs it
// once per process, on first use.
struct Registered {
    Registered() {
        Registry::Instance().Register<Probe>();
        Registry::Instance().Register<Manager>();
    }
};

std::unique_ptr<Content> TestContent() {
    static Registered registered;
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Main", "Sub", "Other"]})");
    files.Add("scenes/Main.json", R"({"objects": [
        {"name": "Root", "components": [{"type": "Probe", "tag": "main"}, {"type": "Manager"}]}]})");
    files.Add("scenes/Sub.json", R"({"objects": [
        {"name": "Screen", "components": [{"type": "Probe", "tag": "sub"}]}]})");
    files.Add("scenes/Other.json", R"({"objects": [
        {"name": "Root", "components": [{"type": "Probe", "tag": "other"}, {"type": "Manager"}]}]})");
    files.Add("templates/Slot.json",
              R"({"name": "Slot", "components": [{"type": "Probe", "tag": "slot"}],
        "children": [{"name": "Icon"}]})");
    return Content::FromMemory(std::move(files));
}

// The frame counts in the tests rest on this step: 60 frames make one second of unscaled time, 6
// frames 0.1 s.
constexpr float kFrame = 1.0f / 60;

class WorldTest : public testing::Test {
  protected:
    void SetUp() override {
        events.clear();
        Manager::instance = nullptr;
        content = TestContent();
        ASSERT_TRUE(content);
        world = std::make_unique<World>(content.get());
    }
    // Declared before `world` so that it is destroyed after it: the World is built on a plain
    // pointer to this content.
    std::unique_ptr<Content> content;
    std::unique_ptr<World> world;
};

TEST_F(WorldTest, AdditiveLoadCompletesOnALaterFrameAndNotifies) {
    world->LoadScene("Main");
    world->Frame(kFrame);
    auto& host = *world->FindFirst<Probe>();
    std::vector<std::string> loaded;
    // Registered once Main is in place, so `loaded` receives Sub alone.
    world->OnSceneLoaded(host, [&](const std::string& name) { loaded.push_back(name); });

    // The call only queues the load; the operation it returns turns done inside the next Frame.
    auto op = world->LoadSceneAdditive("Sub");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->done);
    EXPECT_EQ(world->FindScene("Sub"), nullptr);
    // Drops Main's own first hooks, so the list below holds exactly one frame.
    events.clear();
    world->Frame(kFrame);
    EXPECT_TRUE(op->done);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(loaded, std::vector<std::string>{"Sub"});
    ASSERT_NE(world->FindScene("Sub"), nullptr);
    // The new scene awoke and started before the frame's updates ran.
    std::vector<std::string> expected{"sub:Awake", "sub:Start", "main:Update", "sub:Update"};
    EXPECT_EQ(events, expected);
}

TEST_F(WorldTest, UnloadCompletesOnALaterFrame) {
    world->LoadScene("Main");
    auto load = world->LoadSceneAdditive("Sub");
    // This one frame is enough to have both Main and Sub in place.
    world->Frame(kFrame);
    // Held as a Ref because the probe is destroyed below, where a plain pointer would dangle.
    Ref<Probe> sub = world->FindScene("Sub")->roots()[0]->GetComponent<Probe>();
    ASSERT_TRUE(sub);

    auto op = world->UnloadScene("Sub");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->done);
    events.clear();
    world->Frame(kFrame);
    EXPECT_TRUE(op->done);
    EXPECT_EQ(world->FindScene("Sub"), nullptr);
    EXPECT_FALSE(sub) << "a reference to an unloaded component reads as null";
    // The unload comes before the frame's updates, so Sub's probe gets no last Update.
    EXPECT_EQ(events, (std::vector<std::string>{"sub:OnDestroy", "main:Update"}));
    // The scene is already gone, so there is nothing to unload and no operation to hand out.
    EXPECT_EQ(world->UnloadScene("Sub"), nullptr);
}

TEST_F(WorldTest, ScenesOutsideTheBuildAreRefused) {
    LogCapture log;
    EXPECT_FALSE(world->IsSceneInBuild("Nowhere"));
    EXPECT_EQ(world->LoadSceneAdditive("Nowhere"), nullptr);
    EXPECT_FALSE(world->LoadScene("Nowhere"));
    // The pack has indexes 0 to 2, so 7 is out of range.
    EXPECT_FALSE(world->LoadScene(7));
    EXPECT_EQ(world->SceneNameAt(1), "Sub");
    // Three loads were refused; the two queries, IsSceneInBuild and SceneNameAt, add no warning.
    EXPECT_EQ(log.Warnings().size(), 3u);
}

TEST_F(WorldTest, SingleLoadKeepsKeptObjectsAndASecondInstanceDestroysItself) {
    world->LoadScene("Main");
    world->Frame(kFrame);
    // The same address after the second load proves that this manager stayed and was not replaced
    // by an equal one.
    Manager* first = Manager::instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().scene()->name(), World::kKeptSceneName);

    world->LoadScene(2);  // "Other", which brings a second manager
    world->Frame(kFrame);
    world->Frame(kFrame);
    EXPECT_EQ(Manager::instance, first);
    EXPECT_EQ(world->FindScene("Main"), nullptr);
    EXPECT_EQ(world->FindAll<Manager>().size(), 1u);
    // The kept root came along with its other component; the copy's root is gone.
    auto probes = world->FindAll<Probe>();
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0]->tag, "main");
    EXPECT_NE(std::find(events.begin(), events.end(), "other:OnDestroy"), events.end());
}

TEST_F(WorldTest, TheKeptSceneCannotBeUnloaded) {
    world->LoadScene("Main");
    world->Frame(kFrame);
    Ref<Manager> kept = Manager::instance;
    ASSERT_TRUE(kept);
    // A refused unload gives a null operation, as it does for a scene that is not loaded.
    EXPECT_EQ(world->UnloadScene(World::kKeptSceneName), nullptr);
    world->Frame(kFrame);
    EXPECT_TRUE(kept) << "the objects kept across loads stay";
    ASSERT_NE(world->FindScene(World::kKeptSceneName), nullptr);
    // Main's probe shares the manager's root and was kept with it, so its OnDestroy would appear
    // here if the kept scene had been emptied.
    EXPECT_EQ(std::find(events.begin(), events.end(), "main:OnDestroy"), events.end());
}

// A delayed call queued while delayed calls run must wait for the next frame, even with zero
// delay. Otherwise a call that queues itself again would keep one frame from ever ending. Here
// Outer runs in frame 1 and Inner in frame 2.
TEST_F(WorldTest, AZeroDelayCallMadeByADelayedCallRunsInTheNextFrame) {
    Scene& scene = world->CreateScene("Code");
    auto& p = scene.CreateObject("A").AddComponent<Probe>();
    std::vector<std::string> calls;
    p.Invoke("Outer", 0, [&] {
        calls.push_back(Format("outer {0}", world->time.frameCount));
        // Runs after the outer function has returned; what it captures by reference belongs to the
        // test body and is still alive.
        p.Invoke("Inner", 0, [&] { calls.push_back(Format("inner {0}", world->time.frameCount)); });
    });
    world->Frame(kFrame);
    EXPECT_EQ(calls, std::vector<std::string>{"outer 1"});
    world->Frame(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 1", "inner 2"}));
}

#ifndef NDEBUG
// Contract breaks stop a debug build at the call, rather than reading through null.
TEST(ComponentContractTest, AComponentWithoutItsObjectOrWorldFailsLoudly) {
    // This style runs the test binary anew for each death test instead of continuing in a bare
    // fork, which is reliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Never added to an object, so every access that needs one has to stop.
    Probe loose;
    EXPECT_DEATH(loose.object(), "attached to an object");
    EXPECT_DEATH(loose.GetComponent<Probe>(), "attached to an object");
    Object outside("Outside");  // in no scene, so in no world
    auto& probe = outside.AddComponent<Probe>();
    EXPECT_DEATH(probe.world(), "in no world");
    EXPECT_DEATH(probe.Invoke("Later", 1, [] {}), "in no world");
}
#endif

TEST_F(WorldTest, DelayedCallsRunOnGameTimeAndStopWithTheirObject) {
    Scene& scene = world->CreateScene("Code");
    Object& a = scene.CreateObject("A");
    Object& b = scene.CreateObject("B");
    auto& pa = a.AddComponent<Probe>();
    auto& pb = b.AddComponent<Probe>();
    std::vector<std::string> calls;
    // Each frame now adds 1/120 s of game time. The 0.1 s calls would be due after about 12
    // frames, well inside the 59 run below.
    world->time.timeScale = 0.5f;
    pa.Invoke("Ring", 0.5f, [&] { calls.push_back("ring"); });
    pa.Invoke("Cancelled", 0.1f, [&] { calls.push_back("cancelled"); });
    pb.Invoke("Gone", 0.1f, [&] { calls.push_back("gone"); });
    // Cancels by name, so Ring on the same component stays pending.
    pa.CancelInvoke("Cancelled");
    EXPECT_TRUE(pa.IsInvoking("Ring"));
    EXPECT_FALSE(pa.IsInvoking("Cancelled"));
    // Takes the pending Gone call along with the object.
    world->Destroy(b);

    // 0.5 s of game time at half speed takes 60 frames of 1/60 s.
    for (int i = 0; i < 59; ++i) world->Frame(kFrame);
    // After 59 frames, 59/120 s or about 0.49 s have passed: Ring is not due yet, and neither the
    // cancelled call nor the destroyed object's call has run.
    EXPECT_TRUE(calls.empty());
    world->Frame(kFrame);
    EXPECT_EQ(calls, std::vector<std::string>{"ring"});
    EXPECT_FALSE(pa.IsInvoking("Ring"));
}

TEST_F(WorldTest, RoutinesResumeOncePerFrameAndStopWithTheirObject) {
    Scene& scene = world->CreateScene("Code");
    Object& a = scene.CreateObject("A");
    auto& p = a.AddComponent<Probe>();
    std::vector<std::string> steps;
    // Trace: "begin" runs inside StartRoutine, "two frames" in frame 2, and "0.1 s" six frames
    // later in frame 8. The last wait never ends, so the routine stays open.
    p.StartRoutine(Routine()
                       .Do([&] { steps.push_back("begin"); })
                       .WaitFrames(2)
                       .Do([&] { steps.push_back("two frames"); })
                       .WaitSeconds(0.1f)
                       .Do([&] { steps.push_back("0.1 s"); })
                       .WaitUntil([] { return false; }));
    EXPECT_EQ(steps, std::vector<std::string>{"begin"}) << "the first resume is immediate";
    world->Frame(kFrame);
    EXPECT_EQ(steps.size(), 1u);
    world->Frame(kFrame);
    EXPECT_EQ(steps.size(), 2u);
    for (int i = 0; i < 5; ++i) world->Frame(kFrame);
    EXPECT_EQ(steps.size(), 2u);
    world->Frame(kFrame);  // 6 frames of 1/60 s make 0.1 s
    EXPECT_EQ(steps.size(), 3u);

    // An endless routine ends with its object.
    int resumes = 0;
    // Runs once inside StartRoutine and once per frame, since Wait asks to be resumed in the next
    // one; after one frame the count is 2.
    p.StartRoutine(Routine().Each([&](const Time&) {
        ++resumes;
        return Routine::Flow::Wait;
    }));
    world->Frame(kFrame);
    EXPECT_EQ(resumes, 2);
    // Stops the routine at once: the count must not rise even in the coming frame, at whose end
    // the object leaves.
    world->Destroy(a);
    world->Frame(kFrame);
    world->Frame(kFrame);
    EXPECT_EQ(resumes, 2);
}

TEST_F(WorldTest, RoutineStepsCanEndEarlyAndNest) {
    Scene& scene = world->CreateScene("Code");
    auto& p = scene.CreateObject("A").AddComponent<Probe>();
    std::vector<std::string> steps;
    p.StartRoutine(
        Routine()
            .Run([&] { return Routine().Do([&] { steps.push_back("inner"); }).WaitFrames(1); })
            .Do([&] { steps.push_back("after inner"); })
            .If([] { return false; })
            .Do([&] { steps.push_back("never"); }));
    world->Frame(kFrame);
    world->Frame(kFrame);
    EXPECT_EQ(steps, (std::vector<std::string>{"inner", "after inner"}));
}

TEST_F(WorldTest, LifecycleOrderAndLookups) {
    Scene& scene = world->CreateScene("Code");
    Object& root = scene.CreateObject("Root");
    Object& left = root.CreateChild("Left");
    Object& deep = left.CreateChild("Deep");
    Object& right = root.CreateChild("Right");
    deep.AddComponent<Probe>().tag = "deep";
    right.AddComponent<Probe>().tag = "right";
    Object& hidden = root.CreateChild("Hidden");
    hidden.AddComponent<Probe>().tag = "hidden";
    hidden.SetActive(false);

    EXPECT_EQ(root.GetComponentInChildren<Probe>()->tag, "deep") << "depth first";
    EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 2u);
    EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 3u);
    EXPECT_EQ(deep.GetComponentInParent<Probe>()->tag, "deep");
    EXPECT_EQ(left.GetComponentInParent<Probe>(), nullptr);
    EXPECT_EQ(world->FindFirst<Probe>()->tag, "deep");
    EXPECT_EQ(scene.FindPath("Root/Left/Deep"), &deep);
    EXPECT_EQ(deep.Path(), "Root/Left/Deep");

    world->Frame(kFrame);
    std::vector<std::string> expected{"deep:Awake",  "right:Awake", "deep:Start",
                                      "right:Start", "deep:Update", "right:Update"};
    EXPECT_EQ(events, expected);

    // An inactive object awakes and starts when it first becomes active.
    events.clear();
    hidden.SetActive(true);
    world->Frame(kFrame);
    EXPECT_EQ(events[0], "hidden:Awake");
    EXPECT_EQ(events[1], "hidden:Start");
}

TEST_F(WorldTest, TemplatesInstantiateAsChildrenAndAwakeAtOnce) {
    world->LoadScene("Main");
    world->Frame(kFrame);
    Object& root = world->FindFirst<Probe>()->object();
    events.clear();
    Object* slot = world->Instantiate("Slot", root);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->parent(), &root);
    EXPECT_NE(slot->FindChild("Icon"), nullptr);
    // Awake has run before Instantiate returns, while Start waits for the next frame.
    EXPECT_EQ(events, std::vector<std::string>{"slot:Awake"});
    world->Frame(kFrame);
    // Index 1, because the list still begins with the Awake from above.
    EXPECT_EQ(events[1], "slot:Start");

    LogCapture log;
    EXPECT_EQ(world->Instantiate("Missing", root), nullptr);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"templates/Missing.json: file not found"});
}

TEST_F(WorldTest, DestroyedObjectsLeaveAtTheEndOfTheFrame) {
    Scene& scene = world->CreateScene("Code");
    Object& a = scene.CreateObject("A");
    // The probe sits on a child, so this also shows that destroying a parent reaches what is
    // beneath it.
    a.CreateChild("Child").AddComponent<Probe>().tag = "child";
    world->Frame(kFrame);
    Ref<Object> ref = &a;
    events.clear();
    world->Destroy(a);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    world->Frame(kFrame);
    EXPECT_FALSE(ref);
    // No "child:Update" stands before it: a destroyed object is not updated again, although it
    // remains until the frame ends.
    EXPECT_EQ(events, std::vector<std::string>{"child:OnDestroy"});
    EXPECT_TRUE(scene.roots().empty());
}

TEST_F(WorldTest, TimeAdvancesByScaledFrameTime) {
    world->time.timeScale = 2;
    // 0.25 s at scale 2 gives 0.5 s of game time; unscaledDeltaTime keeps the 0.25 s.
    world->Frame(0.25f);
    EXPECT_FLOAT_EQ(world->time.deltaTime, 0.5f);
    EXPECT_FLOAT_EQ(world->time.unscaledDeltaTime, 0.25f);
    EXPECT_DOUBLE_EQ(world->time.time, 0.5);
    world->Frame(10.0f);  // a stall counts as the maximum frame time
    EXPECT_FLOAT_EQ(world->time.unscaledDeltaTime, world->time.maximumDeltaTime);
    EXPECT_EQ(world->time.frameCount, 2);
}

TEST_F(WorldTest, WorldPlacementFollowsTheHierarchy) {
    Scene& scene = world->CreateScene("Code");
    Object& parent = scene.CreateObject("P");
    parent.transform.localPosition = {1, 2, 0};
    parent.transform.localScale = {2, 2, 1};
    parent.transform.localRotation = 90;
    Object& child = parent.CreateChild("C");
    child.transform.localPosition = {1, 0, 0};
    // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (1, 2),
    // which gives (1, 4).
    Vector3 p = child.WorldPosition();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    // Needs the inverse path: (0, 0) less (1, 2) is (-1, -2), turned back (-2, 1), halved (-1,
    // 0.5) as the new local position.
    child.SetWorldPosition({0, 0, 0});
    Vector3 back = child.WorldPosition();
    EXPECT_NEAR(back.x, 0, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
}

TEST_F(WorldTest, ReparentingKeepsLocalValuesOrTheWorldPlacement) {
    Scene& scene = world->CreateScene("Code");
    Object& machine = scene.CreateObject("Machine");
    machine.transform.localPosition = {1, 2, 0};
    machine.transform.localScale = {2, 2, 1};
    Object& arm = machine.CreateChild("Arm");
    arm.transform.localPosition = {1, 1, 0};
    arm.transform.localRotation = 90;
    arm.transform.localScale = {0.5f, 0.5f, 1};
    Object& toy = machine.CreateChild("Toy");
    toy.transform.localPosition = {2, -1, 0.5f};
    toy.transform.localRotation = 30;

    // (2, -1) doubled and moved by (1, 2) is (5, 0) in the world.
    Vector3 before = toy.WorldPosition();
    // The arm stands at (3, 4) in the world, turned by 90 degrees, with scale 2 * 0.5 = 1. To stay
    // at (5, 0) the toy needs the local position (-4, -2), rotation -60 and scale 2.
    toy.SetParent(&arm, true);
    ASSERT_EQ(toy.parent(), &arm);
    Vector3 after = toy.WorldPosition();
    EXPECT_NEAR(after.x, before.x, 1e-5);
    EXPECT_NEAR(after.y, before.y, 1e-5);
    EXPECT_NEAR(after.z, before.z, 1e-5);
    EXPECT_NEAR(toy.WorldRotation(), 30, 1e-4);
    EXPECT_NEAR(toy.LossyScale().x, 2, 1e-5);
    EXPECT_NEAR(toy.transform.localScale.x, 2, 1e-5) << "the arm halves what its children show";

    toy.SetParent(&machine, true);  // and back: the local values it had
    EXPECT_NEAR(toy.transform.localPosition.x, 2, 1e-5);
    EXPECT_NEAR(toy.transform.localPosition.y, -1, 1e-5);
    EXPECT_NEAR(toy.transform.localRotation, 30, 1e-4);
    EXPECT_NEAR(toy.transform.localScale.x, 1, 1e-5);

    toy.SetParent(nullptr, true);  // a root keeps its world placement as its local one
    EXPECT_EQ(toy.parent(), nullptr);
    EXPECT_NEAR(toy.transform.localPosition.x, before.x, 1e-5);
    EXPECT_NEAR(toy.transform.localPosition.y, before.y, 1e-5);
    EXPECT_NEAR(toy.transform.localScale.x, 2, 1e-5);

    machine.SetParent(&arm, true);  // a cycle is refused and nothing moves
    EXPECT_EQ(machine.parent(), nullptr);
    EXPECT_NEAR(machine.transform.localPosition.x, 1, 1e-5);

    toy.SetParent(&arm, false);  // without keeping the world: the local values stay
    EXPECT_NEAR(toy.transform.localPosition.x, before.x, 1e-5);
    EXPECT_NEAR(toy.transform.localScale.x, 2, 1e-5);
    // The local (5, 0) is now read in the arm's space: turned to (0, 5) and moved by (3, 4) it
    // lands at (3, 9), so x is 3 and no longer 5.
    EXPECT_NE(toy.WorldPosition().x, before.x);
}

TEST(RandomTest, SeededSequencesRepeat) {
    Random::Seed(42);
    std::vector<float> a;
    for (int i = 0; i < 5; ++i) a.push_back(Random::Value());
    Random::Seed(42);
    // Exact comparison is right here: the same seed must give the very same floats.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Value(), a[static_cast<size_t>(i)]);
    for (int i = 0; i < 1000; ++i) {
        // The integer range leaves out its upper bound, so 3, 4 and 5 can come up; the float range
        // below may touch both ends.
        int n = Random::Range(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        float f = Random::Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    // Equal bounds leave no integer in the range; the bound itself comes back.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace

namespace {

// Counts the frames it updates in and the presses it sees.
class Counter : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.Counter";
    int updates = 0, presses = 0;
    void Update() override {
        ++updates;
        if (world().input.GetMouseButtonDown()) ++presses;
    }
};

// Tells which of its calls the audio system made.
class PauseLog : public SilentOutput {
  public:
    explicit PauseLog(std::vector<std::string>& log) : log_(log) {}
    void Pause(bool paused) override { log_.push_back(paused ? "pause" : "resume"); }
    void Advance(float seconds) override {
        if (seconds > 0) advanced_ = true;
        SilentOutput::Advance(seconds);
    }
    bool advanced_ = false;

  private:
    std::vector<std::string>& log_;
};

std::unique_ptr<Content> UprightContent(const std::string& upright) {
    static bool registered = (Registry::Instance().Register<Counter>(), true);
    (void)registered;
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Main"])" + upright + "}");
    files.Add("scenes/Main.json", R"({"objects": [
        {"name": "Camera", "position": [3, 1], "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "Thing", "components": [{"type": "Counter"},
            {"type": "SpriteRenderer", "sprite": "dot"}]}]})");
    files.Add("assets/dot.json", R"({"type": "Sprite", "texture": "dot"})");
    return Content::FromMemory(std::move(files));
}

}  // namespace

TEST(HeldUprightTest, ATallDisplayHoldsTheWorldAndShowsThePictureUntilTurnedBack) {
    auto content =
        UprightContent(R"(, "upright": {"picture": "turn", "background": [0.1, 0.2, 0.3]})");
    ASSERT_TRUE(content);
    World world(content.get());
    std::vector<std::string> audio;
    auto output = std::make_unique<PauseLog>(audio);
    PauseLog* out = output.get();
    Audio::Of(world).SetOutput(std::move(output));
    world.display = {1600, 900};
    ASSERT_TRUE(world.LoadScene("Main"));
    world.Frame(kFrame);  // loads, and updates once
    auto* counter = world.FindFirst<Counter>();
    ASSERT_TRUE(counter);
    ASSERT_EQ(counter->updates, 1);
    ASSERT_EQ(world.drawList().size(), 1u);  // the thing
    const double time = world.time.time;
    const int64_t frames = world.time.frameCount;

    // Turned upright: the picture on its backdrop fills the camera's view.
    world.display = {900, 1600};
    out->advanced_ = false;
    world.input.FeedMouseButton(true);
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_TRUE(world.held());
    EXPECT_EQ(counter->updates, 1) << "nothing updates while held";
    EXPECT_EQ(world.time.time, time) << "no game time passes";
    EXPECT_EQ(world.time.frameCount, frames);
    EXPECT_FALSE(out->advanced_) << "sounds keep their place";
    EXPECT_EQ(audio, std::vector<std::string>{"pause"});
    ASSERT_EQ(world.drawList().size(), 2u);
    const DrawItem& back = world.drawList()[0];
    const DrawItem& picture = world.drawList()[1];
    EXPECT_EQ(back.asset, "");
    EXPECT_EQ(back.color, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_FLOAT_EQ(back.size.y, 10);
    EXPECT_FLOAT_EQ(back.size.x, 10 * 900.0f / 1600);
    EXPECT_EQ(back.position, (Vector3{3, 1, 0}));
    EXPECT_EQ(picture.asset, "turn");
    EXPECT_FLOAT_EQ(picture.size.x, 0.7f * back.size.x);
    EXPECT_FLOAT_EQ(picture.size.y, picture.size.x);
    EXPECT_EQ(picture.position, back.position);
    // A still hold is one picture: the list does not change frame after frame.
    const uint64_t version = world.drawListVersion();
    world.Frame(kFrame);
    EXPECT_EQ(world.drawListVersion(), version);

    // Turned back: it goes on where it was, and the press made meanwhile is gone.
    world.display = {1600, 900};
    world.Frame(kFrame);
    EXPECT_FALSE(world.held());
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(counter->presses, 0);
    EXPECT_NEAR(world.time.time, time + kFrame, 1e-6);
    EXPECT_EQ(audio, (std::vector<std::string>{"pause", "resume"}));
    ASSERT_EQ(world.drawList().size(), 1u);
    EXPECT_EQ(world.drawList()[0].asset, "dot");
}

TEST(HeldUprightTest, APackWithoutAnUprightPictureOrADisplayNoTallerThanWideNeverHolds) {
    struct Case {
        std::string upright;
        Display display;
    } cases[] = {
        {"", {900, 1600}},
        {R"(, "upright": {"picture": "turn"})", {1000, 1000}},
        {R"(, "upright": {"picture": "turn"})", {1024, 768}},
    };
    for (const Case& c : cases) {
        auto content = UprightContent(c.upright);
        ASSERT_TRUE(content);
        World world(content.get());
        world.display = c.display;
        ASSERT_TRUE(world.LoadScene("Main"));
        world.Frame(kFrame);
        EXPECT_FALSE(world.held())
            << c.upright << " at " << c.display.width << "x" << c.display.height;
        auto* counter = world.FindFirst<Counter>();
        ASSERT_TRUE(counter);
        EXPECT_EQ(counter->updates, 1);
    }
}

TEST(HeldUprightTest, AnUprightEntryThatIsNotAsDescribedIsReported) {
    struct Case {
        std::string upright, warning;
    } cases[] = {
        {R"(, "upright": "turn")",
         "build.json, field 'upright': expected {\"picture\": NAME, \"background\": [r, g, b]}, "
         "found \"turn\""},
        {R"(, "upright": {"picture": 3})",
         "build.json, field 'upright.picture': expected a text, found 3"},
        {R"(, "upright": {"picture": "turn", "colour": [1, 1, 1]})",
         "build.json, field 'upright.colour': unknown field"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        int sink = Log::AddSink([&](const LogLine& line) { lines.push_back(line.text); });
        auto content = UprightContent(c.upright);
        Log::RemoveSink(sink);
        ASSERT_TRUE(content) << c.upright;
        EXPECT_NE(std::find_if(
                      lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(c.warning) != std::string::npos; }),
                  lines.end())
            << c.upright << "\n"
            << testing::PrintToString(lines);
    }
}
