#include "engine/core/content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/registry.h"
#include "engine/core/visual.h"
#include "engine/core/world.h"

using namespace Engine;

namespace {

class Item : public Asset {
  public:
    static constexpr std::string_view kTypeName = "Test.Item";
    std::string name;
    const Item* accept = nullptr;
    // The default differs from the 2 that Pack writes for Key, so a test can tell a value that was
    // read from one left alone.
    int weight = 1;
    template <typename F>
    static void Fields(F& f) {
        f("name", &Item::name);
        f("accept", &Item::accept);
        f("weight", &Item::weight);
    }
};

class Other : public Asset {
  public:
    static constexpr std::string_view kTypeName = "Test.Other";
    std::string name;
    template <typename F>
    static void Fields(F& f) {
        f("name", &Other::name);
    }
};

// A plain struct, neither asset nor component and not registered; its Fields function is what lets
// it be read as an array element. Problems inside it are reported with index and member, as in
// 'pairs[1].a'.
struct Pair {
    int a = 0;
    std::string b;
    template <typename F>
    static void Fields(F& f) {
        f("a", &Pair::a);
        f("b", &Pair::b);
    }
};

// One field of each kind the content format knows.
class Holder : public Component {
  public:
    static constexpr std::string_view kTypeName = "Test.Holder";
    // The defaults from here on are part of the tests: the registry test expects 3, "none", Left
    // and [1, 2], while ReadsEveryKindOfField writes other values so that a skipped field shows
    // up.
    int count = 3;
    float speed = 0.5f;
    bool flag = true;
    std::string label = "none";
    TextAnchor anchor = TextAnchor::Left;
    Vector2 where{1, 2};
    // Null until a file names an asset; the registry gives this default as a JSON null.
    const Item* item = nullptr;
    std::vector<const Item*> items;
    std::vector<Pair> pairs;
    // Both references are written in JSON as object paths. This one yields the object itself,
    // while peer yields the Holder found on the object at its path.
    Ref<Object> target;
    Ref<Holder> peer;
    template <typename F>
    static void Fields(F& f) {
        f("count", &Holder::count);
        f("speed", &Holder::speed);
        f("flag", &Holder::flag);
        f("label", &Holder::label);
        f("anchor", &Holder::anchor);
        f("where", &Holder::where);
        f("item", &Holder::item);
        f("items", &Holder::items);
        f("pairs", &Holder::pairs);
        f("target", &Holder::target);
        f("peer", &Holder::peer);
    }
};

// Two components of one short name, in different modules.
struct PartA : Component {
    // The last part, "Part", is the same as PartB's, so the short name alone is ambiguous and
    // content has to write "Test.A.Part" or "Test.B.Part".
    static constexpr std::string_view kTypeName = "Test.A.Part";
};
struct PartB : Component {
    static constexpr std::string_view kTypeName = "Test.B.Part";
};

// Registers the sample types on the first call only: the static's initializer runs once per
// process, so each test can call this without caring which test ran first.
void RegisterOnce() {
    static bool done = [] {
        Registry::Instance().Register<PartA>();
        Registry::Instance().Register<PartB>();
        Registry::Instance().Register<Item>();
        Registry::Instance().Register<Other>();
        Registry::Instance().Register<Holder>();
        return true;
    }();
    (void)done;
}

// A scene "S" whose object "Root/Child" holds the given component list.
MemorySource Pack(const std::string& components) {
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["S"]})");
    files.Add("assets/Key.json",
              R"({"type": "Item", "name": "Key", "accept": "Key", "weight": 2})");
    files.Add("assets/Lock.json", R"({"type": "Other", "name": "Lock"})");
    files.Add("scenes/S.json", R"({"objects": [{"name": "Root", "children": [
        {"name": "Child", "components": )" +
                                   components + R"(}]}]})");
    return files;
}

// Keeps a loaded project alive while a test looks into it. Members are destroyed in reverse order,
// so the world goes before the content it was given a pointer to; holder is borrowed from the
// world and must not outlive it.
struct Loaded {
    std::unique_ptr<Content> content;
    std::unique_ptr<World> world;
    Holder* holder = nullptr;
};

