// The session's saves: the flow that writes a save into the save folder,
// the body of a save file around the game object's own content, and the
// load that restores a session from one, step by step.
#include "ZeveDed/Session/SessionSaves.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGame.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Session/SaveObjectives.h"
#include "ZeveDed/Session/SavedPlans.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/CustomSerializable.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Shell/Versions.h"
#include "ZeveDed/Shell/VHCampaign.h"
#include "ZeveDed/Strategy/ObjectiveClass.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serializepool.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptthread.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_engine.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace {

constexpr unsigned CAMPAIGN_KIND = 0xC00;

const char* ModName()
{
    const GameApplication* application = GetGameApplication();
    return application ? application->GetGameMode() : "full";
}

int StorageStatus(qlr::Engine* engine)
{
    return engine ? static_cast<int>(engine->GetStorageStatus()) : 1;
}

// The storage refuses a save: gone, or not chosen and its device's choice
// turned down.
bool StorageRefuses(qlr::Engine* engine)
{
    const int status = StorageStatus(engine);
    return status == 2 || (status == 0 && engine->ShowDeviceUI() == 0);
}

// A step of a save or a load run as a busy job; its minimum time only
// counts while a loading animation is shown.
class SaveStepJob : public BusyJob {
public:
    SaveStepJob(std::function<bool()> work, std::uint32_t minimumMs) : m_work(std::move(work))
    {
        m_minimumMs = GetBusyJobHost() ? minimumMs : 0;
    }
    bool DoWork(void*) override { return m_work(); }

private:
    std::function<bool()> m_work;
};

void SetLoadingText(const char* text)
{
    if (GameApplication* application = GetGameApplication())
        application->SetLoadingText(text);
}

// The milliseconds a step still has to show so that it and the steps since
// the ticks `before` take a second in all.
std::uint32_t RestOfSecondMs(std::uint64_t before)
{
    const std::uint64_t frequency = qlr::Timer::GetFrequency();
    const double elapsed =
        frequency ? static_cast<double>(qlr::Timer::GetTicks() - before) * 1000.0 / static_cast<double>(frequency)
                  : 0.0;
    const auto elapsedMs = static_cast<std::uint32_t>(std::lround(elapsed));
    return elapsedMs < 1000 ? 1000 - elapsedMs : 0;
}

// The entities of the world a save keeps, in the world's order: the
// interactive ones (units, buildings and the like) of the classes the
// classifier saves as entities. The rest come again from the world's file.
std::vector<game::GameEntity*> SavedWorldEntities(qlr::BaseWorld* world)
{
    std::vector<game::GameEntity*> saved;
    if (!world || !boundclass::GameEntity)
        return saved;
    for (qlr::Entity* it = world->GetNextEntity(nullptr, boundclass::GameEntity); it;
         it = world->GetNextEntity(it, boundclass::GameEntity)) {
        auto* entity = static_cast<game::GameEntity*>(it);
        if (!entity->IsDeleted() && entity->IsInteractiveEntity() &&
            SaveGame::TagOfClass(entity->GetClass()) == SaveGameReader::TAG_ENTITY)
            saved.push_back(entity);
    }
    return saved;
}

// The threads that wait under the world, each as a reference and its block.
void WriteWorldThreads(qlr::SerializeOutputAdapter& out, qlr::BaseWorld* world)
{
    qlr::ScriptModule* module = SaveGameReader::GameModule();
    qlr::ScriptContext* context = module ? module->GetContext() : nullptr;
    if (!context || !world)
        return;
    std::vector<qlr::ScriptThread*> threads;
    for (qlr::ScriptThread* thread = context->GetFirstThread(); thread; thread = thread->GetNext())
        if (thread->GetOwnerKey() == world->GetThreadKey())
            threads.push_back(thread);
    for (qlr::ScriptThread* thread : threads) {
        out.WriteReference(qlr::ScriptThread::THREAD_TYPE, thread);
        out.BeginObject(qlr::ScriptThread::THREAD_TYPE, nullptr, thread);
        thread->Serialize(out);
        out.EndObject();
    }
}

// A unit of a carrier goes back into its bay slot on its side's carrier.
void ReturnUnitToCarrierBay(game::InteractiveEntity& unit)
{
    const game::EntityBasic* record = unit.GetOwner();
    const game::UnitOwner* side = record ? record->GetPlayer() : nullptr;
    auto* carrier = dynamic_cast<game::Carrier*>(side ? side->GetCarrierEntity() : nullptr);
    if (carrier && carrier != &unit)
        carrier->TakeUnitIntoBay(unit.GetCarrierIndex(), &unit);
}

