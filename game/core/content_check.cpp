#include "game/core/content_check.h"

#include <map>
#include <string>

#include "engine/animator.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/physics2d.h"
#include "engine/world.h"
#include "game/character/puppet.h"
#include "game/character/puppeteer.h"
#include "game/character/waypoint.h"
#include "game/core/config.h"
#include "game/module/animation_changer.h"
#include "game/module/animation_stepper.h"
#include "game/core/screen.h"
#include "game/core/target.h"

namespace Game {

namespace {
// An asset as the warnings name it: its file, or its text form without one.
std::string AssetLabel(const Engine::Asset& asset) {
    return asset.path.empty() ? asset.TextForm() : asset.path;
}
}  // namespace

// Tests scene names that assets hold as plain text, which loading cannot resolve as it does asset
// references. It covers the start of each level and the navigating records of targets, screens,
// items and waypoints. Remote commands are left out because they name a ConfigScreen, not a scene.
int CheckSceneReferences(Engine::Content& content) {
    int problems = 0;
    // The tests are independent, so one name can count more than once: "HomeGame" missing from the
    // build list gives three problems, one for each word and one for the list. The word search
    // respects case and matches inside longer words, so "Homestead" is caught and "homestead" is
    // not.
    auto check = [&](const Engine::Asset& asset, const std::string& field, const std::string& scene) {
        // The Director starts the home screen or the game on any scene whose
        // name holds one of these words, screens loaded beside the game too.
        for (std::string_view word : {"Home", "Game"})
            if (scene.find(word) != std::string::npos) {
                Engine::Log::Warning(
                    "{0}: {1} names the screen '{2}', whose name contains '{3}': loading it would start the {4} again",
                    AssetLabel(asset), field, scene, word, word == "Home" ? "home screen" : "game");
                ++problems;
            }
        // A negative index means that the build list has no such scene.
        if (content.BuildIndex(scene) >= 0) return;
        Engine::Log::Warning("{0}: {1} names the scene '{2}', which is not in the build list",
                             AssetLabel(asset), field, scene);
        ++problems;
    };
    // The `screen` of each navigating record.
    auto commands = [&](const Engine::Asset& asset, const char* field, const auto& records, auto navigate) {
        // Other commands do not use the screen text, so an empty or stale value there is no
        // problem. The lambda takes any record type, with the navigate value passed in, because
        // CommandLocal and CommandSpecial have separate enums.
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].command == navigate)
                check(asset, Engine::Format("{0}[{1}].screen", field, i), records[i].screen);
    };
    constexpr auto local = Type::CommandLocal::Navigate;
    constexpr auto special = Type::CommandSpecial::Navigate;
    Engine::AssetStore& assets = content.assets();
    for (const std::string& name : assets.Names()) {
        const Engine::Asset* asset = assets.Find(name);
        // A dynamic_cast from null or from another type gives null, so assets of other kinds fall
        // through the whole chain untouched.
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

int CheckAnimationAssets(Engine::Content& content) {
    int problems = 0;
    Engine::AssetStore& assets = content.assets();
    for (const std::string& name : assets.Names()) {
        const Engine::Asset* asset = assets.Find(name);
        if (auto* clip = dynamic_cast<const Engine::AnimationClip*>(asset)) {
            problems += Engine::CheckClip(*clip);
        } else if (auto* controller = dynamic_cast<const Engine::AnimatorController*>(asset)) {
            problems += controller->Resolved().problems;
        } else if (auto* stepper = dynamic_cast<const Data::ConfigAnimationStepper*>(asset)) {
            for (size_t i = 0; i < stepper->animation.size(); ++i) {
                const Engine::AnimationClip* clip = stepper->animation[i];
                if (!clip || clip->HasEvent("Step_Ani")) continue;  // an unknown name was reported
                Engine::Log::Warning(
                    "{0}: animation[{1}] names the clip '{2}', which never calls Step_Ani: the stepper "
                    "would wait until skipped",
                    AssetLabel(*stepper), i, clip->assetName);
                ++problems;
            }
        }
    }
    return problems;
}

// Looks at two things: that the inventory's slot template exists, and that an item meant to merge
// also says what the merge creates.
int CheckInventoryAssets(Engine::Content& content) {
    int problems = 0;
    auto warn = [&](const Engine::Asset& asset, const std::string& text) {
        Engine::Log::Warning("{0}: {1}", AssetLabel(asset), text);
        ++problems;
    };
    Engine::AssetStore& assets = content.assets();
    for (const std::string& name : assets.Names()) {
        const Engine::Asset* asset = assets.Find(name);
        if (auto* bar = dynamic_cast<const Data::ConfigInventory*>(asset)) {
            // The empty name is tested first, as it would otherwise be looked up as
            // "templates/.json" and reported as a missing file instead of a missing setting.
            if (bar->collectibleInventory.empty())
                warn(*bar, "collectibleInventory names no template: the inventory could hold nothing");
            else if (!content.files().Read("templates/" + bar->collectibleInventory + ".json"))
                warn(*bar, Engine::Format("collectibleInventory names the template '{0}', which is not in the pack",
                                          bar->collectibleInventory));
        } else if (auto* item = dynamic_cast<const Data::ConfigCollectible*>(asset)) {
            // One direction only: an item with create but no accept passes. The message can read
            // accept->name because this branch has just found accept to be set.
            if (item->accept && !item->create)
                warn(*item, Engine::Format("accept names '{0}' but create names nothing: they could not merge",
                                           item->accept->name));
        }
    }
    return problems;
}

namespace {

// The clips of a module's configuration against its animator's controller.
int CheckModuleStates(const TargetBase& module, const std::vector<const Engine::AnimationClip*>& clips,
                      const std::string& where) {
    if (clips.empty()) return 0;
    auto* animator = module.object().GetComponentInChildren<Engine::Animator>(true);
    if (!animator || !animator->controller) {
        Engine::Log::Warning("{0}, field 'config': {1}", where,
                             animator ? "its animator has no controller" : "there is no Animator on it or beneath it");
        return 1;
    }
    int problems = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i] || animator->controller->StateIndex(clips[i]->assetName) >= 0) continue;
        Engine::Log::Warning("{0}, field 'config': animation[{1}] names the clip '{2}', but the controller "
                             "'{3}' of its animator has no state of that name",
                             where, i, clips[i]->assetName, animator->controller->assetName);
        ++problems;
    }
    return problems;
}

}  // namespace