// Takes a project from files to a running scene and finds its Holder. A failure leaves holder null
// instead of failing the test here, so callers assert on it before use.
Loaded LoadPack(MemorySource files) {
    RegisterOnce();
    Loaded l;
    l.content = Content::FromMemory(std::move(files));
    // Without content there is nothing to build a world from; world and holder both stay null.
    if (!l.content) return l;
    l.world = std::make_unique<World>(l.content.get());
    l.world->LoadScene("S");
    // One frame is run between the request and the search, as the scene's objects are looked up
    // only afterwards.
    l.world->Frame(1.0f / 60);
    l.holder = l.world->FindFirst<Holder>();
    return l;
}

TEST(ContentTest, ReadsEveryKindOfField) {
    // The capture has to exist before LoadPack, since the warnings of interest are written during
    // the load.
    LogCapture log;
    auto l = LoadPack(Pack(R"([{"type": "Holder", "count": 7, "speed": 1.25, "flag": false,
        "label": "hi", "anchor": "Right", "where": [3, -4], "item": "Key", "items": ["Key", null],
        "pairs": [{"a": 1, "b": "x"}], "target": "Root", "peer": "Root/Child"}])"));
    ASSERT_NE(l.holder, nullptr);
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // warning, so index 0 exists.
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings()[0];
    EXPECT_EQ(l.holder->count, 7);
    // 1.25 has an exact binary form, so comparing the float with == is sound here.
    EXPECT_EQ(l.holder->speed, 1.25f);
    EXPECT_FALSE(l.holder->flag);
    EXPECT_EQ(l.holder->label, "hi");
    EXPECT_EQ(l.holder->anchor, TextAnchor::Right);
    EXPECT_EQ(l.holder->where, Vector2(3, -4));
    ASSERT_NE(l.holder->item, nullptr);
    EXPECT_EQ(l.holder->item->weight, 2);
    // Compares addresses: the self-reference must lead to the same object, not to a second copy of
    // Key.
    EXPECT_EQ(l.holder->item->accept, l.holder->item) << "an asset may refer to itself";
    // The null in the array keeps its place, giving two elements and not one. The size is asserted
    // first because the next line indexes the vector.
    ASSERT_EQ(l.holder->items.size(), 2u);
    EXPECT_EQ(l.holder->items[1], nullptr);
    ASSERT_EQ(l.holder->pairs.size(), 1u);
    EXPECT_EQ(l.holder->pairs[0].b, "x");
    // "Root" is a top-level object, so the reference must equal the address of the scene's first
    // root; "Root/Child" below leads back to the Holder being tested.
    EXPECT_EQ(l.holder->target.Get(), l.holder->object().scene()->roots()[0].get());
    EXPECT_EQ(l.holder->peer.Get(), l.holder);
    EXPECT_EQ(l.holder->item->TextForm(), "Key (Test.Item)");
}

// One faulty input and the complaint it must cause. The components text must also hold a Holder
// with the label "ok", because the loop uses that to see that loading went on past the fault.
struct BadCase {
    const char* what;
    std::string components;
    // Path and text of files added to those from Pack, for faults that lie in an asset file and
    // not in the scene.
    std::vector<std::pair<std::string, std::string>> extraFiles;
    std::string warning;  // the single expected warning, exactly
};

