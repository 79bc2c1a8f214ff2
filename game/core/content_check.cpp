#include "game/core/content_check.h"

#include "engine/content.h"
#include "engine/log.h"
#include "game/core/config.h"

namespace Game {

int CheckSceneReferences(Engine::Content& content) {
    int problems = 0;
    auto check = [&](const Engine::Asset& asset, const std::string& field, const std::string& scene) {
        if (content.BuildIndex(scene) >= 0) return;
        Engine::Log::Warning("{0}: {1} names the scene '{2}', which is not in the build list",
                             asset.path.empty() ? asset.TextForm() : asset.path, field, scene);
        ++problems;
    };
    // The `screen` of each navigating record.
    auto commands = [&](const Engine::Asset& asset, const char* field, const auto& records, auto navigate) {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].command == navigate)
                check(asset, Engine::Format("{0}[{1}].screen", field, i), records[i].screen);
    };
    constexpr auto local = Type::CommandLocal::Navigate;
    constexpr auto special = Type::CommandSpecial::Navigate;
    Engine::AssetStore& assets = content.assets();
    for (const std::string& name : assets.Names()) {
        const Engine::Asset* asset = assets.Find(name);
        if (auto* level = dynamic_cast<const Data::ConfigLevel*>(asset))
            check(*level, "start", level->start);
        else if (auto* target = dynamic_cast<const Data::ConfigTarget*>(asset))
            commands(*target, "commandLocal", target->commandLocal, local);
        else if (auto* screen = dynamic_cast<const Data::ConfigScreen*>(asset))
            commands(*screen, "commandLocal", screen->commandLocal, local);
        else if (auto* item = dynamic_cast<const Data::ConfigCollectible*>(asset))
            commands(*item, "commandSpecial", item->commandSpecial, special);
        else if (auto* waypoint = dynamic_cast<const Data::ConfigWaypoint*>(asset))
            commands(*waypoint, "commandSpecial", waypoint->commandSpecial, special);
    }
    return problems;
}

}  // namespace Game
