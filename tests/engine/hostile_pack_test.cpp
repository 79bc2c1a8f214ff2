// Content packs made to hurt: templates that multiply, values nested deeper
// than any stack, files too large to read, paths and links out of the pack,
// named pipes. Each gives one clear warning (or, for a scene, an error) and
// the rest goes on, in bounded time and memory. The small packs are in
// tests/engine/hostile/; what is large, deep, a pipe or a link is made here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/visual.h"
#include "engine/core/world.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(__FILE__).parent_path() / "hostile";

// A scratch folder of this test process, removed at the end.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name)
        : dir(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    fs::path Write(const std::string& path, const std::string& text) const {
        fs::path full = dir / path;
        fs::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
        return full;
    }
};

int CountObjects(const Scene& scene) {
    int count = 0;
    std::vector<const Object*> open;
    for (auto& root : scene.roots()) open.push_back(root.get());
    while (!open.empty()) {
        const Object* o = open.back();
        open.pop_back();
        ++count;
        for (auto& child : o->children()) open.push_back(child.get());
    }
    return count;
}

std::string Nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string out;
    out.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) out += open;
    out += inner;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
}

// Each of `refused` is refused its load (its file is broken), and "Start" then loads.
void LoadStartAfterRefusing(World& world, std::initializer_list<const char*> refused) {
    for (const char* name : refused) EXPECT_FALSE(world.LoadScene(name)) << name;
    ASSERT_TRUE(world.LoadScene("Start"));
    world.Frame(1.0f / 60);
}

}  // namespace

// A template that uses itself, or templates that each use the next ten times,
// would build objects without end (the first doubles at every level, the
// second makes ten thousand million). The build is cut, once, naming the template.
TEST(HostilePackTest, TemplatesThatMultiplyAreCutWithOneWarningNamingThem) {
    const std::string big = R"({"name": "Big", "components": [{"type": "TextMesh", "text": ")" +
                            std::string(3000, 'x') + R"("}]})";
    const int bigUses = static_cast<int>(kMaxBuildTemplateBytes / big.size());
    std::string uses = R"({"objects": [)";
    for (int i = 0; i < 400; ++i) uses += std::string(i ? ", " : "") + R"({"template": "Big"})";
    uses += "]}";
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Content>()> open;
        std::vector<std::string> warnings;
        int objects;  // what the scene "Start" holds afterwards
    };
    const Case cases[] = {
        {"a template that lists itself twice",
         [] { return Content::Open((kFixtures / "template_cycle").string()); },
         {"templates/Twice.json: object 'Twice/Left', field 'template': the template 'Twice' "
          "contains itself "
          "('Twice' > 'Twice'); the object is built without it"},
         3},
        {"ten templates of ten children each",
         [] { return Content::Open((kFixtures / "template_fanout").string()); },
         {"templates/Level9.json: object 'L0/L1/L2/L3/L4/L5/L6/L7/L8/L9/Object': the scene 'Start' "
          "builds more "
          "than 10000 objects (here in 'Level0' > 'Level1' > 'Level2' > 'Level3' > 'Level4' > "
          "'Level5' > "
          "'Level6' > 'Level7' > 'Level8' > 'Level9'); the rest are left out"},
         kMaxBuildObjects},
        {"a large template used hundreds of times",
         [&] {
             MemorySource files;
             files.Add("build.json", R"({"scenes": ["Start"]})");
             files.Add("scenes/Start.json", uses);
             files.Add("templates/Big.json", big);
             return Content::FromMemory(std::move(files));
         },
         {"scenes/Start.json: object 'Object', field 'template': the scene 'Start' reads more than "
          "1048576 bytes "
          "of templates, each use counted (the template 'Big' has " +
          std::to_string(big.size()) + "); the rest are left out"},
         bigUses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto content = c.open();
        ASSERT_TRUE(content);
        World world(content.get());
        std::vector<std::string> warnings;
        {
            LogCapture log;
            LoadStartAfterRefusing(world, {});
            warnings = log.Warnings();
            EXPECT_TRUE(log.Has("Scene 'Start' loaded"));
        }
        EXPECT_EQ(warnings, c.warnings);
        ASSERT_NE(world.FindScene("Start"), nullptr);
        EXPECT_EQ(CountObjects(*world.FindScene("Start")), c.objects);
    }

    // Made in play (as the inventory makes its items), the template is cut as well.
    auto content = Content::Open((kFixtures / "template_cycle").string());
    World world(content.get());
    Object& parent = world.CreateScene("Code").CreateObject("Parent");
    LogCapture log;
    Object* made = world.Instantiate("Twice", parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->children().size(), 2u);
    EXPECT_EQ(
        log.Warnings(),
        std::vector<std::string>{
            "templates/Twice.json: object 'Parent/Twice/Left', field 'template': the template "
            "'Twice' contains itself ('Twice' > 'Twice'); the object is built without it"});
}

