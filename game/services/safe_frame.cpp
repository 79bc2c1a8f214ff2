#include "game/services/safe_frame.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"

namespace Game {

using Engine::Log;

namespace {
// What the renderer shows without a usable camera: the design frame's height.
constexpr float kDesignHalfHeight = 4.5f;
}  // namespace

bool SafeFrame::DetectSingleton() {
    if (!SI) SI = this;
    if (SI == this) {
        world().KeepAcrossLoads(object());
        return true;
    }
    world().Destroy(object());
    return false;
}

void SafeFrame::Awake() {
    if (!DetectSingleton()) return;
    strip.clear();
    for (Engine::SpriteRenderer* r : object().GetComponentsInChildren<Engine::SpriteRenderer>(true))
        if (&r->object() != &object()) strip.emplace_back(r);
    if (strip.size() < 2)
        Log::Warning(
            "SafeFrame '{0}' needs two strips (sprite renderers among its children), found {1}",
            object().name, strip.size());
    showStrips = true;
    CalculateCameraDimensions();
    RecalculateDimensions();
    RelocateStrips();
}

void SafeFrame::OnDestroy() {
    if (SI == this) SI = nullptr;
}

void SafeFrame::IfCameraChangeAspectRatio() {
    if (SI != this) return;  // a copy on its way out
    CalculateCameraDimensions();
    if (CameraDimensions == cameraDimensionsLast) return;
    cameraDimensionsLast = CameraDimensions;
    RecalculateDimensions();
    RelocateStrips();
}

void SafeFrame::CalculateCameraDimensions() {
    const Engine::Camera* camera = Engine::Camera::Main(world());
    float size = camera ? camera->orthographicSize : kDesignHalfHeight;
    // The renderer draws a broken size as the design height; so do the strips.
    if (!(size > 0) || !std::isfinite(size)) size = kDesignHalfHeight;
    float aspect = world().display.aspect();
    CameraDimensions = {2 * size * aspect, 2 * size};
}

bool SafeFrame::CameraIsWider() const {
    if (!(CameraDimensions.y > 0)) return false;
    return CameraDimensions.x / CameraDimensions.y < inputDimensions.x / inputDimensions.y;
}

void SafeFrame::RecalculateDimensions() {
    float cw = CameraDimensions.x, ch = CameraDimensions.y;
    float iw = inputDimensions.x, ih = inputDimensions.y;
    bool wider = CameraIsWider();
    ScaleRatio = wider ? cw / iw : ch / ih;
    FrameDimensions = {iw * ScaleRatio, ih * ScaleRatio};
    if (wider)
        StripDimensions = {cw, (ch - FrameDimensions.y) / 2};
    else
        StripDimensions = {ch, (cw - FrameDimensions.x) / 2};
}

void SafeFrame::RelocateStrips() {
    if (!(inputDimensions.x > 0) || !(inputDimensions.y > 0)) {
        Log::Warning("Wrong input dimensions {0}, {1} !", inputDimensions.x, inputDimensions.y);
        return;
    }
    float w = FrameDimensions.x, h = FrameDimensions.y;
    bool wider = CameraIsWider();
    // Each strip's up points away from the frame: outwards from the edge it sits on.
    struct Placement {
        Engine::Vector3 position;
        float rotation;
    };
    const Placement placements[2] = {
        wider ? Placement{{0, h / 2, 0}, 0} : Placement{{w / 2, 0, 0}, -90},
        wider ? Placement{{0, -h / 2, 0}, 180} : Placement{{-w / 2, 0, 0}, 90},
    };
    for (size_t i = 0; i < strip.size() && i < 2; ++i) {
        Engine::SpriteRenderer* r = strip[i].Get();
        if (!r) continue;
        Engine::Transform& t = r->object().transform;
        t.localPosition = placements[i].position;
        t.localRotation = placements[i].rotation;
        t.localScale = {StripDimensions.x, StripDimensions.y, 1};
    }
    for (auto& s : strip)
        if (Engine::SpriteRenderer* r = s.Get()) r->enabled = showStrips;
}

}  // namespace Game
