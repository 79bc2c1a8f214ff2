#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/content.h"
#include "engine/core/world.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// A camera at the origin (4.5 units half height) and widgets made in code.
class UiTest : public testing::Test {
  protected:
    // Members initialise in this order, so the world has to stand before the scene and the camera
    // object made from it.
    World world;
    Scene& scene = world.CreateScene("Home");
    Object& cameraObject = scene.CreateObject("Camera");

    void SetUp() override {
        cameraObject.AddComponent<Camera>();
        // At 1600 x 900 one design unit is one world unit, so tests that keep this size can
        // compare world positions with design numbers directly.
        Display(1600, 900);
    }
    void Display(int w, int h) {
        world.display.width = w;
        world.display.height = h;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    // Returns the new rect so that a caller can still change its pivot or space before the first
    // frame lays it out.
    UiRect& Rect(Object& o, UiAnchor anchor, Vector2 position, Vector2 size) {
        auto& r = o.AddComponent<UiRect>();
        r.anchor = anchor;
        r.position = position;
        r.size = size;
        return r;
    }
    // A 2 x 1 button at a design point, with its image.
    UiButton& Button(const std::string& name, Vector2 at, Object* parent = nullptr) {
        Object& o = parent ? parent->CreateChild(name) : scene.CreateObject(name);
        Rect(o, UiAnchor::Center, at, {2, 1});
        o.AddComponent<UiImage>();
        return o.AddComponent<UiButton>();
    }
    UiInputField& Field(const std::string& name, Vector2 at) {
        Object& o = scene.CreateObject(name);
        Rect(o, UiAnchor::Center, at, {6, 0.8f});
        o.AddComponent<UiImage>();
        auto& f = o.AddComponent<UiInputField>();
        f.hint = "Přezdívka";
        f.size = 0.5f;
        return f;
    }
    // The result depends on the current window size. Tests that use it run a frame after creating
    // their widgets, so the layout exists before a pointer is aimed at it.
    Vector2 Px(Vector2 design) {
        return WorldToScreen(world, UiSystem::Of(world).DesignToWorld(design));
    }
    // The move is fed before the button so that the press lands at the new place and not at the
    // pointer's last one.
    void Press(Vector2 design) {
        world.input.FeedMouseMove(Px(design));
        world.input.FeedMouseButton(true);
        Frame();
    }
    // Lets go wherever the pointer is now. A test can feed another move between Press and Release
    // to drag.
    void Release() {
        world.input.FeedMouseButton(false);
        Frame();
    }
    void Click(Vector2 design) {
        Press(design);
        Release();
    }
    // Gives null when the renderer was not drawn in the last frame. The pointer leads into the
    // world's draw list, so look the item up again after a further frame.
    const DrawItem* Drawn(const Renderer& r) {
        for (const DrawItem& item : world.drawList())
            if (item.renderer == &r) return &item;
        return nullptr;
    }
};

TEST_F(UiTest, RectsKeepTheirPlaceOnTheFrameOrTheViewOnEveryWindowShape) {
    Object& corner = scene.CreateObject("Corner");
    Rect(corner, UiAnchor::TopLeft, {0.5f, -0.5f}, {1, 1}).pivot = {0, 1};
    auto& image = corner.AddComponent<UiImage>();
    Object& edge = scene.CreateObject("Edge");
    UiRect& edgeRect = Rect(edge, UiAnchor::Right, {0, 0}, {1, 2});
    edgeRect.space = UiSpace::View;
    edgeRect.pivot = {1, 0.5f};
    Object& inner = corner.CreateChild("Inner");  // anchored in its parent's rect
    Rect(inner, UiAnchor::BottomRight, {0, 0}, {0.5f, 0.5f}).pivot = {1, 0};
    struct Case {
        int w, h;
        float scale;          // world units per design unit
        Vector2 cornerWorld;  // the corner image's centre
        Vector2 edgeWorld;    // the view-anchored rect's centre
    };
    const std::vector<Case> cases = {
        {1600, 900, 1, {-7, 3.5f}, {7.5f, 0}},  // 16:9
        {800,
         600,
         0.75f,
         {-5.25f, 2.625f},
         {5.625f, 0}},                          // 4:3: the frame is narrower, the view taller
        {1000, 500, 1, {-7, 3.5f}, {8.5f, 0}},  // 2:1: the view reaches past the frame's sides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Display(c.w, c.h);
        Frame();
        EXPECT_FLOAT_EQ(UiSystem::Of(world).scale(), c.scale);
        EXPECT_EQ(corner.WorldPosition().xy(), c.cornerWorld);
        EXPECT_EQ(edge.WorldPosition().xy(), c.edgeWorld);
        const DrawItem* item = Drawn(image);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->size, Vector2(1, 1)) << "in design units";
        EXPECT_EQ(item->scale, Vector2(c.scale, c.scale));
        const UiRectangle* r = UiSystem::Of(world).RectOf(inner);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Vector2(r->max.x, r->min.y), Vector2(-6.5f, 3))
            << "the inner rect's corner is its parent's";
        EXPECT_EQ(inner.LossyScale(), Vector2(c.scale, c.scale));
    }
}

