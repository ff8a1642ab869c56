#include "ZeveDed/HUD/HudFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ZeveDed/HUD/HudServices.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_serialize.h"
#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

namespace {

constexpr float kFramePi = std::numbers::pi_v<float>;

HudFrame* g_currentHudFrame = nullptr;
// The lock pulse's direction, one for every frame; it starts falling.
bool g_hudLockPulseRising = false;

template <class Kind> Kind* BindFrameWidget(qlr::Widget* root, const char* name)
{
    return root ? Kind::SafeCast(root->FindAnyWidget(qlr::CStr(name))) : nullptr;
}

qlr::Widget* FindFrameWidget(qlr::Widget* root, const char* name)
{
    return root ? root->FindAnyWidget(qlr::CStr(name)) : nullptr;
}

void ShowFrameWidget(qlr::Widget* widget, bool show)
{
    if (widget)
        widget->Show(show);
}

// The image of the upgrade the unit on that island calls for, with the bit
// the player's upgrade flags carry for it; null when none.
const char* UpgradeIcon(int unitKind, unsigned terrain, unsigned& bit)
{
    struct Choice {
        unsigned bit;
        const char* image;
    };
    static const Choice roridu[] = {{0x10000, "set:vhgui_quellar image:Icon40RoriduUpgradeIcelands"},
                                    {0x40000, "set:vhgui_quellar image:Icon40RoriduUpgradeMarshes"},
                                    {0x20000, "set:vhgui_quellar image:Icon40RoriduUpgradeVolcanic"}};
    static const Choice rizir[] = {{0x100, "set:vhgui_quellar image:Icon40RizirUpgradeIcelands"},
                                   {0x400, "set:vhgui_quellar image:Icon40RizirUpgradeMarshes"},
                                   {0x200, "set:vhgui_quellar image:Icon40RizirUpgradeVolcanic"}};
    const Choice* choices = unitKind == HudServices::UNIT_RORIDU  ? roridu
                            : unitKind == HudServices::UNIT_RIZIR ? rizir
                                                                  : nullptr;
    if (!choices)
        return nullptr;
    for (int i = 0; i < 3; ++i) {
        if (terrain & choices[i].bit) {
            bit = choices[i].bit;
            return choices[i].image;
        }
    }
    return nullptr;
}

unsigned TerrainOfIslandClass(int islandClass)
{
    switch (islandClass) {
    case 4:
        return HudFrame::TERRAIN_ICELANDS;
    case 5:
        return HudFrame::TERRAIN_VOLCANIC;
    case 6:
        return HudFrame::TERRAIN_MARSHES;
    default:
        return 0;
    }
}

} // namespace

HudFrame::HudFrame(qlr::IWidgetManager* widgets, HudServices* services)
    : HUDWidgetEventHandler(ID_HUD_FRAME), m_widgets(widgets), m_services(services),
      m_lockMarker(std::make_unique<HudTargetMarker>(nullptr, nullptr)),
      m_selectionMarker(std::make_unique<HudTargetMarker>(nullptr, nullptr))
{
    g_currentHudFrame = this;
    m_radarSet.SetFrames(m_selectionMarker.get(), m_lockMarker.get());
}

HudFrame::~HudFrame()
{
    m_lockMarker->FollowLock(nullptr);
    m_selectionMarker->FollowSelection(nullptr);
    Clear();
    if (g_currentHudFrame == this)
        g_currentHudFrame = nullptr;
}

HudFrame* HudFrame::GetCurrent()
{
    return g_currentHudFrame;
}

void HudFrame::Clear()
{
    if (m_root) {
        if (m_widgets)
            m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
    }
    m_radarGround = nullptr;
    m_radar = m_currentObjective = nullptr;
    m_actionProgress = nullptr;
    m_actionText = m_actionInfo = nullptr;
    m_upgradeIndicator = nullptr;
    m_upgradeIcon.clear();
    m_attackWarning = m_cruiseMissile = nullptr;
    m_attackText = m_cruiseCounter = nullptr;
    m_cursors.reset();
    for (HudWaypointMarker& marker : m_markers) {
        marker.SetImage(nullptr);
        marker.SetText(nullptr);
    }
    m_lockMarker->DropImage();
    m_selectionMarker->DropImage();
    m_radarSet.Forget();
}