ScriptEvent g_afterLoad("OnAfterLoad");

} // namespace

struct SessionSaves::LeadingValues {
    // The world of a save made outside the campaign; empty in one.
    std::string world;
    int controlMode = 0;
    bool actionShown = false;
    bool commandBarOpen = false;
    unsigned commandBarState = 0;
    int menu = -1;
    MusicPlayer::SavedState music;
    // The IDs of the world file's entities the save restores itself.
    std::vector<unsigned> ids;
    // The saved island's index in the session's list.
    int island = -1;
    // The unit randomizer's queued forces, their spawners by key.
    std::vector<game::UnitRandomizerInstance::SavedPending> pending;
};

std::string SessionSaves::GetSaveDisplayName(const char* name)
{
    std::string display = name ? name : "";
    if (display.size() > 256)
        display.resize(256);
    std::replace(display.begin(), display.end(), '_', ' ');
    if (!display.empty() && display[0] >= 'a' && display[0] <= 'z')
        display[0] = static_cast<char>(display[0] - 'a' + 'A');
    return display;
}

void SessionSaves::WriteCustomObjects(qlr::SerializeOutputAdapter& out, const CustomObjectSet* objects)
{
    if (!objects)
        return;
    for (qlr::Instance* object : objects->Objects()) {
        const qlr::Class* cls = object->GetClass();
        out.BeginObject(SaveGameReader::TAG_CUSTOM, cls ? cls->GetName() : nullptr, object);
        object->Serialize(out);
        out.EndObject();
    }
}

void SessionSaves::WriteCampaignObjects(qlr::SerializeOutputAdapter& out, const VHCampaign* campaign)
{
    if (!campaign)
        return;
    for (std::size_t i = 0; i < campaign->GetObjectCount(); ++i) {
        qlr::Instance* object = campaign->GetObject(i);
        const qlr::Class* cls = object->GetClass();
        out.BeginObject(SaveGameReader::TAG_CUSTOM, cls ? cls->GetName() : nullptr, object);
        object->Serialize(out);
        out.EndObject();
    }
}

// ---------------------------------------------------------------------------
// The pending autosave.

void SessionSaves::ProcessPendingAutosave()
{
    CGame& game = m_game;
    if (game.m_autoSaveDelay == 0)
        return;
    if (game.m_actionWorld) {
        if (game.m_frameCounter < game.m_autoSaveDelay || game.InCutscene())
            return;
        const std::string name = game.m_autoSaveName;
        SaveToSlot(game.m_autoSaveUrgent, name.c_str());
    }
    game.ClearAutoSave();
}

void SessionSaves::SaveToSlot(bool urgent, const char* name)
{
    if (StorageRefuses(qlr::GetEngine()))
        return;
    if (SaveManager* saves = GetSaveManager())
        saves->SaveAuto(urgent, name);
}

// ---------------------------------------------------------------------------
// Writing.

bool SessionSaves::Save(SaveInfo& record)
{
    m_game.ClearAutoSave();
    if (StorageRefuses(qlr::GetEngine()))
        return false;
    qlr::FileSystem* fs = qlr::GetFileSystem();
    if (!fs || !m_game.m_actionWorld) {
        qlr::LogSeamF(3, "Cannot save '%s': %s", record.fileName.c_str(), fs ? "no island is played" : "no files");
        return false;
    }

    SetLoadingText("#busy_saving_content_pc");
    const bool saved = WriteSave(record, *fs);
    SetLoadingText("");
    return saved;
}

