#pragma once
// Designer lists of hazards: an entry left empty in content, or naming an object already gone, is
// dropped with a warning naming the object and the field, and an empty list is named once, so a
// half-wired hazard loads, says what is wrong and does nothing harmful.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace tf {

template <class T>
void DropMissing(std::vector<Ref<T>>& list, const Component& owner, const char* field, const char* fallbackType) {
    const std::string who = std::string(owner.Type() ? owner.Type()->name.c_str() : fallbackType) + " " + owner.name();
    std::vector<Ref<T>> kept;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]) {
            kept.push_back(list[i]);
        } else {
            Log::Warning(who + ": " + field + "[" + std::to_string(i) + "] is missing; skipped");
        }
    }
    if (kept.empty()) Log::Warning(who + ": " + field + " is empty; it switches nothing");
    list.swap(kept);
}

}  // namespace tf
