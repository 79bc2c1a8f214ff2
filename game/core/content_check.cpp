#include "game/core/content_check.h"

#include <algorithm>

#include "engine/log.h"
#include "game/core/config.h"

namespace Game {

namespace {

class SceneChecker {
public:
    explicit SceneChecker(const std::vector<std::string>& build) : build_(build) {}

    void Check(const Engine::Asset& asset, const std::string& field, const std::string& scene) {
        if (std::find(build_.begin(), build_.end(), scene) != build_.end()) return;
        Engine::Log::Warning("{0}: {1} names the scene '{2}', which is not in the build list",
                             asset.path.empty() ? asset.TextForm() : asset.path, field, scene);
        ++problems;
    }
    template <typename Record>
    void Commands(const Engine::Asset& asset, const std::string& field, const std::vector<Record>& records,
                  auto navigate) {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].command == navigate)
                Check(asset, Engine::Format("{0}[{1}].screen", field, i), records[i].screen);
    }

    int problems = 0;

private:
    const std::vector<std::string>& build_;
};

}  // namespace

int CheckSceneReferences(Engine::AssetStore& assets, const std::vector<std::string>& build) {
    SceneChecker checker(build);
    constexpr auto local = Type::CommandLocal::Navigate;
    constexpr auto special = Type::CommandSpecial::Navigate;
    for (const std::string& name : assets.Names()) {
        const Engine::Asset* asset = assets.Find(name);
        if (auto* level = dynamic_cast<const Data::ConfigLevel*>(asset))
            checker.Check(*level, "start", level->start);
        else if (auto* target = dynamic_cast<const Data::ConfigTarget*>(asset))
            checker.Commands(*target, "commandLocal", target->commandLocal, local);
        else if (auto* screen = dynamic_cast<const Data::ConfigScreen*>(asset))
            checker.Commands(*screen, "commandLocal", screen->commandLocal, local);
        else if (auto* item = dynamic_cast<const Data::ConfigCollectible*>(asset))
            checker.Commands(*item, "commandSpecial", item->commandSpecial, special);
        else if (auto* waypoint = dynamic_cast<const Data::ConfigWaypoint*>(asset))
            checker.Commands(*waypoint, "commandSpecial", waypoint->commandSpecial, special);
    }
    return checker.problems;
}

}  // namespace Game
