// One bay of a carrier, hangar or slot building: a place in the owner's
// model with a door in front of it, through which a unit is deployed (held,
// door opened, released to its own control) or docked (door opened, drawn
// in, door closed, held). The plain bay has a door and takes part in its
// set's bookkeeping but moves no unit; LiftBay, RampBay and QuietRampBay
// carry units and fill in the steps.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/TrackingLink.h"
#include "math/qlr_vector.h"

struct CEntityContentTemplate;

namespace qlr {
class Instance;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class Door2;
class GameEntity;
class HangarBays;
class InteractiveEntity;

class HangarBay {
public:
    // The kinds, by the number GetKind answers.
    enum Kind { KindPlain = 0, KindLift = 1, KindRamp = 2, KindQuietRamp = 3 };
    // The row's Item ids that choose a kind.
    static constexpr int ItemPlain = 3211;
    static constexpr int ItemLift = 3212;
    static constexpr int ItemRamp = 3213;
    static constexpr int ItemRampB = 10756;
    static constexpr int ItemQuietRamp = 13194;
    // The sequence states.
    enum State {
        StateEmpty = 0,
        StateSettling = 1,
        StateHeld = 2,
        StateDeployOpening = 3,
        StateDeployReleasing = 4,
        StateDeployRunning = 5,
        StateDeployEnding = 6,
        StateDeployed = 7,
        StateDockOpening = 8,
        StateDockWaiting = 9,
        StateDockRunning = 10,
        StateDockClosing = 11,
        StateClosing = 12,
        StateOpening = 13,
    };
    // The pending requests.
    static constexpr int PendingEmpty = 0;
    static constexpr int PendingOpenForDock = 1;
    static constexpr int PendingDock = 8;
    static constexpr int PendingNone = 14;
    // The event bits raised during a tick.
    static constexpr std::uint32_t EventAircraftDocked = 1;
    static constexpr std::uint32_t EventAircraftDeploying = 2;
    static constexpr std::uint32_t EventVehicleDocked = 4;
    static constexpr std::uint32_t EventVehicleDeploying = 8;
    // The radio messages of a docking and a deployment.
    static constexpr int RadioDocked = 29;
    static constexpr int RadioDeployed = 30;
    // The horizontal distance within which the proximity door opens.
    static constexpr float ProximityRange = 1280.0f;

    // A plain bay is made without a row, set or player (order -1, carrier
    // slot 0); the carrying kinds take all three.
    HangarBay(const CEntityContentTemplate* row, HangarBays* set, qlr::Instance* player, Door2* door);
    virtual ~HangarBay();
    HangarBay(const HangarBay&) = delete;
    HangarBay& operator=(const HangarBay&) = delete;

    // ---- the steps of the sequence: true when the state is finished
    virtual bool StepSettle() { return true; }
    virtual bool StepHold() { return true; }
    virtual bool StepDeployOpen() { return true; }
    virtual bool StepDeployRelease() { return true; }
    virtual bool StepDeployRun(float) { return true; }
    virtual bool StepDeployEnd() { return true; }
    virtual bool StepDockOpen() { return true; }
    virtual bool StepDockWait(float) { return true; }
    virtual bool StepDockRun(float) { return true; }
    virtual bool StepDockClose() { return true; }
    // A door closing or opening with no unit: done when it is closed or
    // open.
    virtual bool StepClosing();
    virtual bool StepOpening();

    virtual int GetKind() const { return KindPlain; }
    virtual void SetForceLOD(bool) {}
    virtual void SetLiftPose(bool) {}
    // The bay record; false (with the adapter's error set) when it cannot
    // be read.
    virtual bool Read(qlr::SerializeInputAdapter& in);
    virtual void Write(qlr::SerializeOutputAdapter& out) const;
    // The common attach step: the bay holds the unit, which learns its bay,
    // gets its AI and is shown; state 3; the record hears the start.
    virtual void BeginDeploy(InteractiveEntity* unit);
    virtual void SetUnitSolid(bool) {}
    virtual bool IsLift() const { return false; }
    virtual bool IsRamp() const { return false; }
    virtual qlr::Vector3 GetApproachPoint() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    virtual void DockInstantly(InteractiveEntity*) {}
    virtual void DeployInstantly(const qlr::Vector3&, float) {}
    // The carrying kinds keep a timer, a span and a start in their record.
    virtual bool CarriesUnits() const { return false; }

    // One simulation step: the owner's heading, the world's time slice.
    void Update(float heading, float dt);
    // Lets the unit go (destroying it when asked), closes the door: state
    // 12. While the world is torn down only the unit is forgotten.
    void Empty(bool destroyUnit);
    // The unit is put in the held state (settling, unless a game loads).
    void Settle(InteractiveEntity* unit);
    // The dock start: the bay holds the unit, the record hears it, the
    // unit is dimmed, leaves its owner and learns its bay; state 8.
    void StartDock(InteractiveEntity* unit);
    // What the held unit is exposed: the door's open fraction while it
    // opens or closes around it, else 0 for a hidden dummy and 1.
    float GetExposure() const;
    // The owner's heading (the carrier) or the door's, without the bay's
    // orientation; and the bay's own heading.
    float GetBayHeading() const;
    float GetHeading() const;
    // A door with hit points left.
    bool IsEnabled() const;
    // Any state of a deployment (3 to 6) or a docking (8 to 11), or a
    // pending request.
    bool IsBusy() const;
    // A docking under way (states 8 to 11) or a launch (3 to 6).
    bool IsTakingIn() const { return m_state >= StateDockOpening && m_state <= StateDockClosing; }
    bool IsLaunching() const { return m_state >= StateDeployOpening && m_state <= StateDeployEnding; }
    // Asks for a docking; a launch just opening keeps its request.
    void RequestDock()
    {
        if (m_state != StateDeployOpening)
            m_pending = PendingDock;
    }
    // Asks for the bay to be emptied for a launch.
    void RequestDeploy() { m_pending = PendingEmpty; }
    // The unit held follows the bay to its new player.
    void SetOwner(qlr::Instance* player);

