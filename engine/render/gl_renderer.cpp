#include "engine/render/gl_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/world.h"

namespace Engine {

namespace {

// Positions arrive in world units and uView alone maps them to clip space. Each vertex enters with
// z 0, so what covers what depends on the order of the indices.
const char* kVertexShader = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform mat4 uView;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    vTexCoord = aTexCoord;
    vColor = aColor;
    gl_Position = uView * vec4(aPosition, 0.0, 1.0);
}
)";

// One product serves every kind of item: over the white texel it gives the plain vertex colour,
// and over a glyph picture (white, coverage as alpha) the text's colour faded by the coverage.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vTexCoord) * vColor;
}
)";

// Adds the time until it goes out of scope to a total, in milliseconds.
class Stopwatch {
  public:
    explicit Stopwatch(double& total) : total_(total), begin_(std::chrono::steady_clock::now()) {}
    ~Stopwatch() {
        total_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin_)
                .count();
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

  private:
    double& total_;
    std::chrono::steady_clock::time_point begin_;
};

// Fixed attribute slots: Init binds the shader names to them before linking, and Draw can then set
// its pointers without asking the program for locations.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

// Returns 0 with the compiler's log in `error` on failure, the shader object already deleted. On
// success the caller owns the shader.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLRenderer::GLRenderer(Content* content, std::string defaultFontPath)
    : content_(content), defaultFontPath_(std::move(defaultFontPath)) {}

// Before Init succeeds there is nothing to delete, as its failure paths clean up after themselves.
// A page that was never flushed still has name 0 in textureIds_, which glDeleteTextures ignores.
GLRenderer::~GLRenderer() {
    if (!ready_) return;
    for (GLuint t : textureIds_) glDeleteTextures(1, &t);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteProgram(program_);
}

bool GLRenderer::Init(std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Attribute bindings take effect at the next link, so these calls must stay ahead of
    // glLinkProgram.
    glBindAttribLocation(program_, kPosition, "aPosition");
    glBindAttribLocation(program_, kTexCoord, "aTexCoord");
    glBindAttribLocation(program_, kColor, "aColor");
    glLinkProgram(program_);
    // The shaders are only marked for deletion while attached; GL frees them along with the
    // program, so the destructor has just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "shader program does not link";
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    viewLocation_ = glGetUniformLocation(program_, "uView");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Pages need 2048 on a side, which every GPU of the last decade takes.
    maxTextureSize_ = maxSize > 0 ? maxSize : kPageSize;
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // Set last: the destructor, Draw and LoadAhead take it to mean that the program and both
    // buffers exist.
    ready_ = true;
    return true;
}

namespace {
// A bound RGBA texture of that size, filled from `pixels` (or left undefined).
GLuint MakeTexture(int width, int height, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamped and without mipmaps: what WebGL 1 allows for any size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Unpack alignment is context state, so each upload sets it again; 1 means rows follow each
    // other without padding, as they do in Image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The new texture is left bound, and FlushPages relies on that: its copy from the old page
    // writes into whatever texture is bound.
    return t;
}

// Runs `read` with `texture` as the bound framebuffer's colour (for checks and
// copies from it), then puts the earlier framebuffer back.
template <typename Read>
auto FromTexture(GLuint texture, Read read) {
    // The caller's framebuffer is asked for, not assumed to be 0, since a host may draw into one
    // of its own.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    auto result = read();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return result;
}
}  // namespace

// Creates the texture at once, unlike a page's, and returns its index in textureIds_. Entries are
// never removed, because regions and batches hold these indices.
unsigned GLRenderer::NewTexture(int width, int height, const void* pixels) {
    Stopwatch timed(stats_.uploadMs);
    textureIds_.push_back(MakeTexture(width, height, pixels));
    return static_cast<unsigned>(textureIds_.size() - 1);
}