TEST_F(UiTest, WidgetsDrawOnTheUiLayerAboveTheGame) {
    MemorySource files;
    files.Add("build.json",
              R"({"scenes": ["Home"], "sortingLayers": ["Default", "Screen", "SafeFrame"]})");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->SortingLayerIndex("UI"), 3) << "after every listed layer";
    EXPECT_EQ(content->SortingLayerIndex("Nowhere"), 0);

    Object& game = scene.CreateObject("Sprite");
    auto& quad = game.AddComponent<QuadMesh>();
    quad.sortingOrder = 100;
    Object& label = scene.CreateObject("Label");
    Rect(label, UiAnchor::Center, {0, 0}, {4, 1});
    auto& text = label.AddComponent<UiText>();
    text.text = "Uživatele se nepodařilo přihlásit.";
    Frame();
    ASSERT_EQ(world.drawList().size(), 2u);
    EXPECT_EQ(world.drawList()[0].renderer, &quad);
    EXPECT_EQ(world.drawList()[1].renderer, &text);
    EXPECT_EQ(world.drawList()[1].text, "Uživatele se nepodařilo přihlásit.");
}

TEST_F(UiTest, TextsSitAtTheirRectsLeftEdgeCentreOrRightEdge) {
    // The rect is 4 wide around x = 0, so its edges lie at -2 and 2. The text moves its object to
    // the matching point and passes the same anchor on to the draw item.
    const std::vector<std::pair<TextAnchor, float>> cases = {
        {TextAnchor::Left, -2}, {TextAnchor::Center, 0}, {TextAnchor::Right, 2}};
    std::vector<UiText*> texts;
    for (auto& [anchor, x] : cases) {
        Object& o = scene.CreateObject("Text");
        Rect(o, UiAnchor::Center, {0, 1}, {4, 1});
        auto& t = o.AddComponent<UiText>();
        t.anchor = anchor;
        texts.push_back(&t);
    }
    Frame();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(texts[i]->object().WorldPosition().xy(), Vector2(cases[i].second, 1));
        EXPECT_EQ(Drawn(*texts[i])->anchor, cases[i].first);
    }
}

