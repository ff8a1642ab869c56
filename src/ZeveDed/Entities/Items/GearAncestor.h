// The items that do one thing when used, a limited number of times: launch
// a projectile from behind a hatch, lower a hook under a Rizir, open a
// capsule on a Roridu. The gear keeps its Equipment and Projectile rows,
// its charges (-1: unlimited) and the hatch (a door) that must open before
// it fires; a use opens the hatch, and the launch follows once the hatch
// reports open, which closes it again.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Items/Item.h"
#include "world/qlr_entityref.h"

struct CEquipmentTemplate;
struct CProjectileTemplate;

namespace qlr {
class Animation;
}

namespace game {

class Door2;

class GearAncestor : public Item {
public:
    // The charges of a gear that never runs out.
    static constexpr int UNLIMITED = -1;
    // The Projectile types whose launch aims at the command centre.
    static constexpr int CENTRE_TYPE_A = 7408;
    static constexpr int CENTRE_TYPE_B = 13112;
    // The Sort rows of the gears that need a charge to be used.
    static constexpr int CHARGED_SORT_A = 5914;
    static constexpr int CHARGED_SORT_B = 5915;
    // Where the launch aims without an aim point: this far along the
    // forward axis.
    static constexpr float FAR_AIM = 32000.0f;

    // Entity flags 0x1 and 0x2 set, 0x200 cleared.
    GearAncestor(const qlr::Class* cls, const qlr::EntitySource* source);
    ~GearAncestor() override;

    // ---- what GearAncestor overrides
    using Item::Serialize;
    // The item record, the Projectile and Equipment rows' ids (-1 none),
    // the door's reference and the charges.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // A gear reads no source keys.
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // The game entity's, then the same on the mount entity.
    void SetSolid(bool solid) override;
    bool IsGear() override { return true; }
    // Item's, then the Equipment row (its sound set, its charges unless a
    // saved game loads, its model) and the Projectile row (its model when
    // none yet); the model shown when the Item row is visible.
    void SetItem(int id, bool fill) override;
    // A door that reports open is closed and the gear fires.
    void Simulate(bool byPlayer) override;
    // The door opens or closes.
    bool IsOperating() override;
    const CEquipmentTemplate* GetEquipmentTemplate() override { return m_equipment; }
    // Only a pull does anything: nothing without charges (the gear hidden
    // when its row hides depleted gears); a door is opened (the launch
    // follows it), else the gear fires at once; a charge is spent.
    void SetTrigger(bool fire, bool byAI, bool forced) override;
    int GetAmmo() override { return m_charges; }
    // The Equipment row's Count; 0 without a row.
    int GetAmmoCapacity() override;
    void SetAmmo(int count) override { m_charges = count; }
    void AddAmmo(int count) override { m_charges += count; }
    void SetDoor(GameEntity* door) override;
    // No charges left of a disposable Item row.
    bool IsUsedUp() override;
    // Gears of the Sort rows 5914 and 5915 need a charge; all others can.
    bool CanUse() override;
    // The door exists and is not closed.
    bool IsDeployed() override;
    bool RequiresCargo() override;

    // ---- the gear's own operations
    // Shown while asked and the Item row is visible; never a launcher with
    // no charges left.
    virtual void SetEditorFlag(bool show);
    // The launch: the "start" sound, then the projectile from the gear's
    // position (moved by its barrel) at the aim point, or at the command
    // centre for the types 7408 and 13112.
    void FireGear();
    // The opening animation of the hook and the capsule reached its end
    // (fully open) or its start (closed again); nothing for a launcher.
    virtual void OnGearOpened() {}
    virtual void OnGearClosed() {}

    // ---- state
    const CProjectileTemplate* GetProjectileRow() const { return m_projectileRow; }
    const CEquipmentTemplate* GetEquipment() const { return m_equipment; }
    Door2* GetDoor() const;
    int GetCharges() const { return m_charges; }

protected:
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;
    // The Equipment row's opening animation, with a reference the caller
    // holds: its preloaded one, else the one its Object names; null
    // without.
    qlr::Animation* LoadOpeningAnimation() const;

    const CProjectileTemplate* m_projectileRow = nullptr;
    const CEquipmentTemplate* m_equipment = nullptr;
    qlr::EntityRef m_door;
    int m_charges = 0;

private:
    bool HidesWhenDepleted() const;
    bool IsVisibleRow() const;

    // The record's fields as read, before they are taken.
    struct SavedGear {
        int projectile = -1;
        int equipment = -1;
        void* door = nullptr;
        int charges = 0;
    };
    SavedGear m_savedGear;
};

} // namespace game
