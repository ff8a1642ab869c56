#include "ZeveDed/FrontEnd/UIManagerImpl.h"

#include <algorithm>
#include <cstdio>

#include "ZeveDed/FrontEnd/EngineUIInput.h"
#include "ZeveDed/FrontEnd/FrontEndMenuFactory.h"
#include "ZeveDed/FrontEnd/GameHudServices.h"
#include "ZeveDed/FrontEnd/GameLiveFeedHost.h"
#include "ZeveDed/FrontEnd/GameRadialMenuServices.h"
#include "ZeveDed/FrontEnd/GameOverMenu.h"
#include "ZeveDed/FrontEnd/LoadSaveMenu.h"
#include "ZeveDed/FrontEnd/PressAnyKeyScreen.h"
#include "ZeveDed/FrontEnd/HostInfoScreen.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/UIInput.h"
#include "ZeveDed/HUD/HudScreen.h"
#include "ZeveDed/HUD/BalloonTip.h"
#include "ZeveDed/HUD/HintWindow.h"
#include "ZeveDed/HUD/LiveFeed.h"
#include "ZeveDed/HUD/RadialMenu.h"
#include "ZeveDed/HUD/ScoreTable.h"
#include "ZeveDed/GUI/ShipLogWidget.h"
#include "ZeveDed/Interface/MessageConsole.h"
#include "ZeveDed/Interface/StatisticsScreen.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/CreditsScreen.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Shell/LoadingScreen.h"
#include "ZeveDed/Shell/ScreenFader.h"
#include "ZeveDed/Shell/StrategicAdvisorPanel.h"
#include "ZeveDed/Shell/Versions.h"
#include "core/qlr_logseam.h"
#include "input/qlr_inputdevice.h"
#include "script/qlr_instance.h"
#include "shell/qlr_engine.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