TEST_F(UiTest, AnImageSharingItsObjectWithATextStaysCentredOnTheRect) {
    // The object goes to the text's anchor point; its background must not follow it.
    UiInputField& field = Field("Nick", {1, -1});
    Object& label = scene.CreateObject("Label");
    Rect(label, UiAnchor::Center, {0, 2}, {4, 1});
    label.AddComponent<UiImage>();
    label.AddComponent<UiText>().anchor = TextAnchor::Right;
    Frame();
    // The image's draw position is compared with the rect's centre and not with the object's
    // position, since the text has moved the object away from there.
    const DrawItem* back = Drawn(*field.object().GetComponent<UiImage>());
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->position.x, 1, 1e-5);
    EXPECT_NEAR(back->position.y, -1, 1e-5);
    // The field is 6 wide around x = 1, so its left edge is at -2, and the limit of -1.5 leaves
    // room for the padding.
    EXPECT_LT(field.object().WorldPosition().x, -1.5f) << "the text starts at the left edge";
    const DrawItem* plate = Drawn(*label.GetComponent<UiImage>());
    EXPECT_NEAR(plate->position.x, 0, 1e-5);
    EXPECT_NEAR(plate->position.y, 2, 1e-5);
    // The right edge of a rect 4 wide around 0 is at 2, so the object stands there while its plate
    // is still drawn at 0.
    EXPECT_EQ(label.WorldPosition().xy(), Vector2(2, 2));
}

TEST_F(UiTest, AButtonClicksOnReleaseOverItTintsWhilePressedAndNotWhenItCannot) {
    UiButton& button = Button("Login", {0, 0});
    auto& image = *button.object().GetComponent<UiImage>();
    int clicks = 0;
    button.onClick.Subscribe(button, [&] { ++clicks; });
    Frame();

    // The button covers x from -1 to 1 and y from -0.5 to 0.5, so this point is off its centre but
    // inside. The tint must show in the very frame of the press.
    Press({0.5f, 0.2f});
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(Drawn(image)->color, button.pressedColor);
    EXPECT_EQ(clicks, 0) << "not before the release";
    Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Drawn(image)->color, button.normalColor);

    // Released away from it: no click.
    Press({0, 0});
    world.input.FeedMouseMove(Px({5, 3}));
    Frame();
    EXPECT_FALSE(button.IsPressed());
    Release();
    EXPECT_EQ(clicks, 1);

    // A press beside it, released over it: no click either.
    Press({3, 0});
    // The move and the release arrive in the same frame, so the pointer is over the button when it
    // is let go. What counts is that the press did not begin there.
    world.input.FeedMouseMove(Px({0, 0}));
    Release();
    EXPECT_EQ(clicks, 1);

    // Not interactable: dimmed, no click, the press still the UI's.
    button.interactable = false;
    Press({0, 0});
    // A disabled button still captures the pointer, so the game behind it does not react to a
    // press on it.
    EXPECT_TRUE(world.input.pointerCaptured());
    EXPECT_EQ(Drawn(image)->color, button.disabledColor);
    Release();
    EXPECT_EQ(clicks, 1);

    // A hidden image takes no press.
    button.interactable = true;
    // The button is hit through its image. With that switched off the press goes past it, although
    // the button itself is interactable again.
    image.enabled = false;
    Press({0, 0});
    EXPECT_FALSE(world.input.pointerCaptured());
    Release();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TheTopmostWidgetTakesThePressAndALabelPassesItToItsButton) {
    UiButton& below = Button("Below", {0, 0});
    UiButton& above = Button("Above", {0.5f, 0});
    Object& label = above.object().CreateChild("Label");
    Rect(label, UiAnchor::Stretch, {0, 0}, {0, 0});
    label.AddComponent<UiText>().raycastTarget = true;
    std::vector<std::string> clicked;
    below.onClick.Subscribe(below, [&] { clicked.push_back("below"); });
    above.onClick.Subscribe(above, [&] { clicked.push_back("above"); });
    Frame();
    Click({0.2f, 0});   // both: the later in the tree is on top
    Click({-0.8f, 0});  // only the first
    below.object().GetComponent<UiImage>()->sortingOrder = 5;
    Click({0.2f, 0});  // a higher order is on top
    EXPECT_EQ(clicked, (std::vector<std::string>{"above", "below", "below"}));
}