bool SessionSaves::WriteSave(SaveInfo& record, qlr::FileSystem& files)
{
    qlr::FileSystem* fs = &files;
    qlr::MemoryBuffer buffer(1024);
    buffer.Grow(0x200000);
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    out.SetStaticBuffer(qlr::g_pStatic);
    record.Write(out);
    if (SaveManager* saves = GetSaveManager())
        saves->SaveScreenshot(out);
    else
        out.WriteUInt32(0);
    // The body is written while the loading animation shows; the file's
    // write then keeps it up for a second in all.
    if (!qlr::Timer::IsInitialized())
        qlr::Timer::Init();
    const std::uint64_t before = qlr::Timer::GetTicks();
    SaveStepJob content([&] { return CreateContent(out); }, 0);
    if (!RunBusyJob(content, &m_game)) {
        qlr::LogSeamF(3, "Cannot save '%s': the content was not written whole", record.fileName.c_str());
        return false;
    }
    const std::uint32_t minimumMs = RestOfSecondMs(before);

    // The file appears under its name only once it is whole.
    const std::string path = "$saves:" + record.fileName + ".save";
    const std::string temporary = path + ".part";
    const std::string display = GetSaveDisplayName(record.fileName.c_str());
    const std::u16string title(display.begin(), display.end());
    SaveStepJob write(
        [&] {
            return fs->SaveContent(qlr::ContentType(1), temporary.c_str(), title.c_str(), nullptr, buffer.GetData(),
                                   static_cast<int>(buffer.GetSize())) &&
                   fs->Rename(temporary.c_str(), path.c_str());
        },
        minimumMs);
    const bool written = RunBusyJob(write, &m_game);
    if (!written) {
        if (fs->FileExists(temporary.c_str()) && !fs->Delete(temporary.c_str()))
            qlr::LogSeamF(4, "Delete of invalid savegame '%s' failed", temporary.c_str());
        qlr::LogSeamF(3, "Cannot write the save '%s'", path.c_str());
        return false;
    }
    if (Achievements* achievements = GetAchievements())
        achievements->Save();
    return true;
}

bool SessionSaves::CreateContent(qlr::SerializeOutputAdapter& out)
{
    CGame& game = m_game;
    if (!game.m_actionWorld)
        return false;
    WriteLeadingValues(out);
    // The entities the save restores itself; those of the world's file the
    // load does not make again, by their IDs in ascending order.
    const std::vector<game::GameEntity*> entities = SavedWorldEntities(game.m_actionWorld);
    game.m_saveEntityIds.clear();
    for (game::GameEntity* entity : entities)
        if (entity->GetID() != 0)
            game.m_saveEntityIds[entity->GetID()] = entity;
    out.WriteUInt32(static_cast<qlr::uint>(game.m_saveEntityIds.size()));
    for (const auto& [id, entity] : game.m_saveEntityIds)
        out.WriteUInt32(id);
    // The unit randomizer's queued forces.
    game::UnitRandomizerInstance::WritePendingList(out);
    WriteObjectBlocks(out, entities);
    const bool closed = out.Close();
    game.m_saveEntityIds.clear();
    return closed;
}

void SessionSaves::WriteLeadingValues(qlr::SerializeOutputAdapter& out)
{
    CGame& game = m_game;
    const CGameManager* manager = GetGameManager();
    const unsigned flags = manager ? manager->GetFlags() : 0;
    out.WriteString(GetVersion());
    out.WriteString(ModName());
    out.WriteUInt32(flags & CAMPAIGN_KIND);
    const bool noCampaign = !CGameManager::InCampaign(flags);
    out.WriteUInt8(noCampaign ? 1 : 0);
    if (noCampaign)
        out.WriteString(game.m_lastWorld.c_str());
    out.WriteUInt32(static_cast<qlr::uint>(game.m_controlMode));
    out.WriteBool(game.m_actionShown);
    // No resources are named for preloading; the running cutscenes are
    // recorded.
    out.WriteUInt32(0);
    if (game.m_cutscenes)
        game.m_cutscenes->WriteRecords(out);
    else
        out.WriteUInt32(0);
    const StrategicView* view = game.GetScreenInterface();
    out.WriteBool(view && view->IsCommandBarOpen());
    out.WriteUInt32(view ? view->GetCommandBarState() : 0);
    const UIManager* ui = GetUIManager();
    out.WriteInt32(ui ? ui->GetCurrentMenuId() : -1);
    const MusicPlayer* music = GetMusicPlayer();
    SaveGameBlocks::WriteMusic(out, music ? music->GetSavedState() : MusicPlayer::SavedState{});
    out.WriteBool(true); // the action world
    out.SetDescription(game.m_currentIsland ? game.m_currentIsland->GetTemplateName().c_str() : "");
}

