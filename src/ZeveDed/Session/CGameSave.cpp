// The game object's save and load: the body of a save file (the leading
// values, then the object blocks), the game object's own content, and the
// flow that writes a save into the save folder and restores a session
// from one.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <cmath>
#include <memory>
#include <vector>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/StandIns/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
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
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Shell/Versions.h"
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

namespace {

constexpr qlr::uint NO_ISLAND = 0xFFFFFFFFu;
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


// One block per custom game object of the set, named by its script class.
void WriteCustomObjects(qlr::SerializeOutputAdapter& out, const CustomObjectSet* objects)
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
ScriptEvent g_beforeSave("OnBeforeSave");

} // namespace

std::string CGame::GetSaveDisplayName(const char* name)
{
    std::string display = name ? name : "";
    if (display.size() > 256)
        display.resize(256);
    std::replace(display.begin(), display.end(), '_', ' ');
    if (!display.empty() && display[0] >= 'a' && display[0] <= 'z')
        display[0] = static_cast<char>(display[0] - 'a' + 'A');
    return display;
}

const char* CGame::GetSaveIslandName() const
{
    return m_currentIsland ? m_currentIsland->GetTemplateName().c_str() : "";
}

bool CGame::CanSaveMain() const
{
    if (GetGameState() == 1 || InCutscene() || !m_controlledPlayer)
        return false;
    return m_controlledPlayer->GetCurrentUnit() != nullptr;
}

// ---------------------------------------------------------------------------
// The pending autosave.

void CGame::ProcessPendingAutosave()
{
    if (m_autoSaveDelay == 0)
        return;
    if (m_actionWorld) {
        if (m_frameCounter < m_autoSaveDelay || InCutscene())
            return;
        const std::string name = m_autoSaveName;
        SaveToSlot(m_autoSaveUrgent, name.c_str());
    }
    ClearAutoSave();
}

void CGame::SaveToSlot(bool urgent, const char* name)
{
    qlr::Engine* engine = qlr::GetEngine();
    const int status = StorageStatus(engine);
    if (status == 2 || (status == 0 && engine->ShowDeviceUI() == 0))
        return;
    if (SaveManager* saves = GetSaveManager())
        saves->SaveAuto(urgent, name);
}

// ---------------------------------------------------------------------------
// Writing.

bool CGame::Save(SaveInfo& record)
{
    ClearAutoSave();
    qlr::Engine* engine = qlr::GetEngine();
    const int status = StorageStatus(engine);
    if (status == 2 || (status == 0 && engine->ShowDeviceUI() == 0))
        return false;
    qlr::FileSystem* fs = qlr::GetFileSystem();
    if (!fs || !m_actionWorld) {
        qlr::LogSeamF(3, "Cannot save '%s': %s", record.fileName.c_str(), fs ? "no island is played" : "no files");
        return false;
    }

    SetLoadingText("#busy_saving_content_pc");
    const bool saved = WriteSave(record, *fs);
    SetLoadingText("");
    return saved;
}

bool CGame::WriteSave(SaveInfo& record, qlr::FileSystem& files)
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
    if (!RunBusyJob(content, this)) {
        qlr::LogSeamF(3, "Cannot save '%s': the content was not written whole", record.fileName.c_str());
        return false;
    }
    const std::uint64_t frequency = qlr::Timer::GetFrequency();
    const double elapsed =
        frequency ? static_cast<double>(qlr::Timer::GetTicks() - before) * 1000.0 / static_cast<double>(frequency)
                  : 0.0;
    const auto elapsedMs = static_cast<std::uint32_t>(std::lround(elapsed));
    const std::uint32_t minimumMs = elapsedMs < 1000 ? 1000 - elapsedMs : 0;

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
    const bool written = RunBusyJob(write, this);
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

