// The bay set of a hangar as the hangar holds it: the doors it is given,
// its slots built for a content, the deploy and dock requests of a slot,
// the unit a ready slot makes, the slots' points, the step of its slots and
// its record. The units' bays implement it; HangarBayMaker makes one.
#pragma once

#include <vector>

#include "ZeveDed/Entities/BaySet.h"
#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace game {

class Door2;
class GameEntity;

class HangarBaySet : public BaySet {
public:
    virtual void AddDoor(Door2* door) = 0;
    // One slot per EntityContent row of the content, each in front of the
    // door of its row.
    virtual void BuildFromTemplates(int contentId) = 0;
    virtual int GetContentId() const = 0;
    virtual const std::vector<Door2*>& GetDoors() const = 0;
    virtual void SetPlayer(qlr::Instance* player) = 0;
    // The set is busy.
    virtual bool IsWorking() const = 0;
    // The slot waits for a unit to be made.
    virtual bool IsReadyToProduce(int slot) const = 0;
    // A deployment through the slot is under way.
    virtual bool IsDeploying(int slot) const = 0;
    // A unit of the slot's requested item made for the producer and the
    // player, attached to the slot to deploy; null when none was made.
    virtual GameEntity* SpawnInto(int slot, GameEntity& producer, qlr::Instance* player) = 0;
    // The slot is asked for a unit of the item, then emptied for it.
    virtual void RequestDeploy(int slot, int item) = 0;
    // The set keeps working until a unit docks at the slot.
    virtual void AnnounceDock(int slot) = 0;
    virtual qlr::Vector3 GetLaunchPoint(int slot, bool raised) const = 0;
    virtual qlr::Vector3 GetApproachPoint(int slot) const = 0;
    virtual float GetDoorHeading(int slot) const = 0;
    // Every slot's step with the heading, then the events of the tick.
    virtual void Update(float heading, float dt) = 0;
    // The doors move on by the time slice.
    virtual void AdvanceDoors(float dt) = 0;
    // Forgets the doors, empties and frees every slot.
    virtual void Destroy() = 0;
};

} // namespace game
