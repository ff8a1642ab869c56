// A structure standing on an island: a command centre, a slot building or a
// universal post derives from it. A building is always in one of nine
// states: an empty site or a ruin, standing, five timed construction stages,
// or collapsing. Construction and capture start through TryCapture (or
// Build, BeginTakeover); each stage moves the building's model, the
// construction shield and the site model and counts a progress from 0 to 1.
// A destroyed building collapses along its template's timings and becomes a
// ruin again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/HackSite.h"
#include "ZeveDed/Entities/MemorableBuilding.h"

struct CBuildingTemplate;
struct CMountPointTemplate;
struct WeaponMount;
class SiteModel;
class ConstructionShieldModel;

namespace qlr {
class WorldOccluder;
}

namespace game {

class DamageParticleAnchor;

class Building : public InteractiveEntity, public MemorableBuilding, public HackSite {
public:
    enum State : std::uint32_t {
        EmptySite = 0,
        Ruin = 1,
        Standing = 2,
        Preparing = 3,     // 3 s
        RaisingShield = 4, // 2 s: the site model sinks, the shield rises
        Growing = 5,       // BuildSpeed minutes of strategic time
        LoweringShield = 6, // 2 s
        Finishing = 7,     // 3 s
        Collapsing = 8,
    };
    // Action items.
    static constexpr int BuildItem = 3218;
    static constexpr int CaptureItem = 7028;
    static constexpr int NoAction = -1;
    // Trait bit: the owner may capture its own building.
    static constexpr std::uint32_t OwnerMayCapture = 0x40000;
    // Build failure codes.
    static constexpr int FailDeliveryStanding = 1;
    static constexpr int FailDeliverySite = 2;
    static constexpr int FailCaptureSite = 3;
    static constexpr int FailBuildStanding = 4;
    static constexpr int FailOwnCapture = 7;
    static constexpr int FailBusy = 8;
    static constexpr int TemplateList = 617;
    // Entity flag of buildings read from an entity file.
    static constexpr qlr::uint FromEntityFile = 0x400;

