// Visual components as data, and the draw list built from them each frame.
//
// Renderers say what to draw; the draw list says what is drawn, where and in
// which order (sorting layer, then order in layer, then tree order). The
// headless backend keeps the list for tests; the GL backend draws it.
//
// The list is rebuilt every frame in place: items keep their storage, the sort
// runs only when the tree order of renderers or their layers and orders
// changed, and the builder says whether anything drawn differs from the last
// frame (so that a still screen need not be drawn again).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/text.h"
#include "engine/core/asset.h"
#include "engine/core/object.h"

namespace Engine {

class World;
class Content;

enum class DrawKind { Sprite, Quad, Text };

// The sorting layer of UI widgets: drawn above every layer of the build that
// does not list it (and above the rest when there is no content).
inline constexpr std::string_view kUiSortingLayer = "UI";

// Shared by everything drawn: sorting and enabling.
class Renderer : public Component {
  public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    Color color;
    // Multiplies `color` as drawn; not authored (a UI button tints its image with it).
    Color tint;

    const DrawKind drawKind;
    const Renderer* AsRenderer() const override { return this; }

  protected:
    explicit Renderer(DrawKind kind) : drawKind(kind) {}

  private:
    friend class DrawListBuilder;
    // The sorting layer's index, looked up again only when the name changes.
    mutable std::string layerName_;
    mutable const Content* layerContent_ = nullptr;
    mutable int layerIndex_ = 0;
};

class SpriteRenderer : public Renderer {
  public:
    static constexpr std::string_view kTypeName = "Engine.SpriteRenderer";
    SpriteRenderer() : Renderer(DrawKind::Sprite) {}
    const Sprite* sprite = nullptr;
    bool flipX = false;

    template <typename F>
    static void Fields(F& f) {
        f("sprite", &SpriteRenderer::sprite);
        f("color", &SpriteRenderer::color);
        f("sortingLayer", &SpriteRenderer::sortingLayer);
        f("sortingOrder", &SpriteRenderer::sortingOrder);
        f("flipX", &SpriteRenderer::flipX);
        f("enabled", &SpriteRenderer::enabled);
    }
};

// A rectangle of `size` world units showing the `uv` rectangle (x, y, width,
// height in 0..1) of a texture: tiles of a picture cut into pieces.
class QuadMesh : public Renderer {
  public:
    static constexpr std::string_view kTypeName = "Engine.QuadMesh";
    QuadMesh() : Renderer(DrawKind::Quad) {}
    const Texture* texture = nullptr;
    Vector2 size{1, 1};
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};
    // Where the rectangle's centre lies in the object's space: a background
    // can share its object with a text anchored elsewhere.
    Vector2 offset{0, 0};

    template <typename F>
    static void Fields(F& f) {
        f("texture", &QuadMesh::texture);
        f("size", &QuadMesh::size);
        f("offset", &QuadMesh::offset);
        f("uvMin", &QuadMesh::uvMin);
        f("uvMax", &QuadMesh::uvMax);
        f("color", &QuadMesh::color);
        f("sortingLayer", &QuadMesh::sortingLayer);
        f("sortingOrder", &QuadMesh::sortingOrder);
        f("enabled", &QuadMesh::enabled);
    }
};

enum class TextAnchor { Center, Left, Right };

class TextMesh : public Renderer {
  public:
    static constexpr std::string_view kTypeName = "Engine.TextMesh";
    TextMesh() : Renderer(DrawKind::Text) {}
    std::string text;
    const Font* font = nullptr;  // none: the default font
    float size = 0.5f;           // line height in world units
    TextAnchor anchor = TextAnchor::Center;

    template <typename F>
    static void Fields(F& f) {
        f("text", &TextMesh::text);
        f("font", &TextMesh::font);
        f("size", &TextMesh::size);
        f("anchor", &TextMesh::anchor);
        f("color", &TextMesh::color);
        f("sortingLayer", &TextMesh::sortingLayer);
        f("sortingOrder", &TextMesh::sortingOrder);
        f("enabled", &TextMesh::enabled);
    }
};

struct DrawItem {
    using Kind = DrawKind;
    Kind kind;
    // The renderer and its object as the last Build found them: valid from
    // the end of World::Frame until the next frame unloads a scene or removes
    // destroyed objects (both before the list is built again), or the World
    // ends. Read them between frames, not from within one.
    const Renderer* renderer;
    const Object* object;
    std::string asset;  // sprite, texture or font name (empty: none)
    Vector3 position;   // world
    float rotation;     // world, degrees
    Vector2 scale;      // world; a negative x is mirrored
    Color color;
    int layer;
    int order;
    Vector2 size;                            // quads: world units
    Vector2 uvMin, uvMax;                    // quads
    std::string text;                        // texts
    TextAnchor anchor = TextAnchor::Center;  // texts
    const Sprite* sprite = nullptr;          // sprites
};

using DrawList = std::vector<DrawItem>;

// Builds a world's draw list frame after frame, remembering the last one.
class DrawListBuilder {
  public:
    // Rebuilds `out` from the world's loaded scenes; true when anything drawn
    // (an item, its place in the list, its values) differs from what `out` held.
    bool Build(const World& world, DrawList& out);

  private:
    struct Entry {
        const Renderer* renderer;
        const Object* object;
        int layer;
        int order;
        bool operator==(const Entry&) const = default;
    };
    void Collect(const Object& object, const Content* content, DrawList& out, bool& changed);
    static void Fill(DrawItem& item, const Entry& entry, bool& changed);
    static constexpr size_t kAhead = 8;

    std::vector<Entry> entries_, last_;  // tree order, this frame and the last
    std::vector<uint32_t> place_;        // entry -> index in the list
    bool sameOrder_ = false;             // so far this frame, entries match the last
    struct Key {
        uint64_t layerOrder;
        uint32_t entry;
    };
    std::vector<Key> keys_;
};

}  // namespace Engine

ENGINE_ENUM(Engine::TextAnchor, "TextAnchor", "Center", "Left", "Right");
