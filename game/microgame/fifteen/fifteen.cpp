#include "game/microgame/fifteen/fifteen.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/microgame/state_custom.h"
#include "game/services/speaker.h"
#include "game/services/tracker.h"

namespace Game::MicroGame::Fifteen {

namespace {
// A side of 1 has no move to shuffle with; a huge one would make thousands of
// tiles whose every scan costs the square of their number.
constexpr int kSmallestSide = 2;
constexpr int kLargestSide = 10;
}  // namespace

// ---- TileMovement

void TileMovement::SetMovement(Cell from, Cell empty) {
    // The direction is the way the tile travels, with y growing downwards: from {1, 2} to an empty
    // {1, 1} is Up. The x axis is tested first, so cells that differ in both count as a sideways
    // move. Equal cells log an error and leave the direction as it was.
    if (empty.x < from.x) {
        direction = TileMoveDirection::Left;
    } else if (from.x < empty.x) {
        direction = TileMoveDirection::Right;
    } else if (empty.y < from.y) {
        direction = TileMoveDirection::Up;
    } else if (from.y < empty.y) {
        direction = TileMoveDirection::Down;
    } else {
        Engine::Log::Error("Puzzle coordinate set does not define a valid Tile movement.");
    }
}

TileMovement::TileMoveDirection TileMovement::GetOppositeDirection(TileMoveDirection d) {
    switch (d) {
        case TileMoveDirection::Left:
            return TileMoveDirection::Right;
        case TileMoveDirection::Right:
            return TileMoveDirection::Left;
        case TileMoveDirection::Up:
            return TileMoveDirection::Down;
        case TileMoveDirection::Down:
            return TileMoveDirection::Up;
        default:
            return TileMoveDirection::Unset;
    }
}

std::string TileMovement::ToString() const {
    switch (direction) {
        case TileMoveDirection::Left:
            return "Left";
        case TileMoveDirection::Right:
            return "Right";
        case TileMoveDirection::Up:
            return "Up";
        case TileMoveDirection::Down:
            return "Down";
        default:
            return "Unset";
    }
}

// ---- Fifteen

int Fifteen::TilesPerSide() const { return std::clamp(tilesPerSide, kSmallestSide, kLargestSide); }

Rect Fifteen::DynamicRelativeBounds() const { return {-scale / 2, -scale / 2, scale, scale}; }

// Bounds must be set before Initialize, which divides its width into the tile size. The colliders
// stay off until Play.
void Fifteen::Awake() {
    Engine::Vector3 p = object().WorldPosition();
    Bounds = {p.x - scale / 2, p.y - scale / 2, scale, scale};
    mat = nullptr;
    Initialize(nullptr, visual, numericLabels);
}

void Fifteen::Play() {
    if (State != PuzzleState::Initialized) return;
    State = PuzzleState::Interactable;
    EnableTileColliders();
}

std::string Fifteen::GetStateCustom() { return GetCurrentSerializedState(); }

void Fifteen::SetStateCustom(const std::string& state) {
    DiscardCurrentState();
    // An empty text is no arrangement at all (a target state that never held
    // one): the puzzle is shuffled afresh, without a complaint.
    Initialize(state.empty() ? nullptr : &state, visual, numericLabels);
    Play();  // restored, the board is pressable at once (a solved one stays as it is)
}

void Fifteen::Initialize() { Initialize(nullptr, visual, numericLabels); }

void Fifteen::Initialize(const std::string& serializedState) {
    Initialize(&serializedState, visual, numericLabels);
}

void Fifteen::Initialize(const std::string* serializedState, const Engine::Texture* texture,
                         bool labels) {
    if (tilesPerSide != TilesPerSide() && !warnedSide_) {
        warnedSide_ = true;
        Engine::Log::Warning(
            "Fifteen '{0}': tilesPerSide {1} is outside {2} to {3}; the puzzle uses {4}",
            object().name, tilesPerSide, kSmallestSide, kLargestSide, TilesPerSide());
    }
    TileSize = Bounds.width / static_cast<float>(TilesPerSide());
    if (texture) mat = texture;
    showLabels_ = labels || !texture;
    if (serializedState && SetInitialStateFromSerializedState(*serializedState)) {
        GenerateTiles(showLabels_);
        if (IsSolved() && completeVisualOnSolved) VisuallyFillEmptySpace(false);
    } else {
        steps = 0;
        GenerateInitialStateAsSolved();
        GenerateTiles(showLabels_);
        ShuffleStepsBack(stepsToFinish);
    }
    if (State != PuzzleState::Solved) {
        DisableTileColliders();
        State = PuzzleState::Initialized;
    }
}

void Fifteen::DiscardCurrentState() {
    // A solve still to be reported hid the back button: a rebuild gives it back.
    if (IsInvoking("FinishAfterDelay")) Back(Type::ButtonDashboard::Show, false);
    // Cancelled only after the test above, which would otherwise find nothing pending. A report
    // left running would call Step for an arrangement that is gone.
    CancelInvoke("FinishAfterDelay");
    DestroyTiles();
    if (Tile* extra = emptyVisualTile.Get()) extra->DestroySelf();
    emptyVisualTile.Reset();
    tiles.clear();
    // IsSolved answers true at once while State is Solved, so a rebuild must clear it before the
    // new tiles are judged.
    State = PuzzleState::Unset;
}

// Cell i, counted row by row, holds value i. For n = 3 that is 0 to 8; tiles are made for 0 to 7,
// and 8 marks the empty corner.
void Fifteen::GenerateInitialStateAsSolved() {
    int n = TilesPerSide();
    initialState.resize(static_cast<size_t>(n * n));
    for (int i = 0; i < n * n; ++i) initialState[static_cast<size_t>(i)] = i;
}

// Values are added in rising order so that tiles[v] is the tile of value v, which IsSolved depends
// on. The result is a full set or an empty list.
void Fifteen::GenerateTiles(bool labels) {
    tiles.clear();
    int n = TilesPerSide();
    for (int v = 0; v <= n * n - 2; ++v) {
        Tile* tile = CreateTile(v, labels);
        if (!tile) {
            // Reported by CreateTile; a puzzle short of tiles would shuffle forever.
            DestroyTiles();
            tiles.clear();
            return;
        }
        tiles.push_back(tile);
    }
}

Tile* Fifteen::CreateTile(int value, bool numericLabel) {
    Engine::Object* o = world().Instantiate(tilePrefab, object());
    if (!o) {
        Engine::Log::Warning("Fifteen '{0}' cannot make its tiles: the template '{1}' is unusable",
                             object().name, tilePrefab);
        return nullptr;
    }
    o->name = Engine::Format("{0} ({1})", tilePrefab, value);
    Tile* tile = o->GetComponent<Tile>();
    if (!tile) {
        Engine::Log::Warning("Fifteen '{0}' cannot make its tiles: the template '{1}' has no Tile",
                             object().name, tilePrefab);
        world().Destroy(*o);
        return nullptr;
    }
    Cell cell = Tile::GetTilePuzzlePosFromStateArray(initialState, TilesPerSide(), value);
    o->transform.localPosition = Tile::GetTilePos(DynamicRelativeBounds(), cell, TileSize);
    std::string label = numericLabel ? std::to_string(value + 1) : std::string();
    tile->SetUp(value, cell, TilesPerSide(), TileSize, mat, label, false);
    return tile;
}

void Fifteen::ShuffleStepsBack(int count) {
    TileMovement last;
    if (count <= 0) return;
    int n = TilesPerSide();
    if (tiles.size() != static_cast<size_t>(n * n - 1)) return;  // no tiles to move
    for (int i = 0; i < count; ++i) {
        Cell e = GetEmptySpacePuzzlePos();
        TileMovement::TileMoveDirection forbidden =
            TileMovement::GetOppositeDirection(last.direction);
        Tile* t = nullptr;
        // Every cell of a grid of side 2 or more has two neighbours, so a draw
        // that neither jumps nor undoes the last move comes soon; the cap only
        // guards against tiles destroyed from outside.
        for (int draw = 0; !t && draw < 100000; ++draw) {
            Tile* drawn = tiles[static_cast<size_t>(Engine::Random::Range(0, n * n - 1))].Get();
            if (!drawn || !drawn->IsNeighbouringTile(e)) continue;
            if (TileMovement(drawn->CurrentPuzzlePos, e).direction == forbidden) continue;
            t = drawn;
        }
        if (!t) return;
        last.SetMovement(t->CurrentPuzzlePos, e);
        t->MoveToEmptyPlace(true);
    }
}

void Fifteen::TileMovementInitiated(Tile&) {
    State = PuzzleState::TileMovement;
    if (Speaker* speaker = TheSpeaker(); speaker && soundMove)
        speaker->PlayOneShot(Type::Mix::MicroGame, soundMove);
}

// The step is counted before the test, so the solving move is part of the number given to Tracker.
// IsSolved sets State itself when it answers true, which is why only the other branch assigns it.
void Fifteen::TileMovementFinished() {
    ++steps;
    if (IsSolved()) {
        // Leaving before the report would lose it for good: a restored solved
        // puzzle never reports again. The back button waits for it.
        Back(Type::ButtonDashboard::Hide, false);
        if (Speaker* speaker = TheSpeaker()) {
            if (soundSolved) speaker->PlayOneShot(Type::Mix::MicroGame, soundSolved);
            if (voiceSolved) speaker->Play(Type::Mix::Voice, voiceSolved, false, 1, 1);
        }
        Invoke("FinishAfterDelay", delayAfterFinish, [this] { FinishAfterDelay(); });
        Tracker::Fifteen(steps);
    } else {
        State = PuzzleState::Interactable;
    }
}

void Fifteen::FinishAfterDelay() {
    if (completeVisualOnSolved) VisuallyFillEmptySpace(true);
    ReportSolved();
    Back(Type::ButtonDashboard::Show, false);
}

void Fifteen::ReportSolved() {
    auto* host = GetComponentInParent<MicroGame>();
    if (!host) return;
    // A restored board takes presses before its target was started: that
    // first step would only start the game (step 0 to 1, its collider off;
    // Play leaves a solved board alone), so the win follows it.
    if (host->CurrentStep == 0) host->Step(true);
    // A step that a command moved past 1 takes no report from Step.
    if (host->CurrentStep == 1)
        Step(true);
    else
        host->Command(Type::Condition::Finish);
}

// Not a plain query: the first true answer sets State to Solved and turns the colliders off. Cells
// are walked row by row with v counting along, so for n = 3 the tile of value 5 must sit at {2,
// 1}. A missing tile means unsolved.
bool Fifteen::IsSolved() {
    if (State == PuzzleState::Solved) return true;
    int n = TilesPerSide();
    if (tiles.size() != static_cast<size_t>(n * n - 1)) return false;  // no tiles: nothing to solve
    int v = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x, ++v) {
            if (v >= static_cast<int>(tiles.size())) continue;  // the last cell
            Tile* tile = tiles[static_cast<size_t>(v)].Get();
            if (!tile || !(tile->CurrentPuzzlePos == Cell{x, y})) return false;
        }
    }
    State = PuzzleState::Solved;
    DisableTileColliders();
    return true;
}

