// An item of an entity's equipment (weapon, shield, gear, the Rizir hook,
// the Roridu capsule) as far as the game is built: its template's values
// the rack reads, its state (enabled, active, trigger, selected,
// ammunition and health), where it is mounted, and its owner's player and
// AI. The item classes will replace it; until then the rack makes these.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/qlr_handleserial.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

struct CCameraTemplate;
struct CItemDataTemplate;
struct CItemTemplate;
struct CMountPointTemplate;

namespace qlr {
class Entity;
class Instance;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class EntityAI;
class GameEntity;

class EquipmentItem {
public:
    // The class the template asks for: "Weapon", "RizirHook",
    // "RoriduCapsule", "Shield" or "Gear".
    EquipmentItem(const CItemTemplate* itemTemplate, const char* className);
    // A template id alone (a save of the item read back).
    EquipmentItem(int templateId, int itemType, int classRecord, int order, bool selectable, bool canDuplicate);
    ~EquipmentItem();
    EquipmentItem(const EquipmentItem&) = delete;
    EquipmentItem& operator=(const EquipmentItem&) = delete;
    // Whether the address is an item that exists now: a saved reference
    // is taken only when it is.
    static bool IsLive(const void* address);
    // Whether that item still exists: live at its address and of that
    // serial (an item made since in its memory is another).
    static bool IsLive(const EquipmentItem* item, unsigned serial);
    // A number no other item of the run has (never 0).
    unsigned GetSerial() const { return m_serial.Get(); }

    int GetTemplateId() const { return m_templateId; }
    int GetItemType() const { return m_itemType; }
    int GetClassRecord() const { return m_classRecord; }
    // -1 without an order.
    int GetOrder() const { return m_order; }
    bool IsSelectable() const { return m_selectable; }
    bool CanDuplicate() const { return m_canDuplicate; }
    bool IsShield() const { return m_className == "Shield"; }
    bool IsHealer() const { return m_healer; }
    bool IsSpent() const { return m_spent; }
    const std::string& GetClassName() const { return m_className; }
    // The item row's flag word (0x20: held ready while moving).
    unsigned GetFlags() const { return m_itemFlags; }
    unsigned m_itemFlags = 0;

    void Enable(bool on, bool loud)
    {
        m_enabled = on;
        m_loud = loud;
    }
    void Activate() { m_active = true; }
    void Deactivate() { m_active = false; }
    bool IsEnabled() const { return m_enabled; }
    bool IsActive() const { return m_active; }
    void SetTrigger(bool on, bool forced)
    {
        m_trigger = on;
        m_forced = forced;
    }
    bool GetTrigger() const { return m_trigger; }
    void OnSelect() { m_selected = true; }
    void OnDeselect() { m_selected = false; }
    bool IsSelected() const { return m_selected; }
    void SetAI(EntityAI* ai) { m_ai = ai; }
    void SetPlayer(qlr::Instance* player) { m_player = player; }
    void SetVisible(bool on) { m_visible = on; }
    void SetSolid(bool on) { m_solid = on; }

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False for a short record or a health outside 0..1.
    bool Read(qlr::SerializeInputAdapter& in);

    // The item's data row (attack, defence and support values); null
    // without one.
    const CItemDataTemplate* GetData() const { return m_data; }
    void SetData(const CItemDataTemplate* data) { m_data = data; }

    // A shield: its health is m_health; it shuts down at 0 or less, takes
    // the hits it absorbs while its health is above 0 (counted with their
    // effectiveness and damage), and keeps its timing values.
    void SetShieldHealth(float health)
    {
        m_health = health;
        if (health <= 0.0f)
            m_shutDown = true;
    }
    void AbsorbHit(float effectiveness, float damage)
    {
        ++m_absorbedHits;
        m_absorbed.push_back({effectiveness, damage});
    }
    float m_shutdownTime = 0.0f;
    // The bubble's radius in world units (the Equipment row's Radius).
    float m_radius = 0.0f;
    float m_rechargeRate = 0.0f;
    int m_rechargeCount = 0;
    float m_eventIdle = 0.0f;
    bool m_shutDown = false;
    unsigned m_absorbedHits = 0;
    std::vector<std::pair<float, float>> m_absorbed;

    // Aiming: the item's own matrix and muzzle, its charge, lock, zoom
    // and over-aim values, whether its template allows the stereo aim
    // point, and what it was told (the target and entity it aims at and
    // how often, whether it is the local player's current item, its
    // refreshes, its exclusion from the next trace).
    qlr::Matrix43 m_matrix = qlr::Matrix43(true);
    qlr::Vector3 m_muzzle = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_charge = 0.0f;
    bool m_locked = false;
    float m_zoom = 0.0f;
    float m_overAim = 0.0f;
    void AimAt(const qlr::Vector3& target, GameEntity* entity)
    {
        m_aimTarget = target;
        m_aimEntity = entity;
        ++m_aims;
    }
    qlr::Vector3 m_aimTarget = qlr::Vector3(0.0f, 0.0f, 0.0f);
    GameEntity* m_aimEntity = nullptr;
    unsigned m_aims = 0;

