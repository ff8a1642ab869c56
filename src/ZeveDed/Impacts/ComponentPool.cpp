#include "ZeveDed/Impacts/ComponentPool.h"

#include "world/qlr_entity.h"

ComponentPool::~ComponentPool()
{
    for (qlr::uint i = 0; i < m_entities.Count(); ++i) {
        if (m_entities[i])
            m_entities[i]->Delete();
    }
    m_entities.Clear();
}

bool ComponentPool::Add(qlr::Entity* entity)
{
    if (!entity || m_entities.Count() >= SIZE)
        return false;
    m_entities.Add(entity);
    return true;
}