namespace {

// The smallest power of two at or above n (n <= 2^30).
int PowerOfTwoAtLeast(int n) {
    // For example 302 gives 512, and 256 stays 256. Powers of two keep the rescaling in GrowPage
    // exact.
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// Whether a w x h picture (border included) shares a page: up to a quarter of
// one; larger pictures (whole backgrounds) take a texture of their own.
bool SharesAPage(int w, int h) {
    // The + 2 is the border: with pages of 2048, a picture 1024 wide comes in as 1026 and still
    // shares, one of 1025 does not.
    return w <= GLRenderer::kPageSize / 2 + 2 && h <= GLRenderer::kPageSize / 2 + 2;
}

}  // namespace

bool GLRenderer::GrowPage(Page& page) {
    const int oldWidth = page.packer.width(), oldHeight = page.packer.height();
    if (oldWidth >= kPageSize && oldHeight >= kPageSize) return false;
    if (page.textureWidth > 0) {  // made in an earlier frame: it will be copied
        bool copyable = FromTexture(textureIds_[page.texture], [] {
            return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        });
        if (!copyable) return false;
    }
    // The narrower side first, so that pages stay square or twice as wide.
    const bool wider = oldWidth <= oldHeight && oldWidth < kPageSize;
    const int width = wider ? oldWidth * 2 : oldWidth, height = wider ? oldHeight : oldHeight * 2;
    page.packer.Grow(width, height);
    ++grown_;
    // Both sizes are powers of two, so these products are exact: a region
    // reads the same texels as before.
    const float su = static_cast<float>(oldWidth) / width,
                sv = static_cast<float>(oldHeight) / height;
    const int texture = static_cast<int>(page.texture);
    auto move = [&](TextureRegion& r) {
        if (r.texture != texture) return;
        r.u0 *= su;
        r.u1 *= su;
        r.v0 *= sv;
        r.v1 *= sv;
    };
    move(white_);
    for (auto& [name, region] : pictures_) move(region);
    for (auto& [name, font] : fonts_) move(font.region);
    return true;
}

void GLRenderer::FlushPages() {
    for (Page& page : pages_) {
        const int width = page.packer.width(), height = page.packer.height();
        if (page.waiting.empty() && page.textureWidth == width && page.textureHeight == height)
            continue;
        Stopwatch timed(stats_.uploadMs);
        if (page.textureWidth != width || page.textureHeight != height) {
            GLuint grown = MakeTexture(width, height, nullptr);
            GLuint old = textureIds_[page.texture];
            if (page.textureWidth > 0) {
                // The old page lands at the new one's corner (reads are not scissored).
                FromTexture(old, [&] {
                    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, page.textureWidth,
                                        page.textureHeight);
                    return true;
                });
                glDeleteTextures(1, &old);
            }
            textureIds_[page.texture] = grown;
            page.textureWidth = width;
            page.textureHeight = height;
        }
        if (page.waiting.empty()) continue;
        glBindTexture(GL_TEXTURE_2D, textureIds_[page.texture]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const Page::Waiting& w : page.waiting)
            glTexSubImage2D(GL_TEXTURE_2D, 0, w.x, w.y, w.padded.width, w.padded.height, GL_RGBA,
                            GL_UNSIGNED_BYTE, w.padded.pixels.data());
        page.waiting.clear();
    }
}

namespace {

// On a page, a border of one repeated pixel on every side, so that
// filtering never bleeds in from a neighbour.
Image Bordered(const Image& image) {
    Image padded;
    const int w = image.width + 2, h = image.height + 2;
    padded.width = w;
    padded.height = h;
    padded.pixels.ResizeForOverwrite(static_cast<size_t>(w) * h *
                                     4);  // every byte is written below
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int py = 0; py < h; ++py) {
        int sy = std::clamp(py - 1, 0, image.height - 1);
        const uint8_t* src = image.At(0, sy);
        uint8_t* dst = padded.At(0, py);
        std::copy_n(src, 4, dst);  // left border
        std::copy_n(src, row, dst + 4);
        std::copy_n(src + row - 4, 4, dst + 4 + row);  // right border
    }
    return padded;
}

}  // namespace

