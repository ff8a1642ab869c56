// The units' plans in a save. Each AI object of the action world whose plan
// holds tasks is written as a plan block ("AIPL": its entity's ID, each
// action's task kind and mode flags, its request tokens with their bits,
// then the tasks its handler carries out itself, moves, waits, routes and
// assists, each with its place in the plan and its fields), followed by its
// actions ("AIGL", by class name, each as the action writes itself). The
// entities those refer to are written before them as blocks that name the
// entity by its ID ("INST", or "AIOB" for an AI object's), since the world's
// file makes the entities again. A plan block that ends after its tokens
// holds no handler's tasks.
//
// The reading side makes the blocks' objects for the save's reader: an
// entity block finds the world's entity of that ID, a plan block the AI
// object of its entity, an action block the action of its class. Once every
// block is read, the actions go back into their plans in order; actions
// whose plan found no AI object are dropped, and targets that found no
// entity are none (the action then ends). The handler's tasks go back at
// their places among the actions.
#pragma once

#include <memory>
#include <vector>

#include "AILib/UnitAI/ActionPlan.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "core/qlr_serialize.h"

namespace qlr {
class BaseWorld;
}

namespace game {
class GameEntity;
class ReferenceAnchor;
class AgentAction;
} // namespace game

class SavedPlans {
public:
    static void Write(qlr::SerializeOutputAdapter& out, qlr::BaseWorld* world);

    // True for the tags and class names whose blocks this side makes.
    static bool Accepts(qlr::uint type, const char* className);
    // The object of a block (null for a block that is not a plan's).
    void* CreateObject(qlr::uint type, const char* className);
    // Reads a block's content into the object CreateObject made; entities
    // are found in the world.
    void Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in, qlr::BaseWorld* world);
    game::ReferenceAnchor* ResolveAnchor(void* object, qlr::uint type) const;
    ActionPlan* ResolvePlan(void* object) const;
    // Hands the actions and the handler's tasks read to their AI objects;
    // answers how many.
    size_t AttachPlans();
    // The tail of a plan block: the tasks the AI object's handler carries
    // out itself, each with its place in the plan; a target is named by its
    // ID while the world lists it.
    static void WriteHandlerTasks(qlr::SerializeOutputAdapter& out, const game::EntityAI& ai, qlr::BaseWorld* world);

private:
    struct EntityBlock {
        game::GameEntity* entity = nullptr;
    };
    struct TaskRecord {
        int kind;
        bool first;
        bool second;
    };
    // A task of the handler's own and its place in the plan.
    struct HandlerTask {
        qlr::uint place;
        game::EntityAI::Task task;
    };
    // A plan read, as its actions see it until they go back to the AI
    // object: that object's plan.
    struct PlanBlock final : ActionPlan {
        ChannelOwner* GetActionOwner() const override;
        int NewTicket() override;
        game::EntityAI* ai = nullptr;
        std::vector<TaskRecord> tasks;
        std::vector<HandlerTask> handlerTasks;
    };

    static bool ReadHandlerTasks(qlr::SerializeInputAdapter& in, qlr::BaseWorld* world, PlanBlock& plan);

    std::vector<std::unique_ptr<EntityBlock>> m_entities;
    std::vector<std::unique_ptr<PlanBlock>> m_plans;
    std::vector<std::shared_ptr<game::AgentAction>> m_actions;
};
