// One step of what an AI object is told to do: stand still, wait, move to
// a point, follow a route, attack, land on the carrier... Actions never
// steer a unit: they write requests into their owner's channels (the
// motion request of channel 0, the aim request of channel 2), which the
// unit's processors turn into steering and aiming. The owner is the AI
// object of the plan that took the action; an action no plan has taken has
// no owner and is neither started nor updated.
//
// Saved inside its plan as an "AIGL" object under its type name: the goal's
// part first, then the class's own fields. The kind is not saved: every
// class's default constructor (which the save reader uses) gives it.
#pragma once

#include <memory>
#include <vector>

#include "AILib/UnitAI/AIGoal.h"
#include "math/qlr_vector.h"

class ChannelOwner;
class MoveTarget;

class UnitAction : public AIGoal {
public:
    // The categories other code reads of an object's current action.
    enum Kind {
        KIND_GENERAL = 0,    // idling, waiting, selection and readiness steps, hovering
        KIND_MOVEMENT = 1,   // moving to a point, following a route, grabbing cargo in flight
        KIND_ATTACK = 2,
        KIND_CARRIER_LAND = 3,
        KIND_UNDOCK = 4,
        KIND_SUPPORT = 5,    // assisting, helping, turning towards
        KIND_HACK_BUILD = 6,
        KIND_REPLENISH = 7,
    };

    explicit UnitAction(int kind) : m_kind(kind) {}

    // Running, and the owner's motion request (when it has a motion
    // channel) asks for a new path. A class that replaces it calls this
    // first.
    void Start() override;
    // A new action of the same class with the same parameters, no plan and
    // both state bits clear.
    virtual std::unique_ptr<UnitAction> Clone() const = 0;
    virtual void Read(qlr::SerializeInputAdapter& in);
    virtual void Write(qlr::SerializeOutputAdapter& out) const;
    // After a save has been read whole.
    virtual void PostLoad() {}
    // The class name, under which saves store the action.
    virtual const char* GetTypeName() const = 0;
    // Appends the points the unit still has to pass; true when it did.
    virtual bool GetWaypoints(std::vector<qlr::Vector3>& points);
    // Where the action leads; the zero vector for none.
    virtual qlr::Vector3 GetDestination();
    virtual bool IsNearGoal() { return false; }
    // Drops the next waypoint; true when there was one to drop.
    virtual bool AdvanceWaypoint() { return false; }

    int GetKind() const { return m_kind; }
    // The plan's AI object; null without a plan.
    ChannelOwner* GetOwner() const;

protected:
    // A completion ticket from the plan's counter; -1 without a plan.
    int NewTicket();
    // The owner's motion request; null without an owner or motion channel.
    MoveTarget* GetMoveTarget() const;

    int m_kind;
};