void GLRenderer::Refill(const TextureRegion& r, const Image& image) {
    for (Page& page : pages_) {
        if (static_cast<int>(page.texture) != r.texture) continue;
        // Its corner, border included, on the page as it is now: a grown page
        // kept its texels where they were and scaled the coordinates.
        const int x =
            static_cast<int>(std::lround(r.u0 * static_cast<float>(page.packer.width()))) - 1;
        const int y =
            static_cast<int>(std::lround(r.v0 * static_cast<float>(page.packer.height()))) - 1;
        page.waiting.push_back(Page::Waiting{x, y, Bordered(image)});
        return;
    }
    if (r.texture < 0 || static_cast<size_t>(r.texture) >= textureIds_.size()) return;
    Stopwatch timed(stats_.uploadMs);  // alone on its texture
    glBindTexture(GL_TEXTURE_2D, textureIds_[static_cast<size_t>(r.texture)]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixels.data());
}

// Finds room in this order: a texture of its own for a large picture, the first page with space,
// the last page grown, a new page. The pixels are copied or sent to GL before it returns, so the
// caller may free the image.
TextureRegion GLRenderer::Upload(const Image& image) {
    TextureRegion r;
    r.width = image.width;
    r.height = image.height;
    ++stats_.pictures;
    int w = image.width + 2, h = image.height + 2;
    if (!SharesAPage(w, h)) {
        // Alone on its texture, a picture needs no border: clamping to the
        // edge repeats its edge pixels just as the border would.
        r.texture = static_cast<int>(NewTexture(image.width, image.height, image.pixels.data()));
        r.u0 = r.v0 = 0;
        r.u1 = r.v1 = 1;
        return r;
    }
    int x = 0, y = 0;
    Page* page = nullptr;
    for (Page& p : pages_)
        if (p.packer.Pack(w, h, x, y)) {
            page = &p;
            break;
        }
    // Before a new page, the last one grows.
    if (!page && !pages_.empty()) {
        Page& last = pages_.back();
        // Doubles until the picture fits or GrowPage refuses; in the second case the page keeps
        // the size it reached and a new one is opened.
        while (!page && GrowPage(last))
            if (last.packer.Pack(w, h, x, y)) page = &last;
    }
    if (!page) {
        // A 300 x 100 picture is 302 x 102 with its border: the sides 512 and 128 make a page of
        // 512 x 512. The least side of 256 leaves small pictures room for neighbours.
        int side = std::max({PowerOfTwoAtLeast(w), PowerOfTwoAtLeast(h), 256});
        pages_.push_back({});
        page = &pages_.back();
        page->packer = ShelfPacker(side, side);
        textureIds_.push_back(0);  // made at the flush
        page->texture = static_cast<unsigned>(textureIds_.size() - 1);
        page->packer.Pack(w, h, x, y);
        stats_.pages = static_cast<int>(pages_.size());
    }
    page->waiting.push_back(Page::Waiting{x, y, Bordered(image)});
    // Taken after any growth, so these coordinates already fit the final size. The region is not
    // in any cache yet, so GrowPage has not scaled it as well.
    const float iu = 1.0f / page->packer.width(), iv = 1.0f / page->packer.height();
    r.texture = static_cast<int>(page->texture);
    r.u0 = (x + 1) * iu;
    r.v0 = (y + 1) * iv;
    r.u1 = (x + 1 + image.width) * iu;
    r.v1 = (y + 1 + image.height) * iv;
    return r;
}

TextureRegion GLRenderer::White() {
    if (white_.texture < 0) {
        Image white;
        white.width = white.height = 2;
        white.pixels.assign(16, 255);
        white_ = Upload(white);
        // The middle of the block: filtering sees only white.
        float u = (white_.u0 + white_.u1) * 0.5f, v = (white_.v0 + white_.v1) * 0.5f;
        white_.u0 = white_.u1 = u;
        white_.v0 = white_.v1 = v;
    }
    return white_;
}

