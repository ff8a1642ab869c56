#include "AILib/AIStateReader.h"

#include <algorithm>
#include <cstring>

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/Object.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/UnitAI/UnitActionMaker.h"
#include "core/qlr_logseam.h"

namespace tideai {

AIStateReader::AIStateReader(qlr::uint saveType, qlr::ushort major, qlr::ushort minor, qlr::CInputStream* stream,
                             qlr::StaticBuffer* pool, AIManager& manager, const UnitActionMaker* actions)
    : qlr::SerializeInputAdapter(saveType, major, minor, stream, pool), m_manager(manager),
      m_resolver(std::make_unique<HandlerLoadResolver>()), m_actionMaker(actions)
{
}

AIStateReader::~AIStateReader()
{
    DeleteHandlers();
    // Plans no handler took (a claimed one went with its handler).
    for (AIPlan* plan : m_plans)
        if (!m_resolver->IsClaimed(plan))
            delete plan;
    m_actions.clear();
    for (Object* object : m_objects)
        object->ReleaseReference();
}

void AIStateReader::DeleteHandlers()
{
    std::vector<ObjectHandlerBase*> handlers;
    handlers.swap(m_handlers);
    // A child goes with the group that took it: only the roots are
    // deleted, all of them picked before the first goes.
    std::vector<ObjectHandlerBase*> roots;
    for (ObjectHandlerBase* handler : handlers) {
        m_manager.RemoveHandler(handler);
        if (!handler->GetParent())
            roots.push_back(handler);
    }
    for (ObjectHandlerBase* handler : roots)
        delete handler;
}

void AIStateReader::RegisterClasses()
{
    // The reader makes the objects itself; the factory only has to know
    // the names.
    qlr::SerializeFactory::Register(AIManager::kStateClass, [](qlr::uint, const char*) -> void* { return nullptr; });
    qlr::SerializeFactory::Register("Object", [](qlr::uint, const char*) -> void* { return nullptr; });
    for (const char* name : {SingleObjectHandler::kClassName, MultiObjectHandler::kClassName, SquadHandler::kClassName})
        qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
}

bool AIStateReader::Fail(const char* why)
{
    if (!m_failed)
        m_failure = why;
    m_failed = true;
    return false;
}

void* AIStateReader::CreateObject(qlr::uint, qlr::uint type, const char* className)
{
    switch (type) {
    case AIManager::kStateTag:
        ++m_stateBlocks;
        return &m_manager;
    case AIManager::kObjectTag: {
        auto* object = new Object();
        m_objects.push_back(object);
        return object;
    }
    case AIManager::kHandlerTag: {
        ObjectHandlerBase* handler = nullptr;
        if (className && std::strcmp(className, SingleObjectHandler::kClassName) == 0)
            handler = new SingleObjectHandler(className);
        else if (className && std::strcmp(className, MultiObjectHandler::kClassName) == 0)
            handler = new MultiObjectHandler(className);
        else if (className && std::strcmp(className, SquadHandler::kClassName) == 0)
            handler = new SquadHandler(className);
        if (!handler) {
            Fail("a handler block of a class the AI does not make");
            return nullptr;
        }
        // Not the manager's before the whole save has read.
        m_manager.RemoveHandler(handler);
        m_handlers.push_back(handler);
        return static_cast<void*>(handler);
    }
    case UnitAction::TAG_PLAN:
        m_plans.push_back(new AIPlan(nullptr));
        return m_plans.back();
    case UnitAction::TAG_GOAL: {
        std::unique_ptr<UnitAction> action =
            m_actionMaker && className ? m_actionMaker->Create(className) : nullptr;
        if (!action) {
            Fail("an action of a type the AI does not make");
            return nullptr;
        }
        UnitAction* made = action.get();
        m_actions[made] = std::move(action);
        return made;
    }
    case AIManager::kCustomTag:
        return nullptr;
    default:
        Fail("a block of a tag the AI does not save");
        return nullptr;
    }
}

void AIStateReader::RestoreObject(void* object, qlr::uint type, const char*)
{
    if (!object || m_failed)
        return;
    if (type == AIManager::kStateTag) {
        if (!m_manager.ReadState(*this))
            Fail("the AI manager's record is cut short");
        return;
    }
    if (type == AIManager::kObjectTag && !static_cast<Object*>(object)->Read(*this))
        Fail("an AI object's record is cut short or out of range");
    if (type == UnitAction::TAG_PLAN && !static_cast<AIPlan*>(object)->Read(*this))
        Fail("a plan's record is cut short or names what the save does not hold");
    // An action is read wherever it is now (its plan's, or still here).
    if (type == UnitAction::TAG_GOAL)
        static_cast<UnitAction*>(object)->Read(*this);
    if (type == AIManager::kHandlerTag) {
        auto* handler = static_cast<ObjectHandlerBase*>(object);
        const bool read = handler->Read(*this, *m_resolver);
        // A single-object handler's attach step registered it.
        m_manager.RemoveHandler(handler);
        if (!read)
            Fail("a handler's record is cut short or names what the save does not hold");
    }
}

ActionPlan* AIStateReader::ResolveActionPlan(void* reference)
{
    for (AIPlan* plan : m_plans)
        if (plan == reference)
            return plan;
    return nullptr;
}

Object* AIStateReader::ResolveAIObject(void* reference)
{
    for (Object* object : m_objects)
        if (object == reference)
            return object;
    return nullptr;
}

std::unique_ptr<UnitAction> AIStateReader::TakeUnitAction(void* reference)
{
    auto found = m_actions.find(reference);
    if (found == m_actions.end())
        return nullptr;
    std::unique_ptr<UnitAction> action = std::move(found->second);
    m_actions.erase(found);
    return action;
}

void AIStateReader::ReturnUnitAction(std::unique_ptr<UnitAction> action)
{
    if (action) {
        const void* key = action.get();
        m_actions[key] = std::move(action);
    }
}

bool AIStateReader::Load()
{
    if (!IsValid())
        Fail("the save does not open");
    else if (!CreateAllObjects())
        Fail("the save's objects cannot be made");
    else if (!m_failed && m_stateBlocks != 1)
        Fail("the save holds no single AI manager block");
    else if (!m_failed)
        RestoreAllObjects();
    if (!m_failed && HasReadError())
        Fail("the save's records do not read");
    // A target must be one of the objects read.
    for (const Object* object : m_objects) {
        const void* target = object->GetTargeting().GetSavedTarget();
        if (!m_failed && target && std::none_of(m_objects.begin(), m_objects.end(), [target](const Object* o) {
                return static_cast<const void*>(o) == target;
            }))
            Fail("an AI object's target is no AI object of the save");
    }
    if (m_failed) {
        qlr::LogSeamF(4, "AIStateReader::Load - %s", m_failure);
        DeleteHandlers();
        return false;
    }
    std::vector<Object*> objects;
    objects.swap(m_objects);
    for (Object* object : objects) {
        m_manager.AddObject(object);
        object->ReleaseReference();
    }
    std::vector<ObjectHandlerBase*> handlers;
    handlers.swap(m_handlers);
    for (ObjectHandlerBase* handler : handlers)
        m_manager.AddHandler(handler);
    m_manager.AfterLoad();
    return true;
}

} // namespace tideai
