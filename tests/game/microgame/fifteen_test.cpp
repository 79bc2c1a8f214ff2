#include "game/microgame/fifteen/fifteen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/base/random.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "game/microgame/state_custom.h"
#include "kit/host/kiboo.h"
#include "platform/analytics.h"
#include "tests/game/microgame/micro_fixture.h"

using namespace Testing;
using namespace Game::MicroGame::Fifteen;
using Engine::LogCapture;
using Dir = TileMovement::TileMoveDirection;

namespace {

// meshRenderer and labelTextMesh name the children that hold the picture piece and the number; the
// collider sits on the tile itself.
constexpr const char* kTileTemplate = R"({"name": "Tile", "components": [
    {"type": "Game.MicroGame.Fifteen.Tile", "meshRenderer": "Quad", "labelTextMesh": "Label"},
    {"type": "BoxCollider2D"}],
  "children": [
    {"name": "Quad", "components": [{"type": "QuadMesh"}]},
    {"name": "Label", "position": [-0.3, 0.3], "components": [{"type": "TextMesh", "size": 0.3, "sortingOrder": 1}],
     "children": [{"name": "Badge", "components": [{"type": "SpriteRenderer"}]}]}]})";

class FifteenTest : public MicroGameFixture {
  protected:
    Sys::RecordingSink analytics;

    void SetUp() override {
        Engine::Random::Seed(7);
        Sys::Analytics::Use(&analytics);
        Tamvoro::Kiboo::ResetForNewRun();
        files.Add("templates/Tile.json", kTileTemplate);
        files.Add("media/picture.png", "");
        Clip("move");
        Clip("solved");
        Clip("hooray", 3000);
    }
    void TearDown() override { Sys::Analytics::Use(nullptr); }

    // A 3 x 3 puzzle of side 3 (tiles of one unit) at the origin, or as `fields` say.
    void StartPuzzle(const std::string& fields = "", const std::string& target = "") {
        // `fields` goes in behind the defaults, so it has to start with a comma, and a key given
        // twice takes the later value: `, "tilesPerSide": 4` makes a board of 16 cells. With the
        // defaults, tile centres lie at -1, 0 and 1 on both axes.
        StartGame(R"({"name": "Puzzle", "components": [{"type": "Game.MicroGame.Fifteen.Fifteen",
            "tilePrefab": "Tile", "scale": 3, "tilesPerSide": 3, "visual": "picture", "spriteSortingLayer": "Screen",
            "spriteSortingOrder": 4, "soundMove": "move", "soundSolved": "solved", "voiceSolved": "hooray")" +
                      fields + "}]}",
                  target);
    }
    Fifteen* Puzzle() { return GameOf<Fifteen>(); }
    // tiles is ordered by value, not by place, so this finds a tile wherever it has slid to. at()
    // throws for a value the board doesn't have.
    Tile* TileOf(int value) { return Puzzle()->tiles.at(static_cast<size_t>(value)).Get(); }
    IntArrayObject Arrangement() {
        // Reads the board through its stored form, the same string a save would hold. An
        // unreadable string gives an empty object, which then fails IsArrangement.
        auto r = Game::MicroGame::ReadState<IntArrayObject>(Puzzle()->GetStateCustom(), "test");
        return r ? *r : IntArrayObject();
    }
    // Clicks the centre of a tile, as a finger would.
    void Press(int value) { Click(TileOf(value)->object().WorldPosition().xy()); }
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (auto& e : analytics.events) {
            std::string line = e.name;
            // std::get throws if a value isn't a string. A solve in four steps reads "ToyMachine
            // Steps=4".
            for (auto& [k, v] : e.values) line += " " + k + "=" + std::get<std::string>(v);
            out.push_back(line);
        }
        analytics.events.clear();
        return out;
    }
};

// Comparing the sorted list with -1 to n * n - 2 checks length, missing values and duplicates in
// one go: for n = 3, the nine values -1 to 7.
bool IsArrangement(const std::vector<int>& a, int n) {
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected{-1};
    for (int v = 0; v <= n * n - 2; ++v) expected.push_back(v);
    return sorted == expected;
}

// The last cell is checked apart, since it holds -1 and not its own index. The list needs at least
// one entry, as back() is read.
bool IsSolvedArrangement(const std::vector<int>& a) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] != static_cast<int>(i)) return false;
    return a.back() == -1;
}