TextureRegion GLRenderer::Picture(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second;
    TextureRegion region;  // texture -1 until it loads
    std::string why;
    const Asset* asset = content_ ? content_->assets().Find(name) : nullptr;
    // A sprite asset names the picture it shows.
    if (auto* sprite = dynamic_cast<const Sprite*>(asset); sprite && sprite->texture != name) {
        region = Picture(sprite->texture);
        pictures_.emplace(name, region);
        return region;
    }
    DecodedPicture decoded;
    if (auto pre = decoded_.find(name); pre != decoded_.end()) {
        decoded = std::move(pre->second);
        decoded_.erase(pre);
    } else if (content_) {
        decoded = ReadPicture(*content_, name);
    } else {
        decoded.why = "there is no such picture in the content";
    }
    Image& image = decoded.image;
    why = std::move(decoded.why);
    if (why.empty() && (image.width + 2 > maxTextureSize_ || image.height + 2 > maxTextureSize_))
        why = asset->path + ": " + std::to_string(image.width) + " x " +
              std::to_string(image.height) + " pixels is more than this GPU takes (" +
              std::to_string(maxTextureSize_ - 2) + " on a side)";
    if (why.empty()) {
        White();  // the first page starts with the white block, so plain quads share it
        region = Upload(image);
    } else {
        Log::Warning("Cannot draw picture '{0}': {1}", name, why);
    }
    pictures_.emplace(name, region);
    return region;
}

const FontAtlas* GLRenderer::Font(const std::string& name, std::string_view text,
                                  TextureRegion& atlas) {
    auto it = fonts_.find(name);
    if (it == fonts_.end()) {
        LoadedFont loaded;
        BakedFont baked;
        if (auto pre = baked_.find(name); pre != baked_.end()) {
            baked = std::move(pre->second);
            baked_.erase(pre);
        } else {
            baked = BakeFont(content_, name, defaultFontPath_);
        }
        std::string why = std::move(baked.why);
        auto& font = baked.atlas;
        if (why.empty()) {
            White();
            font->Bake(text);
            loaded.region = Upload(font->image());
            font->ReleaseImage();
            loaded.atlas = std::move(font);
        } else {
            Log::Warning("Cannot draw text in font '{0}': {1}", name.empty() ? "default" : name,
                         why);
        }
        it = fonts_.emplace(name, std::move(loaded)).first;
    } else if (FontAtlas* font = it->second.atlas.get(); font && font->Bake(text)) {
        // Letters of a range the font had not drawn: its place is filled again.
        Refill(it->second.region, font->image());
        font->ReleaseImage();
    }
    atlas = it->second.region;
    return it->second.atlas.get();
}

void GLRenderer::Adopt(FramePreload& preload) {
    preload.Wait();
    for (auto& [name, picture] : preload.pictures())
        decoded_.insert_or_assign(name, std::move(picture));
    for (auto& [name, font] : preload.fonts()) baked_.insert_or_assign(name, std::move(font));
    preload.pictures().clear();
    preload.fonts().clear();
}

