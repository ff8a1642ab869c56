#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SaveGame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Session/CoursePlanner.h"
#include "ZeveDed/Session/IslandHopMatrix.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Session/DebugSpawner.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "shell/qlr_engine.h"
#include "sound/qlr_xsoundsource.h"
#include "sound/qlr_xsoundsystem.h"
#include "script/qlr_scriptvariable.h"
#include "scriptapi/qlr_quellarscript.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Session/IslandMemoryLink.h"
#include "ZeveDed/Session/SessionDefenseServices.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/Session/StrategicEvaluation.h"
#include "ZeveDed/Entities/IslandForces.h"
#include "ZeveDed/Entities/IslandNamedObjects.h"
#include "ZeveDed/Entities/MapOrderQueries.h"
#include "ZeveDed/Entities/PlayerOrders.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/Strategy/PlayerList.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"

namespace {

// The names of the network seats, in seat order.
const char* const kSeatNames[CGame::MaxPlayers] = {
    "Admiral",  "Commodore", "Captain", "Skipper", "Navigator", "Helmsman", "Gunner",  "Pilot",
    "Engineer", "Signaller", "Lookout", "Bosun",   "Purser",    "Quarter",  "Marshal", "Warden"};

constexpr uint32_t kNetColors[3] = {0xffed1c24u, 0xffff9811u, 0xffffffffu};

} // namespace

CGame::CGame()
{
    InitDayClock();
    MakeParts();
}

CGame::CGame(const qlr::Class* cls) : qlr::Instance(cls), m_script(this)
{
    // The game decides which script variables its saves keep.
    if (qlr::g_pScript)
        qlr::g_pScript->SetSerializeHandler(&SaveGame::Get());
    InitDayClock();
    MakeParts();
}

void CGame::MakeParts()
{
    m_persistent = std::make_unique<game::IslandMemory>();
    m_memoryLink = std::make_unique<IslandMemoryLink>(*this);
    m_persistent->SetWorld(m_memoryLink.get());
    // The island AI's forces and the islands' named objects, the map's
    // queries and the players' orders, and the strategy layer's rating of
    // the islands: the parts the game's set-up chose.
    const SessionParts& session = GetSessionParts();
    m_islandForces.reset(session.createIslandForces ? session.createIslandForces() : nullptr);
    m_namedObjects.reset(session.createIslandNamedObjects ? session.createIslandNamedObjects() : nullptr);
    m_mapOrderQueries.reset(session.createMapOrderQueries ? session.createMapOrderQueries() : nullptr);
    m_playerOrders.reset(session.createPlayerOrders ? session.createPlayerOrders() : nullptr);
    if (session.createDefenseServices) {
        m_defenseServices = std::make_unique<SessionDefenseServices>(
            *this, std::unique_ptr<game::DefenseServices>(session.createDefenseServices()));
        game::DefenseServices::Install(m_defenseServices.get());
    }
    m_islandImportance = std::make_unique<IslandImportanceTable>();
    m_strategicEvaluation.reset(session.createStrategicEvaluation ? session.createStrategicEvaluation() : nullptr);
    m_soundSource = std::make_unique<qlr::XSoundSource>();
    const GameParts& parts = GetGameParts();
    m_gameView.reset(parts.createGameView ? parts.createGameView() : nullptr);
    m_playerController = parts.findPlayerController ? parts.findPlayerController() : nullptr;
    // The controller's modes follow this game while it lives.
    if (auto* controller = dynamic_cast<control::PlayerController*>(m_playerController))
        controller->SetContext(&m_subsystems.controllerContext);
    m_subsystems.cameras.Install(m_playerController);
    m_subsystems.playerSelection.Install(dynamic_cast<control::PlayerController*>(m_playerController));
    m_subsystems.pointerCursor.Install(dynamic_cast<control::PlayerController*>(m_playerController));
    m_cutscenes.reset(parts.createCutscenePlayer ? parts.createCutscenePlayer() : nullptr);
    if (m_cutscenes)
        m_cutscenes->SetHost(this);
    m_hud.reset(parts.createHud ? parts.createHud() : nullptr);
    m_strategicView.reset(parts.createStrategicView ? parts.createStrategicView() : nullptr);
}