// The moves (values of the tiles to slide, in order) that solve `a` within
// `limit` moves, found by a depth-first search that never undoes its last move.
bool FindSolution(std::vector<int>& a, int n, int limit, int lastMoved, std::vector<int>& moves) {
    // Tested before the limit, so a solution that uses up exactly `limit` moves still counts.
    if (IsSolvedArrangement(a)) return true;
    if (limit == 0) return false;
    int e = static_cast<int>(std::find(a.begin(), a.end(), -1) - a.begin());
    int ex = e % n, ey = e / n;
    const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
        int x = ex + dx[k], y = ey + dy[k];
        if (x < 0 || y < 0 || x >= n || y >= n) continue;
        int c = y * n + x;
        // The tile that moved last lies where the empty cell was, and sliding it again would just
        // undo that. Leaving it out keeps at most three ways on after the first move.
        if (a[c] == lastMoved) continue;
        int value = a[c];
        std::swap(a[c], a[e]);
        moves.push_back(value);
        if (FindSolution(a, n, limit - 1, value, moves)) return true;
        moves.pop_back();
        // A dead end puts both lists back as they were. On success the function has already
        // returned, so `a` is left solved and `moves` holds the way there.
        std::swap(a[c], a[e]);
    }
    return false;
}

// Writes array before steps and no spaces, just as GetStateCustom does, so the two can be compared
// as strings.
std::string Json(const std::vector<int>& array, int steps) {
    std::string s = "{\"array\":[";
    for (size_t i = 0; i < array.size(); ++i) s += (i ? "," : "") + std::to_string(array[i]);
    return s + "],\"steps\":" + std::to_string(steps) + "}";
}

// ---- the shuffle

// Puts every tile back in its solved cell, as a new puzzle has them before its shuffle.
void BackToSolved(Fifteen& p) {
    int n = p.TilesPerSide();
    // On a side of 3, value 5 goes to column 5 % 3 = 2, row 5 / 3 = 1. The visible positions
    // aren't touched; the shuffle checks read cells only.
    for (auto& t : p.tiles) t->CurrentPuzzlePos = {t->Value % n, t->Value / n};
    p.State = PuzzleState::Initialized;
}

// A new puzzle of each side, then a thousand shuffles of its tiles from the
// solved arrangement: each one a new arrangement that the moves back solve.
TEST_F(FifteenTest, EveryShuffleIsASolvableUnsolvedArrangementForEverySide) {
    StartPuzzle();
    Fifteen* p = Puzzle();
    for (int n = 2; n <= 6; ++n) {
        p->tilesPerSide = n;
        // The old tiles belong to the previous side, so they are discarded before Initialize
        // builds n * n - 1 new ones.
        p->DiscardCurrentState();
        p->Initialize();
        ASSERT_EQ(p->tiles.size(), static_cast<size_t>(n * n - 1));
        for (uint64_t seed = 0; seed < 1000; ++seed) {
            // A seed for each round lets a failing shuffle be repeated from the number in the
            // message.
            Engine::Random::Seed(seed);
            BackToSolved(*p);
            p->ShuffleStepsBack(p->stepsToFinish);
            IntArrayObject a = Arrangement();
            ASSERT_TRUE(IsArrangement(a.array, n)) << Json(a.array, a.steps);
            ASSERT_FALSE(IsSolvedArrangement(a.array)) << "side " << n << " seed " << seed;
            // Each slide moves the empty cell one step, which flips x + y between even and odd.
            // From the corner (2, 2), with sum 4, an odd number of slides ends on an odd sum, so
            // not in the corner, and the board can't be solved.
            EXPECT_NE(a.array.back(), -1) << "an odd count of moves never leaves the corner empty";
            std::vector<int> board = a.array, moves;
            // A shuffle of stepsToFinish slides can be undone in as many, so that limit has to be
            // enough. -2 is no tile's value, so the first move is free. The search changes its
            // board, hence the copy.
            ASSERT_TRUE(FindSolution(board, n, p->stepsToFinish, -2, moves)) << Json(a.array, 0);
            // Replayed on the tiles, those moves solve the puzzle.
            for (int value : moves) ASSERT_TRUE(TileOf(value)->MoveToEmptyPlace(true));
            // No frames run between the replayed moves, so each one has to change the cells at
            // once for the next tile to find its empty place.
            EXPECT_TRUE(p->IsSolved()) << "side " << n << " seed " << seed;
        }
    }
}

TEST_F(FifteenTest, OddShuffleCountsNeverStartSolved) {
    StartPuzzle();
    Fifteen* p = Puzzle();
    for (int n : {2, 3, 4}) {
        p->tilesPerSide = n;
        p->DiscardCurrentState();
        p->Initialize();
        for (int count : {1, 3, 7, 9, 21}) {
            for (uint64_t seed = 0; seed < 300; ++seed) {
                Engine::Random::Seed(seed);
                BackToSolved(*p);
                p->ShuffleStepsBack(count);
                IntArrayObject a = Arrangement();
                ASSERT_TRUE(IsArrangement(a.array, n));
                ASSERT_FALSE(IsSolvedArrangement(a.array))
                    << count << " moves, side " << n << ", seed " << seed;
            }
        }
    }
}

