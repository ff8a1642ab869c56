// What a unit action asks of the AI object that carries it out (its
// agent): the agent entity's place, heading and kind, its movement
// component (component 0: destination, facing, speed factor, enable, the
// fresh-start bit) and attack component (component 2), its request tokens
// and path; what it knows of the action's targets (their position, side,
// parts, the help positions an ally offers); and the owners an action
// drives: the Rizir's cargo hook, the carrier of the unit's player, a
// supplier's supply interface and a building under construction or hack.
// The AI object implements it; targets are the entities' reference
// anchors, so that an action's hold on a target drops when it goes.
#pragma once

#include <cstdint>
#include <vector>

#include "math/qlr_vector.h"

namespace game {

class ReferenceAnchor;

class ActionAgent {
public:
    enum UnitKind { OtherUnit, RizirUnit, RoriduUnit };

    virtual ~ActionAgent() = default;

    // --- the agent entity
    // The agent entity's anchor; null without an entity.
    virtual ReferenceAnchor* GetEntity() = 0;
    virtual qlr::Vector3 GetPosition() = 0;
    // The first axis of the agent entity's matrix.
    virtual qlr::Vector3 GetForwardAxis() = 0;
    virtual int GetAIType() = 0;
    virtual bool IsHealer() = 0;
    // The AI object's own state is ready for a new order.
    virtual bool IsStateReady() = 0;
    virtual UnitKind GetUnitKind() = 0;
    // The unit's strategy record exists.
    virtual bool HasStrategyRecord() = 0;
    // Appends the agent entity's current path.
    virtual void AppendPath(std::vector<qlr::Vector3>& points) = 0;
    // The unit's motion suppression (first, second).
    virtual void SuppressMotion(int which, bool on) = 0;

    // --- movement component
    virtual void RestartMovement() = 0;
    virtual void SetDestination(const qlr::Vector3& point, std::uint32_t token) = 0;
    virtual void SetFacing(const qlr::Vector3& direction) = 0;
    virtual void SetSpeedFactor(float factor) = 0;
    virtual void EnableMovement() = 0;

    // --- attack component: the target (part -1: the whole), or a point.
    virtual void SetAttackTarget(ReferenceAnchor* target, int part) = 0;
    virtual void SetAttackPoint(const qlr::Vector3& point) = 0;

    // --- request tokens
    virtual void RegisterToken(std::uint32_t token) = 0;
    virtual bool IsTokenDone(std::uint32_t token) = 0;
    virtual void RemoveToken(std::uint32_t token) = 0;

    // --- targets
    virtual qlr::Vector3 GetTargetPosition(ReferenceAnchor* target) = 0;
    // The target has a player, and that player is an enemy of the agent's.
    virtual bool IsEnemy(ReferenceAnchor* target) = 0;
    virtual bool IsPartActive(ReferenceAnchor* target, int part) = 0;
    // The positions the ally's state offers within the range, else its
    // stored positions.
    virtual std::vector<qlr::Vector3> GetHelpPositions(ReferenceAnchor* ally, float range) = 0;
    // The agent's navigation picks one of the positions; false without one.
    virtual bool ChooseHelpPosition(const std::vector<qlr::Vector3>& positions, qlr::Vector3& chosen) = 0;

    // --- the Rizir's cargo hook
    virtual ReferenceAnchor* GetHookedCargo() = 0;
    virtual void GrabCargoInstant(ReferenceAnchor* cargo) = 0;

    // --- the carrier of the unit's player
    virtual bool HasCarrier() = 0;
    // The landing position of the unit's slot, the slot and the carrier's
    // second matrix axis; false without a carrier or record.
    virtual bool GetLandingSlot(qlr::Vector3& point, int& slot, qlr::Vector3& axis) = 0;
    virtual bool IsDocked() = 0;
    // A deferred call on the game's queue, keyed by the action, by which
    // the carrier takes the unit in.
    virtual void PostTakeIn(const void* key) = 0;
    virtual bool IsUndockFinished() = 0;
    virtual void DeploySlot() = 0;

    // --- a supplier's supply interface: flag bits 0 to 2 (none without an
    // interface, which answers -1)
    virtual int GetSupplyFlags(ReferenceAnchor* supplier) = 0;
    virtual int GetState(ReferenceAnchor* entity) = 0;
    virtual qlr::Vector3 GetApproachPosition(ReferenceAnchor* entity) = 0;
    virtual void StartServing(ReferenceAnchor* supplier) = 0;
    virtual void ReleaseServed(ReferenceAnchor* supplier) = 0;
    // The unit's own service flag and levels: health, the second supply
    // level, the fill level of its equipment list (1 without one).
    virtual bool IsInService() = 0;
    virtual float GetHealth() = 0;
    virtual float GetSecondSupplyLevel() = 0;
    virtual float GetEquipmentFill() = 0;

    // --- a building under construction or hack
    virtual bool AcceptsBuilder(ReferenceAnchor* building) = 0;
    virtual void StartBuildByOwner(ReferenceAnchor* building) = 0;
    virtual void StartHack(ReferenceAnchor* building) = 0;
};

} // namespace game
