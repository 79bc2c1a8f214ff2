// Visual components as data, and the draw list built from them each frame.
//
// Renderers say what to draw; the draw list says what is drawn, where and in
// which order (sorting layer, then order in layer, then tree order). The
// headless backend keeps the list for tests; the GL backend draws it.
#pragma once

#include <string>
#include <vector>

#include "engine/asset.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/text.h"

namespace Engine {

class World;

// Shared by everything drawn: sorting and enabling.
class Renderer : public Component {
public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    Color color;
};

class SpriteRenderer : public Renderer {
public:
    static constexpr std::string_view kTypeName = "Engine.SpriteRenderer";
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
    const Texture* texture = nullptr;
    Vector2 size{1, 1};
    Vector2 uvMin{0, 0};
    Vector2 uvMax{1, 1};

    template <typename F>
    static void Fields(F& f) {
        f("texture", &QuadMesh::texture);
        f("size", &QuadMesh::size);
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
    enum class Kind { Sprite, Quad, Text } kind;
    const Renderer* renderer;
    const Object* object;  // valid until the next frame
    std::string asset;   // sprite, texture or font name (empty: none)
    Vector3 position;    // world
    float rotation;      // world, degrees
    Vector2 scale;       // world; a negative x is mirrored
    Color color;
    int layer;
    int order;
    Vector2 size;          // quads: world units
    Vector2 uvMin, uvMax;  // quads
    std::string text;      // texts
};

using DrawList = std::vector<DrawItem>;

void BuildDrawList(const World& world, DrawList& out);

}  // namespace Engine

ENGINE_ENUM(Engine::TextAnchor, "TextAnchor", "Center", "Left", "Right");