// The extra tile is kept out of the tiles list; inside it, the count of n*n - 1 that IsSolved and
// ShuffleStepsBack check would no longer hold.
void Fifteen::VisuallyFillEmptySpace(bool scaleIn) {
    Engine::Object* o = world().Instantiate(tilePrefab, object());
    Tile* tile = o ? o->GetComponent<Tile>() : nullptr;
    if (!tile) {
        if (o) world().Destroy(*o);
        return;
    }
    o->name = Engine::Format("{0} (empty)", tilePrefab);
    emptyVisualTile = tile;
    int n = TilesPerSide();
    Cell corner{n - 1, n - 1};
    o->transform.localPosition = Tile::GetTilePos(DynamicRelativeBounds(), corner, TileSize);
    tile->SetUp(n * n - 1, corner, n, TileSize, mat, std::string(), scaleIn);
    tile->DisableCollider();
    if (scaleIn) tile->StartRoutine(tile->ScaleIn());
}

Cell Fifteen::GetEmptySpacePuzzlePos() const {
    int n = TilesPerSide();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            bool taken = false;
            for (const auto& ref : tiles)
                if (const Tile* t = ref.Get(); t && t->CurrentPuzzlePos == Cell{x, y}) taken = true;
            if (!taken) return {x, y};
        }
    }
    return {-1, -1};
}

