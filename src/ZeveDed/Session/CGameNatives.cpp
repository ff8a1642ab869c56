// The script natives of the game object: the switches, the day and time
// warp, the control modes, the session's world files and requests, the
// islands, fades, music, game over and the network and view questions, the
// persistent values, the data-template questions, the question boxes and the
// strategic advisor panel.
#include <algorithm>
#include <string>
#include <cstdio>

#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Core/LoggableText.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Cutscene/CutsceneDirector.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/DialogPlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/StrategicAdvisorPanel.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "datalib/DataTemplateStore.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptcontext.h"
#include "core/qlr_logseam.h"
#include "common/qlr_strings.h"
#include "shell/qlr_engine.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "world/qlr_baseworld.h"

void CGame::LinkNatives(qlr::ScriptModule* module)
{
    if (!module)
        return;
    const char* cls = "CGame";
    module->LinkMethod(cls, "EnableSaves", &CGame::EnableSaves);
    module->LinkMethod(cls, "EnableEquipScreen", &CGame::EnableEquipScreen);
    module->LinkMethod(cls, "EnableRepairScreen", &CGame::EnableRepairScreen);
    module->LinkMethod(cls, "EnableStatsScreen", &CGame::EnableStatsScreen);
    module->LinkMethod(cls, "EnableIslandPropertiesTab", &CGame::EnableIslandPropertiesTab);
    module->LinkMethod(cls, "SwitchToActionView", &CGame::SwitchToActionView);
    module->LinkMethod(cls, "ShowMap", &CGame::ShowMap);
    module->LinkMethod(cls, "ShowAction", &CGame::ShowAction);
    module->LinkMethod(cls, "SetDayTime", &CGame::SetDayTime);
    module->LinkMethod(cls, "GetDayTime", &CGame::GetDayFraction);
    module->LinkMethod(cls, "GetCampaignTime", &CGame::GetCampaignTime);
    module->LinkMethod(cls, "GetCampaignDays", &CGame::GetCampaignDays);
    module->LinkMethod(cls, "IsGameOver", &CGame::IsGameOver);
    module->LinkMethod(cls, "GetTimeWarp", &CGame::GetGameSpeed);
    module->LinkMethod(cls, "IsTimeWarp", &CGame::IsTimeWarp);
    module->LinkMethod(cls, "TimeWarp", &CGame::StartTimeWarp);
    module->LinkMethod(cls, "CreateObjective", &CGame::CreateObjective);
    module->LinkMethod(cls, "ControlModeFull", &CGame::SetControlModeFull);
    module->LinkMethod(cls, "ControlModeCharacter", &CGame::SetControlModeCharacter);
    module->LinkMethod(cls, "ControlModeRizir", &CGame::SetControlModeRizir);
    module->LinkMethod(cls, "ControlModeRoridu", &CGame::SetControlModeRoridu);
    module->LinkMethod(cls, "SetWorldNameMenu", &CGame::SetMenuWorldFile);
    module->LinkMethod(cls, "SetWorldNameMap", &CGame::SetStrategyWorldFile);
    module->LinkMethod(cls, "SetWorldBridge", &CGame::SetBridgeWorldFile);
    module->LinkMethod(cls, "CanExecuteThread", &CGame::CanExecuteThread);
    module->LinkMethod(cls, "GetNumEnabledIslands", &CGame::GetNumEnabledIslands);
    module->LinkMethod(cls, "ForceStandaloneIsland", &CGame::ForceStandaloneIslandByScript);
    module->LinkMethod(cls, "LoadCutScene", &CGame::LoadCutScene);
    module->LinkMethod(cls, "LoadCustomWorld", &CGame::LoadCustomWorldByScript);
    module->LinkMethod(cls, "LoadIslandWorld", &CGame::LoadIslandWorld);
    module->LinkMethod(cls, "FadeIn", &CGame::FadeIn);
    module->LinkMethod(cls, "FadeOut", &CGame::FadeOut);
    module->LinkMethod(cls, "PlayMusic", &CGame::PlayMusic);
    module->LinkMethod(cls, "StopMusic", &CGame::StopMusic);
    module->LinkMethod(cls, "IsAnyMusicPlaying", &CGame::IsAnyMusicPlaying);
    module->LinkMethod(cls, "OnGameOver", &CGame::OnGameOver);
    module->LinkMethod(cls, "IsClient", &CGame::IsClient);
    module->LinkMethod(cls, "IsServer", &CGame::IsServer);
    module->LinkMethod(cls, "HasNetHost", &CGame::HasNetHost);
    module->LinkMethod(cls, "IsMapShown", &CGame::IsMapShown);
    module->LinkMethod(cls, "IsActionShown", &CGame::IsActionShown);
    module->LinkMethod(cls, "IsLoadingGame", &CGame::IsLoadingGame);
    module->LinkMethod(cls, "AutoSave", &CGame::AutoSave);
    module->LinkMethod(cls, "AddMessage", &CGame::AddMessage);
    module->LinkMethod(cls, "ShowHint", &CGame::ShowHint);
    module->LinkMethod(cls, "GetEnemyDamageMultiplier", &CGame::GetEnemyDamageMultiplier);
    module->LinkMethod(cls, "GetPlayerDamageMultiplier", &CGame::GetPlayerDamageMultiplier);
    module->LinkMethod(cls, "GetSpawnLayer", &CGame::GetSpawnLayer);
    module->LinkMethod(cls, "SetSpawnLayer", &CGame::SetSpawnLayer);
    module->LinkMethod(cls, "CreateCampaignMenu", &CGame::CreateCampaignMenu);
    module->LinkMethod(cls, "RemoveCampaignMenu", &CGame::RemoveCampaignMenu);
    module->LinkMethod(cls, "AddDesignerMenu", &CGame::AddDesignerMenu);
    module->LinkMethod(cls, "AddDesignerCheat", &CGame::AddDesignerCheat);
    module->LinkMethod(cls, "IsDesignerCheat", &CGame::IsDesignerCheat);
    module->LinkMethod(cls, "SetMenuWeather", &CGame::SetMenuWeather);
    module->LinkMethod(cls, "CheckIndoorState", &CGame::CheckIndoorState);
    module->LinkMethod(cls, "GetPlayer", &CGame::GetPlayerObject);
    module->LinkMethod(cls, "SetControlledPlayer", &CGame::SetControlledPlayerByScript);
    module->LinkMethod(cls, "CreateNewPlayer", &CGame::CreateNewPlayerObject);
    module->LinkMethod(cls, "GetCurrentUnit", &CGame::GetCurrentUnit);
    module->LinkMethod(cls, "GetCurrentCoordinates", &CGame::GetCurrentCoordinates);
    module->LinkMethod(cls, "GetCurrentCamera", &CGame::GetCurrentCamera);
    module->LinkMethod(cls, "GetIsland", &CGame::GetIslandObject);
    module->LinkMethod(cls, "FindIslandByName", &CGame::FindIslandObjectByName);
    module->LinkMethod(cls, "FindCutsceneByName", &CGame::FindCutsceneByName);
    module->LinkMethod(cls, "GetSpawnPoint", &CGame::GetSpawnPoint);
    module->LinkMethod(cls, "GetSpawnPointCount", &CGame::GetSpawnPointCount);
    module->LinkMethod(cls, "HasDirectControl", &CGame::HasDirectControl);
    module->LinkMethod(cls, "JoypadPreferred", &CGame::JoypadPreferred);
    module->LinkMethod(cls, "CenterMapTo", &CGame::CenterMapTo);
    module->LinkMethod(cls, "CenterMap", &CGame::CenterMap);
    module->LinkMethod(cls, "ChooseZoomLevel", &CGame::ChooseZoomLevel);
    module->LinkMethod(cls, "ShowPoI", &CGame::ShowPoI);
    module->LinkMethod(cls, "HintIsVisible", &CGame::HintIsVisible);
    module->LinkMethod(cls, "HideHint", &CGame::HideHint);
    module->LinkMethod(cls, "ShowBlackScreen", &CGame::ShowBlackScreen);
    module->LinkMethod(cls, "ForceScoreBoard", &CGame::ForceScoreBoard);
    module->LinkMethod(cls, "IsMusicPlaying", &CGame::IsMusicPlaying);
    module->LinkMethod(cls, "DialogIsPlaying", &CGame::DialogIsPlaying);
    module->LinkMethod(cls, "StopDialog", &CGame::StopDialog);
    module->LinkMethod(cls, "IsCutscenePlaying", &CGame::IsCutscenePlaying);
    module->LinkMethod(cls, "IsCarrierCutscenePlaying", &CGame::IsCarrierCutscenePlaying);
    module->LinkMethod(cls, "InCutscene", &CGame::InCutscene);
    module->LinkMethod(cls, "PlayCarrierCutscene", &CGame::PlayCarrierCutscene);
    module->LinkMethod(cls, "PlayCutsceneOnPos", &CGame::PlayCutsceneOnPos);
    module->LinkMethod(cls, "StopCutscene", &CGame::StopCutscene);
    module->LinkMethod(cls, "SavePersistentInt", &CGame::SavePersistentInt);
    module->LinkMethod(cls, "SavePersistentFloat", &CGame::SavePersistentFloat);
    module->LinkMethod(cls, "SavePersistentBool", &CGame::SavePersistentBool);
    module->LinkMethod(cls, "LoadPersistentInt", &CGame::LoadPersistentInt);
    module->LinkMethod(cls, "LoadPersistentFloat", &CGame::LoadPersistentFloat);
    module->LinkMethod(cls, "LoadPersistentBool", &CGame::LoadPersistentBool);
    module->LinkMethod(cls, "GetEntitySortForItem", &CGame::GetEntitySortForItem);
    module->LinkMethod(cls, "ShowDialog", &CGame::ShowDialog);
    module->LinkMethod(cls, "ShowMessageBox", &CGame::ShowMessageBox);
    module->LinkMethod(cls, "GetCommandCenter", &CGame::GetCommandCenter);
    module->LinkMethod(cls, "GetMainSlotBuilding", &CGame::GetMainSlotBuilding);
    module->LinkMethod(cls, "EnableIslandsOnMap", &CGame::EnableIslandsOnMap);
    module->LinkMethod(cls, "SD_BeginMilitarySolutions", &CGame::SD_BeginMilitarySolutions);
    module->LinkMethod(cls, "SD_BeginMilitaryNeeds", &CGame::SD_BeginMilitaryNeeds);
    module->LinkMethod(cls, "SD_BeginEmpireSolutions", &CGame::SD_BeginEmpireSolutions);
    module->LinkMethod(cls, "SD_BeginEmpireNeeds", &CGame::SD_BeginEmpireNeeds);
    module->LinkMethod(cls, "SD_AddMilitarySolution", &CGame::SD_AddMilitarySolution);
    module->LinkMethod(cls, "SD_AddMilitaryNeed", &CGame::SD_AddMilitaryNeed);
    module->LinkMethod(cls, "SD_AddEmpireSolution", &CGame::SD_AddEmpireSolution);
    module->LinkMethod(cls, "SD_AddEmpireNeed", &CGame::SD_AddEmpireNeed);
    module->LinkMethod(cls, "SD_SetMilitaryFinalSolution", &CGame::SD_SetMilitaryFinalSolution);
    module->LinkMethod(cls, "SD_SetEmpireFinalSolution", &CGame::SD_SetEmpireFinalSolution);
    module->LinkMethod(cls, "SD_SetBestTarget", &CGame::SD_SetBestTarget);
    module->LinkMethod(cls, "SD_SetAvoidCarrier", &CGame::SD_SetAvoidCarrier);
    module->LinkMethod(cls, "AddOverseer", &CGame::AddOverseer);
    module->LinkMethod(cls, "RemoveOverseer", &CGame::RemoveOverseer);
    module->LinkMethod(cls, "GetIslandImportance", &CGame::GetIslandImportance);
    module->LinkMethod(cls, "GetIslandImportanceEx", &CGame::GetIslandImportanceEx);
    module->LinkMethod(cls, "GetBestIslandType", &CGame::GetBestIslandType);
    module->LinkMethod(cls, "GetIslandCapImportance", &CGame::GetIslandCapImportance);
    module->LinkMethod(cls, "GetBestStockpile", &CGame::GetBestStockpile);
    module->LinkMethod(cls, "GetMostImportantIslandToChange", &CGame::GetMostImportantIslandToChange);
    module->LinkMethod(cls, "GetMinPathBetweenIslands", &CGame::GetMinPathBetweenIslands);
    module->LinkMethod(cls, "AddTactic", &CGame::AddTacticByScript);
    module->LinkMethod(cls, "Action2Strategy", &CGame::Action2Strategy);
    module->LinkMethod(cls, "Strategy2Action", &CGame::Strategy2Action);
    module->LinkMethod(cls, "GetNumIslands", &CGame::GetNumIslands);
    module->LinkMethod(cls, "GetCurrentIsland", &CGame::GetCurrentIslandObject);
    module->LinkMethod(cls, "SendCarrierToPosition", &CGame::SendCarrierToPosition);
    module->LinkMethod(cls, "SendCarrierToIsland", &CGame::SendCarrierToIsland);
    module->LinkMethod(cls, "ShowMainMenu", &CGame::ShowMainMenu);
    module->LinkMethod(cls, "HideMainMenu", &CGame::HideMainMenu);
    module->LinkMethod(cls, "ShowHintEx", &CGame::ShowHintEx);
    module->LinkMethod(cls, "SetBalloonTipText", &CGame::SetBalloonTipText);
    module->LinkMethod(cls, "PlayDialog", &CGame::PlayDialog);
    module->LinkMethod(cls, "GetControlledPlayer", &CGame::GetControlledPlayerObject);
    module->LinkMethod(cls, "ArticleName", &CGame::ArticleName);
    module->LinkMethod(cls, "SpawnLayerName", &CGame::SpawnLayerName);
    module->LinkMethod(cls, "ArticlePrice", &CGame::ArticlePrice);
    module->LinkMethod(cls, "GetWeaponPower", &CGame::GetWeaponPower);
    module->LinkMethod(cls, "ClearIslandLinks", &CGame::ClearIslandLinks);
    module->LinkMethod(cls, "CreateIslandLink", &CGame::CreateIslandLink);
    module->LinkMethod(cls, "AddMPMode", &CGame::AddMPMode);
    module->LinkMethod(cls, "AddMPArena", &CGame::AddMPArena);
    module->LinkMethod(cls, "PlayGameSound", &CGame::PlayGameSound);
    module->LinkMethod(cls, "PlaySound", &CGame::PlaySound);
    module->LinkMethod(cls, "CheckCarrierPosition", &CGame::CheckCarrierPosition);
}

