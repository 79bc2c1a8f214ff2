// The UI layer: widgets laid out on the screen, above the game.
//
// Layout. A `UiRect` places its object in design units (the 16 x 9 design
// frame, x from -8 to 8, y from -4.5 to 4.5): anchored to an edge, a corner or
// the centre of its parent rectangle, which is the nearest `UiRect` above it,
// or else the design frame as fitted into the view (`UiSpace::Frame`, the part
// the game's safe frame keeps clear) or the whole view (`UiSpace::View`). The
// layout follows the main camera and the display's aspect every frame, so the
// widgets keep their place on any window shape, as the game's screens do.
//
// Widgets. `UiImage` (a picture or a plain rectangle stretched to its rect),
// `UiText` (a line or lines in its rect), `UiButton` (clicked by a press and a
// release on its rect) and `UiInputField` (focused by a tap, edited with the
// keyboard). Images, texts and input fields are renderers of their own, on the
// sorting layer "UI" (above the game's layers), ordered by `sortingOrder`, then
// tree order, so the draw list shows them like any sprite.
//
// The frame. The UI system lays out and handles the pointer and keys at the
// start of each frame (World stage 2, before any game update), and lays out
// again after the updates (stage 5) so that a change made in an update shows
// in the same frame. A press that begins on a widget that catches the pointer
// (images and buttons and fields, not texts unless asked) belongs to the UI
// until it ends: `Input::pointerCaptured()` is true for all those frames, and
// the game's pointer readers report nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/core/object.h"
#include "engine/core/visual.h"
#include "engine/core/world.h"
#include "engine/draw/font.h"

