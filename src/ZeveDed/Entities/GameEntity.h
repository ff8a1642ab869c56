// The root of every entity of the game: units, buildings, cameras, parts,
// effects, map points and script-only entities derive from it. It is an
// engine entity, a replicated network object and a sound source at once;
// it has a name the world and the scripts find it by, reads its placement
// from the entity file, declares the game's operations with their defaults
// (the script binds most of them, so a script call reaches the most-derived
// override), switches the entity's "complex" behaviour on and off, saves
// its part of a game, and offers sounds, game events, server and client
// tests and debug marks to the classes above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ZeveDed/Entities/BaySet.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "net/qlr_netobject.h"
#include "sound/qlr_xsoundsource.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitydef.h"

namespace qlr {
class Animation;
class XSoundset;
class NetHost;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

struct CCargoTemplate;
struct CComponentTemplate;
struct CPerishTemplate;
struct CShakeTemplate;

namespace game {

struct HitInfo;

class GameEntity : public qlr::Entity, public qlr::NetObject, public qlr::XSoundSource {
public:
    // The complexly-disabled flag, which the session's activation also
    // sets and clears.
    static constexpr qlr::uint DEACTIVATED = qlr::TFL_USER2; // 0x4000
    // Sound flags: a positional sound that starts only within the
    // shader's range, a positional one, a flat one.
    static constexpr qlr::uint SOUND_IN_RANGE = 0x90000;
    static constexpr qlr::uint SOUND_POSITIONAL = 0x80000;
    static constexpr qlr::uint SOUND_FLAT = 0x40000;
    // The engine's flags of work due at its next update, which a save
    // record leaves out.
    static constexpr qlr::uint TransientFlags =
        qlr::TFL_FORCEBBOX | qlr::TFL_UPDATEINSTANCE | qlr::TFL_RELINK | qlr::TFL_UPDATE;
    // Bits of the save record's bits byte.
    static constexpr std::uint8_t SAVED_TICK = 0x1;
    static constexpr std::uint8_t SAVED_PARENT = 0x2;

    // Built over the storage the class object was given, in the current
    // world (not the entity's own), with the source's name, its ID while
    // source IDs are kept, and its placement. The source may be null
    // (entities spawned at run time). Derived classes run their own
    // InitFromSource after this.
    GameEntity(const qlr::Class* cls, const qlr::EntitySource* source);
    ~GameEntity() override;
    GameEntity(const GameEntity&) = delete;
    GameEntity& operator=(const GameEntity&) = delete;
    // The engine entity's memory: the sound source brings operators too.
    using qlr::Entity::operator new;
    using qlr::Entity::operator delete;

    // ---- class-wide state
    // The definition keys this family reads, resolved once per definition.
    static void RecordDefinitionKeys(const qlr::EntityDef* def);
    static inline qlr::uint s_coordsKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_angleKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_angle2Key = qlr::EntityDef::NONE;
    static inline qlr::uint s_angle3Key = qlr::EntityDef::NONE;
    // Whether new entities take the IDs their sources give (initially
    // true); the setter answers the previous value.
    static bool SetKeepSourceIDs(bool keep);
    static bool KeepsSourceIDs() { return s_keepSourceIDs; }

    // ---- the engine's operations
    using qlr::Entity::Serialize;
    // The save record: script data, ID, name, flags (without the transient
    // ones), event mask, world matrix, a bits byte, then the tick and the
    // parent link when present.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads the record whole before it applies any of it: a record that
    // cannot be read is logged with its offset and changes nothing but
    // the script data. A parent that does not resolve is read and dropped.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // The record's fields as read, before they are taken.
    struct SavedEntity {
        qlr::uint id = 0;
        std::string name;
        qlr::uint flags = 0;
        qlr::uint mask = 0;
        qlr::Matrix43 matrix;
        std::uint8_t bits = 0;
        float phase = 0.0f;
        float period = 0.0f;
        void* parent = nullptr;
        qlr::uint pivot = 0;
        qlr::Matrix43 local;
    };
    // The two halves of the reading, for classes whose own record follows
    // this one and is read before either is taken: the script data (taken
    // at once) and the fields read and checked (false, with the adapter's
    // error set and the record logged, for a record that cannot be read);
    // and the fields taken.
    bool ReadEntityRecord(qlr::SerializeInputAdapter& in, SavedEntity& saved);
    void TakeEntityRecord(const SavedEntity& saved);
    // The entity's name; the script member "_name" while it has none.
    const char* GetName() const override;
    // Takes the new name (null or empty: none), moving the world's table
    // entry with it.
    void Rename(const char* name);