void SessionSaves::WriteObjectBlocks(qlr::SerializeOutputAdapter& out, const std::vector<game::GameEntity*>& entities)
{
    CGame& game = m_game;
    out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &game);
    game.Serialize(out);
    out.EndObject();
    // The world's kept entities, each with its record; its waiting threads
    // and custom objects. The items an entity holds belong to no world:
    // their blocks go just before their holder's, so that each item is
    // read whole before the holder's rack takes it.
    for (game::GameEntity* entity : entities) {
        WriteHeldItems(out, *entity);
        auto* instance = static_cast<qlr::Instance*>(entity);
        out.BeginObject(SaveGameReader::TAG_ENTITY, entity->GetClass()->GetName(), instance);
        entity->Serialize(out);
        out.EndObject();
    }
    // The entities the units' plans refer to, then their AI objects with
    // the handlers, plans and actions.
    // The sides' strategic AIs name their advisors: script instances that
    // no other block holds.
    for (unsigned i = 0; i < game.m_playerCount; ++i)
        if (const StrategicAI* ai = game.m_players[i]->GetStrategicAI())
            for (qlr::Instance* advisor : ai->GetAdvisors()) {
                const qlr::Class* cls = advisor->GetClass();
                out.BeginObject(SaveGameReader::TAG_ADVISOR, cls ? cls->GetName() : nullptr, advisor);
                advisor->Serialize(out);
                out.EndObject();
            }
    SavedPlans::Write(out, game.m_actionWorld);
    SaveGameAIBlocks::Write(out, entities);
    WriteWorldThreads(out, game.m_actionWorld);
    WriteCustomObjects(out, &game.m_worldObjects);
    for (CustomSerializable* object : CustomSerializable::GetLive()) {
        const qlr::Class* cls = object->GetClass();
        out.BeginObject(SaveGameReader::TAG_SERIALIZABLE, cls ? cls->GetName() : nullptr, object);
        object->Serialize(out);
        out.EndObject();
    }
    SaveObjectives::Write(out, game.m_objectives);
    // The experts the island's globals hold.
    SaveGame::WriteGlobalExperts(out, game.m_actionWorld->GetScriptModule());
}

void SessionSaves::WriteHeldItems(qlr::SerializeOutputAdapter& out, game::GameEntity& holder)
{
    auto* interactive = dynamic_cast<game::InteractiveEntity*>(&holder);
    const game::EquipmentRack* rack = interactive ? interactive->GetRack() : nullptr;
    if (!rack)
        return;
    for (game::Item* item : rack->GetItems()) {
        const qlr::Class* cls = item ? item->GetClass() : nullptr;
        // An item made in code has no class a load could make it of.
        if (!cls)
            continue;
        out.BeginObject(SaveGameReader::TAG_ENTITY, cls->GetName(), static_cast<qlr::Instance*>(item));
        item->Serialize(out);
        out.EndObject();
    }
}

// ---------------------------------------------------------------------------
// Loading.

bool SessionSaves::LoadGame(const char* name)
{
    const std::string path = std::string("$saves:") + (name ? name : "") + ".save";
    qlr::MemoryBuffer buffer(1024);
    if (!ReadSaveFile(name, path, buffer))
        return false;
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    // The save's string table goes into a pool of the load's own, sized
    // from the table and freed with the load: whatever is kept of a string
    // read is copied, so loads never grow the engine's pool.
    const std::unique_ptr<qlr::StaticBuffer> ownPool(
        qlr::CreateStaticBuffer(qlr::SerializeStringPoolSize(buffer.GetData(), buffer.GetSize()), 0));
    qlr::StaticBuffer* pool = ownPool.get();
    if (!pool) {
        m_game.ReportLoadFailure(1, "#system_load_cannotload");
        return false;
    }
    m_readWithErrors = false;
    SaveGameReader reader(m_game, &stream, pool);
    LeadingValues values;
    const char* refusal = ReadSaveHeader(reader);
    if (!refusal)
        refusal = ReadLeadingValues(reader, values);
    if (refusal) {
        m_game.ReportLoadFailure(1, refusal);
        return false;
    }
    // The objectives, read whole before the session changes.
    SaveObjectives objectives;
    if (!objectives.Read(buffer, pool, ObjectiveClass::Find(qlr::g_pScript))) {
        m_game.ReportLoadFailure(1, "#system_load_cannotload");
        return false;
    }

    // A save loaded into a running game goes on at the step the game ran
    // at: the restored world's first frame is a whole one, as the frame
    // after the save was in the game that wrote it.
    const double runningSlice = m_game.m_actionWorld ? m_game.m_actionWorld->GetTimeSlice() : 0.0;
    if (!EnterSavedIsland(values)) {
        m_game.ReportLoadFailure(1, "#system_load_failed");
        return false;
    }
    if (qlr::BaseWorld* world = m_game.m_actionWorld; world && runningSlice > 0.0 && !(world->GetTimeSlice() > 0.0))
        world->UpdateTimer(runningSlice, world->GetTime());
    RestoreSavedObjects(reader, objectives, path);
    game::UnitRandomizerInstance::TakePendingList(values.pending, [&reader](std::uint32_t key) -> game::GameEntity* {
        auto* instance = static_cast<qlr::Instance*>(reader.ResolveReference(key, qlr::Entity::INSTANCE_TAG));
        return instance && qlr::ScriptContext::IsRegisteredInstance(instance) ? dynamic_cast<game::GameEntity*>(instance)
                                                                             : nullptr;
    });
    RebuildIslandAfterRestore(values.island);
    ReviveTrackedEntities();
    RestoreViewAndInterface(values);
    FinishRestore();
    CompareWithSaveCheck(name);
    return true;
}

