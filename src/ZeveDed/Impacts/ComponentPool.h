// A pool of "Component" entities that weapons eject, kept for one
// component identifier (its key, -1 while no weapon claimed the pool). The
// pool owns its entities: destroying it deletes them.
#pragma once

#include "common/qlr_containers.h"

namespace qlr {
class Entity;
}

class ComponentPool {
public:
    static constexpr qlr::uint SIZE = 64;

    ComponentPool() = default;
    ~ComponentPool();
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    // False when the pool is full (or for null).
    bool Add(qlr::Entity* entity);

    qlr::SArray<qlr::Entity*, SIZE> m_entities;
    int m_cursor = 0;
    int m_key = -1;
};
