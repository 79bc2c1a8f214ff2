// SafeFrame: fits the 16 x 9 design frame into the main camera's view, keeping
// its proportions. It computes one uniform ScaleRatio that screens apply to
// themselves, the fitted frame's size and anchor points, and places two strips
// (bars above and below, or left and right) over the rest of the view.
//
// There is one, reached through SI: the first keeps itself across scene loads,
// a later copy destroys its own object at creation. Values are valid from
// creation on and follow a change of the camera's dimensions (window resize,
// another screenshot size) in the next frame; an unchanged view recomputes
// nothing. Users without a safe frame fall back to ratio 1 and the 16 x 9
// frame (the Current* helpers).
//
// A strip is a sprite renderer among the safe frame's children showing a
// one-unit square whose pivot is the middle of its bottom edge: placed on the
// frame's edge, rotated so that its up points away from the frame and scaled to
// (length, thickness), it covers what lies beyond that edge.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/visual.h"

namespace Game {

class SafeFrame : public Engine::Component {
  public:
    static constexpr std::string_view kTypeName = "Game.SafeFrame";

    // The single instance of the running world (world_local.h), or null.
    static inline Engine::WorldLocal<SafeFrame*> SI;

    // Authored.
    Engine::Vector2 inputDimensions{16, 9};  // the design frame in world units
    bool showSafeFrame = true;               // editor aid: camera and frame outlines
    bool showStrips = true;                  // set again at creation

    // Computed.
    float ScaleRatio = 0;  // 0 until computed
    Engine::Vector2 CameraDimensions;
    Engine::Vector2 FrameDimensions;
    Engine::Vector2 StripDimensions;  // length along the frame's edge, thickness away from it
    std::vector<Engine::Ref<Engine::SpriteRenderer>> strip;
    Engine::Vector2 cameraDimensionsLast{0, 0};

    template <typename F>
    static void Fields(F& f) {
        f("inputDimensions", &SafeFrame::inputDimensions);
        f("showSafeFrame", &SafeFrame::showSafeFrame);
        f("showStrips", &SafeFrame::showStrips);
    }

    void Awake() override;
    void Update() override { IfCameraChangeAspectRatio(); }
    void OnDestroy() override;

    Engine::Vector2 InputDimensions() const { return inputDimensions; }

    // Anchor points relative to the frame's centre.
    Engine::Vector3 Top() const { return {0, FrameDimensions.y / 2, 0}; }
    Engine::Vector3 Bottom() const { return {0, -FrameDimensions.y / 2, 0}; }
    Engine::Vector3 Left() const { return {-FrameDimensions.x / 2, 0, 0}; }
    Engine::Vector3 Right() const { return {FrameDimensions.x / 2, 0, 0}; }
    Engine::Vector3 TopLeft() const { return {-FrameDimensions.x / 2, FrameDimensions.y / 2, 0}; }
    Engine::Vector3 TopRight() const { return {FrameDimensions.x / 2, FrameDimensions.y / 2, 0}; }
    Engine::Vector3 BottomLeft() const {
        return {-FrameDimensions.x / 2, -FrameDimensions.y / 2, 0};
    }
    Engine::Vector3 BottomRight() const {
        return {FrameDimensions.x / 2, -FrameDimensions.y / 2, 0};
    }

    // Registers the first instance and keeps it; a later copy destroys its
    // object and answers false.
    bool DetectSingleton();
    // From the main camera (without one, the design view the renderer falls
    // back to) and the display's aspect.
    void CalculateCameraDimensions();
    // The view is narrower than the design frame: fitted by its width.
    bool CameraIsWider() const;
    void RecalculateDimensions();
    void RelocateStrips();
    void IfCameraChangeAspectRatio();

    // Scales a screen-like object to the frame's ScaleRatio (z 0); without a
    // safe frame it is left as it is.
    static void Fit(Engine::Object& object) {
        if (SI) object.transform.localScale = {SI->ScaleRatio, SI->ScaleRatio, 0};
    }

    // For users that work without a safe frame too.
    static float CurrentScaleRatio() { return SI ? SI->ScaleRatio : 1.0f; }
    static Engine::Vector2 CurrentInputDimensions() {
        return SI ? SI->inputDimensions : Engine::Vector2{16, 9};
    }
    static Engine::Vector2 CurrentFrameDimensions() {
        return SI ? SI->FrameDimensions : Engine::Vector2{16, 9};
    }
};

}  // namespace Game