bool HudFrame::LoadLayout(const char* path)
{
    Clear();
    qlr::Widget* root = m_widgets && path ? CreateLayoutFile(m_widgets, path, false) : nullptr;
    if (!root)
        return false;
    m_widgets->AddChild(root);
    root->SetHandler(this);
    m_root = root;

    m_radarGround = BindFrameWidget<qlr::ImageWidget>(root, "RadarGround");
    m_radar = FindFrameWidget(root, "Radar");
    m_radarSet.Bind(m_widgets, root, m_radarGround, m_radar, path);
    m_currentObjective = FindFrameWidget(root, "CurrentObjective");
    m_actionProgress = BindFrameWidget<qlr::SimpleProgressBarWidget>(root, "ActionProgress");
    m_actionText = BindFrameWidget<qlr::TextWidget>(root, "ActionText");
    m_actionInfo = BindFrameWidget<qlr::TextWidget>(root, "ActionInfo");
    if (m_actionProgress)
        m_actionProgress->SetMinMax(0.0f, 1.0f);
    ShowFrameWidget(m_actionProgress, false);
    ShowFrameWidget(m_actionText, false);
    ShowFrameWidget(m_actionInfo, false);

    static const char* const images[] = {"WaypointCustom", "WaypointPath", "WaypointTarget", "WaypointMeasuring"};
    static const char* const texts[] = {"WaypointCustomText", "WaypointPathText", "WaypointTargetText",
                                        "WaypointMeasuringText"};
    static const bool enabled[] = {true, false, true, true};
    for (int i = 0; i < MARKER_COUNT; ++i) {
        HudWaypointMarker& marker = m_markers[static_cast<std::size_t>(i)];
        marker.SetImage(BindFrameWidget<qlr::ImageWidget>(root, images[i]));
        marker.SetText(BindFrameWidget<qlr::MultilineTextWidget>(root, texts[i]));
        if (i == MARKER_MEASURING)
            marker.SetColourMask(0xFF000000u);
        marker.Init();
        marker.SetEnabled(enabled[i]);
        marker.Show(false);
    }

    m_upgradeIndicator = BindFrameWidget<qlr::ImageWidget>(root, "UpgradeIndicator");
    m_attackWarning = BindFrameWidget<qlr::FrameWidget>(root, "AttackWarning");
    ShowFrameWidget(m_attackWarning, false);
    m_attackText = BindFrameWidget<qlr::TextWidget>(root, "AttackWarningText");
    m_cruiseMissile = BindFrameWidget<qlr::FrameWidget>(root, "CruiseMissile");
    m_cruiseCounter = BindFrameWidget<qlr::TextWidget>(root, "CruiseMissileCounter");
    ShowFrameWidget(m_cruiseMissile, false);

    m_cursors = std::make_unique<HudCameraCursors>(m_widgets, m_services);
    m_cursors->Bind(root);

    Show(false);
    return true;
}

void HudFrame::Show(bool visible)
{
    HUDWidgetEventHandler::Show(visible);
    ShowFrameWidget(m_root, visible);
    m_shown = visible;
    if (m_actionActive) {
        ShowFrameWidget(m_actionText, visible);
        ShowFrameWidget(m_actionProgress, visible);
    }
    if (visible) {
        // The cursor of the command mode comes back with the frame.
        int kind = HudCameraCursors::NONE;
        unsigned flags = 0;
        if (m_cursors && m_services && m_services->GetCommandCursor(kind, flags))
            m_cursors->SetCursor(kind, flags);
        RefreshUpgradeIndicator();
    } else {
        if (m_cursors)
            m_cursors->SetCursor(HudCameraCursors::NONE, 0);
        HideAttackWarning();
    }
}

void HudFrame::SetWaypointVisibility(bool pathVisible)
{
    m_markers[MARKER_CUSTOM].Show(m_shown);
    m_markers[MARKER_PATH].Show(pathVisible);
}

void HudFrame::Update(float t)
{
    if (m_lockPulseRunning)
        UpdateLockPulse(t);
    UpdateBlink(t);
    if (m_attackOn && m_attackText)
        UpdateAttackWarning(t);
    if (m_cruiseShown)
        UpdateCruiseMissile();
    if (m_cursors)
        m_cursors->Update(t);
    m_radarSet.Update(t);
    if (m_markerView)
        for (Marker marker : {MARKER_CUSTOM, MARKER_TARGET, MARKER_MEASURING})
            if (m_markers[marker].IsActive())
                m_markers[marker].Refresh();
}

void HudFrame::CentreAim(float depth)
{
    if (m_cursors && m_widgets)
        m_cursors->PlaceSet(m_widgets->HUnscale(static_cast<float>(m_widgets->GetWidth()) * 0.5f),
                            m_widgets->VUnscale(static_cast<float>(m_widgets->GetHeight()) * 0.5f), depth);
}

