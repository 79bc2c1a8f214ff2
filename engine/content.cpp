/*
 * Reads a game's files through a FileSource, from a directory or from memory, and builds scenes
 * and templates out of their JSON. Load comes first: it takes the scene and layer lists from
 * build.json and indexes the assets. Parse keeps each file's JSON or problem in parsed_, and
 * ParsedFile and SceneObjects decide how a problem is reported. BuildObject recurses through
 * templates, components and children, while work that must wait for the finished tree collects in
 * a fixup list. With level packs in use, PackHere tells whether a level's files have arrived and
 * drops results parsed too early.
 */
#include "engine/content.h"
#include "engine/visual.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace Engine {

namespace fs = std::filesystem;

// ---- file sources

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // The size, then one read: stream iterators and string streams copy a
    // byte (or a small block) at a time, which the browser build feels.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    // Filled only when every byte was read, so a failed seek or a short read gives nothing, while
    // an empty file gives an empty string.
    std::optional<std::string> out;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        std::string bytes(static_cast<size_t>(size), '\0');
        size_t got = size ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
        if (got == bytes.size()) out = std::move(bytes);
    }
    std::fclose(file);
    return out;
}

std::optional<std::string> DirectorySource::Read(std::string_view path) const {
    std::error_code ec;
    fs::path full = fs::path(root_) / fs::path(std::string(path));
    if (fs::is_directory(full, ec)) return std::nullopt;  // fopen opens directories on Linux
    return ReadWholeFile(full.string());
}

#ifdef __EMSCRIPTEN__
// The browser's files are in memory, a tree of script objects: walked there,
// it is a fraction of what directory iterators cost through the system calls.
// The files under `dir`, relative to `root`, one a line; their length
// in bytes is returned, and the text is kept for engine_listed_copy.
EM_JS(int, engine_list_files, (const char* root, const char* dir), {
    var base = UTF8ToString(root) + "/";
    var found = [];
    function walk(node, rel) {
        // rel is empty or ends in a slash, so nested names grow into paths such as
        // "assets/level2/a.json".
        Object.keys(node.contents).forEach(function (name) {
            var child = node.contents[name];
            if (FS.isDir(child.mode)) walk(child, rel + name + "/");
            else if (FS.isFile(child.mode)) found.push(rel + name);
        });
    }
    var start = UTF8ToString(dir);
    try {
        var node = FS.lookupPath(base + start).node;
        if (FS.isDir(node.mode) && node.contents) walk(node, start ? start + "/" : "");
    } catch (e) {
        // no such folder: nothing listed
    }
    Module.engineListed = new TextEncoder().encode(found.join("\n"));
    return Module.engineListed.length;
});
// Must follow its engine_list_files call directly: each listing replaces the kept text, and this
// copy lets it go.
EM_JS(void, engine_listed_copy, (char* out, int size), {
    HEAPU8.set(Module.engineListed.subarray(0, size), out);
    Module.engineListed = null;
});
#endif

std::vector<std::string> DirectorySource::List(std::string_view dir) const {
    std::vector<std::string> out;
#ifdef __EMSCRIPTEN__
    // The length counts encoded UTF-8 bytes rather than script characters, so the string is
    // exactly as large as what is copied into it.
    std::string text(static_cast<size_t>(engine_list_files(root_.c_str(), std::string(dir).c_str())), '\0');
    engine_listed_copy(text.data(), static_cast<int>(text.size()));
    for (size_t at = 0; at < text.size();) {
        // The last line has no newline, so the search result is capped at the text's end. For
        // "a\nbc" the pieces are 0 to 1 and 2 to 4, and then 5 ends the loop.
        size_t end = std::min(text.find('\n', at), text.size());
        out.emplace_back(text, at, end - at);
        at = end + 1;
    }
#else
    std::error_code ec;
    fs::path base = fs::path(root_) / fs::path(std::string(dir));
    if (!fs::is_directory(base, ec)) return out;
    // Paths under the root by their text: fs::relative resolves both paths on
    // the file system, a dozen calls a file.
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) out.push_back(it->path().lexically_relative(root_).generic_string());
#endif
    // Directory iterators and script objects promise no common order; sorting gives both builds
    // the same list.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> MemorySource::Read(std::string_view path) const {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> MemorySource::List(std::string_view dir) const {
    std::vector<std::string> out;
    // The slash keeps "assets" from also matching "assets2/a.json".
    std::string prefix = std::string(dir) + "/";
    for (auto& [path, text] : files_)
        if (path.compare(0, prefix.size(), prefix) == 0) out.push_back(path);
    return out;
}

