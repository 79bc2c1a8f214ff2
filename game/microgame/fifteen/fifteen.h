// Fifteen: a sliding-tile puzzle. A square picture is cut into
// tilesPerSide x tilesPerSide cells, the bottom-right one left empty; the
// player slides tiles into the empty cell until every piece is home.
//
// A new puzzle is made by playing legal moves backwards from the solved
// picture (never undoing the move just made), so it is always solvable. The
// saved form is the arrangement itself (IntArrayObject: one value per cell,
// -1 for the empty one, and the player's move count), not a mode: restoring
// rebuilds the board from it and makes it pressable at once.
//
// Tiles are instances of the `tilePrefab` template (a Tile, a BoxCollider2D,
// a child with the QuadMesh showing the tile's piece of `visual`, a child with
// the TextMesh of its number), laid out in the puzzle's local space. They all
// share the one texture; each shows its own rectangle of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/asset.h"
#include "engine/core/routine.h"
#include "engine/core/visual.h"
#include "game/microgame/fifteen/curve.h"
#include "game/microgame/micro_game.h"

namespace Engine {
class BoxCollider2D;
}

namespace Game::MicroGame::Fifteen {

enum class PuzzleState : int32_t {
    Unset = 0,
    Initialized = 1,
    Interactable = 2,
    TileMovement = 3,
    Solved = 4
};

// A cell: x the column from 0 at the left, y the row from 0 at the top.
struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell&) const = default;
};

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float xMin() const { return x; }
    float yMax() const { return y + height; }
};

// The stored form: `array` row-major from the top-left (a tile's value, or -1
// for the empty cell), then `steps`, the player's move count.
struct IntArrayObject {
    std::vector<int> array;
    int steps = 0;

    IntArrayObject() = default;
    explicit IntArrayObject(size_t length) : array(length, 0) {}

    template <typename F>
    static void Fields(F& f) {
        f("array", &IntArrayObject::array);
        f("steps", &IntArrayObject::steps);
    }
};

// The way a tile travels from its cell into the empty one.
class TileMovement {
  public:
    enum class TileMoveDirection : int32_t { Unset = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

    TileMoveDirection direction = TileMoveDirection::Unset;

    TileMovement() = default;
    explicit TileMovement(TileMoveDirection d) : direction(d) {}
    TileMovement(Cell originalPuzzlePos, Cell emptyPuzzlePos) {
        SetMovement(originalPuzzlePos, emptyPuzzlePos);
    }

    // Equal cells log "Puzzle coordinate set does not define a valid Tile
    // movement." and leave the direction as it was.
    void SetMovement(Cell originalPuzzlePos, Cell emptyPuzzlePos);
    static TileMoveDirection GetOppositeDirection(TileMoveDirection direction);
    // The direction's name: "Left", "Unset", ...
    std::string ToString() const;
};

class Fifteen;

class Tile : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Fifteen.Tile";

    // Authored in the template; found beneath the tile when left out.
    Engine::Ref<Engine::QuadMesh> meshRenderer;
    Engine::Ref<Engine::TextMesh> labelTextMesh;

    std::unique_ptr<UserInput> userInput;
    Engine::Ref<Engine::BoxCollider2D> col;
    Engine::Ref<Fifteen> parentPuzzle;

    int Value = 0;
    Cell CurrentPuzzlePos;

    template <typename F>
    static void Fields(F& f) {
        f("meshRenderer", &Tile::meshRenderer);
        f("labelTextMesh", &Tile::labelTextMesh);
    }

    void Awake() override;
    void Update() override;

    // `label` empty: no number (the label's object goes).
    void SetUp(int value, Cell puzzlePos, int tilesPerSide, float tileSize,
               const Engine::Texture* mat, const std::string& label, bool zeroScale);
    void SetQuadUVs(int value, int tilesPerSide);
    // The empty cell when this tile neighbours it.
    std::optional<Cell> AvailableMove() const;
    // Moves into the empty cell (at once, or sliding); false when it does not touch it.
    bool MoveToEmptyPlace(bool immediate);
    Engine::Routine LocalMovementCoroutine(Engine::Vector3 initialLocalPos,
                                           Engine::Vector3 destinationLocalPos);
    void LocalMovementImmediate(Engine::Vector3 destinationLocalPos);
    Engine::Routine ScaleIn();
    bool IsNeighbouringTile(Cell neighbourPuzzlePos) const;
    void EnableCollider();
    void DisableCollider();
    void DestroySelf();

