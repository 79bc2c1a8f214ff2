#include "engine/core/asset.h"

#include "engine/base/log.h"
#include "engine/core/content.h"
#include "engine/core/registry.h"

namespace Engine {

std::string Asset::TextForm() const {
    // Assets made in code (tests, tools) have no type yet; the registry knows it.
    const TypeInfo* info = type ? type : Registry::Instance().Find(std::type_index(typeid(*this)));
    return assetName + " (" + (info ? info->qualifiedName : std::string("Asset")) + ")";
}

namespace {
std::string Stem(const std::string& path) {
    auto slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}
std::string Extension(const std::string& path) {
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
}  // namespace

void AssetStore::Add(std::string name, std::string path, bool media) {
    auto it = entries_.find(name);
    if (it != entries_.end()) {
        Log::Warning("{0}: an asset named '{1}' already comes from {2}; this one is ignored", path,
                     name, it->second.path);
        return;
    }
    Entry e;
    e.path = std::move(path);
    e.media = media;
    entries_.emplace(std::move(name), std::move(e));
}

void AssetStore::Index(bool firstDownloadOnly) {
    entries_.clear();
    std::string first;
    Scan(firstDownloadOnly ? &first : nullptr);
}

void AssetStore::IndexPack(std::string_view pack) {
    std::string name(pack);
    Scan(&name);
}

void AssetStore::Scan(const std::string* pack) {
    auto wanted = [pack](const std::string& path) {
        return !pack || Content::PackOf(path) == *pack;
    };
    for (auto& path : content_.files().List("assets"))
        if (Extension(path) == "json" && wanted(path)) Add(Stem(path), path, false);
    for (auto& path : content_.files().List("media")) {
        std::string ext = Extension(path);
        if ((ext == "wav" || ext == "ogg" || ext == "png" || ext == "ttf") && wanted(path))
            Add(Stem(path), path, true);
    }
}

const Asset* AssetStore::Find(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    if (!e.tried) {
        e.tried = true;  // before loading, so that references back to it resolve
        e.asset = e.media ? LoadMedia(it->first, e.path) : LoadConfig(it->first, e.path);
    }
    return e.asset.get();
}

std::unique_ptr<Asset> AssetStore::LoadMedia(const std::string& name, const std::string& path) {
    std::string ext = Extension(path);
    std::unique_ptr<Asset> asset;
    if (ext == "wav" || ext == "ogg") {
        auto clip = std::make_unique<AudioClip>();
        clip->source = &content_.files();
        asset = std::move(clip);
    } else if (ext == "png") {
        auto sprite = std::make_unique<Sprite>();
        sprite->texture = name;
        asset = std::move(sprite);
    } else {
        asset = std::make_unique<Font>();
    }
    asset->assetName = name;
    asset->path = path;
    const Asset& made = *asset;
    asset->type = Registry::Instance().Find(std::type_index(typeid(made)));
    return asset;
}

std::unique_ptr<Asset> AssetStore::LoadConfig(const std::string& name, const std::string& path) {
    LoadContext ctx;
    ctx.content = &content_;
    ctx.file = path;
    const Json* json = content_.ParsedFile(path);
    if (!json) return nullptr;
    ctx.where = "asset '" + name + "'";
    if (!json->is_object()) {
        ctx.Warn("expected an object with a \"type\"");
        return nullptr;
    }
    auto typeIt = json->find("type");
    if (typeIt == json->end() || !typeIt->is_string()) {
        ctx.Warn("missing \"type\"");
        return nullptr;
    }
    const TypeInfo* info = Registry::Instance().Find(typeIt->get<std::string>());
    if (!info || info->kind != TypeInfo::Kind::Asset || !info->makeAsset) {
        ctx.Warn(Registry::Instance().Unknown("asset type", typeIt->get<std::string>()));
        return nullptr;
    }
    std::unique_ptr<Asset> asset = info->makeAsset();
    asset->assetName = name;
    asset->path = path;
    asset->type = info;
    // The entry must hold the asset while its fields load, so that a reference
    // back to it (an item accepting itself, say) finds it.
    Asset* raw = asset.get();
    entries_.find(name)->second.asset = std::move(asset);
    info->ReadFields(raw, *json, ctx, {"type"});
    if (const FieldInfo* nameField = info->Field("name")) {
        Json value = nameField->write(raw);
        ctx.field = "name";
        if (value.is_string() && value.get<std::string>() != name)
            ctx.Warn("its name field is '" + value.get<std::string>() +
                     "'; it must equal the asset's own name '" + name + "'");
    }
    return std::move(entries_.find(name)->second.asset);
}

std::vector<std::string> AssetStore::Names() const {
    std::vector<std::string> out;
    for (auto& [name, e] : entries_) out.push_back(name);
    return out;
}

int AssetStore::LoadAll() {
    int loaded = 0;
    for (auto& [name, e] : entries_)
        if (Find(name)) ++loaded;
    return loaded;
}

}  // namespace Engine
