#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/time.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "game/microgame/fifteen/fifteen.h"

namespace Game::MicroGame::Fifteen {

namespace {
using Engine::Vector3;

Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

// The grow-in of the last piece always eases by the default curve.
const Curve& GrowCurve() {
    static const Curve curve;
    return curve;
}
}  // namespace

void Tile::Awake() {
    userInput = std::make_unique<UserInput>(world());
    col = GetComponent<Engine::BoxCollider2D>();
    parentPuzzle = GetComponentInParent<Fifteen>();
    if (!meshRenderer) meshRenderer = GetComponentInChildren<Engine::QuadMesh>(true);
    if (!labelTextMesh) labelTextMesh = GetComponentInChildren<Engine::TextMesh>(true);
}

// Presses count only while the puzzle is Interactable, so a press in the TileMovement or Solved
// state does nothing.
void Tile::Update() {
    Fifteen* puzzle = parentPuzzle.Get();
    if (!puzzle || puzzle->State != PuzzleState::Interactable || !userInput) return;
    if (userInput->Press(object())) MoveToEmptyPlace(false);
}

int Tile::TilesPerSide() const {
    const Fifteen* puzzle = parentPuzzle.Get();
    return puzzle ? puzzle->TilesPerSide() : 0;
}

void Tile::SetUp(int value, Cell puzzlePos, int tilesPerSide, float tileSize,
                 const Engine::Texture* mat, const std::string& label, bool zeroScale) {
    Value = value;
    CurrentPuzzlePos = puzzlePos;
    const Fifteen* puzzle = parentPuzzle.Get();
    if (Engine::QuadMesh* quad = meshRenderer.Get()) {
        quad->texture = mat;
        if (puzzle) {
            quad->sortingLayer = puzzle->spriteSortingLayer;
            quad->sortingOrder = puzzle->spriteSortingOrder;
        }
    }
    SetQuadUVs(value, tilesPerSide);
    // The collider covers the piece as drawn: a quad a little under the cell
    // leaves a gap between pieces that a finger can tell apart.
    Engine::Vector2 piece{tileSize, tileSize};
    if (Engine::QuadMesh* quad = meshRenderer.Get()) {
        bool scaled = &quad->object() != &object();
        if (scaled) quad->object().transform.localScale = {tileSize, tileSize, tileSize};
        piece = {std::abs(quad->size.x) * (scaled ? tileSize : 1),
                 std::abs(quad->size.y) * (scaled ? tileSize : 1)};
    }
    if (Engine::BoxCollider2D* box = col.Get()) box->size = piece;
    if (Engine::TextMesh* text = labelTextMesh.Get()) {
        Engine::Object& labelObject = text->object();
        if (label.empty()) {
            if (&labelObject != &object()) world().Destroy(labelObject);
            text->text.clear();
        } else {
            text->text = label;
            // The number and whatever backs it draw over the piece, in their authored order.
            if (puzzle)
                for (Engine::Renderer* r :
                     labelObject.GetComponentsInChildren<Engine::Renderer>(true)) {
                    r->sortingLayer = puzzle->spriteSortingLayer;
                    r->sortingOrder += puzzle->spriteSortingOrder + 1;
                }
        }
    }
    if (zeroScale) object().transform.localScale = {0, 0, 0};
}

// Values count row by row from the top while v grows upwards, so the row is subtracted from 1. For
// value 6 and n = 4, a = 2, b = 1 and s = 0.25, which gives (0.5, 0.5) to (0.75, 0.75).
void Tile::SetQuadUVs(int value, int n) {
    Engine::QuadMesh* quad = meshRenderer.Get();
    if (!quad || n <= 0) return;
    int a = value % n;
    int b = value / n;
    float s = 1.0f / static_cast<float>(n);
    float u = s * static_cast<float>(a);
    float v = 1 - s - s * static_cast<float>(b);
    // Bottom-left (u, v) to top-right (u + s, v + s): the solved cell's piece.
    quad->uvMin = {u, v};
    quad->uvMax = {u + s, v + s};
}

std::optional<Cell> Tile::AvailableMove() const {
    const Fifteen* puzzle = parentPuzzle.Get();
    if (!puzzle) return std::nullopt;
    Cell empty = puzzle->GetEmptySpacePuzzlePos();
    if (!IsNeighbouringTile(empty)) return std::nullopt;
    return empty;
}

bool Tile::MoveToEmptyPlace(bool immediate) {
    std::optional<Cell> d = AvailableMove();
    if (!d) return false;
    Fifteen* puzzle = parentPuzzle.Get();
    // The tile owns its new cell before the slide starts, so during the slide the board is already
    // ahead of the picture.
    CurrentPuzzlePos = *d;
    Vector3 destination = GetTilePos(puzzle->DynamicRelativeBounds(), *d, puzzle->TileSize);
    if (immediate)
        LocalMovementImmediate(destination);
    else
        StartRoutine(LocalMovementCoroutine(object().transform.localPosition, destination));
    return true;
}

Engine::Routine Tile::LocalMovementCoroutine(Vector3 from, Vector3 to) {
    // Progress and the start flag must last from frame to frame, so the routine's function shares
    // them by pointer instead of holding locals.
    auto t = std::make_shared<float>(0);
    auto started = std::make_shared<bool>(false);
    return Engine::Routine().Each([this, from, to, t, started](const Engine::Time& time) {
        Fifteen* puzzle = parentPuzzle.Get();
        if (!puzzle) return Engine::Routine::Flow::End;
        if (!*started) {
            *started = true;
            // The first step only announces the move and adds no time, so the slide starts at
            // progress 0. Later steps add deltaTime * speed: a speed of 2 takes about half a
            // second.
            puzzle->TileMovementInitiated(*this);
        } else {
            float speed = puzzle->tileMovementSpeed;
            // A speed that never arrives would leave the puzzle sliding for good.
            if (speed > 0 && std::isfinite(speed))
                *t += time.deltaTime * speed;
            else
                *t = 2;
            if (*t > 1) {
                // Sets the exact destination, whatever the curve gives at its end, and does so
                // before the puzzle hears that the move is over.
                object().transform.localPosition = to;
                puzzle->TileMovementFinished();
                return Engine::Routine::Flow::End;
            }
        }
        // The clamp keeps a curve that overshoots from carrying the tile outside the line between
        // its two cells.
        float k = std::clamp(puzzle->tileMovementProgression.Evaluate(*t), 0.0f, 1.0f);
        object().transform.localPosition = Lerp(from, to, k);
        return Engine::Routine::Flow::Wait;
    });
}

void Tile::LocalMovementImmediate(Vector3 destination) {
    object().transform.localPosition = destination;
}

Engine::Routine Tile::ScaleIn() {
    auto t = std::make_shared<float>(0);
    auto started = std::make_shared<bool>(false);
    return Engine::Routine().Each([this, t, started](const Engine::Time& time) {
        if (!*started) {
            *started = true;
            object().transform.localScale = {0, 0, 0};
            return Engine::Routine::Flow::Wait;
        }
        *t += time.deltaTime * 5;
        if (*t > 1) {
            object().transform.localScale = {1, 1, 1};
            return Engine::Routine::Flow::End;
        }
        float k = GrowCurve().Evaluate(*t);
        object().transform.localScale = {k, k, k};
        return Engine::Routine::Flow::Wait;
    });
}

bool Tile::IsNeighbouringTile(Cell p) const {
    int n = TilesPerSide();
    // A cell off the board is refused first. Without a parent puzzle n is 0, so no cell passes.
    if (p.x < 0 || p.y < 0 || p.x >= n || p.y >= n) return false;
    int dx = std::abs(p.x - CurrentPuzzlePos.x);
    int dy = std::abs(p.y - CurrentPuzzlePos.y);
    return (dx == 1 && dy == 0) || (dy == 1 && dx == 0);
}

void Tile::EnableCollider() {
    if (Engine::BoxCollider2D* box = col.Get()) box->enabled = true;
}

void Tile::DisableCollider() {
    if (Engine::BoxCollider2D* box = col.Get()) box->enabled = false;
}

void Tile::DestroySelf() {
    StopAllRoutines();
    world().Destroy(object());
}

// Gives the centre of the cell. Rows count downwards from yMax: with xMin -4, yMax 4 and tiles of
// size 2, cell (1, 2) lies at (-1, -1).
Vector3 Tile::GetTilePos(const Rect& bounds, Cell cell, float tileSize) {
    return {bounds.xMin() + static_cast<float>(cell.x) * tileSize + tileSize / 2,
            bounds.yMax() - static_cast<float>(cell.y) * tileSize - tileSize / 2, 0};
}

Cell Tile::GetTilePuzzlePosFromStateArray(const std::vector<int>& state, int n, int value) {
    // Index 6 with n = 4 is cell (2, 1). A value that is not in the array leaves i at its size, so
    // 16 entries give (0, 4), a row below the board.
    size_t i = 0;
    while (i < state.size() && state[i] != value) ++i;
    if (n <= 0) return {};
    return {static_cast<int>(i) % n, static_cast<int>(i) / n};
}

}  // namespace Game::MicroGame::Fifteen
