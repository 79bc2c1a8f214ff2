// The core's configuration records: what designers author for levels, screens,
// targets and items. The other records live beside what they configure
// (waypoints, the character and the inventory in game/character/, the modules'
// in game/module/, the dashboard buttons' in game/shell/, micro games' in
// game/microgame/config.h).
//
// Each is an asset (a JSON file under content/assets/) and only read at run
// time. Fields are listed in declaration order with the defaults a fresh record
// gets; every record but ConfigInventory begins with `name`, which must equal
// the asset's own name.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animation_assets.h"
#include "engine/base/math.h"
#include "engine/core/asset.h"
#include "game/core/commands.h"
#include "game/data/interval.h"
#include "game/data/types.h"

namespace Game::Data {

using Engine::AudioClip;
using Engine::Sprite;
using Engine::Vector2;

class ConfigCollectible : public Engine::Asset {
  public:
    static constexpr std::string_view kTypeName = "Game.Data.ConfigCollectible";
    std::string name;
    const Sprite* sprite = nullptr;
    // The other item this one merges with. It works only together with create:
    // CheckInventoryAssets warns when accept is set and create is null.
    const ConfigCollectible* accept = nullptr;
    // What the merge with accept yields. Set without accept it raises no warning.
    const ConfigCollectible* create = nullptr;
    // The spelling of the name is the established one; content and logs use it.
    bool cloaseInventoryAfterApply = true;
    // The scene name of a Navigate in this list is tested by CheckSceneReferences; for another
    // command the screen text is not looked at there.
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
    // Tested for each level even when empty: the scene must be in the build list, and its name
    // must contain neither "Home" nor "Game", which would start the home screen or the game again.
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
    // This member and Inventory are capitalised unlike their neighbours, and the keys in Fields
    // are spelled the same way. A key changed to lower case would no longer match assets written
    // with the capital.
    bool ButtonBack = true;
    bool Inventory = true;
    bool addViewToHistory = true;
    float transitionOutDuration = 0.5f;
    float transitionInDuration = 0.5f;
    float transitionInDurationLevel = 0.5f;
    float transitionInDelayLevel = 0;
    // Each target must sit beneath the Screen that uses this record; a condition on a target from
    // elsewhere can never hold, and CheckSceneScreens warns of it.
    std::vector<ConditionScreen> conditionScreen;
    // The subject of an Overwrite, Step or Reset must be a target beneath the same screen, matched
    // by configuration name; otherwise the command does nothing.
    std::vector<CommandLocal> commandLocal;
    // A remote record needs both a screen and a subject, or it is skipped. The subject must be a
    // target of the named screen, not of this one.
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
    // A Vector2 has no value that means "not set", so this flag, off by default, tells whether
    // coordinatesTeleport counts.
    bool useTeleport = false;
    Vector2 coordinatesTeleport;
    // Starts true here, while the member of the same name in CommandEvnelope starts false. An
    // envelope therefore carries this setting only if whoever builds it copies the value over.
    bool allowTurnBack = true;
    // Local and remote records are kept apart because they reach different places: local subjects
    // are looked up on this target's own screen, remote ones on the screen that each record names.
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

}  // namespace Game::Data