void CGame::InitDayClock()
{
    const GameConstants& constants = GetGameConstants();
    float hours = constants.Get(ConstHoursPerDay);
    if (!(hours > 0.0f)) {
        // A day of no hours would stop the day clock dividing.
        qlr::LogSeamF(3, "Game constant %d (hours per day) is missing or not positive; using 24", ConstHoursPerDay);
        hours = 24.0f;
    }
    m_hoursPerDay = hours;
    SetDayTime(constants.Get(ConstStartHour) / m_hoursPerDay);
}

CGame::~CGame()
{
    ClearSessionState();
    DestroyWorld();
    ResetSession();
    WithdrawServices();
    if (auto* controller = dynamic_cast<control::PlayerController*>(m_playerController))
        if (controller->GetContext() == &m_subsystems.controllerContext)
            controller->SetContext(nullptr);
    m_subsystems.cameras.Withdraw();
    m_subsystems.playerSelection.Withdraw();
    m_subsystems.pointerCursor.Withdraw();
    // The sounds played at the game object end before their emitter.
    if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
        sounds->EndSounds(m_soundSource.get());
    if (GetGame() == this)
        SetGame(nullptr);
}

void CGame::WithdrawServices()
{
    if (m_defenseServices && &game::DefenseServices::Get() == m_defenseServices.get())
        game::DefenseServices::Install(nullptr);
}

VHPlayer* CGame::AddPlayer(const char* name, uint32_t color0, uint32_t color1, uint32_t color2)
{
    if (m_playerCount >= MaxPlayers) {
        qlr::LogSeamF(0, "Cannot add player \"%s\", limit == %d", name ? name : "", int(MaxPlayers));
        return nullptr;
    }
    auto* player = new VHPlayer(m_playerCount, name, VHPlayerClass::Find(qlr::g_pScript));
    player->SetColor(0, color0);
    player->SetColor(1, color1);
    player->SetColor(2, color2);
    m_players[m_playerCount++] = player;
    return player;
}

VHPlayer* CGame::CreateNewPlayer(const char* name)
{
    return AddPlayer(name, 0xff888888u, 0xffaaaaaau, 0xffffffffu);
}

qlr::Instance* CGame::CreateNewPlayerObject(const char* name)
{
    const VHPlayer* player = CreateNewPlayer(name);
    return player ? player->GetScriptObject() : nullptr;
}

void CGame::CreatePlayers()
{
    if (InCampaign()) {
        // The campaign's script makes its own players.
        CampaignEvents::OnCreatePlayers();
        return;
    }
    if (IsServer() || IsClient()) {
        for (unsigned seat = 0; seat < MaxPlayers; ++seat)
            AddPlayer(kSeatNames[seat], kNetColors[0], kNetColors[1], kNetColors[2]);
    } else {
        AddPlayer("Me", 0xff1198ffu, 0xff32fa64u, 0xffffffffu);
        AddPlayer("Enemy", kNetColors[0], kNetColors[1], kNetColors[2]);
    }
    SetControlledPlayer(IsClient() ? 2 : 1);
    if (VHPlayer* player = m_controlledPlayer) {
        player->EnableIslandUnitControl(1);
        player->EnableCarrierManual(true);
        player->SetUpgradeFlags(0xf0f00u);
    }
}

VHPlayer* CGame::FindPlayerByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (unsigned i = 0; i < m_playerCount; ++i)
        if (m_players[i]->GetName() == name)
            return m_players[i];
    return nullptr;
}

void CGame::SetControlledPlayer(int number)
{
    if (m_controlledPlayer)
        m_controlledPlayer->SetControlled(false);
    m_controlledPlayer = number < 0 ? nullptr : GetPlayer(unsigned(number));
    if (m_controlledPlayer)
        m_controlledPlayer->SetControlled(true);
    // The local input goes to the controlled player's slot of the controller.
    if (auto* controller = dynamic_cast<control::PlayerController*>(m_playerController))
        if (m_controlledPlayer)
            controller->SelectSlot(m_controlledPlayer->GetID());
    if (m_playerCount > 2)
        m_enemyPlayer = GetPlayer(number == 1 ? 2 : 1);
    else
        m_enemyPlayer = nullptr;
}

