#include "engine/core/registry.h"

namespace Engine {

Registry& Registry::Instance() {
    // One for the process, not per World: types are registered once at start-up
    // and every World builds from the same list.
    static Registry registry;
    return registry;
}

std::unique_ptr<TypeInfo> Registry::NewInfo(std::string_view qualifiedName, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->qualifiedName = std::string(qualifiedName);
    auto dot = info->qualifiedName.rfind('.');
    info->shortName =
        dot == std::string::npos ? info->qualifiedName : info->qualifiedName.substr(dot + 1);
    info->type = type;
    return info;
}

const TypeInfo& Registry::Add(std::unique_ptr<TypeInfo> info) {
    const TypeInfo* raw = info.get();
    byType_[raw->type] = raw;
    byName_.emplace(raw->qualifiedName, raw);
    // A short name two types share names neither: content must say which.
    auto [it, fresh] = byName_.emplace(raw->shortName, raw);
    bool fullName = it->second && it->second->qualifiedName == raw->shortName;
    if (!fresh && !fullName) {
        auto& sharing = shared_[raw->shortName];
        if (it->second) sharing.push_back(it->second->qualifiedName);
        sharing.push_back(raw->qualifiedName);
        it->second = nullptr;
    }
    types_.push_back(std::move(info));
    return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::string Registry::Unknown(std::string_view kind, std::string_view name) const {
    auto it = shared_.find(name);
    if (it == shared_.end()) return "unknown " + std::string(kind) + " '" + std::string(name) + "'";
    std::string names;
    for (auto& n : it->second) names += (names.empty() ? "" : ", ") + n;
    return "the " + std::string(kind) + " name '" + std::string(name) + "' is shared by " + names +
           ": write the full name";
}

const TypeInfo* Registry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::string Registry::Describe() const {
    std::string out;
    for (auto& t : types_) {
        out += t->qualifiedName;
        out += t->kind == TypeInfo::Kind::Component ? " (component)\n" : " (asset)\n";
        Json defaults = t->defaults();
        for (auto& f : t->fields) {
            out += "  " + f.name + ": " + f.typeName;
            auto it = defaults.find(f.name);
            if (it != defaults.end()) out += " = " + it->dump();
            out += "\n";
        }
    }
    return out;
}

}  // namespace Engine
