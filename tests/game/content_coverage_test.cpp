// The bundled adventure shows every kind of thing the game can do at least
// once across its levels: each behaviour module and micro game on a target of
// a screen, items applied, merged and tapped, and every command. Each test
// names what no level uses.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/character/waypoint.h"
#include "game/core/config.h"
#include "game/core/screen.h"
#include "game/core/target.h"

namespace {

// What the screens of the build list hold.
struct Coverage {
    std::set<std::string> components;  // short type names at or beneath a configured target
    std::set<std::string> commands;  // kinds of the records that can run, local, remote and special
    std::set<const Game::Data::ConfigTarget*> targets;
    std::set<const Game::Data::ConfigCollectible*>
        items;  // the items a level gives, creates or merges into
};

// Kinds are kept by enumerator name, so records of different types can fill one set, and a name
// that two types share counts once.
template <typename Record>
void AddCommands(Coverage& c, const std::vector<Record>& records) {
    for (const Record& r : records) c.commands.insert(std::string(Engine::EnumName(r.command)));
}

// Follows the create chain by recursion: from an item that makes B, which makes C, all three are
// added. A null item ends the chain, and so does one already in the set, so two items that create
// each other do not recurse forever.
void AddItem(Coverage& c, const Game::Data::ConfigCollectible* item) {
    if (!item || !c.items.insert(item).second) return;
    AddCommands(c, item->commandSpecial);
    AddItem(c, item->create);
}

Coverage Survey(Engine::Content& content) {
    Coverage c;
    Engine::World world(&content);
    for (const std::string& name : content.BuildScenes()) {
        Engine::Scene& scene = world.CreateScene("coverage");
        if (!content.BuildScene(name, scene)) continue;
        for (auto& root : scene.roots()) {
            for (auto* screen : root->GetComponentsInChildren<Game::Screen>(true)) {
                if (!screen->config) continue;
                AddCommands(c, screen->config->commandLocal);
                AddCommands(c, screen->config->commandRemote);
                for (auto* target : screen->object().GetComponentsInChildren<Game::Target>(true)) {
                    if (!target->config) continue;
                    c.targets.insert(target->config);
                    AddCommands(c, target->config->commandLocal);
                    AddCommands(c, target->config->commandRemote);
                    for (auto* component :
                         target->object().GetComponentsInChildren<Engine::Component>(true))
                        if (auto* info = Engine::Registry::Instance().Find(
                                std::type_index(typeid(*component))))
                            c.components.insert(info->shortName);
                    for (auto* waypoint :
                         target->object().GetComponentsInChildren<Game::Waypoint>(true))
                        if (waypoint->config) AddCommands(c, waypoint->config->commandSpecial);
                }
            }
        }
    }
    // Items: what the levels start with and what the screens' targets create.
    for (const std::string& name : content.assets().Names())
        if (auto* level = dynamic_cast<const Game::Data::ConfigLevel*>(content.assets().Find(name)))
            for (auto* item : level->collectibles) AddItem(c, item);
    for (auto* target : c.targets)
        for (auto& r : target->commandLocal)
            if (r.command == Game::Type::CommandLocal::Create) AddItem(c, r.create);
    return c;
}

class ContentCoverageTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        Engine::LogCapture quiet;
        content_ = Engine::Content::Open(ADVENTURE_CONTENT_DIR);
        ASSERT_TRUE(content_);
        content_->assets().LoadAll();
        coverage_ = std::make_unique<Coverage>(Survey(*content_));
    }
    static void TearDownTestSuite() {
        coverage_.reset();
        content_.reset();
    }
    static std::vector<std::string> Missing(const std::set<std::string>& have,
                                            const std::vector<std::string>& all) {
        std::vector<std::string> missing;
        for (const std::string& kind : all)
            if (!have.count(kind)) missing.push_back(kind);
        return missing;
    }
    static std::unique_ptr<Engine::Content> content_;
    static std::unique_ptr<Coverage> coverage_;
};

std::unique_ptr<Engine::Content> ContentCoverageTest::content_;
std::unique_ptr<Coverage> ContentCoverageTest::coverage_;

TEST_F(ContentCoverageTest, EveryModuleAndMicroGameIsOnATarget) {
    ASSERT_TRUE(coverage_);
    EXPECT_EQ(Missing(coverage_->components,
                      {"Corridor", "SimpleCommand", "ImageChanger", "AudioStepper",
                       "AnimationChanger", "AnimationStepper", "RemoteStepReceiver", "Waypoint",
                       "MicroGame", "Fifteen", "CatchHidden", "Metronome", "ToyMachine", "Tuner",
                       "Viola", "Drummer", "Waiter", "NumericLock"}),
              std::vector<std::string>{})
        << "no target of any level's screens carries these";
}

TEST_F(ContentCoverageTest, ItemsAreAppliedMergedAndTapped) {
    ASSERT_TRUE(coverage_);
    std::set<std::string> uses;
    for (auto* target : coverage_->targets)
        if (target->trigger == Game::Type::Trigger::Drop && target->accept &&
            coverage_->items.count(target->accept))
            uses.insert("applied");
    for (auto* item : coverage_->items) {
        if (item->accept && item->create && coverage_->items.count(item->accept))
            uses.insert("merged");
        if (!item->commandSpecial.empty()) uses.insert("tapped");
    }
    EXPECT_EQ(Missing(uses, {"applied", "merged", "tapped"}), std::vector<std::string>{})
        << "no item of any level is used so";
}

TEST_F(ContentCoverageTest, EveryCommandKindRuns) {
    ASSERT_TRUE(coverage_);
    EXPECT_EQ(Missing(coverage_->commands, {"Navigate", "Overwrite", "Step", "Create", "Screen",
                                            "Reset", "Level", "Back"}),
              std::vector<std::string>{})
        << "no record of any level's targets, screens, waypoints or items is of these kinds";
}

}  // namespace