void CGame::RemovePlayer(unsigned index)
{
    if (index >= m_playerCount)
        return;
    VHPlayer* player = m_players[index];
    // The cached players never outlive their slot.
    if (player == m_controlledPlayer)
        m_controlledPlayer = nullptr;
    if (player == m_enemyPlayer)
        m_enemyPlayer = nullptr;
    if (const Player* ai = player->GetAI())
        m_tactics.erase(ai->GetSerial());
    player->Shutdown();
    delete player;
    std::copy(m_players + index + 1, m_players + m_playerCount, m_players + index);
    m_players[--m_playerCount] = nullptr;
}

void CGame::DeleteAllPlayers()
{
    m_tactics.clear();
    for (unsigned i = 0; i < m_playerCount; ++i) {
        m_players[i]->Shutdown();
        delete m_players[i];
        m_players[i] = nullptr;
    }
    m_playerCount = 0;
    m_controlledPlayer = nullptr;
    m_enemyPlayer = nullptr;
}

bool CGame::ReadPlayers(qlr::PacketSerializeInputAdapter& in, const char* peer)
{
    std::vector<std::string> names;
    if (!playerlist::Read(in, peer, names))
        return false;
    // The neutral player and the local one stay whatever the server sends.
    const unsigned keep = std::max(1u, m_controlledPlayer ? m_controlledPlayer->GetIndex() + 1 : 1u);
    const unsigned count = std::max(unsigned(names.size()), keep);
    while (m_playerCount > count)
        RemovePlayer(m_playerCount - 1);
    while (m_playerCount < count)
        AddPlayer("Dummy", kNetColors[0], kNetColors[1], kNetColors[2]);
    for (unsigned i = 0; i < names.size(); ++i)
        m_players[i]->SetName(names[i].c_str());
    return true;
}

void CGame::LogPlayers() const
{
    for (unsigned i = 0; i < m_playerCount; ++i) {
        const VHPlayer* player = m_players[i];
        float production = 0.0f, resources = 0.0f;
        for (const IslandModel* island : m_islands)
            if (island->GetOwner() == player) {
                production += island->GetProductionIncome();
                resources += island->GetResourceIncome(true);
            }
        qlr::LogSeamF(0, "player %s: %u unit records, production income %.1f, resource income %.1f, mined %.1f",
                  player->GetName().c_str(), player->GetAssemblyCount(), production, resources,
                  player->GetProduction()->GetMinedTotal());
    }
    for (unsigned i = 0; i < m_playerCount; ++i) {
        const GameProduction* production = m_players[i]->GetProduction();
        qlr::LogSeamF(0, "Production: %s holds %.1f resources of %.1f, %zu items queued",
                      m_players[i]->GetName().c_str(), production->GetResources(), production->GetResourcesLimit(),
                      production->GetQueueLength());
    }
    // The records' per-frame step over every side, timed as it ran.
    unsigned records = 0, frames = 0;
    double ms = 0.0;
    for (unsigned i = 0; i < m_playerCount; ++i) {
        records += m_players[i]->GetAssemblyCount();
        frames = std::max(frames, m_players[i]->GetRecordsProcessFrames());
        ms += m_players[i]->GetRecordsProcessMs();
    }
    qlr::LogSeamF(0, "unit records: Process over %u records, %.4f ms a frame over %u frames", records,
                  frames ? ms / frames : 0.0, frames);
}

float CGame::TakeMinedResources()
{
    GameProduction* production = m_controlledPlayer ? m_controlledPlayer->GetProduction() : nullptr;
    if (!production)
        return 0.0f;
    const float mined = production->GetMinedTotal();
    production->ResetMinedTotal();
    return mined;
}

void CGame::RequestWorld(const char* file, bool campaign)
{
    if (m_requestFlags != 0)
        return;
    m_requestedWorld = file ? file : "";
    m_requestFlags = campaign && GetCampaign() ? RequestCampaign : RequestCustom;
    if (UIManager* ui = GetUIManager())
        ui->ShowLoadingScreen(1);
}

