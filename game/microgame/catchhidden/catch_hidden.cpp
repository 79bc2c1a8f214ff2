#include "game/microgame/catchhidden/catch_hidden.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/camera.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/input/input.h"
#include "engine/physics2d/physics2d.h"
#include "game/services/speaker.h"

namespace Game::MicroGame::CatchHidden {

using Engine::Vector2;

namespace {

// Farther than this from the origin (world units) no saved position can be meant.
constexpr float kFarAway = 1000;

// Returns the complaint as text, empty when the position is usable. Finiteness is tested first
// because a NaN compares false with everything and would slip through the distance test. A
// coordinate of exactly 1000 still passes.
std::string PositionProblem(const char* name, const Vector2Record& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return std::string("'") + name + "' is not finite";
    if (std::fabs(p.x) > kFarAway || std::fabs(p.y) > kFarAway)
        return std::string("'") + name + "' lies too far away";
    return {};
}

template <typename C>
void Enable(C* c, bool on) {
    if (c) c->enabled = on;
}

bool IsCircle(const Engine::Collider2D& c) {
    return dynamic_cast<const Engine::CircleCollider2D*>(&c);
}

}  // namespace

std::string StateProblem(const StateCustom& state) {
    // Undefined is never saved: a game is Initialised from its creation on, and
    // an Undefined one under a started target could not be played again.
    std::string problem = ModeProblem(state.mode, Mode::Initialised, Mode::Finished);
    if (problem.empty()) problem = PositionProblem("positionHandler", state.positionHandler);
    if (problem.empty()) problem = PositionProblem("positionHideout", state.positionHideout);
    return problem;
}

// ---- the parts

void AreaHideout::Awake() {
    if (auto* r = GetComponent<Engine::SpriteRenderer>()) r->enabled = false;
}

Engine::SpriteRenderer* Area::Renderer() const { return GetComponent<Engine::SpriteRenderer>(); }
Engine::PolygonCollider2D* Area::Polygon() const {
    return GetComponent<Engine::PolygonCollider2D>();
}

// Rebuilds the marker list from nothing, so a second call does not enter a marker twice. The
// pointer to the game is not owned.
void Area::Init(CatchHidden& game) {
    catchHidden = &game;
    hideout.clear();
    for (AreaHideout* h : object().GetComponentsInChildren<AreaHideout>(true))
        hideout.emplace_back(h);
    if (hideout.empty())
        Engine::Log::Warning("CatchHidden '{0}' Area contains no HideoutArea", game.TargetName());
}

Vector2 Area::GetRandomAreaHideoutPosition() const {
    std::vector<const AreaHideout*> spots;
    for (auto& h : hideout)
        if (h) spots.push_back(h.Get());
    if (spots.empty()) return {};
    const AreaHideout* spot =
        spots[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(spots.size())))];
    Engine::Vector3 p = spot->object().WorldPosition();
    return {p.x, p.y};
}

float Area::RandomStep() const {
    float step = catchHidden ? catchHidden->shakeStep : 0.0f;
    return Engine::Random::Value() > 0.5f ? step : -step;
}

// A random walk held inside shakeRange around local (0, 0): at x = 0.1 with a range of 0.1, a step
// of +0.01 gives 0.11 and is cut back to 0.1. The absolute values keep the lower bound below the
// upper one when a range is negative, as std::clamp requires.
void Area::Shake() {
    Vector2 range = catchHidden ? catchHidden->shakeRange : Vector2();
    position.x = std::clamp(position.x + RandomStep(), -std::fabs(range.x), std::fabs(range.x));
    position.y = std::clamp(position.y + RandomStep(), -std::fabs(range.y), std::fabs(range.y));
    Engine::Vector3& local = object().transform.localPosition;
    local.x = position.x;
    local.y = position.y;
}

// Clears the stored offset along with the transform; were it kept, the next Shake would jump back
// to where the last one ended.
void Area::ResetPosition() {
    position = {};
    Engine::Vector3& local = object().transform.localPosition;
    local.x = 0;
    local.y = 0;
}

// The handler carries a polygon as well as a circle. Counting the circle alone keeps the flag from
// being cleared by the polygon leaving while the circle is still inside.
void Area::OnTriggerEnter(Engine::Collider2D& other) {
    if (IsCircle(other) && other.object().GetComponent<Handler>()) HandlerInArea = true;
}

