#pragma once
// Parameterless callbacks, and the weak binding that makes a stored callback harmless once the
// object it belongs to is gone.
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/object.h"

namespace tf {

using Callback = std::function<void()>;

// A callback that runs fn only while owner lives; a missing owner gives an unbound callback.
template <class F>
Callback BindWeak(const Object* owner, F&& fn) {
    if (!owner) return Callback(std::forward<F>(fn));
    return [life = std::weak_ptr<LifeBlock>(owner->Life()), f = std::forward<F>(fn)]() {
        auto l = life.lock();
        if (l && l->alive) f();
    };
}

}  // namespace tf