void CGame::LoadCutScene(const char* file)
{
    if (m_requestFlags != 0)
        return;
    m_requestedWorld = file ? file : "";
    m_requestFlags = RequestCutscene;
    if (UIManager* ui = GetUIManager())
        ui->ShowLoadingScreen(2);
}

void CGame::LoadCustomWorld(const char* file)
{
    RequestWorld(file, false);
}

void CGame::LoadIslandWorld(const char* templateName)
{
    const IslandModel* island = GetIsland(FindIslandIndexByTemplate(templateName));
    if (!island) {
        qlr::LogSeamF(0, "Invalid request for method: LoadIslandWorld(\"%s\")", templateName ? templateName : "");
        return;
    }
    std::string world = EmptyWorldFile;
    if (island->HasCustomWorld())
        world = island->GetCustomWorld().empty() ? island->GetWorld() : island->GetCustomWorld();
    RequestWorld(world.c_str(), true);
}

void CGame::ClearWorldRequest()
{
    m_requestFlags = 0;
    m_requestedWorld.clear();
}

void CGame::RequestAutoSave(const char* name, bool urgent)
{
    m_autoSaveName = name ? name : "";
    m_autoSaveDelay = m_frameCounter + (urgent || m_frameCounter < 5 ? 2 : 0);
    m_autoSaveUrgent = urgent;
}

void CGame::ClearAutoSave()
{
    m_autoSaveName.clear();
    m_autoSaveDelay = 0;
    m_autoSaveUrgent = false;
}

void CGame::SetDayTime(float fraction)
{
    float seconds = std::fmod(fraction * SecondsPerDay, SecondsPerDay);
    if (seconds < 0.0f)
        seconds += SecondsPerDay;
    m_dayTime = seconds < SecondsPerDay ? seconds : 0.0f;
}

void CGame::GetDayTimeParts(float seconds, bool roundUp, int& days, int& hours, int& minutes) const
{
    const float wholeMinutes = roundUp ? std::ceil(seconds / 60.0f) : std::round(seconds / 60.0f);
    const int total = int(wholeMinutes);
    const int perDay = std::max(1, int(m_hoursPerDay));
    hours = total / 60;
    days = hours / perDay;
    hours -= days * perDay;
    minutes = total % 60;
}

void CGame::AdvanceClocks(float t, float daySpeed, float gameSpeed)
{
    const float step = t * daySpeed * gameSpeed;
    float day = std::fmod(m_dayTime + step, SecondsPerDay);
    if (day < 0.0f)
        day += SecondsPerDay;
    // Rounding can land a float exactly on a whole day.
    m_dayTime = day < SecondsPerDay ? day : 0.0f;
    m_campaignClock[2] = step;
    m_campaignClock[1] += step;
    m_missionTime += t;
    m_gameTime += t;

    if (m_targetTimeScale != m_timeScale && m_timeScale > 0.0f) {
        const float low = std::min(m_timeScale, m_targetTimeScale);
        const float high = std::max(m_timeScale, m_targetTimeScale);
        const float next = m_timeScale + (m_targetTimeScale - m_timeScale) * (t * 3.3f / m_timeScale);
        m_timeScale = std::clamp(next, low, high);
        if (qlr::Engine* engine = qlr::GetEngine())
            engine->SetTimeScale(m_timeScale);
    }
}

void CGame::OnGameOver(float countdown, const char* name, bool credits)
{
    if (m_gameOverState != 0)
        return;
    m_gameOverCountdown = countdown;
    m_gameOverMenu = name ? name : "";
    if (!credits) {
        m_gameOverState = 1;
        return;
    }
    m_gameOverState = 3;
    if (m_controlledPlayer && m_controlledPlayer->GetCurrentUnit())
        m_controlledPlayer->SetCurrentUnit(nullptr);
    const CGameManager* manager = GetGameManager();
    if (manager && manager->IsClassicCampaign())
        if (Achievements* achievements = GetAchievements())
            achievements->RecordCampaignComplete();
}

bool CGame::ShowMainMenu()
{
    UIManager* ui = GetUIManager();
    if (!ui)
        return false;
    if (!ui->IsMainMenuOpen())
        ui->ShowMainMenu();
    return true;
}