    // ---- the game's operations, with their defaults
    virtual bool HasEditableData();
    // Clears the script global of the entity's name and its entry in the
    // world's named-entity table, ends its sounds, withdraws its deferred
    // calls, then OnDelete. The class object runs it before the engine's
    // PrepareForDelete.
    virtual void BeforeDelete();
    // Releases the visual object.
    virtual void OnDelete();
    // Links the entity to its entity-file parent (see the source file).
    virtual void InitFromSource(const qlr::EntitySource* source);
    // The same link by the source's ID and its parent's ID (0: none), for
    // a set-up that runs after the source may have gone.
    void LinkToSourceParent(qlr::uint sourceId, qlr::uint parentId);
    virtual void SetRootLink(GameEntity*) {}
    virtual float GetDSphere() { return 0.0f; }
    virtual void LoadModel(const char*) {}
    virtual void SetModel(qlr::VObject*) {}
    virtual GameEntity* GetRootLink() { return this; }
    virtual GameEntity* GetTopEntity() { return GetRootLink(); }
    virtual bool IsInteractiveEntity() { return false; }
    virtual bool IsBuilding() { return false; }
    virtual bool IsUnit() { return false; }
    // The unit's hit flag: a projectile a unit fires carries its owner
    // flag only while it is clear. Clear unless a unit says otherwise.
    virtual bool IsHitFlagSet() { return false; }
    // On the entity and all its children.
    virtual void SetVisible(bool visible);
    virtual void SetLights(bool) {}
    virtual float GetAbsHealth() { return 0.0f; }
    virtual float GetHealth() { return 1.0f; }
    virtual float GetFuel() { return 1.0f; }
    virtual void SetHealth(float) {}
    // The scripts' form: answers 1 when the damage destroyed the entity.
    virtual int Damage(float, GameEntity*) { return 0; }
    // The damage entry of hits: a plain game entity takes none.
    virtual void Hurt(const HitInfo& /*hit*/, float /*factor*/) {}
    // The entity a sub-entity belongs to; a plain game entity is its own.
    virtual GameEntity* GetOwnerEntity() { return this; }
    virtual bool IsPart() { return false; }
    // The row of the effects of the entity's death; null without one.
    virtual const CPerishTemplate* GetPerish() const { return nullptr; }
    // A camera shake from a Shake row; only units shake.
    virtual void ApplyShake(const CShakeTemplate* /*row*/, float /*strength*/) {}
    virtual void Heal(float) {}
    virtual void ResolveDescriptor() {}
    virtual void DisableUse() {}
    virtual void EnableUse() {}
    virtual bool IsUseEnabled() { return false; }
    virtual void SetUsableByEnemy(bool) {}
    virtual bool IsUsableByEnemy() { return false; }
    virtual bool IsInteractive() { return false; }
    virtual void StartActivation(GameEntity*) {}
    virtual void CancelActivation() {}
    virtual float GetActivationProgress() { return 0.0f; }
    virtual void SetActivationTime(float) {}
    virtual GameEntity* GetActivator() { return nullptr; }
    virtual void CreatePhysics(int) {}
    virtual void DestroyPhysics() {}
    // On the entity only.
    virtual void SetActive(bool active);
    virtual void SetSolid(bool solid);
    // Off: destroys the physics the entity has; on: creates it (kind 4)
    // when it has none.
    virtual void EnablePhysics(bool on);
    virtual void ForcePlayer(qlr::Instance*) {}
    virtual void SetPlayer(qlr::Instance*) {}
    virtual qlr::Instance* GetPlayer() { return nullptr; }
    virtual bool IsNotOwnedBy(qlr::Instance*) { return true; }
    virtual void OnComplexEnabled() {}
    virtual void OnComplexDisabled(bool) {}
    // Clear or set the complexly-disabled flag on the entity only, then
    // the hook.
    virtual void EnableComplex();
    virtual void DisableComplex();
    virtual bool IsAlive() { return true; }
    virtual bool IsComplexlyDisabled() { return IsFlagSet(DEACTIVATED); }
    // A diamond of 8 units around the origin, red while a cutscene runs,
    // green otherwise.
    virtual void DebugMark();
    // A cross of four lines 300 units long from (x, y, 0), drawn in the
    // game's world.
    virtual void DebugMapMark(float x, float y);
    virtual void* GetEntityBasic() { return nullptr; }
    virtual void* GetStyle() { return nullptr; }
    virtual bool IsHighlighted() const { return false; }
    virtual void SetPosition(const qlr::Vector3& position);
    // Takes (heading, elevation, roll) as the scripts hand them.
    virtual void SetOrientation(const qlr::Vector3& angles);
    virtual bool CanBeUsedBy(GameEntity*, bool) { return false; }
    virtual void Use(GameEntity*, bool) {}
    virtual void BreakActivation(int) {}
    // Applies the impulse to a dynamic body lighter than 5000.
    virtual void ApplyImpulseIfLight(const qlr::Vector3& impulse);
    virtual int GetSpawnLayer() { return 0; }
    virtual bool IsSpawnLayerActive() { return true; }
    virtual qlr::Vector3 GetVelocity() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    virtual qlr::Vector3 GetStrategyPos() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    // The centre of the visual object's bounds in the parent's space; the
    // origin without one.
    virtual qlr::Vector3 GetCenter();
    virtual float GetDirection() { return 0.0f; }
    // The bay set the entity owns (null: none), a new set of the kind the
    // entity carries (null: an entity that carries none; a carrier's set
    // with isCarrier), and what the bays ask of their owner: whether it
    // reports a speed.
    virtual BaySet* GetHangarBays() { return nullptr; }
    virtual std::unique_ptr<BaySet> NewBaySet(bool) { return nullptr; }
    virtual bool CanReportSpeed() { return false; }
    virtual void OnBayUnitDeployed(GameEntity*) {}
    virtual void OnBayUnitDocked(GameEntity*) {}
    virtual qlr::Vector3 GetBayLaunchPoint(int, bool) { return GetOrigin(); }
    virtual qlr::Vector3 GetBayApproachPoint(int) { return GetOrigin(); }
    // What Destroy runs later, outside the script call.
    virtual void Remove() {}
    virtual void SetInvincibility(bool) {}
    virtual bool GetInvincibility() { return false; }
    virtual void ApplyImpulse(const qlr::Vector3& impulse);
    // An entity whose entity-file parent is this one (kept by scripted
    // entities and buildings).
    virtual void AddChildID(qlr::uint) {}
    virtual int GetWreckRecord() { return 0; }
    virtual void* GetSoundSet() { return nullptr; }
    virtual bool IsCargo() { return false; }
    virtual GameEntity* GetCargoTransfer() { return nullptr; }
    // What a lifting unit asks of the unit it would carry: whether it may
    // be hooked (by the player's unit, or forced), the notices when it is
    // hooked and released, and its cargo row (none: it cannot be lifted).
    virtual bool CanBeHooked(qlr::Instance* /*player*/, bool /*force*/) { return false; }
    virtual void OnHooked(GameEntity* /*lifter*/) {}
    virtual void OnUnhooked() {}
    virtual const CCargoTemplate* GetCargoTemplate() { return nullptr; }
    // Writes at most size bytes, terminated; the root writes nothing.
    virtual void GetLabel(char*, std::size_t) {}
    // km/h along the entity's own x axis: 0 without physics.
    virtual float GetSpeed();
    // The visual object's bounding radius; 0 without one.
    virtual float GetBoundingRadius();

