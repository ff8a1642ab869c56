// The AI objects of a save's entities, their handlers, plans and actions.
// Each AI object an entity of the action world drives is written as an
// "AIOB" block of the class "Object" (its record); the top-level handler
// above its single-object handler follows as an "AIHN" block of its class
// ("SingleObjectHandler", or the "MultiObjectHandler" or "SquadHandler" it
// belongs to, once for all its members), which embeds its children, the
// single-object handlers' plans ("AIPL") and their actions ("AIGL" by type
// name). The entity's own record names the object.
//
// The reading side makes the objects of those blocks for the save's reader:
// an "AIOB" block of the class "Object" a new AI object, which the entity
// whose record names it takes over; an "AIHN" block of one of the handler
// classes the AI library's handler of that class (read by its own record);
// an "AIPL" block without class name a plan and an "AIGL" block an action
// of a type the game or the AI library makes. Blocks of other class names
// make nothing. Once every block is read each single-object handler goes to
// the AI object it names, a group or squad to the world's AI manager, the
// plans hear PostLoad, and the objects no entity took are deleted with what
// named them. A record that does not read sets the reader's error and logs
// a line naming the record; a load that failed hands nothing out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIActionMaker.h"
#include "AILib/AIPlanBlocks.h"
#include "AILib/HandlerLoadResolver.h"
#include "ZeveDed/Entities/Actions/AgentActionMaker.h"
#include "core/qlr_serialize.h"

class ActionPlan;
class ObjectHandlerBase;
class UnitAction;

namespace game {
class EntityAI;
class GameEntity;
} // namespace game

class SaveGameAIBlocks : public HandlerLoadResolver {
public:
    static constexpr qlr::uint TAG_OBJECT = qlr::MakeTypeCode('B', 'O', 'I', 'A');
    static constexpr qlr::uint TAG_HANDLER = qlr::MakeTypeCode('N', 'H', 'I', 'A');
    static constexpr qlr::uint TAG_PLAN = qlr::MakeTypeCode('L', 'P', 'I', 'A');
    static constexpr qlr::uint TAG_GOAL = qlr::MakeTypeCode('L', 'G', 'I', 'A');

    SaveGameAIBlocks();
    ~SaveGameAIBlocks() override;
    SaveGameAIBlocks(const SaveGameAIBlocks&) = delete;
    SaveGameAIBlocks& operator=(const SaveGameAIBlocks&) = delete;

    // The blocks of the AI objects the entities drive, in the entities'
    // order, then their handlers.
    static void Write(qlr::SerializeOutputAdapter& out, const std::vector<game::GameEntity*>& entities);

    // True for the tags and class names whose blocks this side makes.
    static bool Accepts(qlr::uint type, const char* className);
    // The object of a block of this side (null for another block).
    void* CreateObject(qlr::uint type, const char* className);
    // Reads a block's content into the object CreateObject made; false for
    // an object this side did not make.
    bool Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in);
    // Once every block is read: the handlers go to their objects, the
    // targets are taken, and the objects no entity took are deleted.
    // Answers how many objects entities took.
    size_t Finish();
    // How many of the objects entities took came with a plan that holds
    // actions, by the last Finish.
    size_t GetPlansRestored() const { return m_plansRestored; }

    // What the plans' and actions' records name (the reader's
    // AIPlanResolver forwards to these).
    ActionPlan* ResolveActionPlan(void* reference);
    Object* ResolveAIObject(void* reference);
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference);
    void ReturnUnitAction(std::unique_ptr<UnitAction> action);

    // What the handlers' records name: only what this side made.
    ObjectHandlerBase* HandlerFor(void* created) const override;
    Object* ObjectFor(void* created) const override;
    std::unique_ptr<AIPlan> ClaimPlan(void* created) override;

private:
    void Fail(qlr::SerializeInputAdapter& in, const char* record, const char* why);
    void DeleteUnclaimed();
    game::EntityAI* EntityAIOf(const Object* object) const;
    // The AI objects made here that are still alive (one may go with its
    // entity while the save is read), found by their serials, in the
    // order they were made.
    std::vector<game::EntityAI*> LiveObjects() const;
    // The live one made for that block (its address as the reader hands
    // it back, only compared); null for another.
    game::EntityAI* LiveObjectFor(const void* created) const;

    AIActionMaker m_libraryActions;
    game::AgentActionMaker m_actionMaker{&m_libraryActions};
    AIPlanBlocks m_blocks{m_actionMaker};
    // The serials of the AI objects made here.
    std::vector<unsigned> m_objects;
    // Made here and not handed out yet.
    std::vector<ObjectHandlerBase*> m_handlers;
    bool m_failed = false;
    size_t m_plansRestored = 0;
};
