#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/physics2d/physics2d.h"
#include "game/microgame/state_custom.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace MG = Game::MicroGame;

namespace {

// A game that counts its starts and reports what the test tells it to.
class CountingGame : public MG::MicroGameBase {
  public:
    // Must equal the type string in kCounting, by which the scene creates the component.
    static constexpr std::string_view kTypeName = "Test.CountingGame";
    int plays = 0;
    std::vector<std::string> restored;
    std::string state = R"({"mode":1})";
    void Play() override { ++plays; }
    std::string GetStateCustom() override { return state; }
    void SetStateCustom(const std::string& s) override { restored.push_back(s); }
};

class MicroGameTest : public MicroGameFixture {
  protected:
    // The type has to be registered before StartGame, since the scene's JSON names it.
    void SetUp() override { Engine::Registry::Instance().Register<CountingGame>(); }
    CountingGame* Game() { return GameOf<CountingGame>(); }
    bool TargetColliderOn() { return Host()->Collider() && Host()->Collider()->enabled; }
};

constexpr const char* kCounting =
    R"({"name": "Counter", "components": [{"type": "Test.CountingGame"}]})";

TEST_F(MicroGameTest, FirstStepStartsTheGameAndLaterReportsBecomeCommands) {
    StartGame(kCounting);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Host()->microGame, static_cast<MG::IMicroGame*>(Game()));
    EXPECT_TRUE(TargetColliderOn());
    EXPECT_EQ(Host()->CurrentStep, 0);

    // PressTarget calls Step on the target itself, not through a click, so it still works below
    // once the collider is off.
    PressTarget();
    EXPECT_EQ(Game()->plays, 1);
    EXPECT_EQ(Host()->CurrentStep, 1);
    EXPECT_FALSE(TargetColliderOn()) << "a started game's target cannot be pressed";
    EXPECT_TRUE(Reports().empty()) << "starting reports nothing";

    PressTarget();  // stepped again (by a command): a success, not a second start
    EXPECT_EQ(Game()->plays, 1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));

    // One failure and two successes from the game itself: repeated reports are kept and the step
    // stays at 1.
    Game()->Step(false);
    Game()->Step(true);
    Game()->Step(true);
    Frames(1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Fail", "Finish", "Finish"}))
        << "every report of a started game is a command";
    EXPECT_EQ(Host()->CurrentStep, 1);
}

TEST_F(MicroGameTest, AutoTargetStartsOnEntryButNotWhenRestoredStarted) {
    StartGame(kCounting, R"("trigger": "Auto")");
    EXPECT_EQ(Game()->plays, 1) << "an Auto target starts its game on screen entry";
    Leave();
    Return();
    // The returned screen holds a new CountingGame whose count began at 0, so a second start would
    // show as 1.
    EXPECT_EQ(Game()->plays, 0) << "restored with step 1: not started again";
    EXPECT_EQ(Host()->CurrentStep, 1);
    EXPECT_FALSE(TargetColliderOn());
}

TEST_F(MicroGameTest, SavedStringTravelsWithTheTargetAndComesBackAfterTheStep) {
    StartGame(kCounting);
    PressTarget();
    // Changed after the start, so the saved text must be fetched on leaving; mode 1 would mean an
    // earlier copy.
    Game()->state = R"({"mode":2})";
    Leave();
    EXPECT_EQ(SavedCustom(), R"({"mode":2})");
    Return();
    ASSERT_EQ(Game()->restored.size(), 1u);
    EXPECT_EQ(Game()->restored[0], R"({"mode":2})");
    EXPECT_FALSE(TargetColliderOn()) << "the collider is off before the game gets its string";
}

TEST_F(MicroGameTest, MissingConfigWarnsAndTheGameStillWorks) {
    LogCapture log;
    Asset("ConfigLevel", "Level1", R"("start": "Room")");
    Asset("ConfigScreen", "Room", R"("screen": "View")");
    Asset("ConfigTarget", "Game");
    Scene("Room",
          R"({"objects": [{"name": "Room", "components": [{"type": "Screen", "config": "Room"}],
        "children": [{"name": "Game", "components": [{"type": "Target", "config": "Game"}],
          "children": [{"name": "Arcade", "components": [{"type": "Game.MicroGame.MicroGame"},
            {"type": "BoxCollider2D"}], "children": [)" +
              std::string(kCounting) + "]}]}]}]}");
    Start();
    EXPECT_TRUE(log.Has("Config of MicroGame 'Arcade' is undefined!"));
    TargetNamed("Game")->Step(true);
    EXPECT_EQ(Game()->plays, 1);
}

// ---- the stored form

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Solved = 3 };
// Fields pairs JSON keys with members. WriteState follows that order, and a member absent from the
// text keeps the default given here.
struct Record {
    Mode mode = Mode::Undefined;
    MG::Vector2Record position;
    std::vector<int> numbers;
    int step = 0;
    template <typename F>
    static void Fields(F& f) {
        f("mode", &Record::mode);
        f("position", &Record::position);
        f("numbers", &Record::numbers);
        f("step", &Record::step);
    }
};

TEST(StateCustom, WritesMembersInDeclarationOrderWithEnumsAsNumbersAndShortFloats) {
    Record r;
    r.mode = Mode::Solved;
    r.position = Engine::Vector2{0.1f, -2.5f};
    r.numbers = {3, -1, 0};
    EXPECT_EQ(MG::WriteState(r),
              R"({"mode":3,"position":{"x":0.1,"y":-2.5},"numbers":[3,-1,0],"step":0})");
    EXPECT_EQ(MG::WriteState(Record{}),
              R"({"mode":0,"position":{"x":0.0,"y":0.0},"numbers":[],"step":0})");
}

TEST(StateCustom, ReadsAnyMemberOrderIgnoresExtrasAndKeepsZeroForMissing) {
    LogCapture log;
    auto r = MG::ReadState<Record>(R"({"step":0,"extra":[1,{}],"position":{"y":2,"x":1},"mode":2})",
                                   "Box");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mode, Mode::Gameplay);
    EXPECT_EQ(r->position.x, 1);
    EXPECT_EQ(r->position.y, 2);
    EXPECT_TRUE(r->numbers.empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(StateCustom, RefusesWhatIsNotItsRecordNamingTheTarget) {
    auto check = [](const Record& r) {
        return MG::ModeProblem(r.mode, Mode::Undefined, Mode::Solved);
    };
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"", "not JSON"},
        {"{\"mode\":", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"\"mode\"", "not a JSON object"},
        {R"({"mode":"Solved"})", "'mode' is not a whole number"},
        {R"({"mode":2.5})", "'mode' is not a whole number"},
        {R"({"position":[1,2]})", "'position' is not an object"},
        {R"({"position":{"x":"left"}})", "'position.x' is not a number"},
        {R"({"position":{"x":1e300}})", "'position.x' is out of range"},
        {R"({"numbers":[1,"two"]})", "'numbers[1]' is not a whole number"},
        {R"({"numbers":{}})", "'numbers' is not an array"},
        {R"({"mode":7})", "'mode' is 7, not a mode of this game"},
        {R"({"mode":-1})", "'mode' is -1, not a mode of this game"},
        {R"({"mode":99999999999})", "'mode' is out of range"},
        {R"({"step":-99999999999})", "'step' is out of range"},
    };
    for (auto& c : cases) {
        LogCapture log;
        std::function<std::string(const Record&)> f = check;
        EXPECT_FALSE(MG::ReadState<Record>(c.text, "Box", f)) << c.text;
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Box' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"))
            << c.text << ": " << (log.Lines().empty() ? std::string() : log.Lines().back().text);
    }
}

}  // namespace
