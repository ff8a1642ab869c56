// People on foot: soldiers and other human characters that walk, crouch,
// lean, aim a hand-held weapon, react to hits and fall into a ragdoll when
// they die. A character is driven by the local player or by its unit AI; it
// moves a physics capsule with forces, finds the ground under its feet,
// wades and drowns in water, burns on lava and is run over by vehicles. Its
// skeleton is animated by the character animation controller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/UnitAnimOwner.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "math/qlr_matrix.h"
#include "models/qlr_meshanimator.h"

struct CCharactersTemplate;

namespace qlr {
class Contact;
class Material;
struct WaterDecalDesc;
class MeshObjectAnimatedInstance;
class PhysicsController;
} // namespace qlr

class CharacterAnimationPilot;

namespace game {

class CharacterAnimController;
class CharacterPilotBody;

class Character : public Unit, public qlr::MeshObjectAnimator, public UnitAnimOwner {
public:
    // Movement flags handed to the animation controller.
    static constexpr std::uint32_t MoveForward = 0x1;
    static constexpr std::uint32_t MoveBackward = 0x2;
    static constexpr std::uint32_t MoveLeft = 0x4;
    static constexpr std::uint32_t MoveRight = 0x8;
    static constexpr std::uint32_t MoveCrouch = 0x10;
    static constexpr std::uint32_t MoveWalk = 0x40;
    static constexpr std::uint32_t MoveCombat = 0x80;
    static constexpr std::uint32_t LeanLeft = 0x100;
    static constexpr std::uint32_t LeanRight = 0x200;

    // flagsA.
    static constexpr std::uint8_t DroidOff = 0x1;
    static constexpr std::uint8_t CombatWanted = 0x2;
    static constexpr std::uint8_t OnGround = 0x4;
    static constexpr std::uint8_t GentleSlope = 0x8;
    static constexpr std::uint8_t NeedsControl = 0x20;
    static constexpr std::uint8_t PlayerDirect = 0x40;
    static constexpr std::uint8_t AILock = 0x80;
    // flagsB.
    static constexpr std::uint8_t AlignToGround = 0x1;
    // flagsC.
    static constexpr std::uint8_t InWaterSurface = 0x80;
    // flagsD.
    static constexpr std::uint8_t OnLava = 0x1;
    static constexpr std::uint8_t FrameHandled = 0x2;
    static constexpr std::uint8_t Crouching = 0x4;
    static constexpr std::uint8_t MayMove = 0x8;
    static constexpr std::uint8_t MayShoot = 0x10;
    static constexpr std::uint8_t MayRotate = 0x20;

    // The surface kinds the character reacts to: water and lava.
    static constexpr int SurfaceLiquid = 5;
    static constexpr int SurfaceLava = 16;
    // The highest surface kind a saved record may hold; a ground probe
    // that meets a surface word beyond it finds no known surface.
    static constexpr int LastSurfaceKind = 20;
    // Event masks of the character's states.
    static constexpr qlr::uint ModelEvents = 0x40000c0;
    static constexpr qlr::uint ServerModelEvents = 0x8000000;
    static constexpr qlr::uint ComplexEvents = 0x80108;
    static constexpr qlr::uint SourceEvents = 0xc0000000;
    static constexpr qlr::uint AIEvents = 0xcc0801c0;
    static constexpr qlr::uint ClientClearedEvents = 0x44000180;
    // Corpses nearer than this to the controlled entity keep their timer.
    static constexpr float CorpseKeepDistance = 1600.0f;
    // A vehicle faster than this (speed squared) runs a character over.
    static constexpr float RunOverSpeedSquared = 256.0f;
    static constexpr float SplashInterval = 0.66f;
    static constexpr float DrownInterval = 0.22f;

    // The bones of the face, resolved once for all characters.
    enum FaceBone : unsigned {
        BoneHead,
        BoneNeck,
        BoneSpine,
        BoneSpine2,
        BoneSpine3,
        BoneLeftEye,
        BoneLeftUpperLid,
        BoneLeftLowerLid,
        BoneRightEye,
        BoneRightUpperLid,
        BoneRightLowerLid,
        FaceBoneCount
    };
    // The phases of the blink cycle.
    enum BlinkMode : int { BlinkOpening = 0, BlinkBlinking = 1, BlinkOpen = 2, BlinkClosing = 3, BlinkClosed = 4 };

    // The last movement request handed to the animation controller.
    struct AnimInput {
        qlr::Vector3 direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::uint32_t movementFlags = 0;
    };

