#include "engine/draw/font.h"

#include <algorithm>

#include "engine/base/utf8.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace Engine {

namespace {
struct Range {
    int first, count;
};
// Printable ASCII, Latin-1 supplement, Latin Extended-A, the bullet (password
// fields) and U+FFFD. The browser build downloads the font cut to these
// (apps/CMakeLists.txt): change both together.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {256, 128}, {0x2022, 1}, {0xFFFD, 1}};

bool Baked(uint32_t cp) {
    for (const Range& r : kRanges)
        if (cp >= static_cast<uint32_t>(r.first) && cp < static_cast<uint32_t>(r.first + r.count))
            return true;
    return false;
}

uint32_t Read32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// stb_truetype trusts the file's table directory; check it before handing it
// over: every table within the file, and the tables glyphs are drawn from.
bool TablesAreSound(std::string_view ttf) {
    auto* p = reinterpret_cast<const unsigned char*>(ttf.data());
    if (ttf.size() < 12) return false;
    uint32_t version = Read32(p);
    if (version != 0x00010000 && version != 0x74727565 /* true */) return false;
    size_t tables = (size_t{p[4]} << 8) | p[5];
    if (12 + tables * 16 > ttf.size()) return false;
    int needed = 0;
    for (size_t t = 0; t < tables; ++t) {
        const unsigned char* record = p + 12 + t * 16;
        uint64_t offset = Read32(record + 8), length = Read32(record + 12);
        if (offset + length > ttf.size()) return false;
        std::string_view tag(reinterpret_cast<const char*>(record), 4);
        for (std::string_view want : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
            if (tag == want) ++needed;
    }
    return needed == 7;
}

}  // namespace

std::string DefaultFontPath() {
#ifdef __EMSCRIPTEN__
    return "/fonts/DejaVuSans.ttf";
#else
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif
}

bool FontMetrics::Load(std::string ttf) {
    ttf_ = std::move(ttf);
    info_.assign(sizeof(stbtt_fontinfo), 0);
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
    auto* data = reinterpret_cast<const unsigned char*>(ttf_.data());
    if (!TablesAreSound(ttf_) || !stbtt_InitFont(info, data, 0)) {
        info_.clear();
        return false;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    lineUnits_ = static_cast<float>(ascent - descent + gap);
    return lineUnits_ > 0;
}

float FontMetrics::Width(std::string_view text, float size) const {
    if (info_.empty() || !(lineUnits_ > 0)) return 0;
    auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
    int units = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\r' || cp == '\n') continue;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(info, static_cast<int>(Baked(cp) ? cp : '?'), &advance,
                                   &bearing);
        units += advance;
    }
    return size * static_cast<float>(units) / lineUnits_;
}

uint32_t NextCodepoint(std::string_view s, size_t& i) { return Utf8::Next(s, i); }

// What a font keeps while some of its ranges are not drawn yet: the font's
// bytes and the place of every glyph, packed all at once (so that places and
// the picture's size never change), and the coverage drawn so far.
struct FontAtlas::Pending {
    std::string ttf;
    stbtt_fontinfo info{};
    stbtt_pack_context pack{};
    stbtt_pack_range ranges[std::size(kRanges)]{};
    std::vector<stbtt_packedchar> packed[std::size(kRanges)];
    std::vector<stbrp_rect> rects;  // every range's, in order
    size_t firstRect[std::size(kRanges)]{};
    bool drawn[std::size(kRanges)]{};
    int missingRange = -1;  // the range whose first unknown code point draws the font's box
    PixelBuffer alpha;      // atlasSize x height coverage
    int atlasSize = 0, height = 0;
    bool packing = false;  // the packer holds memory of its own

    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
        if (packing) stbtt_PackEnd(&pack);
    }
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

bool FontAtlas::Build(std::string_view ttf, std::string& error, int pixelHeight, int atlasSize) {
    if (!Prepare(ttf, error, pixelHeight, atlasSize)) return false;
    BakeAll();
    return true;
}

