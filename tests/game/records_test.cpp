#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "game/character/inventory.h"
#include "game/character/puppet.h"
#include "game/core/commands.h"
#include "game/core/config.h"
#include "game/data/state.h"

using namespace Game;
using namespace Game::Data;

namespace {

// Sets assetName, and name as well if T has such a member. The requires test depends on T, so for
// a type without name the assignment is discarded at compile time instead of breaking the build.
template <typename T>
T Named(const std::string& name) {
    T t;
    t.assetName = name;
    if constexpr (requires { t.name; }) t.name = name;
    return t;
}

TEST(RecordsTest, EveryDumpReadsExactlyAsLogged) {
    static const ConfigTarget door = Named<ConfigTarget>("Door");
    static const ConfigScreen hall = Named<ConfigScreen>("Hall");
    static const ConfigCollectible key = Named<ConfigCollectible>("Key");
    static const Engine::AudioClip hello = [] {
        Engine::AudioClip c;
        c.assetName = "hello";
        return c;
    }();

    CommandLocal local;
    local.condition = Type::Condition::Finish;
    local.command = Type::CommandLocal::Overwrite;
    local.property = Type::Overwrite::Available;
    local.value = Type::Is::No;
    local.subject = &door;
    local.create = &key;
    const std::string localText =
        "\nCommandLocal\ncondition: 'Finish'\ncommand: 'Overwrite'\nproperty: 'Available'\n"
        "value: 'No'\nsubject: 'Door (Game.Data.ConfigTarget)'\nscreen: ''\n"
        "create: 'Key (Game.Data.ConfigCollectible)'\n";

    CommandRemote remote;
    remote.command = Type::CommandRemote::Step;
    remote.screen = &hall;
    remote.subject = &door;
    const std::string remoteText =
        "\n\nCommandRemote\ncondition: 'Step'\ncommand: 'Step'\nproperty: 'Undefined'\n"
        "value: 'Undefined'\nscreen: 'Hall (Game.Data.ConfigScreen)'\n"
        "subject: 'Door (Game.Data.ConfigTarget)'\n";

    CommandSpecial special;
    special.command = Type::CommandSpecial::Navigate;
    special.screen = "L1 Hall";
    const std::string specialText = "\n\nCommandSpecial\ncommand: 'Navigate'\nscreen: 'L1 Hall'\n";

    CommandEvnelope bare;
    bare.originName = "Door";
    bare.movePuppet = true;
    bare.allowTurnBack = true;  // never printed
    bare.coordinatesPuppet = {1.5f, -2};
    bare.conditionNow = Type::Condition::Finish;
    bare.voice = &hello;
    const std::string bareHead =
        "* CommandEvnelope\norigin: 'Target'\noriginName: 'Door'\nmovePuppet: 'True'\n"
        "coordinatesPuppet: '(1.50, -2.00)'\ncoordinatesTeleport: '(0.00, 0.00)'\n"
        "directionPuppet: 'None'\n\nconditionNow: 'Finish'\n\n";
    const std::string bareTail = "voice: 'hello (Engine.AudioClip)'\nsound: ''\n";

    CommandEvnelope full = bare;
    full.origin = CommandEvnelope::Origin::Waypoint;
    full.commandLocal = {local, local};
    full.commandRemote = {remote};
    full.commandSpecial = {special};
    std::string fullHead = bareHead;
    fullHead.replace(fullHead.find("'Target'"), 8, "'Waypoint'");

    StateTarget target("Door", Type::Is::Yes, Type::Is::No, 2, std::string("open"));
    const std::string targetText =
        "\nStateTarget 'Door'\navailable: 'Yes'\ninteractive: 'No'\nstep: '2'\n"
        "stateCustom: 'open'\n";
    StateTarget unrecorded("Lamp", Type::Is::Undefined, Type::Is::Undefined, 1, std::nullopt);
    const std::string unrecordedText =
        "\nStateTarget 'Lamp'\navailable: 'Undefined'\ninteractive: 'Undefined'\nstep: '1'\n"
        "stateCustom: ''\n";
    StateCollectible collectible("Key", Type::Is::Yes, Type::Is::Undefined);
    const std::string collectibleText =
        "\nStateCollectible 'Key'\navailable: 'Yes'\ninteractive: 'Undefined'\n";

    auto screen = std::make_shared<StateScreen>("Hall", true);
    screen->stateTarget.Set("Door", target);
    screen->stateCollectible.Set("Key", collectible);
    const std::string screenText =
        "\n|| StateScreen 'Hall'\npartial: 'True'\n" + collectibleText + targetText;

    StateInventory inventory;
    inventory.collectible.Set("Key", &key);
    inventory.collectible.Set("Rope", nullptr);

    State state(1, 3);
    state.SaveStateScreen(screen);
    const std::string stateText =
        "@ State\n\nStateLevel '0'\n\nStateLevel '1'\n" + screenText + "\nStateLevel '2'\n";

    struct Case {
        const char* what;
        std::string got, want;
    };
    const Case cases[] = {
        {"CommandLocal", local.GetString(), localText},
        {"CommandRemote", remote.GetString(), remoteText},
        {"CommandSpecial", special.GetString(), specialText},
        {"envelope without arrays", bare.GetString(), bareHead + bareTail},
        {"envelope with arrays", full.GetString(),
         fullHead + "commandLocal: " + localText + "\ncommandLocal: " + localText +
             "\ncommandRemote: " + remoteText + "\ncommandSpecial: " + specialText + "\n" +
             bareTail},
        {"StateTarget", target.GetString(), targetText},
        {"StateTarget unrecorded", unrecorded.GetString(), unrecordedText},
        {"StateCollectible", collectible.GetString(), collectibleText},
        {"StateScreen", screen->GetString(), screenText},
        {"StateInventory", inventory.GetString(),
         "StateInventory\nCollectible: 'Key'\nCollectible: 'Rope'\n"},
        {"empty StateLevel", StateLevel().GetString(), ""},
        {"State", state.GetString(), stateText},
        {"empty State", State(0, 0).GetString(), "@ State\n"},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(RecordsTest, FreshRecordsHaveTheirDesignDefaults) {
    ConfigScreen screen;
    EXPECT_EQ(screen.screen, Type::Screen::Place);
    EXPECT_EQ(screen.dimensions, Engine::Vector2(16, 9));
    EXPECT_TRUE(screen.ButtonBack);
    EXPECT_TRUE(screen.Inventory);
    EXPECT_TRUE(screen.addViewToHistory);
    EXPECT_EQ(screen.transitionOutDuration, 0.5f);
    EXPECT_EQ(screen.transitionInDuration, 0.5f);
    EXPECT_EQ(screen.transitionInDurationLevel, 0.5f);
    EXPECT_EQ(screen.transitionInDelayLevel, 0.0f);
    EXPECT_TRUE(screen.conditionScreen.empty());

    ConfigTarget target;
    EXPECT_EQ(target.trigger, Type::Trigger::Press);
    EXPECT_TRUE(target.allowTurnBack);
    EXPECT_FALSE(target.useTeleport);
    EXPECT_TRUE(ConfigCollectible().cloaseInventoryAfterApply);
    EXPECT_EQ(ConfigPuppet().size, 1.0f);
    EXPECT_EQ(ConfigInventory().slotDefaultColor, Engine::Color(0, 0, 0, 0))
        << "zero, unlike a tint";
    EXPECT_EQ(ConfigInventory().slotHighlightColor, Engine::Color(0, 0, 0, 0));

    CommandEvnelope envelope;
    EXPECT_EQ(envelope.origin, CommandEvnelope::Origin::Target);
    EXPECT_EQ(envelope.conditionNow, Type::Condition::Step);
    EXPECT_FALSE(envelope.movePuppet);
    EXPECT_EQ(envelope.voice, nullptr);
}

// Every enumeration's names in value order (0, 1, ...): they drive the log's
// text and the content's parsing alike.
template <typename E>
std::vector<std::string_view> NamesOf() {
    const auto& names = Engine::EnumInfo<E>::names;
    return {names.begin(), names.end()};
}

TEST(RecordsTest, EnumerationsHaveTheirValuesAndNames) {
    using Names = std::vector<std::string_view>;
    const std::pair<Names, Names> cases[] = {
        {NamesOf<Type::CommandLocal>(),
         {"Navigate", "Overwrite", "Step", "Create", "Screen", "Reset", "Level", "Back"}},
        {NamesOf<Type::CommandRemote>(), {"Overwrite", "Step", "Reset"}},
        {NamesOf<Type::CommandSpecial>(), {"Navigate", "Level"}},
        {NamesOf<Type::Overwrite>(), {"Undefined", "Available", "Interactive"}},
        {NamesOf<Type::Condition>(), {"Step", "Finish", "Fail"}},
        {NamesOf<Type::Trigger>(), {"Press", "Drop", "Auto", "None"}},
        {NamesOf<Type::Mode>(), {"Once", "Loop"}},
        {NamesOf<Type::Screen>(), {"Place", "View"}},
        {NamesOf<Type::Is>(), {"Undefined", "Yes", "No"}},
        {NamesOf<Type::Direction>(), {"None", "Left", "Right"}},
        {NamesOf<Type::Mix>(),
         {"Ambience", "Character", "Music", "Collectible", "Target", "MicroGame", "Voice",
          "Dashboard"}},
        {NamesOf<Type::ButtonDashboard>(), {"Show", "Hide"}},
        {NamesOf<CommandEvnelope::Origin>(), {"Target", "Collectible", "Waypoint"}},
        {NamesOf<Navigate>(), {"Scene", "Level"}},
    };
    for (auto& [names, want] : cases) EXPECT_EQ(names, want) << want.front();
    // The names are the values' own: a value prints as its name.
    EXPECT_EQ(static_cast<int>(Type::CommandLocal::Back), 7);
    EXPECT_EQ(Engine::EnumName(Type::CommandLocal::Back), "Back");
    EXPECT_EQ(static_cast<int>(Type::Mix::Dashboard), 7);
    EXPECT_EQ(Engine::EnumName(Type::Mix::MicroGame), "MicroGame");
    EXPECT_EQ(static_cast<int>(CommandEvnelope::Origin::Waypoint), 2);
    EXPECT_FALSE(IsYes(Type::Is::Undefined));
    EXPECT_FALSE(IsYes(Type::Is::No));
    EXPECT_TRUE(IsYes(Type::Is::Yes));
}

TEST(RecordsTest, ConfigurationAssetsReadFromContent) {
    const Engine::TypeInfo* info = Engine::Registry::Instance().Find("ConfigScreen");
    ASSERT_NE(info, nullptr);
    Engine::Json defaults = info->defaults();
    EXPECT_EQ(defaults["screen"], "Place");
    EXPECT_EQ(defaults["transitionInDuration"], 0.5);
    std::vector<std::string> names;
    for (auto& f : info->fields) names.push_back(f.name);
    // Fields come in the registry's order. Checking both ends catches a field placed before name
    // or after soundFx, not a change in between.
    EXPECT_EQ(names.front(), "name");
    EXPECT_EQ(names.back(), "soundFx");
}

}  // namespace