    Character(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Character() override;

    // ---- the root's, the interactive entity's and the unit's operations
    using Unit::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void OnDelete() override;
    void InitFromSource(const qlr::EntitySource* source) override;
    void TakeHit(const HitRecord& hit, float effectiveness) override;
    void CreatePhysics(int layer) override;
    void DestroyPhysics() override;
    void EnableComplex() override;
    void DisableComplex() override;
    void SetOrientation(const qlr::Vector3& angles) override;
    void ApplyImpulseIfLight(const qlr::Vector3& impulse) override;
    bool PrepareAI(bool clientMode) override;
    // The keys of the long search (640) and the view's arc in the AI
    // object's sensor table, beside the short one's (UnitSightSensor).
    static constexpr int LongSensorKey = 1;
    static constexpr int ViewSensorKey = 2;
    // The long search and the view's arc from the eye, facing the
    // character's forward axis, filtering the short search.
    void AddLongAndViewSensors(const qlr::Vector3& eye);
    // The view's arc looks along the direction (in the world): its axis
    // becomes that direction in the character's frame.
    void TurnViewSensor(const qlr::Vector3& worldDirection);
    // Planned by the AI's motion controller with path steering.
    std::unique_ptr<MotionController> MakeMotionController(Object& object) override;
    std::unique_ptr<tideai::CollisionRecord> MakeCollisionRecord() const override;
    int GetNavigationAgentType() const override { return 2; }
    void DestroyAI() override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void SetFireTrigger(float value, bool forced) override;
    void OnUndocked() override;
    // The template list of the characters.
    static constexpr int CharacterList = 108;
    // An entity source's preload, before the world makes its entities: the
    // character row of the source's style (the list's default for none)
    // has its animation set and reload animation queued for loading, then
    // the style is preloaded as every interactive entity's is. Answers the
    // style; null when the list has none.
    static const EntityStyleInfo* Preload(const qlr::EntitySource* source, EntityWorldPreloader* worlds);
    int GetTemplateListId() override { return CharacterList; }
    void PlaceAt(const qlr::Vector3& position, float yaw) override;
    void OnDestroyed() override;
    bool IsRagdoll() override { return (m_traits & NoAI2) != 0; }
    bool IsBurning() override { return (m_flagsD & OnLava) != 0; }
    bool IsInWater() override;
    void BeginAnimatedMotion() override;
    void EndAnimatedMotion() override;
    void OnViewChanged() override;
    void Forsage(bool walk) override;
    void OnAutoPilotChanged(bool on) override;
    const CEffectTemplate* GetBurnEffectRow() const override;

    // ---- engine events
    void EOnVisible(qlr::Entity* other, int extra) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void EOnPostFrame(qlr::Entity* other, int extra) override;
    void EOnTick(qlr::Entity* other, int extra) override;
    void EOnSimulate(qlr::Entity* other, float slice) override;
    void EOnPhysicsMove(qlr::Entity* other, int extra) override;
    void EOnContact(qlr::Entity* other, const qlr::Contact* contact) override;

    // ---- the character's own operations
    using Unit::EnterControl;
    void EnterControl(bool direct);
    void LeaveControl(bool direct);
    void Crouch(float amount, bool absolute);
    // The first-person camera: at the head, turned by the entity's yaw, the
    // unit's pitch (within 45 degrees) and the lean (false: the wreck's
    // view is answered instead).
    qlr::Matrix43 GetCameraMatrix();
    void Lean(float value);
    // What the look ahead of the first-person camera hit: the entity (null
    // for the world), the surface's normal and the fraction of the way.
    struct ViewHit {
        qlr::Entity* entity = nullptr;
        qlr::Vector3 normal = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float fraction = 1.0f;
    };
    // The wreck timer, kept while the controlled entity is near.
    void TickWreck();
    bool CreateAIIfMissing();
    // The characters' row of the style; null without one.
    const CCharactersTemplate* GetCharacterRow() const;

    // ---- script natives
    void Footstep(int ignored);
    void PlayGesture(int gesture);
    bool AILocked() { return (m_flagsA & AILock) != 0; }
    void CarefulMode(bool on);
    void DroidActivate();
    void DroidDeactivate();
    void SetOrientationScript(float yaw) { SetOrientation(qlr::Vector3(yaw, 0.0f, 0.0f)); }
    void OverrideNoMovement(bool on) { SetFlagD(MayMove, !on); }
    void OverrideNoShoot(bool on) { SetFlagD(MayShoot, !on); }
    void OverrideNoRotate(bool on) { SetFlagD(MayRotate, !on); }
    void SetAnimMode(int mode) { m_animMode = mode; }
    int GetAnimMode() const { return m_animMode; }

    // ---- face and look-at (see CharacterFace.cpp)
    void SetLookTarget(const char* target, bool turnBody, bool turnHead, bool instant);
    void OpenEyes(float time);
    void CloseEyes(float time);
    void UpdateFace(float slice);
    // How far the lids are closed: 0 open to 1 closed.
    float GetBlinkAmount() const;
    // The head's look-at point (the unit's top without an animated mesh).
    qlr::Vector3 GetTargetPosition() override;
    void TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out, const qlr::QKey& key,
                       const qlr::Matrix43& parent) override;
    // Installs the character as its mesh's animator for the face nodes.
    void InstallFaceAnimator();
    // Whether the mesh has all four lid bones (only then the eyes blink).
    virtual bool HasAllLids() const;