bool SessionSaves::ReadSaveFile(const char* name, const std::string& path, qlr::MemoryBuffer& buffer)
{
    qlr::FileSystem* fs = qlr::GetFileSystem();
    // The job keeps the file system's error of its own thread.
    int readError = 0;
    SaveStepJob read(
        [&] {
            const bool loaded = fs->LoadContent(qlr::ContentType(1), path.c_str(), buffer);
            readError = loaded ? 0 : fs->GetLastError();
            return loaded;
        },
        5);
    if (fs && name && *name && RunBusyJob(read, &m_game))
        return true;
    // A file that is not there cannot be opened; one that is there and
    // does not read cannot be loaded.
    const bool present = fs && name && *name && fs->FileExists(path.c_str()) && readError != 1;
    m_game.ReportLoadFailure(1, present ? "#system_load_cannotload" : "#system_load_cannotopen");
    return false;
}

const char* SessionSaves::ReadSaveHeader(SaveGameReader& reader)
{
    SaveInfo header;
    if (!reader.IsValid() || !header.Read(reader))
        return "#system_load_cannotload";
    const qlr::uint picture = reader.ReadUInt32();
    if (!SaveGameBlocks::Fits(reader, picture, 1))
        return "#system_load_cannotload";
    reader.Seek(static_cast<int>(picture));

    SaveVersion version;
    const char* text = reader.ReadString();
    if (!text || !SetSaveVersion(text, version))
        return "#system_load_versioninvalid";
    text = reader.ReadString();
    if (!text || strcasecmp(text, ModName()) != 0)
        return "#system_load_mod";
    const unsigned kind = reader.ReadUInt32();
    const CGameManager* manager = GetGameManager();
    const unsigned flags = manager ? manager->GetFlags() : 0;
    const char* refusal = nullptr;
    if (!(kind & CAMPAIGN_KIND) && CGameManager::InCampaign(flags))
        refusal = "#system_load_campaign_none";
    else if ((kind & CGameManager::FLAG_SECOND) && !CGameManager::IsSecondCampaign(flags))
        refusal = "#system_load_campaign_nerith";
    else if ((kind & CGameManager::FLAG_CLASSIC) && !CGameManager::IsClassicCampaign(flags))
        refusal = "#system_load_campaign_classic";
    if (reader.HasReadError())
        refusal = "#system_load_cannotload";
    return refusal;
}

const char* SessionSaves::ReadLeadingValues(SaveGameReader& reader, LeadingValues& values)
{
    if (reader.ReadUInt8() == 1) {
        const char* file = reader.ReadString();
        values.world = file ? file : "";
    }
    values.controlMode = static_cast<int>(reader.ReadUInt32());
    values.actionShown = reader.ReadBool();
    const qlr::uint resources = reader.ReadUInt32();
    for (qlr::uint i = 0; i < resources && SaveGameBlocks::Fits(reader, 1, 5) && !reader.HasReadError(); ++i)
        reader.ReadString();
    // The running cutscenes are read now and started once the world is up.
    bool cutscenesRead = true;
    if (m_game.m_cutscenes)
        cutscenesRead = m_game.m_cutscenes->ReadPendingRecords(reader);
    else
        cutscenesRead = reader.ReadUInt32() == 0;
    values.commandBarOpen = reader.ReadBool();
    values.commandBarState = reader.ReadUInt32();
    values.menu = reader.ReadInt32();
    if (!SaveGameBlocks::ReadMusic(reader, values.music))
        reader.SetReadError();
    const bool hasWorld = reader.ReadBool();
    if (hasWorld) {
        const qlr::uint count = reader.ReadUInt32();
        if (!SaveGameBlocks::Fits(reader, count, 5))
            reader.SetReadError();
        for (qlr::uint i = 0; i < count && !reader.HasReadError(); ++i)
            values.ids.push_back(reader.ReadUInt32());
    }
    const bool pendingRead = game::UnitRandomizerInstance::ReadPendingList(reader, values.pending);
    values.island = m_game.FindIslandIndexByTemplate(reader.GetDescription());
    if (reader.HasReadError() || !cutscenesRead || !pendingRead || resources > 0x100000)
        return "#system_load_cannotload";
    if (values.island < 0)
        return "#system_load_invalidisland";
    return nullptr;
}