namespace frontend {

namespace {

constexpr float kRepeatDelay = 0.35f;
constexpr float kRepeatInterval = 0.09f;
constexpr int kApiRunning = 5;

// A screen of a kind that has none of its own yet, from the maker the game's
// set-up chose; none without a maker.
std::unique_ptr<ScreenHandler> MakeChosenScreen(int kind, const char* layout)
{
    ScreenHandler* (*make)(int, const char*) = GetGameParts().createScreen;
    return std::unique_ptr<ScreenHandler>(make ? make(kind, layout) : nullptr);
}

// The layouts of the screens made on demand, by kind.
const char* ManagementLayout(int kind)
{
    switch (kind) {
    case 0: return "gui/layouts/equipment2.layout";
    case 1: return "gui/layouts/repair2.layout";
    case 2: return "gui/layouts/production2.layout";
    case 3: return "gui/layouts/supplies2.layout";
    case 4: return "gui/layouts/stats2.layout";
    case 21: return "gui/layouts/islandproperties.layout";
    default: return nullptr;
    }
}

} // namespace

UIManagerImpl* GetFrontEnd()
{
    return dynamic_cast<UIManagerImpl*>(GetUIManager());
}

UIManagerImpl::UIManagerImpl()
{
    if (StrategicAdvisorPanel* (*make)() = GetGameParts().createStrategicAdvisorPanel)
        m_advisorPanel.reset(make());
}

UIManagerImpl* UIManagerImpl::CreateForEngine()
{
    qlr::Engine* engine = qlr::GetEngine();
    auto* manager = new UIManagerImpl();
    auto* device = engine ? dynamic_cast<qlr::InputDevice*>(engine->GetInputDevice()) : nullptr;
    manager->m_ownedInput = std::make_unique<EngineUIInput>(device);
    auto* widgets = engine ? dynamic_cast<qlr::IWidgetManager*>(engine->GetWidgetManager()) : nullptr;
    if (engine && !engine->GetWidgetManager()) {
        // The engine's shell makes no widget manager: the game makes the
        // one its screens need, and the engine keeps (and releases) it. It
        // shows the texts of the framework's table, which holds the
        // language loaded before the screens came.
        Framework* framework = GetFramework();
        widgets = dynamic_cast<qlr::IWidgetManager*>(
            qlr::CreateWidgetManager(framework ? framework->GetStringTable() : nullptr, 1280, 720));
        if (widgets)
            engine->InsertModule(widgets);
    }
    // The game's widget classes, then the script's own set-up of the GUI,
    // before the screens load their layouts.
    if (engine)
        GameWorldManager::InitGUI(widgets);
    // The engine's events reach it as one of the engine's modules.
    if (engine)
        engine->InsertModule(manager);
    manager->Init(widgets, manager->m_ownedInput.get());
    return manager;
}

UIManagerImpl::~UIManagerImpl()
{
    m_shuttingDown = true;
    // The engine that holds it forgets it, unless that engine is releasing
    // its modules itself.
    if (auto* engine = dynamic_cast<qlr::Engine*>(GetEngine()); engine && !engine->IsDestroyed())
        engine->RemoveModule(this);
    m_mainMenu.reset();
    m_dialog.reset();
    m_credits.reset();
    m_pressAnyKey.reset();
    m_loadingScreen.reset();
    m_fader.reset();
    m_messageConsole.reset();
    for (int kind : {0, 1, 2, 3, 4, 21, 8, 9, 11, 12, 15, 16, 19}) {
        if (std::unique_ptr<ScreenHandler>* slot = Slot(kind))
            slot->reset();
    }
    m_hud.reset();
    m_hudServices.reset();
    m_radialServices.reset();
    m_liveFeedHost.reset();
    m_inputActionTag.reset();
    m_dialogQueue.clear();
    m_deferredCalls.clear();
}

DialogPlayer* UIManagerImpl::GetDialogPlayer() const
{
    GameSession* game = GetGame();
    return game ? game->GetDialogPlayer() : nullptr;
}

bool UIManagerImpl::Init(qlr::IWidgetManager* widgets, UIInput* input)
{
    m_input = input;
    m_joystickConnected = IsJoystickConnected();
    m_inputActionTag = std::make_unique<InputActionTagHandler>();
    m_widgetManager = widgets;
    if (m_widgetManager && m_input)
        m_input->SetCursorPosition(m_widgetManager->GetWidth() / 2, m_widgetManager->GetHeight() / 2);
    if (PointerController* (*make)() = GetGameParts().createPointerController)
        m_pointer.reset(make());
    if (ScreenFader* (*make)() = GetGameParts().createScreenFader)
        m_fader.reset(make());
    m_dialog = std::make_unique<ModalDialog>();
    m_dialog->Create();
    m_mainMenu = std::make_unique<MainMenu>();
    m_mainMenu->SetMenuMaker(FrontEndMenuFactory::MakeMenu);
    m_netInfo = std::make_unique<HostInfoScreen>(m_widgetManager);
    m_loadingScreen = std::make_unique<LoadingScreen>(m_widgetManager);
    return true;
}

std::unique_ptr<ScreenHandler>* UIManagerImpl::Slot(int kind)
{
    switch (kind) {
    case 0: return &m_equipmentScreen;
    case 1: return &m_repairScreen;
    case 2: return &m_productionScreen;
    case 3: return &m_suppliesScreen;
    case 4: return &m_statisticsScreen;
    case 21: return &m_islandPropertiesScreen;
    case 8: return &m_commandBar;
    case 9: return &m_liveFeed;
    case 11: return &m_hintWindow;
    case 12: return &m_balloonTip;
    case 15: return &m_radialMenu;
    case 16: return &m_netStats;
    case 19: return &m_netInfo;
    default: return nullptr;
    }
}

const std::unique_ptr<ScreenHandler>* UIManagerImpl::Slot(int kind) const
{
    return const_cast<UIManagerImpl*>(this)->Slot(kind);
}

ScreenHandler* UIManagerImpl::GetScreen(int kind) const
{
    switch (kind) {
    case 5: return m_mainMenu.get();
    case 17: return m_fader.get();
    case 18: return m_dialog.get();
    case 20: return m_loadingScreen.get();
    case 22: return m_credits.get();
    default: break;
    }
    const std::unique_ptr<ScreenHandler>* slot = Slot(kind);
    return slot ? slot->get() : nullptr;
}

ScreenHandler* UIManagerImpl::ShowMenu(int kind)
{
    if (HasCurrentMenu())
        CloseMenu(false, false);
    ScreenHandler* screen = GetScreen(kind);
    if (!screen) {
        const char* layout = ManagementLayout(kind);
        std::unique_ptr<ScreenHandler>* slot = Slot(kind);
        if (!layout || !slot)
            return nullptr;
        *slot = MakeChosenScreen(kind, layout);
        screen = slot->get();
        if (!screen)
            return nullptr;
    }
    screen->SetVisible(true);
    m_currentMenuId = kind;
    if (kind == StatisticsScreen::MenuId) {
        m_statisticsLists = std::make_unique<StatisticsScreen>();
        // Its lists and its ship log ("ShipLog", when its layout has one)
        // show what the session has logged so far.
        if (const CGame* game = dynamic_cast<const CGame*>(GetGame())) {
            qlr::Widget* root = screen->GetRoot();
            ShipLogWidget* shipLog =
                root ? ShipLogWidget::SafeCast(root->FindAnyWidget(qlr::CStr("ShipLog"))) : nullptr;
            const SessionMessageLog& log = game->GetMessageLog();
            m_statisticsLists->AttachShipLog(shipLog, log, log.GetCount());
        }
    }
    return screen;
}

MessageConsole* UIManagerImpl::GetMessageConsole()
{
    // One try at the layout: a game without it has no console.
    if (!m_messageConsole && !m_messageConsoleTried && m_widgetManager) {
        m_messageConsoleTried = true;
        auto console = std::make_unique<MessageConsole>(m_widgetManager);
        if (console->Load())
            m_messageConsole = std::move(console);
    }
    return m_messageConsole.get();
}

void UIManagerImpl::ShowConsoleMessage(const char* text, const std::vector<std::string>& args)
{
    if (MessageConsole* console = GetMessageConsole())
        console->Queue(text, args);
}

void UIManagerImpl::ClearMessageConsole()
{
    if (m_messageConsole)
        m_messageConsole->Clear();
}

void UIManagerImpl::AddStatisticsObjective(qlr::Instance* objective)
{
    if (StatisticsScreen* lists = GetStatisticsLists())
        lists->AddObjective(objective);
}

void UIManagerImpl::RefreshStatisticsObjectives()
{
    if (StatisticsScreen* lists = GetStatisticsLists())
        lists->RefreshObjectives();
}

void UIManagerImpl::RemoveStatisticsObjective(qlr::Instance* objective)
{
    if (StatisticsScreen* lists = GetStatisticsLists())
        lists->RemoveObjective(objective);
}

void UIManagerImpl::CloseMenu(bool deselectCommandBar, bool activateCommandBar)
{
    ScreenHandler* screen = GetCurrentMenu();
    if (!screen) {
        m_currentMenuId = -1;
        return;
    }
    screen->SetVisible(false);
    const int kind = m_currentMenuId;
    if (kind == StatisticsScreen::MenuId)
        m_statisticsLists.reset();
    if (ManagementLayout(kind)) {
        Slot(kind)->reset();
        // The player's control state is reset as a management screen goes;
        // the controls keep none yet.
    }
    m_currentMenuId = -1;
    if (activateCommandBar && m_widgetManager && m_commandBar) {
        m_widgetManager->SetActiveWindow(m_commandBar->GetRoot(), false);
        m_widgetManager->SetFocus(nullptr, true);
    }
    if (deselectCommandBar && m_commandBar)
        m_commandBar->Reset();
}

void UIManagerImpl::CreateHUDScreens()
{
    GetLiveFeed();
    GetHintWindow();
    GetBalloonTip();
    GetScoreTable();
    GetRadialMenu();
    GetMessageConsole();
    if (!m_commandBar)
        m_commandBar = MakeChosenScreen(8, "gui/layouts/commandbar.layout");
    EnsureHud();
}

HintWindow* UIManagerImpl::GetHintWindow()
{
    if (!m_hintWindow && m_widgetManager) {
        auto hint = std::make_unique<HintWindow>(m_widgetManager, m_inputActionTag.get());
        hint->Load();
        m_hintWindow = std::move(hint);
    }
    return dynamic_cast<HintWindow*>(m_hintWindow.get());
}

BalloonTip* UIManagerImpl::GetBalloonTip()
{
    if (!m_balloonTip && m_widgetManager && EnsureHud()) {
        auto balloon = std::make_unique<BalloonTip>(m_widgetManager, m_inputActionTag.get(), m_hudServices.get());
        balloon->Load();
        m_balloonTip = std::move(balloon);
    }
    return dynamic_cast<BalloonTip*>(m_balloonTip.get());
}

ScoreTable* UIManagerImpl::GetScoreTable()
{
    if (!m_netStats && m_widgetManager && EnsureHud()) {
        auto table = std::make_unique<ScoreTable>(m_widgetManager, m_hudServices.get());
        table->Load();
        m_netStats = std::move(table);
    }
    return dynamic_cast<ScoreTable*>(m_netStats.get());
}

RadialMenu* UIManagerImpl::GetRadialMenu()
{
    if (!m_radialMenu && m_widgetManager) {
        if (!m_radialServices)
            m_radialServices = std::make_unique<GameRadialMenuServices>();
        auto menu = std::make_unique<RadialMenu>(m_widgetManager, m_radialServices.get());
        menu->Load();
        m_radialMenu = std::move(menu);
    }
    return dynamic_cast<RadialMenu*>(m_radialMenu.get());
}

bool UIManagerImpl::HasRadialMenu() const
{
    const auto* menu = dynamic_cast<const RadialMenu*>(m_radialMenu.get());
    return menu && menu->IsBuilt();
}

void UIManagerImpl::ShowRadialMenu(bool open)
{
    auto* menu = dynamic_cast<RadialMenu*>(m_radialMenu.get());
    if (!menu || !menu->IsBuilt())
        return;
    if (open) {
        qlr::LogSeamF(0, "Radial menu: opened");
    } else {
        const int sector = menu->GetSelected();
        const bool enabled = sector >= 0 && sector < RadialMenu::SECTORS && menu->GetSector(sector).enabled;
        qlr::LogSeamF(0, "Radial menu: closed on sector %d%s", sector,
                      sector == RadialMenu::NO_SECTOR ? " (none)" : enabled ? "" : " (disabled)");
    }
    menu->SetVisible(open);
}

bool UIManagerImpl::IsRadialMenuSteerable() const
{
    const auto* menu = dynamic_cast<const RadialMenu*>(m_radialMenu.get());
    return menu && menu->IsBuilt() && menu->IsVisibleState() && !menu->IsClosing();
}

void UIManagerImpl::SteerRadialMenu(int sector)
{
    if (auto* menu = dynamic_cast<RadialMenu*>(m_radialMenu.get()); menu && menu->IsBuilt())
        menu->SelectSector(sector);
}

void UIManagerImpl::RefreshScoreTable(bool full)
{
    auto* table = dynamic_cast<ScoreTable*>(m_netStats.get());
    if (!table || !table->IsBuilt() || !table->IsVisibleState())
        return;
    table->Refresh(full);
}

void UIManagerImpl::ShowScoreTable(bool show)
{
    ScoreTable* table = show ? GetScoreTable() : dynamic_cast<ScoreTable*>(m_netStats.get());
    if (!table || !table->IsBuilt())
        return;
    table->SetVisible(show);
    if (show)
        table->Refresh(true);
}

int UIManagerImpl::ShowHint(const char* text, const char* image, float displayTime, float width,
                            const std::vector<std::string>& args)
{
    HintWindow* hint = GetHintWindow();
    if (!hint || !hint->IsBuilt())
        return 0;
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i].c_str() : nullptr; };
    const int id = hint->ShowHint(text, image, displayTime, width, arg(0), arg(1), arg(2), arg(3));
    hint->SetVisible(true);
    return id;
}

