#include "game/app/content_check.h"

#include <map>
#include <set>
#include <string>

#include "engine/animation/animator.h"
#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "game/app/home.h"
#include "game/character/inventory.h"
#include "game/character/puppet.h"
#include "game/character/puppeteer.h"
#include "game/character/waypoint.h"
#include "game/core/config.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "game/core/target_base.h"
#include "game/data/lines.h"
#include "game/module/animation_changer.h"
#include "game/module/animation_stepper.h"
#include "game/services/voices.h"
#include "game/shell/hint.h"
#include "game/shell/poke.h"
#include "kit/animation/jingle.h"

namespace Game {

namespace {
// An asset as the warnings name it: its file, or its text form without one.
std::string AssetLabel(const Engine::Asset& asset) {
    return asset.path.empty() ? asset.TextForm() : asset.path;
}

// A component as the warnings name it: "FILE: object 'PATH', component TYPE".
std::string ComponentWhere(const Engine::Component& c, std::string_view file) {
    const Engine::TypeInfo* info = Engine::Registry::Instance().Find(std::type_index(typeid(c)));
    return Engine::Format("{0}: object '{1}', component {2}", file, c.object().Path(),
                          info ? info->shortName : std::string(c.TypeName()));
}
}  // namespace

int CheckSceneReferences(Engine::Content& content) {
    int problems = 0;
    auto check = [&](const Engine::Asset& asset, const std::string& field,
                     const std::string& scene) {
        // The Director starts the home screen or the game on any scene whose
        // name holds one of these words, screens loaded beside the game too.
        for (std::string_view word : {"Home", "Game"})
            if (scene.find(word) != std::string::npos) {
                Engine::Log::Warning(
                    "{0}: {1} names the screen '{2}', whose name contains '{3}': loading it would "
                    "start the {4} again",
                    AssetLabel(asset), field, scene, word, word == "Home" ? "home screen" : "game");
                ++problems;
            }
        if (content.BuildIndex(scene) >= 0) return;
        Engine::Log::Warning("{0}: {1} names the scene '{2}', which is not in the build list",
                             AssetLabel(asset), field, scene);
        ++problems;
    };
    // The `screen` of each navigating record.
    auto commands = [&](const Engine::Asset& asset, const char* field, const auto& records,
                        auto navigate) {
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

int CheckAnimationAssets(Engine::Content& content) {
    int problems = 0;
    Engine::AssetStore& assets = content.assets();
    for (const std::string& name : assets.Names()) {
        const Engine::Asset* asset = assets.Find(name);
        if (auto* clip = dynamic_cast<const Engine::AnimationClip*>(asset)) {
            problems += Engine::CheckClip(*clip);
            for (size_t i = 0; i < clip->events.size(); ++i) {
                if (!EventReceiver(clip->events[i].name).empty()) continue;
                Engine::Log::Warning(
                    "{0}: asset '{1}', field 'events[{2}].name': no component of the game offers "
                    "the "
                    "operation '{3}': the event would do nothing",
                    AssetLabel(*clip), clip->assetName, i, clip->events[i].name);
                ++problems;
            }
        } else if (auto* controller = dynamic_cast<const Engine::AnimatorController*>(asset)) {
            problems += controller->Resolved().problems;
        } else if (auto* stepper = dynamic_cast<const Data::ConfigAnimationStepper*>(asset)) {
            for (size_t i = 0; i < stepper->animation.size(); ++i) {
                const Engine::AnimationClip* clip = stepper->animation[i];
                if (!clip || clip->HasEvent("Step_Ani")) continue;  // an unknown name was reported
                Engine::Log::Warning(
                    "{0}: animation[{1}] names the clip '{2}', which never calls Step_Ani: the "
                    "stepper "
                    "would wait until skipped",
                    AssetLabel(*stepper), i, clip->assetName);
                ++problems;
            }
        }
    }
    return problems;
}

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
            if (bar->collectibleInventory.empty())
                warn(*bar,
                     "collectibleInventory names no template: the inventory could hold nothing");
            else if (!content.files().Read("templates/" + bar->collectibleInventory + ".json"))
                warn(*bar,
                     Engine::Format(
                         "collectibleInventory names the template '{0}', which is not in the pack",
                         bar->collectibleInventory));
        } else if (auto* item = dynamic_cast<const Data::ConfigCollectible*>(asset)) {
            if (item->accept && !item->create)
                warn(*item, Engine::Format(
                                "accept names '{0}' but create names nothing: they could not merge",
                                item->accept->name));
        }
    }
    return problems;
}

