// Turning the draw list into batched triangles: one vertex buffer for the
// whole frame, cut into batches where the texture changes. The list is already
// in drawing order, so consecutive items on one texture page share a draw call.
//
// This part knows nothing of GL: the backend says where each picture lives
// (a `TextureSource`), uploads the vertices and issues one call per batch.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/visual.h"

namespace Engine {

class World;
class FontAtlas;

struct Vertex {
    float x, y;  // world units
    float u, v;  // texture coordinates, v from the top of the page
    uint8_t r, g, b, a;
};

struct Batch {
    int texture;      // the backend's texture handle
    int firstVertex;  // indices count from here (GLES 2 has no base vertex)
    int firstIndex;
    int indexCount;
};

// A picture's place on a texture page.
struct TextureRegion {
    int texture = -1;           // -1: nothing to draw
    float u0 = 0, v0 = 0;       // top left
    float u1 = 1, v1 = 1;       // bottom right
    int width = 0, height = 0;  // pixels of the picture
};

// Where pictures and fonts live; the GL backend loads and uploads them on first use.
class TextureSource {
  public:
    virtual ~TextureSource() = default;
    // The picture of a sprite or quad (by its media name); texture -1 when unusable.
    virtual TextureRegion Picture(const std::string& textureName) = 0;
    // A plain white texel, for quads without a texture.
    virtual TextureRegion White() = 0;
    // A font (empty: the default) with the glyphs `text` needs, and where its
    // atlas picture lives; null when unusable.
    virtual const FontAtlas* Font(const std::string& fontName, std::string_view text,
                                  TextureRegion& atlas) = 0;
    // An item that draws nothing now (no alpha, or no area) and so was left
    // out: what it shows may be loaded ahead of the frame it appears in.
    virtual void Ahead(const DrawItem&) {}
};

// Whether an item leaves every pixel as it is: its alpha rounds to none, or
// it is scaled to no area.
bool DrawsNothing(const DrawItem& item);

// A rectangle of the framebuffer, in pixels from the bottom left.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Viewport&) const = default;
};

// The largest rectangle of `aspect` (width / height) centred in a framebuffer
// of that size, the rest left as strips; aspect 0 or less: the whole of it.
Viewport FitViewport(int width, int height, float aspect);

// What the camera shows: a rectangle of the world.
struct View {
    Vector2 centre{0, 0};
    float halfHeight = 4.5f;
    float aspect = 16.0f / 9;
    Color background{0, 0, 0, 1};
};

// The main camera's view, or the 16 x 9 design frame at the origin.
View MainView(const World& world);

// Column-major orthographic projection of the view, for the vertex shader.
void ViewMatrix(const View& view, float out[16]);

// Whether a frame shows anything new, against the last frame drawn: the draw
// list (its version), the view of the main camera and the framebuffer and
// viewport. The window loops draw and swap only then, so a still screen costs
// no drawing; the game itself runs every frame all the same.
class RedrawGate {
  public:
    // True when this frame must be drawn (it is then remembered as drawn).
    bool Due(const World& world, int framebufferWidth, int framebufferHeight,
             const Viewport& viewport);
    // The next frame draws whatever it shows (a restored context, an exposed window).
    void Invalidate() { drawn_ = false; }
    // Every frame is due: the loops draw as they did before resting was known.
    bool everyFrame = false;

  private:
    struct Shown {
        const World* world = nullptr;
        uint64_t version = 0;
        View view;
        int width = 0, height = 0;
        Viewport viewport;
    };
    static bool Same(const Shown& a, const Shown& b);
    bool drawn_ = false;
    Shown last_;
};

struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
    int items = 0;  // draw items that produced triangles

    void Clear();
};

// One batch never indexes more vertices than 16-bit indices reach (WebGL 1).
constexpr size_t kMaxBatchVertices = 65536;

// Replaces `out` with the triangles of every item of the list, in order.
void BuildGeometry(const DrawList& list, TextureSource& textures, Geometry& out);

}  // namespace Engine
