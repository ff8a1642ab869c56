#include "ZeveDed/Session/SaveGameReader.h"

#include <algorithm>
#include <string_view>

#include "AILib/AIScriptSetUp.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGame.h"
#include "ZeveDed/Session/SaveObjectives.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/CarrierRepairSystem.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptthread.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"

namespace {

void* NoObject(qlr::uint, const char*)
{
    return nullptr;
}

IslandModel* IslandByNumber(void* game, int number)
{
    return static_cast<CGame*>(game)->GetIsland(number);
}

} // namespace

SaveGameReader::SaveGameReader(CGame& game, qlr::CInputStream* stream, qlr::StaticBuffer* pool)
    : qlr::SerializeInputAdapter(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, stream, pool), m_game(game)
{
    // Blocks name their objects: the islands by template, the players by
    // name. Only these names may come out of the file.
    for (int i = 0; i < game.GetNumIslands(); ++i)
        m_accepted.push_back(game.GetIsland(i)->GetTemplateName());
    for (unsigned i = 0; i < game.GetPlayerCount(); ++i)
        m_accepted.push_back(game.GetPlayer(i)->GetName());
    m_previousModule = qlr::ScriptContext::m_pDeserializeModule;
    UseIslandScripts();
    // Of the script classes only those a block's tag may make. An entity's
    // class may be one of the island's own scripts, which a load makes only
    // after the reader opened: it is checked when its block makes it.
    for (const TOCItem& item : GetTOC()) {
        const char* name = item.stored && item.name >= 0 ? GetString(item.name) : nullptr;
        if (name && (ClassForTag(item.type, name) || IsRepairSystemBlock(item.type, name) ||
                     (item.type == TAG_ADVISOR && AdvisorClass(name)) ||
                     SavedPlans::Accepts(item.type, name) || SaveGameAIBlocks::Accepts(item.type, name) ||
                     item.type == TAG_ENTITY))
            m_accepted.push_back(name);
    }
    for (const std::string& name : m_accepted)
        if (!qlr::SerializeFactory::IsRegistered(name.c_str()))
            qlr::SerializeFactory::Register(name.c_str(), NoObject);
}

void SaveGameReader::UseIslandScripts()
{
    // Function and variable names of threads and references resolve in
    // the island's scripts.
    qlr::BaseWorld* world = m_game.GetActionWorld();
    qlr::ScriptModule* module = world && world->GetScriptModule() ? world->GetScriptModule() : GameModule();
    if (module)
        qlr::ScriptContext::m_pDeserializeModule = module;
}

qlr::ScriptModule* SaveGameReader::GameModule()
{
    Framework* framework = GetFramework();
    return framework && framework->m_gameModule ? framework->m_gameModule
                                                : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
}

bool SaveGameReader::IsRepairSystemBlock(qlr::uint type, const char* className)
{
    return type == TAG_REPAIR_SYSTEM && className && std::string_view(className) == "RepairSystem";
}

qlr::Class* SaveGameReader::ClassForTag(qlr::uint type, const char* className)
{
    qlr::ScriptModule* module = GameModule();
    if (!module || !className || !*className)
        return nullptr;
    const char* base = type == TAG_CUSTOM         ? "CustomGameObject"
                       : type == TAG_SERIALIZABLE ? "CustomSerializable"
                       : type == TAG_EXPERT       ? "ScriptedExpert"
                                                  : nullptr;
    qlr::Class* cls = base ? module->FindClass(className) : nullptr;
    return cls && cls->IsInherited(base) ? cls : nullptr;
}

qlr::Class* SaveGameReader::AdvisorClass(const char* className)
{
    qlr::ScriptModule* module = tideai::GetAIScriptModule();
    return module && VHPlayer::IsAdvisorClassName(className) ? module->FindClass(className) : nullptr;
}

qlr::Class* SaveGameReader::EntityClass(qlr::ScriptModule* module, const char* className)
{
    if (!className || !*className)
        return nullptr;
    qlr::Class* cls = module ? module->FindClass(className) : nullptr;
    qlr::ScriptModule* game = GameModule();
    if (!cls && game)
        cls = game->FindClass(className);
    return SaveGame::TagOfClass(cls) == TAG_ENTITY ? cls : nullptr;
}

qlr::ScriptModule* SaveGameReader::EntityModule() const
{
    qlr::BaseWorld* world = m_game.GetActionWorld();
    return world ? world->GetScriptModule() : nullptr;
}