// ---- content

Content::Content(std::unique_ptr<FileSource> files) : files_(std::move(files)), assets_(*this) {}

// Null when Load fails; it has logged the reason by then. FromMemory works the same way.
std::unique_ptr<Content> Content::Open(const std::string& directory) {
    auto content = std::make_unique<Content>(std::make_unique<DirectorySource>(directory));
    if (!content->Load()) return nullptr;
    return content;
}

std::unique_ptr<Content> Content::FromMemory(MemorySource files) {
    auto content = std::make_unique<Content>(std::make_unique<MemorySource>(std::move(files)));
    if (!content->Load()) return nullptr;
    return content;
}

bool Content::Load() {
    auto text = files_->Read("build.json");
    if (!text) {
        Log::Error("Content {0} has no build.json", files_->Describe());
        return false;
    }
    // The last argument turns exceptions off: bad text comes back as a discarded value, tested
    // next.
    Json build = Json::parse(*text, nullptr, false);
    if (build.is_discarded() || !build.is_object()) {
        Log::Error("{0}/build.json is not a JSON object", files_->Describe());
        return false;
    }
    LoadContext ctx;
    ctx.content = this;
    ctx.file = "build.json";
    buildScenes_.clear();
    auto scenes = build.find("scenes");
    if (scenes == build.end() || !scenes->is_array() || scenes->empty()) {
        Log::Error("{0}/build.json lists no scenes", files_->Describe());
        return false;
    }
    ctx.field = "scenes";
    Codec<std::vector<std::string>>::Read(*scenes, buildScenes_, ctx);
    // An empty name would ask for the file "scenes/.json".
    std::erase(buildScenes_, std::string());
    auto layers = build.find("sortingLayers");
    if (layers != build.end()) {
        ctx.field = "sortingLayers";
        Codec<std::vector<std::string>>::Read(*layers, sortingLayers_, ctx);
    }
    // Unknown members are only warned about, and the load goes on.
    for (auto it = build.begin(); it != build.end(); ++it)
        if (it.key() != "scenes" && it.key() != "sortingLayers") {
            ctx.field = it.key();
            ctx.Warn("unknown field");
        }
    // A repeated Load starts afresh: files are parsed again and packs have to be asked for again.
    parsed_.clear();
    arrived_.clear();
    assets_.Index(packs_ != nullptr);
    return true;
}

namespace {
// "N" of a level number at the start of `text` when N >= 2 (no leading zero),
// with what follows it; empty when there is none.
std::string_view LevelNumber(std::string_view text, std::string_view& rest) {
    // "12/a" gives "12" with "/a" as the rest. "1", "07" and a text without digits give nothing,
    // though the rest is set for them too.
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    std::string_view digits = text.substr(0, n);
    rest = text.substr(n);
    if (digits.empty() || digits[0] == '0' || digits == "1") return {};
    return digits;
}
}  // namespace