TEST(ContentTest, BadContentGivesOneWarningAndTheRestLoads) {
    // Start of the warnings about a field of the Holder. The cases where the component's type
    // cannot be settled do not use it: there the text names the slot, 'components[0]'.
    const std::string where = "scenes/S.json: object 'Root/Child', component Holder, ";
    // The bad value mostly stands before "label", so reading must continue after it. 4294967299 is
    // 2^32 + 3 and would wrap to 3 in 32 bits, which is also count's default, so only the warning
    // tells the two apart. Broken is named by two fields and must still be reported once.
    const std::vector<BadCase> cases = {
        {"unknown component",
         R"([{"type": "Nope"}, {"type": "Holder", "label": "ok"}])",
         {},
         "scenes/S.json: object 'Root/Child', field 'components[0]': unknown component 'Nope'"},
        {"short name two components share",
         R"([{"type": "Part"}, {"type": "Test.B.Part"}, {"type": "Holder", "label": "ok"}])",
         {},
         "scenes/S.json: object 'Root/Child', field 'components[0]': the component name 'Part' is "
         "shared by Test.A.Part, Test.B.Part: write the full name"},
        {"unknown field",
         R"([{"type": "Holder", "colour": 1, "label": "ok"}])",
         {},
         where + "field 'colour': unknown field of Holder"},
        {"wrong enumeration name",
         R"([{"type": "Holder", "anchor": "Middle", "label": "ok"}])",
         {},
         where + "field 'anchor': unknown TextAnchor value \"Middle\" (expected one of Center, "
                 "Left, Right)"},
        {"missing asset",
         R"([{"type": "Holder", "item": "Ghost", "label": "ok"}])",
         {},
         where + "field 'item': unknown asset 'Ghost'"},
        {"asset of another type",
         R"([{"type": "Holder", "item": "Lock", "label": "ok"}])",
         {},
         where + "field 'item': asset 'Lock' is of type Other, not Item"},
        {"missing object",
         R"([{"type": "Holder", "target": "Root/Nobody", "label": "ok"}])",
         {},
         where + "field 'target': no object at path 'Root/Nobody'"},
        {"wrong value type",
         R"([{"type": "Holder", "count": "three", "label": "ok"}])",
         {},
         where + "field 'count': expected a whole number, found \"three\""},
        {"whole number beyond its field's range",
         R"([{"type": "Holder", "count": 4294967299, "label": "ok"}])",
         {},
         where + "field 'count': expected a whole number from -2147483648 to 2147483647, found "
                 "4294967299"},
        {"number beyond a float's range",
         R"([{"type": "Holder", "speed": 1e39, "label": "ok"}])",
         {},
         where + "field 'speed': expected a number from -3.4e+38 to 3.4e+38, found 1e+39"},
        {"bad array element",
         R"([{"type": "Holder", "pairs": [{"a": 1}, {"a": "x"}], "label": "ok"}])",
         {},
         where + "field 'pairs[1].a': expected a whole number, found \"x\""},
        {"broken asset file, reported once",
         R"([{"type": "Holder", "item": "Broken", "items": ["Broken"], "label": "ok"}])",
         {{"assets/Broken.json", "{\"type\": \"Item\", "}},
         "assets/Broken.json: not valid JSON"},
        {"asset whose name field differs",
         R"([{"type": "Holder", "item": "Spare", "label": "ok"}])",
         {{"assets/Spare.json", R"({"type": "Item", "name": "Key"})"}},
         "assets/Spare.json: asset 'Spare', field 'name': its name field is 'Key'; it must equal "
         "the asset's own name 'Spare'"},
        {"unknown asset type",
         R"([{"type": "Holder", "item": "Odd", "label": "ok"}])",
         {{"assets/Odd.json", R"({"type": "Gizmo", "name": "Odd"})"}},
         "assets/Odd.json: asset 'Odd': unknown asset type 'Gizmo'"},
    };
    // Each case gets its own files, log and world, so a warning from one cannot be counted in the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource files = Pack(c.components);
        for (auto& [path, text] : c.extraFiles) files.Add(path, text);
        LogCapture log;
        auto l = LoadPack(std::move(files));
        // A failed assert leaves the whole test, so the cases after it are not run; the trace
        // above says which one it was.
        ASSERT_NE(l.holder, nullptr);
        EXPECT_EQ(l.holder->label, "ok") << "the rest of the component loads";
        // Comparing with a one-element list checks the text and also that no second warning was
        // logged.
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{c.warning});
    }
}

