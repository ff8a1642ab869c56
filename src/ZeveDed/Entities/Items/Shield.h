// A shield generator: a bubble around its holder that takes the holder's
// hits while it has charge, starts recharging after a quiet time, tells its
// holder of every hit, of each emptying (with a falling count of recharges)
// and of being full again, may damage hostile entities that come inside
// it, and may show itself only briefly after a hit. The charge is the
// part's health, 0 (empty) to 1 (full); the numbers come from the
// Equipment row of the Item row. A shield on a building stands in the AI's
// way while it is up. Every hit it absorbs, each emptying and each
// regeneration goes into the log.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/Items/Item.h"

struct CEquipmentTemplate;

namespace game {

struct HitInfo;
class PartObstacle;

class Shield : public Item {
public:
    static constexpr std::uint8_t SHIELD_DAMAGES_UNITS = 0x1;
    static constexpr std::uint8_t SHIELD_VISIBLE = 0x2;
    static constexpr std::uint8_t SHIELD_UP = 0x4;
    static constexpr std::uint8_t SHIELD_REGISTERED = 0x8;
    // At most this many hostile owners take the bubble's damage a frame.
    static constexpr std::size_t MAX_VICTIMS = 16;
    // The navigation blocker's two values.
    static constexpr float BLOCKER_FIRST = 256.0f;
    static constexpr float BLOCKER_SECOND = 160.0f;
    // The surface kind of a hit placed on the bubble ("forcefield").
    static constexpr int BUBBLE_SURFACE = 17;

    Shield(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Shield() override;

    // ---- what Shield overrides
    using Item::Serialize;
    // The shield's own fields (seven floats, three flags, the recharge
    // count), then the item record.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads its fields and the item record whole before it takes any of
    // them; a record that cannot be read is logged once and leaves the
    // shield as it was.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    // Item's clean-up; a shield registered with the AI leaves it first.
    void CleanUp() override;
    // The game entity's; then the key "item": a shield of that Item row,
    // with its frame events on.
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // Item's; a shield that is up stands in the AI's way once a building
    // holds it (the holder's equipment gives the row before the holder).
    void SetOwner(GameEntity* owner) override;
    // Hits reach the shield only through AbsorbHit.
    void Hurt(const HitInfo& hit, float factor) override;
    // The charge; coming up from empty brings the shield up, emptying it
    // takes it down.
    void SetHealth(float fraction) override;
    // Only while up: recharging after the quiet time, the event idle time,
    // the bubble's damage and the brief show after a hit.
    void Simulate(bool byPlayer) override;
    // Item's, then the Equipment row's model and numbers; up with charge,
    // down without.
    void SetItem(int id, bool fill) override;
    // Down: no charge, hidden, out of the AI's way.
    void OnShieldDown() override;
    // Up: shown unless it shows only on hits, and in the AI's way.
    void OnShieldUp() override;

    // ---- what Shield adds
    // A hit of the damage on the shield: the charge loses damage / hit
    // points (never below 0); the holder hears of it. It never takes the
    // shield down by itself. The middle argument is not used.
    virtual void AbsorbHit(const HitInfo& hit, float factor, float damage);
    // The hit points of a full shield; the shield then full (positive) or
    // down.
    virtual void SetShieldHitPoints(float value);
    // The hit is placed on the bubble: at the shield's position less the
    // direction times the radius, on the forcefield surface, its normal
    // against the direction.
    void MoveHitOntoBubble(HitInfo& hit) const;
    // Shown while asked, up and visible; shown shields are active, hidden
    // ones neither active nor solid.
    void SetEditorFlag(bool show);

    // ---- the holder's shield natives
    void SetShutdownTime(float seconds) { m_shutdownTime = seconds; }
    void SetRechargeRate(float rate) { m_rechargeRate = rate; }
    void SetRechargeCount(int count) { m_rechargeCount = count; }
    void SetEventIdle(float seconds) { m_eventIdle = seconds; }

    // ---- state
    float GetHitPoints() const { return m_hitPoints; }
    float GetRechargeRate() const { return m_rechargeRate; }
    float GetShutdownTime() const { return m_shutdownTime; }
    float GetShutdownTimer() const { return m_shutdownTimer; }
    float GetFlash() const { return m_flash; }
    float GetEventIdle() const { return m_eventIdle; }
    float GetRadius() const { return m_radius; }
    std::uint8_t GetShieldFlags() const { return m_shieldFlags; }
    bool HasShieldFlag(std::uint8_t bit) const { return (m_shieldFlags & bit) != 0; }
    int GetRechargeCount() const { return m_rechargeCount; }
    const CEquipmentTemplate* GetEquipment() const { return m_equipment; }
    bool IsRegistered() const { return HasShieldFlag(SHIELD_REGISTERED); }
    // The bubble's obstacle and the navigation blocker while registered.
    PartObstacle* GetBubbleObstacle() const { return m_bubbleObstacle.get(); }
    PartObstacle* GetNavBlocker() const { return m_navBlocker.get(); }

protected:
    void TakePartTail() override;

private:
    // The key "item" of the source.
    void ReadItemKey(const qlr::EntitySource* source);
    // The holder's name for the shield's log lines ("nobody" without a
    // holder, "an unnamed holder" for one without a name).
    const char* HolderName() const;
    bool ShowsOnHit() const;
    // The bubble turned toward a hit at the point.
    void TurnToward(const qlr::Vector3& point);
    // The bubble's damage of this frame to the hostile owners inside it.
    void DamageHostiles();
    void RegisterWithAI();
    void UnregisterFromAI();
    void SetShieldFlag(std::uint8_t bit, bool on)
    {
        m_shieldFlags = static_cast<std::uint8_t>(on ? (m_shieldFlags | bit) : (m_shieldFlags & ~bit));
    }

    float m_hitPoints = 0.0f;
    // Charge a second; infinite for an Equipment row without recharge time
    // (full on the first recharge step).
    float m_rechargeRate = 0.0f;
    float m_shutdownTime = 0.0f;
    float m_shutdownTimer = 0.0f;
    float m_flash = 1.0f;
    float m_eventIdle = 0.0f;
    float m_radius = 0.0f;
    std::uint8_t m_shieldFlags = SHIELD_VISIBLE;
    int m_rechargeCount = 0;
    const CEquipmentTemplate* m_equipment = nullptr;
    std::unique_ptr<PartObstacle> m_bubbleObstacle;
    std::unique_ptr<PartObstacle> m_navBlocker;

    // The record's own fields as read, before they are taken.
    struct SavedShield {
        float values[7] = {};
        bool flags[3] = {};
        int rechargeCount = 0;
    };
    SavedShield m_savedShield;
};

} // namespace game