// "scenes/L12 Cave.json" is in "level12", "assets/level3/a.json" in "level3" and
// "media/audio/level2/a.ogg" in "level2". An empty result means the path belongs to no pack, as
// with level 1, and PackHere then answers true at once.
std::string Content::PackOf(std::string_view path) {
    std::string_view rest;
    if (path.starts_with("scenes/L")) {
        std::string_view n = LevelNumber(path.substr(8), rest);
        // A space has to follow the number, and no deeper folder may: "scenes/L2b.json" belongs to
        // no pack.
        if (!n.empty() && rest.starts_with(" ") && rest.find('/') == std::string_view::npos)
            return "level" + std::string(n);
        return {};
    }
    std::string_view dir;
    if (path.starts_with("assets/")) {
        dir = path.substr(7);
    } else if (path.starts_with("media/")) {
        // media/KIND/levelN/...
        std::string_view kind = path.substr(6);
        size_t slash = kind.find('/');
        if (slash == std::string_view::npos) return {};
        dir = kind.substr(slash + 1);
    } else {
        return {};
    }
    if (!dir.starts_with("level")) return {};
    std::string_view n = LevelNumber(dir.substr(5), rest);
    // The slash makes the number end the folder's name, so "level2b/" is not taken for level 2.
    if (n.empty() || !rest.starts_with("/")) return {};
    return "level" + std::string(n);
}

// Made to be called repeatedly: false means not yet, and the next call asks again, after a failure
// too. Once a pack is here, arrived_ answers without asking.
bool Content::PackHere(std::string_view pack) {
    if (!packs_ || pack.empty() || std::find(arrived_.begin(), arrived_.end(), pack) != arrived_.end())
        return true;
    PackStatus status = packs_->Ask(pack);
    switch (status.state) {
        case PackStatus::State::Here:
            arrived_.emplace_back(pack);
            // A file asked for before it was here must be read again.
            std::erase_if(parsed_, [&](const auto& entry) { return PackOf(entry.first) == pack; });
            // Comes after the stale results are dropped; a "file not found" kept from before the
            // arrival would otherwise still be what Parse returns.
            assets_.IndexPack(pack);
            Log::Info("Level pack '{0}' arrived", pack);
            return true;
        case PackStatus::State::Failed:
            Log::Warning("Level pack '{0}' could not be fetched ({1}); trying again", pack, status.problem);
            return false;
        case PackStatus::State::Coming: break;
    }
    return false;
}

bool Content::SceneHere(std::string_view scene) {
    return PackHere(PackOf("scenes/" + std::string(scene) + ".json"));
}

// The position in build.json's list, or -1 for a scene not listed there. Of equal names the first
// counts.
int Content::BuildIndex(std::string_view scene) const {
    for (size_t i = 0; i < buildScenes_.size(); ++i)
        if (buildScenes_[i] == scene) return static_cast<int>(i);
    return -1;
}

// With two layers listed and the UI layer not among them, the UI gets 2, above both. Any other
// unknown layer gets 0, the same as the first one listed.
int Content::SortingLayerIndex(std::string_view layer) const {
    for (size_t i = 0; i < sortingLayers_.size(); ++i)
        if (sortingLayers_[i] == layer) return static_cast<int>(i);
    // The UI draws above the game unless the build places its layer itself.
    if (layer == kUiSortingLayer) return static_cast<int>(sortingLayers_.size());
    return 0;
}

// Failures are kept as well as results, and nothing is logged here, so each caller can report in
// its own way. The reference points into parsed_: BuildObject goes on using JSON from it while
// nested templates add entries, so the container must keep its entries in place.
Content::Parsed& Content::Parse(const std::string& path) {
    auto it = parsed_.find(path);
    if (it == parsed_.end()) {
        Parsed parsed;
        auto text = files_->Read(path);
        if (!text) {
            parsed.problem = path + ": file not found";
        } else {
            Json json = Json::parse(*text, nullptr, false);
            if (json.is_discarded())
                parsed.problem = path + ": not valid JSON";
            else
                parsed.json = std::move(json);
        }
        it = parsed_.emplace(path, std::move(parsed)).first;
    }
    return it->second;
}

// The reported flag limits the warning to one per kept result, however many objects use the file;
// later calls return null silently.
const Json* Content::ParsedFile(const std::string& path) {
    Parsed& parsed = Parse(path);
    if (!parsed.json && !parsed.reported) {
        Log::Warning(std::string_view(parsed.problem));
        parsed.reported = true;
    }
    return parsed.json ? &*parsed.json : nullptr;
}

