#include "game/character/inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/tween/tween.h"
#include "game/app/content_check.h"
#include "game/character/collectible.h"
#include "game/character/inventory_container.h"
#include "game/character/inventory_slot.h"
#include "game/character/puppet.h"
#include "game/core/screen.h"
#include "game/core/target.h"
#include "game/services/safe_frame.h"
#include "tests/game/fakes.h"

using namespace Game;
using namespace Testing;
using Engine::Device;
using Engine::LogCapture;
using Engine::Vector2;

namespace {

// One fixed step for the whole file: Frames passes it to the world and Seconds divides by it, so
// times convert to the same number of frames on each run.
constexpr float kFrame = 1.0f / 60;
// Repeats the 0.25 written into Bar.json by Start; the two must change together or the timing
// tests measure the wrong moment.
constexpr float kPulse = 0.25f;  // the bar's highlightDuration

// Four slots in a row at the top (world y = 2), the open/close button at (0, 3).
const Vector2 kButton{0, 3};
// Slot 0 is centred at x = -6 and slot 3 at -1.5. With a spacing of 1.5 and item boxes one unit
// wide, half a unit stays free between neighbours, so a point at a slot's centre hits one item
// only.
Vector2 SlotAt(int i) { return {-6 + 1.5f * static_cast<float>(i), 2}; }

// The game scene with a real inventory bar (4 slots, items made from the
// template "Item": collider on the item, picture on a child), a Screenplay with
// two levels and the mixer. Level 1 starts in the view "Shed" with the drop
// targets Lock (accepts B, at (0, -2)) and Door (accepts A, at (4, -2)); level 2
// in the place "Yard". Items: A, B, C (accepts A, makes D), D, and Ticket,
// which carries a special command.
class InventoryTest : public testing::Test {
  protected:
    Engine::MemorySource files;
    // Members of the inventory's own object and its slots; tests change them
    // before Start to build broken bars.
    std::string inventoryComponents = R"({"type": "Inventory", "config": "Bar"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "SpriteRenderer"})";
    std::string slotComponents =
        R"({"type": "InventorySlot"}, {"type": "SpriteRenderer", "sprite": "slot"})";
    std::string barFields = R"("collectibleInventory": "Item")";
    std::string itemTemplate = R"({"name": "Item",
        "components": [{"type": "Collectible"}, {"type": "BoxCollider2D", "size": [1, 1]}],
        "children": [{"name": "Picture", "components": [{"type": "SpriteRenderer", "sortingLayer": "Inventory"}]}]})";

    // Must outlive `world`, which keeps a raw pointer to it. Declaring it first gives that order
    // at destruction; Start takes care of it when loading again.
    std::unique_ptr<Engine::Content> content;
    std::unique_ptr<Engine::World> world;
    Screenplay* screenplay = nullptr;
    Inventory* inventory = nullptr;

    void SetUp() override {
        RegisterFakes();
        for (const char* clip : {"grab", "apply", "merge", "return", "click", "hello", "thanks",
                                 "wow", "creak", "hum"})
            files.Add(std::string("media/") + clip + ".wav", TinyWav());
        for (const char* picture :
             {"a", "b", "c", "d", "ticket", "slot", "open", "openOver", "close", "closeOver"})
            files.Add(std::string("media/") + picture + ".png", "");
        const std::string sounds =
            R"("soundGrab": "grab", "soundApply": "apply", "soundMerge": "merge",
            "soundReturn": "return", "voiceGrab": ["hello"], "voiceApply": "thanks", "voiceMerge": ["wow"])";
        Item("A", R"("sprite": "a", )" + sounds);
        Item("B", R"("sprite": "b", )" + sounds);
        Item("C", R"("sprite": "c", "accept": "A", "create": "D", )" + sounds);
        Item("D", R"("sprite": "d", )" + sounds);
        Item(
            "Ticket",
            R"("sprite": "ticket", "commandSpecial": [{"command": "Navigate", "screen": "Shed"}])");
        Asset("ConfigTarget", "Lock", R"("trigger": "Drop", "accept": "B")");
        Asset("ConfigTarget", "Door", R"("trigger": "Drop", "accept": "A")");
        Asset("ConfigLevel", "Level1", R"("start": "Shed")");
        Asset("ConfigLevel", "Level2", R"("start": "Yard", "directionCharacter": "Left")");
        Asset("ConfigScreen", "Shed", R"("screen": "View")");
        Asset("ConfigScreen", "Yard", R"("screen": "Place")");
        files.Add(
            "scenes/Shed.json",
            R"({"objects": [{"name": "Screen", "components": [{"type": "Screen", "config": "Shed"}],
                      "children": [)" +
                TargetObject({"Lock", "Lock", {0, -2}}) + "," +
                TargetObject({"Door", "Door", {4, -2}}) +
                R"(, {"name": "Back", "components": [{"type": "FakeButtonBack"}]}]}]})");
        files.Add("scenes/Yard.json",
                  ScreenSceneJson("Yard", {}, R"(, {"type": "FakePuppeteer"})"));
    }

    void Asset(const std::string& type, const std::string& name, const std::string& fields) {
        files.Add("assets/" + name + ".json",
                  R"({"type": ")" + type + R"(", "name": ")" + name + "\", " + fields + "}");
    }
    void Item(const std::string& name, const std::string& fields) {
        Asset("ConfigCollectible", name, fields);
    }

    // Builds and loads the game scene; with a level, starts it.
    void Start(int level = 1) {
        files.Add("build.json", R"({"scenes": ["Game", "Shed", "Yard"],
            "sortingLayers": ["Default", "Screen", "Inventory"]})");
        files.Add("assets/Bar.json", R"({"type": "ConfigInventory", )" + barFields + R"(,
            "buttonOpen": "open", "buttonOpenRollover": "openOver", "buttonClose": "close",
            "buttonCloseRollover": "closeOver", "slotDefaultColor": [1, 1, 1, 1],
            "slotHighlightColor": [1, 1, 0, 1], "highlightDuration": 0.25, "soundButton": "click"})");
        if (!itemTemplate.empty()) files.Add("templates/Item.json", itemTemplate);
        std::string slots;
        for (int i = 0; i < 4; ++i)
            slots += std::string(i ? ", " : "") + R"({"name": "Slot)" + std::to_string(i) +
                     R"(", "position": [)" + Engine::ToText(SlotAt(i).x) +
                     R"(, -1], "components": [)" + slotComponents + "]}";
        files.Add("scenes/Game.json", R"({"objects": [
            {"name": "Screenplay", "components": [{"type": "Screenplay", "config": ["Level1", "Level2"]}]},
            )" + SpeakerObject() + R"(,
            {"name": "Transition", "components": [{"type": "FakeTransition"}]},
            {"name": "Inventory", "position": [0, 3], "components": [)" +
                                          inventoryComponents + R"(],
             "children": [{"name": "Container", "components": [{"type": "InventoryContainer"}],
                           "children": [)" +
                                          slots + "]}]}]}");
        world.reset();  // a test may start twice; the old world goes before its content
        content = Engine::Content::FromMemory(files);
        ASSERT_TRUE(content);
        world = std::make_unique<Engine::World>(content.get());
        ASSERT_TRUE(world->LoadScene("Game"));
        Frames(1);
        screenplay = Screenplay::SI;
        ASSERT_NE(screenplay, nullptr);
        inventory = world->FindFirst<Inventory>();
        if (level > 0) {
            screenplay->Init(level);
            Frames(2);
        }
        Engine::Audio::Of(*world).ClearEvents();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    // Adding a half rounds to the nearest frame instead of cutting off: 0.1 s becomes 6 frames and
    // 2.25 s becomes 135, even if the float division lands slightly below.
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    const Data::ConfigCollectible* Config(const std::string& name) {
        return content->assets().Get<Data::ConfigCollectible>(name);
    }
    void Hold(const std::vector<std::string>& names, bool highlight = false) {
        for (auto& n : names) ASSERT_TRUE(inventory->Add(Config(n), highlight)) << n;
    }
    // What each slot holds, "-" for nothing.
    std::vector<std::string> Slots() {
        std::vector<std::string> out;
        for (auto& s : inventory->slot) out.push_back(s->Config() ? s->Config()->name : "-");
        return out;
    }
    Collectible* ItemIn(int i) {
        return inventory->slot[static_cast<size_t>(i)]->collectibleInstance.Get();
    }
    InventorySlot& SlotNo(int i) { return *inventory->slot[static_cast<size_t>(i)]; }
    bool Pulsing(int i) { return Engine::Tweens::Count(*SlotNo(i).spriteRenderer) > 0; }

    // The pointer, in world units.
    void MouseTo(Vector2 at) { world->input.FeedMouseMove(Engine::WorldToScreen(*world, at)); }
    // The position is fed before the button, so the frame that handles the press already finds the
    // pointer over the object.
    void MouseDown(Vector2 at) {
        MouseTo(at);
        world->input.FeedMouseButton(true);
        Frames(1);
    }
    void MouseMove(Vector2 at) {
        MouseTo(at);
        Frames(2);  // the item follows, then the objects under it answer
    }
    // Takes no position: the release happens wherever the pointer was last moved.
    void MouseUp() {
        world->input.FeedMouseButton(false);
        Frames(1);
    }
    void Click(Vector2 at) {
        MouseDown(at);
        MouseUp();
    }
    // Drags the item of slot `from` to `to` and lets it go there.
    void DragAndDrop(int from, Vector2 to) {
        // The press, the move and the release each run their own frames, so the item is lifted,
        // meets what lies under it and is dropped in separate steps, as in real play.
        MouseDown(SlotAt(from));
        MouseMove(to);
        MouseUp();
    }

    std::vector<std::string> Sounds() { return Engine::Audio::Of(*world).Lines(); }
    // Compares whole lines, volume and pitch included. A comparison counts as 0 or 1, so the sum
    // is the number of matches since the last ClearEvents.
    int Heard(const std::string& line) {
        int n = 0;
        for (auto& l : Sounds()) n += l == line;
        return n;
    }
};

// These texts follow the audio log's own format: kind of event, speaker channel, clip, then
// settings. A change to that format breaks the comparisons without a change in behaviour.
const std::string kClick = "OneShot Speaker/Dashboard click volume=1 pitch=1";
const std::string kGrab = "OneShot Speaker/Collectible grab volume=1 pitch=1";
const std::string kReturn = "OneShot Speaker/Collectible return volume=1 pitch=1";

// ---- adding, removing, merging: which slot holds what

TEST_F(InventoryTest, RemovingAnItemClosesTheGap) {
    Start();
    Hold({"A", "B", "C"});
    // The bar goes from A, B, C, - to A, C, -, -: C moves up into the slot that B left.
    inventory->Remove(Config("B"));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "C", "-", "-"}));
    // Fresh instances, children of their slots, named after their items.
    ASSERT_TRUE(ItemIn(1));
    EXPECT_EQ(ItemIn(1)->object().name, "C");
    EXPECT_EQ(ItemIn(1)->object().parent(), &SlotNo(1).object());
    // A frame passes before counting, so that instances dropped by the removal are no longer
    // found; two items must mean two Collectibles.
    Frames(1);
    EXPECT_EQ(world->FindAll<Collectible>().size(), 2u);
    ASSERT_TRUE(ItemIn(1)->Sprite);
    // The picture must be C's own. A reused instance could still show B, which stood in this slot
    // before.
    EXPECT_EQ(ItemIn(1)->Sprite->sprite, content->assets().Get<Engine::Sprite>("c"));
}