void UIManagerImpl::HideHint()
{
    if (m_hintWindow)
        m_hintWindow->SetVisible(false);
}

bool UIManagerImpl::IsHintVisible(int id) const
{
    const auto* hint = dynamic_cast<const HintWindow*>(m_hintWindow.get());
    return hint && hint->IsHintVisible(id);
}

bool UIManagerImpl::SetBalloonTipText(const char* text, const std::vector<std::string>& args)
{
    BalloonTip* balloon = GetBalloonTip();
    if (!balloon || !balloon->IsBuilt())
        return false;
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i].c_str() : nullptr; };
    balloon->SetText(text, arg(0), arg(1), arg(2), arg(3));
    return true;
}


HudScreen* UIManagerImpl::EnsureHud()
{
    if (!m_hud && m_widgetManager) {
        m_hudServices = std::make_unique<GameHudServices>(*this);
        m_hud = std::make_unique<HudScreen>(m_widgetManager, m_hudServices.get());
        m_hud->Load();
    }
    return m_hud.get();
}

void UIManagerImpl::SelectHudPanel(int id)
{
    if (HudScreen* hud = EnsureHud())
        hud->SelectPanel(id);
}

void UIManagerImpl::RefreshHudSuppression()
{
    if (m_hud)
        m_hud->UpdateSuppression(true);
}