void Area::OnTriggerExit(Engine::Collider2D& other) {
    if (IsCircle(other) && other.object().GetComponent<Handler>()) HandlerInArea = false;
}

Engine::SpriteRenderer* Handler::Renderer() const { return GetComponent<Engine::SpriteRenderer>(); }
Engine::CircleCollider2D* Handler::Circle() const {
    return GetComponent<Engine::CircleCollider2D>();
}
Engine::PolygonCollider2D* Handler::Polygon() const {
    return GetComponent<Engine::PolygonCollider2D>();
}

Vector2 Handler::Current() const {
    Engine::Vector3 p = object().WorldPosition();
    return {p.x, p.y};
}

// Takes world units and sets world z to 0. With left 8 and right -8 the handler may still move
// from -8 to 8. It can stop short of the requested point, so Current() tells its real place.
void Handler::SetPosition(Vector2 p) {
    if (catchHidden) {
        const Boundary& b = catchHidden->handlerBoundary;
        // A boundary authored upside down still holds the handler, never throws it out.
        p.x = std::clamp(p.x, std::min(b.left, b.right), std::max(b.left, b.right));
        p.y = std::clamp(p.y, std::min(b.bottom, b.top), std::max(b.bottom, b.top));
    }
    object().SetWorldPosition({p.x, p.y, 0});
}

Engine::SpriteRenderer* Hideout::Renderer() const { return GetComponent<Engine::SpriteRenderer>(); }
Engine::CircleCollider2D* Hideout::Circle() const {
    return GetComponent<Engine::CircleCollider2D>();
}
Engine::PolygonCollider2D* Hideout::Polygon() const {
    return GetComponent<Engine::PolygonCollider2D>();
}

void Hideout::OnTriggerEnter(Engine::Collider2D& other) {
    // Any circle counts, not only the handler's; polygons never do.
    if (catchHidden && catchHidden->HandlerDragging && IsCircle(other))
        catchHidden->ChangeMode(Mode::Solved);
}

// ---- the game

void CatchHidden::Awake() {
    userInput = std::make_unique<UserInput>(world());
    ModeGame::Awake();
}

void CatchHidden::InitParts() {
    handler = object().GetComponentInChildren<Handler>(true);
    area = object().GetComponentInChildren<Area>(true);
    hideout = object().GetComponentInChildren<Hideout>(true);
    if (handler) handler->Init(*this);
    if (area) area->Init(*this);
    if (hideout) hideout->Init(*this);
    if (!handler || !area || !hideout)
        Engine::Log::Warning("CatchHidden '{0}' lacks its {1}; it cannot be played", TargetName(),
                             !handler ? "Handler"
                             : !area  ? "Area"
                                      : "Hideout");
    if (handler)
        if (auto* r = handler->Renderer()) r->sprite = handlerOut;
}

void CatchHidden::EnterMode(Mode mode) {
    switch (mode) {
        case Mode::Initialised:
            if (area) stateCustom.positionHideout = area->GetRandomAreaHideoutPosition();
            break;
        case Mode::Gameplay:
            EnterGameplay();
            break;
        case Mode::Solved:
            if (area) area->ResetPosition();
            if (Speaker* s = TheSpeaker()) {
                s->Stop(Type::Mix::MicroGame);
                s->PlayOneShot(Type::Mix::MicroGame, soundSolved);
            }
            break;
        default:
            break;
    }
}

void CatchHidden::RepeatMode(Mode mode) {
    // A game restored in play rustles again.
    if (mode == Mode::Gameplay) StartRustle();
}

// Puts the handler under the pointer, within its boundary, and the hideout on the recorded spot.
// The frame number lets HandleUserInputByGameMode skip the press that led here.
void CatchHidden::EnterGameplay() {
    gameplayFrame_ = world().time.frameCount;
    if (handler) handler->SetPosition(PointerWorld());
    if (hideout) {
        Engine::Vector3& local = hideout->object().transform.localPosition;
        local.x = stateCustom.positionHideout.x;
        local.y = stateCustom.positionHideout.y;
    }
    StartRustle();
}

// The remembered volume must be reset with the sound. Left at 1, it would make Rustle(1) return
// early, and the new sound would get no fade.
void CatchHidden::StartRustle() {
    rustleVolume_ = 0;
    if (Speaker* s = TheSpeaker()) s->Play(Type::Mix::MicroGame, soundArea, true, 0, 1);
}