TEST_F(InventoryTest, MergingReplacesThePartnerByItsCreationAndPulsesIt) {
    Start();
    Hold({"A", "B", "C"});
    inventory->Merge(Config("A"), Config("C"));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"B", "D", "-", "-"}));
    EXPECT_FALSE(Pulsing(0));
    EXPECT_TRUE(Pulsing(1));
    Frames(3);
    EXPECT_NE(SlotNo(1).spriteRenderer->color, SlotNo(1).defaultColor)
        << "on its way to the highlight";
    // The pulse of a merge never closes the bar.
    Seconds(3 * kPulse + 1.5f);
    EXPECT_TRUE(inventory->shown);
    EXPECT_EQ(SlotNo(1).spriteRenderer->color, SlotNo(1).defaultColor);
}

TEST_F(InventoryTest, MergeWithoutThePartnerOnlyClosesGaps) {
    Start();
    Hold({"A", "B", "C"});
    // Empties the slot directly, without the inventory's own Remove, because that would close the
    // gap at once.
    SlotNo(1).Remove();  // a gap
    // No slot holds D, so A must not be used up. The only visible effect is that C moves from slot
    // 2 to slot 1.
    inventory->Merge(Config("A"), Config("D"));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "C", "-", "-"}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Pulsing(i)) << i;
    inventory->Highlight(Config("D"));  // held by no slot: nothing
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Pulsing(i)) << i;
}