bool CGame::CreateContent(qlr::SerializeOutputAdapter& out)
{
    if (!m_actionWorld)
        return false;
    const CGameManager* manager = GetGameManager();
    const unsigned flags = manager ? manager->GetFlags() : 0;
    out.WriteString(GetVersion());
    out.WriteString(ModName());
    out.WriteUInt32(flags & CAMPAIGN_KIND);
    const bool noCampaign = !CGameManager::InCampaign(flags);
    out.WriteUInt8(noCampaign ? 1 : 0);
    if (noCampaign)
        out.WriteString(m_lastWorld.c_str());
    out.WriteUInt32(static_cast<qlr::uint>(m_controlMode));
    out.WriteBool(m_actionShown);
    // No resources are named for preloading; the running cutscenes are
    // recorded.
    out.WriteUInt32(0);
    if (m_cutscenes)
        m_cutscenes->WriteRecords(out);
    else
        out.WriteUInt32(0);
    const UIManager* ui = GetUIManager();
    out.WriteBool(ui && ui->IsCommandBarOpen());
    out.WriteUInt32(ui ? ui->GetCommandBarState() : 0);
    out.WriteInt32(ui ? ui->GetCurrentMenuId() : -1);
    const MusicPlayer* music = GetMusicPlayer();
    SaveGameBlocks::WriteMusic(out, music ? music->GetSavedState() : MusicPlayer::SavedState{});
    out.WriteBool(true); // the action world
    out.SetDescription(m_currentIsland ? m_currentIsland->GetTemplateName().c_str() : "");
    // The entities the save restores itself; those of the world's file the
    // load does not make again, by their IDs in ascending order.
    const std::vector<game::GameEntity*> entities = SavedWorldEntities(m_actionWorld);
    m_saveEntityIds.clear();
    for (game::GameEntity* entity : entities)
        if (entity->GetID() != 0)
            m_saveEntityIds[entity->GetID()] = entity;
    out.WriteUInt32(static_cast<qlr::uint>(m_saveEntityIds.size()));
    for (const auto& [id, entity] : m_saveEntityIds)
        out.WriteUInt32(id);
    // The unit logic's pending unit records.
    out.WriteUInt32(0);
    out.BeginObject(SaveGameReader::TAG_GAME, nullptr, this);
    Serialize(out);
    out.EndObject();
    // The world's kept entities, each with its record; its waiting threads
    // and custom objects.
    for (game::GameEntity* entity : entities) {
        auto* instance = static_cast<qlr::Instance*>(entity);
        out.BeginObject(SaveGameReader::TAG_ENTITY, entity->GetClass()->GetName(), instance);
        entity->Serialize(out);
        out.EndObject();
    }
    // Their AI objects with the handlers.
    SaveGameAIBlocks::Write(out, entities);
    WriteWorldThreads(out, m_actionWorld);
    WriteCustomObjects(out, &m_worldObjects);
    for (CustomSerializable* object : CustomSerializable::GetLive()) {
        const qlr::Class* cls = object->GetClass();
        out.BeginObject(SaveGameReader::TAG_SERIALIZABLE, cls ? cls->GetName() : nullptr, object);
        object->Serialize(out);
        out.EndObject();
    }
    SaveObjectives::Write(out, m_objectives);
    // The experts the island's globals hold.
    SaveGame::WriteGlobalExperts(out, m_actionWorld->GetScriptModule());
    // The units' plans, under "AIGL" by class name.
    SavedPlans::Write(out, m_actionWorld);
    const bool closed = out.Close();
    m_saveEntityIds.clear();
    return closed;
}