TEST(ContentTest, ASceneFileThatCannotBeBuiltFailsItsLoad) {
    RegisterOnce();
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["S", "T", "U", "V"]})");
    files.Add("scenes/S.json", R"({"objects": [{"name": )");  // cut in half
    files.Add("scenes/T.json", R"({"objects": [{"name": "Ok", "position": "left",
        "children": [7], "extra": 1}]})");
    files.Add("scenes/V.json", R"({"objects": 3})");  // U has no file at all
    LogCapture log;
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    World world(content.get());
    std::vector<std::shared_ptr<const SceneOperation>> ops;
    for (const char* name : {"S", "T", "U", "V"}) ops.push_back(world.LoadSceneAdditive(name));
    world.Frame(1.0f / 60);
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(ops[i]->scene);
        EXPECT_TRUE(ops[i]->done) << "a failed load ends too, so that nobody waits for ever";
        EXPECT_EQ(ops[i]->failed, i != 1);
        EXPECT_EQ(world.FindScene(ops[i]->scene) != nullptr, i == 1) << "no empty scene is left";
    }
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "scenes/S.json: not valid JSON; the scene 'S' cannot be loaded",
                  "scenes/U.json: file not found; the scene 'U' cannot be loaded",
                  "scenes/V.json: expected {\"objects\": [...]}; the scene 'V' cannot be loaded"}));
    // Problems inside a scene that builds are warnings; the rest of it loads.
    std::vector<std::string> expected{
        "scenes/T.json: object 'Ok', field 'extra': unknown member of an object",
        "scenes/T.json: object 'Ok', field 'position': expected [x, y] or [x, y, z], found "
        "\"left\"",
        "scenes/T.json: object 'Ok/Object': expected an object, found 7",
    };
    EXPECT_EQ(log.Warnings(), expected);
    EXPECT_NE(world.FindScene("T")->FindPath("Ok"), nullptr);
    std::vector<std::string> announced;
    for (auto& line : log.Texts(LogLevel::Info))
        if (line.find("loaded") != std::string::npos) announced.push_back(line);
    EXPECT_EQ(announced, std::vector<std::string>{"Scene 'T' loaded"}) << "only what loaded";
}

TEST(ContentTest, ASingleLoadOfABrokenSceneIsRefusedAndUnloadsNothing) {
    RegisterOnce();
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Good", "Bad"]})");
    files.Add("scenes/Good.json", R"({"objects": [{"name": "Here"}]})");
    files.Add("scenes/Bad.json", R"({"objects": [)");
    auto content = Content::FromMemory(std::move(files));
    World world(content.get());
    ASSERT_TRUE(world.LoadScene("Good"));
    world.Frame(1.0f / 60);
    LogCapture log;
    EXPECT_TRUE(world.CanLoadScene("Good"));
    EXPECT_FALSE(world.CanLoadScene("Nowhere")) << "not in the build: no error";
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(world.LoadScene("Bad"));
    world.Frame(1.0f / 60);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{
                  "scenes/Bad.json: not valid JSON; the scene 'Bad' cannot be loaded"});
    ASSERT_NE(world.FindScene("Good"), nullptr);
    EXPECT_NE(world.FindScene("Good")->FindPath("Here"), nullptr);
    EXPECT_EQ(world.FindScene("Bad"), nullptr);
}

// Reads one JSON value into a field of type T that starts at 7 (or [7, 7]) and
// gives the field's value afterwards as text, with the warnings.
template <typename T>
std::string ReadField(const std::string& json, std::vector<std::string>& warnings) {
    // The capture is local to each call, so the warnings handed back belong to this one value.
    LogCapture log;
    LoadContext ctx;
    // These three parts make up the start of the message: "assets/A.json: asset 'A', field 'n': ".
    ctx.file = "assets/A.json";
    ctx.where = "asset 'A'";
    ctx.field = "n";
    std::ostringstream text;
    // A Vector2 cannot start from a plain 7 or be printed with a unary plus, so it needs its own
    // branch; if constexpr keeps the unsuited branch from being compiled for a given T.
    if constexpr (std::is_same_v<T, Vector2>) {
        Vector2 v{7, 7};
        Codec<Vector2>::Read(Json::parse(json), v, ctx);
        text << v.x << "," << v.y;
    } else {
        // The 7 marks a field that was left alone. No case in the table below reads a 7
        // successfully, so the two outcomes cannot be confused.
        T v = 7;
        Codec<T>::Read(Json::parse(json), v, ctx);
        text << +v;  // small integer types print as numbers
    }
    warnings = log.Warnings();
    return text.str();
}

