// A content pack: the build list, scenes, templates, assets and media.
//
//   build.json            {"scenes": [...], "sortingLayers": [...],
//                          "upright": {"picture": NAME, "background": [r, g, b]}}
//   scenes/<name>.json    {"objects": [ object, ... ]}
//   templates/<name>.json one object
//   assets/**/<name>.json configuration assets (see asset.h)
//   media/**/<name>.<ext> audio, pictures, fonts
//
// An object is {"name", "active", "position", "rotation", "scale",
// "components": [{"type": ..., fields...}], "children": [...]}; "template": NAME
// builds the object from a template first, and the object's own members then
// override the template's name, placement and activity.
// docs/content.md describes the format for designers.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"

namespace Engine {

class Object;
class Scene;

// Limits of what a pack may hold (docs/content.md): a pack is outside input,
// and each limit is checked before what it limits is read or built.
constexpr size_t kMaxJsonFileBytes = size_t{1} << 20;    // build.json, scenes, templates, assets
constexpr size_t kMaxMediaFileBytes = size_t{16} << 20;  // pictures, sounds, fonts
constexpr int kMaxJsonDepth = 256;       // arrays and objects within each other in a file
constexpr int kMaxObjectDepth = 64;      // objects within each other, through templates too
constexpr int kMaxBuildObjects = 10000;  // objects one scene (or template) builds
// The template text one build reads, each use of a template counted.
constexpr size_t kMaxBuildTemplateBytes = size_t{1} << 20;

// The reason a file source gives for a file that is not there: callers tell
// it from the others (a missing template is the object's problem, say).
inline constexpr const char* kFileNotFound = "file not found";

// The most a content file at `path` may have: JSON files are smaller than media.
size_t MaxFileBytes(std::string_view path);

// Where content files come from: a directory, or memory (tests, fuzzing). Every
// content file is read through Read, which takes only paths inside the pack
// (relative, without ".."), only regular files and only those within their
// size limit, checked before anything is read.
class FileSource {
  public:
    virtual ~FileSource() = default;
    // The file's bytes; nullopt when it cannot be read, with the reason in
    // `why`: kFileNotFound, "not a regular file", ...
    std::optional<std::string> Read(std::string_view path, std::string& why) const;
    std::optional<std::string> Read(std::string_view path) const;
    // Every file below `dir`, as paths relative to the content root, sorted.
    virtual std::vector<std::string> List(std::string_view dir) const = 0;
    virtual std::string Describe() const = 0;

  protected:
    // `path` is relative and stays below the root by its text; the file may
    // have at most `maxBytes`.
    virtual std::optional<std::string> ReadInside(std::string_view path, size_t maxBytes,
                                                  std::string& why) const = 0;
};

// A regular file of at most `maxBytes`, in one read (its size checked first);
// nullopt with the reason in `why` otherwise. Never waits on a pipe or device.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes,
                                         std::string& why);

// A folder on disk. A symbolic link is followed only where it leads to a file
// inside the folder: the file read is the one the resolved path names.
class DirectorySource : public FileSource {
  public:
    explicit DirectorySource(std::string root);
    std::vector<std::string> List(std::string_view dir) const override;
    std::string Describe() const override { return root_; }

  protected:
    std::optional<std::string> ReadInside(std::string_view path, size_t maxBytes,
                                          std::string& why) const override;

  private:
    std::string root_;
    std::string realRoot_;  // the root with its links resolved; empty when it did not exist then
};

class MemorySource : public FileSource {
  public:
    MemorySource& Add(std::string path, std::string text) {
        files_[std::move(path)] = std::move(text);
        return *this;
    }
    std::vector<std::string> List(std::string_view dir) const override;
    std::string Describe() const override { return "memory"; }

  protected:
    std::optional<std::string> ReadInside(std::string_view path, size_t maxBytes,
                                          std::string& why) const override;

  private:
    std::map<std::string, std::string, std::less<>> files_;
};

// The level packs: every file of the content belongs to the first download
// except those of levels 2 and up, "levelN" each (PackOf). Natively all are in
// the folder from the start and there is no pack source; in the browser a
// level's pack arrives after the first screen (docs/engine.md). This is the one
// seam between the two, so that tests can hold a pack back.
struct PackStatus {
    enum class State { Here, Coming, Failed } state = State::Here;
    std::string problem;  // why the fetch failed ("HTTP 503")
};
class PackSource {
  public:
    virtual ~PackSource() = default;
    // Where the pack stands; the first ask starts its fetch. A failed fetch is
    // told once, and the next ask starts it again (the source may wait first).
    // Once Here, the pack's files read through the content's FileSource.
    virtual PackStatus Ask(std::string_view pack) = 0;
};

