#include "AILib/AIStateReader.h"

#include <algorithm>
#include <cstring>

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/AIPlanBlocks.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/Object.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/UnitAI/UnitActionMaker.h"
#include "core/qlr_logseam.h"

namespace tideai {

namespace {

// The maker of a reader given none: it makes no action.
struct NoActions : UnitActionMaker {
    std::unique_ptr<UnitAction> Create(const char*) const override { return nullptr; }
};

const UnitActionMaker& MakerOr(const UnitActionMaker* actions)
{
    static const NoActions none;
    return actions ? *actions : none;
}

} // namespace

AIStateReader::AIStateReader(qlr::uint saveType, qlr::ushort major, qlr::ushort minor, qlr::CInputStream* stream,
                             qlr::StaticBuffer* pool, AIManager& manager, const UnitActionMaker* actions)
    : qlr::SerializeInputAdapter(saveType, major, minor, stream, pool), m_manager(manager),
      m_blocks(std::make_unique<AIPlanBlocks>(MakerOr(actions)))
{
}

AIStateReader::~AIStateReader()
{
    // Handlers first: a handler that goes stops its plan's actions.
    DeleteHandlers();
    m_blocks.reset();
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
    case UnitAction::TAG_GOAL: {
        void* made = AIPlanBlocks::Accepts(type, className) ? m_blocks->CreateObject(type, className) : nullptr;
        if (!made)
            Fail("a plan or action block the AI does not make");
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
    // An action is read wherever it is now (its plan's, or still held).
    if ((type == UnitAction::TAG_PLAN || type == UnitAction::TAG_GOAL) && !m_blocks->Read(object, type, *this))
        Fail("a plan's or an action's record is cut short or names what the save does not hold");
    if (type == AIManager::kHandlerTag) {
        auto* handler = static_cast<ObjectHandlerBase*>(object);
        const bool read = handler->Read(*this, *this);
        // A single-object handler's attach step registered it.
        m_manager.RemoveHandler(handler);
        if (!read)
            Fail("a handler's record is cut short or names what the save does not hold");
    }
}

ActionPlan* AIStateReader::ResolveActionPlan(void* reference)
{
    return m_blocks->ResolveActionPlan(reference);
}

Object* AIStateReader::ResolveAIObject(void* reference)
{
    return ObjectFor(reference);
}

std::unique_ptr<UnitAction> AIStateReader::TakeUnitAction(void* reference)
{
    return m_blocks->TakeUnitAction(reference);
}

void AIStateReader::ReturnUnitAction(std::unique_ptr<UnitAction> action)
{
    m_blocks->ReturnUnitAction(std::move(action));
}

ObjectHandlerBase* AIStateReader::HandlerFor(void* created) const
{
    for (ObjectHandlerBase* handler : m_handlers)
        if (static_cast<void*>(handler) == created)
            return handler;
    return nullptr;
}

Object* AIStateReader::ObjectFor(void* created) const
{
    for (Object* object : m_objects)
        if (object == created)
            return object;
    return nullptr;
}

std::unique_ptr<AIPlan> AIStateReader::ClaimPlan(void* created)
{
    return m_blocks->TakePlan(created);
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