SaveGameReader::~SaveGameReader()
{
    for (const qlr::Instance* instance : m_vouched)
        qlr::ScriptContext::UnregisterInstance(instance);
    qlr::ScriptContext::m_pDeserializeModule = m_previousModule;
    // A carrier record that named its repair system owns it now; the
    // others are the reader's.
    for (game::RepairSystem* repairs : m_repairSystems)
        if (!repairs->IsHeld())
            delete repairs;
    for (const std::string& name : m_accepted)
        if (qlr::SerializeFactory::Find(name.c_str()) == NoObject)
            qlr::SerializeFactory::Unregister(name.c_str());
}

void* SaveGameReader::Vouch(qlr::Instance* instance)
{
    if (instance && instance->GetClass() && !qlr::ScriptContext::IsRegisteredInstance(instance)) {
        qlr::ScriptContext::RegisterInstance(instance);
        m_vouched.push_back(instance);
    }
    return instance;
}

void* SaveGameReader::CreateObject(qlr::uint address, qlr::uint type, const char* className)
{
    switch (type) {
    case TAG_OBJECTIVE:
        return m_objectives ? Vouch(static_cast<qlr::Instance*>(m_objectives->Find(address))) : nullptr;
    case TAG_GAME:
        return Vouch(&m_game);
    case TAG_CAMPAIGN:
        return Vouch(GetCampaign());
    case TAG_ISLAND: {
        const int index = className ? m_game.FindIslandIndexByTemplate(className) : -1;
        return m_game.GetIsland(index);
    }
    case TAG_PLAYER:
        return className ? Vouch(m_game.FindPlayerByName(className)) : nullptr;
    case TAG_CUSTOM:
    case TAG_SERIALIZABLE:
    case TAG_EXPERT: {
        qlr::Class* cls = ClassForTag(type, className);
        // Restored, not constructed: the content read sets the members.
        return cls ? GameModule()->New(cls, false, nullptr) : nullptr;
    }
    case TAG_ADVISOR: {
        qlr::Class* cls = AdvisorClass(className);
        // Restored, not constructed: the content read sets its variables.
        return cls ? tideai::GetAIScriptModule()->New(cls, false, nullptr) : nullptr;
    }
    case TAG_REPAIR_SYSTEM: {
        if (!IsRepairSystemBlock(type, className))
            return nullptr;
        // Its zones come from the record, not from the carrier's template;
        // the carrier record that names it takes it.
        game::RepairSystem* repairs = new CarrierRepairSystem();
        m_repairSystems.push_back(repairs);
        return repairs;
    }
    case qlr::ScriptThread::THREAD_TYPE: {
        qlr::ScriptModule* module = GameModule();
        qlr::ScriptContext* context = module ? module->GetContext() : nullptr;
        return context ? context->AllocThread() : nullptr;
    }
    case TAG_ENTITY: {
        // A block without a class name names a world entity by its ID.
        if (!className || !*className)
            return m_plans.CreateObject(type, className);
        qlr::ScriptModule* module = EntityModule();
        qlr::Class* cls = EntityClass(module, className);
        if (!cls || !m_game.GetActionWorld())
            return nullptr;
        qlr::ScriptModule* maker = module && module->FindClass(className) == cls ? module : GameModule();
        if (!maker)
            return nullptr;
        // A held item belongs to no world: its holder's rack owns it.
        if (cls->IsInherited("Item")) {
            game::Item* item = game::Item::MakeOutOfWorld([&] { return maker->New(cls, false, nullptr); });
            if (!item)
                return nullptr;
            m_restoredEntities.push_back(item);
            m_restoredItems.emplace_back(item);
            return static_cast<qlr::Instance*>(item);
        }
        // Made in the current world, restored rather than constructed: the
        // record read sets its state.
        qlr::Instance* instance = maker->New(cls, false, nullptr);
        auto* entity = dynamic_cast<game::GameEntity*>(instance);
        if (!entity)
            return nullptr;
        m_restoredEntities.push_back(entity);
        return instance;
    }
    case TAG_AI_OBJECT:
        // A block without a class name names a world entity's AI object by
        // the entity's ID.
        if (!className || !*className)
            return m_plans.CreateObject(type, className);
        return m_ai.CreateObject(type, className);
    case TAG_AI_HANDLER:
    case TAG_AI_GOAL:
    case SaveGameAIBlocks::TAG_PLAN:
        return m_ai.CreateObject(type, className);
    default:
        return m_plans.CreateObject(type, className);
    }
}

