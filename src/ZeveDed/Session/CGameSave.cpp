// The game object's saved content: its own block of a save file (the
// campaign, the session's values, islands, players and tables) written and
// read back, the one-line description the save check compares, and the
// session's save face, whose flow the session's saves carry.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Session/SaveGame.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/VHCampaign.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_serializepool.h"
#include "world/qlr_baseworld.h"

namespace {

constexpr qlr::uint NO_ISLAND = 0xFFFFFFFFu;

ScriptEvent g_beforeSave("OnBeforeSave");

} // namespace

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

bool CGame::Save(SaveInfo& record)
{
    return m_subsystems.saves.Save(record);
}

bool CGame::LoadGame(const char* name)
{
    const bool loaded = m_subsystems.saves.LoadGame(name);
    m_subsystems.match.NoteLoad(name, loaded, loaded && m_subsystems.saves.LastLoadReadWithErrors());
    return loaded;
}

void CGame::RunSaveCheck()
{
    m_subsystems.saves.RunSaveCheck();
}

bool CGame::StepSaveCheck()
{
    return m_subsystems.saves.StepSaveCheck();
}

void CGame::Serialize(qlr::SerializeOutputAdapter& out)
{
    if (qlr::Instance* campaign = GetCampaign()) {
        g_beforeSave.Raise(campaign);
        out.BeginObject(SaveGameReader::TAG_CAMPAIGN, nullptr, campaign);
        campaign->Serialize(out);
        out.EndObject();
        SessionSaves::WriteCampaignObjects(out, dynamic_cast<const VHCampaign*>(campaign));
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
    m_subsystems.messageLog.Write(out);
    m_subsystems.cameras.WriteStrategyCamera(out);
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
    if (!m_subsystems.messageLog.Read(in)) {
        in.SetReadError();
        return;
    }
    m_subsystems.cameras.ReadStrategyCamera(in);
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
    for (unsigned i = 0; i < m_playerCount; ++i)
        text += "; records of " + m_players[i]->GetName() + ": " + m_players[i]->DescribeUnitList();
    for (size_t i = 0; i < m_islands.size(); ++i)
        for (IslandModel* other : m_islands[i]->GetNeighbors(false))
            text += " " + m_islands[i]->GetTemplateName() + "-" + other->GetTemplateName();
    std::snprintf(buffer, sizeof buffer, "; selected %s, stored %zu, flags %d%d%d%d%d, indoor %d",
                  m_selectedIsland ? m_selectedIsland->GetTemplateName().c_str() : "none",
                  m_persistent->GetRecordCount(), m_savesEnabled, m_equipScreenEnabled, m_repairScreenEnabled,
                  m_statsScreenEnabled, m_islandPropertiesTabEnabled, m_indoor);
    return text + buffer;
}