TEST_F(InventoryTest, APartnerThatCreatesNothingKeepsBothItems) {
    Item("B", R"("accept": "A")");
    Start();
    Hold({"A", "B"});
    LogCapture log;
    inventory->Merge(Config("A"), Config("B"));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "-", "-"}));
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "Collectible 'B' accepts 'A' but creates nothing; they do not merge"}));
}

TEST_F(InventoryTest, RefreshNeverHoldsAnItemTwice) {
    Start();
    Hold({"A", "B", "C"});
    inventory->Refresh();
    inventory->Refresh();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "C", "-"}));
    Frames(1);
    EXPECT_EQ(world->FindAll<Collectible>().size(), 3u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SlotNo(i).object().children().size(), i < 3 ? 1u : 0u) << i;
}

TEST_F(InventoryTest, RemovingAnItemHeldTwiceEmptiesBothSlots) {
    Start();
    Hold({"A", "B", "A"});
    // One call takes out both copies, so B is left alone and moves to the front.
    inventory->Remove(Config("A"));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"B", "-", "-", "-"}));
    Frames(1);
    EXPECT_EQ(world->FindAll<Collectible>().size(), 1u);
}

// Fresh instances carry their picture at once: no frame shows an empty bar.
TEST_F(InventoryTest, FreshItemsShowTheirPictureAtOnce) {
    struct Change {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Change> changes = {
        {"Remove", [&] { inventory->Remove(Config("B")); }},
        {"Merge", [&] { inventory->Merge(Config("A"), Config("C")); }},
        {"Refresh", [&] { inventory->Refresh(); }},
    };
    for (bool open : {true, false}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) +
                         (open ? " on an open bar" : " on a closed bar"));
            Start();
            Hold({"A", "B", "C"});
            inventory->Show(open);
            change.run();
            for (int i = 0; i < 4; ++i) {
                Collectible* item = ItemIn(i);
                if (!item) continue;
                ASSERT_TRUE(item->Sprite) << i;
                EXPECT_EQ(item->Sprite->sprite, item->config->sprite) << i;
                EXPECT_NE(item->Sprite->sprite, nullptr) << i;
                EXPECT_EQ(item->Sprite->enabled, open) << i;
            }
        }
    }
}

TEST_F(InventoryTest, AddOnAFullBarReturnsFalseAndChangesNothing) {
    Start();
    Hold({"A", "B", "C", "D"});
    EXPECT_EQ(inventory->Length(), 4);
    std::vector<Collectible*> before;
    // Keeps the addresses and not just the names, so a rebuild that produced equal contents would
    // still be noticed.
    for (int i = 0; i < 4; ++i) before.push_back(ItemIn(i));
    // Hold left the bar open. It is closed here, and the sound of closing is cleared next, so that
    // an opening or a sound caused by the refused Add would show.
    inventory->Show(false);
    Engine::Audio::Of(*world).ClearEvents();
    // Asks for the highlight on purpose: an accepted item would open the bar, pulse its slot and
    // play sounds, and a refused one must do none of that.
    EXPECT_FALSE(inventory->Add(Config("Ticket"), true));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "C", "D"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ItemIn(i), before[static_cast<size_t>(i)]) << i;
        EXPECT_FALSE(Pulsing(i)) << i;
    }
    EXPECT_FALSE(inventory->shown);
    EXPECT_FALSE(inventory->HideAfterhighlight);
    // Gives a sound that was requested a frame in which to reach the log before the log is
    // expected to be empty.
    Frames(1);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(InventoryTest, EmptyClearsEverySlot) {
    Start();
    Hold({"A", "B"});
    inventory->Empty();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"-", "-", "-", "-"}));
    // The next item goes into slot 0, so clearing left no slot marked as taken.
    EXPECT_TRUE(inventory->Add(Config("C"), false));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"C", "-", "-", "-"}));
}

// A level that starts with nothing opens with the bar closed, whatever the
// last level left open, and without the button's click.
TEST_F(InventoryTest, ALevelThatStartsEmptyKeepsTheBarClosedUntilItsFirstItem) {
    Start();
    Hold({"A"});
    ASSERT_TRUE(inventory->shown);
    Engine::Audio::Of(*world).ClearEvents();
    screenplay->Init(2);  // Level2 starts with no items
    Frames(2);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_FALSE(inventory->shown);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(SlotNo(i).spriteRenderer->enabled) << i;
    EXPECT_EQ(Heard(kClick), 0);
    ASSERT_TRUE(screenplay->AddToInventory(Config("B")));
    EXPECT_TRUE(inventory->shown) << "the first item opens it";
}

// ---- opening and closing