void HudFrame::AimAt(qlr::Entity* target, float assist, float timeSlice, float depth)
{
    HudServices::AimView view;
    if (!m_services || !m_widgets || !m_services->GetAimView(view))
        return;
    const float zoom = 1.0f - view.zoomRatio;
    m_aimBlend = std::clamp(m_aimBlend + (target ? 5.0f * timeSlice : -2.5f * timeSlice), 0.0f, 1.0f);
    if (assist == 0.0f)
        m_aimBlend = 0.0f;
    const qlr::Vector3 axis = view.axis.Normalized();
    if (target) {
        m_targetPoint = m_services->GetHudPoint(target);
        m_farPoint = view.position + axis * qlr::Vector3::Distance(view.position, m_targetPoint);
    } else {
        m_farPoint = view.position + axis * 32000.0f;
        if (m_targetPoint.x == 0.0f && m_targetPoint.y == 0.0f && m_targetPoint.z == 0.0f)
            m_targetPoint = m_farPoint;
    }
    m_aimTarget = target;
    m_aimPoint = m_farPoint + (m_targetPoint - m_farPoint) * (m_aimBlend * zoom);
    if (target)
        depth = qlr::Vector3::Distance(view.position, m_aimPoint);

    float x = 0.0f, y = 0.0f;
    if (!m_services->ProjectToScreen(m_aimPoint, x, y))
        return;
    x = std::clamp(x, 0.0f, static_cast<float>(m_widgets->GetWidth()));
    y = std::clamp(y, 0.0f, static_cast<float>(m_widgets->GetHeight()));
    float u = m_widgets->HUnscale(x), v = m_widgets->VUnscale(y);
    const float cu = m_widgets->HUnscale(static_cast<float>(m_widgets->GetWidth()) * 0.5f);
    const float cv = m_widgets->VUnscale(static_cast<float>(m_widgets->GetHeight()) * 0.5f);
    if (std::fabs(u - cu) < 1.0f)
        u = cu;
    if (std::fabs(v - cv) < 1.0f)
        v = cv;
    if (m_cursors)
        m_cursors->PlaceSet(u, v, depth);
    m_aimOffCentre = u != cu || v != cv;
}

void HudFrame::SetMarkerContext(const HudView* view, HudWaypointServices* services)
{
    m_markerView = view;
    for (HudWaypointMarker& marker : m_markers)
        marker.SetContext(view, services);
}

void HudFrame::SetMarkerHost(HudMarkerHost* host)
{
    m_lockMarker->SetHost(host);
    m_selectionMarker->SetHost(host);
}

void HudFrame::OnEntityDeleted(const qlr::Entity* entity)
{
    for (HudWaypointMarker& marker : m_markers)
        marker.OnEntityDeleted(entity);
    if (!entity)
        return;
    if (m_lockMarker->GetEntity() == entity)
        m_lockMarker->FollowLock(nullptr);
    if (m_selectionMarker->GetEntity() == entity)
        m_selectionMarker->FollowSelection(nullptr);
}

void HudFrame::UpdateLockPulse(float t)
{
    if (g_hudLockPulseRising) {
        m_lockPulse += 2.0f * t;
        if (m_lockPulse >= 1.0f)
            g_hudLockPulseRising = false;
    } else {
        m_lockPulse -= 2.0f * t;
        if (m_lockPulse <= 0.0f)
            g_hudLockPulseRising = true;
    }
    m_lockPulse = std::fmin(std::fmax(m_lockPulse, 0.0f), 1.0f);
}

void HudFrame::UpdateBlink(float t)
{
    m_blinkPhase += t * (m_blinkPhase < 0.0f ? 2.0f : 4.0f);
    if (m_blinkPhase >= kFramePi / 2.0f)
        m_blinkPhase -= kFramePi;
    const float s = std::sin(m_blinkPhase);
    m_blinkValue = s * s;
}

void HudFrame::UpdateAttackWarning(float t)
{
    const float oldPhase = m_attackPhase;
    m_attackTimer = std::fmax(m_attackTimer - t, 0.0f);
    m_attackPhase += 2.0f * t;
    bool completed = false;
    if (m_attackPhase >= kFramePi) {
        m_attackPhase -= kFramePi;
        completed = true;
    }
    if (completed && m_attackTimer <= 0.0f) {
        HideAttackWarning();
        return;
    }
    const auto alpha = static_cast<std::uint32_t>(std::fabs(std::sin(oldPhase)) * 255.0f);
    m_attackText->SetColor((alpha << 24) | 0xFF0000u);
}

