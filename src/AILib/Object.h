// An AI object as the object index and its registry see it: a moving unit
// with a serial of its own (drawn when it is made),
// its position under its own lock, the extent of its box around that
// position, its health (alive above 0), the point at which it was last filed
// in the index and the box it is filed with, the stamp that segment traces
// leave on it, and a segment test of its own.
//
// As the steering behaviours see it (SteeredObject): its movement component
// (component 0, whose state the behaviours read and the movement update
// applies their outputs to; none until it is given one), the point it
// steers from (its second position, beside the one the index files), its
// navigation profile (interned by the AI, not owned) and the time slice of
// the AI world it lives in (0 without one). Its transform's axes give the
// way it faces: the first axis is its direction.
//
// The position, the steering origin and the transform are written by the
// main thread and read by the navigation worker: they go through the
// object's lock. The filed point and box and the stamp change only under
// the object index's lock.
//
// As the AI's events see it: the script instance of the game entity it
// stands for (none once its owner let the entity go), its data records by
// kind (kind 0's flags word marks a hit in bit 0), the attackers it knows
// (each with the times it was first and last attacked by it) and its foes.
// Both lists hold references on the objects they name. An object counts
// the references held on it: its maker holds the first, and the object is
// deleted when the last is released (ObjectRef holds one). The count is
// atomic; the lists change on the main thread only.
//
// As the AI manager and the scripts see it: the script instance of the AI
// module's class "Object" for one game unit (or a template for a kind of
// unit). It keeps a snapshot of its entity's matrix, points and velocity
// taken once a frame under its lock, the interned navigation info of its
// kind, its control channels by kind (0 motion, 2 aim; owned), its
// targeting, behaviour, stances (owned), handler and fight group, its
// obstacle sets by mode (owned), its collision record (owned), the moves in
// progress, its pause, and its stamp in its player's threat maps. The
// scripts' "Release" only drops a count: the unit and the AI manager hold
// the references that keep it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AILib/AIScriptInstance.h"
#include "AILib/AvoidanceState.h"
#include "AILib/CollisionRecord.h"
#include "AILib/FormationMember.h"
#include "AILib/MovementState.h"
#include "AILib/ObjectRef.h"
#include "AILib/ObstacleOwner.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/SegmentHit.h"
#include "AILib/Pathfinding/ThreatUnit.h"
#include "AILib/SteeredObject.h"
#include "AILib/TargetingComponent.h"
#include "AILib/UnitAI/AimSubject.h"
#include "AILib/UnitAI/ChannelOwner.h"
#include "core/qlr_serialize.h"
#include "core/qlr_thread.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class BaseWorld;
class Instance;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace tideai {
class AIBehaviorFace;
class AIEntityFace;
class AIFightGroupFace;
class AIHandlerFace;
class AIPositionProvider;
class AISensorTableFace;
class AIStanceFace;
} // namespace tideai

class AIEventListener;
class ControlChannel;
class MotionOutput;
class ObstacleShape;
using NavigationInfo = AITuningRecord;