TEST(ContentTest, NumbersOutsideTheirFieldAreReportedAndKeepTheDefault) {
    using Reader = std::string (*)(const std::string&, std::vector<std::string>&);
    struct Case {
        const char* type;
        Reader read;
        std::string json;
        std::string value;    // the field afterwards
        std::string problem;  // the warning after "expected ", or "" for none
    };
    const std::string i32 = "a whole number from -2147483648 to 2147483647, found ";
    const std::string u32 = "a whole number from 0 to 4294967295, found ";
    const std::string i64 =
        "a whole number from -9223372036854775808 to 9223372036854775807, found ";
    const std::string u64 = "a whole number from 0 to 18446744073709551615, found ";
    const std::string f32 = "a number from -3.4e+38 to 3.4e+38, found ";
    const std::vector<Case> cases = {
        {"int32", ReadField<int32_t>, "2147483647", "2147483647", ""},
        {"int32", ReadField<int32_t>, "-2147483648", "-2147483648", ""},
        {"int32", ReadField<int32_t>, "2147483648", "7", i32 + "2147483648"},
        {"int32", ReadField<int32_t>, "-2147483649", "7", i32 + "-2147483649"},
        {"int32", ReadField<int32_t>, "4294967297", "7", i32 + "4294967297"},
        {"int32", ReadField<int32_t>, "3e9", "7", i32 + "3000000000.0"},
        {"int32", ReadField<int32_t>, "2.0", "2", ""},
        {"int32", ReadField<int32_t>, "1.5", "7", "a whole number, found 1.5"},
        {"uint32", ReadField<uint32_t>, "4294967295", "4294967295", ""},
        {"uint32", ReadField<uint32_t>, "4294967299", "7", u32 + "4294967299"},
        {"uint32", ReadField<uint32_t>, "-1", "7", u32 + "-1"},
        {"int64", ReadField<int64_t>, "9223372036854775807", "9223372036854775807", ""},
        {"int64", ReadField<int64_t>, "-9223372036854775808", "-9223372036854775808", ""},
        {"int64", ReadField<int64_t>, "9223372036854775808", "7", i64 + "9223372036854775808"},
        {"int64", ReadField<int64_t>, "1e19", "7", i64 + "1e+19"},
        {"uint64", ReadField<uint64_t>, "18446744073709551615", "18446744073709551615", ""},
        {"uint64", ReadField<uint64_t>, "18446744073709551616", "7",
         u64 + "1.8446744073709552e+19"},
        {"uint64", ReadField<uint64_t>, "-1", "7", u64 + "-1"},
        {"int16", ReadField<int16_t>, "40000", "7",
         "a whole number from -32768 to 32767, found 40000"},
        {"uint8", ReadField<uint8_t>, "255", "255", ""},
        {"uint8", ReadField<uint8_t>, "256", "7", "a whole number from 0 to 255, found 256"},
        {"float", ReadField<float>, "3e38", "3e+38", ""},
        {"float", ReadField<float>, "1e39", "7", f32 + "1e+39"},
        {"float", ReadField<float>, "-1e39", "7", f32 + "-1e+39"},
        {"double", ReadField<double>, "1e300", "1e+300", ""},
        {"Vector2", ReadField<Vector2>, "[1e39, 0]", "7,7",
         "[x, y] with numbers from -3.4e+38 to 3.4e+38, found [1e+39,0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.json);
        std::vector<std::string> warnings;
        EXPECT_EQ(c.read(c.json, warnings), c.value);
        std::vector<std::string> expected;
        if (!c.problem.empty())
            expected.push_back("assets/A.json: asset 'A', field 'n': expected " + c.problem);
        EXPECT_EQ(warnings, expected);
    }
}

// Four build lists that give no scene to start from: a missing file, broken JSON, an empty scene
// list and an array in place of the object.
TEST(ContentTest, UnusableBuildListIsAnError) {
    for (const char* build : {"", "{", "{\"scenes\": []}", "[1]"}) {
        SCOPED_TRACE(build);
        MemorySource files;
        // The empty string stands for no build.json at all; it is not added as an empty file.
        if (*build) files.Add("build.json", build);
        LogCapture log;
        EXPECT_FALSE(Content::FromMemory(std::move(files)));
        // Only the number of errors is fixed here, not their wording.
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    }
}

TEST(ContentTest, TemplateInstancesOverrideNameAndPlacement) {
    RegisterOnce();
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["S"]})");
    files.Add("templates/Lamp.json", R"({"name": "Lamp", "position": [1, 1],
        "components": [{"type": "Holder", "label": "lamp"}]})");
    files.Add("scenes/S.json",
              R"({"objects": [{"template": "Lamp", "name": "Left", "position": [-3, 0]},
        {"template": "Lamp"}]})");
    auto content = Content::FromMemory(std::move(files));
    World world(content.get());
    world.LoadScene("S");
    world.Frame(1.0f / 60);
    Scene* s = world.FindScene("S");
    ASSERT_EQ(s->roots().size(), 2u);
    EXPECT_EQ(s->roots()[0]->name, "Left");
    EXPECT_EQ(s->roots()[0]->transform.localPosition, Vector3(-3, 0, 0));
    EXPECT_EQ(s->roots()[1]->name, "Lamp");
    EXPECT_EQ(s->roots()[1]->GetComponent<Holder>()->label, "lamp");
}

