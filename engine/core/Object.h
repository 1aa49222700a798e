#pragma once
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

// Base of everything that lives in a scene: a name, an id, and the life block its handles watch.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int instanceId() const { return m_id; }
    const std::shared_ptr<LifeBlock>& lifeBlock() const { return m_life; }
    bool isAlive() const { return m_life->alive; }

protected:
    void MarkDead() { m_life->alive = false; }

private:
    int m_id;
    std::shared_ptr<LifeBlock> m_life;
};

} // namespace engine