void UIManagerImpl::SetHudCursor(int kind, unsigned flags)
{
    if (m_hud)
        m_hud->SetCursor(kind, flags);
}

void UIManagerImpl::SelectHudCursorSet(int key)
{
    if (m_hud)
        m_hud->SelectCursorSet(key);
}

void UIManagerImpl::HudEntityRemoved(qlr::Entity* entity)
{
    if (m_hud)
        m_hud->OnEntityRemoved(entity);
}

void UIManagerImpl::SetHudUnit(qlr::Entity* unit)
{
    if (m_hud)
        m_hud->TakeUnit(unit);
}

void UIManagerImpl::ShowHudItem(int)
{
    if (m_hud)
        m_hud->RefreshWeapon();
}

void UIManagerImpl::RefreshHudCourse()
{
    if (m_hud)
        m_hud->RefreshCourse();
}

void UIManagerImpl::SetHudNavalValues(qlr::Entity* unit, float left, float right, float steering, float collision,
                                      float depth)
{
    if (m_hud)
        m_hud->SetNavalValues(unit, left, right, steering, collision, depth);
}

void UIManagerImpl::SetHudMotion(const qlr::Vector3& angles, float speed, float second, float reference,
                                 float elevation, float heat)
{
    if (HudScreen* hud = EnsureHud())
        hud->SetMotion(angles, speed, second, reference, elevation, heat);
}

void UIManagerImpl::ShowHudLockWarning()
{
    if (HudFrame* frame = m_hud ? m_hud->GetFrame() : nullptr)
        frame->ShowAttackWarning();
}

void UIManagerImpl::ShowHudHit(float bearing)
{
    if (HudFrame* frame = m_hud ? m_hud->GetFrame() : nullptr)
        frame->GetRadarSet().GetDamageIndicator().AddHit(bearing);
}

void UIManagerImpl::AimHud(qlr::Entity* target, float assist, float timeSlice, float depth)
{
    if (HudFrame* frame = m_hud ? m_hud->GetFrame() : nullptr)
        frame->AimAt(target, assist, timeSlice, depth);
}

void UIManagerImpl::CentreHudAim(float depth)
{
    if (HudFrame* frame = m_hud ? m_hud->GetFrame() : nullptr)
        frame->CentreAim(depth);
}

int UIManagerImpl::GetLiveFeedState() const
{
    const auto* feed = dynamic_cast<const LiveFeed*>(m_liveFeed.get());
    return feed ? feed->GetState() : 0;
}

const LiveFeed* UIManagerImpl::FindLiveFeed() const
{
    return dynamic_cast<const LiveFeed*>(m_liveFeed.get());
}

LiveFeed* UIManagerImpl::GetLiveFeed()
{
    if (auto* feed = dynamic_cast<LiveFeed*>(m_liveFeed.get()))
        return feed;
    auto feed = std::make_unique<LiveFeed>(m_widgetManager);
    if (!feed->Load())
        return nullptr;
    if (!m_liveFeedHost)
        m_liveFeedHost = std::make_unique<GameLiveFeedHost>(*this);
    feed->SetHost(m_liveFeedHost.get());
    feed->SetStatus(m_liveFeedHost.get());
    m_liveFeed = std::move(feed);
    return static_cast<LiveFeed*>(m_liveFeed.get());
}

void UIManagerImpl::ShowMainWorld(qlr::BaseWorld* world)
{
    LiveFeed* feed = world ? GetLiveFeed() : dynamic_cast<LiveFeed*>(m_liveFeed.get());
    if (!feed)
        return;
    feed->SetWorld(world);
    // A world starts in the action view, the feed over the whole screen.
    if (world)
        feed->SetState(LiveFeed::STATE_FULL);
}