// A scene that cannot be built is an error each time it is asked for: the load
// fails, unlike a broken template or asset, which only leaves a piece out.
const Json* Content::SceneObjects(std::string_view name) {
    std::string path = "scenes/" + std::string(name) + ".json";
    Parsed& parsed = Parse(path);
    // Holds Parse's text if there is no JSON, and is replaced below if the JSON has the wrong
    // shape, so the error names the cause that applies.
    std::string problem = parsed.problem;
    const Json* objects = nullptr;
    if (parsed.json) {
        const Json& json = *parsed.json;
        auto found = json.is_object() ? json.find("objects") : json.end();
        if (json.is_object() && found != json.end() && found->is_array())
            objects = &*found;
        else
            problem = path + ": expected {\"objects\": [...]}";
    }
    if (!objects) Log::Error("{0}; the scene '{1}' cannot be loaded", problem, name);
    return objects;
}

// The same check that BuildScene starts with, including its error in the log. It does not look
// into the objects, so single ones may still be left out with a warning.
bool Content::CanBuildScene(std::string_view name) { return SceneObjects(name) != nullptr; }

// False comes only before anything is created, so a refused scene is left untouched.
bool Content::BuildScene(std::string_view name, Scene& scene) {
    const Json* objects = SceneObjects(name);
    if (!objects) return false;
    LoadContext ctx;
    ctx.content = this;
    ctx.file = "scenes/" + std::string(name) + ".json";
    // Every copy of ctx made further down shares this list through the pointer. It runs after the
    // last object is built, so a fixup can find objects that come later in the file. The list is
    // local and has to run before the return.
    std::vector<std::function<void()>> fixups;
    ctx.fixups = &fixups;
    for (auto& entry : *objects) BuildObject(entry, scene, nullptr, ctx, 0);
    // Paths in a scene are from the scene's roots ("Game/Inventory").
    for (auto& fix : fixups) fix();
    return true;
}

// The new object goes under parent, or to the top of the scene when parent is null. A missing or
// broken template gives null.
Object* Content::BuildTemplate(std::string_view name, Scene& scene, Object* parent) {
    std::string path = "templates/" + std::string(name) + ".json";
    const Json* json = ParsedFile(path);
    if (!json) return nullptr;
    LoadContext ctx;
    ctx.content = this;
    ctx.file = path;
    std::vector<std::function<void()>> fixups;
    ctx.fixups = &fixups;
    Object* o = BuildObject(*json, scene, parent, ctx, 0);
    for (auto& fix : fixups) fix();
    return o;
}

namespace {
constexpr int kMaxDepth = 64;  // deeper trees (or template cycles) are content errors
}

