#include "engine/core/content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/core/visual.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/base/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace Engine {

namespace fs = std::filesystem;

// ---- file sources

size_t MaxFileBytes(std::string_view path) {
    return path.ends_with(".json") ? kMaxJsonFileBytes : kMaxMediaFileBytes;
}

namespace {
std::string TooLarge(uint64_t size, size_t maxBytes) {
    return "the file has " + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) +
           " are read";
}
}  // namespace

std::optional<std::string> FileSource::Read(std::string_view path, std::string& why) const {
    why.clear();
    // By the text alone, so that no name reaches the file system that could
    // leave the pack: "..", a root, or a NUL that would cut the name short.
    bool inside = !path.empty() && path[0] != '/' && path.find('\0') == std::string_view::npos;
    for (size_t at = 0; inside && at <= path.size();) {
        size_t end = std::min(path.find('/', at), path.size());
        inside = path.substr(at, end - at) != "..";
        at = end + 1;
    }
    if (!inside) {
        why = "not a path inside the content folder";
        return std::nullopt;
    }
    return ReadInside(path, MaxFileBytes(path), why);
}

std::optional<std::string> FileSource::Read(std::string_view path) const {
    std::string why;
    return Read(path, why);
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes,
                                         std::string& why) {
    // Looked at before it is opened: opening a named pipe waits for a writer,
    // and a device may never end.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        why = errno == ENOENT || errno == ENOTDIR ? kFileNotFound : "it cannot be looked at";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return std::nullopt;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        why = TooLarge(static_cast<uint64_t>(info.st_size), maxBytes);
        return std::nullopt;
    }
    // Non-blocking, and looked at again once open, in case it was swapped meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "it cannot be opened";
        return std::nullopt;
    }
    std::optional<std::string> out;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        why = TooLarge(static_cast<uint64_t>(info.st_size), maxBytes);
    } else {
        // The size, then one read: stream iterators and string streams copy a
        // byte (or a small block) at a time, which the browser build feels.
        std::string bytes(static_cast<size_t>(info.st_size), '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == bytes.size())
            out = std::move(bytes);
        else
            why = "the file could not be read whole";
    }
    ::close(fd);
    return out;
}

namespace {
// The path with every link resolved; empty when it does not exist.
std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}
}  // namespace

DirectorySource::DirectorySource(std::string root)
    : root_(std::move(root)), realRoot_(RealPath(root_)) {}

std::optional<std::string> DirectorySource::ReadInside(std::string_view path, size_t maxBytes,
                                                       std::string& why) const {
    std::string full = (fs::path(root_) / fs::path(std::string(path))).string();
    // The file read is the resolved path, the one found to lie inside.
    std::string real = RealPath(full);
    if (real.empty()) {
        why = kFileNotFound;
        return std::nullopt;
    }
    const std::string root = realRoot_.empty() ? RealPath(root_) : realRoot_;
    bool inside = !root.empty() && real.starts_with(root) &&
                  (real.size() == root.size() || real[root.size()] == '/' || root.ends_with('/'));
    if (!inside) {
        why = "a symbolic link to outside the content folder";
        return std::nullopt;
    }
    return ReadWholeFile(real, maxBytes, why);
}