void CGame::Serialize(qlr::SerializeOutputAdapter& out)
{
    if (qlr::Instance* campaign = GetCampaign()) {
        g_beforeSave.Raise(campaign);
        out.BeginObject(SaveGameReader::TAG_CAMPAIGN, nullptr, campaign);
        campaign->Serialize(out);
        out.EndObject();
        Framework* framework = GetFramework();
        WriteCustomObjects(out, framework ? framework->GetCampaignCustomObjects() : nullptr);
    }
    out.WriteUInt8(static_cast<qlr::uchar>(m_netMode));
    const bool world = m_actionWorld != nullptr;
    out.WriteBool(world);
    out.WriteBool(m_newGamePending);
    out.WriteUInt8(static_cast<qlr::uchar>(m_controlledPlayer ? m_controlledPlayer->GetIndex() : 0xFF));
    out.WriteUInt32(static_cast<qlr::uint>(m_spawnLayer));
    out.WriteFloat(m_gameTime);
    out.WriteFloat(m_missionTime);
    out.WriteFloat(m_dayTime);
    for (float value : m_campaignClock)
        out.WriteFloat(value);
    for (IslandModel* island : m_islands) {
        out.BeginObject(SaveGameReader::TAG_ISLAND, island->GetTemplateName().c_str(), island);
        int owner = 255;
        for (unsigned i = 0; i < m_playerCount; ++i)
            if (island->GetOwner() == m_players[i])
                owner = static_cast<int>(i);
        island->Write(out, owner);
        out.EndObject();
    }
    for (unsigned i = 0; i < m_playerCount; ++i) {
        out.BeginObject(SaveGameReader::TAG_PLAYER, m_players[i]->GetName().c_str(), m_players[i]);
        m_players[i]->Write(out);
        out.EndObject();
    }
    const EnvironmentManager* environment = GetEnvironmentManager();
    SaveGameBlocks::WriteEnvironment(out, environment ? environment->GetSavedState() : EnvironmentManager::SavedState{});
    m_islandImportance->Write(out);
    m_persistent->Write(out);
    std::vector<std::pair<int, int>> links;
    for (size_t i = 0; i < m_islands.size(); ++i)
        for (IslandModel* other : m_islands[i]->GetNeighbors(false)) {
            const auto j = std::find(m_islands.begin(), m_islands.end(), other) - m_islands.begin();
            if (static_cast<size_t>(j) > i && static_cast<size_t>(j) < m_islands.size())
                links.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    out.WriteUInt32(static_cast<qlr::uint>(links.size()));
    for (const auto& [a, b] : links) {
        out.WriteUInt32(static_cast<qlr::uint>(a));
        out.WriteUInt32(static_cast<qlr::uint>(b));
    }
    if (world)
        SaveGame::WriteGlobals(out, m_actionWorld->GetScriptModule());
    SaveGameBlocks::WriteTimeWarp(out, m_timeWarp ? m_timeWarp->GetSavedState() : TimeWarpController::SavedState{});
    const auto selected = std::find(m_islands.begin(), m_islands.end(), m_selectedIsland);
    out.WriteUInt32(m_selectedIsland && selected != m_islands.end()
                        ? static_cast<qlr::uint>(selected - m_islands.begin())
                        : NO_ISLAND);
    for (bool enabled : {m_savesEnabled, m_equipScreenEnabled, m_repairScreenEnabled, m_statsScreenEnabled,
                         m_islandPropertiesTabEnabled})
        out.WriteBool(enabled);
    out.WriteInt32(static_cast<int>(m_nextUniqueId));
    out.WriteBool(m_indoor);
    out.WriteUInt32(0); // the strategy log's entries
}

void CGame::Serialize(qlr::SerializeInputAdapter& in)
{
    m_netMode = in.ReadUInt8();
    const bool world = in.ReadBool();
    m_newGamePending = in.ReadBool();
    const int controlled = in.ReadUInt8();
    m_spawnLayer = static_cast<int>(in.ReadUInt32());
    m_gameTime = in.ReadFloat();
    m_missionTime = in.ReadFloat();
    m_dayTime = in.ReadFloat();
    for (float& value : m_campaignClock)
        value = in.ReadFloat();
    if (controlled < static_cast<int>(m_playerCount))
        SetControlledPlayer(controlled);
    EnvironmentManager::SavedState environmentState;
    if (!SaveGameBlocks::ReadEnvironment(in, environmentState)) {
        in.SetReadError();
        return;
    }
    if (EnvironmentManager* environment = GetEnvironmentManager())
        environment->RestoreSavedState(environmentState);
    // A table that does not fit the game's islands and players is refused
    // whole, and the rest cannot be read.
    if (!m_islandImportance->Read(in, m_islands.size(), std::vector<VHPlayer*>(m_players, m_players + m_playerCount)))
        in.SetReadError();
    if (!m_persistent->Read(in))
        in.SetReadError();
    const qlr::uint links = in.ReadUInt32();
    if (!SaveGameBlocks::Fits(in, links, 10)) {
        in.SetReadError();
        return;
    }
    std::vector<std::pair<int, int>> pairs;
    for (qlr::uint i = 0; i < links && !in.HasReadError(); ++i) {
        const auto a = static_cast<int>(in.ReadUInt32());
        const auto b = static_cast<int>(in.ReadUInt32());
        pairs.emplace_back(a, b);
    }
    for (const auto& [a, b] : pairs)
        CreateIslandLinkByIndex(a, b);
    if (world && !SaveGame::ReadGlobals(in, m_actionWorld ? m_actionWorld->GetScriptModule() : nullptr))
        in.SetReadError();
    TimeWarpController::SavedState timeWarpState;
    if (!SaveGameBlocks::ReadTimeWarp(in, timeWarpState))
        return;
    if (m_timeWarp)
        m_timeWarp->RestoreSavedState(timeWarpState);
    const qlr::uint selected = in.ReadUInt32();
    if (selected != NO_ISLAND)
        m_selectedIsland = GetIsland(static_cast<int>(selected));
    for (bool* enabled : {&m_savesEnabled, &m_equipScreenEnabled, &m_repairScreenEnabled, &m_statsScreenEnabled,
                          &m_islandPropertiesTabEnabled})
        *enabled = in.ReadBool();
    m_nextUniqueId = static_cast<unsigned>(in.ReadInt32());
    m_indoor = in.ReadBool();
    if (in.ReadUInt32() != 0)
        in.SetReadError();
}

// ---------------------------------------------------------------------------
// Loading.

bool CGame::LoadGame(const char* name)
{
    const std::string path = std::string("$saves:") + (name ? name : "") + ".save";
    qlr::FileSystem* fs = qlr::GetFileSystem();
    qlr::MemoryBuffer buffer(1024);
    // The job keeps the file system's error of its own thread.
    int readError = 0;
    SaveStepJob read(
        [&] {
            const bool loaded = fs->LoadContent(qlr::ContentType(1), path.c_str(), buffer);
            readError = loaded ? 0 : fs->GetLastError();
            return loaded;
        },
        5);
    if (!fs || !name || !*name || !RunBusyJob(read, this)) {
        // A file that is not there cannot be opened; one that is there and
        // does not read cannot be loaded.
        const bool present = fs && name && *name && fs->FileExists(path.c_str()) && readError != 1;
        ReportLoadFailure(1, present ? "#system_load_cannotload" : "#system_load_cannotopen");
        return false;
    }
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    // The save's string table goes into a pool of the load's own, sized
    // from the table and freed with the load: whatever is kept of a string
    // read is copied, so loads never grow the engine's pool.
    const std::unique_ptr<qlr::StaticBuffer> ownPool(
        qlr::CreateStaticBuffer(qlr::SerializeStringPoolSize(buffer.GetData(), buffer.GetSize()), 0));
    qlr::StaticBuffer* pool = ownPool.get();
    if (!pool) {
        ReportLoadFailure(1, "#system_load_cannotload");
        return false;
    }
    SaveGameReader reader(*this, &stream, pool);
    SaveInfo header;
    if (!reader.IsValid() || !header.Read(reader)) {
        ReportLoadFailure(1, "#system_load_cannotload");
        return false;
    }
    const qlr::uint picture = reader.ReadUInt32();
    if (!SaveGameBlocks::Fits(reader, picture, 1)) {
        ReportLoadFailure(1, "#system_load_cannotload");
        return false;
    }
    reader.Seek(static_cast<int>(picture));

    SaveVersion version;
    const char* text = reader.ReadString();
    if (!text || !SetSaveVersion(text, version)) {
        ReportLoadFailure(1, "#system_load_versioninvalid");
        return false;
    }
    text = reader.ReadString();
    if (!text || strcasecmp(text, ModName()) != 0) {
        ReportLoadFailure(1, "#system_load_mod");
        return false;
    }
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
    if (refusal) {
        ReportLoadFailure(1, refusal);
        return false;
    }

    // The leading values, all read before the session changes.
    std::string world;
    if (reader.ReadUInt8() == 1) {
        const char* file = reader.ReadString();
        world = file ? file : "";
    }
    const int controlMode = static_cast<int>(reader.ReadUInt32());
    const bool actionShown = reader.ReadBool();
    const qlr::uint resources = reader.ReadUInt32();
    for (qlr::uint i = 0; i < resources && SaveGameBlocks::Fits(reader, 1, 5) && !reader.HasReadError(); ++i)
        reader.ReadString();
    // The running cutscenes are read now and started once the world is up.
    bool cutscenesRead = true;
    if (m_cutscenes)
        cutscenesRead = m_cutscenes->ReadPendingRecords(reader);
    else
        cutscenesRead = reader.ReadUInt32() == 0;
    const bool commandBarOpen = reader.ReadBool();
    const unsigned commandBarState = reader.ReadUInt32();
    const int menu = reader.ReadInt32();
    MusicPlayer::SavedState musicState;
    if (!SaveGameBlocks::ReadMusic(reader, musicState))
        reader.SetReadError();
    const bool hasWorld = reader.ReadBool();
    std::vector<unsigned> ids;
    if (hasWorld) {
        const qlr::uint count = reader.ReadUInt32();
        if (!SaveGameBlocks::Fits(reader, count, 5))
            reader.SetReadError();
        for (qlr::uint i = 0; i < count && !reader.HasReadError(); ++i)
            ids.push_back(reader.ReadUInt32());
    }
    const qlr::uint pendingUnits = reader.ReadUInt32();
    const int island = FindIslandIndexByTemplate(reader.GetDescription());
    if (reader.HasReadError() || !cutscenesRead || pendingUnits != 0 || resources > 0x100000) {
        ReportLoadFailure(1, "#system_load_cannotload");
        return false;
    }
    if (island < 0) {
        ReportLoadFailure(1, "#system_load_invalidisland");
        return false;
    }
    // The objectives, read whole before the session changes.
    SaveObjectives objectives;
    if (!objectives.Read(buffer, pool, ObjectiveClass::Find(qlr::g_pScript))) {
        ReportLoadFailure(1, "#system_load_cannotload");
        return false;
    }

    ClearAutoSave();
    m_loadingGame = true;
    if (MusicPlayer* music = GetMusicPlayer())
        music->RestoreSavedState(musicState);
    if (!world.empty())
        m_requestedWorld = world;
    m_controlMode = controlMode;
    m_saveEntityIds.clear();
    for (unsigned id : ids)
        m_saveEntityIds[id] = nullptr;
    SetCurrentIsland(GetIsland(island));
    // The island's world comes up in restore mode: none of its start
    // events run.
    if (!LoadAndActivateWorld(island, LoadRestore)) {
        ReportLoadFailure(1, "#system_load_failed");
        return false;
    }
    MakeActionWorldCurrent();
    reader.UseIslandScripts();
    ClearObjectives();
    objectives.MoveInto(m_objectives);
    reader.SetObjectives(&objectives);
    // The campaign's instance is read from the save as it was: what it
    // holds now is destroyed first.
    if (qlr::Instance* campaign = GetCampaign()) {
        qlr::ScriptModule* module = SaveGameReader::GameModule();
        qlr::ScriptContext* context = module ? module->GetContext() : nullptr;
        if (context && campaign->GetClass()) {
            context->CallDestructors(campaign->GetClass(), campaign);
            context->ZeroInstance(campaign->GetClass(), campaign);
        }
    }
    reader.CreateAllObjects();
    reader.RestoreAllObjects();
    reader.AttachPlans();
    reader.FinishAIObjects();
    if (reader.HasReadError())
        qlr::LogSeamF(3, "The save '%s' read with errors", path.c_str());
    AIManager* ai = GetAIManager();
    if (ai) {
        qlr::BeginTimeMeasure();
        SaveStepJob meshes(
            [&] {
                ai->BuildPathMeshes(m_actionWorld);
                return true;
            },
            0);
        RunBusyJob(meshes, nullptr);
        qlr::EndTimeMeasure("CGame::GameActionActivate - InitAI");
    }
    // The strategic map is set up again over the restored islands.
    SetCurrentIsland(GetIsland(island));
    ReleaseIslandMaps();
    InitIslandMaps();
    SetScriptVariable("CurrentWorld", m_actionWorld->GetWorldEntity());
    SetScriptVariable("Script", m_actionWorld->GetScriptModule());
    if (qlr::Instance* campaign = GetCampaign())
        g_afterLoad.Raise(campaign);
    if (ai && !IsClient())
        ai->LoadGameDataFromWorld(m_actionWorld);
    // The tracked entities that are neither disabled nor deactivated come
    // to life while the load still runs: a unit that belongs to a carrier
    // goes back into its bay slot on its side's carrier and only sets its
    // AI up again; the others are activated, an AI object the save
    // restored set up again first (its record holds the object's state, not
    // the parts the set-up builds).
    const std::vector<game::GameEntity*> tracked = m_trackedEntities;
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
            if (!interactive->CreateAI(IsClient()) && interactive->GetAI() == restored)
                restored->SetHealth(health);
        }
        // Activated, its flags as its record gave them: the complex state
        // the record holds is the entity's own.
        if (!interactive || !interactive->IsCarrierUnit())
            entity->Activate();
    }
    RunPostLoadFixups();
    // The view the game was saved in; the players' start units, which
    // spawn nothing while a save loads.
    if (actionShown)
        FinishSwitchToAction(m_controlledPlayer && m_controlledPlayer->GetCurrentUnit());
    else
        FinishSwitchToMap();
    for (unsigned i = 0; i < m_playerCount; ++i)
        m_players[i]->SpawnStartUnits();
    // The interface as it was: the command bar's button, and the menu
    // shown, or else the command bar open.
    if (UIManager* ui = GetUIManager()) {
        if (commandBarOpen)
            ui->SelectCommandBarButton(commandBarState);
        if (menu != -1)
            ui->ShowMenuOfKind(menu);
        else if (commandBarOpen)
            ui->OpenCommandBar();
    }
    if (m_cutscenes)
        m_cutscenes->RestorePendingRecords();
    ClearGameOver();
    MarkStrategyDirty();
    if (ai)
        ai->AfterRestore();
    // What the activation leaves to a save's end: the current island's
    // owner for the environment, the players' island links.
    if (EnvironmentManager* environment = GetEnvironmentManager())
        environment->UpdateIslandOwner();
    for (unsigned i = 0; i < m_playerCount; ++i)
        m_players[i]->RefreshIslandLinks();
    m_saveEntityIds.clear();
    m_loadingGame = false;
    if (!m_saveCheck.empty()) {
        const bool same = DescribeSavedContent() == m_saveCheck;
        qlr::LogSeamF(0, "Save check %s: game content %s, %zu tracked entities before, %zu after", name,
                      same ? "matches" : "differs", m_saveCheckTracked, m_trackedEntities.size());
        if (!same)
            qlr::LogSeamF(3, "Saved: %s; loaded: %s", m_saveCheck.c_str(), DescribeSavedContent().c_str());
        m_saveCheck.clear();
    }
    return true;
}

