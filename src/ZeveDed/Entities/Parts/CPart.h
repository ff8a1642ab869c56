// The base of every part: a game entity attached to, or standing for, a
// piece of something larger (a plate or gun on a building, a door, a crate,
// a wreck piece, an item on a unit). A part has a Component row (its models,
// health, weight, sound set and Perish row), a health fraction, an owner it
// passes its hurts to, an optional physics body, a camouflage skin remap,
// an optional obstacle in the AI's navigation graph, a burning effect, an
// expiry timer and a save record its subclasses write within their own.
// It is also the loose piece an entity throws off (DebrisPart).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZeveDed/Entities/DebrisPart.h"
#include "ZeveDed/Entities/NonInteractiveEntity.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "ZeveDed/Entities/TrackingLink.h"

struct CCargoTemplate;
struct CComponentTemplate;
struct CPerishTemplate;

namespace qlr {
class Contact;
class Instance;
class PhysicsController;
class XSoundset;
} // namespace qlr

namespace game {

class PartObstacle;

class CPart : public NonInteractiveEntity, public DebrisPart, public ReferenceAnchor {
public:
    // The part flags word: the editor's bits below 0x100000, the part's own
    // state from there up.
    static constexpr std::uint32_t EPART_WEIGHT = 0x1;
    static constexpr std::uint32_t EPART_DYNAMIC = 0x2;
    static constexpr std::uint32_t EPART_CONTACTEVENT = 0x4;
    static constexpr std::uint32_t EPART_EXPIRES = 0x8;
    static constexpr std::uint32_t EPART_EXPLODES = 0x10;
    static constexpr std::uint32_t EPART_EXPIRE30 = 0x20;
    static constexpr std::uint32_t EPART_FALLS = 0x40;
    static constexpr std::uint32_t EPART_AIOBSTACLE = 0x80;
    static constexpr std::uint32_t EPART_CARGO = 0x2000;
    static constexpr std::uint32_t EPART_BREAKOFF = 0x4000;
    static constexpr std::uint32_t EPART_FREESTANDING = 0x8000;
    static constexpr std::uint32_t EPART_FLATIMPULSE = 0x80000;
    static constexpr std::uint32_t EPART_CONTACTSOUNDS = 0x100000;
    static constexpr std::uint32_t EPART_ACCEPTCONTACT = 0x200000;
    static constexpr std::uint32_t EPART_FIREONDAMAGE = 0x400000;
    static constexpr std::uint32_t EPART_REMOVEBODY = 0x800000;
    static constexpr std::uint32_t EPART_ALTMODEL = 0x1000000;
    static constexpr std::uint32_t EPART_BURNING = 0x2000000;
    static constexpr std::uint32_t EPART_SUBMERGED = 0x4000000;
    static constexpr std::uint32_t EPART_INDESTRUCTIBLE = 0x8000000;
    static constexpr std::uint32_t EPART_CAMMOREMAP = 0x10000000;
    static constexpr std::uint32_t EPART_CONTACTPENDING = 0x20000000;
    static constexpr std::uint32_t EPART_DESTROYED = 0x40000000;
    // The first of the bits the part keeps itself.
    static constexpr std::uint32_t STATE_BITS = 0xFFF00000u;
    // The body states of the save record.
    static constexpr std::uint8_t BODY_NONE = 0;
    static constexpr std::uint8_t BODY_RESTING = 1;
    static constexpr std::uint8_t BODY_ACTIVE = 3;

    CPart(const qlr::Class* cls, const qlr::EntitySource* source);
    ~CPart() override;

    // ---- class-wide state: the definition keys "flags" and "component",
    // looked up once for all part classes.
    static void RecordDefinitionKeys(const qlr::EntityDef* def);
    static inline qlr::uint s_flagsKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_componentKey = qlr::EntityDef::NONE;

