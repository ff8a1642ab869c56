// Reads the AI's section of a save back into the AI manager: the manager's
// block ("AIST", class "AIManager", its ticket counter) and, written inside
// it, the objects' blocks ("AIOB", one restored Object each, whatever
// script class the block names) and the handlers' ("AIHN", made by their
// class name with the class's save constructor: "SingleObjectHandler",
// "MultiObjectHandler"; a group's children are blocks within its own).
// A single-object handler's plan ("AIPL", embedded in the handler's block)
// and the plan's actions ("AIGL", made by type name through the action
// maker given; without one a save with actions does not load) come back
// with it. Custom-instance blocks ("CSTM") are their own reader's and are
// passed over here.
//
// The load fails, with a line in the log, on a save that does not open, a
// block of another tag, a section without exactly one manager block, a
// record its reader refuses (cut short, values out of range), or an
// object's target that names no object of the save. Objects are made only
// for the blocks the save holds (its table of contents, bounded by its
// size), a handler block of a class the AI does not make. Once all is read
// the objects go to the manager (filed by their static flag), the handlers
// without parent become its top-level handlers, and it runs its after-load
// step. A load that fails leaves the manager no handler of the save.
//
// The reader vouches for what the records' references name: only the
// objects, handlers, plans and actions it made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/AIPlanResolver.h"
#include "AILib/HandlerLoadResolver.h"
#include "core/qlr_serialize.h"

class AIPlan;
class AIPlanBlocks;
class Object;
class ObjectHandlerBase;
class UnitAction;
class UnitActionMaker;

namespace tideai {

class AIManager;

class AIStateReader : public qlr::SerializeInputAdapter, public AIPlanResolver, public HandlerLoadResolver {
public:
    AIStateReader(qlr::uint saveType, qlr::ushort major, qlr::ushort minor, qlr::CInputStream* stream,
                  qlr::StaticBuffer* pool, AIManager& manager, const UnitActionMaker* actions = nullptr);
    // Objects, handlers, plans and actions not handed to the manager go.
    ~AIStateReader() override;
    AIStateReader(const AIStateReader&) = delete;
    AIStateReader& operator=(const AIStateReader&) = delete;

    // The class names the save's factory must know for the blocks to be
    // made: "AIManager", "Object" and the handlers'.
    static void RegisterClasses();

    // Reads the section; false (logged) when it fails, and then no object
    // or handler reaches the manager.
    bool Load();

    void* CreateObject(qlr::uint address, qlr::uint type, const char* className) override;
    void RestoreObject(void* object, qlr::uint type, const char* className) override;

    // What the plans' records name.
    ActionPlan* ResolveActionPlan(void* reference) override;
    Object* ResolveAIObject(void* reference) override;
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override;
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override;

    // What the handlers' records name.
    ObjectHandlerBase* HandlerFor(void* created) const override;
    Object* ObjectFor(void* created) const override;
    std::unique_ptr<AIPlan> ClaimPlan(void* created) override;

private:
    bool Fail(const char* why);
    // The handlers made, none of them the manager's yet.
    void DeleteHandlers();

    AIManager& m_manager;
    std::vector<Object*> m_objects;
    std::vector<ObjectHandlerBase*> m_handlers;
    // The plans and actions, until a handler takes a plan and a plan its
    // actions.
    std::unique_ptr<AIPlanBlocks> m_blocks;
    int m_stateBlocks = 0;
    bool m_failed = false;
    const char* m_failure = nullptr;
};

} // namespace tideai