    Building(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Building() override;

    // ---- the root's and the interactive entity's operations
    using GameEntity::Serialize;
    // State, action, controller count, progress, rest pose, the interactive
    // record, the pending owner, the activator, the shield flag and the
    // damage-particle anchors.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void OnDelete() override;
    void InitFromSource(const qlr::EntitySource* source) override;
    bool IsBuilding() override { return true; }
    int GetTemplateListId() override { return TemplateList; }
    void TakeHit(const HitRecord& hit, float effectiveness) override;
    void StartActivation(GameEntity* activator) override;
    GameEntity* GetActivator() override;
    void EnableComplex() override;
    void DisableComplex() override;
    void Use(GameEntity* user, bool flag) override;
    void AddChildID(qlr::uint id) override { m_dependents.push_back(id); }
    float GetBoundingRadius() override;
    int SetEntityStyle(int id) override;
    bool PrepareAI(bool clientMode) override;
    void DestroyAI() override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void InitStyle(int playerNumber, int styleId, std::uint32_t value) override;
    void DestroyEntity() override;
    Item* Equip(int slot, int templateId, bool quiet) override;
    void OnDestroyed() override;
    void OnActivationFinished() override;
    float GetHeight() override { return m_restPosition.z; }
    // A model set on a building without anchors gives it one damage-particle
    // anchor per definition of its type.
    qlr::VObjectInstance* SetObject(qlr::VObject* object, const char* name) override;
    // Damage particles while standing, see the source.
    void OnHurt(float before, float now) override;

    // ---- the building's own operations
    virtual void OnHacked(qlr::Instance* player, bool notify);
    virtual void OnBuilt(qlr::Instance* player, bool notify);
    virtual bool IsInBuildRange(const qlr::Vector3&, bool) { return false; }
    // Standing, owned by another player than the unit's, its own use angle
    // and distance positive, and the unit a Roridu.
    virtual bool CanBeCapturedBy(GameEntity* unit);
    // Standing, an activator registered that carries the hackable part
    // flag, owners that differ, the activator's use angle and distance
    // positive, and the unit a Roridu.
    virtual bool CanBeHackedBy(GameEntity* unit);
    virtual bool CanBeRebuiltBy(GameEntity*) { return false; }
    // The unit may capture, hack or rebuild the building.
    bool CanBeWorkedBy(GameEntity* unit);
    bool IsConstructionSite() const { return m_state == EmptySite || m_state == Ruin; }
    bool IsStanding() const { return m_state >= Standing && m_state < Collapsing; }
    virtual bool IsAlwaysActive() { return false; }
    // The owner's side, while the building is present (standing or under
    // construction).
    bool IsOwnerLocal() override;
    bool IsOwnerRemote() override;
    bool IsDetectable() const;
    // The ID of the row's BuildingType; -1 without one.
    int GetBuildingType() const override;
    // ---- what the island memory keeps of the building: its style as its
    // template, its state, and its build time as the time a full repair
    // takes; on return a destroyed building is a ruin again and one of
    // another template takes that style.
    int GetBuildingTemplateId() const override;
    int GetBuildingState() const override { return int(m_state); }
    float GetFullRepairMinutes() const override;
    void RestoreFromMemory(float fraction, bool regenerating, bool destroyed, int templateId) override;
    float GetBuildTime() const;
    void SetRestPose(const qlr::Matrix43& matrix);
    // A row whose construction or collapse timing is no duration is warned
    // about once; this forgets which rows were (with the template store).
    static void ForgetRowWarnings();

    // Shows state s; sets the state itself only for 3 and 5.
    void ApplyState(std::uint32_t s, bool resetProgress);
    // The single entry for starting work on the building (see the source).
    bool TryCapture(qlr::Instance* instance, qlr::Instance* player, int actionId);
    bool CaptureWithItem(qlr::Instance* instance, qlr::Instance* player, GameEntity* part);
    // ---- what a hacking capsule asks: TryCapture with its item, and the
    // row's AX, AY and AZ.
    bool AcceptCapture(qlr::Instance* unit, qlr::Instance* player, int itemId) override
    {
        return TryCapture(unit, player, itemId);
    }
    qlr::Vector3 GetHackOffsets() const override;
    void BeginTakeover(qlr::Instance* player);
    // The scripts' Build: BeginTakeover posted for later, run only while
    // the building is still a site.
    void Build(qlr::Instance* player);
    void RunPostedTakeover();
    void UpdateActivity(bool force);
    void ReloadEntityWorld();
    void ReleaseVisual();
    // The AI's hit zones: the interactive entity's while standing, else one
    // zone above the site.
    void InitHitZones();
    void ResetToSite();
    // The per-frame work with the world's and the strategic time step.
    void Frame(float worldSlice, float strategicSlice);
    // ---- the damage particles
    // Every anchor's particle is stopped, then the activity is updated.
    void StopDamageParticles();
    // Every anchor with a particle lets a finished one go and advances the
    // others by the time slice.
    void UpdateDamageParticles(float timeSlice);
    // Any anchor has a particle.
    bool HasDamageParticle() const;
    // Every anchor goes (their particles stopped).
    void ReleaseDamageParticleAnchors();
    const std::vector<std::unique_ptr<DamageParticleAnchor>>& GetDamageParticleAnchors() const { return m_anchors; }

    // ---- what tests and the game read
    std::uint32_t GetState() const { return m_state; }
    int GetActionId() const { return m_actionId; }
    float GetProgress() const { return m_progress; }
    qlr::Instance* GetPendingOwner() const { return m_pendingOwner; }
    const qlr::Vector3& GetRestAngles() const { return m_restAngles; }
    const qlr::Vector3& GetRestPosition() const { return m_restPosition; }
    SiteModel* GetSiteModel() const { return m_siteModel.get(); }
    ConstructionShieldModel* GetShield() const { return m_shield.get(); }
    unsigned GetControllerCount() const { return m_controllerCount; }
    // The serial of the AI object the turret (the building's index-th
    // weapon) holds as its target; 0 for none.
    std::uint32_t GetTurretTargetSerial(unsigned turret) const;
    const std::vector<qlr::uint>& GetDependents() const { return m_dependents; }
    const CBuildingTemplate* GetBuildingRow() const;
    // The activator part registered as the building's use point.
    void RegisterActivator(InteractiveEntity* activator);
    void ReleaseActivator();

protected:
    void SetPendingOwner(qlr::Instance* player) { m_pendingOwner = player; }
    // The building's fields after the interactive record (and the ones
    // before it, read first), taken with the whole record.
    bool ReadRecordTail(qlr::SerializeInputAdapter& in) override;
    void TakeRecordTail() override;
    void DropRecordTail() override;

private:
    void CreateSiteModel();
    void DeleteSiteModel();
    void CreateShield();
    void DeleteShield();
    void SetShieldLevel(float level);
    void RegisterOccluders();
    void RemoveOccluders();
    void ReportFailure(int code);
    void RunStage(float worldSlice, float strategicSlice);
    void Collapse();
    void UpdateWeapons(float worldSlice);
    // The target a turret takes from its own arc (filed under the key):
    // the nearest live enemy the arc reported at the last sensing pass, at
    // the first of its zones in the arc.
    struct ArcTarget {
        EntityAI* ai = nullptr;
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::uint32_t serial = 0;
    };
    bool TakeArcTarget(int key, ArcTarget& chosen) const;
    void AdvanceActivation(float worldSlice);
    void RaiseCampaign(const char* name, qlr::Instance* other);
    void SetUpBuildingAI();
    // The weapon controller of the building's index-th weapon (the item),
    // with the item's mount, and the weapon's arc in the AI object's
    // sensor table under the controller's key.
    void AddWeaponController(int index, Item* item);
    void AddWeaponArcSensor(int key, const WeaponMount& mount, const CMountPointTemplate* point);
    // 1 / seconds, or a rate that ends the stage at once (with one warning
    // for the row) when the seconds are not a positive number.
    float GuardedRate(float seconds, const char* what) const;
    qlr::Matrix43 RestMatrix() const;

    std::uint32_t m_state = Standing;
    int m_actionId = NoAction;
    unsigned m_controllerCount = 0;
    // Each turret's target (AI object serial, 0 for none), by weapon index.
    std::vector<std::uint32_t> m_turretTargets;
    bool m_aiCreated = false;
    float m_progress = 0.0f;
    qlr::Vector3 m_restAngles = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_restPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Instance* m_pendingOwner = nullptr;
    std::unique_ptr<SiteModel> m_siteModel;
    TrackingRef<InteractiveEntity> m_activatorLink;
    std::unique_ptr<ConstructionShieldModel> m_shield;
    std::vector<std::unique_ptr<DamageParticleAnchor>> m_anchors;
    // The building's fields of a save record as read, until they are taken.
    struct SavedBuilding {
        std::uint8_t state = 0;
        qlr::uint actionId = 0;
        qlr::uint controllers = 0;
        float progress = 0.0f;
        qlr::Vector3 angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::uint8_t pendingId = 0;
        void* activator = nullptr;
        bool shield = false;
        std::vector<std::unique_ptr<DamageParticleAnchor>> anchors;
    };
    std::unique_ptr<SavedBuilding> m_savedBuilding;
    std::vector<qlr::uint> m_dependents;
    std::vector<qlr::WorldOccluder*> m_occluders;
    qlr::Instance* m_takeoverPlayer = nullptr;
};

} // namespace game