    // ---- the save record
    using NonInteractiveEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads the record whole before it takes any of it: a record that
    // cannot be read is logged once and leaves the part as it was.
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- the engine's and the game entity's operations
    void EOnFrame(qlr::Entity* other, int extra) override;
    bool HasEditableData() override;
    void OnDelete() override;
    void CleanUp() override;
    using NonInteractiveEntity::SetModel;
    void SetModel(const char* name) override;
    // Sets the entity up from its source (null: none); the subclasses'
    // constructors run it.
    virtual void InitParentFromSource(const qlr::EntitySource* source);
    // Null and the part itself both mean that the part takes its hurts.
    void SetOwner(GameEntity* owner) override;
    GameEntity* GetOwnerEntity() override;
    float GetDSphere() override;
    bool IsPart() override { return true; }
    float GetHitPoints();
    float GetHealth() override { return m_health; }
    // Stores the fraction, never below 0; a value that is not a number is
    // refused.
    void SetHealth(float fraction) override;
    // Deals the amount as a hit of its own (nothing in edit mode) and
    // answers whether the part still lives.
    virtual bool Damage(float amount);
    // The scripts' form: 1 when the damage took the last of the health.
    int Damage(float amount, GameEntity* source) override;
    // A hit: passed on to another owner, else taken on the health fraction
    // against the Component row's Health; then the fire check on the
    // part's own health.
    void Hurt(const HitInfo& hit, float factor) override;
    void DestroyPhysics() override;
    bool IsRemovedWithOwner() const { return !(m_flags & (EPART_BREAKOFF | EPART_FREESTANDING)); }
    bool BreaksOffWithOwner() const { return (m_flags & EPART_BREAKOFF) != 0; }
    // Shown, solid and active with a resting body when the part has weight;
    // then the game entity's activation. Deactivate undoes it.
    void Activate() override;
    void Deactivate() override;
    // The Component row's Perish and Cargo rows when both are real; null
    // otherwise.
    const CPerishTemplate* GetPerish() const override;
    const CCargoTemplate* GetCargoTemplate() override;
    void* GetSoundSet() override { return m_soundSet; }
    bool IsFreeStanding() const { return (m_flags & EPART_FREESTANDING) != 0; }
    bool IsCarried() const { return GetCargoHolder() != nullptr; }
    GameEntity* GetCargoHolder() const;
    void SetContainer(GameEntity* container);
    GameEntity* GetContainer() const;
    // Takes the Component row of the identifier (the dummy row for an
    // unknown one) with its Perish row and model.
    void InitFromComponent(int id) override;

