// Configuration records: what designers author for levels, screens, targets,
// items, waypoints, the character, the inventory, buttons and modules.
//
// Each is an asset (a JSON file under content/assets/) and only read at run
// time. Fields are listed in declaration order with the defaults a fresh record
// gets; every record but ConfigInventory begins with `name`, which must equal
// the asset's own name.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animation_assets.h"
#include "engine/core/asset.h"
#include "engine/base/math.h"
#include "game/core/commands.h"
#include "game/data/types.h"

namespace Game {

// A pair of limits: a corridor's walkable stretch, or a range a value is drawn
// from uniformly where it is used.
struct Interval {
    float min = 0;
    float max = 0;

    Interval() = default;
    Interval(float minimum, float maximum) : min(minimum), max(maximum) {}

    template <typename F>
    static void Fields(F& f) {
        f("min", &Interval::min);
        f("max", &Interval::max);
    }
};

}  // namespace Game

namespace Game::Data {

using Engine::AudioClip;
using Engine::Sprite;
using Engine::Vector2;

class ConfigCollectible : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigCollectible";
    std::string name;
    const Sprite* sprite = nullptr;
    const ConfigCollectible* accept = nullptr;
    const ConfigCollectible* create = nullptr;
    // The spelling of the name is the established one; content and logs use it.
    bool cloaseInventoryAfterApply = true;
    std::vector<CommandSpecial> commandSpecial;
    const AudioClip* soundGrab = nullptr;
    const AudioClip* soundApply = nullptr;
    const AudioClip* soundMerge = nullptr;
    const AudioClip* soundReturn = nullptr;
    std::vector<const AudioClip*> voiceGrab;
    const AudioClip* voiceApply = nullptr;
    std::vector<const AudioClip*> voiceMerge;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigCollectible::name);
        f("sprite", &ConfigCollectible::sprite);
        f("accept", &ConfigCollectible::accept);
        f("create", &ConfigCollectible::create);
        f("cloaseInventoryAfterApply", &ConfigCollectible::cloaseInventoryAfterApply);
        f("commandSpecial", &ConfigCollectible::commandSpecial);
        f("soundGrab", &ConfigCollectible::soundGrab);
        f("soundApply", &ConfigCollectible::soundApply);
        f("soundMerge", &ConfigCollectible::soundMerge);
        f("soundReturn", &ConfigCollectible::soundReturn);
        f("voiceGrab", &ConfigCollectible::voiceGrab);
        f("voiceApply", &ConfigCollectible::voiceApply);
        f("voiceMerge", &ConfigCollectible::voiceMerge);
    }
};

class ConfigLevel : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigLevel";
    std::string name;
    std::string start;  // scene name of the level's first screen
    Vector2 coordinatesCharacter;
    Type::Direction directionCharacter = Type::Direction::None;
    std::vector<const ConfigCollectible*> collectibles;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigLevel::name);
        f("start", &ConfigLevel::start);
        f("coordinatesCharacter", &ConfigLevel::coordinatesCharacter);
        f("directionCharacter", &ConfigLevel::directionCharacter);
        f("collectibles", &ConfigLevel::collectibles);
    }
};

