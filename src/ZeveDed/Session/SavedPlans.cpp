#include "ZeveDed/Session/SavedPlans.h"

#include <algorithm>
#include <cstdint>

#include "AILib/AIPlan.h"
#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Actions/EntityActionAgent.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "world/qlr_baseworld.h"

void SavedPlans::Write(qlr::SerializeOutputAdapter& out, qlr::BaseWorld* world)
{
    if (!world)
        return;
    // Each entity referred to once, so that its block is read before the
    // actions that point at it.
    std::vector<game::ReferenceAnchor*> written;
    for (game::EntityAI* ai : game::EntityAI::All()) {
        game::InteractiveEntity* entity = ai->GetEntity();
        const AIPlan* plan = ai->GetPlan();
        if (!entity || entity->GetWorld() != world || !plan)
            continue;
        std::vector<UnitAction*> actions = ai->GetActions();
        actions.push_back(plan->GetDefaultAction());
        for (UnitAction* action : actions) {
            const game::AgentAction* agentAction = game::AgentAction::Of(action);
            if (!agentAction)
                continue;
            std::vector<game::AgentAction::SavedReference> references;
            agentAction->CollectReferences(references);
            for (const auto& reference : references) {
                game::InteractiveEntity* target = game::EntityActionAgent::EntityOf(reference.anchor);
                if (!target || std::find(written.begin(), written.end(), reference.anchor) != written.end())
                    continue;
                written.push_back(reference.anchor);
                // Under the anchor's address: the actions refer to it so.
                out.BeginObject(reference.tag, nullptr, reference.anchor);
                out.WriteUInt32(target->GetID());
                out.EndObject();
            }
        }
    }
}

bool SavedPlans::Accepts(qlr::uint type, const char* className)
{
    return (type == game::AgentAction::TAG_INSTANCE || type == game::AgentAction::TAG_AIOBJECT) && !className;
}

void* SavedPlans::CreateObject(qlr::uint type, const char* className)
{
    if (!Accepts(type, className))
        return nullptr;
    m_entities.push_back(std::make_unique<EntityBlock>());
    return m_entities.back().get();
}

void SavedPlans::Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in, qlr::BaseWorld* world)
{
    if (!object || !Accepts(type, nullptr))
        return;
    for (const auto& block : m_entities) {
        if (block.get() != object)
            continue;
        const qlr::uint id = in.ReadUInt32();
        qlr::Entity* found = world && !in.HasReadError() ? world->FindEntityByID(id) : nullptr;
        block->entity = dynamic_cast<game::InteractiveEntity*>(found);
        return;
    }
}

game::ReferenceAnchor* SavedPlans::ResolveAnchor(void* object, qlr::uint type) const
{
    if (type != game::AgentAction::TAG_INSTANCE && type != game::AgentAction::TAG_AIOBJECT)
        return nullptr;
    for (const auto& block : m_entities)
        if (block.get() == object)
            return dynamic_cast<game::InteractiveEntity*>(block->entity);
    return nullptr;
}