    // ---- the sound source's answers
    qlr::Vector3 GetSoundCenter() const override { return GetOrigin(); }
    qlr::Matrix33 GetSoundOrientation() const override;
    // Throws EV_SOUNDEND to the entity itself with the sound's handle.
    void OnSoundEnd(qlr::uint handle) override;
    // The name, else the script class's name.
    qlr::CStr GetSourceName() const override;

    // ---- script methods with a body of their own
    qlr::Vector3 GetPosition() { return IGetTranslation(); }
    qlr::Vector3 GetOrientation() { return GetAngles(); }
    void EnableShow();
    void DisableShow();
    qlr::Vector3 GetLocalPos(const qlr::Vector3& point) const { return CoordToLocal(point); }
    qlr::Vector3 GetGlobalPos(const qlr::Vector3& point) const { return CoordToParent(point); }
    float GetHOrientation() const { return GetHeading() - 90.0f; }
    // The largest float for none.
    float GetDistanceTo(const GameEntity* other) const;
    // The game's mission time over the divisor; 0 for a divisor of 0.
    float GetMissionTime(float divisor) const;
    // The named sound shader on the entity, flags 0x90000.
    qlr::uint PlayGameSound(const char* name) { return PlaySound(name); }
    // Posts Remove on the game's deferred-call queue, once while one waits.
    void Destroy();
    // The game's dialog display plays the dialog line spoken by the entity
    // (display mode 2, group 0, the value as its overtime, no subtitle
    // forced); nothing without a display.
    void Say(const char* name, float value);