bool CGame::HasDirectControl() const
{
    const StrategicView* bars = GetScreenInterface();
    return m_controlledPlayer && m_controlledPlayer->GetCarrier() && m_actionShown && bars && !bars->IsCommandBarOpen();
}

bool CGame::JoypadPreferred() const
{
    const UIManager* ui = GetUIManager();
    const InputManager* input = GetInputManager();
    return ui && ui->PrefersJoypad() && input && input->IsJoypadInUse();
}

void CGame::CenterMapTo(qlr::Entity* entity)
{
    if (entity)
        CenterMap(entity->IGetTranslation());
}

void CGame::CenterMap(const qlr::Vector3& point)
{
    if (game::StrategyCamera* camera = GetStrategyCamera())
        camera->CenterOn(point);
}

int CGame::ChooseZoomLevel(int level)
{
    m_zoomChosen = true;
    game::StrategyCamera* camera = GetStrategyCamera();
    if (!camera)
        return 0;
    // A level the camera does not have leaves it where it is.
    camera->SetLevel(level);
    return camera->GetCurrentLevel();
}

void CGame::ShowPoI(bool show)
{
    if (m_hud)
        m_hud->ShowPointsOfInterest(show);
}

bool CGame::HintIsVisible(int id) const
{
    const Hud* hud = GetScreenHud();
    return hud && hud->IsHintVisible(id);
}

