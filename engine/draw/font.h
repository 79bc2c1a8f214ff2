// Text from TrueType fonts: glyphs baked once into an atlas picture with
// stb_truetype, and UTF-8 text laid out into one quad per glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/visual.h"
#include "engine/draw/image.h"

namespace Engine {

// Where a glyph sits around the pen, in baked pixels (y up), and where it is
// in the atlas (0..1, v from the top).
struct Glyph {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    float advance;
};

// One glyph of laid-out text, in world units relative to the text's anchor.
struct GlyphQuad {
    Vector2 min, max;
    Vector2 uvMin, uvMax;  // texture coordinates, v from the top
};

// DejaVu Sans where this build finds it (the web build preloads it).
std::string DefaultFontPath();

class FontAtlas {
  public:
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Bakes printable ASCII, Latin-1 and Latin Extended-A (enough for the
    // European languages the game ships in) and the bullet of password fields, packed `atlasSize`
    // pixels wide; the picture keeps only the rows the glyphs use. False with a reason when the
    // bytes are not a usable font.
    bool Build(std::string_view ttf, std::string& error, int pixelHeight = 48,
               int atlasSize = 1024);
    // As Build, but draws printable ASCII only: every glyph has its place in
    // the picture from the start, and the other ranges are drawn into it when
    // a text first needs them (Bake). Drawing them all costs several times as
    // much, and most screens show no other letter.
    bool Prepare(std::string_view ttf, std::string& error, int pixelHeight = 48,
                 int atlasSize = 1024);
    // Draws the ranges `text` needs that are not drawn yet: true when the
    // picture changed (its place on the GPU is to be filled again).
    bool Bake(std::string_view text);
    void BakeAll();
    // Whether Bake(text) would draw.
    bool Needs(std::string_view text) const;

    // The picture, made again after each Bake that drew.
    const Image& image() const { return image_; }
    // Frees the picture once it is on the GPU; layout needs only the glyphs.
    void ReleaseImage() { image_ = Image{}; }
    const Glyph* Find(uint32_t codepoint) const;
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }  // baked pixels
    float ascent() const { return ascent_; }

    // Lays out `text` (lines split at '\n') with `size` world units per line:
    // the block is centred vertically on the anchor; horizontally each line is
    // centred on it, or starts (Left) or ends (Right) there. Unknown characters,
    // and those of a range not drawn yet, show as '?'.
    void Layout(std::string_view text, float size, TextAnchor anchor,
                std::vector<GlyphQuad>& out) const;

  private:
    struct Pending;
    static int RangeOf(uint32_t codepoint);
    void DrawRange(int range);
    void MakePicture();

    Image image_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::unique_ptr<Pending> pending_;  // while some range is not drawn
};

// Advance widths of a font without baking it: what the UI needs to place a
// caret or cut a line, in the same units as FontAtlas::Layout (a code point
// the atlas does not bake counts as its '?').
class FontMetrics {
  public:
    bool Load(std::string ttf);  // false when the bytes are not a usable font
    // Width in world units of one line of `text` at `size` units per line.
    float Width(std::string_view text, float size) const;

  private:
    std::string ttf_;
    std::vector<unsigned char> info_;  // stbtt_fontinfo, kept opaque
    float lineUnits_ = 0;
};

// The next code point of UTF-8 text at `i` (advancing it); U+FFFD for a broken sequence.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace Engine