TEST_F(InventoryTest, AddWithHighlightOpensPulsesAndClosesAboutASecondAfterThePulse) {
    Start();
    // The test depends on a closed bar: only an Add that opens the bar itself arranges for it to
    // close again.
    ASSERT_FALSE(inventory->shown);
    ASSERT_TRUE(inventory->Add(Config("A"), true));
    EXPECT_TRUE(inventory->shown);
    EXPECT_TRUE(inventory->HideAfterhighlight);
    EXPECT_TRUE(Pulsing(0));
    Frames(1);
    EXPECT_EQ(Heard(kClick), 1) << "opened";
    EXPECT_EQ(Heard(kGrab), 1);
    EXPECT_EQ(Heard("Play Speaker/Voice hello loop=False volume=1 pitch=1"), 1);
    // Up and back down take two pulse lengths; the closing hold one more after 1 s.
    Seconds(2 * kPulse + 1 + kPulse - 0.1f);
    // The bar is due to close after 0.5 + 1 + 0.25 = 1.75 s, or 105 frames. One frame has run
    // already and 1.65 s adds 99, so this looks at frame 100; the next 0.2 s leads to frame 112.
    EXPECT_TRUE(inventory->shown);
    Seconds(0.2f);
    EXPECT_FALSE(inventory->shown);
    EXPECT_FALSE(inventory->HideAfterhighlight);
    EXPECT_EQ(Heard(kClick), 2) << "closed";
    // The closed bar hides the slot's picture and the item's picture separately, so both are
    // checked.
    EXPECT_FALSE(SlotNo(0).spriteRenderer->enabled);
    ASSERT_TRUE(ItemIn(0)->Sprite);
    EXPECT_FALSE(ItemIn(0)->Sprite->enabled);
}

TEST_F(InventoryTest, ADragDuringThePulseKeepsTheBarOpen) {
    Start();
    ASSERT_TRUE(inventory->Add(Config("A"), true));
    // Six frames in, the pulse is still on its way up, so the closing has not begun when the item
    // is picked up.
    Seconds(0.1f);
    MouseDown(SlotAt(0));
    EXPECT_TRUE(ItemIn(0)->dragNow);
    // Lifting the item cancels the planned closing, so the bar does not vanish under the player's
    // hand.
    EXPECT_FALSE(inventory->HideAfterhighlight);
    Seconds(3 * kPulse + 1.5f);
    EXPECT_TRUE(inventory->shown);
    MouseUp();
    EXPECT_TRUE(inventory->shown);
}

TEST_F(InventoryTest, AddToAnOpenBarPulsesWithoutClosingIt) {
    Start();
    // Opened beforehand, so the highlighted Add finds nothing to open and therefore must not plan
    // a closing, although it still pulses.
    inventory->Show(true);
    ASSERT_TRUE(inventory->Add(Config("A"), true));
    EXPECT_FALSE(inventory->HideAfterhighlight);
    Seconds(3 * kPulse + 1.5f);
    EXPECT_TRUE(inventory->shown);
}

TEST_F(InventoryTest, AddWithoutHighlightOpensWithTheSoundAndStaysOpen) {
    Start();
    ASSERT_TRUE(inventory->Add(Config("A"), false));
    EXPECT_TRUE(inventory->shown);
    EXPECT_FALSE(Pulsing(0));
    // Much longer than the 1.75 s of a highlighted Add, so a closing planned by mistake would be
    // seen.
    Seconds(5);
    EXPECT_TRUE(inventory->shown);
    EXPECT_EQ(Heard(kClick), 1);
    EXPECT_EQ(Heard(kGrab), 0);
}

TEST_F(InventoryTest, TheButtonTogglesWithASoundAndShowsItsState) {
    Start();
    auto picture = [&] {
        return inventory->buttonSprite->sprite ? inventory->buttonSprite->sprite->assetName : "";
    };
    MouseMove({0, -4});
    EXPECT_EQ(picture(), "open");
    MouseMove(kButton);
    EXPECT_EQ(picture(), "openOver");
    Click(kButton);
    EXPECT_TRUE(inventory->shown);
    EXPECT_EQ(picture(), "closeOver");
    MouseMove({0, -4});
    EXPECT_EQ(picture(), "close");
    Click(kButton);
    EXPECT_FALSE(inventory->shown);
    EXPECT_EQ(Heard(kClick), 2);
    // The current state again: no sound.
    inventory->Show(false);
    Frames(1);
    EXPECT_EQ(Heard(kClick), 2);
}

TEST_F(InventoryTest, ShowingChangesOnlyPictures) {
    Start();
    Hold({"A"});
    inventory->Show(false);
    EXPECT_FALSE(SlotNo(0).spriteRenderer->enabled);
    EXPECT_FALSE(ItemIn(0)->Sprite->enabled);
    // The collider stays on and the slot keeps its place: closing the bar switches renderers off
    // and moves nothing.
    EXPECT_TRUE(ItemIn(0)->GetComponent<Engine::BoxCollider2D>()->enabled);
    EXPECT_EQ(SlotNo(0).object().WorldPosition().xy(), SlotAt(0));
    // An item that arrives in a closed bar stays hidden with it.
    SlotNo(1).Insert(Config("B"), "Item");
    // The item was put into the slot directly, because adding it through the inventory would have
    // opened the bar.
    EXPECT_FALSE(ItemIn(1)->Sprite->enabled);
    inventory->Show(true);
    EXPECT_TRUE(SlotNo(1).spriteRenderer->enabled);
    EXPECT_TRUE(ItemIn(1)->Sprite->enabled);
}

TEST_F(InventoryTest, VisibleHidesTheButtonAndStopsIt) {
    Start();
    inventory->Visible(false);
    EXPECT_FALSE(inventory->buttonSprite->enabled);
    EXPECT_FALSE(inventory->buttonCollider->enabled);
    // Start leaves the bar closed, so a click that got through would open it. The same click after
    // Visible(true) does, which shows that the position was right.
    Click(kButton);
    EXPECT_FALSE(inventory->shown);
    inventory->Visible(true);
    Click(kButton);
    EXPECT_TRUE(inventory->shown);
}

// At the frame's top and at its scale, like the screens: on a 4:3 tablet, a
// 16:9 display and a long phone the bar stays inside the picture.
TEST_F(InventoryTest, TheBarFollowsTheTopAndTheScaleOfTheSafeFrame) {
    Start();
    Engine::Object& frame = world->FindScene("Game")->CreateObject("SafeFrame");
    frame.AddComponent<SafeFrame>();
    for (Engine::Display display :
         {Engine::Display{1024, 768}, Engine::Display{1280, 720}, Engine::Display{2340, 1080}}) {
        world->display = display;
        Frames(2);
        ASSERT_TRUE(SafeFrame::SI);
        const float r = SafeFrame::SI->ScaleRatio;
        EXPECT_EQ(inventory->object().transform.localPosition, SafeFrame::SI->Top());
        EXPECT_EQ(inventory->object().transform.localScale, (Engine::Vector3{r, r, 0}))
            << display.width << "x" << display.height;
    }
    EXPECT_FLOAT_EQ(SafeFrame::SI->ScaleRatio,
                    1.0f);  // as wide or wider than 16:9: the height fits
}

