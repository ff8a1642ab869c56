// The door part: a building door placed in a world, or a bay door a hangar
// builds for one of its slots. It plays an animation of its model between
// its two ends with a small state machine (closed, opening, open, closing),
// can open or close by itself after a delay, reopens for a unit in its way,
// can be locked (which also blocks the AI's path through its navigation
// node), plays "open", "close" and "locked" from its sound set, raises
// "OnOpen" and "OnClose", and may carry a body that follows its animation.
//
// A door of a bay set is moved by its owner's tick (Advance); the others
// move with their own frame events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Parts/CPart.h"

struct CDoorsTemplate;
struct CEntityDoorTemplate;
struct CHitZoneTemplate;
struct CSoundSetTemplate;

namespace qlr {
class Animation;
class XSoundset;
} // namespace qlr

namespace game {

class PartObstacle;

class Door2 : public CPart {
public:
    enum State : std::uint32_t { CLOSED = 1, OPENED = 2, CLOSING = 3, OPENING = 4, BROKEN = 5 };
    // The action the automatic timer starts.
    enum Pending : std::uint32_t { PENDING_NONE = 0, PENDING_CLOSE = 1, PENDING_OPEN = 2 };
    // The door flags word: the key "special" and the set-up's bits.
    static constexpr std::uint32_t FOLLOWS_ANIMATION = 0x10;
    static constexpr std::uint32_t DYNAMIC_BODY = 0x40;
    static constexpr std::uint32_t STARTS_OPEN = 0x80;
    static constexpr std::uint32_t HAS_COMPONENT = 0x100;
    static constexpr std::uint32_t WATCHES_UNITS = 0x200;
    static constexpr std::uint32_t LOCKED = 0x400;
    // The instance flags a door's model takes.
    static constexpr qlr::uint InstanceFlags = 17;