class Content {
  public:
    explicit Content(std::unique_ptr<FileSource> files);
    // Opens a directory; null (with an error logged) when its build list is unusable.
    static std::unique_ptr<Content> Open(const std::string& directory);
    static std::unique_ptr<Content> FromMemory(MemorySource files);

    // Reads build.json and indexes assets; false (with an error) when it is unusable.
    // With a pack source, only the first download's assets are indexed here and
    // each level pack's when it arrives.
    bool Load();

    // The pack a content path belongs to: "levelN" (N >= 2) for assets/levelN/**,
    // scenes/LN *.json and media/KIND/levelN/**; empty for the first download.
    static std::string PackOf(std::string_view path);
    // Set before Load (not owned); without one every pack is here.
    void SetPacks(PackSource* packs) { packs_ = packs; }
    // Whether the pack's files can be read now; when not, asks for them (and
    // logs a failed fetch as a warning, which asking again retries).
    bool PackHere(std::string_view pack);
    // Whether the scene's pack is here (PackHere of its file).
    bool SceneHere(std::string_view scene);

    const FileSource& files() const { return *files_; }
    AssetStore& assets() { return assets_; }

    const std::vector<std::string>& BuildScenes() const { return buildScenes_; }
    int BuildIndex(std::string_view scene) const;  // -1 when not in the build
    // Unknown layers sort as 0; "UI", when not listed, after every listed layer.
    int SortingLayerIndex(std::string_view layer) const;
    const std::vector<std::string>& SortingLayers() const { return sortingLayers_; }

    // What a display taller than wide shows instead of the game (World::held):
    // a square picture of the pack, centred on a backdrop of one colour. No
    // picture (the default): the pack plays at any shape.
    struct Upright {
        std::string picture;
        Color background{0, 0, 0, 1};
    };
    const Upright& upright() const { return upright_; }

    // Builds the scene's objects as roots of `scene`. False, with nothing built and
    // the error "{file}: {problem}; the scene '{name}' cannot be loaded", when the
    // file is missing, not JSON or not {"objects": [...]}.
    bool BuildScene(std::string_view name, Scene& scene);
    // Whether BuildScene would build the scene's file; false with the same error.
    bool CanBuildScene(std::string_view name);
    // Builds a template's object under `parent` (null: a root of `scene`).
    Object* BuildTemplate(std::string_view name, Scene& scene, Object* parent);

    // Parses a content file once and keeps it; null (with a warning) when broken.
    const Json* ParsedFile(const std::string& path);

  private:
    struct Parsed {
        std::optional<Json> json;
        std::string problem;  // "scenes/S.json: not valid JSON" when there is no json
        std::string
            unread;        // why the file could not be read (kFileNotFound, ...); empty when it was
        size_t bytes = 0;  // the file's length
        bool reported = false;
    };
    // What one BuildScene or BuildTemplate has built so far, against the limits.
    struct Build {
        std::string what;  // "the scene 'S'", for warnings
        int objects = 0;
        size_t templateBytes = 0;
        std::vector<std::string> templates;  // the templates being built, outermost first
        std::vector<std::string> cycles;     // templates reported as containing themselves
        bool full = false;  // a limit was reached (and reported): nothing more is built
    };
    Parsed& Parse(const std::string& path);
    void ReadUpright(const Json& json, LoadContext& ctx);
    // The scene file's object list, or null with the error above.
    const Json* SceneObjects(std::string_view name);
    Object* BuildObject(const Json& json, Scene& scene, Object* parent, LoadContext& ctx,
                        Build& build, int depth);
    // The object a "template" member names, built under `parent`; null when it
    // is not built (reported, as the object's problem or the template's).
    Object* BuildFromTemplate(const Json& name, Scene& scene, Object* parent, LoadContext& ctx,
                              LoadContext& local, Build& build, int depth);
    void ReadComponents(const Json& list, Object& object, LoadContext& ctx);

    std::unique_ptr<FileSource> files_;
    AssetStore assets_;
    std::vector<std::string> buildScenes_;
    std::vector<std::string> sortingLayers_{"Default"};
    Upright upright_;
    std::map<std::string, Parsed, std::less<>> parsed_;
    PackSource* packs_ = nullptr;
    std::vector<std::string> arrived_;  // level packs indexed since Load
};

}  // namespace Engine
