#include "game/microgame/mode_game.h"

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using Engine::LogCapture;
namespace MG = Game::MicroGame;

namespace {

enum class Mode : int32_t { Undefined = 0, Initialised = 1, Gameplay = 2, Finished = 3 };

struct Record {
    Mode mode = Mode::Undefined;
    int32_t spot = 0;  // a live part's value, copied in by RecordParts

    template <typename F>
    static void Fields(F& f) {
        f("mode", &Record::mode);
        f("spot", &Record::spot);
    }
};

// A game made of the skeleton alone: each of its rules writes down that it
// ran (with the stored mode), so that the tests read what the skeleton called.
template <MG::Start start>
class Journal : public MG::ModeGame<Mode, Record, start> {
  public:
    std::vector<std::string> calls;
    int32_t spot = 5;         // the live part
    bool refuseSpot = false;  // a game's own check: spots above 9 are refused

    std::vector<std::string> Calls() { return std::exchange(calls, {}); }
    int Stored() const { return static_cast<int>(this->stateCustom.mode); }

    void InitParts() override { calls.push_back("InitParts"); }
    void RefreshPartsVisibleAndInteractive() override { Note("Refresh"); }

  protected:
    void EnterMode(Mode mode) override { Note("Enter " + std::to_string(static_cast<int>(mode))); }
    void RepeatMode(Mode mode) override {
        Note("Repeat " + std::to_string(static_cast<int>(mode)));
    }
    void RecordParts() override {
        this->stateCustom.spot = spot;
        calls.push_back("RecordParts");
    }
    std::string RestoreProblem(const Record& record) const override {
        std::string problem = MG::ModeGame<Mode, Record, start>::RestoreProblem(record);
        if (problem.empty() && refuseSpot && record.spot > 9) problem = "'spot' is off the board";
        return problem;
    }
    void ResetParts() override { Note("ResetParts"); }
    void ApplyState() override {
        spot = this->stateCustom.spot;
        Note("ApplyState");
    }
    void Restored() override { Note("Restored"); }

  private:
    // The call and the mode stored when it ran.
    void Note(const std::string& call) { calls.push_back(call + " @" + std::to_string(Stored())); }
};

class OnPlayGame : public Journal<MG::Start::OnPlay> {
  public:
    static constexpr std::string_view kTypeName = "Test.OnPlayGame";
};

class AtCreationGame : public Journal<MG::Start::AtCreation> {
  public:
    static constexpr std::string_view kTypeName = "Test.AtCreationGame";
};

using Calls = std::vector<std::string>;

class ModeGameTest : public MicroGameFixture {
  protected:
    void SetUp() override {
        Engine::Registry::Instance().Register<OnPlayGame>();
        Engine::Registry::Instance().Register<AtCreationGame>();
    }
    template <typename G>
    G* StartJournal() {
        StartGame(std::string(R"({"name": "Journal", "components": [{"type": ")") +
                  std::string(G::kTypeName) + R"("}]})");
        G* game = GameOf<G>();
        EXPECT_NE(game, nullptr);
        return game;
    }
};

TEST_F(ModeGameTest, CreationInitialisesAndAGameInPlayFromItsCreationEntersGameplayAtOnce) {
    OnPlayGame* idle = StartJournal<OnPlayGame>();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->Calls(), (Calls{"InitParts", "Enter 1 @1", "Refresh @1"}));
    PressTarget();
    EXPECT_EQ(idle->Calls(), (Calls{"Enter 2 @2", "Refresh @2"})) << "Play enters Gameplay";
    idle->Play();
    EXPECT_EQ(idle->Calls(), (Calls{"Repeat 2 @2", "Refresh @2"}))
        << "the stored mode is not entered again";
}

TEST_F(ModeGameTest, AGameInPlayFromItsCreationOnlyRefreshesOnPlay) {
    AtCreationGame* game = StartJournal<AtCreationGame>();
    ASSERT_NE(game, nullptr);
    // The screen's first save records the game as created, in play.
    EXPECT_EQ(game->Calls(), (Calls{"InitParts", "Enter 1 @1", "Refresh @1", "Enter 2 @2",
                                    "Refresh @2", "RecordParts"}));
    PressTarget();
    EXPECT_EQ(game->Calls(), (Calls{"Repeat 2 @2", "Refresh @2"}));
}