void CatchHidden::Rustle(float volume) {
    // A fade is asked for only when the wanted volume changes: asked again every
    // frame, each new fade would start over from where the last one got, and
    // the rustle would never quite fall silent.
    if (volume == rustleVolume_) return;
    rustleVolume_ = volume;
    if (Speaker* s = TheSpeaker()) s->Volume(Type::Mix::MicroGame, volume, 0.3f);
}

Vector2 CatchHidden::PointerWorld() const {
    const Engine::Input& in = world().input;
    Vector2 pixels = in.mousePosition();
    if (userInput && userInput->IsMobile() && in.touchCount() > 0) pixels = in.GetTouch(0).position;
    return Engine::ScreenToWorld(world(), pixels);
}

// Derives everything from the mode, so repeating it does no harm. During Gameplay the hideout has
// its circle enabled but no picture, so it can be found unseen; once Solved, picture and polygon
// are on and the circle is off.
void CatchHidden::RefreshPartsVisibleAndInteractive() {
    Mode m = stateCustom.mode;
    bool play = m == Mode::Gameplay, solved = m == Mode::Solved;
    if (handler) {
        Enable(handler->Renderer(), play);
        Enable(handler->Polygon(), play);
        Enable(handler->Circle(), play);
    }
    if (hideout) {
        Enable(hideout->Renderer(), solved);
        Enable(hideout->Polygon(), solved);
        Enable(hideout->Circle(), play);
    }
    if (area) Enable(area->Renderer(), true);
}

void CatchHidden::Update() { HandleUserInputByGameMode(); }

void CatchHidden::HandleUserInputByGameMode() {
    if (!userInput) return;
    if (stateCustom.mode == Mode::Solved) {
        if (hideout && userInput->Press(hideout->object())) {
            // Finished first: the screen records its state as the Finish command
            // runs, and a game recorded as still solved would wait for a second tap.
            ChangeMode(Mode::Finished);
            Step(true);
        }
        return;
    }
    if (stateCustom.mode != Mode::Gameplay || !handler) return;
    // The press that started the game is not a grab of the handler that
    // appeared under it.
    if (world().time.frameCount == gameplayFrame_) return;
    HandlerDragging = UserInputDetection();
    float volume = 0;
    bool inArea = area && area->HandlerInArea;
    // Last changes on a shake only, so a handler held still inside the area compares equal on the
    // next frame, the wanted volume stays 0 and the rustle fades out.
    if (HandlerDragging && !(handler->Current() == handler->Last) && inArea) {
        area->Shake();
        handler->Last = handler->Current();
        volume = 1;
    }
    Rustle(volume);
    if (auto* r = handler->Renderer()) r->sprite = inArea ? handlerIn : handlerOut;
}

// Needs userInput and handler to be set, which its caller has checked. A drag past the boundary
// still returns true, although SetPosition stops the handler at the edge.
bool CatchHidden::UserInputDetection() {
    Vector2 coordinates = handler->Current();
    if (userInput->Press(handler->object()))
        if (Speaker* s = TheSpeaker()) s->PlayOneShot(Type::Mix::MicroGame, soundGrab);
    if (userInput->Drag(handler->object(), coordinates)) {
        handler->SetPosition(coordinates);
        return true;
    }
    return false;
}

void CatchHidden::RecordParts() {
    if (hideout)
        stateCustom.positionHideout = Vector2Record(hideout->object().transform.localPosition);
    if (handler)
        stateCustom.positionHandler = Vector2Record(handler->object().transform.localPosition);
}

std::string CatchHidden::RestoreProblem(const StateCustom& record) const {
    return StateProblem(record);
}

void CatchHidden::ApplyState() {
    if (hideout) {
        Engine::Vector3& local = hideout->object().transform.localPosition;
        local.x = stateCustom.positionHideout.x;
        local.y = stateCustom.positionHideout.y;
    }
    if (handler) {
        Engine::Vector3& local = handler->object().transform.localPosition;
        local.x = stateCustom.positionHandler.x;
        local.y = stateCustom.positionHandler.y;
    }
}

void Register() {
    auto& r = Engine::Registry::Instance();
    r.Register<CatchHidden>();
    r.Register<Area>();
    r.Register<AreaHideout>();
    r.Register<Handler>();
    r.Register<Hideout>();
}

}  // namespace Game::MicroGame::CatchHidden