void CGame::HideHint()
{
    if (Hud* hud = GetScreenHud())
        hud->HideHint();
}

void CGame::ShowBlackScreen(int kind)
{
    if (Hud* hud = GetScreenHud())
        hud->ShowBlackScreen(kind);
}

void CGame::ForceScoreBoard(bool on)
{
    if (Hud* hud = GetScreenHud())
        hud->ForceScoreBoard(on);
}

bool CGame::IsMusicPlaying(const char* name) const
{
    const MusicPlayer* music = GetMusicPlayer();
    return music && name && music->IsPlaying(name);
}

bool CGame::IsCutscenePlaying(int id) const
{
    if (id == 0 || !m_cutscenes)
        return false;
    return (m_cutscenes->HasCurrent() && m_cutscenes->GetCurrentPlayId() == id) || m_cutscenes->IsPlayingId(id);
}

bool CGame::IsCarrierCutscenePlaying(int id) const
{
    if (!m_cutscenes || !m_cutscenes->HasCurrent() || !m_bridgeWorld || m_cutscenes->GetCurrentWorld() != m_bridgeWorld)
        return false;
    return id == -1 || id == m_cutscenes->GetCurrentPlayId();
}

bool CGame::InCutscene() const
{
    return m_cutscenes && m_cutscenes->HasCurrent() && !m_cutscenes->IsCurrentFinished();
}