namespace {

// The clips of a module's configuration against its animator's controller.
int CheckModuleStates(const TargetBase& module,
                      const std::vector<const Engine::AnimationClip*>& clips,
                      const std::string& where) {
    if (clips.empty()) return 0;
    auto* animator = module.object().GetComponentInChildren<Engine::Animator>(true);
    if (!animator || !animator->controller) {
        Engine::Log::Warning("{0}, field 'config': {1}", where,
                             animator ? "its animator has no controller"
                                      : "there is no Animator on it or beneath it");
        return 1;
    }
    int problems = 0;
    const Engine::AnimatorController& controller = *animator->controller;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i]) continue;
        int state = controller.StateIndex(clips[i]->assetName);
        if (state < 0) {
            Engine::Log::Warning(
                "{0}, field 'config': animation[{1}] names the clip '{2}', but the controller "
                "'{3}' of its animator has no state of that name",
                where, i, clips[i]->assetName, controller.assetName);
            ++problems;
            continue;
        }
        // The module plays the state by the clip's name: that state must play that clip.
        const Engine::AnimationClip* played = controller.states[static_cast<size_t>(state)].clip;
        if (played == clips[i]) continue;
        Engine::Log::Warning(
            "{0}, field 'config': animation[{1}] names the clip '{2}', but the state '{2}' of the "
            "controller '{3}' plays {4}",
            where, i, clips[i]->assetName, controller.assetName,
            played ? "the clip '" + played->assetName + "'" : std::string("no clip"));
        ++problems;
    }
    return problems;
}

// The states a component plays by name, on the controller of its animator.
int CheckNamedStates(const Engine::Animator* animator, const std::vector<std::string_view>& states,
                     const std::string& where, std::string_view who) {
    if (!animator || !animator->controller) {
        Engine::Log::Warning(
            "{0}: {1}", where,
            animator ? "its animator has no controller" : "there is no Animator for it to play");
        return 1;
    }
    int problems = 0;
    for (std::string_view state : states) {
        if (animator->controller->StateIndex(state) >= 0) continue;
        Engine::Log::Warning(
            "{0}: the controller '{1}' of its animator has no state '{2}', which {3} plays", where,
            animator->controller->assetName, state, who);
        ++problems;
    }
    return problems;
}

// Clip events whose operation the animated object has no component for: one
// warning per operation and animator.
int CheckEventReceivers(const Engine::Animator& animator, const std::string& where) {
    if (!animator.controller) return 0;
    std::set<std::string> present, reported;
    for (auto& c : animator.object().components()) {
        const Engine::Component& component = *c;
        if (const Engine::TypeInfo* info =
                Engine::Registry::Instance().Find(std::type_index(typeid(component))))
            present.insert(info->shortName);
    }
    int problems = 0;
    for (auto& state : animator.controller->states) {
        if (!state.clip) continue;
        for (size_t i = 0; i < state.clip->events.size(); ++i) {
            const std::string& operation = state.clip->events[i].name;
            std::string receiver = EventReceiver(operation);
            if (receiver.empty() || present.count(receiver) || !reported.insert(operation).second)
                continue;
            Engine::Log::Warning(
                "{0}, field 'controller': state '{1}', clip '{2}', events[{3}] calls '{4}', which "
                "only the component {5} takes, and the animated object has none: the event would "
                "do nothing",
                where, state.name, state.clip->assetName, i, operation, receiver);
            ++problems;
        }
    }
    return problems;
}

}  // namespace

int CheckSceneAnimation(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    for (auto& root : scene.roots()) {
        auto where = [&](const Engine::Component& c) { return ComponentWhere(c, file); };
        for (auto* animator : root->GetComponentsInChildren<Engine::Animator>(true))
            problems += Engine::CheckAnimator(*animator, where(*animator));
        for (auto* changer : root->GetComponentsInChildren<Module::AnimationChanger>(true))
            if (changer->config)
                problems +=
                    CheckModuleStates(*changer, changer->config->animation, where(*changer));
        for (auto* stepper : root->GetComponentsInChildren<Module::AnimationStepper>(true))
            if (stepper->config)
                problems +=
                    CheckModuleStates(*stepper, stepper->config->animation, where(*stepper));
    }
    return problems;
}