class ConfigScreen : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigScreen";
    std::string name;
    Type::Screen screen = Type::Screen::Place;
    Vector2 dimensions{16, 9};
    bool ButtonBack = true;
    bool Inventory = true;
    bool addViewToHistory = true;
    float transitionOutDuration = 0.5f;
    float transitionInDuration = 0.5f;
    float transitionInDurationLevel = 0.5f;
    float transitionInDelayLevel = 0;
    std::vector<ConditionScreen> conditionScreen;
    std::vector<CommandLocal> commandLocal;
    std::vector<CommandRemote> commandRemote;
    const AudioClip* soundAmbience = nullptr;
    const AudioClip* soundMusic = nullptr;
    const AudioClip* voiceEnter = nullptr;
    const AudioClip* soundFx = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigScreen::name);
        f("screen", &ConfigScreen::screen);
        f("dimensions", &ConfigScreen::dimensions);
        f("ButtonBack", &ConfigScreen::ButtonBack);
        f("Inventory", &ConfigScreen::Inventory);
        f("addViewToHistory", &ConfigScreen::addViewToHistory);
        f("transitionOutDuration", &ConfigScreen::transitionOutDuration);
        f("transitionInDuration", &ConfigScreen::transitionInDuration);
        f("transitionInDurationLevel", &ConfigScreen::transitionInDurationLevel);
        f("transitionInDelayLevel", &ConfigScreen::transitionInDelayLevel);
        f("conditionScreen", &ConfigScreen::conditionScreen);
        f("commandLocal", &ConfigScreen::commandLocal);
        f("commandRemote", &ConfigScreen::commandRemote);
        f("soundAmbience", &ConfigScreen::soundAmbience);
        f("soundMusic", &ConfigScreen::soundMusic);
        f("voiceEnter", &ConfigScreen::voiceEnter);
        f("soundFx", &ConfigScreen::soundFx);
    }
};

class ConfigTarget : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigTarget";
    std::string name;
    Type::Trigger trigger = Type::Trigger::Press;
    const ConfigCollectible* accept = nullptr;
    bool useTeleport = false;
    Vector2 coordinatesTeleport;
    bool allowTurnBack = true;
    std::vector<CommandLocal> commandLocal;
    std::vector<CommandRemote> commandRemote;
    std::vector<const AudioClip*> voiceStep;
    std::vector<const AudioClip*> soundStep;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigTarget::name);
        f("trigger", &ConfigTarget::trigger);
        f("accept", &ConfigTarget::accept);
        f("useTeleport", &ConfigTarget::useTeleport);
        f("coordinatesTeleport", &ConfigTarget::coordinatesTeleport);
        f("allowTurnBack", &ConfigTarget::allowTurnBack);
        f("commandLocal", &ConfigTarget::commandLocal);
        f("commandRemote", &ConfigTarget::commandRemote);
        f("voiceStep", &ConfigTarget::voiceStep);
        f("soundStep", &ConfigTarget::soundStep);
    }
};

class ConfigWaypoint : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigWaypoint";
    std::string name;
    std::vector<CommandSpecial> commandSpecial;
    Vector2 coordinatesPuppet;
    Type::Direction directionPuppet = Type::Direction::None;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigWaypoint::name);
        f("commandSpecial", &ConfigWaypoint::commandSpecial);
        f("coordinatesPuppet", &ConfigWaypoint::coordinatesPuppet);
        f("directionPuppet", &ConfigWaypoint::directionPuppet);
    }
};

class ConfigPuppet : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigPuppet";
    std::string name;
    float speed = 0;  // seconds per world unit of horizontal walking
    float size = 1;
    const Sprite* placeholder = nullptr;
    const Engine::AnimatorController* puppet = nullptr;
    // The spelling of the name is the established one; content and logs use it.
    Interval intarvalIdle;
    std::vector<const AudioClip*> soundWalk;
    std::vector<const AudioClip*> voiceIdle;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigPuppet::name);
        f("speed", &ConfigPuppet::speed);
        f("size", &ConfigPuppet::size);
        f("placeholder", &ConfigPuppet::placeholder);
        f("puppet", &ConfigPuppet::puppet);
        f("intarvalIdle", &ConfigPuppet::intarvalIdle);
        f("soundWalk", &ConfigPuppet::soundWalk);
        f("voiceIdle", &ConfigPuppet::voiceIdle);
    }
};

class ConfigCorridor : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigCorridor";
    std::string name;
    Type::Mode mode = Type::Mode::Once;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigCorridor::name);
        f("mode", &ConfigCorridor::mode);
    }
};

