/*
 * Turns a C++ type into a TypeInfo record and registers it during static initialisation. Each
 * macro defines a static pointer whose initialiser calls RegisterComponent or RegisterAsset; both
 * build the record through MakeTypeInfo, and components also get a hook mask.
 */
#pragma once
// Registration of component and data-asset types, once per type in its .cpp:
//   TF_REGISTER_COMPONENT(Stalactite)
//   TF_REGISTER_ASSET(GameData)
#include <memory>
#include <typeinfo>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/types.h"

namespace tf {

template <class T>
std::unique_ptr<TypeInfo> MakeTypeInfo(const char* name, TypeKind kind) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->kind = kind;
    info->cppType = typeid(T);
    // T must be default constructible.
    info->create = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
    // A type without fields keeps an empty list.
    if constexpr (detail::HasFields<T>) {
        FieldList<T> list;
        T::Fields(list);
        // The decoder receives a pointer to the registered type itself.
        for (auto& f : list.fields) {
            info->fields.push_back({f.name, [d = f.decode](void* obj, const Json& v, FieldContext& c) {
                                        // The void pointer must come from an Object*, not a T*:
                                        // the two addresses can differ when T has several bases,
                                        // and the second cast makes the adjustment.
                                        T* t = static_cast<T*>(static_cast<Object*>(obj));
                                        return d(static_cast<void*>(t), v, c);
                                    }});
        }
    }
    return info;
}

template <class T>
const TypeInfo* RegisterComponent(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto info = MakeTypeInfo<T>(name, TypeKind::Component);
    info->hooks = HookMaskOf<T>();
    return TypeRegistry::Get().Register(std::move(info));
}

template <class T>
const TypeInfo* RegisterAsset(const char* name) {
    static_assert(std::is_base_of_v<DataAsset, T>);
    return TypeRegistry::Get().Register(MakeTypeInfo<T>(name, TypeKind::Asset));
}

}  // namespace tf

// T is pasted into a variable name, so it must be a plain identifier without a namespace
// qualifier.
#define TF_REGISTER_COMPONENT(T) \
    static const ::tf::TypeInfo* const tf_registered_##T [[maybe_unused]] = ::tf::RegisterComponent<T>(#T)
#define TF_REGISTER_ASSET(T) \
    static const ::tf::TypeInfo* const tf_registered_##T [[maybe_unused]] = ::tf::RegisterAsset<T>(#T)