int CheckSceneAnimationCalls(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    for (auto& root : scene.roots()) {
        auto where = [&](const Engine::Component& c) { return ComponentWhere(c, file); };
        for (auto* animator : root->GetComponentsInChildren<Engine::Animator>(true))
            problems += CheckEventReceivers(*animator, where(*animator));
        for (auto* home : root->GetComponentsInChildren<Home>(true))
            problems += CheckNamedStates(home->GetComponent<Engine::Animator>(),
                                         {"AnimIn", "ButtonInPlay", "ButtonsInAgain", "AllOutPlay",
                                          "AllOutAgain", "ButtonsHide"},
                                         where(*home), "the home screen");
        for (auto* jingle : root->GetComponentsInChildren<Tamvoro::Animation::Jingle>(true))
            problems += CheckNamedStates(
                jingle->object().GetComponentInChildren<Engine::Animator>(true),
                {Tamvoro::Animation::Jingle::kState}, where(*jingle), "the jingle");
    }
    return problems;
}

int CheckSceneCharacter(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    auto warn = [&](const Engine::Component& c, std::string_view type, std::string_view field,
                    std::string_view problem) {
        Engine::Log::Warning("{0}: object '{1}', component {2}, field '{3}': {4}", file,
                             c.object().Path(), type, field, problem);
        ++problems;
    };
    for (auto& root : scene.roots()) {
        for (auto* puppet : root->GetComponentsInChildren<Puppet>(true)) {
            if (!puppet->config)
                warn(*puppet, "Puppet", "config", "the character has no configuration");
            else if (!puppet->config->puppet)
                warn(*puppet, "Puppet", "config",
                     Engine::Format("the configuration '{0}' gives no animator controller (puppet)",
                                    puppet->config->assetName));
            if (!puppet->GetComponent<Engine::Animator>())
                warn(*puppet, "Puppet", "config", "there is no Animator on its object");
            if (!puppet->GetComponent<Engine::BoxCollider2D>())
                warn(*puppet, "Puppet", "config",
                     "there is no BoxCollider2D on its object: waypoints cannot stop it");
            if (!puppet->object().GetComponentInParent<Puppeteer>())
                warn(*puppet, "Puppet", "config", "there is no Puppeteer at or above it");
        }
        for (auto* puppeteer : root->GetComponentsInChildren<Puppeteer>(true)) {
            if (!puppeteer->object().GetComponentInChildren<Puppet>(true))
                warn(*puppeteer, "Puppeteer", "", "there is no Puppet among its children");
            if (!puppeteer->GetComponent<Screen>())
                warn(*puppeteer, "Puppeteer", "", "there is no Screen on its object");
        }
        for (auto* poke : root->GetComponentsInChildren<Poke>(true)) {
            if (poke->Tappable() && !poke->GetComponent<Engine::Collider2D>())
                warn(*poke, "Poke", "", "there is no collider on its object: it cannot be tapped");
            if (poke->when != PokeWhen::Tap && !poke->object().GetComponentInParent<Target>())
                warn(*poke, "Poke", "when", "there is no Target at or above it to answer");
            if (!poke->sound && poke->voice.empty() && poke->duration <= 0)
                warn(*poke, "Poke", "",
                     "it has no sound, no line and no motion: a tap gets no answer");
        }
        for (auto* waypoint : root->GetComponentsInChildren<Waypoint>(true)) {
            if (!waypoint->config)
                warn(*waypoint, "Waypoint", "config", "the waypoint has no configuration");
            bool trigger = false;
            for (auto& c : waypoint->object().components())
                if (auto* collider = dynamic_cast<const Engine::Collider2D*>(c.get()))
                    trigger = trigger || collider->isTrigger;
            if (!trigger)
                warn(*waypoint, "Waypoint", "",
                     "there is no trigger collider on its object: the character walks past it");
        }
    }
    return problems;
}

