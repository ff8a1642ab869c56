// The world as the line-of-sight tester traces through it: the world's line
// trace (no start node) and the game's rule for the entities a trace
// between two AI objects must not meet (their own units and the units'
// collision exceptions). The game implements it over its world.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class Object;

namespace qlr {
class Entity;
class EntityTraceFilter;
} // namespace qlr

namespace tideai {

class LineOfSightWorld {
public:
    virtual ~LineOfSightWorld() = default;

    // The world's TraceLine with these flags, filter and option; `value`
    // receives what the trace measures along the line.
    virtual bool TraceLine(const qlr::Vector3& from, const qlr::Vector3& to, std::uint32_t flags,
                           qlr::EntityTraceFilter* filter, float* value, std::uint32_t option) = 0;
    // False for an entity of the same root entity as either object's, or
    // one in the second object's unit's collision exceptions.
    virtual bool AcceptEntity(qlr::Entity* entity, const Object* first, const Object* second) = 0;
};

} // namespace tideai
