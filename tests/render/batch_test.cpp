// Batching, layout and pictures, without GL.
#include "engine/draw/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "engine/core/world.h"
#include "engine/draw/atlas.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/render/gl_renderer.h"
#include "tests/render/test_scene.h"

using namespace Engine;

namespace {

// Each picture on the page its name says ("A1", "B1": page 1; "C2": page 2).
class FakeTextures : public TextureSource {
  public:
    TextureRegion Picture(const std::string& name) override {
        ++asked;
        if (name.empty() || name == "Missing") return {};
        TextureRegion r;
        r.texture = name.back() - '0';
        r.u0 = 0.25f, r.v0 = 0.5f, r.u1 = 0.75f, r.v1 = 1.0f;
        r.width = 200, r.height = 100;
        return r;
    }
    TextureRegion White() override {
        TextureRegion r;
        r.texture = 1;
        r.u0 = r.u1 = r.v0 = r.v1 = 0.01f;
        return r;
    }
    const FontAtlas* Font(const std::string&, std::string_view, TextureRegion&) override {
        return nullptr;
    }
    void Ahead(const DrawItem&) override { ++ahead; }
    int asked = 0, ahead = 0;
};

// Owns what the draw items point at. The sprites and renderers are allocated one by one, so their
// addresses hold while the vectors grow.
struct SpriteItems {
    std::vector<std::unique_ptr<Sprite>> sprites;
    std::vector<std::unique_ptr<SpriteRenderer>> renderers;
    DrawList list;