TEST_F(FifteenTest, AFreshFourByFourNeverStartsSolvedOrWithTheCornerEmpty) {
    StartPuzzle(R"(, "tilesPerSide": 4, "scale": 4)");
    for (uint64_t seed = 0; seed < 300; ++seed) {
        Engine::Random::Seed(seed);
        // This goes through the whole of Initialize with its own shuffle, not through
        // ShuffleStepsBack alone. Index 15 below is the corner cell (3, 3).
        Puzzle()->DiscardCurrentState();
        Puzzle()->Initialize();
        Frames(1);
        IntArrayObject a = Arrangement();
        ASSERT_EQ(a.array.size(), 16u);
        ASSERT_TRUE(IsArrangement(a.array, 4));
        ASSERT_FALSE(IsSolvedArrangement(a.array));
        ASSERT_NE(a.array[15], -1);
    }
}

// ---- playing

TEST_F(FifteenTest, ANewPuzzleWaitsForItsTargetThenTakesPresses) {
    StartPuzzle();
    Fifteen* p = Puzzle();
    EXPECT_EQ(p->State, PuzzleState::Initialized);
    // The tiles already exist, but with their colliders off no click reaches them until the target
    // is pressed.
    for (auto& t : p->tiles) EXPECT_FALSE(t->col->enabled);
    PressTarget();
    EXPECT_EQ(p->State, PuzzleState::Interactable);
    for (auto& t : p->tiles) EXPECT_TRUE(t->col->enabled);
    EXPECT_EQ(p->tiles.size(), 8u);
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(TileOf(v)->Value, v);
        EXPECT_EQ(TileOf(v)->object().name, "Tile (" + std::to_string(v) + ")");
    }
}

TEST_F(FifteenTest, AnAutoTargetMakesThePuzzlePressableOnEntry) {
    StartPuzzle("", R"("trigger": "Auto")");
    EXPECT_EQ(Puzzle()->State, PuzzleState::Interactable);
}

TEST_F(FifteenTest, ASlideFollowsTheCurveAndCountsOneStep) {
    StartPuzzle(R"(, "tileMovementSpeed": 2)");
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, 4, 5, 6, -1, 7}, 3));
    Sounds();
    Tile* seven = TileOf(7);
    Engine::Vector3 from = seven->object().transform.localPosition;
    EXPECT_EQ(from, (Engine::Vector3{1, -1, 0}));
    Press(7);
    EXPECT_EQ(Puzzle()->State, PuzzleState::TileMovement);
    EXPECT_EQ(seven->CurrentPuzzlePos, (Cell{1, 2}))
        << "the arrangement changes before the tile is seen to move";
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{"OneShot Speaker/MicroGame move volume=1 pitch=1"}));
    // The slide lasts 1 / speed = 0.5 s; between frames the tile is where the curve says.
    float last = from.x;
    int frames = 0;
    while (Puzzle()->State == PuzzleState::TileMovement && frames < 100) {
        float x = seven->object().transform.localPosition.x;
        float fraction = (from.x - x) / 1.0f;
        EXPECT_LE(x, last) << "the tile moves one way only";
        EXPECT_GE(fraction, 0.0f);
        EXPECT_LE(fraction, 1.0f);
        last = x;
        Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 28);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(seven->object().transform.localPosition, (Engine::Vector3{0, -1, 0}));
    EXPECT_EQ(Arrangement().steps, 4) << "a slide counts one step; the shuffle counted none";
}

TEST_F(FifteenTest, TheSlideCurveDefaultsToAQuickStartThatSettlesSoftly) {
    Curve curve;
    // The expected curve has slope 1 at the start and 0 at the end. At t = 0.5 it gives 0.5 + 0.25
    // - 0.125 = 0.625, ahead of a straight line.
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f})
        EXPECT_NEAR(curve.Evaluate(t), t + t * t - t * t * t, 1e-5f) << t;
    // Times outside 0 to 1 are held at the end values, so a late frame can't push a tile past its
    // cell.
    EXPECT_EQ(curve.Evaluate(-1), 0);
    EXPECT_EQ(curve.Evaluate(2), 1);
    Curve linear;
    linear.keys = {{0, 0, 1, 1}, {1, 1, 1, 1}};
    EXPECT_NEAR(linear.Evaluate(0.3f), 0.3f, 1e-5f);
    Curve none;
    none.keys.clear();
    // Without keys the time itself comes back, so a slide would still run from start to end.
    EXPECT_EQ(none.Evaluate(0.4f), 0.4f);
}

