#include "engine/register.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/camera.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/physics2d/physics2d.h"
#include "engine/ui/ui.h"

namespace Engine {

void RegisterEngineTypes() {
    auto& r = Registry::Instance();
    r.Register<Camera>();
    r.Register<SpriteRenderer>();
    r.Register<QuadMesh>();
    r.Register<TextMesh>();
    r.Register<AudioSource>();
    r.Register<BoxCollider2D>();
    r.Register<CircleCollider2D>();
    r.Register<PolygonCollider2D>();
    r.Register<AudioClip>();
    r.Register<Texture>();
    r.Register<Sprite>();
    r.Register<Font>();
    r.Register<Animator>();
    r.Register<AnimationClip>();
    r.Register<AnimatorController>();
    r.Register<UiRect>();
    r.Register<UiImage>();
    r.Register<UiText>();
    r.Register<UiButton>();
    r.Register<UiInputField>();
}

}  // namespace Engine