Hud* CGame::GetScreenHud() const
{
    return GetUIManager() ? m_hud.get() : nullptr;
}

StrategicView* CGame::GetScreenInterface() const
{
    return GetUIManager() ? m_strategicView.get() : nullptr;
}

DialogPlayer* CGame::GetDialogPlayer() const
{
    CutsceneDirector* director = CutsceneDirector::Get();
    return director ? director->GetDialogPlayer() : nullptr;
}

bool CGame::DialogIsPlaying(int id) const
{
    const UIManager* ui = GetUIManager();
    const DialogPlayer* dialogs = ui ? ui->GetDialogPlayer() : nullptr;
    return dialogs && dialogs->IsDialogPlaying(id);
}

void CGame::StopDialog(int id)
{
    const UIManager* ui = GetUIManager();
    if (DialogPlayer* dialogs = ui ? ui->GetDialogPlayer() : nullptr; dialogs && dialogs->IsDialogPlaying(id))
        dialogs->StopDialog(id);
}

qlr::Entity* CGame::GetSpawnPoint(int index) const
{
    const EnvironmentManager* environment = GetEnvironmentManager();
    return environment ? environment->GetSpawnPoint(index) : nullptr;
}

int CGame::GetSpawnPointCount() const
{
    const EnvironmentManager* environment = GetEnvironmentManager();
    return environment ? environment->GetSpawnPointCount() : 0;
}