class Object : public AIScriptInstance,
               public NavUnit,
               public SteeredObject,
               public ObstacleOwner,
               public ChannelOwner,
               public ThreatUnit,
               public FormationMember,
               public AimSubject {
public:
    // The save record's tag: "AIOB" as the save stores it (the stored
    // number's lowest byte is the first character; the adapter swaps the
    // code it is given, as for every tag the game saves).
    static constexpr std::uint32_t kSaveTag = qlr::MakeTypeCode('B', 'O', 'I', 'A');
    static constexpr std::uint32_t kHandlerTag = qlr::MakeTypeCode('N', 'H', 'I', 'A'); // "AIHN""
    // Flag bits.
    static constexpr std::uint8_t kIdle = 0x01;
    static constexpr std::uint8_t kStatic = 0x02;
    static constexpr std::uint8_t kActive = 0x04;
    static constexpr std::uint8_t kFlag3 = 0x08;
    static constexpr std::uint8_t kRefreshTargeting = 0x10;
    static constexpr std::uint8_t kResetFlags = kIdle | kFlag3 | kRefreshTargeting;
    // Channel kinds.
    static constexpr int kMotionChannel = 0;
    static constexpr int kAimChannel = 2;
    // Obstacle kind withdrawn from the path-finding worker on detach.
    static constexpr int kDynamicObstacleKind = 4;
    // A moving object is stamped again only further than this (x-y) from
    // its stamp and this long (AI time) after it.
    static constexpr float kRestampDistance = 1024.0f;
    static constexpr float kRestampTime = 2000.0f;

    // The unit's object: reset, then attached to the entity (which files it
    // with the AI manager when there is an entity).
    Object(int type, tideai::AIEntityFace* entity);
    // A restored object: reset only; its fields come from Read.
    Object();
    // Further than this (straight, in three dimensions) from its filed point
    // an object is filed again.
    static constexpr float kRefileDistance = 8.0f;

    explicit Object(const qlr::Vector3& extent);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    std::uint32_t GetSerial() const { return m_serial; }

    // ---- references
    void AddReference() override { m_references.fetch_add(1, std::memory_order_relaxed); }
    // The object is deleted when the last reference goes.
    void ReleaseReference() override;
    unsigned GetReferences() const { return m_references.load(std::memory_order_relaxed); }
    // The scripts' count: "AddRef" counts one, "Release" drops one and
    // never deletes (the count stays at 0 at least). Both answer the count.
    int AddRef();
    int Release();
    // A formation's slot holds a reference like any other holder.
    void AddFormationRef() override { AddReference(); }
    void ReleaseFormationRef() override { ReleaseReference(); }

    // ---- the AI object's life
    // Every field back to its start: flags idle, 3 and refresh targeting;
    // no stances, channels, behaviour, handler, player, fight group,
    // obstacles, moves or collision record; not paused, not stamped; the AI
    // manager's default navigation info (none without a manager).
    void Reset();
    // Stores the type and the entity; with an entity the snapshot is taken,
    // the position becomes the indexed position, the targeting is attached
    // and the object is filed with the AI manager (when there is one).
    void Attach(int type, tideai::AIEntityFace* entity);
    int GetType() const { return m_type; }
    float GetFactor() const { return m_factor; }
    void SetFactor(float factor) { m_factor = factor; }
    std::uint8_t GetFlags() const { return m_flags; }
    bool HasFlag(std::uint8_t bit) const { return (m_flags & bit) != 0; }
    void SetFlag(std::uint8_t bit, bool on)
    {
        m_flags = static_cast<std::uint8_t>(on ? (m_flags | bit) : (m_flags & ~bit));
    }
    bool IsStatic() const { return HasFlag(kStatic); }
    bool IsActive() const { return HasFlag(kActive); }
    tideai::AIEntityFace* GetEntity() const { return m_entity; }
    tideai::AIPositionProvider* GetPositionProvider() const { return m_provider; }
    void SetPositionProvider(tideai::AIPositionProvider* provider) { m_provider = provider; }

    // ---- the snapshot (written on the main thread under the lock)
    void RefreshSnapshot();
    void GetVelocityLocked(qlr::Vector3& out) const;
    void GetNavPoint(qlr::Vector3& out) const override;
    void GetTransformLocked(qlr::Matrix43& out) const;
    // The negated second row of the snapshot transform.
    void GetRightVectorLocked(qlr::Vector3& out) const;
    const qlr::Matrix43& GetTransform() const { return m_transform; }
    const qlr::Vector3& GetThirdPoint() const { return m_thirdPoint; }
    bool HasPhysics() const { return m_hasPhysics; }
    float GetSignalStrength() const { return m_signal; }
    qlr::Vector3 GetCurrentVelocity() const override;

    // ---- the frame
    // Ends a pause whose end has come, then runs every channel when active
    // and not paused, else idles every channel.
    void Update(float worldTime, float timeSlice);
    // Keeps the object's stamp in its player's threat maps: a unit that
    // does not move is stamped once, a moving one again once it moved far
    // enough and long enough after; the first stamp waits until the unit
    // reaches somewhere with some firepower.
    void UpdateThreatStamp(float worldTime);
    const qlr::Vector3& GetIndexedPosition() const { return m_indexedPosition; }
    void SetIndexedPosition(const qlr::Vector3& position) { m_indexedPosition = position; }

    // ---- player and threat stamp
    AIScriptInstance* GetPlayer() const { return m_player; }
    // The player's side is taken as the player is set (AIManager::SideOf;
    // 0 for none): the object finds its side's threat maps by it, and never
    // reaches through a player that may have gone since.
    void SetPlayer(AIScriptInstance* player);
    std::uint32_t GetSideId() const { return m_sideId; }
    float GetThreatStampTime() const { return m_stampTime; }
    float GetThreatStampRadius() const { return m_stampRadius; }
    const qlr::Vector3& GetThreatStampPosition() const { return m_stampPosition; }
    tideai::AISensorTableFace* GetSensors() const { return m_sensors; }
    void SetSensors(tideai::AISensorTableFace* sensors) { m_sensors = sensors; }
    tideai::TargetingComponent& GetTargeting() { return m_targeting; }
    const tideai::TargetingComponent& GetTargeting() const { return m_targeting; }

    // ---- channels (owned)
    ControlChannel* GetChannel(int kind) const override;
    // Stored under its kind unless the object has a channel of that kind;
    // false (the channel not taken) then.
    bool AddChannel(ControlChannel* channel);

    // ---- behaviour, handler, stances, fight group
    void SetIdle(bool idle);
    tideai::AIBehaviorFace* GetBehavior() const { return m_behavior; }
    void SetBehavior(tideai::AIBehaviorFace* behavior);
    tideai::AIHandlerFace* GetHandler() const { return m_handler; }
    void SetHandler(tideai::AIHandlerFace* handler) { m_handler = handler; }
    // Files the stance (owned) under its identifier; the one filed there
    // before goes.
    void AddStance(tideai::AIStanceFace* stance, bool makeCurrent);
    void SetStance(int key);
    tideai::AIStanceFace* GetCurrentStance() const { return m_currentStance; }
    int GetPendingStance() const { return m_pendingStance; }
    tideai::AIFightGroupFace* GetFightGroup() const { return m_fightGroup; }
    void SetFightGroup(tideai::AIFightGroupFace* group) { m_fightGroup = group; }

    // ---- pause, random value, obstacles, collision record
    void Pause(float duration);
    void Unpause() { m_pauseEnd = -1.0f; }
    float GetPauseEnd() const { return m_pauseEnd; }
    bool IsPaused() const { return m_pauseEnd >= 0.0f; }
    void SetRandomValue(float minimum, float maximum);
    float GetRandomValue() const { return m_randomValue; }
    void IgnoreObstacleCategory(int category);
    std::uint32_t GetObstacleIgnoreMask() const { return m_ignoreMask; }
    // One shape of an obstacle set: its kind, the shape, and whether the
    // path-finding worker was handed it and not yet told it went.
    struct ObstacleEntry {
        int kind;
        ObstacleShape* shape;
        bool withWorker;
    };
    // Owned from here; handed to the path-finding worker when the mode is
    // the current one.
    void AddObstacle(ObstacleShape* shape, int kind, int mode);
    void DeactivateObstacles();
    // The set filed under the mode; null when the object has none there.
    const std::vector<ObstacleEntry>* GetObstacleSet(int mode) const;
    int GetCurrentMode() const { return m_currentMode; }
    tideai::CollisionRecord* GetCollisionRecord() const { return m_collision.get(); }
    void SetCollisionRecord(std::unique_ptr<tideai::CollisionRecord> record);
    // The collision monitor's latest warnings for the object.
    AvoidanceState& GetAvoidanceState() { return m_avoidance; }
    const AvoidanceState& GetAvoidanceState() const { return m_avoidance; }
    bool IsPreciseArrival() const { return m_preciseArrival; }
    void SetPreciseArrival(bool on) { m_preciseArrival = on; }
    float GetVisibility() const { return m_visibility; }
    void SetVisibility(float factor) { m_visibility = factor; }

    // ---- targeting
    // The aim channel's target when the object attacks with a request of
    // mode 0 or 1 (the hit zone in mode 1, else -1); null and -1 otherwise
    // or for a target that is not alive.
    Object* GetAttackTarget(int& hitZone) const;
    void RefreshTargetMemory();
    // Aims at the target's hit zone (mode 1): -1 leaves the zone to be
    // chosen later; any other index must lie below the zone count, else
    // nothing changes and the answer is false.
    bool ForceHitZone(Object* target, int hitZone, int hitZoneCount);

    // ---- moves (tickets of the unit actions in progress)
    void AddMove(int id) override;
    void MarkMoveReached(int id) override;
    bool IsMoveReached(int id) const override;
    void RemoveMove(int id) override;
    void WriteMove(int id, qlr::SerializeOutputAdapter& out) const override;
    int ReadMove(qlr::SerializeInputAdapter& in) override;

    // ---- the motion channel's answers
    void SetMaxSpeed(float speed);
    float GetMaxSpeed() const;
    void SetTurnRate(float rate);
    float GetTurnRate() const;
    qlr::Vector3 GetPlannedVelocity() const;
    qlr::Vector3 GetMotionDirection() const;
    qlr::Vector3 GetMotionAxis() const;

    // ---- save
    // The "AIOB" record: references, handler ("AIHN"), stance key (-1: no
    // current stance, or one not filed), behaviour name, flag bits 0 to 4,
    // precise arrival, pause end, obstacle-ignore mask, the targeting's
    // record.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads the same; false (the adapter's read error set) for a record cut
    // short or with values no object holds. The stance resolves in
    // AfterLoad.
    bool Read(qlr::SerializeInputAdapter& in);
    void Serialize(qlr::SerializeOutputAdapter& out) override { Write(out); }
    void Serialize(qlr::SerializeInputAdapter& in) override { Read(in); }
    // The reference count the last read found. The live count is not
    // taken from it: every holder takes its reference again as it is
    // restored, and a restored count would keep the object for ever.
    std::uint32_t GetSavedReferences() const { return m_savedReferences; }
    // The stance the read named becomes current (none for -1 or a key not
    // filed); the target the read named is found among the AI manager's
    // objects (none when it is not one of them).
    void AfterLoad();
    // The scripts' delete passes over an AI object: the unit and the AI
    // manager own it.
    void Delete() override {}

    // ---- the game's side and the AI's records of the object
    // The script instance of the game entity the object stands for; null
    // when it stands for none (its owner clears it before the entity goes).
    qlr::Instance* GetEntityInstance() const { return m_entityInstance; }
    void SetEntityInstance(qlr::Instance* instance) { m_entityInstance = instance; }
    // A data record of the object, by kind.
    struct DataRecord {
        std::uint32_t flags = 0;
    };
    // Bit 0 of kind 0's flags: the object was hit.
    static constexpr std::uint32_t kHitFlag = 1;
    DataRecord* GetDataRecord(int kind);
    DataRecord& AddDataRecord(int kind) { return m_records[kind]; }

    // The attackers the object knows (with the AI world times of their
    // first and last attacks) and its foes: its targeting's records.
    using Sighting = tideai::TargetingComponent::Sighting;
    const std::vector<Sighting>& GetAttackers() const { return m_targeting.GetAttackers(); }
    const std::vector<Sighting>& GetFoes() const { return m_targeting.GetEnemies(); }
    // The damage entry once the damage is applied: with an attacker the
    // listener hears of the hit, then the attacker is recorded.
    void ReportDamage(Object* attacker, float damage, double time, AIEventListener& listener);
    // An attacker recorded at that time: one it did not know is added
    // (the listener hears that it is under attack first when it knew no
    // attacker, then that it is attacked); a known one only has its last
    // time refreshed.
    void RecordAttacker(Object* attacker, double time, AIEventListener& listener);
    // A hostile object seen: one that is not a foe yet is added, the
    // listener hearing of a first enemy before an empty list takes it and
    // of the spotted enemy after. False when it already was a foe (or is
    // none or the object itself).
    bool AddFoe(Object* enemy, AIEventListener& listener);
    // The foe leaves the list (its reference goes).
    void RemoveFoe(const Object* enemy);
    // The owner lets its entity go: its dynamic obstacles leave the
    // path-finding worker, its threat stamp leaves its player's maps; no
    // entity (nor its script instance), channels, sensors, stances,
    // collision record, behaviour or handler; no life, target, attackers
    // or foes (the references they held go).
    void Detach();

    void GetPositionLocked(qlr::Vector3& out) const override;
    void SetPositionLocked(const qlr::Vector3& position);
    // Counts the changes of the position, so that a reader who keeps a copy
    // knows when to read it again.
    std::uint32_t GetPositionVersion() const { return m_positionVersion.load(std::memory_order_relaxed); }
    // The transform: its axes (rows, the first the object's direction) and
    // its position, both set at once.
    void TransformLocked(qlr::Matrix33& axes, qlr::Vector3& position) const;
    void SetTransformLocked(const qlr::Matrix33& axes, const qlr::Vector3& position);
    // The first axis of the transform.
    void GetDirectionLocked(qlr::Vector3& out) const override;
    void GetSteeringOrigin(qlr::Vector3& out) const override;
    void SetSteeringOriginLocked(const qlr::Vector3& origin);

    // Component 0, the movement component; null until it is given.
    MovementState* GetMovementState() override { return m_movement.get(); }
    void SetMovementState(std::unique_ptr<MovementState> state) { m_movement = std::move(state); }
    const AITuningRecord* GetNavigationProfile() const override { return m_profile; }
    std::uint32_t GetNavSerial() const override { return m_serial; }
    // ---- the object as its player's threat maps weigh it: its locked
    // position, its reach (its sensors' largest range, until its weapons
    // say how far they reach), its firepower (the targeting's threat value)
    void GetThreatPosition(qlr::Vector3& out) const override { GetPositionLocked(out); }
    float GetThreatRange() const override;
    float GetThreatFirepower() const override { return m_targeting.GetFirepower(); }
    bool IsThreatAlive() const override { return IsAlive(); }
    std::uint32_t GetThreatSerial() const override { return m_serial; }
    void SetNavigationProfile(const AITuningRecord* profile) { m_profile = profile; }
    // The AI world (not owned; null: none) and its time slice in seconds.
    const qlr::BaseWorld* GetWorld() const { return m_world; }
    void SetWorld(const qlr::BaseWorld* world) { m_world = world; }
    float GetTimeSlice() const override;
    // Half the size of the object's box on each axis.
    const qlr::Vector3& GetExtent() const { return m_extent; }

    float GetHealth() const { return m_targeting.GetHealth(); }
    void SetHealth(float health) { m_targeting.SetHealth(health); }
    bool IsAlive() const { return m_targeting.IsAlive(); }

    // The box the object was last filed with: the cells that hold it. It
    // stays while the filed point moves within the cell that holds it.
    const qlr::AAB& GetFiledBox() const { return m_filedBox; }
    // Its box around its current position, for filing.
    qlr::AAB GetBoxLocked() const;
    void SetFiledBox(const qlr::AAB& box) { m_filedBox = box; }
    const qlr::Vector3& GetFiledPoint() const { return m_filedPoint; }
    void SetFiledPoint(const qlr::Vector3& point) { m_filedPoint = point; }
    // The filed point becomes the current position (the agent's reset).
    void ResetFiledPoint();
    bool HasMovedFromFiledPoint() const;

    std::uint32_t GetStamp() const { return m_stamp; }
    void SetStamp(std::uint32_t stamp) { m_stamp = stamp; }

    // Traces the segment against the object: true with the hit filled in
    // (fraction below 1) when the segment meets it. An object without a
    // shape of its own is never hit.
    virtual bool TraceSegment(const qlr::Vector3& from, const qlr::Vector3& to, SegmentHit& hit) const;

    // ---- the object as aim solving sees it (the aiming unit and its target)
    void GetAimPosition(qlr::Vector3& out) const override;
    void GetAimVelocity(qlr::Vector3& out) const override;
    bool IsAimAlive() const override;
    int PickAimZone(const qlr::Vector3& point) const override;
    void GetAimZonePosition(int zone, qlr::Vector3& out) const override;
    // Every friend the targeting knows records the engagement.
    void RecordEngagementByAllies(AimSubject& target) override;
    // The weapons registered with the targeting, in their order.
    int GetAimWeaponCount() const override;
    AimWeapon* GetAimWeapon(int index) const override;
    // The time slice of the AI manager's world (0 without one).
    float GetAimTimeSlice() const override;

private:
    MotionOutput* GetMotionOutput() const;
    // Under the lock: the position, counted when it changes.
    void StorePosition(const qlr::Vector3& position);
    // Every shape goes; those the worker still holds are withdrawn first,
    // so that it never keeps a shape that is gone.
    void DropObstacles();

    std::uint32_t m_serial;
    std::atomic<unsigned> m_references{1};
    std::uint32_t m_savedReferences = 0;
    int m_type = 0;
    float m_factor = 1.0f;
    std::uint8_t m_flags = kResetFlags;
    bool m_preciseArrival = false;
    std::map<int, tideai::AIStanceFace*> m_stances;
    tideai::AIStanceFace* m_currentStance = nullptr;
    int m_pendingStance = 0;
    tideai::AIBehaviorFace* m_behavior = nullptr;
    std::map<int, ControlChannel*> m_channels;
    tideai::AIHandlerFace* m_handler = nullptr;
    AIScriptInstance* m_player = nullptr;
    std::uint32_t m_sideId = 0;
    // Its owner from the start, whichever way the object is made.
    tideai::TargetingComponent m_targeting{this};
    tideai::AIFightGroupFace* m_fightGroup = nullptr;
    tideai::AISensorTableFace* m_sensors = nullptr;
    float m_visibility = 0.0f;
    float m_randomValue = 0.0f;
    std::unique_ptr<tideai::CollisionRecord> m_collision;
    AvoidanceState m_avoidance;
    std::map<int, std::vector<ObstacleEntry>> m_obstacles;
    int m_currentMode = 0;
    std::uint32_t m_ignoreMask = 0;
    std::map<int, bool> m_moves;
    qlr::Vector3 m_indexedPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_pauseEnd = -1.0f;
    tideai::AIEntityFace* m_entity = nullptr;
    tideai::AIPositionProvider* m_provider = nullptr;
    qlr::Matrix43 m_transform;
    qlr::Vector3 m_navPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_thirdPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_physicsVelocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool m_hasPhysics = false;
    float m_signal = 0.0f;
    float m_stampTime = -1.0f;
    float m_stampRadius = 0.0f;
    qlr::Vector3 m_stampPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Instance* m_entityInstance = nullptr;
    std::map<int, DataRecord> m_records;
    mutable qlr::CMutex m_lock;
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::atomic<std::uint32_t> m_positionVersion{0};
    qlr::Matrix33 m_axes = qlr::Matrix33::Identity();
    qlr::Vector3 m_steeringOrigin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::unique_ptr<MovementState> m_movement;
    const AITuningRecord* m_profile = nullptr;
    const qlr::BaseWorld* m_world = nullptr;
    qlr::Vector3 m_extent;
    qlr::Vector3 m_filedPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::AAB m_filedBox = qlr::AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    std::uint32_t m_stamp = 0;
};