    // ---- the operations the part adds
    virtual void LoadSoundSet();
    virtual void SetComponent(int id, bool normalLook);
    virtual void RestoreIntactLook();
    virtual bool KeepsOwnModel() { return false; }
    virtual bool ReloadsComponentModel() { return true; }
    virtual bool RequiresComponent() { return false; }
    virtual bool IsWeapon() { return false; }
    virtual bool IsGear() { return false; }
    // The body: dynamic while EPART_DYNAMIC is set, else static, from the
    // model's geometry or else a box of the model's bounds; a fence part's
    // layer is 0x40000. Woken when active and of some mass.
    void CreatePhysicsBody(float mass, bool active, std::uint32_t layer) override;
    // A dynamic body for the entity (null: the part) of that mass, layer
    // 0x800, centre of mass lifted by 1, woken and damped.
    void CreateDampedBody(GameEntity* entity, float mass) override;
    // The part breaks loose from its wrecked owner as a dynamic body.
    virtual void KnockOff(const qlr::Vector3& direction);
    // On the body, when there is one; a flat-impulse part loses the
    // vertical part.
    void ApplyImpulse(const qlr::Vector3& impulse) override;
    // The direction times mass x 100, and a turn about the vertical axis
    // when spin is not 0.
    void ApplyImpulseAndSpin(const qlr::Vector3& direction, float spin) override;
    void ApplyRandomTorque();
    // A falling part becomes dynamic and slides off horizontally at unit
    // speed along the velocity (none for a velocity straight up or down).
    virtual void Fall(const qlr::Vector3& velocity);
    void ScheduleFall(const qlr::Vector3& velocity) override;
    // The part turned into debris: a body, the Perish row's fire or
    // effects, and the throw.
    virtual void Perish(const qlr::Vector3& direction, const qlr::Vector3& velocity);
    void SchedulePerish(const qlr::Vector3& direction, const qlr::Vector3& velocity) override;
    virtual void ShowWreckedLook(bool withEffects);
    // The fire of the Particles row at the offset (a child of the part);
    // StartFireAt at the Perish row's offset.
    void StartFire(int particle, const qlr::Vector3& offset);
    void StartFireAt(int particle);
    void StopFire();
    bool IsBurning() const { return (m_flags & EPART_BURNING) != 0; }
    GameEntity* GetFire() const { return m_fire; }
    int GetFireParticle() const { return m_fireParticle; }
    float GetFireTimer() const { return m_fireTimer; }
    // In order: a heavy enough blow makes a falling part fall, the script's
    // event is noted, the part wakes, and out of its cool-down it sounds
    // by its mass class over the surface under the contact, and takes
    // contact damage.
    void EOnContact(qlr::Entity* other, const qlr::Contact* contact) override;
    // A contact's sound by the body's mass class and the drop of the
    // relative speed over the collision: the strength (the sound plays
    // above 0.1), its volume and the cool-down before the next one.
    struct ContactSound {
        float strength;
        float volume;
        float coolDown;
    };
    static ContactSound ContactSoundOf(float mass, float speedDrop);
    // Cargo of a lifting unit.
    void SetCargoHolder(GameEntity* holder);
    void ClearCargoHolder();
    bool CanBeCargo();
    void ReleaseCargo();
    // The physics a subclass reads from its source: the weight, a resting
    // body for a part that is not attached to a scripted parent.
    void SetUpPhysicsFromSource(const qlr::EntitySource* source);

    void SetExpire(float seconds) override;
    void SetPerish(const CPerishTemplate* row);
    // An expiring part's perish from its source: the Perish row of the
    // Component row that the key "perish" names (0: none, left as it is).
    void SetPerishFromSource(const qlr::EntitySource* source);
    void SetCammo(int id);
    void ApplyCammoRemap(bool on);
    void CreateAIObstacle();
    void RemoveAIObstacle();
    // Destroy, perish and fall requests share the part's exclusive key of
    // the game's deferred calls: while one waits, the others are dropped.
    void ScheduleDestroy();
    // The two ends a destroy request runs: the wreck left as the
    // alternative model (a Perish row with relics), else the removal.
    void RunRelics();
    void Remove() override;
    // A model name a save may name: a path relative to the mounted data
    // roots. Absolute paths, drive letters and other prefixes, and steps up
    // out of a folder are refused.
    static bool IsDataRootModelName(const std::string& name);
    // The component model cache's preload of the model a source asks for.
    static void PreloadResources(const qlr::EntitySource* source);

    // ---- the natives
    void EnableAIObstacle(bool on);
    void EnableCammoRemap();
    void DisableCammoRemap();
    bool IsCammoRemap() { return (m_flags & EPART_CAMMOREMAP) != 0; }
    void EnableContactEvent(bool on);

    // ---- the loose piece's face
    void SetStyle(const CComponentTemplate* style) override;
    void SetPartFlags(std::uint32_t bits) override { m_flags |= bits; }
    void StartEffect(float mass, int mode, unsigned layers) override;
    void PostPush(const qlr::Vector3& point, const qlr::Vector3& impulse) override;
    // The posted impulse: at the world point, on the body (none without).
    void Push(const qlr::Vector3& point, const qlr::Vector3& impulse);