std::string CGame::DescribeSavedContent() const
{
    std::string text;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "island %s, control %d, controlled %d, layer %d, time %.3f/%.3f/%.3f, next %u;",
                  GetSaveIslandName(), m_controlMode, m_controlledPlayer ? int(m_controlledPlayer->GetIndex()) : -1,
                  m_spawnLayer, m_gameTime, m_missionTime, m_dayTime, m_nextUniqueId);
    text += buffer;
    for (unsigned i = 0; i < m_playerCount; ++i)
        text += " " + m_players[i]->GetName();
    for (size_t i = 0; i < m_islands.size(); ++i)
        for (IslandModel* other : m_islands[i]->GetNeighbors(false))
            text += " " + m_islands[i]->GetTemplateName() + "-" + other->GetTemplateName();
    std::snprintf(buffer, sizeof buffer, "; selected %s, stored %zu, flags %d%d%d%d%d, indoor %d",
                  m_selectedIsland ? m_selectedIsland->GetTemplateName().c_str() : "none",
                  m_persistent->GetRecordCount(), m_savesEnabled, m_equipScreenEnabled, m_repairScreenEnabled,
                  m_statsScreenEnabled, m_islandPropertiesTabEnabled, m_indoor);
    return text + buffer;
}

void CGame::RunSaveCheck()
{
    SaveManager* saves = GetSaveManager();
    CGameManager* manager = GetGameManager();
    if (!saves || !manager)
        return;
    const std::string content = DescribeSavedContent();
    if (!saves->SaveDebug("run_check")) {
        qlr::LogSeamF(3, "Save check run_check: the save was not written");
        return;
    }
    m_saveCheck = content;
    m_saveCheckTracked = m_trackedEntities.size();
    manager->LoadGame("run_check");
}
