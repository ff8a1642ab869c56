#include "ZeveDed/Session/SaveGameAIBlocks.h"

#include <algorithm>
#include <cstring>

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/Object.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "core/qlr_logseam.h"

namespace {

constexpr const char* kAIBlockObjectClass = "Object";

bool IsAIHandlerClass(const char* className)
{
    if (!className)
        return false;
    for (const char* name : {SingleObjectHandler::kClassName, MultiObjectHandler::kClassName, SquadHandler::kClassName})
        if (std::strcmp(className, name) == 0)
            return true;
    return false;
}

// The handler the save writes for the object: the top of the handlers
// above its own; null without one.
ObjectHandlerBase* TopHandlerOf(const game::EntityAI& ai)
{
    ObjectHandlerBase* handler = ai.GetObjectHandler();
    return handler ? handler->GetTopParent() : nullptr;
}

// The single-object handlers below a group, depth first.
void CollectMembers(const ObjectHandlerBase& handler, std::vector<SingleObjectHandler*>& out)
{
    const auto* group = dynamic_cast<const MultiObjectHandler*>(&handler);
    const std::vector<ObjectHandlerBase*>* children = group ? group->GetChildren() : nullptr;
    if (!children)
        return;
    for (ObjectHandlerBase* child : *children) {
        if (auto* single = dynamic_cast<SingleObjectHandler*>(child))
            out.push_back(single);
        else if (child)
            CollectMembers(*child, out);
    }
}

} // namespace

SaveGameAIBlocks::SaveGameAIBlocks() = default;

SaveGameAIBlocks::~SaveGameAIBlocks()
{
    // The children a group took go with it; the others here are no one's.
    for (ObjectHandlerBase* handler : m_handlers)
        if (!IsClaimed(handler))
            delete handler;
    m_handlers.clear();
    DeleteUnclaimed();
}

void SaveGameAIBlocks::Write(qlr::SerializeOutputAdapter& out, const std::vector<game::GameEntity*>& entities)
{
    std::vector<const game::EntityAI*> saved;
    for (game::GameEntity* entity : entities) {
        auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity);
        if (const game::EntityAI* ai = interactive ? interactive->GetAI() : nullptr)
            saved.push_back(ai);
    }
    for (const game::EntityAI* ai : saved) {
        out.BeginObject(TAG_OBJECT, kAIBlockObjectClass, ai->ObjectKey());
        ai->WriteRecord(out, saved);
        out.EndObject();
    }
    // Each top-level handler once: a group or squad writes its members'
    // handlers within its own block.
    std::vector<const ObjectHandlerBase*> written;
    for (const game::EntityAI* ai : saved) {
        ObjectHandlerBase* top = ai->m_hasHandler ? TopHandlerOf(*ai) : nullptr;
        if (!top || std::find(written.begin(), written.end(), top) != written.end())
            continue;
        written.push_back(top);
        out.BeginObject(TAG_HANDLER, top->GetClassName(), top->GetSaveKey());
        top->Write(out);
        out.EndObject();
    }
}

bool SaveGameAIBlocks::Accepts(qlr::uint type, const char* className)
{
    if (type == TAG_OBJECT)
        return className && std::strcmp(className, kAIBlockObjectClass) == 0;
    if (type == TAG_PLAN)
        return !className;
    if (type == TAG_GOAL) {
        AIActionMaker library;
        const game::AgentActionMaker maker(&library);
        return className && maker.Create(className) != nullptr;
    }
    return type == TAG_HANDLER && IsAIHandlerClass(className);
}

void* SaveGameAIBlocks::CreateObject(qlr::uint type, const char* className)
{
    if (!Accepts(type, className))
        return nullptr;
    if (type == TAG_OBJECT) {
        // It drives no entity until the entity whose record names it takes
        // it over.
        auto* ai = new game::EntityAI(nullptr, nullptr);
        m_objects.push_back(ai->GetSerial());
        return ai;
    }
    if (type == TAG_PLAN || type == TAG_GOAL)
        return m_blocks.CreateObject(type, className);
    ObjectHandlerBase* handler = nullptr;
    if (std::strcmp(className, SingleObjectHandler::kClassName) == 0)
        handler = new SingleObjectHandler(className);
    else if (std::strcmp(className, MultiObjectHandler::kClassName) == 0)
        handler = new MultiObjectHandler(className);
    else
        handler = new SquadHandler(className);
    // Nobody's top-level handler before the whole save has read.
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->RemoveHandler(handler);
    m_handlers.push_back(handler);
    return static_cast<void*>(handler);
}

void SaveGameAIBlocks::Fail(qlr::SerializeInputAdapter& in, const char* record, const char* why)
{
    qlr::LogSeamF(4, "Save: the %s record %s", record, why);
    m_failed = true;
    in.SetReadError();
}