bool CGame::CreditsMayAdvance(int shownCompletion) const
{
    // The classic campaign's running credits wait for its completion to be
    // shown.
    const CGameManager* manager = GetGameManager();
    const UIManager* ui = GetUIManager();
    const Achievements* achievements = GetAchievements();
    const int completion = achievements ? achievements->GetCompletionState() : 0;
    return !(manager && manager->IsClassicCampaign() && ui && ui->IsCreditsRunning() && completion != shownCompletion);
}

void CGame::UpdateGameOver(float t)
{
    UIManager* ui = GetUIManager();
    GameApplication* application = GetGameApplication();
    auto anyInput = [application] { return application && application->IsAnyInputPressed(); };
    switch (m_gameOverState) {
    case 1:
    case 3: {
        m_gameOverCountdown -= t * 100.0f;
        if (m_gameOverCountdown > 0.0f)
            return;
        m_gameOverCountdown = 0.0f;
        if (m_gameOverState == 1) {
            ShowMainMenu();
            m_gameOverState = 2;
            return;
        }
        CGameManager* manager = GetGameManager();
        if (manager && manager->IsPreview()) {
            // The preview edition ends with its quit screens.
            m_gameOverState = 7;
            if (ui)
                ui->EnableScreenHandler(false);
            manager->Cancel(CGameManager::FLAG_NEWGAME | CGameManager::FLAG_RUNNING);
            if (ui)
                ui->SetFade(1.0f);
            if (application)
                application->RenderFrame();
            return;
        }
        m_gameOverState = 4;
        if (ui)
            ui->ShowCredits(m_gameOverMenu.c_str());
        return;
    }
    case 4:
        if (!ui || !ui->HasCredits())
            return;
        if (CreditsMayAdvance(1)) {
            if (ui->AdvanceCredits(t))
                m_gameOverState = 6;
            if (!ui->IsCreditsScrolling())
                return;
        } else if (!ui->IsPressAnyKeyShown()) {
            ui->ShowPressAnyKey();
        }
        if (anyInput())
            m_gameOverState = 5;
        return;
    case 5:
        // A key pressed over the credits ends them as it is let go.
        if (!ui || !ui->HasCredits())
            return;
        if (CreditsMayAdvance(0) && ui->AdvanceCredits(t))
            m_gameOverState = 6;
        else if (!anyInput())
            m_gameOverState = 6;
        return;
    case 6:
        m_gameOverCountdown = 0.0f;
        m_gameOverState = 0;
        if (ui)
            ui->EnableScreenHandler(false);
        if (CGameManager* manager = GetGameManager())
            manager->EnterMainMenu(true);
        if (Achievements* achievements = GetAchievements())
            achievements->Save();
        if (ui)
            ui->DestroyCredits();
        return;
    case 7:
        if (!application || !application->ShowQuitSplashScreens())
            m_gameOverState = 6;
        return;
    default:
        return;
    }
}

void CGame::OnGameEvent(const char* name)
{
    static ScriptEvent event("OnGameEvent");
    CampaignEvents::OnGameEvent(name);
    event.Raise(m_script, name ? name : "");
}

void CGame::OnBuildFail(qlr::Instance* building)
{
    static ScriptEvent event("OnBuildFail");
    event.Raise(m_script, building);
}

void CGame::OnUnitEvent(qlr::Instance* entity, const char* name)
{
    if (!m_destroyingWorld)
        CampaignEvents::OnUnitEvent(entity, name ? name : "");
}

void CGame::AddPostLoadFixup(std::unique_ptr<PostLoadFixup> fixup)
{
    if (fixup)
        m_postLoadFixups.push_back(std::move(fixup));
}

void CGame::RunPostLoadFixups()
{
    // The list is emptied before the steps run: one the steps add waits for
    // the next load.
    std::vector<std::unique_ptr<PostLoadFixup>> fixups;
    fixups.swap(m_postLoadFixups);
    for (const std::unique_ptr<PostLoadFixup>& fixup : fixups)
        fixup->PostLoad();
}