// A value nested a hundred thousand deep overflowed the stack of whatever
// printed it for a warning. Files nesting deeper than the limit are refused
// when read, and a warning shows the first characters of a value, however
// large or deep, without walking all of it.
TEST(HostilePackTest, DeepValuesAreRefusedWhenReadAndShownInShort) {
    Json deepArray = Json::array();
    Json deepObject = Json::object();
    for (int i = 0; i < 100000; ++i) {
        deepArray = Json::array({std::move(deepArray)});
        deepObject = Json::object({{"a", std::move(deepObject)}});
    }
    EXPECT_EQ(JsonText(deepArray), std::string(37, '[') + "...");
    EXPECT_EQ(JsonText(deepObject), R"({"a":{"a":{"a":{"a":{"a":{"a":{"a":{"...)");
    EXPECT_EQ(JsonText(Json(std::string(1 << 20, 'x'))), "\"" + std::string(36, 'x') + "...");
    EXPECT_EQ(JsonText(Json::array({1, "two", Json::object({{"three", 3}})})),
              R"([1,"two",{"three":3}])");

    const int deep = 100000;
    MemorySource files;
    files.Add("build.json", R"({"scenes": ["Start", "Order"]})");
    files.Add("scenes/Start.json", R"({"objects": [{"name": "Picture", "components": [
        {"type": "SpriteRenderer", "sprite": "Deep"}]}]})");
    files.Add(
        "scenes/Order.json", R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer",
        "sortingOrder": )" + Nested(deep, "[", "", "]") +
                                 "}]}]}");
    files.Add("assets/Deep.json",
              R"({"type": "Sprite", "pivot": )" + Nested(deep, R"({"a": )", "0", "}") + "}");
    // At the limit a file is read; one level more and it is not.
    files.Add("assets/Edge.json", Nested(kMaxJsonDepth, "[", "", "]"));
    files.Add("assets/Over.json", Nested(kMaxJsonDepth + 1, "[", "", "]"));
    auto content = Content::FromMemory(std::move(files));
    ASSERT_TRUE(content);
    World world(content.get());
    LogCapture log;
    LoadStartAfterRefusing(world, {"Order"});
    content->assets().LoadAll();
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"scenes/Order.json: arrays and objects nest more than 256 "
                                       "deep; the scene 'Order' cannot be loaded"});
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "assets/Deep.json: arrays and objects nest more than 256 deep",
                  "assets/Edge.json: asset 'Edge': expected an object with a \"type\"",
                  "assets/Over.json: arrays and objects nest more than 256 deep",
              }));
    EXPECT_NE(world.FindScene("Start"), nullptr);
}