TEST_F(ModeGameTest, TheSavedRecordTakesTheLivePartsUnlessInitialised) {
    OnPlayGame* game = StartJournal<OnPlayGame>();
    ASSERT_NE(game, nullptr);
    game->Calls();
    EXPECT_EQ(game->GetStateCustom(), R"({"mode":1,"spot":0})");
    EXPECT_TRUE(game->Calls().empty()) << "an Initialised game writes its record as it is";
    PressTarget();
    game->Calls();
    EXPECT_EQ(game->GetStateCustom(), R"({"mode":2,"spot":5})");
    EXPECT_EQ(game->Calls(), (Calls{"RecordParts"}));
}

// An empty text changes nothing; an accepted record replaces the game's, is
// put onto the parts and its mode, stored already, is only refreshed.
template <typename G>
void RestoresAcceptedRecords(G& game) {
    game.Calls();
    LogCapture log;
    game.SetStateCustom("");
    EXPECT_TRUE(game.Calls().empty()) << "an empty text changes nothing";
    game.SetStateCustom(R"({"spot":7,"mode":3})");
    EXPECT_EQ(game.Calls(), (Calls{"ApplyState @3", "Repeat 3 @3", "Refresh @3", "Restored @3"}))
        << "no entry action runs for the restored mode";
    EXPECT_EQ(game.spot, 7);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ModeGameTest, AnAcceptedRecordIsAppliedAndItsModeOnlyRefreshed) {
    OnPlayGame* game = StartJournal<OnPlayGame>();
    ASSERT_NE(game, nullptr);
    RestoresAcceptedRecords(*game);
}

TEST_F(ModeGameTest, AnAcceptedRecordIsAppliedAndItsModeOnlyRefreshedInAGameInPlayFromItsCreation) {
    AtCreationGame* game = StartJournal<AtCreationGame>();
    ASSERT_NE(game, nullptr);
    RestoresAcceptedRecords(*game);
}

TEST_F(ModeGameTest, ARefusedRecordStartsAGameAfreshAndIntoPlayWhenItsTargetWasStarted) {
    const struct {
        bool started;
        const char* text;
        const char* problem;
        Calls calls;
    } cases[] = {
        {false,
         R"({"mode":7})",
         "'mode' is 7, not a mode of this game",
         {"ResetParts @1", "Enter 1 @1", "Refresh @1"}},
        {false, "[2]", "not a JSON object", {"ResetParts @1", "Enter 1 @1", "Refresh @1"}},
        {true,
         R"({"mode":2,"spot":10})",
         "'spot' is off the board",
         {"ResetParts @2", "Enter 1 @1", "Refresh @1", "Enter 2 @2", "Refresh @2"}},
    };
    OnPlayGame* game = StartJournal<OnPlayGame>();
    ASSERT_NE(game, nullptr);
    game->refuseSpot = true;
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.started && Host()->CurrentStep == 0) PressTarget();
        game->Calls();
        LogCapture log;
        game->SetStateCustom(c.text);
        EXPECT_EQ(game->Calls(), c.calls);
        EXPECT_TRUE(log.Has(std::string("MicroGame 'Game' cannot restore its saved state (") +
                            c.problem + "); it starts afresh"));
        EXPECT_EQ(game->GetStateCustom(),
                  c.started ? R"({"mode":2,"spot":5})" : R"({"mode":1,"spot":0})")
            << "a new record";
    }
}

TEST_F(ModeGameTest, ARefusedRecordLeavesAGameInPlayFromItsCreationAsItIs) {
    AtCreationGame* game = StartJournal<AtCreationGame>();
    ASSERT_NE(game, nullptr);
    for (const char* text : {R"({"mode":0})", "{", R"({"mode":1})"}) {
        SCOPED_TRACE(text);
        game->Calls();
        LogCapture log;
        game->SetStateCustom(text);
        EXPECT_TRUE(game->Calls().empty());
        EXPECT_EQ(game->Stored(), 2);
        EXPECT_EQ(log.Lines().size(), 1u) << "reported once";
        if (std::string(text) == R"({"mode":1})") {
            EXPECT_TRUE(log.Has(
                "MicroGame 'Game' cannot restore its saved state ('mode' is 1, but the game "
                "is saved only in play (2) or finished (3)); it starts afresh"));
        }
    }
}

}  // namespace