bool SessionSaves::EnterSavedIsland(const LeadingValues& values)
{
    CGame& game = m_game;
    game.ClearAutoSave();
    game.m_loadingGame = true;
    if (MusicPlayer* music = GetMusicPlayer())
        music->RestoreSavedState(values.music);
    if (!values.world.empty())
        game.m_requestedWorld = values.world;
    game.m_controlMode = values.controlMode;
    game.m_saveEntityIds.clear();
    for (unsigned id : values.ids)
        game.m_saveEntityIds[id] = nullptr;
    game.SetCurrentIsland(game.GetIsland(values.island));
    return game.GetSubsystems().worlds.LoadAndActivateWorld(values.island, CGame::LoadRestore);
}

void SessionSaves::RestoreSavedObjects(SaveGameReader& reader, SaveObjectives& objectives, const std::string& path)
{
    CGame& game = m_game;
    game.MakeActionWorldCurrent();
    reader.UseIslandScripts();
    game.ClearObjectives();
    objectives.MoveInto(game.m_objectives);
    reader.SetObjectives(&objectives);
    // The campaign's instance is read from the save as it was: what it
    // holds now is destroyed first.
    if (qlr::Instance* campaign = GetCampaign()) {
        // Its objects come back from the save as well.
        if (auto* native = dynamic_cast<VHCampaign*>(campaign))
            native->DeleteObjects();
        qlr::ScriptModule* module = SaveGameReader::GameModule();
        qlr::ScriptContext* context = module ? module->GetContext() : nullptr;
        if (context && campaign->GetClass()) {
            context->CallDestructors(campaign->GetClass(), campaign);
            context->ZeroInstance(campaign->GetClass(), campaign);
        }
    }
    reader.CreateAllObjects();
    reader.RestoreAllObjects();
    reader.FinishHeldItems();
    reader.FinishAIObjects();
    m_plansRead = reader.GetPlansRestored();
    m_readWithErrors = reader.HasReadError();
    if (reader.HasReadError())
        qlr::LogSeamF(3, "The save '%s' read with errors", path.c_str());
}

void SessionSaves::RebuildIslandAfterRestore(int island)
{
    CGame& game = m_game;
    AIManager* ai = GetAIManager();
    if (ai) {
        qlr::BeginTimeMeasure();
        SaveStepJob meshes(
            [&] {
                ai->BuildPathMeshes(game.m_actionWorld);
                return true;
            },
            0);
        RunBusyJob(meshes, nullptr);
        qlr::EndTimeMeasure("CGame::GameActionActivate - InitAI");
    }
    // The strategic map is set up again over the restored islands.
    game.SetCurrentIsland(game.GetIsland(island));
    game.ReleaseIslandMaps();
    game.InitIslandMaps();
    game.GetSubsystems().worlds.PublishWorldToScript();
    if (qlr::Instance* campaign = GetCampaign())
        g_afterLoad.Raise(campaign);
    if (ai && !game.IsClient())
        ai->LoadGameDataFromWorld(game.m_actionWorld);
}

void SessionSaves::ReviveTrackedEntities()
{
    CGame& game = m_game;
    // The tracked entities that are neither disabled nor deactivated come
    // to life while the load still runs: a unit that belongs to a carrier
    // goes back into its bay slot on its side's carrier and only sets its
    // AI up again; the others are activated, an AI object the save
    // restored set up again first (its record holds the object's state, not
    // the parts the set-up builds).
    const std::vector<game::GameEntity*> tracked = game.m_trackedEntities;
    for (game::GameEntity* entity : tracked) {
        auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity);
        if (!entity->HasEditableData() || entity->IsDeactivated() ||
            (interactive && (interactive->GetTraits() & game::InteractiveEntity::Disabled)))
            continue;
        if (interactive && interactive->IsCarrierUnit())
            ReturnUnitToCarrierBay(*interactive);
        if (game::EntityAI* restored = interactive ? interactive->GetAI() : nullptr) {
            // The set-up books the record's damage on a whole object; an
            // entity whose set-up makes no AI keeps the object as read.
            const float health = restored->GetHealth();
            restored->SetHealth(1.0f);
            if (!interactive->CreateAI(game.IsClient()) && interactive->GetAI() == restored)
                restored->SetHealth(health);
        }
        // Activated, its flags as its record gave them: the complex state
        // the record holds is the entity's own.
        if (!interactive || !interactive->IsCarrierUnit())
            entity->Activate();
    }
}

