// The agent through which the unit actions of an interactive entity's AI
// object work: the entity's place, axis and kind, the AI object's movement
// and attack components and request tokens, the targets as interactive
// entities (their side, their AI's hit zones as parts, the attackers that
// hurt an ally as the positions to help at), the unit's
// carrier through its side, and buildings under construction or hack.
// What the entity has no owner for answers its neutral value: no supply
// interface (-1), no service, a lifting hook kept on the AI object.
#pragma once

#include "ZeveDed/Entities/Actions/ActionAgent.h"

namespace game {

class EntityAI;
class InteractiveEntity;

class EntityActionAgent : public ActionAgent {
public:
    EntityActionAgent(InteractiveEntity* entity, EntityAI* ai) : m_entity(entity), m_ai(ai) {}

    ReferenceAnchor* GetEntity() override;
    qlr::Vector3 GetPosition() override;
    qlr::Vector3 GetForwardAxis() override;
    int GetAIType() override;
    bool IsHealer() override;
    bool IsStateReady() override;
    UnitKind GetUnitKind() override;
    bool HasStrategyRecord() override;
    void AppendPath(std::vector<qlr::Vector3>& points) override;
    void SuppressMotion(int which, bool on) override;

    void RestartMovement() override;
    void SetDestination(const qlr::Vector3& point, std::uint32_t token) override;
    void SetFacing(const qlr::Vector3& direction) override;
    void SetSpeedFactor(float factor) override;
    void EnableMovement() override;

    void SetAttackTarget(ReferenceAnchor* target, int part) override;
    void SetAttackPoint(const qlr::Vector3& point) override;

    void RegisterToken(std::uint32_t token) override;
    bool IsTokenDone(std::uint32_t token) override;
    void RemoveToken(std::uint32_t token) override;

    qlr::Vector3 GetTargetPosition(ReferenceAnchor* target) override;
    bool IsEnemy(ReferenceAnchor* target) override;
    bool IsPartActive(ReferenceAnchor* target, int part) override;
    std::vector<qlr::Vector3> GetHelpPositions(ReferenceAnchor* ally, float range) override;
    bool ChooseHelpPosition(const std::vector<qlr::Vector3>& positions, qlr::Vector3& chosen) override;

    ReferenceAnchor* GetHookedCargo() override;
    void GrabCargoInstant(ReferenceAnchor* cargo) override;

    bool HasCarrier() override;
    bool GetLandingSlot(qlr::Vector3& point, int& slot, qlr::Vector3& axis) override;
    bool IsDocked() override;
    void PostTakeIn(const void* key) override;
    bool IsUndockFinished() override;
    void DeploySlot() override;

    int GetSupplyFlags(ReferenceAnchor* supplier) override;
    int GetState(ReferenceAnchor* entity) override;
    qlr::Vector3 GetApproachPosition(ReferenceAnchor* entity) override;
    void StartServing(ReferenceAnchor*) override {}
    void ReleaseServed(ReferenceAnchor*) override {}
    bool IsInService() override { return false; }
    float GetHealth() override;
    float GetSecondSupplyLevel() override;
    float GetEquipmentFill() override { return 1.0f; }

    bool AcceptsBuilder(ReferenceAnchor* building) override;
    void StartBuildByOwner(ReferenceAnchor* building) override;
    void StartHack(ReferenceAnchor* building) override;

    // The interactive entity behind an anchor (every target an agent is
    // handed is one).
    static InteractiveEntity* EntityOf(ReferenceAnchor* anchor);

private:
    InteractiveEntity* m_entity;
    EntityAI* m_ai;
};

} // namespace game
