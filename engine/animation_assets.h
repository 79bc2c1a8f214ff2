// Animation assets as the content names them: clips and controllers. The
// animation system gives them their contents; records refer to them by name.
#pragma once

#include "engine/asset.h"

namespace Engine {

class AnimationClip : public Asset {
public:
    static constexpr std::string_view kTypeName = "Engine.AnimationClip";
};

class AnimatorController : public Asset {
public:
    static constexpr std::string_view kTypeName = "Engine.AnimatorController";
};

}  // namespace Engine