void CGame::OnCarrierUnitEvent(qlr::Instance* unit, const char* name)
{
    if (!m_destroyingWorld)
        CampaignEvents::OnCarrierUnitEvent(unit, name ? name : "");
}

void CGame::AddTactic(const Player* aiPlayer, qlr::Instance* tactics)
{
    // Held with its serial: one the scripts delete later is not called, nor
    // the next object made in its memory.
    qlr::InstanceRef held(tactics);
    if (aiPlayer && held.Get())
        m_tactics[aiPlayer->GetSerial()] = held;
}

void CGame::AddTacticByScript(qlr::Instance* tactics)
{
    // A tactics manager names its AI side itself: the side whose AI side
    // it is.
    if (const auto* manager = dynamic_cast<const TacticsManagerBase*>(tactics)) {
        const VHPlayer* owner = nullptr;
        for (unsigned i = 0; i < m_playerCount && manager->GetPlayer(); ++i)
            if (m_players[i] && m_players[i]->GetAIPlayer() == manager->GetPlayer())
                owner = m_players[i];
        if (!owner || !owner->GetAI()) {
            qlr::LogSeamF(3, "!!! AddTactic: the tactics manager works for no side with an AI player");
            return;
        }
        AddTactic(owner->GetAI(), tactics);
        return;
    }
    static ScriptEvent event("GetPlayer");
    // Only an object answer names a side.
    const qlr::Variable* named = event.Raise(tactics);
    const bool isObject = named && named->kind == qlr::VT_CLASS && !named->IsPtr();
    const auto* side = isObject ? dynamic_cast<const VHPlayer*>(static_cast<const qlr::Instance*>(named->value.p)) : nullptr;
    if (!side || !side->GetAI()) {
        qlr::LogSeamF(3, "!!! AddTactic: the tactics object names no side with an AI player");
        return;
    }
    AddTactic(side->GetAI(), tactics);
}

qlr::Instance* CGame::GetTactic(const qlr::Instance* player) const
{
    const auto* side = dynamic_cast<const VHPlayer*>(player);
    const Player* aiPlayer = side ? side->GetAI() : nullptr;
    const auto it = aiPlayer ? m_tactics.find(aiPlayer->GetSerial()) : m_tactics.end();
    return it == m_tactics.end() ? nullptr : it->second.Get();
}

void CGame::SetCommandCenter(game::GameEntity* entity)
{
    static ScriptEvent event("SetCommandCenter");
    if (!entity || !boundclass::CommandCenter || !entity->InstanceOf(boundclass::CommandCenter))
        return;
    // The tactics objects of the sides there are now, in their order (an
    // AI player that was replaced takes its object's turn with it).
    for (unsigned i = 0; i < m_playerCount; ++i) {
        const Player* ai = m_players[i]->GetAI();
        const auto it = ai ? m_tactics.find(ai->GetSerial()) : m_tactics.end();
        if (qlr::Instance* tactics = it != m_tactics.end() ? it->second.Get() : nullptr)
            event.Raise(tactics, static_cast<qlr::Instance*>(entity));
    }
}

void CGame::AssignUnit(game::GameEntity* unit)
{
    static ScriptEvent event("AssignCarrier");
    if (!unit || !boundclass::Carrier || !unit->InstanceOf(boundclass::Carrier))
        return;
    event.Raise(GetTactic(unit->GetPlayer()), static_cast<qlr::Instance*>(unit));
}

void CGame::OnCarrierDestroyed(game::GameEntity* carrier)
{
    static ScriptEvent event("OnCarrierDestroyed");
    if (!carrier || carrier->GetHealth() > 0.0f || m_destroyingWorld)
        return;
    event.Raise(GetTactic(carrier->GetPlayer()));
    if (GetCampaign())
        CampaignEvents::OnCarrierDestroyed(carrier);
}

int CGame::BeginAssault(qlr::Instance* player, qlr::Instance* target)
{
    static ScriptEvent event("BeginAssault");
    qlr::Instance* tactics = GetTactic(player);
    if (!tactics)
        return -1;
    const qlr::Variable* result = event.Raise(tactics, target);
    return result ? result->value.GetInt() : 0;
}

