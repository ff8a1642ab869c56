#include "ZeveDed/Session/SavedPlans.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "ZeveDed/Entities/Actions/EntityActionAgent.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "common/qlr_stream.h"
#include "world/qlr_baseworld.h"

void SavedPlans::Write(qlr::SerializeOutputAdapter& out, qlr::BaseWorld* world)
{
    if (!world)
        return;
    std::vector<game::EntityAI*> plans;
    for (game::EntityAI* ai : game::EntityAI::All()) {
        game::InteractiveEntity* entity = ai->GetEntity();
        if (!entity || entity->GetWorld() != world)
            continue;
        if (!ai->m_plan.empty())
            plans.push_back(ai);
    }
    // The entities referred to first, each once, so that their blocks are
    // read before the actions that point at them.
    std::vector<game::ReferenceAnchor*> written;
    for (game::EntityAI* ai : plans)
        for (const auto& task : ai->m_plan) {
            if (!task.action)
                continue;
            std::vector<game::AgentAction::SavedReference> references;
            task.action->CollectReferences(references);
            for (const auto& reference : references) {
                game::InteractiveEntity* entity = game::EntityActionAgent::EntityOf(reference.anchor);
                if (!entity || std::find(written.begin(), written.end(), reference.anchor) != written.end())
                    continue;
                written.push_back(reference.anchor);
                // Under the anchor's address: the actions refer to it so.
                out.BeginObject(reference.tag, nullptr, reference.anchor);
                out.WriteUInt32(entity->GetID());
                out.EndObject();
            }
        }
    for (game::EntityAI* ai : plans) {
        out.BeginObject(game::AgentAction::TAG_PLAN, nullptr, static_cast<const ActionPlan*>(ai));
        out.WriteUInt32(ai->GetEntity()->GetID());
        qlr::uint count = 0;
        for (const auto& task : ai->m_plan)
            count += task.action ? 1 : 0;
        out.WriteUInt32(count);
        for (const auto& task : ai->m_plan)
            if (task.action) {
                out.WriteInt32(task.kind);
                out.WriteBool(task.first);
                out.WriteBool(task.second);
            }
        out.WriteUInt32(static_cast<qlr::uint>(ai->GetTokens().size()));
        for (const auto& [token, bits] : ai->GetTokens()) {
            out.WriteUInt32(token);
            out.WriteUInt8(bits);
        }
        WriteHandlerTasks(out, *ai, world);
        out.EndObject();
        for (const auto& task : ai->m_plan)
            if (task.action) {
                out.BeginObject(game::AgentAction::TAG_ACTION, task.action->GetTypeName(), task.action.get());
                task.action->Write(out);
                out.EndObject();
            }
    }
}

namespace {

constexpr std::uint32_t kNoSavedTarget = 0xFFFFFFFFu;

void WriteSavedVector(qlr::SerializeOutputAdapter& out, const qlr::Vector3& v)
{
    out.WriteFloat(v.x);
    out.WriteFloat(v.y);
    out.WriteFloat(v.z);
}

bool PlanTargetListed(qlr::BaseWorld* world, const qlr::Entity* entity)
{
    for (qlr::Entity* it = world && entity ? world->GetNextEntity(nullptr, nullptr) : nullptr; it;
         it = world->GetNextEntity(it, nullptr))
        if (it == entity)
            return true;
    return false;
}

qlr::Vector3 ReadSavedVector(qlr::SerializeInputAdapter& in)
{
    const float x = in.ReadFloat();
    const float y = in.ReadFloat();
    const float z = in.ReadFloat();
    return qlr::Vector3(x, y, z);
}

} // namespace