int CheckSceneAnimation(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    for (auto& root : scene.roots()) {
        auto where = [&](const Engine::Component& c) {
            const Engine::TypeInfo* info = Engine::Registry::Instance().Find(std::type_index(typeid(c)));
            return Engine::Format("{0}: object '{1}', component {2}", file, c.object().Path(),
                                  info ? info->shortName : std::string(c.TypeName()));
        };
        for (auto* animator : root->GetComponentsInChildren<Engine::Animator>(true))
            problems += Engine::CheckAnimator(*animator, where(*animator));
        for (auto* changer : root->GetComponentsInChildren<Module::AnimationChanger>(true))
            if (changer->config) problems += CheckModuleStates(*changer, changer->config->animation, where(*changer));
        for (auto* stepper : root->GetComponentsInChildren<Module::AnimationStepper>(true))
            if (stepper->config) problems += CheckModuleStates(*stepper, stepper->config->animation, where(*stepper));
    }
    return problems;
}

// Checks the parts a walking character depends on: the Puppet with its animator and collider, the
// Puppeteer above it, and the waypoints that stop it.
int CheckSceneCharacter(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    auto warn = [&](const Engine::Component& c, std::string_view type, std::string_view field,
                    std::string_view problem) {
        // Problems that belong to no single field are passed with an empty field name, which the
        // message shows as field ''.
        Engine::Log::Warning("{0}: object '{1}', component {2}, field '{3}': {4}", file, c.object().Path(),
                             type, field, problem);
        ++problems;
    };
    for (auto& root : scene.roots()) {
        for (auto* puppet : root->GetComponentsInChildren<Puppet>(true)) {
            // The else keeps the second test from reading a null config. The tests after it stand
            // alone, so one bare Puppet can add up to four problems: configuration, Animator,
            // BoxCollider2D and Puppeteer.
            if (!puppet->config)
                warn(*puppet, "Puppet", "config", "the character has no configuration");
            else if (!puppet->config->puppet)
                warn(*puppet, "Puppet", "config",
                     Engine::Format("the configuration '{0}' gives no animator controller (puppet)",
                                    puppet->config->assetName));
            if (!puppet->GetComponent<Engine::Animator>())
                warn(*puppet, "Puppet", "config", "there is no Animator on its object");
            if (!puppet->GetComponent<Engine::BoxCollider2D>())
                warn(*puppet, "Puppet", "config", "there is no BoxCollider2D on its object: waypoints cannot stop it");
            if (!puppet->object().GetComponentInParent<Puppeteer>())
                warn(*puppet, "Puppet", "config", "there is no Puppeteer at or above it");
        }
        for (auto* puppeteer : root->GetComponentsInChildren<Puppeteer>(true)) {
            // Checks the same pairing from the other end: the Puppet loop finds a character with
            // no Puppeteer above it, this one finds a Puppeteer with no character beneath it.
            if (!puppeteer->object().GetComponentInChildren<Puppet>(true))
                warn(*puppeteer, "Puppeteer", "", "there is no Puppet among its children");
            if (!puppeteer->GetComponent<Screen>())
                warn(*puppeteer, "Puppeteer", "", "there is no Screen on its object");
        }
        for (auto* waypoint : root->GetComponentsInChildren<Waypoint>(true)) {
            if (!waypoint->config) warn(*waypoint, "Waypoint", "config", "the waypoint has no configuration");
            // One trigger among several colliders is enough. Only the waypoint's own object is
            // searched, the same reach that Waypoint::EnableCollider has. Whether the collider is
            // enabled is not asked, since EnableCollider changes that at run time.
            bool trigger = false;
            for (auto& c : waypoint->object().components())
                if (auto* collider = dynamic_cast<const Engine::Collider2D*>(c.get()))
                    trigger = trigger || collider->isTrigger;
            if (!trigger)
                warn(*waypoint, "Waypoint", "", "there is no trigger collider on its object: the character walks past it");
        }
    }
    return problems;
}