TEST_F(FifteenTest, PressesThatCannotMoveDoNothingAndMakeNoSound) {
    StartPuzzle();
    // The empty cell is the top-left: 0 and 2 touch it, 3 is diagonal, 1 two cells away.
    Puzzle()->SetStateCustom(Json({-1, 0, 1, 2, 3, 4, 5, 6, 7}, 0));
    Sounds();
    for (int value : {3, 1}) {
        Press(value);
        EXPECT_EQ(Puzzle()->State, PuzzleState::Interactable) << value;
        EXPECT_EQ(Arrangement().array, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7})) << value;
    }
    EXPECT_TRUE(Sounds().empty());
    Press(0);
    EXPECT_EQ(Puzzle()->State, PuzzleState::TileMovement);
    // Drops the sound of the move that did work, so the check after the next press sees that press
    // alone.
    Sounds();
    Press(2);  // also next to the (old) empty cell, but a tile is sliding
    EXPECT_EQ(TileOf(2)->CurrentPuzzlePos, (Cell{0, 1}));
    EXPECT_TRUE(Sounds().empty());
    // The default slide takes 1 s, 60 frames; the rest is margin. Tile 0 and the empty cell have
    // then changed places.
    Frames(70);
    EXPECT_EQ(Arrangement().array, (std::vector<int>{0, -1, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Arrangement().steps, 1);
}

TEST_F(FifteenTest, TheSolvingMoveEndsPlayAndTheLastPieceGrowsInBeforeFinish) {
    StartPuzzle();
    PressTarget();
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, 4, 5, 6, -1, 7}, 3));
    Sounds();
    Events();
    Press(7);
    int frames = 0;
    while (Puzzle()->State != PuzzleState::Solved && frames < 100) Frames(1), ++frames;
    ASSERT_EQ(Puzzle()->State, PuzzleState::Solved);
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{"OneShot Speaker/MicroGame move volume=1 pitch=1",
                                        "OneShot Speaker/MicroGame solved volume=1 pitch=1",
                                        "Play Speaker/Voice hooray loop=False volume=1 pitch=1"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"ToyMachine Steps=4"}));
    for (int v = 0; v < 8; ++v) EXPECT_FALSE(TileOf(v)->col->enabled);
    Press(5);
    EXPECT_EQ(Arrangement().steps, 4) << "presses are ignored at once";
    // delayAfterFinish (0.5 s) after the solving move, the last piece comes and Finish with it.
    frames = 2;
    while (!Puzzle()->emptyVisualTile && frames < 100) {
        EXPECT_TRUE(Reports().empty());
        Frames(1), ++frames;
    }
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
    Tile* last = Puzzle()->emptyVisualTile.Get();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"})) << "in the same moment as the piece";
    EXPECT_EQ(last->object().name, "Tile (empty)");
    EXPECT_EQ(last->CurrentPuzzlePos, (Cell{2, 2}));
    EXPECT_EQ(last->object().transform.localScale.x, 0);
    EXPECT_NEAR(last->meshRenderer->uvMin.x, 2.0f / 3, 1e-6f);
    EXPECT_NEAR(last->meshRenderer->uvMin.y, 0, 1e-6f);
    EXPECT_EQ(last->object().transform.localPosition, (Engine::Vector3{1, -1, 0}));
    // It grows from nothing to full size in 0.2 s (12 frames), on the slide's curve.
    Frames(6);
    float half = last->object().transform.localScale.x;
    EXPECT_NEAR(half, 0.5f + 0.25f - 0.125f, 0.1f);
    frames = 6;
    while (last->object().transform.localScale.x < 1 && frames < 100) Frames(1), ++frames;
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13);
    EXPECT_EQ(last->object().transform.localScale, (Engine::Vector3{1, 1, 1}));
    Frames(30);
    EXPECT_TRUE(Reports().empty());
    for (const std::string& line : Sounds())
        EXPECT_EQ(line.rfind("End ", 0), 0u) << "nothing more is played: " << line;
}

TEST_F(FifteenTest, TheBackButtonWaitsForTheReportOfASolvedPuzzle) {
    StartGame(
        R"({"name": "Puzzle", "components": [{"type": "Game.MicroGame.Fifteen.Fifteen", "tilePrefab": "Tile",
        "scale": 3, "tilesPerSide": 3}], "children": [{"name": "Back", "components": [{"type": "FakeButtonBack"}]}]})",
        R"("trigger": "Auto")");
    auto* back = Find<FakeButtonBack>();
    ASSERT_NE(back, nullptr);
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, 4, 5, -1, 6, 7}, 0));
    back->calls.clear();
    Press(6);
    Frames(70);
    EXPECT_EQ(Arrangement().array, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1, 7}));
    EXPECT_TRUE(back->calls.empty()) << "a move that does not solve leaves the button alone";
    Press(7);
    Frames(70);
    ASSERT_EQ(Puzzle()->State, PuzzleState::Solved);
    EXPECT_EQ(back->calls, (std::vector<std::string>{"Hide False"}));
    EXPECT_TRUE(Reports().empty());
    Frames(30);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    EXPECT_EQ(back->calls, (std::vector<std::string>{"Hide False", "Show False"}));
}