#ifdef __EMSCRIPTEN__
// The browser's files are in memory, a tree of script objects: walked there,
// it is a fraction of what directory iterators cost through the system calls.
// The files under `dir`, relative to `root`, one a line; their length
// in bytes is returned, and the text is kept for engine_listed_copy.
// clang-format off
EM_JS(int, engine_list_files, (const char* root, const char* dir), {
    var base = UTF8ToString(root) + "/";
    var found = [];
    function walk(node, rel) {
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
// clang-format on
// clang-format off
EM_JS(void, engine_listed_copy, (char* out, int size), {
    HEAPU8.set(Module.engineListed.subarray(0, size), out);
    Module.engineListed = null;
});
// clang-format on
#endif

std::vector<std::string> DirectorySource::List(std::string_view dir) const {
    std::vector<std::string> out;
#ifdef __EMSCRIPTEN__
    std::string text(
        static_cast<size_t>(engine_list_files(root_.c_str(), std::string(dir).c_str())), '\0');
    engine_listed_copy(text.data(), static_cast<int>(text.size()));
    for (size_t at = 0; at < text.size();) {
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
        if (it->is_regular_file(ec))
            out.push_back(it->path().lexically_relative(root_).generic_string());
#endif
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> MemorySource::ReadInside(std::string_view path, size_t maxBytes,
                                                    std::string& why) const {
    auto it = files_.find(path);
    if (it == files_.end()) {
        why = kFileNotFound;
        return std::nullopt;
    }
    if (it->second.size() > maxBytes) {
        why = TooLarge(it->second.size(), maxBytes);
        return std::nullopt;
    }
    return it->second;
}

std::vector<std::string> MemorySource::List(std::string_view dir) const {
    std::vector<std::string> out;
    std::string prefix = std::string(dir) + "/";
    for (auto& [path, text] : files_)
        if (path.compare(0, prefix.size(), prefix) == 0) out.push_back(path);
    return out;
}

// ---- content

Content::Content(std::unique_ptr<FileSource> files) : files_(std::move(files)), assets_(*this) {}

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

namespace {
// A content file's JSON; null with the problem when it is not JSON or nests
// deeper than kMaxJsonDepth. The parser itself keeps its nesting on the heap,
// but copying, comparing and printing a value recurse: nothing deeper than the
// limit is kept, and a file that has it is broken as a whole.
std::optional<Json> ParseContentJson(const std::string& text, std::string& problem) {
    bool deep = false;
    Json::parser_callback_t limit = [&deep](int depth, Json::parse_event_t event, Json&) {
        bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) deep = true;
        return !deep;  // the rest is skipped, not kept
    };
    Json json = Json::parse(text, limit, false);
    if (json.is_discarded()) {
        problem = "not valid JSON";
        return std::nullopt;
    }
    if (deep) {
        problem = "arrays and objects nest more than " + std::to_string(kMaxJsonDepth) + " deep";
        return std::nullopt;
    }
    return json;
}
}  // namespace

void Content::ReadUpright(const Json& json, LoadContext& ctx) {
    ctx.field = "upright";
    if (!json.is_object())
        return ctx.Warn("expected {\"picture\": NAME, \"background\": [r, g, b]}, found " +
                        JsonText(json));
    for (auto it = json.begin(); it != json.end(); ++it) {
        ctx.field = "upright." + it.key();
        if (it.key() == "picture")
            Codec<std::string>::Read(*it, upright_.picture, ctx);
        else if (it.key() == "background")
            Codec<Color>::Read(*it, upright_.background, ctx);
        else
            ctx.Warn("unknown field");
    }
}

bool Content::Load() {
    std::string why;
    auto text = files_->Read("build.json", why);
    if (!text) {
        if (why == kFileNotFound)
            Log::Error("Content {0} has no build.json", files_->Describe());
        else
            Log::Error("{0}/build.json: {1}", files_->Describe(), why);
        return false;
    }
    std::optional<Json> parsed = ParseContentJson(*text, why);
    if (!parsed || !parsed->is_object()) {
        Log::Error("{0}/build.json is not a JSON object", files_->Describe());
        return false;
    }
    const Json& build = *parsed;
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
    std::erase(buildScenes_, std::string());
    auto layers = build.find("sortingLayers");
    if (layers != build.end()) {
        ctx.field = "sortingLayers";
        Codec<std::vector<std::string>>::Read(*layers, sortingLayers_, ctx);
    }
    upright_ = {};
    if (auto upright = build.find("upright"); upright != build.end()) ReadUpright(*upright, ctx);
    for (auto it = build.begin(); it != build.end(); ++it)
        if (it.key() != "scenes" && it.key() != "sortingLayers" && it.key() != "upright") {
            ctx.field = it.key();
            ctx.Warn("unknown field");
        }
    parsed_.clear();
    arrived_.clear();
    assets_.Index(packs_ != nullptr);
    return true;
}

namespace {
// "N" of a level number at the start of `text` when N >= 2 (no leading zero),
// with what follows it; empty when there is none.
std::string_view LevelNumber(std::string_view text, std::string_view& rest) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    std::string_view digits = text.substr(0, n);
    rest = text.substr(n);
    if (digits.empty() || digits[0] == '0' || digits == "1") return {};
    return digits;
}
}  // namespace

std::string Content::PackOf(std::string_view path) {
    std::string_view rest;
    if (path.starts_with("scenes/L")) {
        std::string_view n = LevelNumber(path.substr(8), rest);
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
    if (n.empty() || !rest.starts_with("/")) return {};
    return "level" + std::string(n);
}

bool Content::PackHere(std::string_view pack) {
    if (!packs_ || pack.empty() ||
        std::find(arrived_.begin(), arrived_.end(), pack) != arrived_.end())
        return true;
    PackStatus status = packs_->Ask(pack);
    switch (status.state) {
        case PackStatus::State::Here:
            arrived_.emplace_back(pack);
            // A file asked for before it was here must be read again.
            std::erase_if(parsed_, [&](const auto& entry) { return PackOf(entry.first) == pack; });
            assets_.IndexPack(pack);
            Log::Info("Level pack '{0}' arrived", pack);
            return true;
        case PackStatus::State::Failed:
            Log::Warning("Level pack '{0}' could not be fetched ({1}); trying again", pack,
                         status.problem);
            return false;
        case PackStatus::State::Coming:
            break;
    }
    return false;
}

bool Content::SceneHere(std::string_view scene) {
    return PackHere(PackOf("scenes/" + std::string(scene) + ".json"));
}

int Content::BuildIndex(std::string_view scene) const {
    for (size_t i = 0; i < buildScenes_.size(); ++i)
        if (buildScenes_[i] == scene) return static_cast<int>(i);
    return -1;
}

int Content::SortingLayerIndex(std::string_view layer) const {
    for (size_t i = 0; i < sortingLayers_.size(); ++i)
        if (sortingLayers_[i] == layer) return static_cast<int>(i);
    // The UI draws above the game unless the build places its layer itself.
    if (layer == kUiSortingLayer) return static_cast<int>(sortingLayers_.size());
    return 0;
}

Content::Parsed& Content::Parse(const std::string& path) {
    auto it = parsed_.find(path);
    if (it == parsed_.end()) {
        Parsed parsed;
        std::string why;
        auto text = files_->Read(path, why);
        if (!text) {
            parsed.unread = why;
        } else {
            parsed.bytes = text->size();
            parsed.json = ParseContentJson(*text, why);
        }
        if (!parsed.json) parsed.problem = path + ": " + why;
        it = parsed_.emplace(path, std::move(parsed)).first;
    }
    return it->second;
}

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

bool Content::CanBuildScene(std::string_view name) { return SceneObjects(name) != nullptr; }

bool Content::BuildScene(std::string_view name, Scene& scene) {
    const Json* objects = SceneObjects(name);
    if (!objects) return false;
    WorldSlots::Entered building(scene.world_);
    LoadContext ctx;
    ctx.content = this;
    ctx.file = "scenes/" + std::string(name) + ".json";
    std::vector<std::function<void()>> fixups;
    ctx.fixups = &fixups;
    Build build;
    build.what = "the scene '" + std::string(name) + "'";
    for (auto& entry : *objects) BuildObject(entry, scene, nullptr, ctx, build, 0);
    // Paths in a scene are from the scene's roots ("Game/Inventory").
    for (auto& fix : fixups) fix();
    return true;
}

Object* Content::BuildTemplate(std::string_view name, Scene& scene, Object* parent) {
    std::string path = "templates/" + std::string(name) + ".json";
    const Json* json = ParsedFile(path);
    if (!json) return nullptr;
    WorldSlots::Entered building(scene.world_);
    LoadContext ctx;
    ctx.content = this;
    ctx.file = path;
    std::vector<std::function<void()>> fixups;
    ctx.fixups = &fixups;
    Build build;
    build.what = "the template '" + std::string(name) + "'";
    build.templates.emplace_back(name);
    build.templateBytes = Parse(path).bytes;
    Object* o = BuildObject(*json, scene, parent, ctx, build, 0);
    for (auto& fix : fixups) fix();
    return o;
}

namespace {
// "'Outer' > 'Inner'": the templates being built, outermost first.
std::string TemplateChain(const std::vector<std::string>& templates) {
    std::string out;
    for (auto& name : templates) out += (out.empty() ? "'" : " > '") + name + "'";
    return out;
}
}  // namespace

Object* Content::BuildObject(const Json& json, Scene& scene, Object* parent, LoadContext& ctx,
                             Build& build, int depth) {
    if (build.full) return nullptr;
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
    if (depth > kMaxObjectDepth) {
        local.Warn("objects nest more than " + std::to_string(kMaxObjectDepth) + " deep");
        return nullptr;
    }
    // However the templates multiply, a build ends: a template used by itself
    // twice over would otherwise double with every level.
    if (build.objects >= kMaxBuildObjects) {
        build.full = true;
        local.Warn(
            build.what + " builds more than " + std::to_string(kMaxBuildObjects) + " objects" +
            (build.templates.empty() ? "" : " (here in " + TemplateChain(build.templates) + ")") +
            "; the rest are left out");
        return nullptr;
    }

    Object* object = nullptr;
    auto templ = json.find("template");
    if (templ != json.end()) {
        object = BuildFromTemplate(*templ, scene, parent, ctx, local, build, depth);
        if (build.full) return object;
    }
    if (!object) {
        object = parent ? &parent->CreateChild(name) : &scene.CreateObject(name);
        ++build.objects;
    }
    if (json.contains("name") || templ == json.end()) object->name = name;
    if (local.root == nullptr) local.root = object;

    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        local.field = key;
        if (key == "name" || key == "template" || key == "components" || key == "children") {
            if (key == "name" && !v.is_string()) local.Warn("expected a text");
        } else if (key == "active") {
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
    if (comps != json.end()) ReadComponents(*comps, *object, local);
    auto kids = json.find("children");
    if (kids != json.end()) {
        if (!kids->is_array()) {
            local.field = "children";
            local.Warn("expected an array of objects");
        } else {
            for (auto& child : *kids) BuildObject(child, scene, object, local, build, depth + 1);
        }
    }
    return object;
}

Object* Content::BuildFromTemplate(const Json& name, Scene& scene, Object* parent, LoadContext& ctx,
                                   LoadContext& local, Build& build, int depth) {
    local.field = "template";
    Object* object = nullptr;
    if (!name.is_string()) {
        local.Warn("expected a template name");
    } else {
        const std::string& t = name.get_ref<const std::string&>();
        std::string path = "templates/" + t + ".json";
        Parsed& parsed = Parse(path);
        if (std::find(build.templates.begin(), build.templates.end(), t) != build.templates.end()) {
            // Once a build: each further use of it would say the same.
            if (std::find(build.cycles.begin(), build.cycles.end(), t) == build.cycles.end()) {
                build.cycles.push_back(t);
                local.Warn("the template '" + t + "' contains itself (" +
                           TemplateChain(build.templates) + " > '" + t +
                           "'); the object is built without it");
            }
        } else if (!parsed.unread.empty()) {
            // A name without a file is this object's problem; a broken file is the template's own.
            if (parsed.unread == kFileNotFound)
                local.Warn("unknown template '" + t + "' (no file " + path + ")");
            else
                local.Warn("cannot read the template '" + t + "' (" + path + ": " + parsed.unread +
                           ")");
        } else if (build.templateBytes + parsed.bytes > kMaxBuildTemplateBytes) {
            build.full = true;
            local.Warn(build.what + " reads more than " + std::to_string(kMaxBuildTemplateBytes) +
                       " bytes of templates, each use counted (the template '" + t + "' has " +
                       std::to_string(parsed.bytes) + "); the rest are left out");
        } else if (const Json* tj = ParsedFile(path)) {
            build.templateBytes += parsed.bytes;
            build.templates.push_back(t);
            LoadContext inner = ctx;
            inner.file = path;
            object = BuildObject(*tj, scene, parent, inner, build, depth + 1);
            build.templates.pop_back();
        }
    }
    local.field.clear();
    return object;
}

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
        if (!info || info->kind != TypeInfo::Kind::Component) {
            ctx.Warn(Registry::Instance().Unknown("component", type->get<std::string>()));
            continue;
        }
        std::unique_ptr<Component> component = info->makeComponent();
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