int CheckSceneTargets(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    for (auto& root : scene.roots()) {
        for (auto* target : root->GetComponentsInChildren<Target>(true))
            if (!target->config) {
                Engine::Log::Warning(
                    "{0}: object '{1}', component Target, field 'config': the target has no "
                    "configuration",
                    file, target->object().Path());
                ++problems;
            }
        for (auto* screen : root->GetComponentsInChildren<Screen>(true)) {
            std::map<std::string, const Target*> seen;
            for (auto* target : screen->object().GetComponentsInChildren<Target>(true)) {
                if (!target->config) continue;
                auto [at, fresh] = seen.emplace(target->config->name, target);
                if (fresh) continue;
                Engine::Log::Warning(
                    "{0}: objects '{1}' and '{2}' are both the target '{3}' of one screen: "
                    "the second would be ignored",
                    file, at->second->object().Path(), target->object().Path(),
                    target->config->name);
                ++problems;
            }
        }
    }
    return problems;
}

namespace {

bool NeedsSubject(Type::CommandLocal command) {
    return command == Type::CommandLocal::Overwrite || command == Type::CommandLocal::Step ||
           command == Type::CommandLocal::Reset;
}

// The names of the configured targets beneath a screen.
std::set<std::string> ScreenTargets(const Screen& screen) {
    std::set<std::string> names;
    for (auto* target : screen.object().GetComponentsInChildren<Target>(true))
        if (target->config) names.insert(target->config->name);
    return names;
}

}  // namespace

std::string EventReceiver(std::string_view operation) {
    static const std::map<std::string, std::string, std::less<>> receivers = {
        {"Step_Ani", "AnimationStepperHandler"},
        {"SoundVoice_Ani", "AnimationStepperHandler"},
        {"Marker_Ani", "AnimationStepperHandler"},
        {"AnimationStep", "AnimationStepper"},
        {"Ani_Step", "Puppet"},
        {"Ani_GrabComplete", "Puppet"},
        {"Ani_IdleComplete", "Puppet"},
        {"StartMusic_Ani", "Home"},
        {"AnimInComplete_Ani", "Home"},
        {"ButtonsInComplete_Ani", "Home"},
        {"AllOutComplete_Ani", "Home"},
        {"Anim_JingleComplete", "JingleAnimation"},
        {"JingleComplete_AnimCallback", "Jingle"},
    };
    auto at = receivers.find(operation);
    return at == receivers.end() ? std::string() : at->second;
}

int CheckSceneModules(const Engine::Scene& scene, std::string_view file) {
    int problems = 0;
    auto warn = [&](const Engine::Component& c, std::string_view problem) {
        Engine::Log::Warning("{0}: {1}", ComponentWhere(c, file), problem);
        ++problems;
    };
    for (auto& root : scene.roots()) {
        for (auto* target : root->GetComponentsInChildren<Target>(true))
            if (!target->object().GetComponentInChildren<TargetBase>(true))
                warn(*target,
                     "there is no module on its object or beneath it: the target cannot step");
        for (auto* stepper : root->GetComponentsInChildren<Module::AnimationStepper>(true)) {
            const Engine::Object* parent = stepper->object().parent();
            if (!parent || !parent->GetComponent<Target>())
                warn(*stepper,
                     "its object must be a direct child of its Target's object, where the stepper "
                     "reads the trigger at the end of each act");
        }
        for (auto* handler : root->GetComponentsInChildren<Module::AnimationStepperHandler>(true))
            if (!handler->object().GetComponentInParent<Module::AnimationStepper>())
                warn(*handler,
                     "there is no AnimationStepper at or above it: its Step_Ani would end nothing");
    }
    return problems;
}

int CheckSceneScreens(const Engine::Scene& scene, std::string_view name, std::string_view file) {
    int problems = 0;
    const std::string sceneName(name);
    for (auto& root : scene.roots()) {
        for (auto* screen : root->GetComponentsInChildren<Screen>(true)) {
            const std::string where = ComponentWhere(*screen, file);
            // The Director reacts to these words in any loaded scene's name, screens beside the
            // game too.
            for (std::string_view word : {"Home", "Game"})
                if (sceneName.find(word) != std::string::npos) {
                    Engine::Log::Warning(
                        "{0}: the screen's scene name '{1}' contains '{2}': loading it would "
                        "start the {3} again",
                        where, sceneName, word, word == "Home" ? "home screen" : "game");
                    ++problems;
                }
            const std::set<std::string> targets = ScreenTargets(*screen);
            auto records = [&](const std::string& at, const std::string& config,
                               const std::vector<CommandLocal>& commands) {
                for (size_t i = 0; i < commands.size(); ++i) {
                    const CommandLocal& c = commands[i];
                    if (!NeedsSubject(c.command) || !c.subject || targets.count(c.subject->name))
                        continue;
                    Engine::Log::Warning(
                        "{0}, field 'config': commandLocal[{1}] of '{2}' names the subject '{3}', "
                        "which is no target of this screen: the {4} would do nothing",
                        at, i, config, c.subject->name, c.command);
                    ++problems;
                }
            };
            for (auto* target : screen->object().GetComponentsInChildren<Target>(true))
                if (target->config)
                    records(ComponentWhere(*target, file), target->config->name,
                            target->config->commandLocal);
            if (!screen->config) continue;
            records(where, screen->config->name, screen->config->commandLocal);
            const auto& conditions = screen->config->conditionScreen;
            for (size_t i = 0; i < conditions.size(); ++i) {
                if (!conditions[i].target || targets.count(conditions[i].target->name)) continue;
                Engine::Log::Warning(
                    "{0}, field 'config': conditionScreen[{1}] of '{2}' names the target '{3}', "
                    "which is no target of this screen: the condition can never hold",
                    where, i, screen->config->name, conditions[i].target->name);
                ++problems;
            }
        }
    }
    return problems;
}