    // ---- fields
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetPending() const { return m_pending; }
    void SetPending(int pending) { m_pending = pending; }
    std::uint32_t GetEventFlags() const { return m_eventFlags; }
    std::uint32_t TakeEventFlags();
    float GetOwnerHeading() const { return m_ownerHeading; }
    bool IsHighSpeed() const { return m_highSpeed; }
    int GetRequestedItem() const { return m_requestedItem; }
    void SetRequestedItem(int item) { m_requestedItem = item; }
    const CEntityContentTemplate* GetRow() const { return m_row; }
    HangarBays* GetSet() const { return m_set; }
    qlr::Instance* GetPlayer() const { return m_player; }
    void SetPlayer(qlr::Instance* player) { m_player = player; }
    Door2* GetDoor() const { return m_door; }
    void SetDoor(Door2* door) { m_door = door; }
    InteractiveEntity* GetUnit() const { return m_unit.Get(); }
    float GetDoorTimeFactor() const { return m_doorTimeFactor; }
    void SetDoorTimeFactor(float factor) { m_doorTimeFactor = factor; }
    int GetOrder() const { return m_order; }
    int GetCarrierSlot() const { return m_carrierSlot; }
    float GetTimer() const { return m_timer; }
    float GetSpan() const { return m_span; }
    const qlr::Vector3& GetStart() const { return m_start; }
    // The row's speeds (0 without a row).
    float GetSpeedLimit() const;
    float GetHighSpeed() const;

protected:
    // The unit held: a tracking reference, so a unit deleted in the bay
    // frees it.
    class UnitLink : public TrackingLink {
    public:
        explicit UnitLink(HangarBay& bay) : m_bay(bay) {}
        InteractiveEntity* Get() const;
        void Set(InteractiveEntity* unit);

    protected:
        void OnAnchorReset(ReferenceAnchor*) override { m_bay.OnUnitLost(); }

    private:
        HangarBay& m_bay;
    };

    // The held unit was deleted: the bay forgets it and, when it only held
    // it, stands empty.
    virtual void OnUnitLost();
    static constexpr float DegToRad = 3.14159265358979f / 180.0f;
    GameEntity* GetOwnerEntity() const;
    // The door's move time is set before every movement.
    void OpenDoor();
    void CloseDoor();
    bool IsDoorOpen() const;
    bool IsDoorClosed() const;
    // The door's anchor point moved by the offset; the owner's position
    // without a door.
    qlr::Vector3 GetAnchorPoint(const qlr::Vector3& offset = qlr::Vector3(0.0f, 0.0f, 0.0f)) const;
    // The anchor point raised by ZOffset.
    qlr::Vector3 GetHoldPoint() const;
    // The owner's launch point of the bay's order.
    qlr::Vector3 GetLaunchPoint(bool raised) const;
    void PlaceUnit(const qlr::Vector3& point, float heading);
    void Hold(InteractiveEntity* unit) { m_unit.Set(unit); }
    void LetGo() { m_unit.Set(nullptr); }
    // The release of a deployed unit: the radio message (none for -1), the
    // undock, the highlight, the record, the owner, the tele-control or
    // the autopilot, the command centre; the bay lets the unit go.
    void Release(int radioMessage, bool clearBayFlag);
    // After a docking: the radio message (none for -1), the record, the
    // unit, the owner and the tele-control.
    void AnnounceDocked(int radioMessage);
    // The owner's notice and callbacks of a released unit.
    void NotifyDeployed(InteractiveEntity* unit);
    // The instant forms the carrying kinds share: the dock start, the unit
    // put down in the bay, the docking announced without a radio message
    // and the unit settled; and the unit released at the point with the
    // heading, the lift run counted as done (the lift and the ramp order
    // the release's calls differently).
    void DockAtOnce(InteractiveEntity* unit);
    void DeployAtOnce(const qlr::Vector3& point, float heading, float duration, bool lift);
    // The held unit's forced level of detail (0 on, 255 off), and the
    // door's when the unit has a storage slot.
    void ForceLevelOfDetail(bool on);
    void SetHeldUnitSolid(bool on);
    const CEntityContentTemplate* Row() const { return m_row; }
    float RowValue(float CEntityContentTemplate::*field) const;

    std::uint32_t m_eventFlags = 0;
    float m_ownerHeading = 0.0f;
    bool m_highSpeed = false;
    int m_requestedItem = -1;
    const CEntityContentTemplate* m_row = nullptr;
    HangarBays* m_set = nullptr;
    qlr::Instance* m_player = nullptr;
    Door2* m_door = nullptr;
    UnitLink m_unit{*this};
    float m_doorTimeFactor = 1.0f;
    int m_order = -1;
    int m_carrierSlot = 0;
    int m_state = StateEmpty;
    int m_pending = PendingNone;
    // The carrying kinds: seconds in the timed state; the docking's
    // duration (lift) or yaw offset (ramps); the docking's start angles
    // (lift) or position (ramps).
    float m_timer = 0.0f;
    float m_span = 0.0f;
    qlr::Vector3 m_start = qlr::Vector3(0.0f, 0.0f, 0.0f);

private:
    void UpdateProximityDoor();
    void RunState(float dt);
};

} // namespace game
