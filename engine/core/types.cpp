/*
 * Keeps one process-wide table of type descriptions that can be looked up by name or by C++ type.
 * The name map owns each entry and the type map points at the same one.
 */
#include "engine/core/types.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tf {

TypeRegistry& TypeRegistry::Get() {
    // Built on first use, so code that registers types during static initialisation finds a ready
    // table.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Register(std::unique_ptr<TypeInfo> info) {
    // The first registration wins: a second one under the same name is logged and dropped, and the
    // caller gets the existing entry.
    if (_byName.count(info->name)) {
        Log::Error("Type registered twice: " + info->name);
        return _byName[info->name].get();
    }
    for (size_t i = 0; i < info->fields.size(); ++i) info->fieldIndex[info->fields[i].name] = i;
    const TypeInfo* p = info.get();
    _byType[info->cppType] = p;
    _byName[info->name] = std::move(info);
    return p;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> names;
    for (auto& [n, _] : _byName) names.push_back(n);
    std::sort(names.begin(), names.end());
    return names;
}

const TypeInfo* TypeInfoOf(const std::type_info& type) { return TypeRegistry::Get().Find(type); }

}  // namespace tf