int CheckCommandRecords(Engine::Content& content) {
    int problems = 0;
    for (const std::string& name : content.assets().Names()) {
        const Engine::Asset* asset = content.assets().Find(name);
        // What the file says: a name that the loader did not find was reported there.
        if (!dynamic_cast<const Data::ConfigTarget*>(asset) &&
            !dynamic_cast<const Data::ConfigScreen*>(asset))
            continue;
        const Engine::Json* raw =
            asset->path.ends_with(".json") ? content.ParsedFile(asset->path) : nullptr;
        auto written = [&](const char* list, size_t i, const char* field) {
            if (!raw || !raw->is_object() || !raw->contains(list)) return false;
            const Engine::Json& records = (*raw)[list];
            if (!records.is_array() || i >= records.size() || !records[i].is_object()) return false;
            auto at = records[i].find(field);
            return at != records[i].end() && at->is_string() && !at->get<std::string>().empty() &&
                   at->get<std::string>() != "Undefined";
        };
        auto warn = [&](const char* list, size_t i, const char* field, const std::string& problem) {
            if (written(list, i, field)) return;
            Engine::Log::Warning("{0}: asset '{1}', field '{2}[{3}].{4}': {5}", AssetLabel(*asset),
                                 asset->assetName, list, i, field, problem);
            ++problems;
        };
        auto local = [&](const std::vector<CommandLocal>& commands) {
            for (size_t i = 0; i < commands.size(); ++i) {
                const CommandLocal& c = commands[i];
                std::string command(Engine::EnumName(c.command));
                if (NeedsSubject(c.command) && !c.subject)
                    warn("commandLocal", i, "subject",
                         "the " + command + " names no target and would do nothing");
                if (c.command == Type::CommandLocal::Overwrite &&
                    c.property == Type::Overwrite::Undefined)
                    warn("commandLocal", i, "property",
                         "the Overwrite names no property (Available or Interactive) and would "
                         "change nothing");
                if (c.command == Type::CommandLocal::Create && !c.create)
                    warn("commandLocal", i, "create",
                         "the Create names no item and would add nothing");
            }
        };
        auto remote = [&](const std::vector<CommandRemote>& commands) {
            for (size_t i = 0; i < commands.size(); ++i) {
                const CommandRemote& c = commands[i];
                std::string command(Engine::EnumName(c.command));
                if (!c.screen)
                    warn("commandRemote", i, "screen",
                         "the remote " + command + " names no screen: it is skipped");
                if (!c.subject)
                    warn("commandRemote", i, "subject",
                         "the remote " + command + " names no target: it is skipped");
                if (c.command == Type::CommandRemote::Overwrite &&
                    c.property == Type::Overwrite::Undefined)
                    warn("commandRemote", i, "property",
                         "the Overwrite names no property (Available or Interactive) and would "
                         "change nothing");
            }
        };
        if (auto* target = dynamic_cast<const Data::ConfigTarget*>(asset)) {
            local(target->commandLocal);
            remote(target->commandRemote);
        } else if (auto* screen = dynamic_cast<const Data::ConfigScreen*>(asset)) {
            local(screen->commandLocal);
            remote(screen->commandRemote);
        }
    }
    return problems;
}