std::string Fifteen::ArrangementProblem(const IntArrayObject& record, int n) {
    size_t cells = static_cast<size_t>(n * n);
    if (record.array.size() != cells)
        return Engine::Format("'array' has {0} entries, not the {1} of a {2} x {2} puzzle",
                              record.array.size(), cells, n);
    std::vector<bool> seen(cells, false);  // values 0 .. n*n-2, then the empty cell
    for (size_t i = 0; i < cells; ++i) {
        int v = record.array[i];
        size_t slot = v == emptyVal ? cells - 1 : static_cast<size_t>(v);
        if ((v != emptyVal && (v < 0 || v > n * n - 2)) || seen[slot])
            return Engine::Format(
                "'array' is not an arrangement of the values 0 to {0} and -1 ('array[{1}]' is {2})",
                n * n - 2, i, v);
        seen[slot] = true;
    }
    if (record.steps < 0) return Engine::Format("'steps' is {0}, below 0", record.steps);
    return {};
}

// Changes nothing unless the whole record passes, so on false the caller can start a fresh puzzle.
bool Fifteen::SetInitialStateFromSerializedState(const std::string& json) {
    int n = TilesPerSide();
    std::function<std::string(const IntArrayObject&)> check = [n](const IntArrayObject& r) {
        return ArrangementProblem(r, n);
    };
    std::optional<IntArrayObject> record = ReadState<IntArrayObject>(json, TargetName(), check);
    if (!record) return false;
    initialState = record->array;
    steps = record->steps;
    return true;
}