TEST(ContentTest, TheRegistryListsFieldsWithTypesAndDefaults) {
    RegisterOnce();
    // Found by the short name, while the entry itself keeps the full one.
    const TypeInfo* info = Registry::Instance().Find("Holder");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->qualifiedName, "Test.Holder");
    ASSERT_NE(info->Field("anchor"), nullptr);
    EXPECT_EQ(info->Field("anchor")->typeName, "TextAnchor");
    EXPECT_EQ(info->Field("items")->typeName, "array of Test.Item");
    // Defaults come back in the form a file would use: the enumeration as its name, the vector as
    // an array.
    Json defaults = info->defaults();
    EXPECT_EQ(defaults["count"], 3);
    EXPECT_EQ(defaults["anchor"], "Left");
    EXPECT_EQ(defaults["where"], Json::array({1.0, 2.0}));
    EXPECT_TRUE(defaults["item"].is_null());
    std::string listing = Registry::Instance().Describe();
    EXPECT_NE(listing.find("  label: text = \"none\"\n"), std::string::npos);
}

// G has no layer and lands on Default, so it comes first although it is last in the tree. On Back,
// D goes before B and C with their order 5, and B and C tie and keep tree order. A on Front is
// last; E is inactive and F disabled, so neither appears.
TEST(ContentTest, TheDrawListSortsByLayerThenOrderThenTree) {
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["S"], "sortingLayers": ["Default", "Back", "Front"]})");
    files.Add("media/tree.png", "not decoded here");
    files.Add("scenes/S.json", R"({"objects": [
        {"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "tree", "sortingLayer": "Front"}]},
        {"name": "B", "components": [{"type": "SpriteRenderer", "sprite": "tree", "sortingLayer": "Back", "sortingOrder": 5}]},
        {"name": "C", "components": [{"type": "SpriteRenderer", "sprite": "tree", "sortingLayer": "Back", "sortingOrder": 5}]},
        {"name": "D", "components": [{"type": "TextMesh", "text": "hello", "sortingLayer": "Back"}]},
        {"name": "E", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "tree"}]},
        {"name": "F", "components": [{"type": "SpriteRenderer", "sprite": "tree", "enabled": false}]},
        {"name": "G", "components": [{"type": "SpriteRenderer", "color": [1, 0, 0, 0.5], "flipX": true, "sprite": "tree"}]}
    ]})");
    auto content = Content::FromMemory(std::move(files));
    World world(content.get());
    world.LoadScene("S");
    world.Frame(1.0f / 60);
    std::vector<std::string> order;
    for (auto& item : world.drawList()) order.push_back(item.object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"G", "D", "B", "C", "A"}));
    const DrawItem& g = world.drawList()[0];
    EXPECT_EQ(g.asset, "tree");
    EXPECT_EQ(g.color, Color(1, 0, 0, 0.5f));
    // flipX reaches the draw item as a negative x scale, not as a flag of its own.
    EXPECT_EQ(g.scale.x, -1) << "mirrored";
    EXPECT_EQ(world.drawList()[1].text, "hello");
}

}  // namespace

// A folder lists its files by their paths under the root, however the root is spelled.
TEST(ContentTest, AFolderListsItsFilesUnderTheRootHoweverTheRootIsWritten) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("content_list_" + std::to_string(::getpid()));
    fs::create_directories(root / "media" / "pictures");
    for (const char* file : {"media/a.png", "media/pictures/b.png", "build.json"})
        std::ofstream(root / file) << "x";
    fs::create_directories(root / "media" / "empty");
    const std::vector<std::string> expected{"media/a.png", "media/pictures/b.png"};
    for (const std::string& spelled :
         {root.string(), root.string() + "/", (root / "media" / "..").string()}) {
        DirectorySource source(spelled);
        EXPECT_EQ(source.List("media"), expected) << spelled;
        EXPECT_EQ(source.Read("media/pictures/b.png"), std::optional<std::string>("x")) << spelled;
    }
    EXPECT_TRUE(DirectorySource(root.string()).List("nothing").empty());
    fs::remove_all(root);
}
