#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/utf8.h"
#include "engine/core/camera.h"
#include "engine/core/content.h"

namespace Engine {

namespace {

// Half sizes, because a camera's orthographicSize is a half height as well: Layout divides the one
// by the other without doubling either.
constexpr float kFrameHalfWidth = 8, kFrameHalfHeight = 4.5f;
constexpr char kDot[] = "\xE2\x80\xA2";  // U+2022, one per code point of a password

Vector2 AnchorPoint(UiAnchor a) {
    switch (a) {
        case UiAnchor::Top:
            return {0.5f, 1};
        case UiAnchor::Bottom:
            return {0.5f, 0};
        case UiAnchor::Left:
            return {0, 0.5f};
        case UiAnchor::Right:
            return {1, 0.5f};
        case UiAnchor::TopLeft:
            return {0, 1};
        case UiAnchor::TopRight:
            return {1, 1};
        case UiAnchor::BottomLeft:
            return {0, 0};
        case UiAnchor::BottomRight:
            return {1, 0};
        case UiAnchor::Center:
        case UiAnchor::Stretch:
            break;
    }
    return {0.5f, 0.5f};
}

// The pivot is the point of the rect that lands on the anchor point plus position. With the 16 x 9
// frame as parent, TopRight, position (-0.5, -0.5), pivot (1, 1) and size (2, 1), that point is
// (7.5, 4) and the rect runs from (5.5, 3) to (7.5, 4).
UiRectangle Place(const UiRect& r, const UiRectangle& parent) {
    Vector2 ps = parent.Size();
    if (r.anchor == UiAnchor::Stretch) return {parent.min + r.position, parent.max + r.position};
    Vector2 a = AnchorPoint(r.anchor);
    Vector2 at{parent.min.x + a.x * ps.x + r.position.x, parent.min.y + a.y * ps.y + r.position.y};
    Vector2 min{at.x - r.pivot.x * r.size.x, at.y - r.pivot.y * r.size.y};
    return {min, min + r.size};
}

// Where a text's anchor sits in its rect: the left edge, centre or right edge, halfway up.
Vector2 TextPoint(const UiRectangle& rect, TextAnchor anchor, float inset) {
    float y = (rect.min.y + rect.max.y) * 0.5f;
    switch (anchor) {
        case TextAnchor::Left:
            return {rect.min.x + inset, y};
        case TextAnchor::Right:
            return {rect.max.x - inset, y};
        case TextAnchor::Center:
            break;
    }
    return {(rect.min.x + rect.max.x) * 0.5f, y};
}

// Code points from (included) to to (excluded). Positions past the end clamp to the end, but from
// must not exceed to, or the unsigned length b - a wraps round.
std::string Slice(std::string_view utf8, size_t from, size_t to) {
    size_t a = CodepointOffset(utf8, from), b = CodepointOffset(utf8, to);
    return std::string(utf8.substr(a, b - a));
}

}  // namespace

size_t CodepointCount(std::string_view utf8) { return Utf8::Count(utf8); }

size_t CodepointOffset(std::string_view utf8, size_t codepoints) {
    return Utf8::Offset(utf8, codepoints);
}

// ---- UiRect

void UiRect::Awake() {
    if (registered_) return;
    registered_ = true;
    UiSystem::Of(world()).rects_.push_back(this);
}

void UiRect::OnDestroy() {
    // Find and not Of: a rect that goes away must not create a UI system just to leave it.
    if (!registered_) return;
    registered_ = false;
    if (UiSystem* ui = UiSystem::Find(world())) std::erase(ui->rects_, this);
}

// ---- UiInputField

void UiInputField::SetText(std::string_view utf8) {
    // The copy is made before value changes, so utf8 may be a view of value itself.
    std::string next(utf8);
    // The cut falls on a code point boundary, so a letter of several bytes is kept whole or
    // dropped whole. A limit of 0 or less means no limit.
    if (characterLimit > 0 && CodepointCount(next) > static_cast<size_t>(characterLimit))
        next.resize(CodepointOffset(next, static_cast<size_t>(characterLimit)));
    // The caret goes to the end even when the text is the same; listeners hear only of a real
    // change.
    caret_ = -1;
    if (next == value) return;
    value = std::move(next);
    onValueChanged.Invoke(value);
}

void UiInputField::Focus() { UiSystem::Of(world()).Focus(this); }

void UiInputField::Blur() {
    if (IsFocused()) UiSystem::Of(world()).Focus(nullptr);
}

bool UiInputField::IsFocused() const {
    UiSystem* ui = UiSystem::Find(world());
    return ui && ui->focused() == this;
}

bool UiInputField::CaretVisible() const {
    if (!IsFocused()) return false;
    // Unscaled time keeps the caret blinking while the game is paused. The phase restarts at
    // blinkFrom_: 2.3 s later the remainder is 0.3, so the caret shows; at 2.7 s it is hidden.
    double t = world().time.unscaledTime - blinkFrom_;
    return std::fmod(std::max(t, 0.0), 1.0) < 0.5;
}

void UiInputField::Edit(const KeyEvent& e) {
    const int count = static_cast<int>(CodepointCount(value));
    int at = caret_ < 0 || caret_ > count ? count : caret_;
    std::string before = value;
    if (e.isText) {
        if (characterLimit > 0 && count >= characterLimit) return;
        std::string typed;
        Utf8::Append(typed, e.codepoint);
        value.insert(CodepointOffset(value, static_cast<size_t>(at)), typed);
        ++at;
    } else {
        switch (e.key) {
            case Key::Backspace:
                if (at > 0) {
                    value = Slice(before, 0, static_cast<size_t>(at - 1)) +
                            Slice(before, static_cast<size_t>(at), static_cast<size_t>(count));
                    --at;
                }
                break;
            case Key::Delete:
                if (at < count)
                    value = Slice(before, 0, static_cast<size_t>(at)) +
                            Slice(before, static_cast<size_t>(at + 1), static_cast<size_t>(count));
                break;
            case Key::Left:
                at = std::max(0, at - 1);
                break;
            case Key::Right:
                at = std::min(count, at + 1);
                break;
            case Key::Home:
                at = 0;
                break;
            case Key::End:
                at = count;
                break;
            default:
                return;
        }
    }
    caret_ = at;
    blinkFrom_ = world().time.unscaledTime;  // the caret shows at once after an edit
    if (value != before) onValueChanged.Invoke(value);
}

// ---- UiSystem

UiSystem& UiSystem::Of(World& world) {
    if (auto* ui = world.GetSystem<UiSystem>()) return *ui;
    auto made = std::make_unique<UiSystem>();
    // Taken before the move, which leaves made empty; the system itself stays at the same address.
    UiSystem& ref = *made;
    world.AddSystem(std::move(made));
    return ref;
}

UiSystem* UiSystem::Find(const World& world) { return world.GetSystem<UiSystem>(); }

Vector2 UiSystem::WorldToDesign(Vector2 world) const {
    return scale_ > 0 ? (world - origin_) * (1 / scale_) : Vector2{};
}

void UiSystem::Focus(UiInputField* field) {
    // Focusing the field that already has the focus changes nothing, so a press on it keeps the
    // caret where it was.
    if (focused_.Get() == field) return;
    focused_ = field;
    if (field) {
        field->caret_ = -1;
        field->blinkFrom_ = field->world().time.unscaledTime;
    }
}

// The pointer leads into the UiRect itself, so its contents change with the next layout.
const UiRectangle* UiSystem::RectOf(const Object& object) const {
    for (const Laid& l : laid_)
        if (&l.rect->object() == &object) return &l.rect->rect_;
    return nullptr;
}

Object* UiSystem::HitTest(Vector2 p) const {
    const Laid* best = nullptr;
    for (const Laid& l : laid_) {
        if (!l.rect->rect_.Contains(p)) continue;
        bool catches = false;
        for (auto& c : l.rect->object().components())
            if (auto* t = dynamic_cast<const UiPointerTarget*>(c.get());
                t && c->enabled && t->CatchesPointer())
                catches = true;
        // Drawn later (a higher order, or later in the tree) is on top.
        if (catches && (!best || l.order >= best->order)) best = &l;
    }
    return best ? &best->rect->object() : nullptr;
}

void UiSystem::Layout(World& world) {
    laid_.clear();
    if (rects_.empty()) return;
    const Camera* camera = Camera::Main(world);
    origin_ = camera ? camera->object().WorldPosition().xy() : Vector2{};
    float h = camera ? camera->orthographicSize : kFrameHalfHeight;
    float w = h * world.display.aspect();
    scale_ = std::min(w / kFrameHalfWidth, h / kFrameHalfHeight);
    if (!(scale_ > 0) || !std::isfinite(scale_)) scale_ = 1;
    frame_ = {{-kFrameHalfWidth, -kFrameHalfHeight}, {kFrameHalfWidth, kFrameHalfHeight}};
    view_ = {{-w / scale_, -h / scale_}, {w / scale_, h / scale_}};
    roots_.clear();
    for (const UiRect* r : rects_) {
        const Object* root = &r->object();
        while (root->parent()) root = root->parent();
        if (std::find(roots_.begin(), roots_.end(), root) == roots_.end()) roots_.push_back(root);
    }
    for (auto& scene : world.scenes())
        for (auto& root : scene->roots())
            if (std::find(roots_.begin(), roots_.end(), root.get()) != roots_.end())
                Walk(*root, nullptr, 0);
}

void UiSystem::Walk(Object& object, const UiRectangle* parent, int order) {
    if (!object.activeSelf() || object.IsBeingDestroyed()) return;
    UiRect* r = object.GetComponent<UiRect>();
    if (r && r->enabled) {
        r->rect_ = Place(*r, parent ? *parent : r->space == UiSpace::View ? view_ : frame_);
        for (auto& c : object.components())
            if (const Renderer* renderer = c->AsRenderer()) {
                order = renderer->sortingOrder;
                break;
            }
        laid_.push_back({r, order});
        // The object sits at its rect's centre (a text at its anchor), drawn in design units.
        // An image sharing its object with a text is offset back to the rect's centre.
        const Vector2 centre = r->rect_.Center();
        Vector2 at = centre;
        for (auto& c : object.components()) {
            if (auto* field = dynamic_cast<UiInputField*>(c.get()))
                at = TextPoint(r->rect_, TextAnchor::Left, field->padding);
            else if (auto* text = dynamic_cast<UiText*>(c.get()))
                at = TextPoint(r->rect_, text->anchor, 0);
        }
        for (auto& c : object.components())
            if (auto* image = dynamic_cast<UiImage*>(c.get())) {
                image->size = r->rect_.Size();
                image->offset = {centre.x - at.x,
                                 centre.y - at.y};  // design units are the object's
            }
        Vector2 ps = object.parent() ? object.parent()->LossyScale() : Vector2{1, 1};
        object.transform.localScale = {ps.x != 0 ? scale_ / ps.x : scale_,
                                       ps.y != 0 ? scale_ / ps.y : scale_,
                                       object.transform.localScale.z};
        Vector2 wp = DesignToWorld(at);
        object.SetWorldPosition({wp.x, wp.y, object.WorldPosition().z});
        parent = &r->rect_;
    }
    for (auto& child : object.children()) Walk(*child, parent, order);
}

void UiSystem::Pointer(World& world) {
    Input& in = world.input;
    if (releasing_) {  // the frame after a release: the pointer is free again
        captured_ = releasing_ = false;
        pressed_.Reset();
    }
    bool down = false, up = false, canceled = false, any = false;
    Vector2 pixels;
    if (in.device == Device::Touch) {
        if (in.touchCount() > 0) {
            const Touch& t = in.GetTouch(0);
            any = true;
            pixels = t.position;
            down = t.phase == TouchPhase::Began;
            up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            canceled = t.phase == TouchPhase::Canceled;
        }
    } else {
        any = true;
        pixels = in.mousePosition();
        down = in.GetMouseButtonDown();
        up = in.GetMouseButtonUp();
    }
    Vector2 p = any ? WorldToDesign(ScreenToWorld(world, pixels)) : Vector2{};

    if (down) {
        Object* hit = HitTest(p);
        UiButton* button = nullptr;
        UiInputField* field = nullptr;
        // The nearest button or field at or above what was hit owns the press.
        for (Object* o = hit; o && !button && !field; o = o->parent()) {
            button = o->GetComponent<UiButton>();
            field = o->GetComponent<UiInputField>();
        }
        captured_ = hit != nullptr;
        pressed_ = button && button->enabled && button->interactable ? button : nullptr;
        Focus(field && field->enabled && field->interactable ? field : nullptr);
    }
    if (UiButton* b = pressed_.Get()) {
        const UiRectangle* rect = RectOf(b->object());
        bool over = rect && rect->Contains(p);
        b->pressed_ = over && !up;
        if (up) {
            pressed_.Reset();
            if (over && !canceled && b->interactable) b->onClick.Invoke();
        }
    }
    if (up && captured_) releasing_ = true;
    in.SetPointerCaptured(captured_);
}

void UiSystem::Keys(World& world) {
    UiInputField* field = focused_.Get();
    if (field && (!field->IsActiveAndEnabled() || !field->interactable)) {
        Focus(nullptr);
        return;
    }
    for (const KeyEvent& e : world.input.keyEvents()) {
        field = focused_.Get();
        if (!field) return;
        if (e.isText || (e.key != Key::Enter && e.key != Key::Tab && e.key != Key::Escape)) {
            field->Edit(e);
        } else if (e.key == Key::Escape) {
            Focus(nullptr);
        } else if (e.key == Key::Enter) {
            field->onSubmit.Invoke(field->value);
        } else {  // Tab: the next field in tree order, round to the first
            std::vector<UiInputField*> fields;
            for (const Laid& l : laid_)
                if (auto* f = l.rect->object().GetComponent<UiInputField>();
                    f && f->enabled && f->interactable)
                    fields.push_back(f);
            auto it = std::find(fields.begin(), fields.end(), field);
            if (it != fields.end() && fields.size() > 1)
                Focus(++it == fields.end() ? fields.front() : *it);
        }
    }
}

float UiSystem::TextWidth(const Font* font, std::string_view text, float size) {
    auto it = metrics_.find(font);
    if (it == metrics_.end()) {
        std::optional<std::string> bytes;
        std::string where = DefaultFontPath();
        std::string why = "there is no content";
        if (!font) {
            bytes = ReadWholeFile(where, kMaxMediaFileBytes, why);
        } else if (Content* content = world_ ? world_->content() : nullptr) {
            where = font->path;
            bytes = content->files().Read(font->path, why);
        }
        auto m = std::make_unique<FontMetrics>();
        if (!bytes || !m->Load(std::move(*bytes))) {
            if (bytes) why = "not a font it can read";
            Log::Warning(
                "Font '{0}' cannot be measured ({1}); input fields place their caret approximately",
                where, why);
            m.reset();
        }
        it = metrics_.emplace(font, std::move(m)).first;
    }
    if (it->second) return it->second->Width(text, size);
    return 0.5f * size * static_cast<float>(CodepointCount(text));
}

void UiSystem::ApplyTints() {
    for (const Laid& l : laid_) {
        Object& o = l.rect->object();
        for (auto& c : o.components()) {
            auto* button = dynamic_cast<UiButton*>(c.get());
            if (!button || !button->enabled) continue;
            // Not interactable wins over pressed. With tint off, the renderers get a default Color
            // in each pass, which clears an earlier tint.
            Color tint = !button->tint           ? Color{}
                         : !button->interactable ? button->disabledColor
                         : button->pressed_      ? button->pressedColor
                                                 : button->normalColor;
            for (auto& other : o.components())
                if (auto* r = dynamic_cast<Renderer*>(other.get())) r->tint = tint;
        }
    }
}

void UiSystem::BeginFrame(World& world) {
    world_ = &world;
    // A press still captured when the last rect goes carries on to Pointer, so that its release
    // ends the capture in the usual way.
    if (rects_.empty() && !captured_) {
        world.input.SetPointerCaptured(false);
        return;
    }
    // Pointer needs fresh rectangles to test against, and Keys must come after it so that typing
    // goes to the field pressed in this frame.
    Layout(world);
    Pointer(world);
    Keys(world);
}

void UiSystem::Advance(World& world) {
    world_ = &world;
    if (rects_.empty()) return;
    Layout(world);
    for (const Laid& l : laid_) {
        auto* field = l.rect->object().GetComponent<UiInputField>();
        if (!field) continue;
        // What shows: the text (dots for a password) or, while empty, the hint.
        const int count = static_cast<int>(CodepointCount(field->value));
        const int at = field->caret_ < 0 || field->caret_ > count ? count : field->caret_;
        std::string shown;
        if (field->password)
            for (int i = 0; i < count; ++i) shown += kDot;
        else
            shown = field->value;
        const float inner = std::max(0.0f, l.rect->rect_.Size().x - 2 * field->padding);
        size_t from = 0, to = static_cast<size_t>(count);
        // Too long: scroll so that the caret stays in view, then cut the rest.
        while (from < static_cast<size_t>(at) &&
               TextWidth(field->font, Slice(shown, from, static_cast<size_t>(at)), field->size) >
                   inner)
            ++from;
        while (to > static_cast<size_t>(at) &&
               TextWidth(field->font, Slice(shown, from, to), field->size) > inner)
            --to;
        if (count == 0) {
            field->text = field->hint;
            field->color = field->hintColor;
        } else {
            field->text = Slice(shown, from, to);
            field->color = field->textColor;
        }
        const float caretX =
            TextWidth(field->font, Slice(shown, from, static_cast<size_t>(at)), field->size);

        Object* caret = field->caretObject_.Get();
        if (!caret) {
            caret = &field->object().CreateChild("Caret");
            caret->AddComponent<QuadMesh>();
            field->caretObject_ = caret;
        }
        if (auto* quad = caret->GetComponent<QuadMesh>()) {
            quad->sortingLayer = field->sortingLayer;
            quad->sortingOrder = field->sortingOrder;
            quad->color = field->textColor;
            quad->size = {std::max(0.03f, field->size * 0.06f), field->size * 0.8f};
            quad->enabled = field->CaretVisible() && field->interactable;
        }
        caret->transform.localPosition = {caretX, 0, 0};
    }
    ApplyTints();
}

}  // namespace Engine
