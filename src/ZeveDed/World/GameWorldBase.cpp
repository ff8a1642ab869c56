#include "ZeveDed/World/GameWorldBase.h"

#include <algorithm>

void GameWorldBase::Register(qlr::Entity* entity)
{
    if (entity && std::find(m_registered.begin(), m_registered.end(), entity) == m_registered.end())
        m_registered.push_back(entity);
}

void GameWorldBase::Unregister(qlr::Entity* entity)
{
    m_registered.erase(std::remove(m_registered.begin(), m_registered.end(), entity), m_registered.end());
}