qlr::Instance* CGame::GetPlayerObject(int index) const
{
    const VHPlayer* player = index >= 0 ? GetPlayer(unsigned(index)) : nullptr;
    return player ? player->GetScriptObject() : nullptr;
}

qlr::Entity* CGame::GetCurrentUnit() const
{
    return m_controlledPlayer ? m_controlledPlayer->GetCurrentUnit() : nullptr;
}

qlr::Instance* CGame::GetControlledActor() const
{
    return GetCurrentUnit();
}

qlr::Vector3 CGame::GetCurrentCoordinates() const
{
    if (const qlr::Entity* unit = GetCurrentUnit())
        return unit->IGetTranslation();
    if (m_currentCamera)
        return m_currentCamera->IGetTranslation();
    return qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Instance* CGame::GetIslandObject(int number) const
{
    const IslandModel* island = GetIsland(number);
    return island ? island->GetEntity() : nullptr;
}

qlr::Instance* CGame::FindIslandObjectByName(const char* name) const
{
    const IslandModel* island = FindIslandByName(name);
    return island ? island->GetEntity() : nullptr;
}

qlr::Entity* CGame::FindCutsceneByName(const char* name) const
{
    if (!m_actionWorld || !name || !boundclass::CutscenePoint)
        return nullptr;
    qlr::Entity* named = m_actionWorld->FindNamedEntity(qlr::CStr(name));
    return named && named->InstanceOf(boundclass::CutscenePoint) ? named : nullptr;
}

int CGame::GetNumEnabledIslands() const
{
    int count = 0;
    for (const IslandModel* island : m_islands)
        count += island->IsEnabledInGame() ? 1 : 0;
    return count;
}

namespace {

// A script's world name stays inside the data root's worlds.
bool ConfinedWorldName(const char* what, const char* name)
{
    if (name && qlr::IsConfinedRelativeName(name))
        return true;
    const std::string shown = LoggableText(name ? name : "", 64);
    qlr::LogSeamF(3, "!!! %s(\"%s\"): the world name leaves the worlds folder", what, shown.c_str());
    return false;
}

} // namespace

void CGame::SetControlledPlayerByScript(int index)
{
    if (index < 0 || static_cast<unsigned>(index) >= m_playerCount) {
        char text[96];
        std::snprintf(text, sizeof text, "SetControlledPlayer(%d): the game has %u players", index, m_playerCount);
        if (qlr::g_pScript)
            qlr::g_pScript->Error(text);
        qlr::LogSeamF(3, "!!! %s", text);
        return;
    }
    SetControlledPlayer(index);
}

void CGame::LoadCustomWorldByScript(const char* file)
{
    if (ConfinedWorldName("LoadCustomWorld", file))
        LoadCustomWorld(file);
}

int CGame::ForceStandaloneIslandByScript(const char* world)
{
    return ConfinedWorldName("ForceStandaloneIsland", world) ? ForceStandaloneIsland(world) : -1;
}

int CGame::ForceStandaloneIsland(const char* world)
{
    const std::string name = world ? world : "";
    const size_t cut = name.find('_');
    m_instantMissionWorld = cut == std::string::npos ? name : name.substr(0, cut) + ".ent";
    m_instantMissionIsland = FindIslandIndexByWorld(m_instantMissionWorld);
    return m_instantMissionIsland;
}

void CGame::FadeOut(float duration)
{
    if (UIManager* ui = GetUIManager())
        ui->FadeOut(duration);
}

bool CGame::PlayMusic(const char* name, float fade, float time, bool loop)
{
    MusicPlayer* music = GetMusicPlayer();
    return music && music->Play(name ? name : "", fade, time, 4, loop);
}

bool CGame::StopMusic(float fade)
{
    MusicPlayer* music = GetMusicPlayer();
    if (!music)
        return false;
    music->Stop(fade);
    return true;
}

bool CGame::IsAnyMusicPlaying() const
{
    const MusicPlayer* music = GetMusicPlayer();
    return music && music->IsPlaying();
}

void CGame::AddMessage(const char* text, int category, int flags, const char* s1, const char* s2, const char* s3,
                       const char* s4)
{
    std::vector<std::string> args;
    for (const char* arg : {s1, s2, s3, s4}) {
        if (!arg || !*arg)
            break;
        args.emplace_back(arg);
    }
    Hud* hud = GetScreenHud();
    if (category != -1)
        AddLogEntry(text, args, category);
    if ((unsigned(flags) & 15u) && hud)
        hud->ShowMessage(text ? text : "", args, unsigned(flags));
}

int CGame::ShowHint(const char* text, float duration, int)
{
    return ShowHintEx(text, "", duration, -1.0f, nullptr, nullptr, nullptr, nullptr);
}

float CGame::GetEnemyDamageMultiplier() const
{
    return GetGameConstants().Get(4371, 1.0f);
}

float CGame::GetPlayerDamageMultiplier() const
{
    return GetGameConstants().Get(4370, 1.0f);
}

void CGame::AutoSave(const char* name)
{
    const qlr::Engine* engine = qlr::GetEngine();
    if (engine && engine->GetRuntimeMode())
        RequestAutoSave(name, false);
}

namespace {

// The island's number in the session's list; -1 without one.
int NumberOfIsland(const std::vector<IslandModel*>& islands, const IslandModel* island)
{
    const auto at = std::find(islands.begin(), islands.end(), island);
    return island && at != islands.end() ? int(at - islands.begin()) : -1;
}

} // namespace

void CGame::SavePersistentInt(int value)
{
    if (const int island = NumberOfIsland(m_islands, m_currentIsland); island >= 0)
        m_persistent->SaveInt(island, value);
}

void CGame::SavePersistentFloat(float value)
{
    if (const int island = NumberOfIsland(m_islands, m_currentIsland); island >= 0)
        m_persistent->SaveFloat(island, value);
}

int CGame::LoadPersistentInt()
{
    const int island = NumberOfIsland(m_islands, m_currentIsland);
    return island >= 0 ? m_persistent->LoadInt(island) : 0;
}

float CGame::LoadPersistentFloat()
{
    const int island = NumberOfIsland(m_islands, m_currentIsland);
    return island >= 0 ? m_persistent->LoadFloat(island) : 0.0f;
}

const char* CGame::GetEntitySortForItem(int item) const
{
    const CItemTemplate* row = FindItemRow(item);
    if (!row || !row->EntitySortRef || IsDummyRecord(*row->EntitySortRef))
        return nullptr;
    return row->EntitySortRef->Name.c_str();
}

int CGame::ShowDialog(int id, const char* text, const char* caption, int kind, int a, int b, int c)
{
    UIManager* ui = GetUIManager();
    return ui ? ui->ShowScriptDialog(id, text ? text : "", caption ? caption : "", kind, a, b, c) : 0;
}

void CGame::EnableIslandsOnMap(bool enable)
{
    for (IslandModel* island : m_islands)
        island->SetEnabledOnMap(enable);
}

namespace {

StrategicAdvisorPanel* AdvisorPanel()
{
    UIManager* ui = GetUIManager();
    return ui ? ui->GetStrategicAdvisorPanel() : nullptr;
}

} // namespace

void CGame::BeginAdvisorList(int list)
{
    if (StrategicAdvisorPanel* panel = AdvisorPanel())
        panel->BeginList(StrategicAdvisorPanel::List(list));
}

void CGame::AddAdvisorLine(int list, const char* text)
{
    if (StrategicAdvisorPanel* panel = AdvisorPanel())
        panel->AddLine(StrategicAdvisorPanel::List(list), text ? text : "");
}

void CGame::SD_SetMilitaryFinalSolution(const char* text)
{
    if (StrategicAdvisorPanel* panel = AdvisorPanel())
        panel->SetMilitaryFinalSolution(text ? text : "");
}

void CGame::SD_SetEmpireFinalSolution(const char* text)
{
    if (StrategicAdvisorPanel* panel = AdvisorPanel())
        panel->SetEmpireFinalSolution(text ? text : "");
}

void CGame::SD_SetBestTarget(int target)
{
    if (StrategicAdvisorPanel* panel = AdvisorPanel())
        panel->SetBestTarget(target);
}

void CGame::SD_SetAvoidCarrier(bool avoid)
{
    if (StrategicAdvisorPanel* panel = AdvisorPanel())
        panel->SetAvoidCarrier(avoid);
}

int CGame::CreateCampaignMenu()
{
    if (m_campaignMenuId != -1)
        RemoveCampaignMenu();
    m_campaignMenuId = 280 + m_designerCounter;
    return m_campaignMenuId + 1;
}
