/*
 * Numbers objects from 1 and clears the shared life flag on destruction.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> g_nextId{1};
}

Object::Object() : m_id(g_nextId.fetch_add(1)), m_life(std::make_shared<LifeBlock>()) {}

Object::~Object() { m_life->alive = false; }

} // namespace engine