bool CGame::TrackEntity(game::GameEntity* entity)
{
    if (!entity)
        return false;
    if (std::find(m_trackedEntities.begin(), m_trackedEntities.end(), entity) != m_trackedEntities.end())
        return true;
    if (!CanSpawn()) {
        if (!m_trackRefusalLogged)
            qlr::LogSeamF(3, "Cannot track more than %u entities", MaxTracked);
        m_trackRefusalLogged = true;
        return false;
    }
    m_trackedEntities.push_back(entity);
    if (!boundclass::Building || !entity->InstanceOf(boundclass::Building))
        return true;
    if (boundclass::CommandCenter && entity->InstanceOf(boundclass::CommandCenter)) {
        m_commandCenter = entity;
    } else if (boundclass::SlotBuilding && entity->InstanceOf(boundclass::SlotBuilding)) {
        // The slot building whose template makes it the island's main one.
        const auto* building = dynamic_cast<const game::InteractiveEntity*>(entity);
        const AIManager* ai = GetAIManager();
        const AIManager::UnitTemplate* unit = building && ai ? ai->GetUnitTemplate(building->GetTemplateId()) : nullptr;
        if (unit && unit->slotKind == 1)
            m_mainSlotBuilding = entity;
    }
    return true;
}

void CGame::UntrackEntity(game::GameEntity* entity)
{
    m_trackedEntities.erase(std::remove(m_trackedEntities.begin(), m_trackedEntities.end(), entity),
                            m_trackedEntities.end());
    if (m_commandCenter == entity)
        m_commandCenter = nullptr;
    if (m_mainSlotBuilding == entity)
        m_mainSlotBuilding = nullptr;
    if (m_pointedUnit == entity)
        m_pointedUnit = nullptr;
    // Its AI object leaves the session's list; the entity deletes it.
    if (auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity); interactive && interactive->GetAI())
        m_entityAIs.erase(std::remove(m_entityAIs.begin(), m_entityAIs.end(), interactive->GetAI()), m_entityAIs.end());
}

void CGame::ClearTracked()
{
    m_trackedEntities.clear();
    m_commandCenter = nullptr;
    m_mainSlotBuilding = nullptr;
    m_trackRefusalLogged = false;
}

game::GameEntity* CGame::FindNearestTracked(const qlr::Instance* player, const qlr::Vector3& point,
                                            const game::GameEntity* exclude1, const game::GameEntity* exclude2) const
{
    game::GameEntity* best = nullptr;
    float bestDistance = 0.0f;
    for (game::GameEntity* entity : m_trackedEntities) {
        if (entity == exclude1 || entity == exclude2 || entity->GetHealth() <= 0.0f)
            continue;
        if (player && entity->GetPlayer() != player)
            continue;
        if (!exclude2 && entity->IsComplexlyDisabled())
            continue;
        const qlr::Vector3 d = entity->GetPosition() - point;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!best || distance < bestDistance) {
            best = entity;
            bestDistance = distance;
        }
    }
    return best;
}

void CGame::GetCampaignTimeParts(int& days, int& hours, int& minutes) const
{
    GetDayTimeParts(GetCampaignTime(), false, days, hours, minutes);
}

float CGame::GetCampaignDays() const
{
    int days = 0, hours = 0, minutes = 0;
    GetCampaignTimeParts(days, hours, minutes);
    // The day's part is the hours and minutes over the hours of a day.
    return float(days) + (float(hours) + float(minutes) / 60.0f) / m_hoursPerDay;
}

int CGame::AddLogEntry(const char* text, const std::vector<std::string>& args, int type)
{
    const int index = m_subsystems.messageLog.Add(text, args, static_cast<uint8_t>(type));
    if (const MessageLogEntry* entry = m_subsystems.messageLog.GetShipLogEntry(static_cast<uint32_t>(index)))
        qlr::LogSeamF(0, "Message log: entry %d of type %d, '%s' at %02d: %02d:%02d", index, type, entry->GetText(),
                      entry->GetTime(0), entry->GetTime(1), entry->GetTime(2));
    return index;
}

void CGame::AdvanceCycle()
{
    if (++m_cycleIndex >= m_cycleLength)
        m_cycleIndex = 0;
}

