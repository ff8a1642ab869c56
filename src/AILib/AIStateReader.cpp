#include "AILib/AIStateReader.h"

#include <algorithm>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "core/qlr_logseam.h"

namespace tideai {

AIStateReader::AIStateReader(qlr::uint saveType, qlr::ushort major, qlr::ushort minor, qlr::CInputStream* stream,
                             qlr::StaticBuffer* pool, AIManager& manager)
    : qlr::SerializeInputAdapter(saveType, major, minor, stream, pool), m_manager(manager)
{
}

AIStateReader::~AIStateReader()
{
    for (Object* object : m_objects)
        object->ReleaseReference();
}

void AIStateReader::RegisterClasses()
{
    // The reader makes the objects itself; the factory only has to know
    // the names.
    qlr::SerializeFactory::Register(AIManager::kStateClass, [](qlr::uint, const char*) -> void* { return nullptr; });
    qlr::SerializeFactory::Register("Object", [](qlr::uint, const char*) -> void* { return nullptr; });
}

bool AIStateReader::Fail(const char* why)
{
    if (!m_failed)
        m_failure = why;
    m_failed = true;
    return false;
}

void* AIStateReader::CreateObject(qlr::uint, qlr::uint type, const char*)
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
    case AIManager::kHandlerTag:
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
        return false;
    }
    std::vector<Object*> objects;
    objects.swap(m_objects);
    for (Object* object : objects) {
        m_manager.AddObject(object);
        object->ReleaseReference();
    }
    m_manager.AfterLoad();
    return true;
}

} // namespace tideai
