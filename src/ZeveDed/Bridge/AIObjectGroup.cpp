#include "ZeveDed/Bridge/AIObjectGroup.h"

#include <algorithm>
#include <memory>

#include "ZeveDed/AI/AIObjectAccess.h"
#include "ZeveDed/Bridge/AIScriptAction.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace {

// The members still alive, to be driven.
std::vector<game::EntityAI*> LiveMembers(const std::vector<unsigned>& members)
{
    std::vector<game::EntityAI*> out;
    for (unsigned serial : members)
        if (game::EntityAI* object = game::EntityAI::FindBySerial(serial))
            out.push_back(object);
    return out;
}

} // namespace

void AIObjectGroup::Add(const game::EntityAI* object)
{
    if (object && std::find(m_members.begin(), m_members.end(), object->GetSerial()) == m_members.end())
        m_members.push_back(object->GetSerial());
}

std::vector<const game::EntityAI*> AIObjectGroup::BuildObjectList() const
{
    std::vector<const game::EntityAI*> out;
    for (game::EntityAI* object : LiveMembers(m_members))
        out.push_back(object);
    return out;
}

void AIObjectGroup::PlanAction(qlr::Instance* action, bool append, bool replace)
{
    auto* made = dynamic_cast<AIScriptAction*>(action);
    if (!made || !made->m_action)
        return;
    bool first = true;
    for (game::EntityAI* object : LiveMembers(m_members)) {
        std::shared_ptr<game::AgentAction> own = first ? made->m_action : std::shared_ptr<game::AgentAction>(made->m_action->CloneAction());
        first = false;
        game::AIObjectAccess::PlanAction(*object, std::move(own), append, replace);
    }
}

void AIObjectGroup::ClearAllActions()
{
    for (game::EntityAI* object : LiveMembers(m_members))
        object->ClearAllActions();
}

bool AIObjectGroup::HasActions()
{
    const std::vector<game::EntityAI*> members = LiveMembers(m_members);
    return std::any_of(members.begin(), members.end(), [](const game::EntityAI* o) { return o->HasActions(); });
}

void AIObjectGroup::SetStance(int stance)
{
    for (game::EntityAI* object : LiveMembers(m_members))
        game::AIObjectAccess::SetStance(*object, stance);
}

qlr::Vector3 AIObjectGroup::GetPosition()
{
    const std::vector<const game::EntityAI*> objects = BuildObjectList();
    qlr::Vector3 sum(0.0f, 0.0f, 0.0f);
    for (const game::EntityAI* object : objects)
        sum = sum + game::AIObjectAccess::GetPosition(*object);
    return objects.empty() ? sum : sum * (1.0f / float(objects.size()));
}

float AIObjectGroup::GetCoherency()
{
    return game::AIObjectAccess::GetCoherency(BuildObjectList(), GetPosition());
}

int AIObjectGroup::GetType()
{
    return game::AIObjectAccess::GetCommonType(BuildObjectList());
}

void AIObjectGroup::SetCombatBehavior(int behaviour)
{
    for (game::EntityAI* object : LiveMembers(m_members))
        game::AIObjectAccess::SetCombatBehavior(*object, behaviour);
}
