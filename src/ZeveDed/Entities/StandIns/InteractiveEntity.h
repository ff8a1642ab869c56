// The interactive entity (units, buildings, cameras) as far as the game is
// built: the definition keys of its family, the defaults of its AI, plan,
// dock and camera operations, and, standing in for its own versions, the
// owner, health, use and activation state the scripts read and set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/EntityBasic.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/UnitOwner.h"

namespace game {

class InteractiveEntity : public GameEntity {
public:
    InteractiveEntity(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}
    ~InteractiveEntity() override;

    static void RecordDefinitionKeys(const qlr::EntityDef* def);
    static inline qlr::uint s_playerKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_styleKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_spawnKey = qlr::EntityDef::NONE;

    // Its own versions of the root's operations (state only).
    float GetAbsHealth() override { return m_hitPoints; }
    float GetHealth() override { return m_maxHitPoints > 0.0f ? m_hitPoints / m_maxHitPoints : 0.0f; }
    float GetFuel() override { return m_fuel; }
    // Answers 1 when the damage destroyed the entity.
    int Damage(float amount, GameEntity* source) override;
    void Heal(float amount) override;
    void SetUsableByEnemy(bool usable) override { m_usableByEnemy = usable; }
    bool IsUsableByEnemy() override { return m_usableByEnemy; }
    void EnableUse() override { m_useEnabled = true; }
    void DisableUse() override { m_useEnabled = false; }
    bool IsUseEnabled() override { return m_useEnabled; }
    void SetInvincibility(bool on) override { m_invincible = on; }
    bool GetInvincibility() override { return m_invincible; }
    void ForcePlayer(qlr::Instance* player) override { m_player = player; }
    void SetPlayer(qlr::Instance* player) override { m_player = player; }
    qlr::Instance* GetPlayer() override { return m_player; }
    void StartActivation(GameEntity* activator) override;
    void CancelActivation() override;
    void SetActivationTime(float seconds) override { m_activationTime = seconds; }
    float GetActivationProgress() override { return m_activationProgress; }
    GameEntity* GetActivator() override { return nullptr; }
    qlr::Vector3 GetStrategyPos() override { return m_strategyPos; }

    // The set-up of a spawned entity, in the order the session runs it:
    // network set-up, creation flags, trait bits, initialisation, the
    // post-initialisation, two further steps, then placement, highlight and
    // activation. The stand-in keeps what each step was given and the
    // order of the steps.
    virtual void SetUpNetwork(uint8_t netFlag) { m_netFlag = netFlag; NoteSpawnStep("net"); }
    virtual void SetCreationFlags(unsigned flags) { m_creationFlags = flags; NoteSpawnStep("flags"); }
    virtual void AddTraits(unsigned traits) { m_traits |= traits; NoteSpawnStep("traits"); }
    virtual void InitSpawned(int player, int templateId, unsigned flags)
    {
        m_spawnPlayer = player;
        m_templateId = templateId;
        m_initFlags = flags;
        NoteSpawnStep("init");
    }
    virtual void PostInit(int, unsigned) { NoteSpawnStep("postinit"); }
    virtual void SetUpParts() { NoteSpawnStep("parts"); }
    virtual void SetUpState() { NoteSpawnStep("state"); }
    virtual void PlaceAt(const qlr::Vector3& position, float yaw);
    virtual void PlacedAtMatrix() { NoteSpawnStep("placed"); }
    virtual void StartController(int mode) { m_controllerMode = mode; NoteSpawnStep("controller"); }
    virtual void SetHighlight(bool on) { m_highlighted = on; NoteSpawnStep("highlight"); }
    uint8_t GetNetFlag() const { return m_netFlag; }
    unsigned GetCreationFlags() const { return m_creationFlags; }
    unsigned GetTraits() const { return m_traits; }
    unsigned GetInitFlags() const { return m_initFlags; }
    int GetSpawnPlayer() const { return m_spawnPlayer; }
    int GetTemplateId() const { return m_templateId; }
    bool IsHighlighted() const override { return m_highlighted; }
    const std::string& GetSpawnSteps() const { return m_spawnSteps; }