// A text costs memory per character when drawn (64 MB of text took 13.7 GB),
// and a file was read whole before anything looked at its size (1.5 GiB for
// a picture it then refused). Files are measured first, texts when read.
TEST(HostilePackTest, OversizeFilesAndTextsAreRefusedBeforeTheyAreRead) {
    Scratch pack("hostile_sizes");
    pack.Write("build.json", R"({"scenes": ["Start", "Huge"]})");
    pack.Write("scenes/Start.json", R"({"objects": [{"name": "Sign", "components": [
        {"type": "TextMesh", "text": ")" +
                                        std::string(kMaxTextBytes + 1, 'a') + R"("},
        {"type": "TextMesh", "text": ")" +
                                        std::string(kMaxTextBytes, 'b') + R"("}]}]})");
    // Sparse: they take no room on the disk, and must never be read.
    struct Sized {
        std::string path;
        uint64_t size;
        size_t limit;  // 0: within its limit, read
    };
    const Sized sized[] = {
        {"media/pictures/big.png", uint64_t{3} << 29, kMaxMediaFileBytes},  // 1.5 GiB
        {"media/sounds/edge.wav", kMaxMediaFileBytes + 1, kMaxMediaFileBytes},
        {"media/sounds/fits.wav", kMaxMediaFileBytes, 0},
        {"scenes/Huge.json", kMaxJsonFileBytes + 1, kMaxJsonFileBytes},
        {"assets/Fits.json", kMaxJsonFileBytes, 0},
    };
    for (const Sized& s : sized) fs::resize_file(pack.Write(s.path, ""), s.size);

    DirectorySource source(pack.dir.string());
    for (const Sized& s : sized) {
        SCOPED_TRACE(s.path);
        std::string why;
        auto bytes = source.Read(s.path, why);
        if (s.limit) {
            EXPECT_FALSE(bytes);
            EXPECT_EQ(why, "the file has " + std::to_string(s.size) + " bytes; at most " +
                               std::to_string(s.limit) + " are read");
        } else {
            ASSERT_TRUE(bytes) << why;
            EXPECT_EQ(bytes->size(), s.size);
        }
    }

    auto content = Content::Open(pack.dir.string());
    ASSERT_TRUE(content);
    World world(content.get());
    LogCapture log;
    LoadStartAfterRefusing(world, {"Huge"});
    auto* clip = content->assets().Get<AudioClip>("edge");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->pcm(), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{
                  "scenes/Huge.json: the file has 1048577 bytes; at most 1048576 are read; the "
                  "scene 'Huge' cannot be loaded"});
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                  "scenes/Start.json: object 'Sign', component TextMesh, field "
                                  "'text': expected a text of at most "
                                  "4096 bytes, found one of 4097",
                                  "media/sounds/edge.wav: the audio clip cannot be read (the file "
                                  "has 16777217 bytes; at most "
                                  "16777216 are read)",
                              }));
    auto texts = world.FindScene("Start")->FindPath("Sign")->GetComponentsInChildren<TextMesh>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, TextMesh().text) << "a text too long keeps the default";
    EXPECT_EQ(texts[1]->text, std::string(kMaxTextBytes, 'b'));
}