TEST_F(UiTest, ATouchClicksLikeTheMouseAndACancelledTouchDoesNot) {
    world.input.device = Device::Touch;
    UiButton& button = Button("Menu", {0, 0});
    int clicks = 0;
    button.onClick.Subscribe(button, [&] { ++clicks; });
    Frame();
    world.input.FeedTouchDown(0, Px({0, 0}));
    Frame();
    EXPECT_TRUE(world.input.pointerCaptured());
    world.input.FeedTouchUp(0, Px({0, 0}));
    Frame();
    EXPECT_EQ(clicks, 1);
    world.input.FeedTouchDown(0, Px({0, 0}));
    Frame();
    world.input.FeedTouchCancel(0);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(world.input.pointerCaptured());
}

TEST_F(UiTest, ThePointerIsCapturedFromAPressOnAWidgetUntilItsRelease) {
    Button("Menu", {0, 0});
    Frame();
    std::vector<bool> seen;
    Press({0, 0});
    seen.push_back(world.input.pointerCaptured());
    world.input.FeedMouseMove(Px({6, 3}));  // dragged off the widget: still the UI's
    Frame();
    seen.push_back(world.input.pointerCaptured());
    Release();
    // The capture still holds in the frame of the release and ends one frame later. Game code that
    // looks for a release in that frame therefore sees that it belongs to the UI.
    seen.push_back(world.input.pointerCaptured());
    Frame();
    seen.push_back(world.input.pointerCaptured());
    Press({6, 3});  // begins beside it: the game's, also when dragged over it
    seen.push_back(world.input.pointerCaptured());
    world.input.FeedMouseMove(Px({0, 0}));
    Frame();
    // Ownership is settled when the press begins, so dragging over the button afterwards does not
    // take the pointer from the game.
    seen.push_back(world.input.pointerCaptured());
    Release();
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false, false, false}));
}

TEST_F(UiTest, OneFieldIsFocusedAtATimeAndAPressElsewhereBlursIt) {
    UiInputField& user = Field("User", {0, 1});
    UiInputField& password = Field("Password", {0, -1});
    Button("Login", {0, -3});
    Frame();
    EXPECT_FALSE(user.IsFocused());
    Click({0, 1});
    EXPECT_TRUE(user.IsFocused());
    Click({0, -1});
    EXPECT_FALSE(user.IsFocused());
    EXPECT_TRUE(password.IsFocused());
    // The press blurs the field though the widget under it cannot take the focus itself. The click
    // on empty screen further down must do the same.
    Click({0, -3});  // a button
    EXPECT_EQ(UiSystem::Of(world).focused(), nullptr);
    Click({0, 1});
    Click({6, 4});  // empty screen
    EXPECT_EQ(UiSystem::Of(world).focused(), nullptr);

    // Tab goes round the fields, Escape blurs, a field that cannot be edited is not focused.
    user.Focus();
    // With two fields, the first Tab goes from user to password and the second wraps round to user
    // again.
    world.input.FeedKey(Key::Tab);
    Frame();
    EXPECT_TRUE(password.IsFocused());
    world.input.FeedKey(Key::Tab);
    Frame();
    EXPECT_TRUE(user.IsFocused());
    world.input.FeedKey(Key::Escape);
    Frame();
    EXPECT_EQ(UiSystem::Of(world).focused(), nullptr);
    user.interactable = false;
    Click({0, 1});
    EXPECT_FALSE(user.IsFocused());
}