// A level filled before the bar's first frame keeps its items and its open bar.
TEST_F(InventoryTest, ALevelFilledBeforeTheBarStartsStaysOpen) {
    Start(0);
    // The fixture's bar has started; a fresh one filled before its first frame
    // (as by a Screenplay in development mode that comes first) must not close.
    Engine::Object& fresh = world->FindScene("Game")->CreateObject("Fresh");
    // The config is assigned before Awaken, so the component finds it when it wakes.
    fresh.AddComponent<Inventory>().config = inventory->config;
    Engine::Object& slotObject = fresh.CreateChild("Slot");
    // This slot hangs directly under the inventory object, without a container in between, and is
    // picked up all the same.
    slotObject.AddComponent<InventorySlot>();
    slotObject.AddComponent<Engine::SpriteRenderer>();
    world->Awaken(fresh);
    Inventory& bar = *fresh.GetComponent<Inventory>();
    // The order is the subject of the test: the bar is awake but has not had a frame, and the item
    // arrives in between. The frames that follow must neither empty nor close it.
    ASSERT_TRUE(bar.Add(Config("A"), false));
    Frames(2);
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(bar.slot[0]->Config(), Config("A"));
    // White is the bar's slotDefaultColor, so the slot received its setup even though it was
    // filled early.
    EXPECT_EQ(bar.slot[0]->spriteRenderer->color, Engine::Color(1, 1, 1, 1)) << "initialised";
}

// ---- dragging and dropping

TEST_F(InventoryTest, TheLiftedPictureDependsOnThePlatform) {
    struct Case {
        Device platform;
        Vector2 offset;
    };
    for (const Case& c : {Case{Device::Desktop, {0, 0}}, Case{Device::Browser, {0, 0}},
                          Case{Device::Touch, {0, 1}}}) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        Start();
        Hold({"A"});
        world->input.device = c.platform;
        Engine::Audio::Of(*world).ClearEvents();
        const Vector2 to{1, 0};
        if (c.platform == Device::Touch) {
            world->input.FeedTouchDown(0, Engine::WorldToScreen(*world, SlotAt(0)));
            Frames(1);
            world->input.FeedTouchMove(0, Engine::WorldToScreen(*world, to));
            Frames(1);
        } else {
            MouseDown(SlotAt(0));
            MouseMove(to);
        }
        Collectible* a = ItemIn(0);
        ASSERT_TRUE(a->dragNow);
        EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, Config("A"));
        EXPECT_NEAR(a->object().WorldPosition().x, to.x, 1e-4);
        EXPECT_NEAR(a->object().WorldPosition().y, to.y, 1e-4);
        EXPECT_EQ(a->Sprite->object().transform.localPosition.xy(), c.offset);
        EXPECT_EQ(a->Sprite->sortingOrder, Collectible::kDraggedSortingOrder);
        EXPECT_EQ(Heard(kGrab), 1);
        // Let go over nothing: back into the slot.
        if (c.platform == Device::Touch) {
            world->input.FeedTouchUp(0, Engine::WorldToScreen(*world, to));
            Frames(1);
        } else {
            MouseUp();
        }
        EXPECT_FALSE(a->dragNow);
        EXPECT_EQ(a->object().transform.localPosition, Engine::Vector3(0, 0, 0));
        EXPECT_EQ(a->Sprite->object().transform.localPosition.xy(), Vector2(0, 0));
        EXPECT_EQ(a->Sprite->sortingOrder, Collectible::kRestingSortingOrder);
        EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
        EXPECT_EQ(Heard(kReturn), 1);
    }
}

TEST_F(InventoryTest, TheDraggedItemIsHalfTransparentUntilSomethingAcceptsIt) {
    Start();
    Hold({"A", "B", "C"});
    MouseDown(SlotAt(0));
    struct Row {
        const char* over;
        Vector2 at;
        float alpha;
    };
    for (const Row& r :
         {Row{"nothing", {0, 0}, 0.5f}, Row{"the Door, which accepts it", {4, -2}, 1},
          Row{"the Lock, which wants B", {0, -2}, 0.5f}, Row{"C, which accepts it", SlotAt(2), 1},
          Row{"B, which does not", SlotAt(1), 0.5f}, Row{"nothing again", {2, 0}, 0.5f}}) {
        SCOPED_TRACE(r.over);
        MouseMove(r.at);
        EXPECT_FLOAT_EQ(ItemIn(0)->Sprite->color.a, r.alpha);
        EXPECT_FLOAT_EQ(ItemIn(1)->Sprite->color.a, 1);
        EXPECT_FLOAT_EQ(ItemIn(2)->Sprite->color.a, 1);
    }
    MouseUp();
    EXPECT_FLOAT_EQ(ItemIn(0)->Sprite->color.a, 1);
}

TEST_F(InventoryTest, DroppingOnAnAcceptingItemMergesWithSoundAndVoice) {
    Start();
    Hold({"A", "B", "C"});
    MouseDown(SlotAt(0));
    MouseMove(SlotAt(2));
    EXPECT_EQ(screenplay->Drag.DropCollectibleConfig, Config("C"));
    Engine::Audio::Of(*world).ClearEvents();
    MouseUp();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"B", "D", "-", "-"}));
    EXPECT_TRUE(Pulsing(1));
    EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
    EXPECT_EQ(screenplay->Drag.DropCollectibleConfig, nullptr);
    EXPECT_EQ(Heard("OneShot Speaker/Collectible merge volume=1 pitch=1"), 1);
    EXPECT_EQ(Heard("Play Speaker/Voice wow loop=False volume=1 pitch=1"), 1);
    EXPECT_EQ(Heard(kReturn), 0);
}