void GLRenderer::Draw(const World& world, int fbWidth, int fbHeight, const Viewport& vp) {
    stats_.drawCalls = 0;
    ++framesDrawn_;
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!ready_ || vp.width <= 0 || vp.height <= 0) return;

    View view = MainView(world);
    view.aspect = static_cast<float>(vp.width) / vp.height;
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glClearColor(view.background.r, view.background.g, view.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const int grown = grown_;
    ahead_.clear();
    BuildGeometry(world.drawList(), *this, geometry_);
    // Items placed before a page grew carry its old texture coordinates.
    if (grown_ != grown) BuildGeometry(world.drawList(), *this, geometry_);
    FlushPages();
    stats_.items = geometry_.items;
    stats_.vertices = static_cast<int>(geometry_.vertices.size());
    if (!geometry_.batches.empty()) {
        float matrix[16];
        ViewMatrix(view, matrix);
        glUseProgram(program_);
        glUniformMatrix4fv(viewLocation_, 1, GL_FALSE, matrix);
        glEnable(GL_BLEND);
        // Straight alpha; the framebuffer itself stays opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(geometry_.vertices.size() * sizeof(Vertex)),
                     geometry_.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(geometry_.indices.size() * sizeof(uint16_t)),
                     geometry_.indices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(kPosition);
        glEnableVertexAttribArray(kTexCoord);
        glEnableVertexAttribArray(kColor);
        for (const Batch& b : geometry_.batches) {
            size_t base = static_cast<size_t>(b.firstVertex) * sizeof(Vertex);
            auto at = [&](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
            glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  at(offsetof(Vertex, x)));
            glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  at(offsetof(Vertex, u)));
            glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  at(offsetof(Vertex, r)));
            glBindTexture(GL_TEXTURE_2D, textureIds_[static_cast<size_t>(b.texture)]);
            glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<size_t>(b.firstIndex) *
                                                         sizeof(uint16_t)));
            ++stats_.drawCalls;
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

bool GLRenderer::Present(const World& world, int fbWidth, int fbHeight, const Viewport& vp) {
    // Before this frame, not after the last one: that one is on its way to the
    // screen meanwhile, the first frame above all.
    LoadAhead();
    // A true answer already records the frame as drawn, so Draw has to follow; otherwise the
    // change would not show until the next one.
    if (!gate_.Due(world, fbWidth, fbHeight, vp)) return false;
    Draw(world, fbWidth, fbHeight, vp);
    return true;
}

void GLRenderer::Ahead(const DrawItem& item) {
    const std::string* name = &item.asset;
    if (item.kind == DrawKind::Sprite) {
        if (!item.sprite) return;
        name = &item.sprite->texture;
    }
    if (item.kind == DrawKind::Text) {
        auto it = fonts_.find(*name);
        if (it != fonts_.end() && (!it->second.atlas || !it->second.atlas->Needs(item.text)))
            return;
    } else if (name->empty() || pictures_.count(*name)) {
        return;  // the white block, or loaded already
    }
    ahead_.push_back({item.kind, *name, item.kind == DrawKind::Text ? item.text : std::string()});
}

void GLRenderer::LoadAhead() {
    if (!ready_) return;
    while (!ahead_.empty()) {
        Awaited next = std::move(ahead_.back());
        ahead_.pop_back();
        if (next.kind == DrawKind::Text) {
            auto it = fonts_.find(next.name);
            TextureRegion region;
            if (it != fonts_.end() && (!it->second.atlas || !it->second.atlas->Needs(next.text)))
                continue;
            Font(next.name, next.text, region);
        } else {
            if (pictures_.count(next.name)) continue;
            Picture(next.name);
        }
        return;  // one a frame
    }
}

// Reads from the framebuffer bound at the time of the call and returns the top row first. An empty
// viewport gives an empty image.
Image GLRenderer::ReadPixels(const Viewport& vp) const {
    Image image;
    if (vp.width <= 0 || vp.height <= 0) return image;
    image.width = vp.width;
    image.height = vp.height;
    std::vector<uint8_t> rows(static_cast<size_t>(vp.width) * vp.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(vp.x, vp.y, vp.width, vp.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    image.pixels.resize(rows.size());
    size_t stride = static_cast<size_t>(vp.width) * 4;
    for (int y = 0; y < vp.height; ++y)  // GL reads from the bottom row
        std::copy_n(&rows[static_cast<size_t>(vp.height - 1 - y) * stride], stride,
                    &image.pixels[static_cast<size_t>(y) * stride]);
    // The alpha bytes sit at 3, 7, 11 and so on; the result is opaque whatever alpha the
    // framebuffer holds.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

}  // namespace Engine