    // ---- services of the classes above
    // The sound set of that name from the current sound system, with a
    // reference the caller releases; null (logged at level 4) when it does
    // not load.
    static qlr::XSoundset* LoadSoundSet(const char* name);
    void ReadCoordsAndAngles(const qlr::EntitySource* source);
    // The script method "OnGameEvent" of the entity's class, when it has one.
    virtual void CallOnGameEvent(const char* event);
    // 0 for a null name, else the handle of the sound started in the
    // world's listener scene.
    qlr::uint PlaySound(const char* shader);
    qlr::uint PlaySound3D(const char* shader, float volume, bool flat);
    // Ends a valid sound and clears the handle.
    void StopSound(qlr::uint& handle);
    void SetSoundVolume(qlr::uint handle, float volume);
    void ScaleSoundPitch(qlr::uint handle, float factor);
    bool IsOnServer() const;
    bool IsOnClient() const;
    qlr::NetHost* GetNetServer() const;
    // The animation resource of that name played as PlayAnimation plays
    // it; null for a name that names no animation or without an animated
    // instance.
    virtual qlr::Animation* SetAnimation(const char* name);
    // The animation resource of that name, with a reference the caller
    // holds; null for a name that names none.
    static qlr::Animation* LoadAnimationNamed(const char* name);
    // The animation of the session's preload entry of that Animation row,
    // played the same way (the slot keeps a reference of its own); null
    // for an absent key, an entry without an animation, or without an
    // animated instance.
    virtual qlr::Animation* SetAnimationFromPreload(int key);
    // Puts the animation into slot 0 of the animated instance (30 frames a
    // second, no blending) at its first frame; the animation, or null
    // without an animated instance.
    qlr::Animation* PlayAnimation(qlr::Animation* animation);
    // The instance shows a copy of its object's default skin with the
    // material from renamed to; nothing without an instance or skin.
    void RemapMaterial(const char* from, const char* to);
    // Slot 0's frame at phase (0 first, 1 last) of the animation's frames.
    void SetAnimPhase(qlr::Animation* animation, float phase);
    // A piece thrown off: a Component of the style row at this entity's
    // matrix, with part flags 1 and 2, a lifetime of (1 - r) x lifetime
    // (r uniform in [0, 0.5) from the game's generator), a body of mass
    // effect (activation mode 1, layers 4) when it shows an object, the
    // impulse posted at point, and no root. Null when no Component can be
    // made here.
    virtual GameEntity* SpawnDebris(float effect, float lifetime, const CComponentTemplate* style,
                                    const qlr::Vector3& point, const qlr::Vector3& impulse);

    // ---- a cutscene that moves the entity (GameEntityCutscene.cpp)
    // The instance flag of a mesh a cutscene animates.
    static constexpr qlr::uint AnimatedByCutscene = 16;
    // What a cutscene's track tells an entity it moves: the matrix of its
    // reference entity, whether it asks for velocities and its speed scale.
    struct PlacementTrack {
        qlr::Matrix43 reference = qlr::Matrix43(true);
        bool wantsVelocity = false;
        float speedScale = 0.0f;
    };
    // The cutscene begins and ends with the entity among its actors;
    // nothing here.
    virtual void BeginAnimatedMotion() {}
    virtual void EndAnimatedMotion() {}
    // The cutscene's animation of the entity's mesh: played in slot 0 at
    // fps with the blend times (false without an animated mesh; no
    // animation empties the slot), advanced by dt (the instance's answer;
    // -1 without one), or set to a frame.
    virtual bool PlayAnimation(const PlacementTrack& track, qlr::Animation* animation, float fps, float blendIn,
                               float blendOut);
    virtual float AdvanceAnimation(const PlacementTrack& track, qlr::Animation* animation, float progress, float dt);
    virtual void SetAnimationTime(const PlacementTrack& track, qlr::Animation* animation, float t);
    // Once a frame while the cutscene plays, after its actions; nothing
    // here.
    virtual void UpdateAnimatedMotion() {}
    // Of the matrix's first row, in [0, 360); 0 when it has no heading.
    float GetHeading() const;
    float DistanceTo(const qlr::Vector3& point) const;
    // The scripts' "OnCarrierUnitEvent" / "OnCarrierOtherEvent", called
    // with the game's world current.
    void OnCarrierUnitEvent(qlr::Instance* unit, const char* event);
    void OnCarrierOtherEvent(qlr::Instance* instance, qlr::Instance* unit, const char* event);