TEST_F(InventoryTest, LeavingAPartnerClearsIt) {
    Start();
    Hold({"A", "B", "C"});
    MouseDown(SlotAt(0));
    MouseMove(SlotAt(2));
    ASSERT_EQ(screenplay->Drag.DropCollectibleConfig, Config("C"));
    MouseMove({0, 0});
    EXPECT_EQ(screenplay->Drag.DropCollectibleConfig, nullptr);
    MouseUp();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "C", "-"}));
    EXPECT_EQ(Heard(kReturn), 1);
}

TEST_F(InventoryTest, DroppingOnAnAcceptingTargetAppliesTheItem) {
    Start();
    Hold({"A", "B", "C"});
    Target* lock = screenplay->CurrentScreen->target.Find("Lock")->Get();
    DragAndDrop(1, {0, -2});
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "C", "-", "-"}));
    EXPECT_EQ(lock->targetBase->CurrentStep, 1);
    EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
    EXPECT_EQ(screenplay->Drag.DropTargetConfig, nullptr);
    // B closes the bar after use (cloaseInventoryAfterApply).
    EXPECT_FALSE(inventory->shown);
    EXPECT_EQ(Heard("OneShot Speaker/Collectible apply volume=1 pitch=1"), 1);
    EXPECT_EQ(Heard("Play Speaker/Voice thanks loop=False volume=1 pitch=1"), 1);
    EXPECT_EQ(Heard(kReturn), 0);
}

TEST_F(InventoryTest, DroppingOnATargetThatWantsAnotherItemReturnsIt) {
    Start();
    Hold({"A", "B"});
    Target* lock = screenplay->CurrentScreen->target.Find("Lock")->Get();
    // A is dropped on the Lock, which accepts B only: the target stays at step 0 and the item
    // stays in the bar.
    DragAndDrop(0, {0, -2});
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "-", "-"}));
    EXPECT_EQ(lock->targetBase->CurrentStep, 0);
    EXPECT_EQ(ItemIn(0)->object().WorldPosition().xy(), SlotAt(0));
    EXPECT_EQ(Heard(kReturn), 1);
    // A refused item leaves the bar open, so the player can try another one.
    EXPECT_TRUE(inventory->shown);
}

TEST_F(InventoryTest, ADragEndsWhenTheItemIsRefreshedAway) {
    Start();
    Hold({"A", "B"});
    MouseDown(SlotAt(0));
    ASSERT_EQ(screenplay->Drag.DragCollectibleConfig, Config("A"));
    inventory->Refresh();
    Frames(1);
    EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
    MouseUp();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "-", "-"}));
    EXPECT_EQ(ItemIn(0)->object().WorldPosition().xy(), SlotAt(0));
}

TEST_F(InventoryTest, AnItemWithSpecialCommandsIsPressedNotDragged) {
    Start(2);  // the place Yard, with the walking character at (2, -1)
    ASSERT_TRUE(screenplay->CurrentScreen);
    Engine::Object& character = screenplay->CurrentScreen->object().CreateChild("Character");
    character.transform.localPosition = {2, -1};
    character.AddComponent<Puppet>();
    Hold({"Ticket"});
    Frames(1);
    Collectible* ticket = ItemIn(0);
    CommandEvnelope envelope = ticket->CommandEnvelope();
    EXPECT_EQ(envelope.origin, CommandEvnelope::Origin::Collectible);
    EXPECT_EQ(envelope.originName, "Ticket");
    EXPECT_EQ(envelope.coordinatesTeleport, Vector2(2, -1));
    EXPECT_EQ(envelope.directionPuppet, Type::Direction::Left);
    EXPECT_EQ(envelope.conditionNow, Type::Condition::Finish);
    ASSERT_EQ(envelope.commandSpecial.size(), 1u);
    EXPECT_EQ(envelope.commandSpecial[0].screen, "Shed");

    MouseDown(SlotAt(0));
    MouseMove({0, 0});
    EXPECT_FALSE(ticket->dragNow);
    EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
    EXPECT_EQ(ticket->object().WorldPosition().xy(), SlotAt(0));
    // The press ran the command: leaving the place keeps the way back.
    ASSERT_EQ(screenplay->history.size(), 1u);
    EXPECT_EQ(screenplay->history[0].scene, "Yard");
    EXPECT_EQ(screenplay->history[0].coordinatesCharacter, Vector2(2, -1));
    EXPECT_EQ(screenplay->history[0].directionCharacter, Type::Direction::Left);
    ASSERT_TRUE(screenplay->sceneNavigate);
    EXPECT_EQ(screenplay->sceneNavigate->scene, "Shed");
    MouseUp();
}

TEST_F(InventoryTest, WithoutACharacterTheCommandStandsAtTheOrigin) {
    Start();
    Hold({"Ticket"});
    // The Shed has no Puppet to take a position from, so the coordinates fall back to zero.
    EXPECT_EQ(ItemIn(0)->CommandEnvelope().coordinatesTeleport, Vector2(0, 0));
}

TEST_F(InventoryTest, AMergePartnerWinsOverAnAcceptingTargetUnderIt) {
    Start();
    Hold({"A", "B", "C"});
    // The Door (accepts A) moved under C (accepts A): both answer the drag.
    Target* door = screenplay->CurrentScreen->target.Find("Door")->Get();
    door->object().SetWorldPosition({SlotAt(2).x, SlotAt(2).y, 0});
    MouseDown(SlotAt(0));
    MouseMove(SlotAt(2));
    ASSERT_EQ(screenplay->Drag.DropCollectibleConfig, Config("C"));
    ASSERT_EQ(screenplay->Drag.DropTargetConfig, door->config);
    MouseUp();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"B", "D", "-", "-"}));
    EXPECT_EQ(door->targetBase->CurrentStep, 0);
    EXPECT_EQ(screenplay->Drag.DropTargetConfig, door->config)
        << "a merge leaves the target's register alone";
    EXPECT_EQ(Heard("OneShot Speaker/Collectible merge volume=1 pitch=1"), 1);
    EXPECT_EQ(Heard("OneShot Speaker/Collectible apply volume=1 pitch=1"), 0);
}

