#include "engine/core/reflect.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/core/asset.h"
#include "engine/core/content.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Engine {

void LoadContext::Warn(std::string_view problem) const {
    std::string text = file;
    if (!where.empty()) text += (text.empty() ? "" : ": ") + where;
    if (!field.empty()) text += ", field '" + field + "'";
    text += ": ";
    text += problem;
    Log::Warning(std::string_view(text));
}

FieldInfo& AddField(std::vector<FieldInfo>& out, std::string_view name, std::string (*typeName)(),
                    FieldInfo::Reader reader, FieldInfo::Writer writer, const void* member,
                    size_t memberSize) {
    FieldInfo& f = out.emplace_back();
    f.name = std::string(name);
    f.typeName = typeName();
    f.reader = reader;
    f.writer = writer;
    std::memcpy(f.member.data(), member, std::min(memberSize, f.member.size()));
    return f;
}

void FieldInfo::read(void* instance, const Json& value, LoadContext& ctx) const {
    std::string outer = ctx.field;
    ctx.field = outer.empty() ? name : outer + "." + name;
    reader(*this, instance, value, ctx);
    ctx.field = outer;
}

const FieldInfo* TypeInfo::Field(std::string_view name) const {
    for (auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

void TypeInfo::ReadFields(void* instance, const Json& object, LoadContext& ctx,
                          std::initializer_list<std::string_view> skip) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        bool skipped = false;
        for (auto s : skip) skipped = skipped || s == key;
        if (skipped) continue;
        const FieldInfo* f = Field(key);
        if (!f) {
            std::string outer = ctx.field;
            ctx.field = outer.empty() ? key : outer + "." + key;
            ctx.Warn("unknown field" + (shortName.empty() ? std::string() : " of " + shortName));
            ctx.field = outer;
            continue;
        }
        f->read(instance, it.value(), ctx);
    }
}

Json TypeInfo::WriteFields(const void* instance) const {
    Json out = Json::object();
    for (auto& f : fields) out[f.name] = f.write(instance);
    return out;
}

std::string JsonText(const Json& v) {
    // As dump() writes it, but only the first characters, walked without
    // recursion: a value may be megabytes, and dump() recurses at every level.
    constexpr size_t kShown = 40;
    auto quoted = [](const std::string& s) {
        if (s.size() <= 2 * kShown)
            return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
        size_t cut = 2 * kShown;  // enough to fill the excerpt, cut at a character's start
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        return Json(s.substr(0, cut)).dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    struct Open {
        const Json* container;
        Json::const_iterator next;
    };
    std::vector<Open> open;
    std::string text;
    const Json* value = &v;
    while (text.size() <= kShown) {
        if (value) {
            if (value->is_structured()) {
                text += value->is_object() ? '{' : '[';
                open.push_back({value, value->begin()});
            } else {
                text += value->is_string() ? quoted(value->get_ref<const std::string&>())
                                           : value->dump();
            }
            value = nullptr;
            continue;
        }
        if (open.empty()) break;
        Open& top = open.back();
        if (top.next == top.container->end()) {
            text += top.container->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (top.next != top.container->begin()) text += ',';
        if (top.container->is_object()) text += quoted(top.next.key()) + ":";
        value = &*top.next;
        ++top.next;
    }
    if (text.size() > kShown) text = text.substr(0, kShown - 3) + "...";
    return text;
}

bool TextFits(const std::string& text, LoadContext& ctx) {
    if (text.size() <= kMaxTextBytes) return true;
    ctx.Warn("expected a text of at most " + std::to_string(kMaxTextBytes) +
             " bytes, found one of " + std::to_string(text.size()));
    return false;
}

bool ReadNumber(const Json& v, double& out, LoadContext& ctx, std::string_view expected) {
    if (!v.is_number()) {
        ctx.Warn("expected " + std::string(expected) + ", found " + JsonText(v));
        return false;
    }
    out = v.get<double>();
    return true;
}

void WarnOutOfRange(const Json& v, const std::string& range, LoadContext& ctx) {
    ctx.Warn("expected " + range + ", found " + JsonText(v));
}

void ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, LoadContext& ctx,
                std::string_view expected) {
    bool ok = v.is_array() && v.size() >= minCount && v.size() <= maxCount;
    for (size_t i = 0; ok && i < v.size(); ++i) ok = v[i].is_number();
    if (!ok) {
        ctx.Warn("expected " + std::string(expected) + ", found " + JsonText(v));
        return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!FitsFloat<float>(v[i].get<double>())) {
            WarnOutOfRange(v,
                           std::string(expected) + " with numbers from -" +
                               FloatLimitText<float>() + " to " + FloatLimitText<float>(),
                           ctx);
            return;
        }
    }
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].get<float>();
}

const Asset* ResolveAsset(std::string_view name, LoadContext& ctx) {
    if (!ctx.content) {
        ctx.Warn("asset references need a content pack");
        return nullptr;
    }
    AssetStore& store = ctx.content->assets();
    if (!store.Knows(name)) {
        ctx.Warn("unknown asset '" + std::string(name) + "'");
        return nullptr;
    }
    const Asset* asset = store.Find(name);
    return asset;  // null: its own file was reported broken when it loaded
}

void WarnWrongAssetType(const Asset& asset, std::string_view expected, LoadContext& ctx) {
    auto shortOf = [](std::string_view q) {
        auto dot = q.rfind('.');
        return std::string(dot == std::string_view::npos ? q : q.substr(dot + 1));
    };
    std::string actual = asset.type ? asset.type->shortName : "asset";
    ctx.Warn("asset '" + asset.assetName + "' is of type " + actual + ", not " + shortOf(expected));
}

Object* ResolveObjectPath(std::string_view path, LoadContext& ctx) {
    Object* found = nullptr;
    if (ctx.root) {
        Scene* scene = ctx.root->scene();
        found = ctx.root->FindPath(path);
        if (!found && scene) found = scene->FindPath(path);
    }
    if (!found) ctx.Warn("no object at path '" + std::string(path) + "'");
    return found;
}

}  // namespace Engine