// Two passes for each root: targets without configuration wherever they sit, then targets that
// share a name beneath one screen.
int CheckSceneTargets(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    for (auto& root : scene.roots()) {
        for (auto* target : root->GetComponentsInChildren<Target>(true))
            if (!target->config) {
                Engine::Log::Warning("{0}: object '{1}', component Target, field 'config': the target has no "
                                     "configuration",
                                     file, target->object().Path());
                ++problems;
            }
        for (auto* screen : root->GetComponentsInChildren<Screen>(true)) {
            // Made afresh for each screen, because names need to be unique only within a screen;
            // two screens may each have a target of the same name.
            std::map<std::string, const Target*> seen;
            for (auto* target : screen->object().GetComponentsInChildren<Target>(true)) {
                // Already counted by the loop above, and it has no name to compare.
                if (!target->config) continue;
                // emplace leaves an existing entry alone, so the map keeps the first target of
                // each name. With three objects named "Door" the first is stored and two warnings
                // follow, each naming the first beside the later one.
                auto [at, fresh] = seen.emplace(target->config->name, target);
                if (fresh) continue;
                Engine::Log::Warning("{0}: objects '{1}' and '{2}' are both the target '{3}' of one screen: "
                                     "the second would be ignored",
                                     file, at->second->object().Path(), target->object().Path(),
                                     target->config->name);
                ++problems;
            }
        }
    }
    return problems;
}

}  // namespace Game
