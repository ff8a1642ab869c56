// A part that a player's unit or camera uses: a switch, a terminal, a
// repair, refuelling or re-arming pad. An instant use raises "OnUse" at
// once; a replenishing one starts a timed activation that runs while the
// user stays in reach, shows its progress on the heads-up display, drives
// the user's health, fuel or ammunition along and ends finished or broken.
// Its flags ("replenisher") say what it replenishes and who may use it; an
// activator that belongs to an interactive entity (linked) hands uses on
// to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZeveDed/Entities/Parts/ActivationState.h"
#include "ZeveDed/Entities/Parts/ActivatorPart.h"
#include "ZeveDed/Entities/Parts/CPart.h"

namespace game {

class UnitOwner;

class Activator : public CPart, public ActivatorPart, public ActivationState {
public:
    // The flags word ("replenisher").
    static constexpr std::uint32_t REPLENISH_HEALTH = 0x1;
    static constexpr std::uint32_t REPLENISH_FUEL = 0x2;
    static constexpr std::uint32_t REPLENISH_AMMO = 0x4;
    static constexpr std::uint32_t REPLENISHES = REPLENISH_HEALTH | REPLENISH_FUEL | REPLENISH_AMMO;
    static constexpr std::uint32_t HAND_ON_TO_LINKED = 0x2000;
    static constexpr std::uint32_t IGNORE_FACING = 0x4000;
    static constexpr std::uint32_t BY_CHARACTER = 0x8000;
    static constexpr std::uint32_t BY_GROUND_VEHICLE = 0x10000;
    static constexpr std::uint32_t BY_AIRCRAFT = 0x20000;
    static constexpr std::uint32_t CLASS_FILTER = BY_CHARACTER | BY_GROUND_VEHICLE | BY_AIRCRAFT;
    // The switch captures the building it belongs to.
    static constexpr std::uint32_t CAPTURE_SWITCH = 0x40000;
    // The player of the save record when there is none.
    static constexpr std::uint8_t NO_PLAYER = 255;

    Activator(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Activator() override;

    // ---- set-up and the frame
    // The part's set-up, then "model", "replenisher", the Perish row of an
    // expiring part ("perish"), the physics and the activation's keys.
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // A running activation steps; then the pending "OnContact".
    void EOnFrame(qlr::Entity* other, int extra) override;
    // The part's clean-up; the activator no longer belongs to its entity.
    void CleanUp() override;
    // Nothing for an activator of a linked entity; an expiring one is
    // wrecked by its first hurt (destroyed when it explodes, else it
    // perishes, with an expiry of 30 s when asked); the part's hurt
    // otherwise.
    void Hurt(const HitInfo& hit, float factor) override;

    // ---- use
    // The reach falls to 0 (no reach test passes) and back to the use
    // distance.
    void BlockActivation();
    void UnblockActivation();
    // A use angle and a reach above 0, and not carried as cargo.
    bool CanBeActivated();
    // The rate of the seconds (0 for none, so the progress stands), then
    // the activation begins from 0.
    void SetUseTimeAndBegin(float seconds);
    // Frame events on, in use, from the progress.
    virtual void BeginActivation(float progress);
    // A progress below 1 takes the value; frame events off, not in use.
    void EndActivation(float progress);
    // The rate of the seconds; 1 when they are not positive.
    void SetUseTime(float seconds);
    // Of the class filter (none: anyone), in reach (facing ignored with
    // the flag 0x4000) and the script's "IsActivationPossible" (user).
    bool IsActivationPossible(GameEntity* user, bool ignoreFacing);
    // The user's use: handed on to the linked entity (flag 0x2000), a
    // timed activation for a replenishing activator, else "OnUse" with the
    // user's player at once. Users the class filter refuses are ignored.
    void Use(GameEntity* user);
    // A running activation of no user or of this user breaks; an
    // interactive user's own activation is cancelled.
    void CancelUse(GameEntity* user);

    // ---- the game entity's faces of these
    void DisableUse() override { BlockActivation(); }
    void EnableUse() override { UnblockActivation(); }
    bool IsUseEnabled() override { return CanBeActivated(); }
    // A script's start of the activation by a user is that user's use;
    // without a user the activation begins from 0 at the configured time.
    void StartActivation(GameEntity* user) override;
    void CancelActivation() override { EndActivation(0.0f); }
    float GetActivationProgress() override { return m_progress; }
    void SetActivationTime(float seconds) override { SetUseTime(seconds); }
    bool CanBeUsedBy(GameEntity* user, bool ignoreFacing) override { return IsActivationPossible(user, ignoreFacing); }
    void Use(GameEntity* user, bool) override { Use(user); }
    GameEntity* GetActivator() override { return this; }
    qlr::Instance* GetPlayer() override;

    // ---- what a bound unit asks (the service pad's face)
    GameEntity* GetActivatorOwner() override { return GetContainer(); }
    std::uint32_t GetServiceFlags() override { return m_useFlags; }
    void SetUser(GameEntity* user) override { SetActivationUser(user); }
    GameEntity* GetUser() override { return GetActivationUser(); }

    // ---- the activation's handlers
    void OnActivationFinished() override;
    void OnActivationBreak() override;

    // ---- state
    const std::string& GetModelName() const { return m_modelName; }
    std::uint32_t GetUseFlags() const { return m_useFlags; }
    void SetUseFlags(std::uint32_t flags) { m_useFlags = flags; }
    // The interactive entity the activator belongs to (set by it).
    void SetLinked(GameEntity* entity);
    GameEntity* GetLinked() const;
    UnitOwner* GetOwnerPlayer() const { return m_player; }
    bool IsInUse() const { return (m_activationFlags & Activating) != 0; }

    // ---- the save record: string model, u32 flags, reference "INST" to
    // the linked entity, u8 the player's id (255: none), the part record,
    // then the activation record.
    using CPart::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Its own fields, the part record and the activation record are read
    // whole before any is taken; a record that cannot be read leaves the
    // activator as it was.
    void Serialize(qlr::SerializeInputAdapter& in) override;

protected:
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;

private:
    // The start handler: the user is told, the activation begins.
    void StartUse(GameEntity* user, float progress);
    // The class filter: none, or the user is of an allowed class or an
    // ActionCamera.
    bool PassesClassFilter(GameEntity* user) const;
    // The "OnActivationStart", "OnActivationFinished" and
    // "OnActivationBreak" events with the activator, and the game event.
    void RaiseActivationEvent(int which);

    std::string m_modelName;
    std::uint32_t m_useFlags = 0;
    TrackingRef<ReferenceAnchor> m_linked;
    UnitOwner* m_player = nullptr;

    // What a load read, taken with the part record.
    struct Saved {
        std::string modelName;
        std::uint32_t useFlags = 0;
        void* linked = nullptr;
        std::uint8_t player = NO_PLAYER;
        ActivationState activation;
        void* user = nullptr;
    };
    std::unique_ptr<Saved> m_saved;
};

} // namespace game