    DrawItem& Add(const std::string& texture, Vector3 position = {}, float rotation = 0,
                  Vector2 scale = {1, 1}) {
        sprites.push_back(std::make_unique<Sprite>());
        sprites.back()->texture = texture;
        renderers.push_back(std::make_unique<SpriteRenderer>());
        renderers.back()->sprite = sprites.back().get();
        DrawItem item{};
        item.kind = DrawItem::Kind::Sprite;
        item.renderer = renderers.back().get();
        item.sprite = sprites.back().get();
        item.position = position;
        item.rotation = rotation;
        item.scale = scale;
        list.push_back(item);
        // A reference into list, which the next Add may move; change the item before adding
        // another.
        return list.back();
    }
};

TEST(Batching, ConsecutiveItemsOnOnePageShareADrawCall) {
    struct Case {
        std::vector<std::string> textures;
        std::vector<int> batchTextures;
    };
    const Case cases[] = {
        {{"A1", "B1", "C1", "D1"}, {1}},    {{"A1", "B2", "C1"}, {1, 2, 1}},
        {{"A1", "Missing", "C1"}, {1}},  // nothing to draw does not split
        {{"A2", "B2", "C3", "D3"}, {2, 3}}, {{}, {}},
    };
    for (const Case& c : cases) {
        SpriteItems items;
        for (auto& t : c.textures) items.Add(t);
        FakeTextures textures;
        Geometry g;
        BuildGeometry(items.list, textures, g);
        std::vector<int> got;
        for (auto& b : g.batches) got.push_back(b.texture);
        EXPECT_EQ(got, c.batchTextures) << testing::PrintToString(c.textures);
    }
}

// A screen's first frame often has things fading in from nothing or growing
// from a point: those draw nothing, so they are left out, their pictures not
// even asked for, and the source hears of them to load them ahead.
TEST(Batching, ItemsThatDrawNothingAreLeftOutAndNotedAhead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float alpha;
        Vector2 scale;
        bool drawn;
    };
    // Alpha is judged as the byte it becomes: 0.0019 * 255 is 0.48 and rounds to 0, 0.002 * 255 is
    // 0.51 and rounds to 1. A scale of -1 mirrors the sprite, which still covers an area.
    const Case cases[] = {
        {"opaque", 1, {1, 1}, true},
        {"no alpha", 0, {1, 1}, false},
        {"alpha that rounds to none", 0.0019f, {1, 1}, false},
        {"the faintest alpha drawn", 0.002f, {1, 1}, true},
        {"negative alpha", -1, {1, 1}, false},
        {"no width", 1, {0, 1}, false},
        {"no height", 1, {1, 0}, false},
        {"a scale that is not a number", 1, {nan, 1}, false},
        {"mirrored", 1, {-1, 1}, true},
    };
    for (const Case& c : cases) {
        SpriteItems items;
        items.Add("A1", {}, 0, c.scale).color.a = c.alpha;
        FakeTextures textures;
        Geometry g;
        BuildGeometry(items.list, textures, g);
        EXPECT_EQ(g.items, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(textures.asked, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(textures.ahead, c.drawn ? 0 : 1) << c.what;
        EXPECT_EQ(DrawsNothing(items.list.front()), !c.drawn) << c.what;
    }
}

TEST(Batching, ThreeHundredSpritesOnTwoPagesInRunsCostTwoCalls) {
    SpriteItems items;
    for (int i = 0; i < 300; ++i) items.Add(i < 150 ? "A1" : "B2", {i * 0.01f, 0, 0});
    FakeTextures textures;
    Geometry g;
    BuildGeometry(items.list, textures, g);
    EXPECT_EQ(g.batches.size(), 2u);
    EXPECT_EQ(g.items, 300);
    // A sprite takes four vertices and two triangles of three indices: 300 * 4 and 300 * 6.
    EXPECT_EQ(g.vertices.size(), 1200u);
    EXPECT_EQ(g.indices.size(), 1800u);
}

TEST(Batching, AVeryLongRunIsCutWhereSixteenBitIndicesEnd) {
    SpriteItems items;
    // 20000 sprites need 80000 vertices, more than the 65536 that a 16-bit index can tell apart.
    for (int i = 0; i < 20000; ++i) items.Add("A1");
    FakeTextures textures;
    Geometry g;
    BuildGeometry(items.list, textures, g);
    ASSERT_EQ(g.batches.size(), 2u);
    // The first batch is full to the limit before the second begins. Indices count from the first
    // vertex of their own batch, which is why they can all stay below the limit further down.
    EXPECT_EQ(g.batches[1].firstVertex, static_cast<int>(kMaxBatchVertices));
    EXPECT_EQ(g.batches[0].indexCount + g.batches[1].indexCount, 20000 * 6);
    for (uint16_t i : g.indices) ASSERT_LT(i, kMaxBatchVertices);
}

TEST(Batching, SpritesArePlacedByPivotScaleRotationAndPosition) {
    SpriteItems items;
    // 200 x 100 pixels at 100 per unit: 2 x 1 units around the centre pivot.
    items.Add("A1", {1, 2, 0});
    items.Add("A1", {0, 0, 0}, 90);
    DrawItem& mirrored = items.Add("A1", {0, 0, 0}, 0, {-1, 1});
    mirrored.color = {1, 0.5f, 0, 0.25f};
    items.sprites[2]->pivot = {0, 0};
    FakeTextures textures;
    Geometry g;
    BuildGeometry(items.list, textures, g);
    ASSERT_EQ(g.vertices.size(), 12u);
    auto near = [](const Vertex& v, float x, float y) {
        return std::abs(v.x - x) < 1e-4f && std::abs(v.y - y) < 1e-4f;
    };
    // Corners: bottom left, bottom right, top right, top left.
    EXPECT_TRUE(near(g.vertices[0], 0, 1.5f));
    EXPECT_TRUE(near(g.vertices[2], 2, 2.5f));
    EXPECT_EQ(g.vertices[0].u, 0.25f);
    EXPECT_EQ(g.vertices[0].v, 1.0f) << "the bottom of the picture";
    EXPECT_EQ(g.vertices[2].v, 0.5f) << "the top of the picture";
    // Turned a quarter to the left: the bottom left corner goes to the bottom right.
    EXPECT_TRUE(near(g.vertices[4], 0.5f, -1));
    // Mirrored about its pivot: the picture's left edge is now on the right.
    EXPECT_TRUE(near(g.vertices[8], 0, 0));
    EXPECT_TRUE(near(g.vertices[9], -2, 0));
    EXPECT_EQ(g.vertices[8].u, 0.25f);
    EXPECT_EQ(g.vertices[8].r, 255);
    EXPECT_EQ(g.vertices[8].g, 128);
    EXPECT_EQ(g.vertices[8].b, 0);
    EXPECT_EQ(g.vertices[8].a, 64);
}

TEST(Batching, QuadsShowTheirTextureRectangleCountingFromTheBottom) {
    QuadMesh mesh;
    DrawItem item{};
    item.kind = DrawItem::Kind::Quad;
    item.renderer = &mesh;
    item.asset = "T1";
    item.scale = {1, 1};
    item.size = {4, 2};
    item.uvMin = {0, 0};
    item.uvMax = {0.5f, 0.5f};  // the bottom left quarter
    DrawItem plain = item;
    plain.asset.clear();
    FakeTextures textures;
    Geometry g;
    BuildGeometry({item, plain}, textures, g);
    ASSERT_EQ(g.vertices.size(), 8u);
    EXPECT_EQ(g.vertices[0].x, -2);
    EXPECT_EQ(g.vertices[2].y, 1);
    EXPECT_FLOAT_EQ(g.vertices[0].u, 0.25f);  // region 0.25..0.75, v 0.5..1 (1 is the bottom)
    EXPECT_FLOAT_EQ(g.vertices[0].v, 1.0f);
    // Half of the region's width: 0.25 + 0.5 * 0.5 = 0.5. Upwards v falls, as 1 is the bottom: 1 -
    // 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(g.vertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(g.vertices[2].v, 0.75f);
    EXPECT_FLOAT_EQ(g.vertices[4].u, 0.01f) << "no texture: the white texel";
    EXPECT_EQ(g.batches.size(), 1u) << "the white texel lives on the same page";
}

TEST(Batching, NonsenseNumbersDrawNothingStrangeAndNeverCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SpriteItems items;
    items.Add("A1", {nan, inf, 0}, nan, {inf, nan});
    // Sizes come from pixels divided by this number, so zero has no finite result.
    items.sprites[0]->pixelsPerUnit = 0;
    FakeTextures textures;
    Geometry g;
    BuildGeometry(items.list, textures, g);
    for (const Vertex& v : g.vertices) {
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
    }
    // The fake has no font to offer, so this item takes the path of a text that cannot be laid
    // out.
    DrawItem text{};
    text.kind = DrawItem::Kind::Text;
    text.text = "no font";
    BuildGeometry({text}, textures, g);
    EXPECT_TRUE(g.vertices.empty()) << "text without a usable font is skipped";
}

TEST(Viewport, FitsTheAspectWithStripsOrFillsTheWindow) {
    struct Case {
        int w, h;
        float aspect;
        Viewport expected;
    };
    // In 1600 x 1200 the full width needs 1600 * 9 / 16 = 900 rows, leaving 300, half of them on
    // each side. In 3 x 1000 the height 1.69 rounds to 2 and (1000 - 2) / 2 is 499. An aspect of
    // zero or not a number fills the window.
    const Case cases[] = {
        {1920, 1080, 16.0f / 9, {0, 0, 1920, 1080}},
        {1600, 1200, 16.0f / 9, {0, 150, 1600, 900}},  // 4:3: bars above and below
        {2000, 900, 16.0f / 9, {200, 0, 1600, 900}},   // wide: bars left and right
        {800, 600, 0, {0, 0, 800, 600}},               // no fixed aspect
        {0, 0, 16.0f / 9, {0, 0, 0, 0}},               // minimised
        {3, 1000, 16.0f / 9, {0, 499, 3, 2}},
        {100, 100, std::numeric_limits<float>::quiet_NaN(), {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        Viewport v = FitViewport(c.w, c.h, c.aspect);
        EXPECT_EQ(v, c.expected) << c.w << " x " << c.h << ": got " << v.x << "," << v.y << " "
                                 << v.width << " x " << v.height;
    }
}

TEST(View, FollowsTheMainCameraOrShowsTheDesignFrame) {
    World world;
    world.display = {1600, 1200};
    // No camera exists yet, so the half height is the fixed 4.5 and only the aspect follows the
    // display: 1600 / 1200.
    View fallback = MainView(world);
    EXPECT_EQ(fallback.halfHeight, 4.5f);
    EXPECT_FLOAT_EQ(fallback.aspect, 4.0f / 3);
    Object& o = world.CreateScene("S").CreateObject("Camera");
    o.transform.localPosition = {2, 1, -10};
    auto& camera = o.AddComponent<Camera>();
    camera.orthographicSize = 5;
    View view = MainView(world);
    EXPECT_EQ(view.centre, Vector2(2, 1));
    EXPECT_EQ(view.halfHeight, 5);
    // Sixteen numbers by columns: 0 and 5 scale x and y, 12 and 13 shift them. The half width is 5
    // * 4/3, so the corner lies that far right of 2 and 5 above 1, and must come out at (1, 1).
    float m[16];
    ViewMatrix(view, m);
    // The world point (2 + 5 * 4/3, 6) is the top right corner of the screen.
    float x = m[0] * (2 + 5 * 4.0f / 3) + m[12], y = m[5] * 6 + m[13];
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 1);
}

// The main camera is found among the cameras that exist; it must be the one a
// walk of the loaded scenes finds first among the enabled.
TEST(View, TheMainCameraIsTheFirstEnabledOneInTreeOrder) {
    struct Cameras {
        World world, other;
        Camera *parent, *child, *second, *secondToo, *late, *elsewhere;
        Cameras() {
            Scene& a = world.CreateScene("A");
            Object& p = a.CreateObject("Parent");
            parent = &p.AddComponent<Camera>();
            child = &p.CreateChild("Child").AddComponent<Camera>();
            Object& s = a.CreateObject("Second");
            second = &s.AddComponent<Camera>();
            secondToo = &s.AddComponent<Camera>();
            late = &world.CreateScene("B").CreateObject("Late").AddComponent<Camera>();
            elsewhere = &other.CreateScene("A").CreateObject("Elsewhere").AddComponent<Camera>();
        }
        Object& Named(const char* path) { return *world.scenes()[0]->FindPath(path); }
    };
    struct Case {
        const char* change;
        std::function<void(Cameras&)> apply;
        Camera* Cameras::*main;  // null: none
    };
    const Case cases[] = {
        {"none", [](Cameras&) {}, &Cameras::parent},
        {"the parent's disabled: its child's", [](Cameras& c) { c.parent->enabled = false; },
         &Cameras::child},
        {"the parent inactive, with its child",
         [](Cameras& c) { c.Named("Parent").SetActive(false); }, &Cameras::second},
        {"the child inactive only",
         [](Cameras& c) {
             c.parent->enabled = false;
             c.Named("Parent/Child").SetActive(false);
         },
         &Cameras::second},
        {"two on one object: the one added first",
         [](Cameras& c) { c.parent->enabled = c.child->enabled = false; }, &Cameras::second},
        {"two on one object: the other when the first is off",
         [](Cameras& c) { c.parent->enabled = c.child->enabled = c.second->enabled = false; },
         &Cameras::secondToo},
        {"the child made a root after the second",
         [](Cameras& c) {
             c.parent->enabled = false;
             c.Named("Parent/Child").SetParent(nullptr);
         },
         &Cameras::second},
        {"the second moved under the parent, after its child",
         [](Cameras& c) {
             c.parent->enabled = false;
             c.Named("Second").SetParent(&c.Named("Parent"));
         },
         &Cameras::child},
        {"the parent's being destroyed: it counts until it is removed",
         [](Cameras& c) { c.world.Destroy(c.Named("Parent")); }, &Cameras::parent},
        {"the first scene's all off: the next scene's",
         [](Cameras& c) {
             for (Camera* cam : {c.parent, c.child, c.second, c.secondToo}) cam->enabled = false;
         },
         &Cameras::late},
        {"all off: none, and never another world's",
         [](Cameras& c) {
             for (Camera* cam : {c.parent, c.child, c.second, c.secondToo, c.late})
                 cam->enabled = false;
         },
         nullptr},
    };
    for (const Case& k : cases) {
        Cameras c;
        k.apply(c);
        Camera* walked = nullptr;
        for (Camera* cam : c.world.FindAll<Camera>())
            if (cam->enabled && !walked) walked = cam;
        Camera* expected = k.main ? c.*k.main : nullptr;
        EXPECT_EQ(Camera::Main(c.world), expected) << k.change;
        EXPECT_EQ(walked, expected) << k.change << ": the walk of the tree disagrees";
        EXPECT_EQ(Camera::Main(c.other), c.elsewhere) << k.change;
    }
    Cameras c;
    c.world.Destroy(c.Named("Parent"));
    c.world.Frame(1.0f / 60);
    EXPECT_EQ(Camera::Main(c.world), c.second) << "removed with its child";
}

TEST(ShelfPacker, FillsRowsAndRefusesWhatDoesNotFit) {
    ShelfPacker packer(100);
    int x = -1, y = -1;
    ASSERT_TRUE(packer.Pack(60, 30, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(packer.Pack(40, 10, x, y));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(packer.Pack(50, 50, x, y));  // next row, below the tallest
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 30);
    EXPECT_FALSE(packer.Pack(101, 1, x, y));
    EXPECT_FALSE(packer.Pack(0, 5, x, y));
    // Beside the 50 x 50 block only 50 columns are free, and the next row would start at 80.
    EXPECT_FALSE(packer.Pack(60, 30, x, y)) << "only 20 rows are left below";
    EXPECT_TRUE(packer.Pack(50, 20, x, y));
    EXPECT_EQ(x, 50);
}

TEST(ShelfPacker, GrowsWithoutMovingWhatItHolds) {
    ShelfPacker packer(64, 32);
    int x = -1, y = -1;
    ASSERT_TRUE(packer.Pack(40, 30, x, y));
    EXPECT_FALSE(packer.Pack(40, 30, x, y)) << "neither beside nor below";
    packer.Grow(128, 32);
    EXPECT_EQ(packer.width(), 128);
    ASSERT_TRUE(packer.Pack(40, 30, x, y)) << "the row goes on into the new width";
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 0);
    // The row is filled up to 80, and 80 + 60 is past 128; a new row at 30 would need 40 rows of
    // the 32.
    EXPECT_FALSE(packer.Pack(60, 10, x, y));
    // Each side grows on its own: the width stays at 128 though 64 is asked, and the height goes
    // to 64.
    packer.Grow(64, 64);  // never smaller
    EXPECT_EQ(packer.width(), 128);
    EXPECT_EQ(packer.height(), 64);
    ASSERT_TRUE(packer.Pack(60, 10, x, y)) << "a new row below, in the new height";
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 30);
}

TEST(Utf8, DecodesCodePointsAndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\x81\xC5\xA1", {0xC1, 0x161}},  // Áš
        {"\xE2\x82\xAC", {0x20AC}},           // €
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},        // cut short
        {"\x80x", {0xFFFD, 'x'}},  // a stray continuation byte
        {"\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.expected) << testing::PrintToString(c.text);
    }
}

// A missing file gives an empty string, which the font tests take as a font that is not installed.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FontAtlas, LaysOutLinesAroundTheAnchor) {
    std::string ttf = ReadFile(DefaultFontPath());
    if (ttf.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    FontAtlas font;
    std::string error;
    ASSERT_TRUE(font.Build(ttf, error)) << error;
    EXPECT_EQ(font.image().width, 1024);
    ASSERT_NE(font.Find(0x17E), nullptr) << "ž";
    EXPECT_EQ(font.Find(0x4E00), nullptr) << "no CJK in the atlas";

    // Left, right, bottom and top over all quads; the start values lie far beyond the quads laid
    // out here, so the first one replaces them.
    auto extent = [](const std::vector<GlyphQuad>& q) {
        float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
        for (auto& g : q) {
            lo = std::min(lo, g.min.x);
            hi = std::max(hi, g.max.x);
            bottom = std::min(bottom, g.min.y);
            top = std::max(top, g.max.y);
        }
        return std::array<float, 4>{lo, hi, bottom, top};
    };
    std::vector<GlyphQuad> quads;
    font.Layout("Hello", 1, TextAnchor::Left, quads);
    ASSERT_EQ(quads.size(), 5u);
    auto left = extent(quads);
    EXPECT_NEAR(left[0], 0, 0.15f);
    EXPECT_GT(left[1], 2);
    EXPECT_LT(left[3], 0.5f);
    EXPECT_GT(left[2], -0.5f) << "one line is centred vertically on the anchor";
    font.Layout("Hello", 1, TextAnchor::Right, quads);
    EXPECT_NEAR(extent(quads)[1], 0, 0.15f);
    font.Layout("Hello", 1, TextAnchor::Center, quads);
    auto centre = extent(quads);
    EXPECT_NEAR(centre[0] + centre[1], 0, 0.15f);
    font.Layout("Hello", 2, TextAnchor::Center, quads);
    EXPECT_NEAR(extent(quads)[1] - extent(quads)[0], (centre[1] - centre[0]) * 2, 1e-3f);

    font.Layout("ab\ncd", 1, TextAnchor::Left, quads);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_NEAR(quads[0].min.y - quads[2].min.y, 1, 0.2f) << "the second line is one line lower";
    // Five characters, but the spaces make no quads: a and two question marks remain.
    font.Layout("a \xE4\xB8\x80 \xFF", 1, TextAnchor::Left, quads);
    EXPECT_EQ(quads.size(), 3u) << "unknown and broken characters show as '?'";
    // The vector still holds the last three quads, so Layout must empty it before it writes.
    font.Layout("", 1, TextAnchor::Left, quads);
    EXPECT_TRUE(quads.empty());
    font.Layout("x", -1, TextAnchor::Left, quads);
    EXPECT_TRUE(quads.empty());
}

// Drawn range by range as texts need them, the atlas ends up the one Build
// makes at once: every glyph in its place, the picture the same to the byte.
TEST(FontAtlas, RangesDrawnWhenNeededEndAsTheWholeAtlas) {
    std::string ttf = ReadFile(DefaultFontPath());
    if (ttf.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::string error;
    FontAtlas whole;
    ASSERT_TRUE(whole.Build(ttf, error)) << error;
    FontAtlas lazy;
    ASSERT_TRUE(lazy.Prepare(ttf, error)) << error;
    EXPECT_EQ(lazy.image().width, whole.image().width);
    EXPECT_EQ(lazy.image().height, whole.image().height) << "the picture's size is known at once";
    ASSERT_NE(lazy.Find('a'), nullptr);
    EXPECT_EQ(lazy.Find(0x17E), nullptr) << "ž waits for a text that needs it";

    std::vector<GlyphQuad> quads;
    EXPECT_FALSE(lazy.Bake("Kiboo")) << "ASCII is drawn";
    EXPECT_TRUE(lazy.Bake("žába"));  // Latin Extended-A, and á of Latin-1
    ASSERT_NE(lazy.Find(0x17E), nullptr);
    ASSERT_NE(lazy.Find(0xE1), nullptr);
    EXPECT_EQ(lazy.Find(0x2022), nullptr) << "a range no text needed stays undrawn";
    EXPECT_FALSE(lazy.Bake("žába")) << "nothing new";
    EXPECT_FALSE(lazy.Bake("\xE4\xB8\x80")) << "a code point of no range draws nothing";
    lazy.ReleaseImage();
    EXPECT_TRUE(lazy.Bake("\xE2\x80\xA2 \xEF\xBF\xBD"))
        << "the bullet and U+FFFD, after the picture was let go";
    EXPECT_EQ(lazy.image().height, whole.image().height) << "made again in full";
    lazy.BakeAll();
    EXPECT_EQ(lazy.image().pixels, whole.image().pixels);
    for (uint32_t cp = 32; cp < 0x180; ++cp) {
        const Glyph* a = lazy.Find(cp);
        const Glyph* b = whole.Find(cp);
        ASSERT_EQ(a == nullptr, b == nullptr) << cp;
        if (a) {
            EXPECT_EQ(std::memcmp(a, b, sizeof(Glyph)), 0) << cp;
        }
    }
    EXPECT_FALSE(lazy.Bake("ž")) << "all drawn";
}

TEST(FontAtlas, RefusesBytesThatAreNotAFont) {
    for (std::string bytes :
         {std::string(), std::string("hello"), std::string(64, '\0'),
          std::string("\x00\x01\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff", 12)}) {
        FontAtlas font;
        std::string error;
        EXPECT_FALSE(font.Build(bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Image, RoundTripsThroughPng) {
    Image ramp = RenderTest::Ramp(7, 5, 200, 100, 50);
    std::string png = EncodePng(ramp);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png.substr(1, 3), "PNG");
    Image back;
    std::string error;
    ASSERT_TRUE(DecodeImage(png, back, error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.pixels, ramp.pixels);
    EXPECT_EQ(CountDifferentPixels(back, ramp, 0), 0);
    back.At(3, 2)[1] += 10;
    EXPECT_EQ(CountDifferentPixels(back, ramp, 9), 1);
    EXPECT_EQ(CountDifferentPixels(back, ramp, 10), 0);
    EXPECT_EQ(CountDifferentPixels(back, RenderTest::Ramp(5, 7, 0, 0, 0), 255), 35)
        << "sizes differ";
    EXPECT_TRUE(EncodePng(Image{}).empty());
}

TEST(Image, RefusesWhatIsNotAPictureOrTooLarge) {
    std::string png = EncodePng(RenderTest::Ramp(4, 4, 1, 2, 3));
    // The header claims 100000 x 4 pixels; the data cannot back it.
    std::string huge = png;
    huge[16] = 0, huge[17] = 1, huge[18] = static_cast<char>(0x86),
    huge[19] = static_cast<char>(0xA0);
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"", "the file is empty"},
        {"plain words, not a picture", "not a picture"},
        {huge, "the picture is 100000 x 4 pixels; at most 4096 on a side"},
        {png.substr(0, png.size() / 2), "cannot decode the picture"},
    };
    for (const Case& c : cases) {
        Image out;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes, out, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