TEST_F(FifteenTest, ARebuildWhileASolveWaitsToBeReportedGivesTheBackButtonBack) {
    StartGame(
        R"({"name": "Puzzle", "components": [{"type": "Game.MicroGame.Fifteen.Fifteen", "tilePrefab": "Tile",
        "scale": 3, "tilesPerSide": 3}], "children": [{"name": "Back", "components": [{"type": "FakeButtonBack"}]}]})",
        R"("trigger": "Auto")");
    auto* back = Find<FakeButtonBack>();
    ASSERT_NE(back, nullptr);
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, 4, 5, 6, -1, 7}, 0));
    back->calls.clear();
    Press(7);
    Frames(70);  // the slide (1 s) is over; the report waits another 0.5 s
    ASSERT_EQ(Puzzle()->State, PuzzleState::Solved);
    ASSERT_TRUE(Reports().empty());
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, 4, 5, 6, -1, 7}, 1));
    EXPECT_EQ(back->calls, (std::vector<std::string>{"Hide False", "Show False"}))
        << "the button is not left hidden for good";
    Frames(60);
    EXPECT_TRUE(Reports().empty()) << "the cancelled report does not come late";
}

TEST_F(FifteenTest, WithoutCompleteVisualTheCornerStaysEmpty) {
    StartPuzzle(R"(, "completeVisualOnSolved": false, "delayAfterFinish": 0.1)");
    PressTarget();
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, 4, 5, 6, -1, 7}, 0));
    Press(7);
    // 60 frames of slide and 6 of wait fit into 80. Finish comes even though no last piece is
    // shown.
    Frames(80);
    EXPECT_EQ(Puzzle()->State, PuzzleState::Solved);
    EXPECT_FALSE(Puzzle()->emptyVisualTile);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
}

// ---- pieces of the picture

TEST_F(FifteenTest, EachTileShowsItsSolvedCellsPieceOfTheOneTexture) {
    StartPuzzle();
    Puzzle()->SetStateCustom(Json({7, 1, 2, 3, 4, 5, 6, 0, -1}, 0));
    const auto* picture = AssetNamed<Engine::Texture>("picture");
    ASSERT_NE(picture, nullptr);
    const float s = 1.0f / 3;
    struct Case {
        int value;
        Engine::Vector2 uvMin;
    } cases[] = {{0, {0, 2 * s}}, {2, {2 * s, 2 * s}}, {4, {s, s}}, {5, {2 * s, s}}, {7, {s, 0}}};
    for (const Case& c : cases) {
        Tile* t = TileOf(c.value);
        Engine::QuadMesh* quad = t->meshRenderer.Get();
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->texture, picture);
        EXPECT_NEAR(quad->uvMin.x, c.uvMin.x, 1e-6f) << c.value;
        EXPECT_NEAR(quad->uvMin.y, c.uvMin.y, 1e-6f) << c.value;
        EXPECT_NEAR(quad->uvMax.x, c.uvMin.x + s, 1e-6f) << c.value;
        EXPECT_NEAR(quad->uvMax.y, c.uvMin.y + s, 1e-6f) << c.value;
        EXPECT_EQ(quad->sortingLayer, "Screen");
        EXPECT_EQ(quad->sortingOrder, 4);
        EXPECT_EQ(quad->object().transform.localScale, (Engine::Vector3{1, 1, 1}));
        EXPECT_EQ(t->col->size, (Engine::Vector2{1, 1}));
        EXPECT_EQ(t->labelTextMesh->text, std::to_string(c.value + 1));
        EXPECT_EQ(t->labelTextMesh->sortingOrder, 6)
            << "the number draws over its badge and the piece";
    }
    // Placed by the current cell, row 0 at the top.
    EXPECT_EQ(TileOf(7)->object().transform.localPosition, (Engine::Vector3{-1, 1, 0}));
    EXPECT_EQ(TileOf(0)->object().transform.localPosition, (Engine::Vector3{0, -1, 0}));
}

