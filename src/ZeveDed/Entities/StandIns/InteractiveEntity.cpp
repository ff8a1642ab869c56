#include "ZeveDed/Entities/StandIns/InteractiveEntity.h"

#include "ZeveDed/Entities/UnitOwner.h"

#include <cmath>

namespace game {

InteractiveEntity::~InteractiveEntity() = default;

EntityBasic* InteractiveEntity::MakeDefaultOwner(UnitOwner* player)
{
    if (!m_defaultOwner)
        m_defaultOwner = std::make_unique<EntityBasic>();
    m_defaultOwner->Adopt(this);
    m_defaultOwner->BindPlayer(player);
    return m_defaultOwner.get();
}

EntityBasic* InteractiveEntity::TakeCarrierRecord(UnitOwner* player)
{
    EntityBasic* record = player ? player->GetCarrierBasic() : nullptr;
    if (!record)
        return InteractiveEntity::MakeDefaultOwner(player);
    record->Adopt(this);
    record->BindPlayer(player);
    return record;
}

EntityAI* InteractiveEntity::CreateAI(GameEntity* marker)
{
    if (!m_ai)
        m_ai = std::make_unique<EntityAI>(this, marker);
    return m_ai.get();
}

void InteractiveEntity::RecordDefinitionKeys(const qlr::EntityDef* def)
{
    s_playerKey = KeyOf(def, "player");
    s_styleKey = KeyOf(def, "style");
    s_spawnKey = KeyOf(def, "spawn");
}

void InteractiveEntity::PlaceAt(const qlr::Vector3& position, float yaw)
{
    SetOrigin(position);
    SetAngles(yaw, 0.0f, 0.0f);
    NoteSpawnStep("place");
}

bool InteractiveEntity::IsPointInside(const qlr::Vector3& point, int flag)
{
    m_lastInsideFlag = flag;
    if (m_interiorExtent <= 0.0f)
        return false;
    const qlr::Vector3 d = point - GetPosition();
    return std::fabs(d.x) <= m_interiorExtent && std::fabs(d.y) <= m_interiorExtent &&
           std::fabs(d.z) <= m_interiorExtent;
}

int InteractiveEntity::Damage(float amount, GameEntity*)
{
    if (m_invincible || amount <= 0.0f || m_hitPoints <= 0.0f)
        return 0;
    m_hitPoints = amount >= m_hitPoints ? 0.0f : m_hitPoints - amount;
    return m_hitPoints <= 0.0f ? 1 : 0;
}

void InteractiveEntity::Heal(float amount)
{
    if (amount <= 0.0f || m_hitPoints <= 0.0f)
        return;
    m_hitPoints = m_hitPoints + amount > m_maxHitPoints ? m_maxHitPoints : m_hitPoints + amount;
}

void InteractiveEntity::StartActivation(GameEntity* activator)
{
    m_activating = activator;
    m_activationProgress = 0.0f;
}

void InteractiveEntity::CancelActivation()
{
    m_activating = nullptr;
    m_activationProgress = 0.0f;
}

} // namespace game
