// The handler of one AI object: it owns the object's plan (the queue of
// unit actions the object carries out), the unit's combat solver and the
// throttle that spaces out the object's target re-evaluation, and counts a
// reference on the object. Every unit makes one for its AI object; it is
// top-level until a multi-object handler takes it. Orders given while it
// has no object are dropped, and the action they carried is destroyed.
//
// Save record: the base's, then the object ("AIOB" reference), the plan
// ("AIPL" reference) and the plan itself embedded ("AIPL" without class
// name). The reader takes the object and the plan and then attaches.
#pragma once

#include <memory>

#include "AILib/ObjectHandlerBase.h"
#include "AILib/ObjectRef.h"

class AIEventThrottle;
class AIPlan;
namespace tideai {
class AICombatSolverFace;
}

class SingleObjectHandler : public ObjectHandlerBase {
public:
    static constexpr const char* kClassName = "SingleObjectHandler";
    // The period of the target re-evaluation (AI time, milliseconds).
    static constexpr float kRetargetPeriod = 1500.0f;

    // The object's handler: attached at once (plan, throttle, and
    // registered with the AI manager as top-level).
    SingleObjectHandler(Object* object, const char* className = kClassName);
    // The save reader's: no object, no plan; Read completes it.
    explicit SingleObjectHandler(const char* className = kClassName);
    // Destroy callbacks first; a parent hears OnMemberRemoved; then the
    // plan, the throttle and the combat solver go and the object's
    // reference is let go.
    ~SingleObjectHandler() override;

    Object* GetObject() const { return m_object.Get(); }
    AIPlan* GetPlan() const { return m_plan.get(); }
    // The unit's combat solver (owned; the one there was goes). Null: none.
    tideai::AICombatSolverFace* GetCombatSolver() const { return m_combatSolver.get(); }
    void SetCombatSolver(std::unique_ptr<tideai::AICombatSolverFace> solver);
    AIEventThrottle* GetRetargetThrottle() const { return m_retarget.get(); }

    // A top-level handler whose plan its owner runs in a tick of its own (a
    // game unit's AI object that steps it before the world's frame): its
    // Update leaves the plan and the retargeting to the owner; the combat
    // step runs as for any other. A parent steps it whole.
    void SetPlanStepsOutside(bool outside) { m_planOutside = outside; }
    bool PlanStepsOutside() const { return m_planOutside; }

    void Update(float timeSlice) override;
    void UpdateCombat() override;
    void Retarget() override;
    void PlanAction(UnitAction* action, bool append, bool replace) override;
    void ClearAllActions() override;
    bool HasActions() const override;
    void SuspendCurrentAction() override;
    void GetPosition(qlr::Vector3& out) const override;
    void CollectFoes(std::vector<Object*>& out) const override;
    void CollectAllies(std::vector<Object*>& out) const override;
    void SetStance(int stance) override;
    void SetBehavior(const char* name) override;
    void ClearBehavior() override;
    void SetCombatBehavior(int value) override;
    bool IsSingle() const override { return true; }
    bool Contains(const ObjectHandlerBase* handler) const override { return handler == this; }
    bool IsAlive() const override;
    void BuildObjectList(std::vector<Object*>& out) const override;
    int CountObjects() const override { return m_object ? 1 : 0; }
    void PostLoad() override;

    void Write(qlr::SerializeOutputAdapter& out) override;
    bool Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver) override;

private:
    // A plan when there is none, the throttle, and the AI manager's
    // registration (refused while there is a parent).
    void Attach();

    ObjectRef m_object;
    std::unique_ptr<AIPlan> m_plan;
    std::unique_ptr<tideai::AICombatSolverFace> m_combatSolver;
    std::unique_ptr<AIEventThrottle> m_retarget;
    bool m_planOutside = false;
};
