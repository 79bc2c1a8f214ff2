#include "engine/draw/batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/world.h"
#include "engine/draw/font.h"

namespace Engine {

namespace {

uint8_t Byte(float c) {
    return static_cast<uint8_t>(
        std::lround(std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, 1.0f) * 255));
}

// Places local points (already scaled) into the world: rotation, then position.
struct Placement {
    float cosR, sinR, x, y;
    explicit Placement(const DrawItem& item) {
        float rad = item.rotation * 3.14159265358979f / 180.0f;
        cosR = std::cos(rad);
        sinR = std::sin(rad);
        x = item.position.x;
        y = item.position.y;
    }
    Vector2 operator()(Vector2 p) const {
        return {x + p.x * cosR - p.y * sinR, y + p.x * sinR + p.y * cosR};
    }
};

class Builder {
  public:
    Builder(Geometry& g) : g_(g) {}

    // A rectangle from local `min` to `max` (before scale), showing texture
    // coordinates (u0, v0) at its top left and (u1, v1) at its bottom right.
    void Rect(int texture, const Placement& place, Vector2 scale, Vector2 min, Vector2 max,
              float u0, float v0, float u1, float v1, const Color& c) {
        if (g_.batches.empty() || g_.batches.back().texture != texture ||
            g_.vertices.size() - batchBase_ + 4 > kMaxBatchVertices) {
            batchBase_ = g_.vertices.size();
            g_.batches.push_back(
                {texture, static_cast<int>(batchBase_), static_cast<int>(g_.indices.size()), 0});
        }
        uint8_t r = Byte(c.r), gr = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
        auto corner = [&](float x, float y, float u, float v) {
            Vector2 w = place({x * scale.x, y * scale.y});
            g_.vertices.push_back({w.x, w.y, u, v, r, gr, b, a});
        };
        auto base = static_cast<uint16_t>(g_.vertices.size() - batchBase_);
        corner(min.x, min.y, u0, v1);
        corner(max.x, min.y, u1, v1);
        corner(max.x, max.y, u1, v0);
        corner(min.x, max.y, u0, v0);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) g_.indices.push_back(static_cast<uint16_t>(base + i));
        g_.batches.back().indexCount += 6;
    }

  private:
    Geometry& g_;
    size_t batchBase_ = 0;  // first vertex of the current batch
};

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void Geometry::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    items = 0;
}

Viewport FitViewport(int width, int height, float aspect) {
    Viewport vp{0, 0, std::max(width, 0), std::max(height, 0)};
    if (!(aspect > 0) || !std::isfinite(aspect) || width <= 0 || height <= 0) return vp;
    if (static_cast<float>(width) > height * aspect) {  // wider: strips left and right
        vp.width = std::max(1, static_cast<int>(std::lround(height * aspect)));
        vp.x = (width - vp.width) / 2;
    } else {  // taller: strips above and below
        vp.height = std::max(1, static_cast<int>(std::lround(width / aspect)));
        vp.y = (height - vp.height) / 2;
    }
    return vp;
}

View MainView(const World& world) {
    View view;
    view.aspect = world.display.aspect();
    if (const Camera* camera = Camera::Main(world)) {
        view.centre = camera->object().WorldPosition().xy();
        view.halfHeight = camera->orthographicSize;
        view.background = camera->background;
    }
    return view;
}

bool RedrawGate::Same(const Shown& a, const Shown& b) {
    auto bits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.world == b.world && a.version == b.version && a.width == b.width &&
           a.height == b.height && a.viewport == b.viewport && bits(a.view.centre, b.view.centre) &&
           bits(a.view.halfHeight, b.view.halfHeight) && bits(a.view.aspect, b.view.aspect) &&
           bits(a.view.background, b.view.background);
}

bool RedrawGate::Due(const World& world, int width, int height, const Viewport& viewport) {
    Shown now{&world, world.drawListVersion(), MainView(world), width, height, viewport};
    if (drawn_ && !everyFrame && Same(now, last_)) return false;
    drawn_ = true;
    last_ = now;
    return true;
}

void ViewMatrix(const View& view, float m[16]) {
    float hh = view.halfHeight > 0 && std::isfinite(view.halfHeight) ? view.halfHeight : 4.5f;
    float aspect = view.aspect > 0 && std::isfinite(view.aspect) ? view.aspect : 16.0f / 9;
    float hw = hh * aspect;
    std::fill(m, m + 16, 0.0f);
    m[0] = 1.0f / hw;
    m[5] = 1.0f / hh;
    m[10] = -1;
    m[12] = -Finite(view.centre.x) / hw;
    m[13] = -Finite(view.centre.y) / hh;
    m[15] = 1;
}

bool DrawsNothing(const DrawItem& item) {
    return Byte(item.color.a) == 0 || Finite(item.scale.x) == 0 || Finite(item.scale.y) == 0;
}

void BuildGeometry(const DrawList& list, TextureSource& textures, Geometry& out) {
    out.Clear();
    Builder build(out);
    std::vector<GlyphQuad> glyphs;
    for (const DrawItem& item : list) {
        // Fading in from nothing or growing from a point, as a screen's first
        // frame often has it: neither drawn nor loaded yet.
        if (DrawsNothing(item)) {
            textures.Ahead(item);
            continue;
        }
        Placement place(item);
        Vector2 scale{Finite(item.scale.x), Finite(item.scale.y)};
        size_t before = out.indices.size();
        switch (item.kind) {
            case DrawItem::Kind::Sprite: {
                if (!item.sprite) break;
                const Sprite& sprite = *item.sprite;
                TextureRegion region = textures.Picture(sprite.texture);
                if (region.texture < 0) break;
                float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
                Vector2 size{region.width / ppu, region.height / ppu};
                Vector2 min{-Finite(sprite.pivot.x) * size.x, -Finite(sprite.pivot.y) * size.y};
                build.Rect(region.texture, place, scale, min, min + size, region.u0, region.v0,
                           region.u1, region.v1, item.color);
                break;
            }
            case DrawItem::Kind::Quad: {
                TextureRegion region =
                    item.asset.empty() ? textures.White() : textures.Picture(item.asset);
                if (region.texture < 0) break;
                // Quad coordinates count v from the bottom of the picture.
                auto u = [&](float s) { return region.u0 + Finite(s) * (region.u1 - region.u0); };
                auto v = [&](float t) { return region.v1 + Finite(t) * (region.v0 - region.v1); };
                Vector2 half{Finite(item.size.x) * 0.5f, Finite(item.size.y) * 0.5f};
                build.Rect(region.texture, place, scale, {-half.x, -half.y}, half, u(item.uvMin.x),
                           v(item.uvMax.y), u(item.uvMax.x), v(item.uvMin.y), item.color);
                break;
            }
            case DrawItem::Kind::Text: {
                TextureRegion r;
                const FontAtlas* font = textures.Font(item.asset, item.text, r);
                if (!font || r.texture < 0) break;
                font->Layout(item.text, Finite(item.size.y), item.anchor, glyphs);
                // Glyph coordinates are within the atlas picture; the picture sits on a page.
                auto u = [&](float s) { return r.u0 + s * (r.u1 - r.u0); };
                auto v = [&](float t) { return r.v0 + t * (r.v1 - r.v0); };
                for (const GlyphQuad& q : glyphs)
                    build.Rect(r.texture, place, scale, q.min, q.max, u(q.uvMin.x), v(q.uvMin.y),
                               u(q.uvMax.x), v(q.uvMax.y), item.color);
                break;
            }
        }
        if (out.indices.size() > before) ++out.items;
    }
}

}  // namespace Engine