int CheckLineClips(Engine::Content& content) {
    int problems = 0;
    for (const std::string& name : content.assets().Names()) {
        auto* table = dynamic_cast<const Data::Lines*>(content.assets().Find(name));
        if (!table) continue;
        for (size_t i = 0; i < table->lines.size(); ++i) {
            const std::string& clip = table->lines[i].clip;
            if (clip.empty() || dynamic_cast<const Engine::AudioClip*>(content.assets().Find(clip)))
                continue;
            Engine::Log::Warning(
                "{0}: asset '{1}', field 'lines[{2}].clip': the pack has no clip '{3}': the line "
                "would never be heard",
                AssetLabel(*table), name, i, clip);
            ++problems;
        }
    }
    return problems;
}

int CheckSceneFiles(Engine::Content& content) {
    int problems = 0;
    constexpr std::string_view kDir = "scenes/", kExt = ".json";
    for (const std::string& path : content.files().List("scenes")) {
        if (path.size() <= kDir.size() + kExt.size() || !path.starts_with(kDir) ||
            !path.ends_with(kExt))
            continue;
        std::string name = path.substr(kDir.size(), path.size() - kDir.size() - kExt.size());
        if (name.find('/') != std::string::npos || content.BuildIndex(name) >= 0) continue;
        Engine::Log::Warning("{0}: the scene '{1}' is not in the build list: nothing can load it",
                             path, name);
        ++problems;
    }
    return problems;
}

CheckReport CheckContent(Engine::Content& content) {
    Engine::LogCapture capture;
    CheckReport report;
    report.assets = content.assets().LoadAll();
    // Which targets each configured screen shows, for the remote records.
    struct Shown {
        std::string scene;
        std::set<std::string> targets;
    };
    std::map<const Data::ConfigScreen*, Shown> screens;
    {
        Engine::World world(&content);
        for (const std::string& name : content.BuildScenes()) {
            Engine::Scene& scene = world.CreateScene("check");
            const std::string file = "scenes/" + name + ".json";
            if (!content.BuildScene(name, scene)) continue;  // reported as an error
            CheckSceneAnimation(scene, file);
            CheckSceneAnimationCalls(scene, file);
            CheckSceneCharacter(scene, file);
            CheckSceneTargets(scene, file);
            CheckSceneModules(scene, file);
            CheckSceneScreens(scene, name, file);
            CheckSceneHints(scene, file);
            for (auto& root : scene.roots())
                for (auto* screen : root->GetComponentsInChildren<Screen>(true))
                    if (screen->config && !screens.count(screen->config))
                        screens[screen->config] = {name, ScreenTargets(*screen)};
        }
        report.scenes = static_cast<int>(content.BuildScenes().size());
    }
    CheckSceneReferences(content);
    CheckAnimationAssets(content);
    CheckInventoryAssets(content);
    CheckLinesAssets(content);
    CheckLineClips(content);
    CheckCommandRecords(content);
    CheckSceneFiles(content);
    for (const std::string& name : content.assets().Names()) {
        const Engine::Asset* asset = content.assets().Find(name);
        const std::vector<CommandRemote>* commands = nullptr;
        if (auto* target = dynamic_cast<const Data::ConfigTarget*>(asset))
            commands = &target->commandRemote;
        if (auto* screen = dynamic_cast<const Data::ConfigScreen*>(asset))
            commands = &screen->commandRemote;
        if (!commands) continue;
        for (size_t i = 0; i < commands->size(); ++i) {
            const CommandRemote& c = (*commands)[i];
            if (!c.screen || !c.subject) continue;  // reported above
            auto shown = screens.find(c.screen);
            if (shown == screens.end())
                Engine::Log::Warning(
                    "{0}: asset '{1}', field 'commandRemote[{2}].screen': no scene of the build "
                    "list "
                    "shows the screen '{3}': the change would never be seen",
                    AssetLabel(*asset), asset->assetName, i, c.screen->name);
            else if (!shown->second.targets.count(c.subject->name))
                Engine::Log::Warning(
                    "{0}: asset '{1}', field 'commandRemote[{2}].subject': '{3}' is no target of "
                    "the "
                    "screen '{4}' (scene '{5}'): the change would never be seen",
                    AssetLabel(*asset), asset->assetName, i, c.subject->name, c.screen->name,
                    shown->second.scene);
        }
    }
    report.problems =
        static_cast<int>(capture.Warnings().size() + capture.Texts(Engine::LogLevel::Error).size());
    return report;
}

}  // namespace Game