// Takes the object from the template, if one is named, or creates it, then applies this entry's
// members on top: position, rotation, scale and active replace the template's values where given,
// while components and children are added to the template's. Null comes only from an entry that is
// no JSON object or is nested too deeply.
Object* Content::BuildObject(const Json& json, Scene& scene, Object* parent, LoadContext& ctx,
                             int depth) {
    // A copy, so that the place names set for warnings do not leak into the caller's context.
    LoadContext local = ctx;
    std::string parentPath = parent ? parent->Path() : std::string();
    auto nameOf = [&](const Json& j) {
        auto n = j.is_object() ? j.find("name") : j.end();
        return n != j.end() && n->is_string() ? n->get<std::string>() : std::string("Object");
    };
    std::string name = nameOf(json);
    local.where = "object '" + (parentPath.empty() ? name : parentPath + "/" + name) + "'";
    local.field.clear();
    if (!json.is_object()) {
        local.Warn("expected an object, found " + JsonText(json));
        return nullptr;
    }
    // Steps into a template and steps to a child both add one. Depths 0 to 64 are built and 65 is
    // refused, which ends a template that contains itself.
    if (depth > kMaxDepth) {
        local.Warn("objects nest too deeply (a template that contains itself?)");
        return nullptr;
    }

    Object* object = nullptr;
    auto templ = json.find("template");
    if (templ != json.end()) {
        if (!templ->is_string()) {
            local.field = "template";
            local.Warn("expected a template name");
            local.field.clear();
        } else {
            std::string path = "templates/" + templ->get<std::string>() + ".json";
            // A name without a file is this object's problem; a broken file is the template's own.
            const Json* tj = nullptr;
            // Parse fails for a missing file and for a broken one alike; the second read tells
            // them apart. A file that can be read goes on to ParsedFile, which warns about its
            // contents.
            if (!Parse(path).json && !files_->Read(path)) {
                local.field = "template";
                local.Warn("unknown template '" + templ->get<std::string>() + "' (no file " + path + ")");
                local.field.clear();
            } else {
                tj = ParsedFile(path);
            }
            if (tj) {
                // Starts from ctx with the file switched, so warnings inside the template name the
                // template's file instead of this one.
                LoadContext inner = ctx;
                inner.file = path;
                object = BuildObject(*tj, scene, parent, inner, depth + 1);
            }
        }
    }
    // If the template gave nothing, a plain object takes its place, so the entry's own components
    // and children are still built.
    if (!object) object = parent ? &parent->CreateChild(name) : &scene.CreateObject(name);
    // A template's object keeps its own name unless this entry gives one; otherwise the fallback
    // "Object" would overwrite it.
    if (json.contains("name") || templ == json.end()) object->name = name;
    // An object with no root above it becomes the root for its components and children. As local
    // is a copy, siblings at the top each become their own.
    if (local.root == nullptr) local.root = object;

    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        local.field = key;
        if (key == "name" || key == "template" || key == "components" || key == "children") {
            if (key == "name" && !v.is_string()) local.Warn("expected a text");
        } else if (key == "active") {
            // Starts from the current state, so that SetActive merely repeats it if Read leaves
            // the variable alone.
            bool active = object->activeSelf();
            Codec<bool>::Read(v, active, local);
            object->SetActive(active);
        } else if (key == "position") {
            Codec<Vector3>::Read(v, object->transform.localPosition, local);
        } else if (key == "rotation") {
            Codec<float>::Read(v, object->transform.localRotation, local);
        } else if (key == "scale") {
            Codec<Vector3>::Read(v, object->transform.localScale, local);
        } else {
            local.Warn("unknown member of an object");
        }
    }
    local.field.clear();

    auto comps = json.find("components");
    // Runs after the members above and before the children, so the transform is already set while
    // this entry's children do not exist yet.
    if (comps != json.end()) ReadComponents(*comps, *object, local);
    auto kids = json.find("children");
    if (kids != json.end()) {
        if (!kids->is_array()) {
            local.field = "children";
            local.Warn("expected an array of objects");
        } else {
            // A child that cannot be built has warned for itself and is left out; its siblings are
            // still built.
            for (auto& child : *kids) BuildObject(child, scene, object, local, depth + 1);
        }
    }
    return object;
}

// A faulty entry is skipped with a warning that gives its position, such as "components[2]", and
// the rest are still read.
void Content::ReadComponents(const Json& list, Object& object, LoadContext& ctx) {
    if (!list.is_array()) {
        ctx.field = "components";
        ctx.Warn("expected an array of components");
        ctx.field.clear();
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        ctx.field = "components[" + std::to_string(i) + "]";
        auto type = c.is_object() ? c.find("type") : c.end();
        if (type == c.end() || !type->is_string()) {
            ctx.Warn("a component needs a \"type\"");
            continue;
        }
        const TypeInfo* info = Registry::Instance().Find(type->get<std::string>());
        // A registered type of another kind is treated like an unknown one, since only a component
        // can be attached here.
        if (!info || info->kind != TypeInfo::Kind::Component) {
            ctx.Warn(Registry::Instance().Unknown("component", type->get<std::string>()));
            continue;
        }
        std::unique_ptr<Component> component = info->makeComponent();
        // Kept because Attach takes over ownership. The fields are read after attaching, so the
        // component is already on its object by then.
        Component* raw = component.get();
        object.Attach(std::move(component));
        ctx.field.clear();
        LoadContext fields = ctx;
        fields.where = ctx.where + ", component " + info->shortName;
        info->ReadFields(raw, c, fields, {"type"});
    }
    ctx.field.clear();
}

}  // namespace Engine
