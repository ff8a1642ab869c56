#include "ZeveDed/Impacts/ImpactManager.h"

#include "world/qlr_entity.h"

qlr::Entity* ImpactManager::MakeEntity(ImpactEntity kind) const
{
    return m_maker ? m_maker(kind) : nullptr;
}

ImpactManager::~ImpactManager()
{
    EmptyPools();
}

bool ImpactManager::Append(EntityList& list, qlr::Entity* entity)
{
    if (!entity || list.Count() >= EntityList::Capacity())
        return false;
    list.Add(entity);
    return true;
}

bool ImpactManager::Remove(EntityList& list, qlr::Entity* entity)
{
    for (qlr::uint i = 0; i < list.Count(); ++i) {
        if (list[i] != entity)
            continue;
        for (qlr::uint k = i + 1; k < list.Count(); ++k)
            list[k - 1] = list[k];
        list.RemoveAtSwap(list.Count() - 1);
        return true;
    }
    return false;
}

bool ImpactManager::AddPool(ComponentPool* pool)
{
    if (!pool || m_pools.Count() >= POOL_COUNT)
        return false;
    m_pools.Add(pool);
    return true;
}

void ImpactManager::FillPools()
{
    EmptyPools();
    for (qlr::uint i = 0; i < HIT_EFFECTS; ++i)
        AddHitEffect(MakeEntity(ImpactEntity::HIT_EFFECT));
    for (qlr::uint i = 0; i < HIT_DISTORTS; ++i)
        AddHitDistort(MakeEntity(ImpactEntity::HIT_DISTORT));
    for (qlr::uint i = 0; i < SOUNDS; ++i)
        m_sounds.Add(new ImpactSound(false));
    for (qlr::uint p = 0; p < POOL_COUNT; ++p) {
        auto* pool = new ComponentPool();
        for (qlr::uint i = 0; i < ComponentPool::SIZE; ++i) {
            qlr::Entity* component = MakeEntity(ImpactEntity::COMPONENT);
            if (!component)
                break;
            component->ClearFlags(qlr::TFL_ACTIVE);
            pool->Add(component);
        }
        AddPool(pool);
    }
}

void ImpactManager::DeleteAll(EntityList& list)
{
    for (qlr::uint i = 0; i < list.Count(); ++i) {
        if (list[i])
            list[i]->Delete();
    }
    list.Clear();
}

void ImpactManager::EmptyPools()
{
    for (qlr::uint i = 0; i < m_pools.Count(); ++i)
        delete m_pools[i];
    m_pools.Clear();
    DeleteAll(m_freeHitEffects);
    DeleteAll(m_activeHitEffects);
    DeleteAll(m_freeHitDistorts);
    DeleteAll(m_activeHitDistorts);
    // No sound plays through the sources yet, so none refers to them.
    for (qlr::uint i = 0; i < m_sounds.Count(); ++i)
        delete m_sounds[i];
    m_sounds.Clear();
}

qlr::Entity* ImpactManager::Take(EntityList& free, EntityList& active)
{
    qlr::Entity* entity = nullptr;
    if (free.Count()) {
        entity = free[free.Count() - 1];
        free.RemoveAtSwap(free.Count() - 1);
    } else if (active.Count()) {
        entity = active[0];
        Remove(active, entity);
    }
    if (entity)
        Append(active, entity);
    return entity;
}

qlr::Entity* ImpactManager::TakeHitEffect(bool makeNew)
{
    if (makeNew)
        return MakeEntity(ImpactEntity::PARTICLE_EFFECT);
    return Take(m_freeHitEffects, m_activeHitEffects);
}

qlr::Entity* ImpactManager::TakeHitDistort()
{
    return Take(m_freeHitDistorts, m_activeHitDistorts);
}

void ImpactManager::ReleaseHitEffect(qlr::Entity* entity)
{
    if (Remove(m_activeHitEffects, entity))
        Append(m_freeHitEffects, entity);
}

void ImpactManager::ReleaseHitDistort(qlr::Entity* entity)
{
    if (Remove(m_activeHitDistorts, entity))
        Append(m_freeHitDistorts, entity);
}

ComponentPool* ImpactManager::FindComponentPool(int key)
{
    for (qlr::uint i = 0; i < m_pools.Count(); ++i) {
        ComponentPool* pool = m_pools[i];
        if (pool->m_key == -1)
            pool->m_key = key;
        if (pool->m_key == key)
            return pool;
    }
    return nullptr;
}
