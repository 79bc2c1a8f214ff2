#include "engine/visual.h"

#include <algorithm>

#include "engine/content.h"
#include "engine/world.h"

namespace Engine {

namespace {
void Collect(const Object& object, const Content* content, DrawList& out) {
    if (!object.activeSelf() || object.IsBeingDestroyed()) return;
    for (auto& c : object.components()) {
        auto* r = dynamic_cast<const Renderer*>(c.get());
        if (!r || !r->enabled) continue;
        DrawItem item{};
        item.renderer = r;
        item.object = &object;
        item.position = object.WorldPosition();
        item.rotation = object.WorldRotation();
        item.scale = object.LossyScale();
        item.color = r->color;
        item.layer = content ? content->SortingLayerIndex(r->sortingLayer) : 0;
        item.order = r->sortingOrder;
        if (auto* s = dynamic_cast<const SpriteRenderer*>(r)) {
            if (!s->sprite) continue;  // nothing to show
            item.kind = DrawItem::Kind::Sprite;
            item.asset = s->sprite->assetName;
            if (s->flipX) item.scale.x = -item.scale.x;
        } else if (auto* q = dynamic_cast<const QuadMesh*>(r)) {
            item.kind = DrawItem::Kind::Quad;
            item.asset = q->texture ? q->texture->assetName : std::string();
            item.size = q->size;
            item.uvMin = q->uvMin;
            item.uvMax = q->uvMax;
        } else if (auto* t = dynamic_cast<const TextMesh*>(r)) {
            item.kind = DrawItem::Kind::Text;
            item.asset = t->font ? t->font->assetName : std::string();
            item.text = t->text;
            item.size = {t->size, t->size};
        } else {
            continue;
        }
        out.push_back(std::move(item));
    }
    for (auto& child : object.children()) Collect(*child, content, out);
}
}  // namespace

void BuildDrawList(const World& world, DrawList& out) {
    out.clear();
    for (auto& scene : world.scenes())
        for (auto& root : scene->roots()) Collect(*root, world.content(), out);
    // Tree order breaks ties, as designers expect of equal orders.
    std::stable_sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
}

}  // namespace Engine
