#include "ZeveDed/IslandAI/AttackWatch.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/Object.h"
#include "ZeveDed/Entities/Interactive/AIObjectOf.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/IslandAI/IslandNames.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

::Object* LivingObjectOf(InteractiveEntity* entity)
{
    return AIObjectOf(entity);
}

} // namespace

void AttackWatch::SetNames(const char* text)
{
    m_names.Parse(text);
    m_watched.clear();
    m_resolved = false;
}

void AttackWatch::Check(qlr::BaseWorld* world, qlr::Instance* tactic)
{
    if (!tactic)
        return;
    if (!m_resolved)
        Resolve(world);
    static AIScriptMethod onAttacked("OnGuardedObjectAttacked");
    for (std::size_t i = 0; i < m_watched.size(); ++i) {
        ::Object* object = LivingObjectOf(m_watched[i]->Get());
        if (object && object->GetTargeting().WasAttackedRecently(AttackWindow))
            onAttacked.Call(tactic, object);
    }
}

void AttackWatch::Resolve(qlr::BaseWorld* world)
{
    m_resolved = true;
    if (!world)
        return;
    for (const std::string& name : IslandNames::Of(m_names)) {
        auto* entity = dynamic_cast<InteractiveEntity*>(world->FindNamedEntity(qlr::CStr(name.c_str())));
        ::Object* object = LivingObjectOf(entity);
        if (!object || !object->IsAlive())
            continue;
        bool known = false;
        for (const auto& watched : m_watched)
            known = known || watched->Get() == entity;
        if (known)
            continue;
        m_watched.push_back(std::make_unique<TrackingRef<InteractiveEntity>>());
        m_watched.back()->Set(entity);
    }
}

std::vector<InteractiveEntity*> AttackWatch::GetWatched() const
{
    std::vector<InteractiveEntity*> out;
    for (const auto& watched : m_watched)
        if (InteractiveEntity* entity = watched->Get())
            out.push_back(entity);
    return out;
}

} // namespace game