TEST_F(FifteenTest, ATilesColliderCoversItsPieceAsDrawnSoPiecesHaveGapsBetweenThem) {
    // Pieces a little under their cell: 0.9 of a one-unit cell.
    files.Add("templates/Tile.json", R"({"name": "Tile", "components": [
        {"type": "Game.MicroGame.Fifteen.Tile", "meshRenderer": "Quad"}, {"type": "BoxCollider2D"}],
      "children": [{"name": "Quad", "components": [{"type": "QuadMesh", "size": [0.9, 0.9]}]}]})");
    StartPuzzle();
    ASSERT_EQ(Puzzle()->tiles.size(), 8u);
    for (auto& tile : Puzzle()->tiles) {
        Tile* t = tile.Get();
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->col->size.x, 0.9f, 1e-6f);
        EXPECT_NEAR(t->col->size.y, 0.9f, 1e-6f);
    }
}

TEST_F(FifteenTest, LabelsFollowNumericLabelsUnlessThereIsNoPicture) {
    StartPuzzle();
    const Engine::Texture* picture = AssetNamed<Engine::Texture>("picture");
    struct Case {
        const Engine::Texture* visual;
        bool numericLabels;
        bool shown;
    } cases[] = {{picture, false, false},
                 {nullptr, false, true},
                 {picture, true, true},
                 {nullptr, true, true}};
    for (const Case& c : cases) {
        Puzzle()->DiscardCurrentState();
        Puzzle()->Initialize(nullptr, c.visual, c.numericLabels);
        Frames(1);  // a label's object that is not wanted goes at the end of the frame
        for (int v = 0; v < 8; ++v) {
            Engine::TextMesh* label = TileOf(v)->labelTextMesh.Get();
            EXPECT_EQ(label != nullptr, c.shown) << c.visual << " " << c.numericLabels;
            if (label) {
                EXPECT_EQ(label->text, std::to_string(v + 1));
            }
        }
    }
}

// ---- the stored form

TEST_F(FifteenTest, StoresTheArrangementThenTheSteps) {
    StartPuzzle();
    const std::string stored = R"({"array":[3,0,2,-1,1,5,6,4,7],"steps":12})";
    // Compared as a whole string, so member order and the lack of spaces are fixed too. The -1 at
    // index 3 is column 0, row 1.
    Puzzle()->SetStateCustom(stored);
    EXPECT_EQ(Puzzle()->GetStateCustom(), stored);
    EXPECT_EQ(Puzzle()->State, PuzzleState::Interactable);
    EXPECT_EQ(Puzzle()->GetEmptySpacePuzzlePos(), (Cell{0, 1}));
    // Another member order and extra members restore the same board.
    Puzzle()->SetStateCustom(R"({"steps":12,"who":"me","array":[3,0,2,-1,1,5,6,4,7]})");
    EXPECT_EQ(Puzzle()->GetStateCustom(), stored);
}

TEST_F(FifteenTest, LeavingAndComingBackShowsTheSameArrangementAndCount) {
    StartPuzzle();
    const std::string fresh = Puzzle()->GetStateCustom();
    Leave();
    EXPECT_EQ(SavedCustom(), fresh) << "the first visit saved the fresh shuffle";
    Return();
    EXPECT_EQ(Puzzle()->GetStateCustom(), fresh);
    EXPECT_EQ(Puzzle()->State, PuzzleState::Interactable)
        << "a restored puzzle is pressable at once";

    // Mid-game: one slide, then away and back.
    Cell e = Puzzle()->GetEmptySpacePuzzlePos();
    int mover = -1;
    for (int v = 0; v < 8; ++v)
        if (TileOf(v)->IsNeighbouringTile(e)) mover = v;
    ASSERT_GE(mover, 0);
    Press(mover);
    Frames(70);
    const std::string moved = Puzzle()->GetStateCustom();
    EXPECT_EQ(Arrangement().steps, 1);
    Leave();
    Return();
    EXPECT_EQ(Puzzle()->GetStateCustom(), moved);
}

TEST_F(FifteenTest, ARestoredSolvedPuzzleShowsItsLastPieceAndSaysNothing) {
    StartPuzzle("", R"("trigger": "Auto")");
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, 4, 5, 6, -1, 7}, 2));
    Press(7);
    // Enough for the slide of 60 frames, the wait of 30 and the last piece's growth of 12.
    Frames(120);
    ASSERT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
    Leave();
    EXPECT_EQ(SavedCustom(), Json({0, 1, 2, 3, 4, 5, 6, 7, -1}, 3));
    Events();
    Sounds();
    Return();
    Frames(60);
    EXPECT_EQ(Puzzle()->State, PuzzleState::Solved);
    ASSERT_TRUE(Puzzle()->emptyVisualTile);
    EXPECT_EQ(Puzzle()->emptyVisualTile->object().transform.localScale, (Engine::Vector3{1, 1, 1}))
        << "shown at once, no grow-in";
    for (int v = 0; v < 8; ++v) EXPECT_FALSE(TileOf(v)->col->enabled);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Events().empty());
    for (const std::string& line : Sounds())  // the cheer of the first visit may still end
        EXPECT_EQ(line.rfind("End Speaker/Voice hooray", 0), 0u) << line;
    EXPECT_EQ(Arrangement().steps, 3);
}