void UIManagerImpl::SetMainWorldFull(bool full)
{
    // A running change finishes by itself; the switch it ends lands here
    // with the state it reached.
    if (auto* feed = dynamic_cast<LiveFeed*>(m_liveFeed.get()); feed && !feed->IsAnimating())
        feed->SetState(full ? LiveFeed::STATE_FULL : LiveFeed::STATE_SMALL);
}

bool UIManagerImpl::BeginLiveFeedChange(bool toMap)
{
    auto* feed = dynamic_cast<LiveFeed*>(m_liveFeed.get());
    if (!feed || !feed->IsBuilt() || !feed->GetWorld())
        return false;
    if (toMap)
        feed->GoSmall(false);
    else
        feed->GoFull(false, true);
    return true;
}

void UIManagerImpl::DestroySessionScreens()
{
    if (ManagementLayout(m_currentMenuId))
        m_currentMenuId = -1;
    m_statisticsLists.reset();
    for (int kind : {0, 1, 2, 3, 4, 21, 8, 9, 11, 12, 15, 16})
        Slot(kind)->reset();
    if (m_hud) {
        m_hud->ResetForNewGame();
        m_hud->SelectPanel(-1);
    }
}

MenuScreen* UIManagerImpl::GetMainMenuScreen() const
{
    return m_mainMenu.get();
}

MenuScreen* UIManagerImpl::FindLoadSaveMenu() const
{
    MenuScreen* deepest = m_mainMenu ? m_mainMenu->DeepestVisible() : nullptr;
    return deepest && deepest->GetKind() == 6 ? deepest : nullptr;
}

void UIManagerImpl::OnEvent(const qlr::Event& event)
{
    auto* menu = dynamic_cast<LoadSaveMenu*>(FindLoadSaveMenu());
    if (!menu)
        return;
    if (event.GetTypeID() == qlr::TYPEID_STORAGEEVENT)
        menu->Refresh();
    else if (event.GetTypeID() == qlr::TYPEID_AFTERRENDEREVENT)
        menu->UpdateScreenshot();
}

bool UIManagerImpl::IsMainMenuOpen() const
{
    return m_mainMenu && m_mainMenu->IsOpen();
}

bool UIManagerImpl::HasModalDialog() const
{
    return m_widgetManager && m_widgetManager->GetModal() != nullptr;
}

bool UIManagerImpl::IsOverlayScreenActive() const
{
    return m_dialog && m_dialog->IsShown();
}

void UIManagerImpl::SetScriptEventHandler(qlr::Instance* handler)
{
    m_scriptEventHandler = dynamic_cast<qlr::WidgetEventHandler*>(handler);
}

void UIManagerImpl::CancelDialog()
{
    if (m_dialog && m_dialog->IsShown())
        m_dialog->AnswerCancel();
}

void UIManagerImpl::ShowDialog(const char* caption, const char* text, const std::vector<std::string>* args, int kind,
                           int userId, qlr::WidgetEventHandler* requester)
{
    auto request = std::make_unique<DialogRequest>();
    request->caption = caption ? caption : "";
    request->text = text ? text : "";
    request->hasArgs = args != nullptr;
    if (args)
        request->args = *args;
    request->kind = kind;
    request->userId = userId;
    request->requester = requester;
    m_dialogQueue.push_back(std::move(request));
    // The dialog's layout loads through the published manager: one made
    // before this manager was published loads it now.
    if (m_dialog && !m_dialog->GetRoot())
        m_dialog->Create();
    if (m_dialog && !m_dialog->IsShown())
        RunDialogRequest(*m_dialogQueue.front());
}

void UIManagerImpl::ShowDialog(const char* caption, const char* text, int kind, int userId)
{
    ShowDialog(caption, text, nullptr, kind, userId, m_mainMenu.get());
}

int UIManagerImpl::ShowScriptDialog(int userId, const char* text, const char* caption, int kind, int, int, int)
{
    ShowDialog(caption, text, nullptr, kind, userId, m_dialog.get());
    return 1;
}

void UIManagerImpl::RunDialogRequest(const DialogRequest& request)
{
    m_dialog->Show(request.caption.c_str(), request.text.c_str(), request.hasArgs ? &request.args : nullptr,
                   request.kind, request.userId, request.requester);
}

void UIManagerImpl::ShowNextDialog()
{
    if (m_dialogQueue.empty())
        return;
    m_dialogQueue.erase(m_dialogQueue.begin());
    if (!m_dialogQueue.empty() && m_dialog)
        RunDialogRequest(*m_dialogQueue.front());
}

void UIManagerImpl::PostDeferredCall(std::function<void()> call, const void* key, bool exclusive)
{
    if (exclusive)
        DropDeferredCalls(key);
    m_deferredCalls.push_back({std::move(call), key});
}

void UIManagerImpl::DropDeferredCalls(const void* key)
{
    m_deferredCalls.erase(std::remove_if(m_deferredCalls.begin(), m_deferredCalls.end(),
                                         [key](const DeferredCall& c) { return c.key == key; }),
                          m_deferredCalls.end());
}