TEST_F(UiTest, TypingAndDeletingCzechTextWorksByCodePoint) {
    UiInputField& field = Field("User", {0, 0});
    std::vector<std::string> changes;
    field.onValueChanged.Subscribe(field, [&](const std::string& v) { changes.push_back(v); });
    Frame();
    Click({0, 0});
    struct Step {
        const char* what;
        std::vector<KeyEvent> feed;  // empty: the text below is typed
        const char* type;
        const char* value;
        int caret;
    };
    auto key = [](Key k) { return std::vector<KeyEvent>{{false, k, 0}}; };
    const std::vector<Step> steps = {
        {"typed", {}, "ěščřžýáíéůú", "ěščřžýáíéůú", 11},
        {"backspace removes one letter, not one byte", key(Key::Backspace), "", "ěščřžýáíéů", 10},
        {"left twice", {{false, Key::Left, 0}, {false, Key::Left, 0}}, "", "ěščřžýáíéů", 8},
        {"typed in the middle", {}, "x", "ěščřžýáíxéů", 9},
        {"delete removes the letter after the caret", key(Key::Delete), "", "ěščřžýáíxů", 9},
        {"home, backspace does nothing",
         {{false, Key::Home, 0}, {false, Key::Backspace, 0}},
         "",
         "ěščřžýáíxů",
         0},
        {"end", key(Key::End), "", "ěščřžýáíxů", 10},
        {"control characters are not text", {{true, Key::Enter, 0x7F}}, "\t\n", "ěščřžýáíxů", 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const KeyEvent& e : s.feed) {
            if (e.isText)
                world.input.FeedText(e.codepoint);
            else
                world.input.FeedKey(e.key);
        }
        world.input.FeedText(std::string_view(s.type));
        Frame();
        EXPECT_EQ(field.value, s.value);
        EXPECT_EQ(field.caret(), s.caret);
        EXPECT_EQ(Drawn(field)->text, s.value);
        EXPECT_EQ(Drawn(field)->color, field.textColor);
    }
    EXPECT_EQ(changes.front(), "ě");
    EXPECT_EQ(changes.back(), "ěščřžýáíxů");

    // Backspace to empty shows the hint in its own colour.
    for (int i = 0; i < 10; ++i) world.input.FeedKey(Key::Backspace);
    Frame();
    EXPECT_EQ(field.value, "");
    EXPECT_EQ(Drawn(field)->text, "Přezdívka");
    EXPECT_EQ(Drawn(field)->color, field.hintColor);
    field.hintColor = {1, 0, 0.3953943f, 1};  // a warning
    Frame();
    EXPECT_EQ(Drawn(field)->color, field.hintColor);

    // Keys reach only a focused field.
    field.Blur();
    world.input.FeedText(std::string_view("abc"));
    Frame();
    EXPECT_EQ(field.value, "");
}

TEST_F(UiTest, APasswordShowsOneDotPerCodePointAndTheLimitCountsCodePoints) {
    UiInputField& field = Field("Password", {0, 0});
    field.password = true;
    field.characterLimit = 4;
    Frame();
    field.Focus();
    world.input.FeedText(std::string_view("žluťoučký"));
    Frame();
    // The limit cuts after four letters, which are six bytes here, since two of them take two
    // bytes each. Counting bytes would stop earlier or split a letter.
    EXPECT_EQ(field.value, "žluť");
    EXPECT_EQ(Drawn(field)->text, "••••");
    world.input.FeedKey(Key::Backspace);
    Frame();
    EXPECT_EQ(field.value, "žlu");
    EXPECT_EQ(Drawn(field)->text, "•••");
    // Setting the text from code obeys the same limit as typing, and the value is already cut
    // before a frame runs.
    field.SetText("ábcdef");
    EXPECT_EQ(field.value, "ábcd");
}

TEST_F(UiTest, EnterSubmitsTheTextAndTheFieldStaysFocused) {
    UiInputField& field = Field("User", {0, 0});
    std::vector<std::string> submitted;
    field.onSubmit.Subscribe(field, [&](const std::string& v) { submitted.push_back(v); });
    Frame();
    field.Focus();
    world.input.FeedText(std::string_view("Ann"));
    world.input.FeedKey(Key::Enter);
    // All three inputs are waiting in one frame. The submitted text must be what stood in the
    // field when Enter came up, "Ann", and the last letter must still be added afterwards.
    world.input.FeedText(std::string_view("a"));
    Frame();
    EXPECT_EQ(submitted, std::vector<std::string>{"Ann"}) << "in the order typed";
    EXPECT_EQ(field.value, "Anna");
    EXPECT_TRUE(field.IsFocused());
}