TEST_F(FifteenTest, ARestoredPuzzleSolvedReportsItsWinWhateverStepItsTargetIsAt) {
    // A restored puzzle takes presses even on a target never started (step
    // 0); a Step command may have moved a started one past 1.
    for (int step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        world.reset();
        content.reset();
        scenes = {"Game"};
        StartPuzzle();
        Leave();
        SetSavedCustom(Json({0, 1, 2, 3, 4, 5, 6, -1, 7}, 2));
        Saved("Room")->stateTarget.Find("Game")->step = step;
        Return();
        ASSERT_EQ(Host()->CurrentStep, step);
        ASSERT_EQ(Puzzle()->State, PuzzleState::Interactable);
        Press(7);
        Frames(100);  // the slide and delayAfterFinish
        ASSERT_EQ(Puzzle()->State, PuzzleState::Solved);
        EXPECT_EQ(Reports(), (std::vector<std::string>{"Finish"}));
        EXPECT_EQ(Host()->CurrentStep, std::max(step, 1))
            << "a target never started counts as started";
        EXPECT_FALSE(Host()->Collider()->enabled);
        Leave();
        Return();
        Frames(60);
        EXPECT_EQ(Puzzle()->State, PuzzleState::Solved);
        EXPECT_TRUE(Reports().empty()) << "reported once";
    }
}

TEST_F(FifteenTest, ASavedStringItCannotUseIsReportedAndAFreshPuzzleIsPlayable) {
    StartPuzzle();
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"not json", "not JSON"},
        {"[0,1,2]", "not a JSON object"},
        {R"({"array":"0,1,2"})", "'array' is not an array"},
        {R"({"array":[0,1,2,3,4,5,6,7,"-1"]})", "'array[8]' is not a whole number"},
        {R"({"array":[0,1,2,3,4,5,6,7,-1],"steps":1.5})", "'steps' is not a whole number"},
        {R"({"steps":3})", "'array' has 0 entries, not the 9 of a 3 x 3 puzzle"},
        {Json({0, 1, 2, 3, 4, 5, 6, 7, 8, -1}, 0),
         "'array' has 10 entries, not the 9 of a 3 x 3 puzzle"},
        {Json({0, 1, 2, 3, 4, 5, 6, -1}, 0), "'array' has 8 entries, not the 9 of a 3 x 3 puzzle"},
        {Json({0, 1, 2, 3, 4, 5, 6, 7, 8}, 0),
         "'array' is not an arrangement of the values 0 to 7 and -1 ('array[8]' is 8)"},
        {Json({0, 1, 2, 3, 4, 5, 6, 6, -1}, 0),
         "'array' is not an arrangement of the values 0 to 7 and -1 ('array[7]' is 6)"},
        {Json({0, 1, 2, 3, 4, 5, -1, 7, -1}, 0),
         "'array' is not an arrangement of the values 0 to 7 and -1 ('array[8]' is -1)"},
        {Json({0, 1, 2, 3, 4, 5, 6, -2, 7}, 0),
         "'array' is not an arrangement of the values 0 to 7 and -1 ('array[7]' is -2)"},
        {Json({0, 1, 2, 3, 4, 5, 6, 7, -1}, -4), "'steps' is -4, below 0"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        Puzzle()->SetStateCustom(c.text);
        EXPECT_TRUE(log.Has("MicroGame 'Game' cannot restore its saved state (" + c.problem +
                            "); it starts afresh"))
            << c.text << ": " << (log.Lines().empty() ? std::string() : log.Lines().back().text);
        IntArrayObject a = Arrangement();
        EXPECT_TRUE(IsArrangement(a.array, 3)) << c.text;
        EXPECT_FALSE(IsSolvedArrangement(a.array)) << c.text;
        EXPECT_EQ(a.steps, 0) << c.text;
        EXPECT_EQ(Puzzle()->State, PuzzleState::Interactable) << c.text;
        EXPECT_EQ(Puzzle()->tiles.size(), 8u) << c.text;
        Frames(1);
    }
}

TEST_F(FifteenTest, AnEmptySavedStringShufflesAfreshWithoutAWord) {
    StartPuzzle();
    LogCapture log;
    Puzzle()->SetStateCustom("");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(IsArrangement(Arrangement().array, 3));
    EXPECT_EQ(Puzzle()->State, PuzzleState::Interactable);
}