void CGame::BeginNewGame()
{
    if (GetCampaign())
        CampaignEvents::OnNewGame();
    const CGameManager* manager = GetGameManager();
    if (manager && manager->IsClassicCampaign())
        RequestAutoSave("", true);
    m_campaignClock[0] = m_campaignClock[1] = m_campaignClock[2] = 0.0f;
    m_gameTime = 0.0f;
    m_newGamePending = false;
}

void CGame::SetMessage(const char* caption, const char* text)
{
    m_messageCaption = caption ? caption : "";
    m_messageText = text ? text : "";
}

void CGame::ReportLoadFailure(int kind, const char* text)
{
    SetMessage(kind == 0 ? "#system_error" : "#system_load", text);
    m_loadingGame = false;
}

float CGame::GetGameSpeed() const
{
    return m_timeWarp ? m_timeWarp->GetFactor() : 1.0f;
}

bool CGame::IsTimeWarp() const
{
    return m_timeWarp && m_timeWarp->GetFactor() != 1.0f;
}

bool CGame::TimeWarp(bool start, bool timed)
{
    return m_timeWarp ? m_timeWarp->StartOrStop(start, timed) : false;
}

void CGame::AddIsland(IslandModel* island)
{
    if (island)
        m_islands.push_back(island);
}

void CGame::ClearIslands()
{
    DeleteIslandLinks();
    m_subsystems.islandRegions.Release();
    m_islands.clear();
    SetCurrentIsland(nullptr);
}

IslandModel* CGame::GetIsland(int number) const
{
    return number >= 0 && number < GetNumIslands() ? m_islands[size_t(number)] : nullptr;
}

bool CGame::AllowsDebugCommands()
{
    // The developer's switch, and only a game of this machine alone.
    const Framework* framework = GetFramework();
    return framework && framework->AllowsDeveloperActions() && m_netMode == 0 && !m_netHost;
}

const char* CGame::DumpIslandTemplateName(int number)
{
    const IslandModel* island = GetIsland(number);
    return island ? island->GetTemplateName().c_str() : "";
}

unsigned CGame::DumpIslandDiscoveries(int number)
{
    const IslandModel* island = GetIsland(number);
    return island ? island->GetDiscoveryCount() : 0;
}

const char* CGame::GetIslandName(int number)
{
    const IslandModel* island = GetIsland(number);
    return island ? island->GetName().c_str() : nullptr;
}

int CGame::FindIslandIndex(const char* name) const
{
    for (size_t i = 0; name && i < m_islands.size(); ++i)
        if (strcasecmp(m_islands[i]->GetName().c_str(), name) == 0)
            return int(i);
    return -1;
}

int CGame::FindIslandIndexByTemplate(const char* name) const
{
    for (size_t i = 0; name && i < m_islands.size(); ++i)
        if (strcasecmp(m_islands[i]->GetTemplateName().c_str(), name) == 0)
            return int(i);
    return -1;
}

IslandModel* CGame::FindIslandByName(const char* name) const
{
    return GetIsland(FindIslandIndex(name));
}

IslandModel* CGame::GetNearestEnabledIsland(float x, float y) const
{
    return CoursePlanner::NearestEnabled(m_islands, x, y);
}

void CGame::SetCurrentIsland(IslandModel* island)
{
    if (UIManager* ui = GetUIManager())
        ui->SetCurrentIsland(island ? island->GetTemplateName().c_str() : "");
    m_currentIsland = island;
    // Without an island the origin stays where it was.
    if (island)
        m_currentIslandPos = island->GetPosition();
}

qlr::Vector3 CGame::Action2Strategy(const qlr::Vector3& position) const
{
    return qlr::Vector3(m_currentIslandPos.x + 0.01f * position.x, m_currentIslandPos.y + 0.01f * position.y, 0.0f);
}

qlr::Vector3 CGame::Strategy2Action(const qlr::Vector3& position) const
{
    constexpr float kActionPerMap = 1.0f / 0.01f;
    return qlr::Vector3((position.x - m_currentIslandPos.x) * kActionPerMap,
                        (position.y - m_currentIslandPos.y) * kActionPerMap, 0.0f);
}
