/*
 * Numbers objects from 1 and, on destruction, flags them dead for their Refs.
 */
#include "engine/core/object.h"

namespace tf {
namespace {
uint64_t g_nextInstanceId = 1;
}

Object::Object() : _life(std::make_shared<LifeBlock>()), _instanceId(g_nextInstanceId++) {}

Object::~Object() {
    _life->alive = false;
    LifeBlock::NoteDeath();
}

}  // namespace tf
