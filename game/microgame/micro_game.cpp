#include "game/microgame/micro_game.h"

#include "engine/base/log.h"
#include "engine/physics2d/physics2d.h"
#include "game/core/screenplay.h"
#include "game/core/target.h"
#include "game/services/speaker.h"

namespace Game::MicroGame {

void MicroGame::Awake() {
    if (!config) Engine::Log::Warning("Config of MicroGame '{0}' is undefined!", object().name);
    microGame = object().GetComponentInChildren<IMicroGame>();
    // The interface pointer cannot tell whether its component still exists, so the component's
    // lifetime token is kept beside it for Game() to test.
    if (auto* component = dynamic_cast<Engine::Component*>(microGame))
        gameAlive_ = component->LifetimeToken();
}

std::string MicroGame::GetStateCustom() const {
    IMicroGame* game = Game();
    return game ? game->GetStateCustom() : std::string();
}

void MicroGame::SetState(const Data::StateTarget& state) {
    CurrentStep = state.step;
    // A restored step skips the start branch of Step, so the collider has to go off here as well.
    if (CurrentStep > 0) DisableCollider();
    if (IMicroGame* game = Game()) game->SetStateCustom(state.stateCustom.value_or(std::string()));
}

void MicroGame::AutoTrigger() {
    // Without this test, a trigger during play would reach Step at 1 and count as a win.
    if (CurrentStep == 0) Step(true);
}

void MicroGame::Step(bool successful) {
    if (CurrentStep == 1) {
        Command(successful ? Type::Condition::Finish : Type::Condition::Fail);
    } else if (CurrentStep == 0) {
        // Set before Play, so that a report made from inside Play counts as the outcome and does
        // not start the game twice.
        CurrentStep = 1;
        DisableCollider();
        if (IMicroGame* game = Game()) game->Play();
    }
}

std::string MicroGame::TargetName() const {
    if (Target* target = GetComponentInParent<Target>(); target && target->config)
        return target->config->name;
    return object().name;
}

void MicroGame::DisableCollider() {
    if (Engine::Collider2D* collider = Collider()) collider->enabled = false;
}

void MicroGameBase::Step(bool successful) {
    if (auto* host = GetComponentInParent<MicroGame>()) host->Step(successful);
}

void MicroGameBase::Back(Type::ButtonDashboard action, bool force) {
    if (auto* host = GetComponentInParent<MicroGame>()) host->Back(action, force);
}

Speaker* MicroGameBase::TheSpeaker() { return Screenplay::TheSpeaker(); }

void MicroGameBase::Speak(const Engine::AudioClip* line) {
    if (Speaker* speaker = TheSpeaker()) speaker->Play(Type::Mix::Voice, line, false, 1, 1);
}

std::string MicroGameBase::TargetName() const {
    auto* host = GetComponentInParent<MicroGame>();
    return host ? host->TargetName() : object().name;
}

bool MicroGameBase::TargetStarted() const {
    auto* host = GetComponentInParent<MicroGame>();
    return host && host->CurrentStep > 0;
}

void ButtonBase::Awake() {
    userInput = std::make_unique<UserInput>(world());
    polygonCollider2D = GetComponent<Engine::PolygonCollider2D>();
}

void ButtonBase::Update() {
    if (userInput && userInput->Press(object())) Pressed();
}

bool ColliderPart::Collider() const {
    const Engine::PolygonCollider2D* c = polygonCollider2D.Get();
    return c && c->enabled;
}

void ColliderPart::UpdateCollider(bool state) {
    if (!polygonCollider2D) polygonCollider2D = GetComponent<Engine::PolygonCollider2D>();
    if (Engine::PolygonCollider2D* c = polygonCollider2D.Get()) c->enabled = state;
}

}  // namespace Game::MicroGame