    // ---- what the session asks of every entity
    // Whether the entity takes part in the world's activation, and whether
    // a server keeps it when the world is activated again.
    virtual bool WantsActivation() { return true; }
    virtual bool KeepsOnServer() { return false; }
    // The session's activation of the entity: the deactivated mark cleared
    // or set. Classes that do more on it (parts) override both and end with
    // these.
    virtual void Activate() { ClearFlags(DEACTIVATED); }
    // The step after a saved game was read whole, for an entity that asked
    // for it as it read its record (InteractiveSession::AddAfterLoadEntity):
    // links to other entities made again. Nothing by default.
    virtual void AfterLoadLink() {}
    virtual void Deactivate() { SetFlags(DEACTIVATED); }
    bool IsDeactivated() const { return IsFlagSet(DEACTIVATED); }
    // A strategic-map marker's side of the session's lists: the entity it
    // shows (null for every other entity), its state word and its step.
    GameEntity* GetShownEntity() const { return m_shownEntity; }
    std::uint32_t GetMarkerState() const { return m_markerState; }
    virtual void MarkerStateStep(int value) { m_markerStepValue = value; }
    GameEntity* m_shownEntity = nullptr;
    std::uint32_t m_markerState = 0;
    int m_markerStepValue = -1;
    // A marker's frame on the strategic map: its appearance by the
    // strategic camera's zoom levels 13 to 15 and its visibility, by the
    // frame's time slice; whether it can be picked with the cursor, and
    // whether a map point hits it (within its pick radius on the plane).
    // By default it shows while it shows no entity or its entity is not
    // deleted.
    virtual void UpdateMarker(const float zoom[3], float t);
    virtual bool IsMarkerVisible() { return m_markerVisible; }
    virtual bool IsMarkerPickable() { return m_markerPickable; }
    virtual bool MarkerHits(const qlr::Vector3& point);
    bool m_markerVisible = true;
    bool m_markerPickable = true;
    float m_markerRadius = 1.0f;
    // The event flags the strategic map sets on markers: pointed, and the
    // marker of the hovered island.
    static constexpr std::uint32_t EventPointed = 0x100000;
    static constexpr std::uint32_t EventHoveredIsland = 0x200000;
    void SetEventFlags(std::uint32_t flags) { m_eventFlags |= flags; }
    void ClearEventFlags(std::uint32_t flags) { m_eventFlags &= ~flags; }
    std::uint32_t GetEventFlags() const { return m_eventFlags; }
    std::uint32_t m_eventFlags = 0;
    // The lights' switch as the sky darkens or brightens.
    virtual void SwitchLights(bool dark)
    {
        m_lightsDark = dark;
        ++m_lightSwitches;
    }
    bool m_lightsDark = false;
    unsigned m_lightSwitches = 0;

protected:
    // The key's index in the definition, or NONE (also without one).
    static qlr::uint KeyOf(const qlr::EntityDef* def, const char* name);
    // The value of a key through the family's recorded index when that
    // index names the same key in the source's definition, else by name.
    static qlr::Vector3 ReadVector(const qlr::EntitySource* source, qlr::uint key, const char* name,
                                   const qlr::Vector3& def);
    static float ReadFloat(const qlr::EntitySource* source, qlr::uint key, const char* name, float def);

private:
    void CancelDeferredCalls();

    static inline bool s_keepSourceIDs = true;
    std::string m_name;
};

} // namespace game
