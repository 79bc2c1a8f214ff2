#include "platform/replaceable.h"

#include <gtest/gtest.h>

namespace Sys {
namespace {

struct Store {
    explicit Store(int id) : id(id) {}
    int id;
};

int made = 0;
std::unique_ptr<Store> MakeStore() { return std::make_unique<Store>(++made * 10); }

TEST(ReplaceableTest, TheBuiltInIsMadeOnceAtFirstUseAndAReplacementStandsInFront) {
    made = 0;
    Replaceable<Store> service{&MakeStore};
    EXPECT_EQ(made, 0);
    EXPECT_EQ(service.Current().id, 10);
    EXPECT_EQ(service.Current().id, 10);
    EXPECT_EQ(made, 1);

    Store fake{1}, other{2};
    EXPECT_EQ(service.Use(&fake), nullptr);
    EXPECT_EQ(&service.Current(), &fake);
    EXPECT_EQ(service.Use(&other), &fake);
    // A new built-in does not push the replacement aside.
    service.SetBuiltIn(std::make_unique<Store>(7));
    EXPECT_EQ(&service.Current(), &other);
    EXPECT_EQ(service.Use(nullptr), &other);
    EXPECT_EQ(service.Current().id, 7);
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace Sys
