#include "game/data/state.h"

#include <gtest/gtest.h>

#include "game/data/storage.h"

using namespace Game;
using namespace Game::Data;

TEST(StateTest, LevelEntriesAndNextLevel) {
    // With 3 levels the valid indexes are 0 to 2, so this state is already on the last one.
    // NextLevel then returns false and leaves the index alone.
    State late(2, 3);
    EXPECT_EQ(late.LevelID(), 2);
    EXPECT_EQ(late.level.size(), 3u);
    EXPECT_FALSE(late.NextLevel());
    EXPECT_EQ(late.LevelID(), 2);

    State early(0, 3);
    EXPECT_TRUE(early.NextLevel());
    EXPECT_EQ(early.LevelID(), 1);
    EXPECT_TRUE(early.NextLevel());
    EXPECT_EQ(early.LevelID(), 2);
    EXPECT_FALSE(early.NextLevel());
    EXPECT_EQ(early.LevelID(), 2);

    EXPECT_TRUE(State(0, 0).level.empty());
    // A negative count gives an empty list, just like zero.
    EXPECT_TRUE(State(0, -4).level.empty());
}

TEST(StateTest, ScreenStatesAreStoredObjectsReplacedByName) {
    State state(0, 2);
    EXPECT_EQ(state.LoadStateScreen("Hall"), nullptr);

    auto first = std::make_shared<StateScreen>("Hall", false);
    state.SaveStateScreen(first);
    auto other = std::make_shared<StateScreen>("Attic", true);
    state.SaveStateScreen(other);
    EXPECT_EQ(state.LoadStateScreen("Hall"), first) << "the very object stored";

    // Callers change a loaded state in place.
    state.LoadStateScreen("Hall")->stateTarget.Set(
        "Door", StateTarget("Door", Type::Is::Yes, Type::Is::Yes, 0, ""));
    EXPECT_TRUE(first->stateTarget.Contains("Door"));

    auto second = std::make_shared<StateScreen>("Hall", false);
    state.SaveStateScreen(second);
    EXPECT_EQ(state.LoadStateScreen("Hall"), second);
    // Replacing keeps the screen's place in the enumeration order.
    auto& screens = state.level[0].stateScreen;
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens.begin()->first, "Hall");

    // Screens are per level.
    EXPECT_TRUE(state.NextLevel());
    EXPECT_EQ(state.LoadStateScreen("Hall"), nullptr);
}

TEST(StateTest, AStateOutsideItsLevelsStoresNothing) {
    // Saving must do nothing rather than write past the two entries, and loading must give null.
    State state(5, 2);  // no entry for level 5
    state.SaveStateScreen(std::make_shared<StateScreen>("Hall", false));
    EXPECT_EQ(state.LoadStateScreen("Hall"), nullptr);
}

TEST(StorageTest, FirstEqualKeyWins) {
    Storage<int> storage;
    storage.SetValue("a", 1);
    storage.SetValue("b", 2);
    storage.SetValue("a", 3);
    // Setting "a" again overwrites its value in place, so the list keeps two keys and "a" now
    // reads 3.
    EXPECT_EQ(storage.keys, (std::vector<std::string>{"a", "b"}));
    int v = 0;
    EXPECT_TRUE(storage.GetValue("a", v));
    EXPECT_EQ(v, 3);
    // A failed lookup leaves the output variable as it was, here still 3.
    EXPECT_FALSE(storage.GetValue("A", v)) << "keys compare by ordinal text";
    EXPECT_EQ(v, 3);
    storage.Clear();
    EXPECT_TRUE(storage.keys.empty());
    EXPECT_TRUE(storage.values.empty());
    EXPECT_FALSE(storage.GetValue("b", v));
}