void SessionSaves::RestoreViewAndInterface(const LeadingValues& values)
{
    CGame& game = m_game;
    game.RunPostLoadFixups();
    // The view the game was saved in; the players' start units, which
    // spawn nothing while a save loads.
    if (values.actionShown)
        game.FinishSwitchToAction(game.m_controlledPlayer && game.m_controlledPlayer->GetCurrentUnit());
    else
        game.FinishSwitchToMap();
    // The carriers and their current slots as the save left them, and the
    // controlled side's group shown again.
    for (unsigned i = 0; i < game.m_playerCount; ++i) {
        game.m_players[i]->SpawnStartUnits();
        game.m_players[i]->RestoreCarrier();
        game.m_players[i]->RestoreGroupMarks();
    }
    // The interface as it was: the command bar's button, and the menu
    // shown, or else the command bar open.
    StrategicView* view = game.GetScreenInterface();
    if (values.commandBarOpen && view)
        view->SelectCommandBarButton(values.commandBarState);
    if (values.menu != -1) {
        if (UIManager* ui = GetUIManager())
            ui->ShowMenuOfKind(values.menu);
    } else if (values.commandBarOpen && view) {
        view->OpenCommandBar();
    }
    if (game.m_cutscenes)
        game.m_cutscenes->RestorePendingRecords();
}

void SessionSaves::FinishRestore()
{
    CGame& game = m_game;
    game.ClearGameOver();
    game.MarkStrategyDirty();
    if (AIManager* ai = GetAIManager())
        ai->AfterRestore();
    // What the activation leaves to a save's end: the current island's
    // owner for the environment, the players' island links.
    if (EnvironmentManager* environment = GetEnvironmentManager())
        environment->UpdateIslandOwner();
    for (unsigned i = 0; i < game.m_playerCount; ++i)
        game.m_players[i]->RefreshIslandLinks();
    game.m_saveEntityIds.clear();
    game.m_loadingGame = false;
}

namespace {

// Each living AI object of a named unit, with the unit's own place (which
// the save keeps; the object's copy follows it a frame later).
template <class Visit> void ForEachNamedAIUnit(Visit visit)
{
    const tideai::AIManager* ai = tideai::AIManager::GetInstance();
    if (!ai)
        return;
    for (const Object* object : ai->GetDynamicObjects()) {
        const tideai::AIEntityFace* entity = object ? object->GetEntity() : nullptr;
        const char* named = entity ? entity->GetName() : nullptr;
        if (!named || !*named || !object->IsAlive())
            continue;
        const auto* unit = dynamic_cast<const qlr::Entity*>(object->GetEntityInstance());
        qlr::Vector3 at;
        if (unit)
            at = unit->GetOrigin();
        else
            object->GetPositionLocked(at);
        visit(named, at);
    }
}

} // namespace

std::map<std::string, qlr::Vector3> SessionSaves::AIUnitPositions()
{
    std::map<std::string, qlr::Vector3> places;
    ForEachNamedAIUnit([&](const char* named, const qlr::Vector3& at) { places[named] = at; });
    return places;
}

std::string SessionSaves::DescribeAIUnitPositions(std::size_t& count)
{
    // The units of the AI's objects, by name, so that the order the AI
    // filed its objects in does not count; a tenth of a unit is kept.
    std::vector<std::string> lines;
    ForEachNamedAIUnit([&](const char* named, const qlr::Vector3& at) {
        char text[200];
        std::snprintf(text, sizeof text, "%s %.1f %.1f %.1f", named, static_cast<double>(at.x),
                      static_cast<double>(at.y), static_cast<double>(at.z));
        lines.emplace_back(text);
    });
    std::sort(lines.begin(), lines.end());
    count = lines.size();
    std::string text;
    for (const std::string& line : lines)
        text += line + "; ";
    return text;
}

