// SimpleCommand: a target that reports Finish each time it is stepped.
#pragma once

#include "game/module/picture_module.h"

namespace Game::Module {

class SimpleCommand : public PictureModule {
public:
    static constexpr std::string_view kTypeName = "Game.Module.SimpleCommand";

    // Only visibility and input come back; the step stays 0.
    void SetState(const Data::StateTarget& state) override { ApplyVisibility(state); }
    void Step(bool) override { Command(Type::Condition::Finish); }
};

}  // namespace Game::Module
