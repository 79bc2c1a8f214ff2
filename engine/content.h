// A content pack: the build list, scenes, templates, assets and media.
//
//   build.json            {"scenes": [...], "sortingLayers": [...]}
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

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/reflect.h"

namespace Engine {

class Object;
class Scene;

// Where content files come from: a directory, or memory (tests, fuzzing).
class FileSource {
public:
    virtual ~FileSource() = default;
    virtual std::optional<std::string> Read(std::string_view path) const = 0;
    // Every file below `dir`, as paths relative to the content root, sorted.
    virtual std::vector<std::string> List(std::string_view dir) const = 0;
    virtual std::string Describe() const = 0;
};

// A whole file in one read (its size first); nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

class DirectorySource : public FileSource {
public:
    explicit DirectorySource(std::string root) : root_(std::move(root)) {}
    std::optional<std::string> Read(std::string_view path) const override;
    std::vector<std::string> List(std::string_view dir) const override;
    std::string Describe() const override { return root_; }

private:
    std::string root_;
};

class MemorySource : public FileSource {
public:
    MemorySource& Add(std::string path, std::string text) {
        files_[std::move(path)] = std::move(text);
        return *this;
    }
    std::optional<std::string> Read(std::string_view path) const override;
    std::vector<std::string> List(std::string_view dir) const override;
    std::string Describe() const override { return "memory"; }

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
        bool reported = false;
    };
    Parsed& Parse(const std::string& path);
    // The scene file's object list, or null with the error above.
    const Json* SceneObjects(std::string_view name);
    Object* BuildObject(const Json& json, Scene& scene, Object* parent, LoadContext& ctx,
                        int depth);
    void ReadComponents(const Json& list, Object& object, LoadContext& ctx);

    std::unique_ptr<FileSource> files_;
    AssetStore assets_;
    std::vector<std::string> buildScenes_;
    std::vector<std::string> sortingLayers_{"Default"};
    std::map<std::string, Parsed, std::less<>> parsed_;
    PackSource* packs_ = nullptr;
    std::vector<std::string> arrived_;  // level packs indexed since Load
};

}  // namespace Engine