    // ---- network object
    bool OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    void OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer) override;
    // The client's side of the creation: the AI in client mode.
    using Unit::OnCreate;
    bool OnCreate(unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    static unsigned GetDroppedMessages() { return s_droppedMessages; }
    static void ResetDroppedMessages() { s_droppedMessages = 0; }

    // ---- the animation controller's owner face
    qlr::Entity* GetAnimEntity() const override { return const_cast<Character*>(this); }
    float GetAnimTimeSlice() const override { return TimeSlice(); }
    float GetAnimWorldClock() const override;
    bool GetAimPart(qlr::Vector3& muzzle, qlr::Vector3& rear, qlr::Vector3& front) const override;
    qlr::Entity* GetWeaponEntity() const override { return nullptr; }
    void SetAnimMoveSpeed(float speed, bool kneeling) override;
    bool IsLocalPlayerUnit() const override;
    // The items' question of their holder, answered as the interactive
    // entity does.
    using InteractiveEntity::IsLocalPlayerUnit;

    // ---- movement (see CharacterMovement.cpp)
    // The factor the slope of this frame's contacts gives the movement
    // force (-1: no force at all).
    float ComputeSlopeFactor(const qlr::Vector3& direction);
    void MovementStep();
    void UpdateWater(float slice);
    // A footstep in shallow water at the point: a decal on the water once
    // the feet have moved on 16 from the last one (none after a jump of
    // more than 48).
    void StepWaterDecal(const qlr::Vector3& point);
    // The movement force for a wanted world velocity and the body's
    // velocity (false: no force).
    bool MovementForce(qlr::Vector3 wanted, qlr::Vector3 velocity, float length, float keptVertical,
                       qlr::Vector3& force) const;

    // The lip-sync player of the character's speech: the subtitles and the
    // cutscenes bind it to the face and drive it.
    LipsyncPlayer& GetSpeech() { return m_speech; }

    // ---- members the tests and the other character steps read
    LipsyncPlayer m_speech;
    std::uint32_t m_leanRequest = 0;
    std::uint8_t m_flagsA = 0;
    std::uint8_t m_flagsB = AlignToGround;
    int m_surfaceKind = NoSurface;
    qlr::Vector3 m_lastDecalPos = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_pushScale = 1.0f;
    float m_spare = 0.0f;
    float m_slopeFactor = 0.0f;
    float m_splashTimer = 0.0f;
    float m_drownTimer = 0.0f;
    float m_blinkTimer = 0.0f;
    float m_blinkDuration = 0.0f;
    float m_eyeYaw = 0.0f;
    float m_eyePitch = 0.0f;
    float m_eyeYawTarget = 0.0f;
    float m_eyePitchTarget = 0.0f;
    float m_saccadeTimer = 0.0f;
    float m_headWeight = 0.0f;
    float m_eyeWeight = 0.0f;
    bool m_eyesClosed = false;
    float m_blinkSpeed = 0.0f;
    int m_blinkMode = 4;
    qlr::Vector3 m_lookDirection = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_heading = 0.0f;
    std::uint8_t m_flagsC = 0;
    std::uint8_t m_flagsD = MayMove | MayShoot | MayRotate;
    std::string m_lookTarget;
    qlr::Matrix33 m_headLook = qlr::Matrix33::Identity();
    qlr::Matrix33 m_eyeLook = qlr::Matrix33::Identity();
    AnimInput m_animInput;
    qlr::Vector3 m_lastProbePos = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_contactPush = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_moveDirection = qlr::Vector3(0.0f, 0.0f, 0.0f);
    int m_animMode = 0;
    qlr::Entity* m_burnEffect = nullptr;
    // The water step decal's material, held once loaded.
    qlr::Material* m_stepDecalMaterial = nullptr;
    // Killed by a vehicle (the death is then always a ragdoll).
    bool m_runOver = false;
    // The sensors' link object of the soldier AI is held (made with the
    // sensors, gone with the AI).
    bool m_sensorLink = false;
    CharacterAnimController* GetAnimController() const { return m_animController.get(); }
    // The animation pilot of the character's motion controller; null
    // without one.
    CharacterAnimationPilot* GetAnimationPilot() const;
    // How often a divisor of the character's row was unusable (once per
    // row and column).
    static unsigned GetRowWarnings() { return s_characterRowWarnings; }

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;

    // The physics of a character: the capsule body and the ragdoll. The
    // defaults ask the world's physics; tests answer with their own.
    virtual qlr::PhysicsController* MakeCapsuleBody(float radius, float halfLength, const qlr::Vector3& offset,
                                                    float mass, const char* material, int layer);
    // The ragdoll over the animated mesh (false when none was made).
    virtual bool MakeRagdoll(const char* name, float mass);
    virtual unsigned GetRagdollBoneCount();
    // A bone's world transform and velocities.
    virtual bool GetRagdollBone(unsigned index, qlr::Matrix43& transform, qlr::Vector3& linear,
                                qlr::Vector3& angular);
    virtual void SetRagdollBone(unsigned index, const qlr::Matrix43& transform, const qlr::Vector3* linear,
                                const qlr::Vector3* angular);
    virtual void PushRagdollBone(unsigned index, const qlr::Vector3& impulse, const qlr::Vector3& point);
    // The world's water level (false without water).
    virtual bool GetWaterLevel(float& level);
    // The world position of a bone of the animated mesh (false without).
    virtual bool GetBonePosition(const char* bone, qlr::Vector3& position);
    // The bounding box of the character's mesh (false without one).
    virtual bool GetMeshBox(qlr::AAB& box);
    // Flattens the grass of the world's terrain at the point (radius 1).
    virtual void FlattenGrassAt(const qlr::Vector3& point);
    // The material of the water step decal, held (null: none); and the
    // decal laid on the world's water.
    virtual qlr::Material* LoadDecalMaterial(const char* name);
    virtual void AddStepDecal(const qlr::WaterDecalDesc& desc, float lifetime);
    // A trace of the world and its entities ignoring the character.
    virtual bool TraceView(const qlr::Vector3& from, const qlr::Vector3& to, ViewHit& hit);
    // The first-person body push: what the camera sees just ahead is
    // pushed away, and the character's own push shrinks to the distance.
    void PushAhead(const qlr::Vector3& from, const qlr::Vector3& axis);
    // A vertical trace ignoring the character: the hit height.
    virtual bool TraceDown(const qlr::Vector3& from, const qlr::Vector3& to, float& height, bool& startSolid);

    void SetFlagD(std::uint8_t bit, bool on)
    {
        m_flagsD = std::uint8_t(on ? (m_flagsD | bit) : (m_flagsD & ~bit));
    }
    bool CreateRagdoll();
    void ProbeGround();
    static void ResolveFaceBones();
    int FaceNode(unsigned bone) const;
    qlr::MeshObjectAnimatedInstance* FaceInstance() const;
    // The animated mesh the face works on, and a face bone's node in the
    // world (false without the mesh or the bone).
    virtual bool HasFaceMesh() const;
    virtual bool FaceNodeWorld(unsigned bone, qlr::Matrix43& world) const;
    void EnterBlinkMode(int mode);
    void StepBlink(float slice);
    bool ResolveLookTarget(qlr::Vector3& point);
    void RunSaccades(float slice, qlr::Matrix33& out);
    void UpdateBurnEffect();
    // Alive, not invincible, and of an owner that takes damage.
    bool AcceptsDamage();
    // The player's movement axes of the last control update.
    float m_inputForward = 0.0f;
    float m_inputSide = 0.0f;
    void PlaceFeet();
    // A divisor of the row that is not usable (zero or not finite): warned
    // once per row and column.
    static bool UsableDivisor(const CCharactersTemplate& row, float value, unsigned column);

private:
    // The record as read, taken when the whole record proved sound.
    struct SavedBone {
        qlr::Matrix43 transform = qlr::Matrix43(true);
        qlr::Vector3 linear = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 angular = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    struct ReadRecord;
    std::unique_ptr<ReadRecord> m_read;
    std::unique_ptr<CharacterAnimController> m_animController;
    // What the animation pilot of the character's motion controller plays
    // on; made with that controller.
    std::unique_ptr<CharacterPilotBody> m_pilotBody;
    static inline unsigned s_droppedMessages = 0;
    static inline unsigned s_characterRowWarnings = 0;
};

} // namespace game