    // What the session's queries over its tracked entities ask: whether a
    // point lies inside it (buildings; the stand-in answers by a box of
    // half extent m_interiorExtent around its position, none when 0), the
    // range of its weapon (0 without one), whether it is hostile to the
    // controlled player and a valid target, and the steps of a hand-over to
    // another player. The stand-in keeps what it is told and counts steps.
    virtual bool IsPointInside(const qlr::Vector3& point, int flag);
    virtual float GetWeaponRange() { return m_weaponRange; }
    // How far the heads-up display shows telemetry around the unit.
    virtual float GetTelemetryRange() { return m_telemetryRange; }
    virtual bool IsHostile() { return m_hostile; }
    virtual bool IsValidTarget() { return m_validTarget; }
    void EnableMaterialRemap() { m_traits |= 1u; }
    qlr::Instance* GetMarker() const { return m_marker; }
    virtual void RefreshMarker() { ++m_markerRefreshes; }
    virtual void RelinkIsland() { ++m_islandRelinks; }

    // The owner record: a spawn without one asks the entity for its
    // default, a record of its own bound to the player.
    EntityBasic* GetOwner() const { return m_owner; }
    void SetOwner(EntityBasic* owner) { m_owner = owner; }
    virtual EntityBasic* MakeDefaultOwner(UnitOwner* player);

    // The AI object: made on request for a strategic-map marker, kept by
    // the entity until the session deletes it. The teardown step runs
    // first (counted).
    EntityAI* GetAI() const { return m_ai.get(); }
    virtual EntityAI* CreateAI(GameEntity* marker);
    void DeleteAI() { m_ai.reset(); }

    // Defaults of the operations the interactive entity declares.
    virtual void EnableAI() {}
    virtual void DisableAI() {}
    // Releases the entity's AI as it leaves the session.
    virtual void DestroyAI() { ++m_aiTeardowns; }
    virtual void PlanSuspend() {}
    virtual void PlanEnable() {}
    virtual void PlanClear() {}
    virtual void ProcessDock() {}
    virtual void ProcessUndock() {}
    virtual bool HasPlan() { return false; }
    virtual bool IsPlanSuspended() { return false; }
    virtual bool IsDocked() { return false; }
    virtual bool IsDocking() { return false; }
    virtual void AutoPilot(bool) {}
    virtual void EnableCameraExterior(bool) {}
    virtual bool IsCameraExterior() { return false; }
    virtual int InvokeHackOfBuilding(InteractiveEntity*) { return 0; }
    virtual qlr::Instance* GetRepairSystem() { return nullptr; }
    GameEntity* GetCargo() { return nullptr; }

    // Small operations of the class.
    void SetTraits(std::uint32_t traits) { m_traits = traits; }
    bool IsOwnerOtherThan(const qlr::Instance* player) { return GetPlayer() != player; }
    bool IsUpsideDown() const { return IGetMatrix().m[2].z < 0.5f; }

    float m_hitPoints = 100.0f;
    float m_maxHitPoints = 100.0f;
    float m_fuel = 1.0f;
    float m_activationTime = 0.0f;
    float m_activationProgress = 0.0f;
    qlr::Vector3 m_strategyPos = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Instance* m_player = nullptr;
    GameEntity* m_activating = nullptr;
    std::uint32_t m_traits = 0;
    bool m_usableByEnemy = false;
    bool m_useEnabled = true;
    bool m_invincible = false;
    float m_interiorExtent = 0.0f;
    int m_lastInsideFlag = 0;
    float m_weaponRange = 0.0f;
    float m_telemetryRange = 0.0f;
    bool m_hostile = false;
    bool m_validTarget = true;
    qlr::Instance* m_marker = nullptr;
    unsigned m_markerRefreshes = 0;
    unsigned m_islandRelinks = 0;
    unsigned m_aiTeardowns = 0;

protected:
    // A carrier's default owner: its player's carrier record, which adopts
    // it; a player without one (the neutral player, or none) leaves the
    // carrier a record of its own.
    EntityBasic* TakeCarrierRecord(UnitOwner* player);

private:
    void NoteSpawnStep(const char* step)
    {
        if (!m_spawnSteps.empty())
            m_spawnSteps += ' ';
        m_spawnSteps += step;
    }

    uint8_t m_netFlag = 0;
    unsigned m_creationFlags = 0;
    unsigned m_initFlags = 0;
    int m_spawnPlayer = -1;
    int m_templateId = -1;
    int m_controllerMode = 0;
    bool m_highlighted = false;
    std::string m_spawnSteps;
    EntityBasic* m_owner = nullptr;
    std::unique_ptr<EntityBasic> m_defaultOwner;
    std::unique_ptr<EntityAI> m_ai;
};

} // namespace game