void SavedPlans::WriteHandlerTasks(qlr::SerializeOutputAdapter& out, const game::EntityAI& ai, qlr::BaseWorld* world)
{
    qlr::uint count = 0;
    for (const auto& task : ai.m_plan)
        count += task.action ? 0 : 1;
    out.WriteUInt32(count);
    for (std::size_t place = 0; place < ai.m_plan.size(); ++place) {
        const game::EntityAI::Task& task = ai.m_plan[place];
        if (task.action)
            continue;
        out.WriteUInt32(static_cast<qlr::uint>(place));
        out.WriteInt32(task.kind);
        out.WriteInt32(task.variant);
        out.WriteBool(task.first);
        out.WriteBool(task.second);
        WriteSavedVector(out, task.point);
        // The target is named only while the world still lists it: a task
        // keeps its target after the entity is gone.
        out.WriteUInt32(PlanTargetListed(world, task.target) ? task.target->GetID() : kNoSavedTarget);
        out.WriteInt32(task.index1);
        out.WriteInt32(task.index2);
        out.WriteInt32(task.size);
        out.WriteBool(task.queued);
        out.WriteBool(task.immediate);
        out.WriteFloat(task.waitMs);
        out.WriteString(qlr::CStr(task.routeName.c_str()));
        out.WriteBool(task.routeFlag);
        out.WriteBool(task.pathfinder);
        out.WriteUInt32(static_cast<qlr::uint>(task.routePoints.size()));
        for (const qlr::Vector3& point : task.routePoints)
            WriteSavedVector(out, point);
    }
}

bool SavedPlans::ReadHandlerTasks(qlr::SerializeInputAdapter& in, qlr::BaseWorld* world, PlanBlock& plan)
{
    // A block written without them ends after its tokens.
    if (in.CheckEnd(in.GetCurrentObject()))
        return true;
    const qlr::uint count = in.ReadUInt32();
    // No task takes fewer than 60 bytes.
    if (!SaveGameBlocks::Fits(in, count, 60))
        return false;
    for (qlr::uint i = 0; i < count && !in.HasReadError(); ++i) {
        HandlerTask read{};
        read.place = in.ReadUInt32();
        game::EntityAI::Task& task = read.task;
        task.kind = in.ReadInt32();
        task.variant = in.ReadInt32();
        task.first = in.ReadBool();
        task.second = in.ReadBool();
        task.point = ReadSavedVector(in);
        const std::uint32_t target = in.ReadUInt32();
        qlr::Entity* found = world && target != kNoSavedTarget && !in.HasReadError() ? world->FindEntityByID(target)
                                                                                       : nullptr;
        task.target = dynamic_cast<game::GameEntity*>(found);
        auto* interactive = dynamic_cast<game::InteractiveEntity*>(found);
        task.targetAI = interactive ? interactive->GetAI() : nullptr;
        task.index1 = in.ReadInt32();
        task.index2 = in.ReadInt32();
        task.size = in.ReadInt32();
        task.queued = in.ReadBool();
        task.immediate = in.ReadBool();
        task.waitMs = in.ReadFloat();
        const char* route = in.ReadString();
        task.routeName = route ? route : "";
        task.routeFlag = in.ReadBool();
        task.pathfinder = in.ReadBool();
        const qlr::uint points = in.ReadUInt32();
        if (!SaveGameBlocks::Fits(in, points, 15))
            return false;
        for (qlr::uint p = 0; p < points && !in.HasReadError(); ++p)
            task.routePoints.push_back(ReadSavedVector(in));
        plan.handlerTasks.push_back(std::move(read));
    }
    return !in.HasReadError();
}

bool SavedPlans::Accepts(qlr::uint type, const char* className)
{
    if (type == game::AgentAction::TAG_ACTION)
        return game::AgentAction::Create(className) != nullptr;
    return (type == game::AgentAction::TAG_PLAN || type == game::AgentAction::TAG_INSTANCE ||
            type == game::AgentAction::TAG_AIOBJECT) &&
           !className;
}

void* SavedPlans::CreateObject(qlr::uint type, const char* className)
{
    if (!Accepts(type, className))
        return nullptr;
    if (type == game::AgentAction::TAG_ACTION) {
        std::shared_ptr<game::AgentAction> action = game::AgentAction::Create(className);
        m_actions.push_back(action);
        return action.get();
    }
    if (type == game::AgentAction::TAG_PLAN) {
        m_plans.push_back(std::make_unique<PlanBlock>());
        return m_plans.back().get();
    }
    m_entities.push_back(std::make_unique<EntityBlock>());
    return m_entities.back().get();
}