class ConfigInventory : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigInventory";
    std::string collectibleInventory;  // template instanced into a slot per held item
    const Sprite* buttonOpen = nullptr;
    const Sprite* buttonOpenRollover = nullptr;
    const Sprite* buttonClose = nullptr;
    const Sprite* buttonCloseRollover = nullptr;
    const Sprite* slot = nullptr;
    // Unlike a sprite's tint, a colour left out of the asset is zero (clear).
    Engine::Color slotDefaultColor{0, 0, 0, 0};
    Engine::Color slotHighlightColor{0, 0, 0, 0};
    float highlightDuration = 0;
    Vector2 containerVisible;
    Vector2 containerInvisible;
    Vector2 inventoryVisible;
    Vector2 inventoryInvisible;
    const AudioClip* soundButton = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("collectibleInventory", &ConfigInventory::collectibleInventory);
        f("buttonOpen", &ConfigInventory::buttonOpen);
        f("buttonOpenRollover", &ConfigInventory::buttonOpenRollover);
        f("buttonClose", &ConfigInventory::buttonClose);
        f("buttonCloseRollover", &ConfigInventory::buttonCloseRollover);
        f("slot", &ConfigInventory::slot);
        f("slotDefaultColor", &ConfigInventory::slotDefaultColor);
        f("slotHighlightColor", &ConfigInventory::slotHighlightColor);
        f("highlightDuration", &ConfigInventory::highlightDuration);
        f("containerVisible", &ConfigInventory::containerVisible);
        f("containerInvisible", &ConfigInventory::containerInvisible);
        f("inventoryVisible", &ConfigInventory::inventoryVisible);
        f("inventoryInvisible", &ConfigInventory::inventoryInvisible);
        f("soundButton", &ConfigInventory::soundButton);
    }
};

class ConfigButtonDashboard : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigButtonDashboard";
    std::string name;
    const Sprite* imageDefault = nullptr;
    const Sprite* imageRollover = nullptr;
    const AudioClip* soundButton = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigButtonDashboard::name);
        f("imageDefault", &ConfigButtonDashboard::imageDefault);
        f("imageRollover", &ConfigButtonDashboard::imageRollover);
        f("soundButton", &ConfigButtonDashboard::soundButton);
    }
};

// ---- module configurations

class ConfigAnimationChanger : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigAnimationChanger";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const Engine::AnimationClip*> animation;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigAnimationChanger::name);
        f("mode", &ConfigAnimationChanger::mode);
        f("animation", &ConfigAnimationChanger::animation);
    }
};

class ConfigAnimationStepper : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigAnimationStepper";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const Engine::AnimationClip*> animation;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigAnimationStepper::name);
        f("mode", &ConfigAnimationStepper::mode);
        f("animation", &ConfigAnimationStepper::animation);
    }
};

class ConfigAudioStepper : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigAudioStepper";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const AudioClip*> voice;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigAudioStepper::name);
        f("mode", &ConfigAudioStepper::mode);
        f("voice", &ConfigAudioStepper::voice);
    }
};

class ConfigImageChanger : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigImageChanger";
    std::string name;
    Type::Mode mode = Type::Mode::Once;
    std::vector<const Sprite*> image;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigImageChanger::name);
        f("mode", &ConfigImageChanger::mode);
        f("image", &ConfigImageChanger::image);
    }
};

class ConfigRemoteStepReceiver : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigRemoteStepReceiver";
    std::string name;
    int32_t steps = 0;
    std::vector<const Sprite*> image;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigRemoteStepReceiver::name);
        f("steps", &ConfigRemoteStepReceiver::steps);
        f("image", &ConfigRemoteStepReceiver::image);
    }
};

class ConfigSimpleCommand : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigSimpleCommand";
    std::string name;
    const Sprite* image = nullptr;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigSimpleCommand::name);
        f("image", &ConfigSimpleCommand::image);
    }
};

class ConfigMicroGame : public Engine::Asset {
public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigMicroGame";
    std::string name;

    template <typename F>
    static void Fields(F& f) {
        f("name", &ConfigMicroGame::name);
    }
};

}  // namespace Game::Data
