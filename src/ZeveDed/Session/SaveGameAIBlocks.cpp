#include "ZeveDed/Session/SaveGameAIBlocks.h"

#include <algorithm>
#include <cstring>

#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/SaveGameBlocks.h"

namespace {

constexpr const char* kAIBlockObjectClass = "Object";
constexpr const char* kAIBlockSingleHandler = "SingleObjectHandler";

bool IsAIHandlerClass(const char* className)
{
    if (!className)
        return false;
    for (const char* name : {kAIBlockSingleHandler, "MultiObjectHandler", "SquadHandler"})
        if (std::strcmp(className, name) == 0)
            return true;
    return false;
}

// The bytes a reference takes at the least, and a tagged UInt32.
constexpr qlr::uint kAIBlockReferenceSize = 6;
constexpr qlr::uint kAIBlockUInt32Size = 5;

} // namespace

SaveGameAIBlocks::~SaveGameAIBlocks()
{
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
        if (!ai->m_hasHandler)
            continue;
        // The plan's block is the object's own (written with the units'
        // plans); an empty plan has none.
        out.BeginObject(TAG_HANDLER, kAIBlockSingleHandler, ai->HandlerKey());
        ai->WriteHandlerRecord(out, ai->m_plan.empty() ? nullptr : static_cast<const ActionPlan*>(ai));
        out.EndObject();
    }
}

bool SaveGameAIBlocks::Accepts(qlr::uint type, const char* className)
{
    if (type == TAG_OBJECT)
        return className && std::strcmp(className, kAIBlockObjectClass) == 0;
    return type == TAG_HANDLER && IsAIHandlerClass(className);
}

void* SaveGameAIBlocks::CreateObject(qlr::uint type, const char* className)
{
    if (!Accepts(type, className))
        return nullptr;
    if (type == TAG_OBJECT) {
        // It drives no entity until the entity whose record names it takes
        // it over.
        m_objects.push_back(new game::EntityAI(nullptr, nullptr));
        return m_objects.back();
    }
    m_handlers.push_back(std::make_unique<HandlerRecord>());
    m_handlers.back()->className = className;
    return m_handlers.back().get();
}

bool SaveGameAIBlocks::Read(void* object, qlr::uint type, qlr::SerializeInputAdapter& in)
{
    if (type == TAG_OBJECT) {
        auto found = std::find(m_objects.begin(), m_objects.end(), static_cast<game::EntityAI*>(object));
        if (found == m_objects.end())
            return false;
        if (!(*found)->ReadRecord(in))
            in.SetReadError();
        return true;
    }
    if (type != TAG_HANDLER)
        return false;
    for (const auto& handler : m_handlers)
        if (handler.get() == object) {
            if (!ReadHandler(*handler, in))
                in.SetReadError();
            return true;
        }
    return false;
}

bool SaveGameAIBlocks::ReadHandler(HandlerRecord& handler, qlr::SerializeInputAdapter& in)
{
    // The base: the parent, then the destroy callbacks (an instance and a
    // method index each), which the stand-in keeps none of.
    in.ReadReference(TAG_HANDLER);
    const qlr::uint callbacks = in.ReadUInt32();
    if (in.HasReadError() || !SaveGameBlocks::Fits(in, callbacks, kAIBlockReferenceSize + kAIBlockUInt32Size))
        return false;
    for (qlr::uint i = 0; i < callbacks && !in.HasReadError(); ++i) {
        in.ReadReference(0);
        in.ReadUInt32();
    }
    if (handler.className == kAIBlockSingleHandler) {
        void* object = in.ReadReference(TAG_OBJECT);
        // The plan is restored from its own block.
        in.ReadReference(game::AgentAction::TAG_PLAN);
        if (in.HasReadError() || !in.CheckEnd(in.GetCurrentObject()))
            return false;
        auto made = std::find(m_objects.begin(), m_objects.end(), static_cast<game::EntityAI*>(object));
        handler.object = made != m_objects.end() ? *made : nullptr;
        handler.read = true;
        return true;
    }
    // A group: its children, each a handler block of its own.
    const qlr::uint children = in.ReadUInt32();
    if (in.HasReadError() || !SaveGameBlocks::Fits(in, children, kAIBlockReferenceSize))
        return false;
    for (qlr::uint i = 0; i < children && !in.HasReadError(); ++i)
        in.ReadReference(TAG_HANDLER);
    if (handler.className == "SquadHandler") {
        for (int i = 0; i < 4; ++i)
            in.ReadBool();
        in.ReadUInt32();
        in.ReadInt32();
    }
    handler.read = !in.HasReadError() && in.CheckEnd(in.GetCurrentObject());
    return handler.read;
}

size_t SaveGameAIBlocks::Finish()
{
    size_t taken = 0;
    for (const auto& handler : m_handlers)
        if (handler->read && handler->object && game::EntityAI::FindLive(handler->object))
            handler->object->m_hasHandler = true;
    for (game::EntityAI* ai : m_objects)
        if (game::EntityAI::FindLive(ai) && ai->GetEntity()) {
            ai->GetHandler().AfterLoad();
            ++taken;
        }
    DeleteUnclaimed();
    return taken;
}

void SaveGameAIBlocks::DeleteUnclaimed()
{
    // Those an entity took are the entity's; one deleted with its entity
    // is no longer listed as alive.
    for (game::EntityAI* ai : m_objects)
        if (game::EntityAI::FindLive(ai) && !ai->GetEntity())
            delete ai;
    m_objects.clear();
}