void SaveGameReader::RestoreObject(void* object, qlr::uint type, const char*)
{
    if (object)
        ReadObject(object, type);
}

game::GameEntity* SaveGameReader::RestoredEntity(void* object) const
{
    auto* instance = static_cast<qlr::Instance*>(object);
    for (game::GameEntity* entity : m_restoredEntities)
        if (static_cast<qlr::Instance*>(entity) == instance)
            return entity;
    return nullptr;
}

size_t SaveGameReader::FinishHeldItems()
{
    size_t deleted = 0;
    for (const qlr::EntityRef& ref : m_restoredItems) {
        auto* item = dynamic_cast<game::Item*>(ref.Get());
        if (!item)
            continue;
        auto* holder = dynamic_cast<game::InteractiveEntity*>(item->GetHolder());
        const game::EquipmentRack* rack = holder ? holder->GetRack() : nullptr;
        if (rack && rack->IndexOf(item) >= 0)
            continue;
        m_restoredEntities.erase(std::remove(m_restoredEntities.begin(), m_restoredEntities.end(), item),
                                 m_restoredEntities.end());
        game::EquipmentRack::DeleteItem(item);
        ++deleted;
    }
    m_restoredItems.clear();
    return deleted;
}

bool SaveGameReader::ReadObject(void* object, qlr::uint type)
{
    switch (type) {
    case TAG_GAME:
        static_cast<CGame*>(object)->Serialize(*this);
        break;
    case TAG_CAMPAIGN:
        static_cast<qlr::Instance*>(object)->Serialize(*this);
        break;
    case TAG_ISLAND: {
        auto* island = static_cast<IslandModel*>(object);
        const int owner = island->Read(*this);
        if (!HasReadError())
            island->SetOwner(owner == 255 ? nullptr : m_game.GetPlayer(static_cast<unsigned>(owner)));
        break;
    }
    case TAG_PLAYER:
        // A side that refuses its record (one of an older build, a broken
        // storage) fails the whole load rather than leave that side as it
        // was beside the others loaded.
        if (!static_cast<VHPlayer*>(object)->Read(*this, IslandByNumber, &m_game))
            SetReadError();
        break;
    case TAG_OBJECTIVE:
        // Read before the load began.
        break;
    case TAG_REPAIR_SYSTEM:
        // A record cut short fails the load rather than leave the carrier's
        // zones whole.
        if (!static_cast<game::RepairSystem*>(object)->Read(*this))
            SetReadError();
        break;
    case TAG_CUSTOM: {
        auto* instance = static_cast<qlr::Instance*>(object);
        instance->Serialize(*this);
        if (instance->GetClass() && instance->GetClass()->GetMethodIndex("OnRestoreByLoad") >= 0)
            instance->CallMethod("OnRestoreByLoad");
        break;
    }
    case TAG_SERIALIZABLE:
    case TAG_EXPERT:
    case TAG_ADVISOR:
        static_cast<qlr::Instance*>(object)->Serialize(*this);
        break;
    case TAG_AI_OBJECT:
        // Else the block that names an entity's AI object by its ID.
        if (!m_ai.Read(object, type, *this))
            m_plans.Read(object, type, *this, m_game.GetActionWorld());
        break;
    case TAG_AI_HANDLER:
    case TAG_AI_GOAL:
    case SaveGameAIBlocks::TAG_PLAN:
        m_ai.Read(object, type, *this);
        break;
    case TAG_ENTITY:
        if (game::GameEntity* entity = RestoredEntity(object)) {
            entity->Serialize(*this);
            break;
        }
        m_plans.Read(object, type, *this, m_game.GetActionWorld());
        break;
    case qlr::ScriptThread::THREAD_TYPE:
        // The thread waits under the island's world; its own checks refuse
        // positions that do not fit its functions.
        if (qlr::BaseWorld* world = m_game.GetActionWorld())
            qlr::ScriptThread::m_iDeserializeID = world->GetThreadKey();
        static_cast<qlr::ScriptThread*>(object)->Serialize(*this);
        break;
    default:
        m_plans.Read(object, type, *this, m_game.GetActionWorld());
        break;
    }
    return true;
}