void SavedPlans::Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in, qlr::BaseWorld* world)
{
    if (!object)
        return;
    if (type == game::AgentAction::TAG_ACTION) {
        static_cast<game::AgentAction*>(object)->Read(in);
        return;
    }
    const qlr::uint id = in.ReadUInt32();
    qlr::Entity* found = world && !in.HasReadError() ? world->FindEntityByID(id) : nullptr;
    auto* entity = dynamic_cast<game::InteractiveEntity*>(found);
    if (type != game::AgentAction::TAG_PLAN) {
        static_cast<EntityBlock*>(object)->entity = entity;
        return;
    }
    auto* plan = static_cast<PlanBlock*>(object);
    plan->ai = entity ? entity->GetAI() : nullptr;
    const qlr::uint tasks = in.ReadUInt32();
    if (!SaveGameBlocks::Fits(in, tasks, 9)) {
        in.SetReadError();
        plan->ai = nullptr;
        return;
    }
    for (qlr::uint i = 0; i < tasks && !in.HasReadError(); ++i) {
        TaskRecord record{};
        record.kind = in.ReadInt32();
        record.first = in.ReadBool();
        record.second = in.ReadBool();
        plan->tasks.push_back(record);
    }
    const qlr::uint tokens = in.ReadUInt32();
    if (!SaveGameBlocks::Fits(in, tokens, 7)) {
        in.SetReadError();
        plan->ai = nullptr;
        return;
    }
    std::map<std::uint32_t, std::uint8_t> read;
    for (qlr::uint i = 0; i < tokens && !in.HasReadError(); ++i) {
        const std::uint32_t token = in.ReadUInt32();
        read[token] = in.ReadUInt8();
    }
    if (in.HasReadError() || !ReadHandlerTasks(in, world, *plan)) {
        in.SetReadError();
        plan->ai = nullptr;
        return;
    }
    if (plan->ai)
        for (const auto& [token, bits] : read)
            plan->ai->RestoreToken(token, bits);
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

ActionPlan* SavedPlans::ResolvePlan(void* object) const
{
    for (const auto& plan : m_plans)
        if (plan.get() == object)
            return plan.get();
    return nullptr;
}

ChannelOwner* SavedPlans::PlanBlock::GetActionOwner() const
{
    return ai ? ai->GetActionOwner() : nullptr;
}

int SavedPlans::PlanBlock::NewTicket()
{
    return ai ? ai->NewTicket() : -1;
}

size_t SavedPlans::AttachPlans()
{
    size_t attached = 0;
    for (const auto& plan : m_plans) {
        std::vector<std::shared_ptr<game::AgentAction>> actions;
        for (const auto& action : m_actions)
            if (action->GetPlan() == plan.get())
                actions.push_back(action);
        if (!plan->ai)
            continue;
        // The handler's tasks at their places, the actions in order between.
        std::vector<HandlerTask> own = plan->handlerTasks;
        std::stable_sort(own.begin(), own.end(),
                         [](const HandlerTask& a, const HandlerTask& b) { return a.place < b.place; });
        auto handler = own.begin();
        size_t next = 0;
        for (qlr::uint place = 0; handler != own.end() || next < actions.size(); ++place) {
            if (handler != own.end() && (handler->place <= place || next >= actions.size())) {
                // Appended as it was: the handler takes it up again.
                plan->ai->m_plan.push_back(handler->task);
                ++handler;
                ++attached;
                continue;
            }
            const size_t index = next++;
            if (index >= plan->tasks.size())
                continue;
            const TaskRecord& record = plan->tasks[index];
            plan->ai->RestoreUnitAction(actions[index], record.kind, record.first, record.second);
            ++attached;
        }
    }
    m_actions.clear();
    return attached;
}