void UIManagerImpl::RunDeferredCalls()
{
    // The calls posted before this point run, in order; each leaves the
    // queue before it runs. A call that deletes a menu drops the menu's
    // calls still waiting, and calls posted meanwhile wait for the next
    // frame.
    size_t remaining = m_deferredCalls.size();
    while (remaining > 0 && !m_deferredCalls.empty()) {
        DeferredCall call = std::move(m_deferredCalls.front());
        m_deferredCalls.erase(m_deferredCalls.begin());
        --remaining;
        call.call();
        remaining = std::min(remaining, m_deferredCalls.size());
    }
}

void UIManagerImpl::ShowInGameMenu()
{
    SessionMenus* game = GetSessionMenus();
    SessionFrame* frame = GetSessionFrame();
    if (game && game->IsSessionOver() && m_mainMenu) {
        MenuScreen::OpenSubMenu(m_mainMenu.get(), MenuScreen::GameOver);
    } else if (m_mainMenu) {
        m_mainMenu->SetVisible(true);
    }
    if (game && frame->HasActionWorld()) {
        if (GameApplication* application = GetGameApplication())
            application->OnActivate(false);
        game->PauseCutsceneVideo(true);
    }
    if (m_balloonTip && m_balloonTip->IsVisibleState())
        m_balloonTip->SetVisible(false);
}

void UIManagerImpl::HideInGameMenu()
{
    if (m_mainMenu)
        m_mainMenu->SetVisible(false);
    SessionMenus* game = GetSessionMenus();
    SessionFrame* frame = GetSessionFrame();
    if (game && frame->HasActionWorld()) {
        if (GameApplication* application = GetGameApplication())
            application->OnActivate(true);
        game->PauseCutsceneVideo(false);
    }
}

void UIManagerImpl::SetMainMenuInGame(bool inGame)
{
    if (m_mainMenu)
        m_mainMenu->SetInGame(inGame);
}

void UIManagerImpl::RequestGameMessage()
{
    if (m_mainMenu)
        m_mainMenu->RequestGameMessage();
}

void UIManagerImpl::CloseModalDialog()
{
    if (!IsOverlayScreenActive())
        return;
    m_dialog->Close();
    ShowNextDialog();
}

void UIManagerImpl::DropMainMenuWidgets()
{
    if (m_mainMenu)
        m_mainMenu->DropWhenOpen();
}

qlr::WidgetSource* UIManagerImpl::LoadLayout(const char* path)
{
    return LoadLayoutFile(m_widgetManager, path);
}

qlr::Widget* UIManagerImpl::CreateLayout(const char* path)
{
    return CreateLayoutFile(m_widgetManager, path, false);
}

void UIManagerImpl::SetVersionText(qlr::TextWidget* widget)
{
    if (!widget)
        return;
    // The build number goes into the text before the key is looked up: the
    // table's text only names what follows.
    char text[64];
    std::snprintf(text, sizeof text, "#system_version_title %s", GetVersion());
    widget->SetTextEx(text, nullptr);
    widget->Show(true);
}

void UIManagerImpl::ApplyLanguageWithBusyScreen(int language)
{
    // The string file loads while the busy screen shows; the screens take
    // the new texts on the main thread afterwards.
    class LanguageJob : public BusyJob {
    public:
        explicit LanguageJob(int index) : m_index(index) {}
        bool DoWork(void*) override
        {
            Framework* framework = GetFramework();
            return framework && framework->SetLanguage(m_index, true);
        }

    private:
        int m_index;
    } job(language);
    RunBusyJob(job, nullptr);
    RefreshScreens();
}

void UIManagerImpl::RefreshControlHintsWithBusyScreen()
{
    // The hints are the screens' own: they take the new preset as the
    // screens are made again.
    class HintsJob : public BusyJob {
    public:
        bool DoWork(void*) override { return true; }
    } job;
    RunBusyJob(job, nullptr);
    RefreshScreens();
}

void UIManagerImpl::RefreshScreens()
{
    if (HasCurrentMenu()) {
        const int kind = m_currentMenuId;
        CloseMenu(true, true);
        ShowMenu(kind);
    }
    if (m_mainMenu && m_mainMenu->IsVisible()) {
        m_mainMenu->SetVisible(false);
        m_mainMenu->SetVisible(true);
    }
    if (m_commandBar)
        m_commandBar->Reset();
    if (auto* feed = dynamic_cast<LiveFeed*>(m_liveFeed.get()))
        feed->RefreshTexts();
    if (m_hud)
        m_hud->RefreshTexts();
    if (const GameSession* game = GetGame())
        if (TimeWarpController* warp = game->GetTimeWarpController())
            warp->RefreshTexts();
    if (m_dialog && !m_dialog->IsShown()) {
        m_dialog->Destroy();
        m_dialog->Create();
    }
}

bool UIManagerImpl::IsHUDInputFree() const
{
    return !IsMainMenuOpen();
}

bool UIManagerImpl::IsJoystickConnected() const
{
    return m_input && m_input->IsJoystickConnected(0x80000000u);
}

void UIManagerImpl::ChoosePointerShape()
{
    GameApplication* application = GetGameApplication();
    const int state = application ? application->GetFrameState() : kApiRunning;
    if (state == 0 || state == 6) {
        SetPointerShape(application ? application->GetSplashPointer() : 18);
        return;
    }
    if (IsLoadingScreenVisible() || state != kApiRunning) {
        SetPointerShape(18);
        return;
    }
    if (m_credits) {
        SetPointerShape(18);
        return;
    }
    if (IsMainMenuOpen() || HasCurrentMenu() || HasModalDialog() || IsOverlayScreenActive()) {
        SetPointerShape(m_menuPointerShape);
        return;
    }
    // Otherwise the game's views decide.
    SessionMenus* game = GetSessionMenus();
    SetPointerShape(game ? game->GetPointerShape() : 18);
}