    static Engine::Vector3 GetTilePos(const Rect& puzzleBounds, Cell puzzlePos, float tileSize);
    static Cell GetTilePuzzlePosFromStateArray(const std::vector<int>& puzzleState,
                                               int tilesPerSide, int value);

  private:
    int TilesPerSide() const;
};

class Fifteen : public MicroGameBase {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.Fifteen.Fifteen";
    static constexpr int emptyVal = -1;
    // The engine's quads draw with the default sprite shader; kept for the name.
    static constexpr std::string_view usedShader = "Sprites/Default";

    // Authored.
    float scale = 8;
    std::string tilePrefab;  // template name
    int stepsToFinish = 5;
    int tilesPerSide = 4;
    float tileMovementSpeed = 1;
    Curve tileMovementProgression;
    const Engine::Texture* visual = nullptr;
    std::string spriteSortingLayer;
    int spriteSortingOrder = 0;
    bool completeVisualOnSolved = true;
    bool numericLabels = true;
    float delayAfterFinish = 0.5f;
    const Engine::AudioClip* soundMove = nullptr;
    const Engine::AudioClip* soundSolved = nullptr;
    const Engine::AudioClip* voiceSolved = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("scale", &Fifteen::scale);
        f("tilePrefab", &Fifteen::tilePrefab);
        f("stepsToFinish", &Fifteen::stepsToFinish);
        f("tilesPerSide", &Fifteen::tilesPerSide);
        f("tileMovementSpeed", &Fifteen::tileMovementSpeed);
        f("tileMovementProgression", &Fifteen::tileMovementProgression);
        f("visual", &Fifteen::visual);
        f("spriteSortingLayer", &Fifteen::spriteSortingLayer);
        f("spriteSortingOrder", &Fifteen::spriteSortingOrder);
        f("completeVisualOnSolved", &Fifteen::completeVisualOnSolved);
        f("numericLabels", &Fifteen::numericLabels);
        f("delayAfterFinish", &Fifteen::delayAfterFinish);
        f("soundMove", &Fifteen::soundMove);
        f("soundSolved", &Fifteen::soundSolved);
        f("voiceSolved", &Fifteen::voiceSolved);
    }

    // Run-time.
    PuzzleState State = PuzzleState::Unset;
    Rect Bounds;  // world coordinates
    float TileSize = 0;
    const Engine::Texture* mat = nullptr;  // the one texture every tile shows
    std::vector<int> initialState;
    std::vector<Engine::Ref<Tile>> tiles;  // by value: 0, 1, 2, ...
    Engine::Ref<Tile> emptyVisualTile;
    int steps = 0;

    // The side actually used: tilesPerSide, kept within 2 to 10.
    int TilesPerSide() const;
    // The puzzle square in local coordinates: from -scale/2, side scale.
    Rect DynamicRelativeBounds() const;

    void Awake() override;

    // IMicroGame
    void Play() override;
    std::string GetStateCustom() override;
    void SetStateCustom(const std::string& state) override;

    void Initialize();
    void Initialize(const std::string& serializedState);
    // `serializedState` null: a new shuffled puzzle. A stored text the puzzle
    // cannot use is reported and a new shuffled puzzle is made instead.
    void Initialize(const std::string* serializedState, const Engine::Texture* visual,
                    bool numericLabels);
    void DiscardCurrentState();
    void GenerateInitialStateAsSolved();
    void GenerateTiles(bool numericLabels);
    Tile* CreateTile(int value, bool numericLabel);
    void ShuffleStepsBack(int stepsToFinish);
    void TileMovementInitiated(Tile& tile);
    void TileMovementFinished();
    void FinishAfterDelay();
    bool IsSolved();
    void VisuallyFillEmptySpace(bool scaleIn);
    Cell GetEmptySpacePuzzlePos() const;
    // False (reported) when the text is no arrangement of this puzzle.
    bool SetInitialStateFromSerializedState(const std::string& json);
    std::string GetCurrentSerializedState() const;
    void EnableTileColliders();
    void DisableTileColliders();
    void DestroyTiles();

    // The problem of a stored arrangement for a puzzle of side n, or empty.
    static std::string ArrangementProblem(const IntArrayObject& record, int n);

  private:
    // The target's Finish, whatever step the target is at.
    void ReportSolved();
    bool showLabels_ = true;
    bool warnedSide_ = false;
};

void Register();

}  // namespace Game::MicroGame::Fifteen