TEST_F(InventoryTest, APartnerThatCreatesNothingIsNoPartner) {
    Item("C", R"("sprite": "c", "accept": "A", "soundReturn": "return", "soundMerge": "merge")");
    Start();
    Hold({"A", "C"});
    MouseDown(SlotAt(0));
    MouseMove(SlotAt(1));
    EXPECT_EQ(screenplay->Drag.DropCollectibleConfig, nullptr);
    EXPECT_FLOAT_EQ(ItemIn(0)->Sprite->color.a, Collectible::kUnacceptedAlpha);
    MouseUp();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "C", "-", "-"}));
    EXPECT_EQ(ItemIn(0)->object().WorldPosition().xy(), SlotAt(0));
    EXPECT_EQ(Heard(kReturn), 1);
    EXPECT_EQ(Heard("OneShot Speaker/Collectible merge volume=1 pitch=1"), 0);
}

TEST_F(InventoryTest, AnItemWithSpecialCommandsIsNeverAMergePartner) {
    Item("Ticket", R"("sprite": "ticket", "accept": "A", "create": "D",
        "commandSpecial": [{"command": "Navigate", "screen": "Shed"}])");
    Start();
    Hold({"A", "Ticket"});
    MouseDown(SlotAt(0));
    MouseMove(SlotAt(1));
    EXPECT_EQ(screenplay->Drag.DropCollectibleConfig, nullptr);
    MouseUp();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "Ticket", "-", "-"}));
    EXPECT_EQ(Heard(kReturn), 1);
}

// The hovered target goes away or stops taking items before the release: the
// item goes back to its slot and nothing steps.
TEST_F(InventoryTest, ATargetThatStopsTakingTheItemMidDragLetsItReturn) {
    struct Case {
        const char* what;
        void (*change)(Engine::World&, Target&);
    };
    for (const Case& c : {
             Case{"its screen is unloaded",
                  [](Engine::World&w, Target&) { w.UnloadScene("Shed"); }},
             Case{"it is made unavailable",
                  [](Engine::World&, Target&t) { t.Available(Type::Is::No); }},
             Case{"it is made non-interactive",
                  [](Engine::World&, Target&t) { t.Interactive(Type::Is::No); }},
             Case{"its state makes it non-interactive",
                  [](Engine::World&, Target&t) {
                      Data::StateTarget state = t.GetState();
                      state.interactive = Type::Is::No;
                      t.SetState(state);
                  }},
         }) {
        SCOPED_TRACE(c.what);
        Start();
        Hold({"A", "B"});
        Engine::Ref<Target> lock = screenplay->CurrentScreen->target.Find("Lock")->Get();
        MouseDown(SlotAt(1));
        MouseMove({0, -2});
        ASSERT_EQ(screenplay->Drag.DropTargetReference.Get(), lock.Get());
        c.change(*world, *lock);
        Frames(2);
        EXPECT_EQ(screenplay->Drag.DropTargetConfig, nullptr);
        EXPECT_EQ(screenplay->Drag.DropTargetReference.Get(), nullptr);
        Engine::Audio::Of(*world).ClearEvents();
        MouseUp();
        EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "-", "-"}));
        ASSERT_TRUE(ItemIn(1));
        EXPECT_EQ(ItemIn(1)->object().WorldPosition().xy(), SlotAt(1));
        EXPECT_EQ(Heard(kReturn), 1);
        EXPECT_EQ(Heard("OneShot Speaker/Collectible apply volume=1 pitch=1"), 0);
        if (lock) {
            EXPECT_EQ(lock->targetBase->CurrentStep, 0);
        }
    }
}

// Empty (a level restart) during a drag: the dragged item and the partner under
// it leave no register behind, and the next drops are ordinary ones.
TEST_F(InventoryTest, EmptyDuringADragClearsTheDragRegisters) {
    struct Case {
        const char* over;
        int from;
        Vector2 at;
    };
    for (const Case& c : {Case{"the partner C", 0, SlotAt(2)}, Case{"the Lock", 1, {0, -2}}}) {
        SCOPED_TRACE(c.over);
        Start();
        Hold({"A", "B", "C"});
        MouseDown(SlotAt(c.from));
        MouseMove(c.at);
        ASSERT_TRUE(screenplay->Drag.DropCollectibleConfig || screenplay->Drag.DropTargetConfig);
        inventory->Empty();
        Frames(2);
        EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
        EXPECT_EQ(screenplay->Drag.DropCollectibleConfig, nullptr);
        MouseUp();
        Hold({"A", "B"});
        Engine::Audio::Of(*world).ClearEvents();
        for (int from : {0, 1}) DragAndDrop(from, {-2, 0});
        EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "B", "-", "-"}));
        EXPECT_EQ(Heard(kReturn), 2);
        EXPECT_EQ(Heard("OneShot Speaker/Collectible merge volume=1 pitch=1"), 0);
    }
}

TEST_F(InventoryTest, AnItemClosesTheBarAfterUseOnlyWhenItSaysSo) {
    for (bool closes : {true, false}) {
        SCOPED_TRACE(closes);
        Item("B", std::string(R"("sprite": "b", "cloaseInventoryAfterApply": )") +
                      (closes ? "true" : "false"));
        Start();
        Hold({"A", "B"});
        DragAndDrop(1, {0, -2});
        EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "-", "-", "-"}));
        EXPECT_EQ(inventory->shown, !closes);
    }
}