void UIManagerImpl::SetPointerShape(int shape)
{
    if (m_pointer)
        m_pointer->SetShape(shape);
}

void UIManagerImpl::CaptureCursorWhenHidden()
{
    // Without a pointer the mouse steers and its pointer is held at the
    // centre; a shown pointer stays where it was moved.
    const int capture = IsCursorMode() ? 0 : 1;
    if (!m_input || capture == m_cursorCaptured)
        return;
    m_cursorCaptured = capture;
    m_input->CaptureCursor(capture != 0);
}

void UIManagerImpl::ReportControls(float timeSlice)
{
    unsigned word = 0;
    bool left = false, right = false, up = false, down = false;
    if (m_input) {
        float x = 0.0f, y = 0.0f;
        m_input->GetStick(&x, &y);
        if (x != 0.0f || y != 0.0f) {
            left = x < -0.5f;
            right = x > 0.5f;
            up = y > 0.5f;
            down = y < -0.5f;
        }
        left = left || m_input->KeyState(203, false);
        right = right || m_input->KeyState(205, false);
        up = up || m_input->KeyState(200, false);
        down = down || m_input->KeyState(208, false);
    }
    if (IsMainMenuOpen()) {
        left = left || m_padLeft;
        right = right || m_padRight;
        up = up || m_padUp;
        down = down || m_padDown;
    }
    m_repeatLeft.Update(left, timeSlice, kRepeatDelay, kRepeatInterval);
    m_repeatRight.Update(right, timeSlice, kRepeatDelay, kRepeatInterval);
    m_repeatUp.Update(up, timeSlice, kRepeatDelay, kRepeatInterval);
    m_repeatDown.Update(down, timeSlice, kRepeatDelay, kRepeatInterval);
    if (m_repeatLeft.Fired())
        word |= 0x01;
    if (m_repeatRight.Fired())
        word |= 0x02;
    if (m_repeatUp.Fired())
        word |= 0x04;
    if (m_repeatDown.Fired())
        word |= 0x08;
    if (m_input) {
        if (m_input->IsButtonPressed(1))
            word |= 0x10;
        if (m_input->IsButtonPressed(2))
            word |= 0x20;
        m_input->MarkButtonConsumed(1);
        m_input->MarkButtonConsumed(2);
        if (m_input->KeyState(28, true))
            word |= 0x10;
    }
    m_lastControls = word;
    if (m_widgetManager)
        m_widgetManager->ReportControls(word, nullptr);
}

void UIManagerImpl::ReportMouse()
{
    if (!m_input || !m_widgetManager)
        return;
    const unsigned buttons[3] = {m_input->GetMouseButton(0), m_input->GetMouseButton(1), m_input->GetMouseButton(2)};
    int x = 0, y = 0;
    m_pointerValid = m_input->GetCursorPosition(&x, &y);
    m_pointerX = static_cast<float>(x);
    m_pointerY = static_cast<float>(y);
    const int wheel = m_pointerValid ? static_cast<int>(m_input->GetWheel()) : 0;
    m_widgetManager->ReportMouse(x, y, buttons, wheel, nullptr);
}

void UIManagerImpl::ReadHatSwitch()
{
    if (!m_input)
        return;
    const int joystick = m_input->GetPreferredJoystick();
    int value = -1;
    if (joystick < 0 || !m_input->GetPOV(joystick, &value))
        return;
    struct Direction {
        int value;
        bool up, right, down, left;
    };
    static const Direction directions[] = {
        {0, true, false, false, false},     {4500, true, true, false, false},   {9000, false, true, false, false},
        {13500, false, true, true, false},  {18000, false, false, true, false}, {22500, false, false, true, true},
        {27000, false, false, false, true}, {31500, true, false, false, true},  {-1, false, false, false, false}};
    for (const Direction& d : directions) {
        if (d.value == value) {
            m_padUp = d.up;
            m_padRight = d.right;
            m_padDown = d.down;
            m_padLeft = d.left;
            return;
        }
    }
}