    Door2(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Door2() override;

    // ---- the save record: the door's fields, then the part record
    using CPart::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- the engine's and the part's operations
    void EOnFrame(qlr::Entity* other, int extra) override;
    bool HasEditableData() override { return true; }
    void CleanUp() override;
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // A body exists and the door is not open.
    bool IsObstructing() const;
    void DestroyPhysics() override;
    // Nothing in edit mode; on makes the static body (layer 4096), off
    // takes a body away.
    void SetPhysicsEnabled(bool on);
    void Activate() override;
    void Deactivate() override;
    void RestoreIntactLook() override;
    void ShowWreckedLook(bool withEffects) override;
    void CreatePhysicsBody(float mass, bool active, std::uint32_t layer) override;
    bool KeepsOwnModel() override { return true; }
    bool ReloadsComponentModel() override { return (m_doorFlags & HAS_COMPONENT) != 0; }
    // The Doors row's animation again; the pose re-applied unless closed.
    void ReloadAnimation();
    void ReleaseAnimation();

    // ---- set-up
    // The hangar's door: the rows it was made for. A Doors row whose
    // Speed is not positive opens in 1 second.
    void SetUpFromRows(const CDoorsTemplate* doors, const CHitZoneTemplate* hitZone);
    // A bay door of an EntityDoor row made in its owner's world, a child of
    // the owner, set up from the row's Doors and HitZone rows and given the
    // row's bay slot; null, with a line naming the owner (`ownerKind` and its
    // name) and the row, when no door could be made.
    static Door2* MakeForRow(GameEntity& owner, const CEntityDoorTemplate& row, const char* ownerKind);
    // The EntityDoor rows of a content row, in table order (none for -1).
    static std::vector<const CEntityDoorTemplate*> RowsOfContent(int contentId);
    void SetEntityDoorRow(const CEntityDoorTemplate* row) { m_entityDoorRow = row; }
    void SetEntityContentId(int id) { m_entityContentId = id; }
    // The bay's time to open or close: 1 / seconds a second; a time of 0
    // or less moves the door at once.
    void SetMoveTime(float seconds);
    // The class-level preload of what a source names ("animation" and
    // "model"), then the part's.
    static void PreloadResources(const qlr::EntitySource* source);

    // ---- movement
    // The frame step: the units in the way, the automatic timer, the
    // movement towards the end and what reaching it starts.
    void Advance(float dt);
    // position moves by delta x speed and stops at its ends (true at
    // either); the model and a following body take the pose.
    bool ApplyPosition(float delta);
    void StartOpen();
    void StartClose();
    // The point where units attach: the attach bone's node moved by the
    // offset (a non-zero one) in world coordinates with an animated
    // instance and a bone; the door's position otherwise.
    void GetAttachPosition(qlr::Vector3& out, const qlr::Vector3& offset);
    // The widened box a unit must stand in to hold the door open: the
    // thinnest axis of the box grows on both sides by half of the next
    // axis's size minus the thinnest size.
    static qlr::AAB ObstructionBox(const qlr::AAB& box);
    // A door of a bay set is moved by its owner's tick, not by its frame
    // events.
    void SetOwnerDriven(bool on) { m_ownerDriven = on; }

    // ---- the natives
    void Open();
    void Close();
    void AutoOpen(float seconds);
    void AutoClose(float seconds);
    void Lock();
    void Unlock();
    bool IsOpened() { return m_doorState == OPENED; }
    bool IsClosed() { return m_doorState == CLOSED; }
    bool IsLocked() { return (m_doorFlags & LOCKED) != 0; }

    // ---- state
    std::uint32_t GetDoorState() const { return m_doorState; }
    std::uint32_t GetPendingAuto() const { return m_pendingAuto; }
    std::uint32_t GetTarget() const { return m_target; }
    float GetOpenFraction() const { return m_position; }
    float GetOpenRate() const { return m_speed; }
    float GetAutoTimer() const { return m_autoTimer; }
    float GetAutoCloseDelay() const { return m_autoClose; }
    std::uint32_t GetDoorFlags() const { return m_doorFlags; }
    int GetEntityContentId() const { return m_entityContentId; }
    int GetBoneNode() const { return m_boneNode; }
    const CDoorsTemplate* GetDoorsRow() const { return m_doorsRow; }
    const CEntityDoorTemplate* GetEntityDoorRow() const { return m_entityDoorRow; }
    // The EntityDoor row's id; -1 without one.
    int GetEntityDoorRowId() const;
    const CHitZoneTemplate* GetHitZoneRow() const { return m_hitZoneRow; }
    const CSoundSetTemplate* GetSoundSetRow() const { return m_soundSetRow; }
    qlr::Animation* GetAnimation() const { return m_animation; }
    bool HasLockObstacle() const { return m_lockObstacle != nullptr; }

    // The state and the flags word, as the bays and the scripts read them.
    std::uint32_t m_doorState = CLOSED;
    std::uint32_t m_doorFlags = 0;

protected:
    // The "OnOpen" and "OnClose" events (not in edit mode).
    virtual void RaiseDoorEvent(bool opened);

private:
    // Set-up of a placed door (activate, animation name, sound set row).
    void SetUp(bool activate, const std::string& animation, const CSoundSetTemplate* soundSet);
    // Holds the animation (with the reference given; null: none) and shows
    // it from the model's first slot; the old one is released.
    void TakeAnimation(qlr::Animation* animation);
    void LoadSoundSetOf(const CSoundSetTemplate* row);
    // The node of the Doors row's AttachBone in the model; -1 without.
    int AttachBoneNode() const;
    void PlayDoorSound(const char* name);
    // A unit in the widened box placed with the door's matrix.
    bool UnitInTheWay();
    void EndOfMove();
    bool InEditMode() const;

    std::uint32_t m_pendingAuto = PENDING_NONE;
    std::uint32_t m_target = CLOSED;
    float m_position = 0.0f;
    float m_speed = 0.0f;
    float m_autoTimer = 0.0f;
    float m_autoClose = 0.0f;
    int m_entityContentId = -1;
    int m_boneNode = -1;
    const CDoorsTemplate* m_doorsRow = nullptr;
    const CEntityDoorTemplate* m_entityDoorRow = nullptr;
    const CHitZoneTemplate* m_hitZoneRow = nullptr;
    qlr::XSoundset* m_doorSoundSet = nullptr;
    const CSoundSetTemplate* m_soundSetRow = nullptr;
    qlr::Animation* m_animation = nullptr;
    // The obstacle a lock puts on the door's navigation node.
    std::unique_ptr<PartObstacle> m_lockObstacle;
    bool m_ownerDriven = false;
};

} // namespace game