    // The Roridu capsule: the building it deploys to, its state (0 in, 1
    // deploying, 2 out) and the retractions asked with their reason; the
    // template flag that keeps an item from being replaced when removed.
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
    bool m_templateFlag = false;
    bool m_localCurrent = false;
    unsigned m_refreshes = 0;

    // What the units' AI asks of a weapon: its readiness to fire, its
    // weapon row, and its projectile (kind 4 arcs: gravity factor, speed)
    // with the spread of its aim.
    bool m_readyToFire = false;
    int m_weaponRow = -1;
    int m_projectileKind = 0;
    float m_gravityFactor = 1.0f;
    float m_projectileSpeed = 0.0f;
    float m_spread = 0.0f;

    // The mount: its mount-point row (null: the rack's slot row), the
    // mount transform, and the servo that turns the item (a target yaw and
    // pitch, each held within the mount's limits, becomes its own).
    const CMountPointTemplate* m_mount = nullptr;
    // The item's entity on its carrier (null: the item shows none).
    qlr::Entity* m_entity = nullptr;
    qlr::Matrix43 m_mountMatrix = qlr::Matrix43(true);
    void SetServoTarget(float yaw, float pitch)
    {
        m_servoYaw = yaw < m_yawLimits[0] ? m_yawLimits[0] : (yaw > m_yawLimits[1] ? m_yawLimits[1] : yaw);
        m_servoPitch =
            pitch < m_pitchLimits[0] ? m_pitchLimits[0] : (pitch > m_pitchLimits[1] ? m_pitchLimits[1] : pitch);
        ++m_servoTargets;
    }
    float m_yawLimits[2] = {-180.0f, 180.0f};
    float m_pitchLimits[2] = {-180.0f, 180.0f};
    float m_servoYaw = 0.0f;
    float m_servoPitch = 0.0f;
    unsigned m_servoTargets = 0;
    // A turret weapon's aim: its offset from the target, and its update
    // with the owner's heading, the time slice and a lead (the last are
    // kept, the updates counted).
    qlr::Vector3 m_aimOffset = qlr::Vector3(0.0f, 0.0f, 0.0f);
    void UpdateAim(float heading, float slice, const qlr::Vector3& lead)
    {
        m_aimHeading = heading;
        m_aimSlice = slice;
        m_aimLead = lead;
        ++m_aimUpdates;
    }
    float m_aimHeading = 0.0f;
    float m_aimSlice = 0.0f;
    qlr::Vector3 m_aimLead = qlr::Vector3(0.0f, 0.0f, 0.0f);
    unsigned m_aimUpdates = 0;
    // The item's use stopped by its owner.
    void StopUse() { ++m_useStops; }
    unsigned m_useStops = 0;
    // The item used by its owner (its use operation with 1, 0, 0): a
    // launcher spends one of its charges (m_ammo).
    void Use()
    {
        ++m_uses;
        if (m_ammo > 0)
            --m_ammo;
    }
    unsigned m_uses = 0;
    // The item's entity: engine flags set on it, and its marks dirty and
    // updates as its owner asks them.
    void SetEngineFlags(std::uint32_t flags) { m_engineFlags |= flags; }
    void MarkDirty() { ++m_dirtyMarks; }
    void Update() { ++m_updates; }
    std::uint32_t m_engineFlags = 0;
    unsigned m_dirtyMarks = 0;
    unsigned m_updates = 0;
    // The mount record's absolute-yaw flag, the cameras the item template
    // links (null: none) and the item's own turret test.
    bool m_absoluteYaw = false;
    const CCameraTemplate* m_camera = nullptr;
    const CCameraTemplate* m_exteriorCamera = nullptr;
    bool m_turretAim = false;

    int m_ammo = 0;
    float m_health = 1.0f;
    int m_slot = -1;
    int m_bone = -1;
    qlr::Vector3 m_offset = qlr::Vector3(0.0f, 0.0f, 0.0f);
    GameEntity* m_rootLink = nullptr;
    // The rack that holds the item; null while none does.
    const void* m_holder = nullptr;
    bool m_healer = false;
    bool m_spent = false;

    // The item as the scripts' object: an entity of the item's class, kept
    // out of every world, made on the first request and deleted with the
    // item; null when the scripts cannot make that class.
    GameEntity* GetScriptEntity();

private:
    qlr::HandleSerial m_serial;
    GameEntity* m_scriptEntity = nullptr;
    int m_templateId = -1;
    int m_itemType = 0;
    int m_classRecord = 0;
    int m_order = -1;
    bool m_selectable = false;
    bool m_canDuplicate = false;
    std::string m_className;
    bool m_enabled = false;
    bool m_loud = false;
    bool m_active = false;
    bool m_trigger = false;
    bool m_forced = false;
    bool m_selected = false;
    bool m_visible = true;
    bool m_solid = true;
    EntityAI* m_ai = nullptr;
    qlr::Instance* m_player = nullptr;
    const CItemDataTemplate* m_data = nullptr;
};

} // namespace game
