#include "apps/adventure/script/aim.h"

#include <cmath>

#include "engine/core/camera.h"
#include "engine/physics2d/physics2d.h"
#include "engine/ui/ui.h"
#include "game/services/safe_frame.h"

namespace Adventure {

Engine::Vector2 DesignToWorld(double x, double y) {
    // The safe frame scales the screen about the origin to fit views of other shapes.
    float r = Game::SafeFrame::CurrentScaleRatio();
    if (!(r > 0) || !std::isfinite(r)) r = 1;
    return {static_cast<float>(x) * r, static_cast<float>(y) * r};
}

bool AimPoint(Engine::World& world, const std::string& name, Engine::Vector2& px) {
    if (Engine::Collider2D* hit = LiveCollider(world, name)) {
        px = Engine::WorldToScreen(world, hit->Center());
        return true;
    }
    const Engine::Object* widget = LiveWidget(world, name);
    if (!widget) return false;
    Engine::UiSystem& ui = Engine::UiSystem::Of(world);
    px = Engine::WorldToScreen(world, ui.DesignToWorld(ui.RectOf(*widget)->Center()));
    return true;
}

bool OnScreen(const Engine::World& world, Engine::Vector2 px) {
    return px.x >= 0 && px.y >= 0 && px.x < world.display.width && px.y < world.display.height;
}

const Engine::Object* LiveWidget(const Engine::World& world, const std::string& name) {
    Engine::UiSystem* ui = Engine::UiSystem::Find(world);
    if (!ui) return nullptr;
    for (Engine::UiRect* r : world.FindAll<Engine::UiRect>())
        if (r->object().name == name && ui->RectOf(r->object())) return &r->object();
    return nullptr;
}

Engine::Collider2D* LiveCollider(const Engine::World& world, const std::string& name) {
    for (Engine::Collider2D* c : world.FindAll<Engine::Collider2D>())
        if (c->object().name == name && c->IsLive()) return c;
    return nullptr;
}

}  // namespace Adventure
