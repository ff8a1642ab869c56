// The gears not built yet (the Rizir hook, the Roridu capsule) as far as
// the game is built: a gear that keeps what the holders ask of those kinds
// (active, trigger, charges, spent, healer, data, the capsule's
// deployment, the uses and stops of its owner) and answers the item
// operations with them. The classes RizirHook and RoriduCapsule of the
// scripts derive from it until theirs land.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Items/GearAncestor.h"

struct CItemDataTemplate;

namespace game {

class GameEntity;

class EquipmentItem : public GearAncestor {
public:
    EquipmentItem(const qlr::Class* cls, const qlr::EntitySource* source);

    void SetActive(bool active) override { m_active = active; }
    bool IsActive() const { return m_active; }
    void SetTrigger(bool fire, bool, bool forced) override
    {
        m_trigger = fire;
        m_forced = forced;
    }
    bool GetTrigger() const { return m_trigger; }
    int GetAmmo() override { return m_ammo; }
    void SetAmmo(int count) override { m_ammo = count; }
    void AddAmmo(int count) override { m_ammo += count; }
    bool IsUsedUp() override { return m_spent; }
    bool IsHealer() const { return m_healer; }

    // The item's data row (attack, defence and support values): the one
    // set, else its Item row's Data link; null without either.
    const CItemDataTemplate* GetData() const { return m_data ? m_data : GetItemData(); }
    void SetData(const CItemDataTemplate* data) { m_data = data; }

    // The Roridu capsule: the building it deploys to, its state (0 in, 1
    // deploying, 2 out) and the retractions asked with their reason.
    void SetCapsuleTarget(GameEntity* target) { m_capsuleTarget = target; }
    bool Deploy()
    {
        if (m_capsuleState != 0)
            return false;
        m_capsuleState = 1;
        return true;
    }
    void Retract(bool reason)
    {
        m_capsuleState = 0;
        m_retractions.push_back(reason);
    }
    GameEntity* m_capsuleTarget = nullptr;
    int m_capsuleState = 0;
    std::vector<bool> m_retractions;

    // The item's use stopped by its owner: counted, then the trigger let go.
    void ReleaseTrigger(bool spent) override
    {
        ++m_useStops;
        GearAncestor::ReleaseTrigger(spent);
    }
    unsigned m_useStops = 0;
    // The item used by its owner (its use operation with 1, 0, 0): a
    // launcher spends one of its charges.
    void UseCharge()
    {
        ++m_uses;
        if (m_ammo > 0)
            --m_ammo;
    }
    unsigned m_uses = 0;

    int m_ammo = 0;
    bool m_healer = false;
    bool m_spent = false;

private:
    bool m_active = false;
    bool m_trigger = false;
    bool m_forced = false;
    const CItemDataTemplate* m_data = nullptr;
};

} // namespace game
