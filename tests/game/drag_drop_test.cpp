#include "game/core/drag_drop.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/target.h"

namespace Game {
namespace {

struct DragDropTest : testing::Test {
    Data::ConfigCollectible rope, hook, lamp;
    Data::ConfigTarget well, bin;
    Engine::World world;
    Target* wellTarget = nullptr;
    Target* binTarget = nullptr;
    DragDrop drag;

    void SetUp() override {
        hook.accept = &rope;  // hook + rope make something
        hook.create = &lamp;
        lamp.accept = &rope;  // accepts the rope but makes nothing
        well.accept = &rope;
        bin.accept = &lamp;
        Engine::Scene& scene = world.CreateScene("Drag");
        wellTarget = &scene.CreateObject("Well").AddComponent<Target>();
        binTarget = &scene.CreateObject("Bin").AddComponent<Target>();
    }
};

TEST_F(DragDropTest, OnlyATakerThatAcceptsTheDraggedItemOffersItself) {
    drag.Pick(&rope);
    drag.OfferItem(&lamp, true);
    EXPECT_EQ(drag.DropCollectibleConfig, nullptr) << "a partner that would make nothing";
    drag.OfferItem(&hook, true);
    EXPECT_EQ(drag.DropCollectibleConfig, &hook);
    EXPECT_TRUE(drag.Merges(&rope));
    drag.OfferItem(&lamp, false);
    EXPECT_EQ(drag.DropCollectibleConfig, &hook) << "another item leaving takes nothing away";
    drag.OfferItem(&hook, false);
    EXPECT_EQ(drag.DropCollectibleConfig, nullptr);

    drag.OfferTarget(*binTarget, &bin, true);
    EXPECT_EQ(drag.DropTargetConfig, nullptr);
    EXPECT_FALSE(drag.DropTargetReference);
    drag.OfferTarget(*wellTarget, &well, true);
    EXPECT_TRUE(drag.Applies(&rope));
    EXPECT_FALSE(drag.Applies(&lamp));
    drag.Withdraw(*binTarget);
    EXPECT_TRUE(drag.Applies(&rope)) << "only the offered target withdraws";
    drag.Withdraw(*wellTarget);
    EXPECT_FALSE(drag.Applies(&rope));
}

TEST_F(DragDropTest, AnApplyKeepsTheTargetForItsStepAndAMergeClearsBothItems) {
    drag.Pick(&rope);
    drag.OfferTarget(*wellTarget, &well, true);
    drag.Applied();
    EXPECT_FALSE(drag.Dragging());
    EXPECT_EQ(drag.DropTargetConfig, nullptr);
    EXPECT_EQ(drag.DropTargetReference.Get(), wellTarget);

    drag.Pick(&rope);
    drag.OfferItem(&hook, true);
    drag.Merged();
    EXPECT_FALSE(drag.Dragging());
    EXPECT_EQ(drag.DropCollectibleConfig, nullptr);
}

TEST_F(DragDropTest, AnItemThatGoesAwayTakesItsOfferAndItsDragWithIt) {
    drag.Pick(&rope);
    drag.OfferItem(&hook, true);
    drag.Forget(&hook, false);
    EXPECT_EQ(drag.DropCollectibleConfig, nullptr);
    EXPECT_TRUE(drag.Dragging());
    drag.Forget(&lamp, true);
    EXPECT_TRUE(drag.Dragging()) << "another item's drag is not this one's";
    drag.Release(&lamp);
    EXPECT_TRUE(drag.Dragging());
    drag.Forget(&rope, true);
    EXPECT_FALSE(drag.Dragging());
}

}  // namespace
}  // namespace Game
