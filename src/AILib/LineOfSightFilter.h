// The entity filter of one line-of-sight trace between two AI objects: it
// lets the trace gather what the world's rule accepts.
#pragma once

#include "world/qlr_world.h"

class Object;

namespace tideai {

class LineOfSightWorld;

class LineOfSightFilter : public qlr::EntityTraceFilter {
public:
    LineOfSightFilter(LineOfSightWorld& world, const Object* first, const Object* second)
        : m_world(world), m_first(first), m_second(second)
    {
    }

    bool Accept(qlr::Entity* entity);
    bool Filter(qlr::Entity* entity) override { return Accept(entity); }

private:
    LineOfSightWorld& m_world;
    const Object* m_first;
    const Object* m_second;
};

} // namespace tideai