bool SaveGameAIBlocks::Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in)
{
    if (type == TAG_OBJECT) {
        game::EntityAI* found = LiveObjectFor(object);
        if (!found)
            return false;
        if (!found->ReadRecord(in))
            Fail(in, "\"AIOB\"", "is cut short or holds a value no AI object has");
        return true;
    }
    if (type == TAG_PLAN || type == TAG_GOAL) {
        if (!m_blocks.Read(object, type, in))
            Fail(in, type == TAG_PLAN ? "\"AIPL\"" : "\"AIGL\"",
                 "is cut short or names what the save does not hold");
        return true;
    }
    if (type != TAG_HANDLER)
        return false;
    ObjectHandlerBase* handler = HandlerFor(object);
    if (!handler)
        return false;
    const bool read = handler->Read(in, *this);
    // A single-object handler's attach step registered it.
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->RemoveHandler(handler);
    if (auto* single = dynamic_cast<SingleObjectHandler*>(handler))
        for (game::EntityAI* ai : LiveObjects())
            if (single->GetObject() && ai->GetAgentObject() == single->GetObject())
                ai->KeepOwnHandler();
    if (!read)
        Fail(in, "\"AIHN\"", "is cut short or names what the save does not hold");
    else if (auto* single = dynamic_cast<SingleObjectHandler*>(handler); single && !single->GetObject())
        Fail(in, "\"AIHN\"", "names no AI object of the save");
    return true;
}

ActionPlan* SaveGameAIBlocks::ResolveActionPlan(void* reference)
{
    return m_blocks.ResolveActionPlan(reference);
}

Object* SaveGameAIBlocks::ResolveAIObject(void* reference)
{
    return ObjectFor(reference);
}

std::unique_ptr<UnitAction> SaveGameAIBlocks::TakeUnitAction(void* reference)
{
    return m_blocks.TakeUnitAction(reference);
}

void SaveGameAIBlocks::ReturnUnitAction(std::unique_ptr<UnitAction> action)
{
    m_blocks.ReturnUnitAction(std::move(action));
}

ObjectHandlerBase* SaveGameAIBlocks::HandlerFor(void* created) const
{
    for (ObjectHandlerBase* handler : m_handlers)
        if (static_cast<void*>(handler) == created)
            return handler;
    return nullptr;
}

Object* SaveGameAIBlocks::ObjectFor(void* created) const
{
    // The game's AI object a block made stands for the library's.
    game::EntityAI* ai = LiveObjectFor(created);
    return ai ? ai->GetAgentObject() : nullptr;
}

std::vector<game::EntityAI*> SaveGameAIBlocks::LiveObjects() const
{
    std::vector<game::EntityAI*> live;
    for (unsigned serial : m_objects)
        if (game::EntityAI* ai = game::EntityAI::FindBySerial(serial))
            live.push_back(ai);
    return live;
}

game::EntityAI* SaveGameAIBlocks::LiveObjectFor(const void* created) const
{
    if (!created)
        return nullptr;
    for (game::EntityAI* ai : LiveObjects())
        if (static_cast<const void*>(ai) == created)
            return ai;
    return nullptr;
}

std::unique_ptr<AIPlan> SaveGameAIBlocks::ClaimPlan(void* created)
{
    return m_blocks.TakePlan(created);
}

game::EntityAI* SaveGameAIBlocks::EntityAIOf(const Object* object) const
{
    for (game::EntityAI* ai : LiveObjects())
        if (object && ai->GetAgentObject() == object && ai->GetEntity())
            return ai;
    return nullptr;
}

size_t SaveGameAIBlocks::Finish()
{
    m_plansRestored = 0;
    std::vector<ObjectHandlerBase*> handlers;
    handlers.swap(m_handlers);
    if (m_failed) {
        // Nothing of a load that failed is handed out.
        for (ObjectHandlerBase* handler : handlers)
            if (!IsClaimed(handler))
                delete handler;
        DeleteUnclaimed();
        return 0;
    }
    std::vector<game::EntityAI*> joined;
    for (ObjectHandlerBase* handler : handlers) {
        if (IsClaimed(handler))
            continue;
        if (auto* single = dynamic_cast<SingleObjectHandler*>(handler)) {
            game::EntityAI* ai = EntityAIOf(single->GetObject());
            if (!ai || std::find(joined.begin(), joined.end(), ai) != joined.end()) {
                delete single;
                continue;
            }
            ai->AdoptHandler(std::unique_ptr<SingleObjectHandler>(single));
            joined.push_back(ai);
            continue;
        }
        // A group or squad is the world's AI manager's; its members' AI
        // objects take their handlers from it.
        tideai::AIManager* manager = tideai::AIManager::GetInstance();
        if (!manager) {
            delete handler;
            continue;
        }
        manager->AddHandler(handler);
        std::vector<SingleObjectHandler*> members;
        CollectMembers(*handler, members);
        for (SingleObjectHandler* member : members)
            if (game::EntityAI* ai = EntityAIOf(member->GetObject()))
                if (std::find(joined.begin(), joined.end(), ai) == joined.end()) {
                    ai->JoinHandler(member);
                    joined.push_back(ai);
                }
    }
    for (game::EntityAI* ai : joined)
        ai->m_hasHandler = true;
    size_t taken = 0;
    // Each looked up as it comes: what one's plan does may end another.
    for (unsigned serial : m_objects)
        if (game::EntityAI* ai = game::EntityAI::FindBySerial(serial); ai && ai->GetEntity()) {
            ai->ResolveSavedTarget(LiveObjectFor(ai->GetSavedTargetKey()));
            ai->PostLoadPlan();
            if (ai->HasActions())
                ++m_plansRestored;
            ++taken;
        }
    DeleteUnclaimed();
    return taken;
}

void SaveGameAIBlocks::DeleteUnclaimed()
{
    // Those an entity took are the entity's; one deleted with its entity
    // is no longer listed as alive.
    for (unsigned serial : m_objects)
        if (game::EntityAI* ai = game::EntityAI::FindBySerial(serial); ai && !ai->GetEntity())
            delete ai;
    m_objects.clear();
}
