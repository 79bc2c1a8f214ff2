// The one renderer, for OpenGL ES 2.0 natively and WebGL 1 in the browser.
//
// Each frame it turns the World's draw list into batched triangles (batch.h)
// and issues one draw call per batch. Pictures are decoded on first use and
// copied once onto shared texture pages, so that a screen of sprites from a
// few pages costs a few draw calls; fonts are baked onto the same pages.
// A GL context must be current for every call, from Init to destruction.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/atlas.h"
#include "engine/draw/batch.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/render/preload.h"

namespace Engine {

class Content;
class World;

struct RenderStats {
    int drawCalls = 0;    // last frame
    int items = 0;        // draw items that produced triangles, last frame
    int vertices = 0;     // last frame
    int pages = 0;        // texture pages so far
    int pictures = 0;     // pictures uploaded so far
    double uploadMs = 0;  // so far in the GL calls that make and fill textures (the driver's copy)
};

class GLRenderer : public TextureSource {
  public:
    static constexpr int kPageSize = 2048;

    explicit GLRenderer(Content* content, std::string defaultFontPath = DefaultFontPath());
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the shader and makes the buffers; false with a reason.
    bool Init(std::string& error);
    // Takes the pictures and fonts decoded ahead of the context (waiting for
    // them): they are uploaded when first drawn, as any other.
    void Adopt(FramePreload& preload);
    // Clears the framebuffer (the strips outside the viewport stay black) and
    // draws the world's list into the viewport.
    void Draw(const World& world, int framebufferWidth, int framebufferHeight,
              const Viewport& viewport);
    // The window loops' frame: draws only when something seen changed since
    // the last frame presented (see RedrawGate); true when it drew, and the
    // caller then swaps. A frame not drawn leaves the last picture on screen.
    bool Present(const World& world, int framebufferWidth, int framebufferHeight,
                 const Viewport& viewport);
    // The next Present draws (the window was exposed, the picture was lost).
    void Invalidate() { gate_.Invalidate(); }
    // Present draws every frame (for comparing, or a driver that loses the picture).
    void SetDrawEveryFrame(bool every) { gate_.everyFrame = every; }
    // Frames drawn so far, by Draw or Present.
    int framesDrawn() const { return framesDrawn_; }
    // The viewport's pixels as last drawn, rows from the top, opaque.
    Image ReadPixels(const Viewport& viewport) const;

    const RenderStats& stats() const { return stats_; }
    // The context went away with every name in it (a lost WebGL context):
    // from now on this renderer deletes nothing when destroyed.
    void ForgetContext() { ready_ = false; }

    // TextureSource
    TextureRegion Picture(const std::string& textureName) override;
    TextureRegion White() override;
    const FontAtlas* Font(const std::string& fontName, std::string_view text,
                          TextureRegion& atlas) override;
    void Ahead(const DrawItem& item) override;

  private:
    // Loads one picture or font that an item drawing nothing in the last frame
    // drawn will show: Present does it once a frame, so that it is there when
    // the item appears.
    void LoadAhead();

    // A page is as large as what it holds: a power of two on a side, up to
    // kPageSize, doubling a side when a picture no longer fits. Pictures packed
    // in a frame go up together after it is laid out (FlushPages), so the
    // texture is made once at its final size; a page made in an earlier frame
    // is copied into the larger texture.
    struct Page {
        unsigned texture = 0;                     // handle; its GL name is made at the first flush
        int textureWidth = 0, textureHeight = 0;  // of the GL texture so far
        ShelfPacker packer{256};
        struct Waiting {
            int x, y;
            Image padded;
        };
        std::vector<Waiting> waiting;
    };
    struct LoadedFont {
        std::unique_ptr<FontAtlas> atlas;  // null when unusable
        TextureRegion region;
    };
    // Packs a picture onto a page, with a one-pixel border repeated around it
    // so that filtering never bleeds (it goes up at the next flush); a large
    // one gets a texture of its own at once, without a border.
    TextureRegion Upload(const Image& image);
    // Puts a picture of the same size in the place of an uploaded one.
    void Refill(const TextureRegion& region, const Image& image);
    unsigned NewTexture(int width, int height, const void* pixels);
    // Doubles a side of the page and moves every region on it to its new
    // texture coordinates; false when it is as large as a page gets, or when
    // its texture exists and this GL cannot copy it.
    bool GrowPage(Page& page);
    // Makes, enlarges and fills the pages' textures with what waits for them.
    void FlushPages();

    Content* content_;
    std::string defaultFontPath_;
    bool ready_ = false;
    unsigned program_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    int viewLocation_ = -1;
    int maxTextureSize_ = 2048;  // what this GPU takes on a side
    std::vector<Page> pages_;
    std::vector<unsigned> textureIds_;  // handle -> GL name
    TextureRegion white_;
    std::map<std::string, TextureRegion, std::less<>> pictures_;
    std::map<std::string, LoadedFont, std::less<>> fonts_;
    std::map<std::string, DecodedPicture, std::less<>> decoded_;  // adopted, not yet drawn
    std::map<std::string, BakedFont, std::less<>> baked_;
    struct Awaited {
        DrawKind kind;
        std::string name;  // the picture (sprites and quads) or font (texts)
        std::string text;  // texts
    };
    std::vector<Awaited> ahead_;  // noted by the last frame built, loaded by Present
    int grown_ = 0;  // pages grown so far: a frame's geometry built before one is rebuilt
    Geometry geometry_;
    RenderStats stats_;
    RedrawGate gate_;
    int framesDrawn_ = 0;
};

}  // namespace Engine