TEST_F(UiTest, TheCaretBlinksAtTheEditPointWhileFocused) {
    UiInputField& field = Field("User", {0, 0});
    Frame();
    Object* caret = field.object().FindChild("Caret");
    ASSERT_NE(caret, nullptr);
    auto* quad = caret->GetComponent<QuadMesh>();
    EXPECT_FALSE(quad->enabled) << "not focused";
    Click({0, 0});
    std::string blink;
    for (int i = 0; i < 70; i += 10) {
        // The state is read before the ten frames run, so the samples fall at about 0, 10, 20 and
        // so on after the focus. Half a second is 30 frames, which gives three samples on, three
        // off and the next one on again.
        blink += quad->enabled ? "+" : "-";
        Frame(10);
    }
    EXPECT_EQ(blink, "+++---+") << "0.5 s on, 0.5 s off, on from the focus";
    // The caret's place in the empty field serves as the reference: typing must move it to the
    // right, and Home must bring it back to exactly this x.
    const float empty = caret->transform.localPosition.x;
    world.input.FeedText(std::string_view("Šimon"));
    Frame();
    EXPECT_TRUE(quad->enabled) << "an edit shows it at once";
    const float after = caret->transform.localPosition.x;
    EXPECT_GT(after, empty + 0.5f) << "behind the text";
    world.input.FeedKey(Key::Home);
    Frame();
    EXPECT_EQ(caret->transform.localPosition.x, empty);
    field.Blur();
    Frame();
    EXPECT_FALSE(quad->enabled);
}

TEST_F(UiTest, TextTooLongForTheFieldScrollsToKeepTheCaretInView) {
    UiInputField& field = Field("User", {0, 0});
    Frame();
    field.Focus();
    const std::string longText(60, 'w');
    world.input.FeedText(std::string_view(longText));
    Frame();
    EXPECT_EQ(field.value, longText);
    const std::string shown = Drawn(field)->text;
    EXPECT_LT(shown.size(), longText.size());
    EXPECT_GT(shown.size(), 0u);
    auto* caret = field.object().FindChild("Caret");
    EXPECT_LE(caret->transform.localPosition.x, 6 - 2 * field.padding + 1e-4f)
        << "within the field";
}

TEST_F(UiTest, WidgetsLoadFromContent) {
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Menu"]})");
    files.Add("scenes/Menu.json", R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Bar", "components": [
            {"type": "UiRect", "anchor": "TopRight", "position": [-0.5, -0.5], "size": [1, 1], "pivot": [1, 1]},
            {"type": "UiImage", "color": [1, 1, 1, 1]}, {"type": "UiButton", "interactable": false}],
         "children": [
            {"name": "Name", "components": [{"type": "UiRect", "anchor": "Left", "size": [3, 0.5], "pivot": [1, 0.5]},
                {"type": "UiText", "text": "Čtenář", "alignment": "Right", "size": 0.4}]}]},
        {"name": "Password", "components": [{"type": "UiRect", "size": [5, 0.8]},
            {"type": "UiInputField", "password": true, "characterLimit": 12, "hint": "Heslo",
             "hintColor": [0.65, 0.65, 0.65, 1]}]}]})");
    auto content = Content::FromMemory(std::move(files));
    ASSERT_NE(content, nullptr);
    LogCapture log;
    World w(content.get());
    w.display = {1600, 900};
    ASSERT_TRUE(w.LoadScene("Menu"));
    w.Frame(kFrame);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
    auto* button = w.FindFirst<UiButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->interactable);
    auto* field = w.FindFirst<UiInputField>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->password);
    EXPECT_EQ(field->characterLimit, 12);
    auto* name = w.FindFirst<UiText>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "Čtenář");
    EXPECT_EQ(name->object().WorldPosition().xy(), Vector2(6.5f, 3.5f))
        << "right-aligned at the bar's left edge";
    const UiRectangle* bar = UiSystem::Of(w).RectOf(button->object());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->max, Vector2(7.5f, 4));
}

}  // namespace
