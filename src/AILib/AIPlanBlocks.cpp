#include "AILib/AIPlanBlocks.h"

#include <algorithm>

#include "AILib/AIPlan.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/UnitAI/UnitActionMaker.h"
#include "core/qlr_logseam.h"

AIPlanBlocks::AIPlanBlocks(const UnitActionMaker& maker) : m_maker(maker) {}

AIPlanBlocks::~AIPlanBlocks()
{
    // Plans first: they may hold actions whose records named them.
    m_plans.clear();
    m_actions.clear();
}

bool AIPlanBlocks::Accepts(qlr::uint type, const char* className)
{
    return (type == AIGoal::TAG_PLAN && !className) || type == AIGoal::TAG_GOAL;
}

void* AIPlanBlocks::CreateObject(qlr::uint type, const char* className)
{
    if (type == AIGoal::TAG_PLAN && !className) {
        m_plans.push_back(std::make_unique<AIPlan>(nullptr));
        m_madePlans.push_back(m_plans.back().get());
        return m_plans.back().get();
    }
    if (type != AIGoal::TAG_GOAL)
        return nullptr;
    std::unique_ptr<UnitAction> action = className ? m_maker.Create(className) : nullptr;
    if (!action) {
        qlr::LogSeamF(4, "Save: \"%s\" is no unit action", className ? className : "");
        return nullptr;
    }
    m_madeActions.push_back(action.get());
    m_actions.push_back(std::move(action));
    return m_actions.back().get();
}

bool AIPlanBlocks::IsMade(const void* object, qlr::uint type) const
{
    const std::vector<const void*>& made = type == AIGoal::TAG_PLAN ? m_madePlans : m_madeActions;
    return object && std::find(made.begin(), made.end(), object) != made.end();
}

bool AIPlanBlocks::Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in)
{
    if (!IsMade(object, type)) {
        in.SetReadError();
        return false;
    }
    if (type == AIGoal::TAG_PLAN)
        return static_cast<AIPlan*>(object)->Read(in);
    static_cast<UnitAction*>(object)->Read(in);
    return !in.HasReadError();
}

ActionPlan* AIPlanBlocks::ResolveActionPlan(void* reference) const
{
    return IsMade(reference, AIGoal::TAG_PLAN) ? static_cast<AIPlan*>(reference) : nullptr;
}

std::unique_ptr<UnitAction> AIPlanBlocks::TakeUnitAction(void* reference)
{
    auto it = std::find_if(m_actions.begin(), m_actions.end(),
                           [reference](const std::unique_ptr<UnitAction>& a) { return a.get() == reference; });
    if (!reference || it == m_actions.end())
        return nullptr;
    std::unique_ptr<UnitAction> taken = std::move(*it);
    m_actions.erase(it);
    return taken;
}

void AIPlanBlocks::ReturnUnitAction(std::unique_ptr<UnitAction> action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

std::unique_ptr<AIPlan> AIPlanBlocks::TakePlan(void* reference)
{
    auto it = std::find_if(m_plans.begin(), m_plans.end(),
                           [reference](const std::unique_ptr<AIPlan>& p) { return p.get() == reference; });
    if (!reference || it == m_plans.end())
        return nullptr;
    std::unique_ptr<AIPlan> taken = std::move(*it);
    m_plans.erase(it);
    return taken;
}

std::vector<AIPlan*> AIPlanBlocks::GetPlans() const
{
    std::vector<AIPlan*> plans;
    for (const auto& plan : m_plans)
        plans.push_back(plan.get());
    return plans;
}