void UIManagerImpl::Update(float timeSlice)
{
    ChoosePointerShape();
    CaptureCursorWhenHidden();
    ReportControls(timeSlice);
    if (IsCursorMode()) {
        // The pointer's target test first: a click the mouse reports now is
        // judged at the map point the game holds, the one the test saw.
        if (m_pointer)
            m_pointer->Update(timeSlice);
        ReportMouse();
    }
    ReadHatSwitch();
    if (ScreenHandler* current = GetCurrentMenu())
        current->Update(timeSlice);
    // The statistics screen lists what the session logged since.
    if (StatisticsScreen* lists = GetStatisticsLists())
        if (const CGame* game = dynamic_cast<const CGame*>(GetGame()))
            lists->CatchUp(game->GetMessageLog(), game->GetMessageLog().GetCount());
    if (m_dialog && m_dialog->IsShown())
        m_dialog->Update(timeSlice);
    if (m_pressAnyKey)
        m_pressAnyKey->Update(timeSlice);
    if (m_mainMenu && (m_mainMenu->IsVisibleState() || m_mainMenu->GetChild()))
        m_mainMenu->Update(timeSlice);
    SessionFrame* game = GetSessionFrame();
    if (game && game->HasActionWorld() && !IsMainMenuOpen()) {
        // The radial menu is made with the first frame of an action world,
        // ready for the action that opens it.
        GetRadialMenu();
        for (ScreenHandler* screen : {m_commandBar.get(), m_liveFeed.get(), m_hintWindow.get(), m_balloonTip.get(),
                                      m_radialMenu.get()}) {
            if (screen && screen->IsBuilt())
                screen->Update(timeSlice);
        }
        if (m_messageConsole)
            m_messageConsole->Update(timeSlice);
        if (HudScreen* hud = EnsureHud(); hud && hud->IsLoaded())
            hud->Update(timeSlice);
        // The players' kills and losses change with the network's copies.
        RefreshScoreTable(false);
    }
    if (m_fader)
        m_fader->Update(timeSlice);
    if (m_netInfo && m_netInfo->IsBuilt())
        m_netInfo->Update(timeSlice);
    const bool connected = IsJoystickConnected();
    if (connected != m_joystickConnected)
        m_joystickConnected = connected;
    RunDeferredCalls();
}

float UIManagerImpl::GetFade() const
{
    return m_fader ? m_fader->GetAlpha() : 0.0f;
}

void UIManagerImpl::SetFade(float alpha)
{
    if (m_fader)
        m_fader->SetAlpha(alpha, true);
}

void UIManagerImpl::FadeIn(float duration)
{
    if (m_fader)
        m_fader->FadeIn(duration);
}

void UIManagerImpl::FadeOut(float duration)
{
    if (m_fader)
        m_fader->FadeOut(duration);
}

bool UIManagerImpl::IsLoadingScreenVisible() const
{
    return m_loadingScreen && m_loadingScreen->IsVisibleState();
}

void UIManagerImpl::ShowLoadingScreen(unsigned flags)
{
    if (!m_loadingScreen || IsLoadingScreenVisible())
        return;
    m_loadingScreen->Show(true, flags);
    SetPointerShape(18);
}

void UIManagerImpl::HideLoadingScreen()
{
    if (m_loadingScreen && IsLoadingScreenVisible())
        m_loadingScreen->Show(false, 0);
}

bool UIManagerImpl::IsLoadingScreenReady() const
{
    return m_loadingScreen && m_loadingScreen->IsBuilt();
}

void UIManagerImpl::SetLoadingScreenWaitForKey(bool wait)
{
    if (!m_loadingScreen)
        return;
    if (wait)
        m_loadingScreen->SetWaitForKey();
    else
        m_loadingScreen->ClearWaitForKey();
}

bool UIManagerImpl::LoadingScreenWaitsForKey() const
{
    return m_loadingScreen && m_loadingScreen->IsBuilt() && m_loadingScreen->WaitsForKey();
}

void UIManagerImpl::ShowCredits(const char* message)
{
    if (!m_credits)
        m_credits = std::make_unique<CreditsScreen>(m_widgetManager, message);
}

bool UIManagerImpl::IsCreditsRunning() const
{
    return m_credits && !m_credits->IsFinished();
}

bool UIManagerImpl::IsCreditsScrolling() const
{
    return m_credits && m_credits->IsScrolling();
}

bool UIManagerImpl::AdvanceCredits(float seconds)
{
    if (!m_credits)
        return true;
    m_credits->Update(seconds);
    return m_credits->IsFinished();
}

void UIManagerImpl::DestroyCredits()
{
    m_credits.reset();
    m_pressAnyKey.reset();
}

void UIManagerImpl::ShowPressAnyKey()
{
    if (!m_pressAnyKey)
        m_pressAnyKey = std::make_unique<PressAnyKeyScreen>(m_widgetManager);
}

bool UIManagerImpl::InitStartGameSplashScreens()
{
    GameApplication* application = GetGameApplication();
    return application && application->InitStartGameSplashScreens();
}

void UIManagerImpl::BeginLoadingAnimation()
{
    if (GameApplication* application = GetGameApplication())
        application->BeginLoadingAnimation();
}

void UIManagerImpl::UpdateLoadingAnimation(float step)
{
    if (GameApplication* application = GetGameApplication())
        application->UpdateLoadingAnimation(step);
    if (m_loadingScreen && m_loadingScreen->IsBuilt())
        m_loadingScreen->UpdateTips();
}

void UIManagerImpl::EndLoadingAnimation()
{
    if (GameApplication* application = GetGameApplication())
        application->EndLoadingAnimation();
}

void UIManagerImpl::ShowNetInfo(const char* hostType, const char* playerName)
{
    if (auto* info = dynamic_cast<HostInfoScreen*>(m_netInfo.get()))
        info->Show(hostType, playerName);
}

void UIManagerImpl::SetCurrentIsland(const char* templateName)
{
    if (m_hud)
        m_hud->ShowIslandName(templateName ? templateName : "");
}

void UIManagerImpl::HideNetInfo()
{
    if (auto* info = dynamic_cast<HostInfoScreen*>(m_netInfo.get()))
        info->Hide();
}

} // namespace frontend
