#include "engine/core/visual.h"

#include <algorithm>
#include <cstring>

#include "engine/core/content.h"
#include "engine/core/world.h"

namespace Engine {

namespace {

// Bitwise, so that a NaN equals itself; word by word, which compiles inline.
template <typename T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % 4 == 0);
    uint32_t x[sizeof(T) / 4], y[sizeof(T) / 4];
    std::memcpy(x, &a, sizeof(T));
    std::memcpy(y, &b, sizeof(T));
    bool same = true;
    for (size_t i = 0; i < sizeof(T) / 4; ++i) same &= x[i] == y[i];
    return same;
}

// Assigns when the bits differ, noting the change.
template <typename T>
void Set(T& field, const T& value, bool& changed) {
    if (!SameBits(field, value)) {
        field = value;
        changed = true;
    }
}

// Names and short texts: a loop the compiler keeps inline beats a library call.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void SetText(std::string& field, const std::string& value, bool& changed) {
    if (!SameText(field, value)) {
        field = value;  // reuses the item's storage
        changed = true;
    }
}

const std::string kNone;

}  // namespace

void DrawListBuilder::Collect(const Object& object, const Content* content, DrawList& out,
                              bool& changed) {
    if (!object.activeSelf() || object.IsBeingDestroyed()) return;
    for (auto& c : object.components()) {
        const Renderer* r = c->AsRenderer();
        if (!r || !r->enabled) continue;
        if (r->drawKind == DrawKind::Sprite && !static_cast<const SpriteRenderer*>(r)->sprite)
            continue;  // nothing to show
        if (r->layerContent_ != content || !SameText(r->layerName_, r->sortingLayer)) {
            r->layerName_ = r->sortingLayer;
            r->layerContent_ = content;
            r->layerIndex_ = content ? content->SortingLayerIndex(r->sortingLayer)
                             : r->sortingLayer == kUiSortingLayer ? 1
                                                                  : 0;
        }
        const size_t i = entries_.size();
        entries_.push_back({r, &object, r->layerIndex_, r->sortingOrder});
        // While the entries match last frame's, items are written as they are
        // found, at last frame's places, with the object and renderer at hand.
        if (!sameOrder_) continue;
        if (i >= last_.size() || !(entries_[i] == last_[i])) {
            sameOrder_ = false;
            continue;
        }
        // The sort scatters the places: fetch a few entries ahead.
        if (i + kAhead < place_.size()) {
            const char* next = reinterpret_cast<const char*>(&out[place_[i + kAhead]]);
            for (size_t line = 0; line < sizeof(DrawItem); line += 64)
                __builtin_prefetch(next + line, 1);
        }
        Fill(out[place_[i]], entries_[i], changed);
    }
    for (auto& child : object.children()) Collect(*child, content, out, changed);
}

void DrawListBuilder::Fill(DrawItem& item, const Entry& e, bool& changed) {
    const Renderer& r = *e.renderer;
    const Object& o = *e.object;
    Set(item.kind, r.drawKind, changed);
    Set(item.renderer, e.renderer, changed);
    Set(item.object, e.object, changed);
    Vector3 position = o.WorldPosition();
    if (r.drawKind == DrawKind::Quad) {
        Vector2 offset = static_cast<const QuadMesh&>(r).offset;
        if (offset.x != 0 || offset.y != 0) {
            Vector2 at = o.TransformPoint(offset);
            position = {at.x, at.y, position.z};
        }
    }
    Set(item.position, position, changed);
    Set(item.rotation, o.WorldRotation(), changed);
    Vector2 scale = o.LossyScale();
    const Color drawn = r.tint == Color{} ? r.color
                                          : Color{r.color.r * r.tint.r, r.color.g * r.tint.g,
                                                  r.color.b * r.tint.b, r.color.a * r.tint.a};
    Set(item.color, drawn, changed);
    Set(item.layer, e.layer, changed);
    Set(item.order, e.order, changed);
    const Sprite* sprite = nullptr;
    Vector2 size, uvMin, uvMax;
    TextAnchor anchor = TextAnchor::Center;
    const std::string* asset = &kNone;
    const std::string* text = &kNone;
    switch (r.drawKind) {
        case DrawKind::Sprite: {
            auto& s = static_cast<const SpriteRenderer&>(r);
            sprite = s.sprite;
            asset = &sprite->assetName;
            if (s.flipX) scale.x = -scale.x;
            break;
        }
        case DrawKind::Quad: {
            auto& q = static_cast<const QuadMesh&>(r);
            if (q.texture) asset = &q.texture->assetName;
            size = q.size;
            uvMin = q.uvMin;
            uvMax = q.uvMax;
            break;
        }
        case DrawKind::Text: {
            auto& t = static_cast<const TextMesh&>(r);
            if (t.font) asset = &t.font->assetName;
            text = &t.text;
            size = {t.size, t.size};
            anchor = t.anchor;
            break;
        }
    }
    Set(item.scale, scale, changed);
    Set(item.size, size, changed);
    Set(item.uvMin, uvMin, changed);
    Set(item.uvMax, uvMax, changed);
    Set(item.anchor, anchor, changed);
    // A sprite's asset is its name: compared only when the sprite is another.
    if (item.sprite != sprite || !sprite) SetText(item.asset, *asset, changed);
    Set(item.sprite, sprite, changed);
    SetText(item.text, *text, changed);
}

bool DrawListBuilder::Build(const World& world, DrawList& out) {
    entries_.clear();
    bool changed = false;
    sameOrder_ = out.size() == last_.size();
    for (auto& scene : world.scenes())
        for (auto& root : scene->roots()) Collect(*root, world.content(), out, changed);

    // The order of the list changes only when the renderers in tree order, or
    // their layers and orders, do; then the list is sorted and written anew.
    if (!sameOrder_ || entries_.size() != last_.size()) {
        changed = true;
        const size_t n = entries_.size();
        keys_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // Layer, then order (biased to sort unsigned), then tree order.
            uint64_t order = static_cast<uint32_t>(entries_[i].order) ^ 0x80000000u;
            keys_[i] = {
                static_cast<uint64_t>(static_cast<uint32_t>(entries_[i].layer)) << 32 | order,
                static_cast<uint32_t>(i)};
        }
        std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
            return a.layerOrder != b.layerOrder ? a.layerOrder < b.layerOrder : a.entry < b.entry;
        });
        place_.resize(n);
        for (size_t k = 0; k < n; ++k) place_[keys_[k].entry] = static_cast<uint32_t>(k);
        out.resize(n);
        for (size_t i = 0; i < n; ++i) Fill(out[place_[i]], entries_[i], changed);
    }
    last_.swap(entries_);
    return changed;
}

}  // namespace Engine
