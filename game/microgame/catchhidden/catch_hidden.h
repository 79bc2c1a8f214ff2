// CatchHidden: something is hidden at one of several spots of an area (a bush,
// a heap). The player drags a handler (a hand, a rake) over the area, which
// shakes and rustles while the handler moves inside it; when the dragged
// handler touches the invisible hiding place the hidden thing shows, and a
// tap on it ends the game with success.
//
// The parts are found among the game's children: a Handler (sprite, polygon
// and circle collider), a Hideout (sprite, polygon collider, trigger circle)
// and an Area (sprite, trigger polygon) with AreaHideout markers beneath it.
// The spot is drawn once, as a marker's world position, and applied as the
// hideout's local position: keep the hideout's parent at the world origin,
// unscaled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "game/microgame/mode_game.h"
#include "game/module/corridor.h"
#include "game/services/user_input.h"

namespace Engine {
class AudioClip;
class CircleCollider2D;
class Collider2D;
class PolygonCollider2D;
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Game::MicroGame::CatchHidden {

enum class Mode : int32_t {
    Undefined = 0,
    Initialised = 1,
    Gameplay = 2,
    Solved = 3,
    Finished = 4
};

struct StateCustom {
    Mode mode = Mode::Undefined;
    Vector2Record positionHandler;  // the handler's local position
    Vector2Record positionHideout;  // the hiding place's position

    template <typename F>
    static void Fields(F& f) {
        f("mode", &StateCustom::mode);
        f("positionHandler", &StateCustom::positionHandler);
        f("positionHideout", &StateCustom::positionHideout);
    }
};

// What a stored record holds that the game cannot use, or an empty text.
std::string StateProblem(const StateCustom& state);

class CatchHidden;

// A candidate hiding spot. Its picture helps authoring only and is switched off
// when the spot is created.
class AreaHideout : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.CatchHidden.AreaHideout";
    float radius = 0.2f;

    template <typename F>
    static void Fields(F& f) {
        f("radius", &AreaHideout::radius);
    }
    void Awake() override;
};

class Area : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.CatchHidden.Area";

    CatchHidden* catchHidden = nullptr;
    std::vector<Engine::Ref<AreaHideout>> hideout;
    Engine::Vector2 position;  // the shake offset (local position)
    bool HandlerInArea = false;

    Engine::SpriteRenderer* Renderer() const;
    Engine::PolygonCollider2D* Polygon() const;

    void Init(CatchHidden& game);
    // The world position of one marker drawn at random; (0, 0) without markers.
    Engine::Vector2 GetRandomAreaHideoutPosition() const;
    void Shake();
    void ResetPosition();
    float RandomStep() const;

    void OnTriggerEnter(Engine::Collider2D& other) override;
    void OnTriggerExit(Engine::Collider2D& other) override;
};

class Handler : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.CatchHidden.Handler";

    CatchHidden* catchHidden = nullptr;
    Engine::Vector2 Last;  // the world position at the last shake

    Engine::SpriteRenderer* Renderer() const;
    Engine::CircleCollider2D* Circle() const;
    Engine::PolygonCollider2D* Polygon() const;
    Engine::Vector2 Current() const;
    void Current(Engine::Vector2 position) { SetPosition(position); }

    void Init(CatchHidden& game) { catchHidden = &game; }
    // Clamped into the game's handlerBoundary (world units).
    void SetPosition(Engine::Vector2 position);
};

class Hideout : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.CatchHidden.Hideout";

    CatchHidden* catchHidden = nullptr;

    Engine::SpriteRenderer* Renderer() const;
    Engine::CircleCollider2D* Circle() const;
    Engine::PolygonCollider2D* Polygon() const;

    void Init(CatchHidden& game) { catchHidden = &game; }
    void OnTriggerEnter(Engine::Collider2D& other) override;
};

class CatchHidden : public ModeGame<Mode, StateCustom, Start::OnPlay> {
  public:
    static constexpr std::string_view kTypeName = "Game.MicroGame.CatchHidden.CatchHidden";

    float shakeStep = 0.01f;
    Engine::Vector2 shakeRange{0.1f, 0.1f};
    Boundary handlerBoundary{-8, 8, 4.5f, -4.5f};
    const Engine::Sprite* handlerOut = nullptr;
    const Engine::Sprite* handlerIn = nullptr;
    const Engine::AudioClip* soundGrab = nullptr;
    const Engine::AudioClip* soundArea = nullptr;
    const Engine::AudioClip* soundSolved = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("shakeStep", &CatchHidden::shakeStep);
        f("shakeRange", &CatchHidden::shakeRange);
        f("handlerBoundary", &CatchHidden::handlerBoundary);
        f("handlerOut", &CatchHidden::handlerOut);
        f("handlerIn", &CatchHidden::handlerIn);
        f("soundGrab", &CatchHidden::soundGrab);
        f("soundArea", &CatchHidden::soundArea);
        f("soundSolved", &CatchHidden::soundSolved);
    }

    bool HandlerDragging = false;
    std::unique_ptr<UserInput> userInput;
    Engine::Ref<Handler> handler;
    Engine::Ref<Hideout> hideout;
    Engine::Ref<Area> area;

    void Awake() override;
    void Update() override;

    void InitParts() override;
    void HandleUserInputByGameMode();
    void RefreshPartsVisibleAndInteractive() override;
    bool UserInputDetection();

  protected:
    void EnterMode(Mode mode) override;
    void RepeatMode(Mode mode) override;
    void RecordParts() override;
    std::string RestoreProblem(const StateCustom& record) const override;
    void ApplyState() override;

  private:
    friend class Area;
    void EnterGameplay();
    void StartRustle();
    void Rustle(float volume);
    // The pointer's world position now (the first finger on touch devices).
    Engine::Vector2 PointerWorld() const;

    float rustleVolume_ = 0;      // the volume the rustle was last asked to fade to
    int64_t gameplayFrame_ = -1;  // the frame gameplay was entered in
};

void Register();

}  // namespace Game::MicroGame::CatchHidden
