// The registry of component and asset types with their authored fields.
//
// Types are registered once at start-up by an explicit call per module
// (Game::RegisterTypes and the like), so that nothing depends on static
// initialisation order. Content files name types by their short name
// ("Screenplay"); the qualified name ("Game.Screenplay") works too.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace Engine {

class Registry {
  public:
    static Registry& Instance();

    // T has `static constexpr std::string_view kTypeName` and optionally Fields.
    template <typename T>
    const TypeInfo& Register() {
        if (auto* existing = Find(std::type_index(typeid(T)))) return *existing;
        auto info = NewInfo(T::kTypeName, typeid(T));
        info->fields = FieldsOf<T>();
        if constexpr (std::is_base_of_v<Component, T>) {
            info->kind = TypeInfo::Kind::Component;
            info->makeComponent = [] { return std::unique_ptr<Component>(new T()); };
        } else {
            static_assert(std::is_base_of_v<Asset, T>, "register components and assets");
            info->kind = TypeInfo::Kind::Asset;
            info->makeAsset = [] { return std::unique_ptr<Asset>(new T()); };
        }
        info->makeDefaults = [](const TypeInfo& self) {
            T fresh{};
            return self.WriteFields(&fresh);
        };
        return Add(std::move(info));
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // Why Find(name) found nothing fit for `kind` ("component", "asset type"):
    // "unknown component 'X'", or which types share a short name.
    std::string Unknown(std::string_view kind, std::string_view name) const;
    const std::vector<std::unique_ptr<TypeInfo>>& Types() const { return types_; }

    // One line per field: "Screenplay.startLevel: int = 1", for tools and designers.
    std::string Describe() const;

  private:
    static std::unique_ptr<TypeInfo> NewInfo(std::string_view qualifiedName, std::type_index type);
    const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::type_index, const TypeInfo*> byType_;
    std::map<std::string, const TypeInfo*, std::less<>> byName_;  // null: a shared short name
    std::map<std::string, std::vector<std::string>, std::less<>> shared_;
};

}  // namespace Engine