// Scene and template names with "..", and links in the pack to files outside
// it, read files outside the pack (a link to the system's password file was
// read whole as a picture). Every path resolves inside the pack or is refused;
// a link that stays inside the pack is followed.
TEST(HostilePackTest, NothingIsReadFromOutsideThePack) {
    Scratch scratch("hostile_paths");
    scratch.Write("outside.png", "outside");
    scratch.Write("elsewhere/far.png", "far");
    fs::path pack = scratch.dir / "pack";
    scratch.Write("pack/media/inside.png", "inside");
    fs::create_symlink("inside.png", pack / "media" / "link-in.png");
    fs::create_symlink("../../outside.png", pack / "media" / "link-out.png");
    fs::create_symlink(scratch.dir / "outside.png", pack / "media" / "link-absolute.png");
    fs::create_symlink("/etc/passwd", pack / "media" / "passwd.png");
    fs::create_symlink("../../elsewhere", pack / "media" / "linked-folder");
    fs::create_symlink("../pack/media", scratch.dir / "elsewhere" / "back");
    fs::create_symlink("loop.png", pack / "media" / "loop.png");

    const std::string kOutsideText = "not a path inside the content folder";
    const std::string kOutsideLink = "a symbolic link to outside the content folder";
    struct Case {
        std::string path;
        std::string bytes;  // empty: refused
        std::string why;
    };
    const Case cases[] = {
        {"media/inside.png", "inside", ""},
        {"media/link-in.png", "inside", ""},
        {"media/../media/inside.png", "", kOutsideText},
        {"../outside.png", "", kOutsideText},
        {"media/../../outside.png", "", kOutsideText},
        {"/etc/passwd", "", kOutsideText},
        {std::string("media/inside.png\0/../../outside.png", 35), "", kOutsideText},
        {"media/link-out.png", "", kOutsideLink},
        {"media/link-absolute.png", "", kOutsideLink},
        {"media/passwd.png", "", kOutsideLink},
        {"media/linked-folder/far.png", "", kOutsideLink},
        {"media/linked-folder/back/inside.png", "inside", ""},
        {"media/loop.png", "", "file not found"},
        {"media/none.png", "", "file not found"},
    };
    DirectorySource source(pack.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        auto bytes = source.Read(c.path, why);
        EXPECT_EQ(bytes.value_or(""), c.bytes);
        EXPECT_EQ(why, c.why);
    }
    // The same through a path that names the pack by a link of its own.
    fs::create_symlink("pack", scratch.dir / "pack-link");
    EXPECT_EQ(DirectorySource((scratch.dir / "pack-link").string()).Read("media/link-in.png"),
              "inside");
    EXPECT_FALSE(DirectorySource((scratch.dir / "pack-link").string()).Read("media/link-out.png"));

    // Names in the pack's own files that climb out of it.
    auto content = Content::Open((kFixtures / "outside_paths").string());
    ASSERT_TRUE(content);
    World world(content.get());
    LogCapture log;
    LoadStartAfterRefusing(world, {"../../secret"});
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"scenes/../../secret.json: " + kOutsideText +
                                       "; the scene '../../secret' cannot be loaded"});
    EXPECT_EQ(
        log.Warnings(),
        std::vector<std::string>{"scenes/Start.json: object 'Room', field 'template': cannot "
                                 "read the template '../../secret' (templates/../../secret.json: " +
                                 kOutsideText + ")"});
    EXPECT_EQ(world.FindScene("Start")->FindPath("Room/Secret"), nullptr);
}

// Opening a named pipe waits for a writer: a pipe in place of a scene hung the
// check for ever. Only regular files are opened.
TEST(HostilePackTest, NamedPipesAndFoldersAreNotOpened) {
    Scratch pack("hostile_pipes");
    pack.Write("build.json", R"({"scenes": ["Start", "Pipe", "Folder"]})");
    pack.Write("scenes/Start.json", R"({"objects": [{"name": "Room", "template": "Pipe"}]})");
    for (const char* pipe :
         {"scenes/Pipe.json", "templates/Pipe.json", "assets/Pipe.json", "media/pipe.wav"}) {
        fs::create_directories((pack.dir / pipe).parent_path());
        ASSERT_EQ(::mkfifo((pack.dir / pipe).c_str(), 0600), 0) << pipe;
    }
    fs::create_directories(pack.dir / "scenes" / "Folder.json");

    auto content = Content::Open(pack.dir.string());
    ASSERT_TRUE(content);
    World world(content.get());
    LogCapture log;
    LoadStartAfterRefusing(world, {"Pipe", "Folder"});
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "scenes/Pipe.json: not a regular file; the scene 'Pipe' cannot be loaded",
                  "scenes/Folder.json: not a regular file; the scene 'Folder' cannot be loaded",
              }));
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "scenes/Start.json: object 'Room', field 'template': cannot read the template "
                  "'Pipe' (templates/Pipe.json: not a regular file)"});
    EXPECT_FALSE(content->assets().Knows("Pipe")) << "the listing holds regular files only";
    EXPECT_FALSE(content->assets().Knows("pipe"));
}