namespace Engine {

enum class UiAnchor {
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Stretch
};
enum class UiSpace { Frame, View };

// An axis-aligned rectangle in design units.
struct UiRectangle {
    Vector2 min, max;
    Vector2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    Vector2 Size() const { return {max.x - min.x, max.y - min.y}; }
    bool Contains(Vector2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Callbacks of a widget: each lives while the component that subscribed does.
template <typename... Args>
class UiEvent {
  public:
    void Subscribe(const Component& owner, std::function<void(Args...)> call) {
        listeners_.push_back({owner.LifetimeToken(), std::move(call)});
    }
    int Count() const { return static_cast<int>(listeners_.size()); }
    // A listener may subscribe while the event runs, or die: those
    // present at the start are called, in the order they subscribed.
    void Invoke(Args... args) {
        std::erase_if(listeners_, [](const Listener& l) { return l.alive.expired(); });
        std::vector<Listener> now = listeners_;
        for (Listener& l : now)
            if (!l.alive.expired()) l.call(args...);
    }

  private:
    struct Listener {
        std::weak_ptr<char> alive;
        std::function<void(Args...)> call;
    };
    std::vector<Listener> listeners_;
};

// Where its object sits on the screen. `position` moves the rect's pivot from
// the anchor point; `size` is the rect's width and height. `Stretch` fills the
// parent rectangle (moved by `position`; `size` is ignored).
class UiRect : public Component {
  public:
    static constexpr std::string_view kTypeName = "Engine.UiRect";
    UiAnchor anchor = UiAnchor::Center;
    UiSpace space = UiSpace::Frame;  // for a rect with no UiRect above it
    Vector2 position{0, 0};
    Vector2 size{1, 1};
    Vector2 pivot{0.5f, 0.5f};

    template <typename F>
    static void Fields(F& f) {
        f("anchor", &UiRect::anchor);
        f("space", &UiRect::space);
        f("position", &UiRect::position);
        f("size", &UiRect::size);
        f("pivot", &UiRect::pivot);
        f("enabled", &UiRect::enabled);
    }

    // The rect of the last layout, in design units.
    const UiRectangle& rect() const { return rect_; }
    void Awake() override;
    void OnDestroy() override;

  private:
    friend class UiSystem;
    UiRectangle rect_;
    bool registered_ = false;
};

// Widgets that can take the pointer; `raycastTarget` off lets it through.
class UiPointerTarget {
  public:
    virtual ~UiPointerTarget() = default;
    virtual bool CatchesPointer() const = 0;
};

// A picture (any texture or sprite, stretched to the rect) or, without one, a
// plain rectangle of its colour.
class UiImage : public QuadMesh, public UiPointerTarget {
  public:
    static constexpr std::string_view kTypeName = "Engine.UiImage";
    UiImage() { sortingLayer = std::string(kUiSortingLayer); }
    bool raycastTarget = true;

    template <typename F>
    static void Fields(F& f) {
        f("sprite", &UiImage::texture);
        f("color", &UiImage::color);
        f("raycastTarget", &UiImage::raycastTarget);
        f("sortingLayer", &UiImage::sortingLayer);
        f("sortingOrder", &UiImage::sortingOrder);
        f("enabled", &UiImage::enabled);
    }
    bool CatchesPointer() const override { return raycastTarget; }
};

// Text in its rect: `alignment` puts each line at the rect's left edge, centre
// or right edge; the block is centred vertically. `size` is the line height in
// design units. UTF-8; Czech and the other Latin letters are in the font.
class UiText : public TextMesh, public UiPointerTarget {
  public:
    static constexpr std::string_view kTypeName = "Engine.UiText";
    UiText() { sortingLayer = std::string(kUiSortingLayer); }
    bool raycastTarget = false;

    template <typename F>
    static void Fields(F& f) {
        f("text", &UiText::text);
        f("color", &UiText::color);
        f("size", &UiText::size);
        f("alignment", &UiText::anchor);
        f("font", &UiText::font);
        f("raycastTarget", &UiText::raycastTarget);
        f("sortingLayer", &UiText::sortingLayer);
        f("sortingOrder", &UiText::sortingOrder);
        f("enabled", &UiText::enabled);
    }
    bool CatchesPointer() const override { return raycastTarget; }
};

// Clicked by a press that begins on its rect and is released there (a finger
// that is cancelled does not click). It takes the pointer through a widget on
// its object or beneath it that catches it (its image, usually): a press on
// that widget is the button's. While pressed, the renderers on its object are
// tinted `pressedColor`; while not interactable, `disabledColor`, and it does
// not click (its image still takes the pointer from the game).
class UiButton : public Component {
  public:
    static constexpr std::string_view kTypeName = "Engine.UiButton";
    bool interactable = true;
    bool tint = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    template <typename F>
    static void Fields(F& f) {
        f("interactable", &UiButton::interactable);
        f("tint", &UiButton::tint);
        f("normalColor", &UiButton::normalColor);
        f("pressedColor", &UiButton::pressedColor);
        f("disabledColor", &UiButton::disabledColor);
        f("enabled", &UiButton::enabled);
    }

    UiEvent<> onClick;
    bool IsPressed() const { return pressed_; }

  private:
    friend class UiSystem;
    bool pressed_ = false;
};

// A one-line text field. A press on it focuses it (one field at a time; a
// press anywhere else, or Escape, blurs it); while focused a caret blinks
// (0.5 s on, 0.5 s off, on real time) at the edit point and the keyboard edits:
// typed text is inserted (up to `characterLimit` code points, 0 for none),
// Backspace and Delete remove one code point, Left, Right, Home and End move
// the caret, Tab focuses the next interactable field in tree order, Enter calls
// `onSubmit`. `password` shows one dot per code point. While the text is empty
// the `hint` shows in `hintColor`. Text that does not fit scrolls so that the
// caret stays in view. Its renderer is its own text; the caret is a child
// object "Caret" it makes itself.
class UiInputField : public TextMesh, public UiPointerTarget {
  public:
    static constexpr std::string_view kTypeName = "Engine.UiInputField";
    UiInputField() {
        sortingLayer = std::string(kUiSortingLayer);
        anchor = TextAnchor::Left;
    }
    std::string value;  // the text typed (UTF-8); `text` is what is shown
    std::string hint;
    Color textColor{0, 0, 0, 1};
    Color hintColor{0.5f, 0.5f, 0.5f, 1};
    bool password = false;
    int characterLimit = 0;
    bool interactable = true;
    float padding = 0.1f;  // design units between the rect's edges and the text

    template <typename F>
    static void Fields(F& f) {
        f("text", &UiInputField::value);
        f("hint", &UiInputField::hint);
        f("color", &UiInputField::textColor);
        f("hintColor", &UiInputField::hintColor);
        f("size", &UiInputField::size);
        f("font", &UiInputField::font);
        f("password", &UiInputField::password);
        f("characterLimit", &UiInputField::characterLimit);
        f("interactable", &UiInputField::interactable);
        f("padding", &UiInputField::padding);
        f("sortingOrder", &UiInputField::sortingOrder);
        f("enabled", &UiInputField::enabled);
    }

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onSubmit;

    // Replaces the text (cut to the limit); the caret goes to its end.
    void SetText(std::string_view utf8);
    void Focus();
    void Blur();
    bool IsFocused() const;
    int caret() const { return caret_; }  // in code points from the start
    bool CaretVisible() const;
    bool CatchesPointer() const override { return true; }

  private:
    friend class UiSystem;
    void Edit(const KeyEvent& e);
    void Refresh();
    int caret_ = -1;  // -1: at the end
    double blinkFrom_ = 0;
    Ref<Object> caretObject_;
};

// Per World: lays out the rects and takes the pointer and keys for the UI.
class UiSystem : public System {
  public:
    static UiSystem& Of(World& world);
    static UiSystem* Find(const World& world);

    void BeginFrame(World& world) override;
    void Advance(World& world) override;

    // World units per design unit and the design frame's centre, this frame.
    float scale() const { return scale_; }
    Vector2 DesignToWorld(Vector2 design) const { return origin_ + design * scale_; }
    Vector2 WorldToDesign(Vector2 world) const;
    UiInputField* focused() const { return focused_.Get(); }
    void Focus(UiInputField* field);
    // The design-unit rectangle of an object with a UiRect as last laid out
    // (null when it has none or is not shown).
    const UiRectangle* RectOf(const Object& object) const;
    // The widget that catches the pointer at a design point (null: none).
    Object* HitTest(Vector2 design) const;
    // The width in design units of one line of `text` at `size` units per line
    // (null font: the default one); an estimate when the font cannot be measured.
    float TextWidth(const Font* font, std::string_view text, float size);

  private:
    friend class UiRect;
    struct Laid {
        UiRect* rect;
        int order;  // the sorting order of its first renderer (or its parent's)
    };
    void Layout(World& world);
    void Walk(Object& object, const UiRectangle* parent, int order);
    void Pointer(World& world);
    void Keys(World& world);
    void ApplyTints();

    World* world_ = nullptr;
    // The rects that exist (awoken, not destroyed): layout walks only the
    // trees that hold one, not the whole game beside a menu.
    std::vector<const UiRect*> rects_;
    std::vector<const Object*> roots_;  // this layout's trees, refilled each time
    float scale_ = 1;
    Vector2 origin_;
    UiRectangle frame_, view_;
    std::vector<Laid> laid_;  // tree order
    Ref<UiInputField> focused_;
    Ref<UiButton> pressed_;
    bool captured_ = false, releasing_ = false;
    std::map<const Font*, std::unique_ptr<FontMetrics>> metrics_;  // null: not measurable
};

// The UTF-8 text cut or measured in code points.
size_t CodepointCount(std::string_view utf8);
size_t CodepointOffset(std::string_view utf8, size_t codepoints);  // byte offset

}  // namespace Engine

ENGINE_ENUM(Engine::UiAnchor, "UiAnchor", "Center", "Top", "Bottom", "Left", "Right", "TopLeft",
            "TopRight", "BottomLeft", "BottomRight", "Stretch");
ENGINE_ENUM(Engine::UiSpace, "UiSpace", "Frame", "View");