// Reads where the tiles are now; initialState supplies just the number of cells. Index i is cell
// {i % n, i / n}, so with n = 4 index 5 is {1, 1}.
std::string Fifteen::GetCurrentSerializedState() const {
    // Without tiles (a template that cannot be built) there is no arrangement
    // to keep: the empty string restores a fresh puzzle.
    if (tiles.empty()) return {};
    IntArrayObject record(initialState.size());
    record.steps = steps;
    Cell e = GetEmptySpacePuzzlePos();
    int n = TilesPerSide();
    for (size_t i = 0; i < record.array.size(); ++i) {
        Cell cell{static_cast<int>(i) % n, static_cast<int>(i) / n};
        if (cell == e) {
            record.array[i] = emptyVal;
            continue;
        }
        int value = emptyVal;  // a cell no tile holds (a puzzle without tiles)
        for (const auto& ref : tiles)
            if (const Tile* t = ref.Get(); t && t->CurrentPuzzlePos == cell) value = t->Value;
        record.array[i] = value;
    }
    return WriteState(record);
}

void Fifteen::EnableTileColliders() {
    for (auto& ref : tiles)
        if (Tile* t = ref.Get()) t->EnableCollider();
}

void Fifteen::DisableTileColliders() {
    for (auto& ref : tiles)
        if (Tile* t = ref.Get()) t->DisableCollider();
}

// Leaves the list itself as it is; callers clear it afterwards.
void Fifteen::DestroyTiles() {
    for (auto& ref : tiles)
        if (Tile* t = ref.Get()) t->DestroySelf();
}

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<Fifteen>();
    r.Register<Tile>();
}

}  // namespace Game::MicroGame::Fifteen