    // ---- state
    std::uint32_t GetPartFlags() const { return m_flags; }
    int GetCammo() const { return m_cammo; }
    const CComponentTemplate* GetComponentStyle() const { return m_component; }
    float GetWeight() const { return m_weight; }
    float GetWaterHeight() const { return m_waterHeight; }
    float GetNextContactTime() const { return m_nextContactTime; }
    float GetExpireElapsed() const { return m_expireElapsed; }
    float GetExpireTime() const { return m_expireTime; }
    // The expiry time left; 0 while no timer runs.
    float GetLifetime() const;
    qlr::XSoundset* GetPartSoundSet() const { return m_soundSet; }
    bool HasAIObstacle() const { return m_aiObstacle != nullptr; }
    PartObstacle* GetAIObstacle() const { return m_aiObstacle.get(); }
    std::uint32_t GetBodyLayer() const { return m_bodyLayer; }

    // The root an entity world's parts are loaded into (none: the part).
    void SetRootLink(GameEntity* root) override;
    GameEntity* GetRootLink() override;

protected:
    // The look of the Component row's model cache entry: the alternative
    // model when asked and named, else the normal one.
    void ShowComponentModel(int id, bool alternative);
    // The model name the cache gives for the current look ("" without an
    // entry).
    const char* ComponentModelName() const;
    // The model-differs mark of the save record: no row, or a model shown
    // that is not the row's current look.
    bool ShowsOwnModel() const;
    // Under water at the lowest point's height 0, out again at 16.
    virtual void UpdateWaterLine();
    // The surface kind under a contact; -1 when the trace meets nothing.
    int TraceContactSurface(const qlr::Contact& contact) const;
    // The perish's throw: the scattered direction plus the velocity, capped
    // by the body's size, and a push at the model's back corner.
    void ThrowDebris(qlr::PhysicsController& body, const qlr::Vector3& direction, const qlr::Vector3& velocity);
    // A number in [0, max) from the game's generator.
    static float RandomBelow(float max);
    // The burning damage of the frame: one tick per whole second.
    void UpdateFire(float slice);

    qlr::XSoundset* m_soundSet = nullptr;
    std::uint32_t m_flags = 0;
    int m_cammo = -1;
    float m_health = 1.0f;
    float m_expireElapsed = -1.0f;
    float m_expireTime = -1.0f;
    float m_waterHeight = 32.0f;
    float m_fireTimer = 0.0f;
    float m_nextContactTime = 0.0f;
    float m_weight = 0.0f;
    float m_wakeTime = 0.0f;
    const CComponentTemplate* m_component = nullptr;
    const CPerishTemplate* m_perish = nullptr;
    GameEntity* m_fire = nullptr;
    // The Particles row of the fire while EPART_BURNING is set.
    int m_fireParticle = -1;
    // Set while a hurt goes on to the owner.
    bool m_forwardingHurt = false;
    std::unique_ptr<PartObstacle> m_aiObstacle;
    // The layer the body was made in (saved with it).
    std::uint32_t m_bodyLayer = 0;

    // The relics or removal step of a destroy request, posted under the
    // part's exclusive key.
    void PostDestroyStep();
    // Whether the step of the part's destroy request has run, as the saved
    // state tells it: the wreck's look for relics, the deactivation for
    // the removal.
    bool DestroyStepRan() const;
    // A part read back with its destroy requested and its step not run
    // posts the step again.
    void ResumeDestroyAfterLoad();
    // What a subclass appends after the part record: read before any of
    // the record is taken (false: it cannot be read; the subclass logged
    // that once and set the adapter's error, and nothing is taken), and
    // taken after the part's fields.
    virtual bool ReadPartTail(qlr::SerializeInputAdapter&) { return true; }
    virtual void TakePartTail() {}

private:
    // The owner is the part itself while ownedBySelf is set; another owner,
    // the container and the cargo holder are tracked (null once they go).
    bool m_ownedBySelf = false;
    TrackingRef<ReferenceAnchor> m_owner;
    TrackingRef<ReferenceAnchor> m_container;
    TrackingRef<ReferenceAnchor> m_cargoHolder;
    TrackingRef<ReferenceAnchor> m_root;
};

} // namespace game