void HudFrame::UpdateCruiseMissile()
{
    if (!m_cruiseCounter)
        return;
    float seconds = 0.0f;
    if (!m_services || !m_services->GetCruiseMissileTime(seconds)) {
        m_cruiseCounter->SetTextEx("N/A", nullptr);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(seconds));
    m_cruiseCounter->SetTextEx(text, nullptr);
}

void HudFrame::StartAction(const char* name)
{
    m_actionName = name ? name : "";
    if (m_actionText) {
        m_actionText->SetTextEx(m_actionName.c_str(), nullptr);
        m_actionText->Show(m_shown);
    }
    if (m_actionProgress) {
        m_actionProgress->SetCurrent(0.0f);
        m_actionProgress->Show(m_shown);
    }
    m_actionActive = true;
}

void HudFrame::SetActionProgress(float value)
{
    if (m_shown && m_actionProgress)
        m_actionProgress->SetCurrent(value);
}

void HudFrame::StopAction()
{
    ShowFrameWidget(m_actionText, false);
    ShowFrameWidget(m_actionProgress, false);
    m_actionName.clear();
    m_actionActive = false;
}

void HudFrame::ShowAttackWarning()
{
    if (!m_attackWarning)
        return;
    if (m_attackTimer < 1.5f)
        m_attackTimer += 1.5f;
    m_attackWarning->Show(true);
    m_attackOn = true;
}

void HudFrame::HideAttackWarning()
{
    ShowFrameWidget(m_attackWarning, false);
    m_attackPhase = 0.0f;
    m_attackTimer = 0.0f;
    m_attackOn = false;
}

void HudFrame::ShowCruiseMissile(bool show)
{
    if (!m_cruiseMissile)
        return;
    m_cruiseMissile->Show(show);
    m_cruiseShown = show;
}

void HudFrame::StartLockPulse()
{
    m_lockPulseRunning = true;
    m_lockPulse = 0.0f;
}

void HudFrame::StopLockPulse()
{
    m_lockPulseRunning = false;
    m_lockPulse = 1.0f;
}

void HudFrame::SetCaption(const char* name, const char* key)
{
    if (qlr::TextWidget* text = BindFrameWidget<qlr::TextWidget>(m_root, name))
        text->SetTextEx(key, nullptr);
}

void HudFrame::RefreshTexts()
{
    for (HudWaypointMarker& marker : m_markers)
        marker.SetName(marker.GetState().name);
    SetCaption("ActionText", "#hud_hacking");
    SetCaption("AttackWarningText", "#hud_incoming_missile");
    SetCaption("CruiseMissileText", "#hud_cruise_eta");
}

void HudFrame::RefreshUpgradeIndicator()
{
    if (!m_upgradeIndicator)
        return;
    const char* icon = nullptr;
    unsigned bit = 0;
    HudServices::UpgradeState state;
    if (m_services) {
        state = m_services->GetUpgradeState();
        if (!state.unavailable)
            icon = UpgradeIcon(state.unitKind, TerrainOfIslandClass(state.islandClass), bit);
    }
    m_upgradeIndicator->Show(icon != nullptr);
    m_upgradeIcon = icon ? icon : "";
    if (!icon)
        return;
    m_upgradeIndicator->SetColor((state.upgradeFlags & bit) ? UPGRADED_COLOUR : MISSING_UPGRADE_COLOUR);
    m_upgradeIndicator->LoadImageFile(0, icon);
}

void HudFrame::Save(qlr::SerializeOutputAdapter& out)
{
    m_markers[MARKER_CUSTOM].Write(out);
    m_markers[MARKER_TARGET].Write(out);
    out.WriteDString(qlr::String(m_actionName.c_str()));
    out.WriteBool(m_overlayEnabled);
    out.WriteBool(m_cruiseShown);
}

void HudFrame::LoadState(qlr::SerializeInputAdapter& in)
{
    ReadState(in);
}

bool HudFrame::ReadState(qlr::SerializeInputAdapter& in)
{
    // Everything is read first; the frame changes only once the whole
    // record has read.
    HudWaypointMarker::State custom, target;
    if (!HudWaypointMarker::Read(in, custom) || !HudWaypointMarker::Read(in, target))
        return false;
    const char* name = in.ReadString();
    const std::string actionName = name ? name : "";
    const bool overlay = in.ReadBool();
    const bool cruise = in.ReadBool();
    if (in.HasReadError())
        return false;
    m_markers[MARKER_CUSTOM].Restore(custom);
    m_markers[MARKER_TARGET].Restore(target);
    m_actionName = actionName;
    m_overlayEnabled = overlay;
    ShowCruiseMissile(cruise);
    return true;
}
