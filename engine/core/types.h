#pragma once
// Registry of component and data-asset types by name, with their designer-set fields.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tf {

class Object;
class FieldContext;

struct FieldInfo {
    std::string name;
    // Decodes a JSON value into the field of obj (a pointer to the declaring type).
    std::function<bool(void* obj, const nlohmann::json& value, FieldContext& ctx)> decode;
};

enum class TypeKind { Component, Asset };

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Component;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Object>()> create;
    uint32_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, size_t> fieldIndex;

    const FieldInfo* FindField(const std::string& field) const {
        auto it = fieldIndex.find(field);
        return it == fieldIndex.end() ? nullptr : &fields[it->second];
    }
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(const std::type_info& type) const;
    const TypeInfo* Register(std::unique_ptr<TypeInfo> info);
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> _byName;
    std::unordered_map<std::type_index, const TypeInfo*> _byType;
};

const TypeInfo* TypeInfoOf(const std::type_info& type);

}  // namespace tf