bool FontAtlas::Prepare(std::string_view ttf, std::string& error, int pixelHeight, int atlasSize) {
    image_ = Image{};
    glyphs_.clear();
    pending_ = std::make_unique<Pending>();
    Pending& p = *pending_;
    p.ttf.assign(ttf);
    p.atlasSize = atlasSize;
    auto* data = reinterpret_cast<const unsigned char*>(p.ttf.data());
    if (!TablesAreSound(p.ttf) || !stbtt_InitFont(&p.info, data, 0)) {
        pending_.reset();
        error = "not a TrueType font";
        return false;
    }
    float scale = stbtt_ScaleForPixelHeight(&p.info, static_cast<float>(pixelHeight));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&p.info, &ascent, &descent, &gap);
    ascent_ = ascent * scale;
    descent_ = descent * scale;
    lineGap_ = gap * scale;

    // No pixels yet: the picture is made once its height is known.
    if (!stbtt_PackBegin(&p.pack, nullptr, atlasSize, atlasSize, 0, 1, nullptr)) {
        pending_.reset();
        error = "cannot start packing glyphs";
        return false;
    }
    p.packing = true;
    size_t count = 0;
    for (size_t r = 0; r < std::size(kRanges); ++r) {
        p.packed[r].assign(static_cast<size_t>(kRanges[r].count), stbtt_packedchar{});
        p.ranges[r].font_size = static_cast<float>(pixelHeight);
        p.ranges[r].first_unicode_codepoint_in_range = kRanges[r].first;
        p.ranges[r].num_chars = kRanges[r].count;
        p.ranges[r].chardata_for_range = p.packed[r].data();
        p.firstRect[r] = count;
        count += static_cast<size_t>(kRanges[r].count);
    }
    p.rects.resize(count);
    stbtt_PackFontRangesGatherRects(&p.pack, &p.info, p.ranges,
                                    static_cast<int>(std::size(kRanges)), p.rects.data());
    // A glyph that finds no room is not packed; the others are still usable.
    stbtt_PackFontRangesPackRects(&p.pack, p.rects.data(), static_cast<int>(count));
    for (size_t r = 0; r < std::size(kRanges) && p.missingRange < 0; ++r)
        for (int k = 0; k < kRanges[r].count; ++k)
            if (p.rects[p.firstRect[r] + k].w != 0 &&
                stbtt_FindGlyphIndex(&p.info, kRanges[r].first + k) == 0) {
                p.missingRange = static_cast<int>(r);
                break;
            }

    // The picture keeps only the rows the glyphs use (a multiple of 4), not
    // the whole square packed into.
    int used = 1;
    for (const stbrp_rect& rect : p.rects)
        if (rect.was_packed) used = std::max(used, rect.y + rect.h + 1);
    p.height = std::min(atlasSize, (used + 3) / 4 * 4);
    p.alpha.assign(static_cast<size_t>(atlasSize) * p.height, 0);
    p.pack.pixels = p.alpha.data();

    DrawRange(0);  // printable ASCII, '?' among it: what most text needs
    if (!Find('?')) {
        error = "the font has no '?'";
        glyphs_.clear();
        pending_.reset();
        return false;
    }
    MakePicture();
    return true;
}

int FontAtlas::RangeOf(uint32_t cp) {
    for (size_t r = 0; r < std::size(kRanges); ++r)
        if (cp >= static_cast<uint32_t>(kRanges[r].first) &&
            cp < static_cast<uint32_t>(kRanges[r].first + kRanges[r].count))
            return static_cast<int>(r);
    return -1;
}