// On a view the target steps with its step sounds; the item's voice line,
// played last on the same channel, cuts the target's one off.
TEST_F(InventoryTest, AnApplyOnAViewPlaysTheTargetsStepSoundsWithTheItemsOwn) {
    Asset(
        "ConfigTarget", "Lock",
        R"("trigger": "Drop", "accept": "B", "voiceStep": ["hello", "hum"], "soundStep": ["click", "creak"])");
    Start();
    Hold({"A", "B"});
    DragAndDrop(1, {0, -2});
    Target* lock = screenplay->CurrentScreen->target.Find("Lock")->Get();
    ASSERT_EQ(lock->targetBase->CurrentStep, 1);
    std::vector<std::string> heard;
    for (const std::string& line : Sounds())
        if (line.find("Speaker/Target") != std::string::npos ||
            line.find("Speaker/Voice") != std::string::npos ||
            line.find("Collectible apply") != std::string::npos)
            if (line.rfind("End ", 0) != 0) heard.push_back(line);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "Play Speaker/Voice hum loop=False volume=1 pitch=1",
                         "OneShot Speaker/Target creak volume=1 pitch=1",
                         "OneShot Speaker/Collectible apply volume=1 pitch=1",
                         "Stop Speaker/Voice hum",
                         "Play Speaker/Voice thanks loop=False volume=1 pitch=1",
                     }));
}

// ---- broken content: a warning naming the object, and play goes on

TEST_F(InventoryTest, ABarWithoutConfigurationIsReportedAndInert) {
    inventoryComponents =
        R"({"type": "Inventory"}, {"type": "BoxCollider2D"}, {"type": "SpriteRenderer"})";
    LogCapture log;
    Start();
    EXPECT_TRUE(log.Has("Config of Inventory 'Inventory' is undefined!"));
    EXPECT_FALSE(inventory->Add(Config("A"), true));
    Click(kButton);
    EXPECT_FALSE(inventory->shown);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(InventoryTest, ItemsThatCannotBeMadeLeaveTheSlotsEmpty) {
    struct Case {
        const char* what;
        std::string bar, itemTemplate, warning;
    };
    std::vector<Case> cases = {
        {"no template named", R"("collectibleInventory": "")", "",
         "Inventory 'Inventory' has no collectible template (collectibleInventory): no item can be "
         "put into it"},
        {"a template without a Collectible", R"("collectibleInventory": "Item")",
         R"({"name": "Item", "components": [{"type": "BoxCollider2D"}]})",
         "Template 'Item' of the inventory has no Collectible on its own object; 'A' cannot be put "
         "into slot 'Slot0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        barFields = c.bar;
        itemTemplate = c.itemTemplate;
        LogCapture log;
        Start();
        EXPECT_FALSE(inventory->Add(Config("A"), false));
        EXPECT_EQ(Slots(), (std::vector<std::string>{"-", "-", "-", "-"}));
        EXPECT_TRUE(log.Has(c.warning)) << c.warning;
        Frames(2);
    }
    // A template that is not in the pack at all: the content says so.
    barFields = R"("collectibleInventory": "Nowhere")";
    Start();
    EXPECT_FALSE(inventory->Add(Config("A"), false));
}

TEST_F(InventoryTest, ASlotWithoutPictureStillTimesItsPulse) {
    slotComponents = R"({"type": "InventorySlot"})";
    LogCapture log;
    Start();
    EXPECT_TRUE(
        log.Has("Inventory slot 'Slot0' has no sprite renderer: it shows no picture and no pulse"));
    ASSERT_TRUE(inventory->Add(Config("A"), true));
    Seconds(3 * kPulse + 1.5f);
    EXPECT_FALSE(inventory->shown) << "closed again after the pulse";
}

TEST_F(InventoryTest, AnItemWithoutPictureCanStillBeDragged) {
    itemTemplate =
        R"({"name": "Item", "components": [{"type": "Collectible"}, {"type": "BoxCollider2D"}]})";
    Start();
    LogCapture log;
    Hold({"A", "B"});
    EXPECT_TRUE(log.Has(
        "Collectible 'Item' has no SpriteRenderer on it or beneath it: it shows no picture"));
    DragAndDrop(1, {0, -2});
    EXPECT_EQ(Slots(), (std::vector<std::string>{"A", "-", "-", "-"}));
}

TEST_F(InventoryTest, AnItemWithoutConfigurationIsReportedOnceAndInert) {
    Start();
    Engine::Object& loose = world->FindScene("Game")->CreateObject("Loose");
    loose.AddComponent<Collectible>();
    loose.AddComponent<Engine::BoxCollider2D>();
    loose.AddComponent<Engine::SpriteRenderer>();
    LogCapture log;
    Frames(1);
    MouseDown({0, 0});
    MouseMove({1, 1});
    MouseUp();
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Config of Collectible 'Loose' is undefined!"});
    EXPECT_EQ(screenplay->Drag.DragCollectibleConfig, nullptr);
    EXPECT_EQ(loose.WorldPosition().xy(), Vector2(0, 0));
}

}  // namespace

namespace {

// What a pack check says about the inventory's assets.
TEST(InventoryContentCheckTest, TemplatesAndMergesThatCannotWorkAreReported) {
    Engine::MemorySource files;
    files.Add("build.json", R"({"scenes": ["Game"]})");
    files.Add("templates/Item.json",
              R"({"name": "Item", "components": [{"type": "Collectible"}]})");
    files.Add("assets/Bar.json", R"({"type": "ConfigInventory", "collectibleInventory": "Item"})");
    files.Add("assets/NoTemplate.json", R"({"type": "ConfigInventory"})");
    files.Add("assets/Lost.json", R"({"type": "ConfigInventory", "collectibleInventory": "Gone"})");
    files.Add("assets/A.json", R"({"type": "ConfigCollectible", "name": "A"})");
    files.Add("assets/C.json",
              R"({"type": "ConfigCollectible", "name": "C", "accept": "A", "create": "A"})");
    files.Add("assets/E.json", R"({"type": "ConfigCollectible", "name": "E", "accept": "A"})");
    auto content = Engine::Content::FromMemory(files);
    ASSERT_TRUE(content);
    LogCapture log;
    EXPECT_EQ(CheckInventoryAssets(*content), 3);
    std::vector<std::string> warnings = log.Warnings();
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "assets/E.json: accept names 'A' but create names nothing: they could not merge",
                  "assets/Lost.json: collectibleInventory names the template 'Gone', which is not "
                  "in the pack",
                  "assets/NoTemplate.json: collectibleInventory names no template: the inventory "
                  "could hold nothing",
              }));
}

}  // namespace