void SessionSaves::CompareWithSaveCheck(const char* name)
{
    if (m_saveCheck.empty())
        return;
    // The AI's units stand where they stood when the game was saved.
    std::size_t units = 0;
    const std::string positions = DescribeAIUnitPositions(units);
    const bool placed = positions == m_saveCheckPositions;
    qlr::LogSeamF(0, "Save check %s: AI unit positions %s, %zu units before, %zu after", name,
                  placed ? "match" : "differ", m_saveCheckUnits, units);
    if (!placed)
        qlr::LogSeamF(3, "Saved AI units: %s; loaded: %s", m_saveCheckPositions.c_str(), positions.c_str());
    // The units of the action world whose AI objects plan through a handler,
    // and how many of them came back from the save with queued actions.
    std::size_t handled = 0;
    for (const game::EntityAI* ai : game::EntityAI::All()) {
        const game::InteractiveEntity* unit = ai->GetEntity();
        if (unit && unit->GetWorld() == m_game.m_actionWorld && ai->m_hasHandler && ai->GetObjectHandler())
            ++handled;
    }
    qlr::LogSeamF(0, "Save check %s: AI handlers: %zu units, %zu plans saved", name, handled, m_plansRead);
    // The content holds every unit record of every player (its slot, kind,
    // state word, health and equipment): how many were compared is told.
    const bool same = m_game.DescribeSavedContent() == m_saveCheck;
    unsigned records = 0;
    for (unsigned i = 0; i < m_game.m_playerCount; ++i)
        records += m_game.m_players[i]->GetAssemblyCount();
    qlr::LogSeamF(0, "Save check %s: game content %s, %u unit records, %zu tracked entities before, %zu after", name,
                  same ? "matches" : "differs", records, m_saveCheckTracked, m_game.m_trackedEntities.size());
    if (!same)
        qlr::LogSeamF(3, "Saved: %s; loaded: %s", m_saveCheck.c_str(), m_game.DescribeSavedContent().c_str());
    m_saveCheck.clear();
}

void SessionSaves::RunSaveCheck()
{
    SaveManager* saves = GetSaveManager();
    CGameManager* manager = GetGameManager();
    if (!saves || !manager)
        return;
    const std::string content = m_game.DescribeSavedContent();
    if (!saves->SaveDebug("run_check")) {
        qlr::LogSeamF(3, "Save check run_check: the save was not written");
        return;
    }
    m_saveCheck = content;
    m_saveCheckTracked = m_game.m_trackedEntities.size();
    m_saveCheckPositions = DescribeAIUnitPositions(m_saveCheckUnits);
    m_saveCheckStage = 1;
    m_saveCheckFramesLeft = SaveCheckFrames;
    m_saveCheckSpanStart = ActionWorldTime();
}

double SessionSaves::ActionWorldTime() const
{
    return m_game.m_actionWorld ? m_game.m_actionWorld->GetTime() : 0.0;
}

bool SessionSaves::StepSaveCheck()
{
    if (m_saveCheckStage == 0)
        return false;
    if (--m_saveCheckFramesLeft > 0)
        return true;
    if (m_saveCheckStage == 1) {
        // Where the frames since the save took the AI's units; the load
        // goes back to the save, and the same frames are played again.
        m_saveCheckUnsaved = AIUnitPositions();
        m_saveCheckSpanBefore = ActionWorldTime() - m_saveCheckSpanStart;
        m_saveCheckStage = 2;
        m_saveCheckFramesLeft = SaveCheckFrames;
        if (CGameManager* manager = GetGameManager())
            manager->LoadGame("run_check");
        else
            m_saveCheckStage = 0;
        m_saveCheckSpanStart = ActionWorldTime();
        return m_saveCheckStage != 0;
    }
    m_saveCheckStage = 0;
    const std::map<std::string, qlr::Vector3> reloaded = AIUnitPositions();
    float worst = 0.0f;
    std::string worstName = "-";
    std::size_t missing = 0;
    for (const auto& [name, at] : m_saveCheckUnsaved) {
        const auto found = reloaded.find(name);
        if (found == reloaded.end()) {
            ++missing;
            continue;
        }
        const float apart = (found->second - at).Length();
        if (apart > worst) {
            worst = apart;
            worstName = name;
        }
    }
    // The frames' world time is told as well: frames of other lengths
    // take moving units other distances.
    qlr::LogSeamF(0,
                  "Save check run_check: %d frames after the save and after the load the AI units stand at most %.2f "
                  "apart (%s), %zu units before, %zu after, %zu missing; %.3f s of world time before, %.3f s after",
                  SaveCheckFrames, static_cast<double>(worst), worstName.c_str(), m_saveCheckUnsaved.size(),
                  reloaded.size(), missing, m_saveCheckSpanBefore / 1000.0, (ActionWorldTime() - m_saveCheckSpanStart) / 1000.0);
    m_saveCheckUnsaved.clear();
    return false;
}