void FontAtlas::DrawRange(int r) {
    Pending& p = *pending_;
    if (p.drawn[r]) return;
    // Unknown code points share the font's box, drawn with the range that has it.
    if (p.missingRange >= 0 && p.missingRange != r) DrawRange(p.missingRange);
    p.drawn[r] = true;
    stbtt_PackFontRangesRenderIntoRects(&p.pack, &p.info, &p.ranges[r], 1,
                                        &p.rects[p.firstRect[r]]);
    const Glyph* box = nullptr;
    if (p.missingRange >= 0)
        for (int k = 0; k < kRanges[p.missingRange].count && !box; ++k) {
            uint32_t cp = static_cast<uint32_t>(kRanges[p.missingRange].first + k);
            if (stbtt_FindGlyphIndex(&p.info, static_cast<int>(cp)) == 0) box = Find(cp);
        }
    const float invW = 1.0f / static_cast<float>(p.atlasSize),
                invH = 1.0f / static_cast<float>(p.height);
    for (int k = 0; k < kRanges[r].count; ++k) {
        const stbtt_packedchar& c = p.packed[r][static_cast<size_t>(k)];
        uint32_t cp = static_cast<uint32_t>(kRanges[r].first + k);
        const stbrp_rect& rect = p.rects[p.firstRect[r] + k];
        if (rect.was_packed && rect.w == 0 && rect.h == 0 && box && cp != ' ') {
            glyphs_[cp] = *box;  // not in the font: its box, as for the first such code point
            continue;
        }
        if (cp != ' ' && c.x1 == c.x0 && c.xadvance == 0) continue;  // not in the font, or no room
        glyphs_[cp] = Glyph{c.xoff,      -c.yoff2,    c.xoff2,     -c.yoff,   c.x0 * invW,
                            c.y0 * invH, c.x1 * invW, c.y1 * invH, c.xadvance};
    }
}

void FontAtlas::MakePicture() {
    // White pixels whose alpha is the coverage: tinted by the text's colour.
    image_.width = pending_->atlasSize;
    image_.height = pending_->height;
    const size_t pixels = static_cast<size_t>(image_.width) * image_.height;
    image_.pixels.ResizeForOverwrite(pixels * 4);
    uint8_t* out = image_.pixels.data();
    const uint8_t* alpha = pending_->alpha.data();
    for (size_t i = 0; i < pixels; ++i, out += 4) {
        out[0] = out[1] = out[2] = 255;
        out[3] = alpha[i];
    }
    // Everything drawn: the font's bytes and the coverage are no longer needed.
    if (std::all_of(std::begin(pending_->drawn), std::end(pending_->drawn),
                    [](bool d) { return d; }))
        pending_.reset();
}

bool FontAtlas::Bake(std::string_view text) {
    if (!Needs(text)) return false;
    for (size_t i = 0; i < text.size();)
        if (int r = RangeOf(NextCodepoint(text, i)); r >= 0) DrawRange(r);
    MakePicture();
    return true;
}

bool FontAtlas::Needs(std::string_view text) const {
    if (!pending_) return false;
    for (size_t i = 0; i < text.size();) {
        int r = RangeOf(NextCodepoint(text, i));
        if (r >= 0 && !pending_->drawn[r]) return true;
    }
    return false;
}

void FontAtlas::BakeAll() {
    if (!pending_) return;
    for (size_t r = 0; r < std::size(kRanges); ++r) DrawRange(static_cast<int>(r));
    MakePicture();
}

const Glyph* FontAtlas::Find(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

void FontAtlas::Layout(std::string_view text, float size, TextAnchor anchor,
                       std::vector<GlyphQuad>& out) const {
    out.clear();
    if (glyphs_.empty() || lineHeight() <= 0 || !(size > 0)) return;
    float k = size / lineHeight();  // world units per baked pixel
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    float baseline = lines * size * 0.5f - ascent_ * k;  // first line
    const Glyph* fallback = Find('?');
    size_t lineStart = out.size();
    float pen = 0;
    auto endLine = [&] {
        float shift = anchor == TextAnchor::Left    ? 0
                      : anchor == TextAnchor::Right ? -pen
                                                    : -pen * 0.5f;
        for (size_t q = lineStart; q < out.size(); ++q) {
            out[q].min.x += shift;
            out[q].max.x += shift;
        }
        lineStart = out.size();
        pen = 0;
        baseline -= size;
    };
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') {
            endLine();
            continue;
        }
        if (cp == '\r') continue;
        const Glyph* g = Find(cp);
        if (!g) g = fallback;
        if (g->x1 > g->x0)
            out.push_back({{pen + g->x0 * k, baseline + g->y0 * k},
                           {pen + g->x1 * k, baseline + g->y1 * k},
                           {g->u0, g->v0},
                           {g->u1, g->v1}});
        pen += g->advance * k;
    }
    endLine();
}

}  // namespace Engine