// ---- content it cannot use

TEST_F(FifteenTest, ASideBelowTwoIsReportedAndTwoIsUsed) {
    LogCapture log;
    StartPuzzle(R"(, "tilesPerSide": 1)");
    EXPECT_TRUE(log.Has("Fifteen 'Puzzle': tilesPerSide 1 is outside 2 to 10; the puzzle uses 2"));
    // The corrected side decides the number of tiles: 2 * 2 - 1 = 3.
    EXPECT_EQ(Puzzle()->tiles.size(), 3u);
    EXPECT_TRUE(IsArrangement(Arrangement().array, 2));
}

TEST_F(FifteenTest, AMissingTileTemplateIsReportedAndNothingBreaks) {
    LogCapture log;
    StartPuzzle(R"(, "tilePrefab": "Nothing")");
    EXPECT_TRUE(
        log.Has("Fifteen 'Puzzle' cannot make its tiles: the template 'Nothing' is unusable"));
    EXPECT_TRUE(Puzzle()->tiles.empty());
    PressTarget();
    Puzzle()->SetStateCustom(Puzzle()->GetStateCustom());
    Frames(5);
    EXPECT_TRUE(Reports().empty());
}

// ---- the small operations

TEST(FifteenParts, MovementDirectionsAndTheirOpposites) {
    struct Case {
        Cell from, empty;
        Dir direction;
    } cases[] = {{{1, 1}, {0, 1}, Dir::Left},
                 {{1, 1}, {2, 1}, Dir::Right},
                 {{1, 1}, {1, 0}, Dir::Up},
                 {{1, 1}, {1, 2}, Dir::Down},
                 {{2, 2}, {0, 0}, Dir::Left}};
    for (const Case& c : cases) EXPECT_EQ(TileMovement(c.from, c.empty).direction, c.direction);
    EXPECT_EQ(TileMovement(Dir::Up).ToString(), "Up");
    EXPECT_EQ(TileMovement().ToString(), "Unset");
    const std::pair<Dir, Dir> opposite[] = {
        {Dir::Left, Dir::Right}, {Dir::Right, Dir::Left},  {Dir::Up, Dir::Down},
        {Dir::Down, Dir::Up},    {Dir::Unset, Dir::Unset}, {static_cast<Dir>(9), Dir::Unset}};
    for (auto [d, o] : opposite) EXPECT_EQ(TileMovement::GetOppositeDirection(d), o);

    LogCapture log;
    TileMovement m(Dir::Down);
    m.SetMovement({1, 1}, {1, 1});
    EXPECT_EQ(m.direction, Dir::Down);
    EXPECT_TRUE(log.Has("Puzzle coordinate set does not define a valid Tile movement."));
}

TEST(FifteenParts, TilePositionsAndCellsOfAStoredArray) {
    Rect bounds{-2, -2, 4, 4};
    EXPECT_EQ(Tile::GetTilePos(bounds, {0, 0}, 1), (Engine::Vector3{-1.5f, 1.5f, 0}));
    EXPECT_EQ(Tile::GetTilePos(bounds, {3, 1}, 1), (Engine::Vector3{1.5f, 0.5f, 0}));
    std::vector<int> state{4, -1, 0, 2, 1, 3, 5, 6, 7};
    EXPECT_EQ(Tile::GetTilePuzzlePosFromStateArray(state, 3, 0), (Cell{2, 0}));
    EXPECT_EQ(Tile::GetTilePuzzlePosFromStateArray(state, 3, 4), (Cell{0, 0}));
    EXPECT_EQ(Tile::GetTilePuzzlePosFromStateArray(state, 3, 7), (Cell{2, 2}));
    EXPECT_EQ(Tile::GetTilePuzzlePosFromStateArray(state, 3, 8), (Cell{0, 3}))
        << "none: the array's length";
}

TEST_F(FifteenTest, NeighboursAreSideBySideWithinTheGrid) {
    StartPuzzle();
    Puzzle()->SetStateCustom(Json({0, 1, 2, 3, -1, 4, 5, 6, 7}, 0));
    Tile* corner = TileOf(0);  // at (0, 0)
    struct Case {
        Cell p;
        bool neighbour;
    } cases[] = {{{1, 0}, true},   {{0, 1}, true},   {{1, 1}, false}, {{2, 0}, false},
                 {{-1, 0}, false}, {{0, -1}, false}, {{0, 0}, false}, {{3, 0}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(corner->IsNeighbouringTile(c.p), c.neighbour) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(corner->AvailableMove());
    ASSERT_TRUE(TileOf(1)->AvailableMove());
    EXPECT_EQ(*TileOf(1)->AvailableMove(), (Cell{1, 1}));
}

}  // namespace
