#include "ZeveDed/HUD/TimeWarp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/NonInteractiveEntity.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetalignment.h"
#include "widgets/qlr_widgetevent.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_entitysource.h"
#include "world/qlr_worldmanager.h"

namespace {

constexpr unsigned kNoVariable = 0xFFFFFFFFu;
constexpr float kPi = 3.14159265358979f;
constexpr float kCountdownSeconds = 3.0f;
constexpr float kRampSeconds = 0.15f;
constexpr float kClosingSeconds = 0.5f;
// The colour the picture takes at full warp (red, green, blue, alpha).
constexpr float kWarpColour[4] = {0.1257f, 0.3997f, 0.312724f, 1.0f};
enum Variable { VAR_LENSDISTORT, VAR_COLORIZE, VAR_CHROMA, VAR_VIGNETTE, VAR_DESATURATION };
constexpr const char* kVariableNames[5] = {"lensdistort", "colorize", "chroma", "vignette", "desaturation"};
// The tunnel's camera: from in front of the model, looking at its centre.
constexpr float kTunnelCameraY = -90.0f;
constexpr float kTunnelFieldOfView = 50.0f;
constexpr float kTunnelDepthScale = 0.777f;

float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

TimeWarp::Effect TimeWarp::ComputeEffect(float strength, const Effect& base)
{
    const float s = Clamp01(std::isnan(strength) ? 0.0f : strength);
    const float w = Clamp01(std::sin(kPi * s));
    Effect out = base;
    out.lensdistort = w;
    out.vignette = 1.0f - w;
    for (int i = 0; i < 4; ++i)
        out.colorize[i] = kWarpColour[i] * s + base.colorize[i] * (1.0f - s);
    return out;
}

TimeWarp::TimeWarp(std::unique_ptr<TimeWarpHost> host) : m_host(std::move(host)), m_handler(*this)
{
    m_material = m_host->FindEffectMaterial();
    const qlr::MaterialClass* cls = m_material ? m_material->GetMaterialClass() : nullptr;
    if (!cls)
        return;
    m_hasVars = true;
    for (int i = 0; i < 5; ++i)
        m_vars[i] = cls->GetVariableIndex(qlr::CStr(kVariableNames[i]));
    auto scalar = [this](int var) {
        return m_vars[var] == kNoVariable ? 0.0f : m_material->GetScalarDef(m_vars[var], 0.0f);
    };
    m_base.lensdistort = scalar(VAR_LENSDISTORT);
    m_base.chroma = scalar(VAR_CHROMA);
    m_base.desaturation = scalar(VAR_DESATURATION);
    m_base.vignette = scalar(VAR_VIGNETTE);
    if (m_vars[VAR_COLORIZE] != kNoVariable) {
        const qlr::FColor colour = m_material->GetColorDef(m_vars[VAR_COLORIZE], qlr::FColor{0.0f, 0.0f, 0.0f, 0.0f});
        m_base.colorize[0] = colour.r;
        m_base.colorize[1] = colour.g;
        m_base.colorize[2] = colour.b;
        m_base.colorize[3] = colour.a;
    }
}

TimeWarp::~TimeWarp()
{
    if (GetNumSoundRefs() > 0)
        m_host->EndSounds(this);
    ApplyEffect(0.0f);
    DestroyScreen();
    if (m_material)
        m_material->Release();
}

float TimeWarp::GetMaxFactor() const
{
    return m_host->GetMaxFactor();
}

bool TimeWarp::CanCancel() const
{
    return m_state == STATE_WARP && m_host->IsCarrierRoaming();
}

bool TimeWarp::StartOrStop(bool start, bool timed)
{
    if (timed && start == IsEngagedNotStopping())
        return false;
    Request(start, timed);
    return true;
}

void TimeWarp::Request(bool start, bool transitions)
{
    if (!transitions) {
        if (start) {
            m_factor = GetMaxFactor();
            SetState(STATE_WARP, 0.0f, 0.0f, false);
        } else {
            m_factor = 1.0f;
            SetState(STATE_OFF, 0.0f, 0.0f, false);
        }
        m_elapsed = m_duration = 0.0f;
        RefreshWidgets();
        ApplyEffect(0.0f);
        return;
    }
    // Already going that way.
    if (start == IsEngagedNotStopping())
        return;
    m_lastDigit = -1;
    m_elapsed = 0.0f;
    m_duration = 0.0f;
    if (start) {
        switch (m_state) {
        case STATE_OFF: SetState(STATE_COUNTDOWN, 0.0f, kCountdownSeconds); break;
        // The countdown ends at the next update and the speed-up follows.
        case STATE_SLOWDOWN: SetState(STATE_COUNTDOWN, kRampSeconds, kRampSeconds); break;
        case STATE_STOPCOUNT: SetState(STATE_COUNTDOWN, 0.0f, kCountdownSeconds); break;
        default: break;
        }
    } else {
        switch (m_state) {
        case STATE_COUNTDOWN: SetState(STATE_OFF, 0.0f, 0.0f); break;
        case STATE_SPEEDUP: SetState(STATE_SLOWDOWN, 0.0f, kCountdownSeconds); break;
        case STATE_WARP: SetState(STATE_STOPCOUNT, 0.0f, kCountdownSeconds); break;
        default: break;
        }
    }
    RefreshWidgets();
}

void TimeWarp::SetState(int state, float elapsed, float duration, bool notify)
{
    m_state = state;
    m_elapsed = elapsed;
    m_duration = duration;
    EnsureScreen();
    if (notify && !m_host->IsLoadingGame()) {
        if (state == STATE_WARP)
            m_host->OnEnterTimeWarp(m_fromIsland, m_toIsland);
        else if (state == STATE_OFF)
            m_host->OnLeaveTimeWarp(m_fromIsland, m_toIsland);
    }
    if (state == STATE_OFF)
        m_courseFlag = false;
    if (state <= STATE_OFF)
        return;
    RefreshWidgets();
    switch (state) {
    case STATE_COUNTDOWN: SetText(m_infoText, "#ui_timewarp_start"); break;
    case STATE_STOPCOUNT: SetText(m_infoText, "#ui_timewarp_stop"); break;
    case STATE_SPEEDUP:
        SetText(m_infoText, "#ui_timewarp_start");
        PlayWarpSound("timewarp_on");
        break;
    case STATE_SLOWDOWN:
        SetText(m_infoText, "#ui_timewarp_stop");
        PlayWarpSound("timewarp_off");
        break;
    default: break;
    }
}

void TimeWarp::Update(float dt)
{
    if (m_state == STATE_OFF && !(m_duration > 0.0f))
        return;
    m_elapsed += dt;
    bool done = false;
    if (m_elapsed >= m_duration) {
        m_elapsed = m_duration;
        done = true;
    }
    const float t = m_duration > 0.0f ? Clamp01(m_elapsed / m_duration) : 1.0f;
    const float f = GetMaxFactor();
    switch (m_state) {
    case STATE_OFF:
        ApplyEffect(0.0f);
        if (done)
            m_elapsed = m_duration = 0.0f;
        break;
    case STATE_COUNTDOWN:
        m_factor = 1.0f;
        ApplyEffect(0.0f);
        Countdown();
        if (done)
            SetState(STATE_SPEEDUP, 0.0f, kRampSeconds);
        break;
    case STATE_SPEEDUP:
        m_factor = 1.0f + t * (f - 1.0f);
        ApplyEffect(t);
        if (done)
            SetState(STATE_WARP, 0.0f, 0.0f, true);
        break;
    case STATE_SLOWDOWN:
        m_factor = 1.0f + (1.0f - t) * (f - 1.0f);
        ApplyEffect(1.0f - t);
        if (done) {
            SetState(STATE_OFF, 0.0f, kClosingSeconds, true);
            m_host->OnWarpEnded();
        }
        break;
    case STATE_STOPCOUNT:
        m_factor = f;
        ApplyEffect(1.0f);
        Countdown();
        if (done)
            SetState(STATE_SLOWDOWN, 0.0f, kRampSeconds);
        break;
    case STATE_WARP: ApplyEffect(1.0f); break;
    default: break;
    }
    if (m_state != STATE_OFF && m_state != STATE_WARP)
        RefreshWidgets();
    if (qlr::Widget* hint = m_padHint.Get(GetWidgets())) {
        const qlr::Widget* cancel = m_cancel.Get(GetWidgets());
        const bool enabled = cancel && !cancel->IsFlagSet(qlr::WF_DISABLED);
        hint->Show(enabled && m_host->ShowsPadHint());
    }
}

void TimeWarp::Countdown()
{
    // Clamped before the conversion: a loaded time may lie far outside the
    // countdown.
    const int n = static_cast<int>(std::clamp(m_elapsed, -1000.0f, 2.0f));
    int digit = 2 - n;
    if (m_state == STATE_STOPCOUNT)
        digit = std::max(digit, -1);
    if (digit == m_lastDigit)
        return;
    m_lastDigit = digit;
    char text[16];
    std::snprintf(text, sizeof(text), "%i", digit + 1);
    SetText(m_countdown, text);
    PlayWarpSound("countdown_beep");
}

void TimeWarp::ApplyEffect(float strength)
{
    m_effectStrength = Clamp01(std::isnan(strength) ? 0.0f : strength);
    if (!m_hasVars)
        return;
    const Effect effect = ComputeEffect(strength, m_base);
    auto set = [this](int var, float value) {
        if (m_vars[var] != kNoVariable)
            m_material->SetScalar(m_vars[var], value);
    };
    set(VAR_CHROMA, effect.chroma);
    set(VAR_DESATURATION, effect.desaturation);
    set(VAR_LENSDISTORT, effect.lensdistort);
    set(VAR_VIGNETTE, effect.vignette);
    if (m_vars[VAR_COLORIZE] != kNoVariable)
        m_material->SetColor(m_vars[VAR_COLORIZE], qlr::FColor{effect.colorize[0], effect.colorize[1],
                                                               effect.colorize[2], effect.colorize[3]});
}

void TimeWarp::PlayWarpSound(const char* id)
{
    if (m_sound)
        m_host->StopSound(m_sound);
    m_sound = m_host->PlaySound(id, SOUND_FLAGS, this);
}

void TimeWarp::OnSoundEnd(unsigned handle)
{
    if (handle == m_sound)
        m_sound = 0;
}

void TimeWarp::SetText(const qlr::WidgetRef& ref, const char* text)
{
    qlr::Widget* widget = ref.Get(GetWidgets());
    if (auto* label = qlr::TextWidget::SafeCast(widget))
        label->SetText(text);
    else if (auto* button = qlr::ButtonWidget::SafeCast(widget))
        button->SetText(qlr::CStr(text));
}

qlr::Widget* TimeWarp::GetRoot() const
{
    return m_root.Get(GetWidgets());
}

qlr::Widget* TimeWarp::GetWidget(const char* name) const
{
    const qlr::IWidgetManager* widgets = GetWidgets();
    for (const qlr::WidgetRef* ref : {&m_area, &m_text, &m_infoText, &m_infoPanel, &m_countdown, &m_cancel,
                                      &m_padHint}) {
        qlr::Widget* widget = ref->Get(widgets);
        if (widget && widget->GetName() == qlr::CStr(name))
            return widget;
    }
    return nullptr;
}

void TimeWarp::EnsureScreen()
{
    const bool exists = GetRoot() != nullptr;
    if (!exists && m_state > STATE_OFF)
        BuildScreen();
    else if (exists && m_state <= STATE_OFF)
        DestroyScreen();
}

void TimeWarp::BuildScreen()
{
    qlr::IWidgetManager* widgets = GetWidgets();
    qlr::Widget* root = widgets ? CreateLayoutFile(widgets, LAYOUT, false) : nullptr;
    if (!root)
        return;
    root->Show(false);
    widgets->AddChild(root);
    m_root = root;
    auto find = [root](const char* name) { return root->FindAnyWidget(qlr::CStr(name)); };
    m_area = find("TimeWarpAreaBack");
    BuildTunnel(m_area.Get(widgets));
    m_infoText = find("TimeWarpInfoText");
    m_text = find("TimeWarpText");
    m_countdown = find("TimeWarpCountDown");
    m_cancel = find("CancelButton");
    m_padHint = find("PadHintLB_icon");
    if (qlr::Widget* panel = find("TimeWarpInfoPanel")) {
        if (qlr::Widget* parent = panel->GetParent())
            parent->RemoveChild(panel);
        widgets->AddChild(panel);
        m_infoPanel = panel;
    }
    if (qlr::Widget* cancel = m_cancel.Get(widgets))
        cancel->SetHandler(&m_handler);
    PlaceScreen();
    RefreshTexts();
}

void TimeWarp::BuildTunnel(qlr::Widget* area)
{
    auto* target = qlr::RenderTargetWidget::SafeCast(area);
    if (!target || !qlr::g_pWorldManager)
        return;
    m_world = qlr::g_pWorldManager->CreateWorld(qlr::CStr(TUNNEL_WORLD_CLASS), qlr::CStr(TUNNEL_WORLD_NAME));
    if (!m_world)
        return;
    m_world->Create(qlr::CStr(""), qlr::AAB(-8000.0f, -8000.0f, -100.0f, 8000.0f, 8000.0f, 2000.0f),
                    qlr::Vector3(8000.0f, 8000.0f, 4000.0f), 4, nullptr, true);
    // Create gives the world the name it is passed: the name comes after.
    m_world->SetName(TUNNEL_WORLD_NAME);
    m_world->EnableClearRT(true);
    target->SetWorld(m_world, 0, nullptr);

    CurrentWorldScope current(m_world);
    qlr::EntityManager* entities = qlr::g_pEntityManager;
    const qlr::EntityDef* def = entities ? entities->GetEntityDef(qlr::CStr(TUNNEL_CLASS)) : nullptr;
    if (def) {
        qlr::RWEntitySource source(def, qlr::CStr(TUNNEL_ENTITY));
        source.SetValue(qlr::CStr("model"), qlr::CStr(TUNNEL_MODEL));
        m_tunnel = entities->CreateEntity(m_world, &source, qlr::CStr(TUNNEL_CLASS));
    }
    if (m_tunnel) {
        // A model class that does not read its model key yet is given it.
        if (!m_tunnel->GetVObject())
            if (auto* model = dynamic_cast<game::NonInteractiveEntity*>(m_tunnel))
                model->SetModel(TUNNEL_MODEL);
        m_tunnel->SetFlags(1);
        qlr::Matrix43 matrix(true);
        matrix.m[2] = qlr::Vector3(0.0f, 0.0f, kTunnelDepthScale);
        m_tunnel->SetMatrix(matrix);
    } else {
        qlr::LogSeamF(3, "!!! Time warp: no tunnel entity \"%s\" of class %s", TUNNEL_ENTITY, TUNNEL_CLASS);
    }
    // Looking along +y from in front of the tunnel, z up.
    qlr::Matrix43 camera(true);
    camera.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    camera.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    camera.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    camera.m[3] = qlr::Vector3(0.0f, kTunnelCameraY, 0.0f);
    m_world->SetCamera(0, camera);
    m_world->SetCameraVerticalFOV(0, kTunnelFieldOfView);
}

void TimeWarp::DestroyTunnel()
{
    if (auto* target = qlr::RenderTargetWidget::SafeCast(m_area.Get(GetWidgets())))
        if (target->GetWorld() == m_world)
            target->SetWorld(nullptr, 0, nullptr);
    qlr::BaseWorld* world = m_world;
    m_world = nullptr;
    // The world frees the entity it was deleted from as it is released.
    if (m_tunnel && !m_tunnel->IsDeleted())
        m_tunnel->Delete();
    m_tunnel = nullptr;
    if (!world)
        return;
    if (qlr::BaseWorld::Current() == world)
        qlr::BaseWorld::MakeCurrent(nullptr);
    world->UnloadEntities();
    world->Cleanup();
    world->Release();
}

void TimeWarp::DestroyScreen()
{
    DestroyTunnel();
    qlr::IWidgetManager* widgets = GetWidgets();
    if (qlr::Widget* cancel = m_cancel.Get(widgets))
        cancel->SetHandler(nullptr);
    m_padHint.Reset();
    for (qlr::WidgetRef* ref : {&m_infoPanel, &m_root}) {
        if (qlr::Widget* widget = ref->Get(widgets)) {
            if (!widget->GetParent())
                widgets->RemoveChild(widget);
            widget->DestroyWithChildren();
        }
        ref->Reset();
    }
    for (qlr::WidgetRef* ref : {&m_area, &m_text, &m_infoText, &m_countdown, &m_cancel})
        ref->Reset();
}

void TimeWarp::PlaceScreen()
{
    qlr::Widget* area = m_area.Get(GetWidgets());
    qlr::Rect2D rect;
    if (!area || !m_host->GetFeedRect(rect))
        return;
    area->SetPos(area->ComputeLogicalRect(rect), true);
    if (qlr::Widget* panel = m_infoPanel.Get(GetWidgets()))
        panel->SetSize(area->GetSize(), true);
}

void TimeWarp::RefreshWidgets()
{
    qlr::IWidgetManager* widgets = GetWidgets();
    if (!GetRoot())
        return;
    const bool busy = IsEngagedNot5();
    const bool counting = m_state == STATE_COUNTDOWN || m_state == STATE_STOPCOUNT;
    const bool ramping = IsRamping();
    const bool full = AtFullSpeed();
    const bool roam = m_host->IsCarrierRoaming();
    auto show = [widgets](const qlr::WidgetRef& ref, bool on) {
        if (qlr::Widget* widget = ref.Get(widgets))
            widget->Show(on);
    };
    show(m_root, busy || full);
    show(m_area, full || ramping);
    show(m_infoText, counting || ramping);
    show(m_countdown, counting || ramping);
    show(m_text, full && !counting);
    show(m_cancel, full && roam);
    if (qlr::Widget* cancel = m_cancel.Get(widgets)) {
        if (m_state == STATE_WARP)
            cancel->ClearFlags(qlr::WF_DISABLED);
        else
            cancel->SetFlags(qlr::WF_DISABLED);
    }
}

void TimeWarp::RefreshTexts()
{
    if (!GetRoot())
        return;
    SetText(m_text, "#ui_timewarp_active");
    SetText(m_infoText, "#ui_timewarp_start");
    SetText(m_cancel, "#ui_timewarp_cancel");
}

void TimeWarp::SetRoute(int fromIsland, int toIsland)
{
    m_fromIsland = fromIsland;
    m_toIsland = toIsland;
}

TimeWarpController::SavedState TimeWarp::GetSavedState() const
{
    SavedState state;
    state.factor = m_factor;
    state.state = m_state;
    state.from = m_elapsed;
    state.progress = m_duration;
    state.pending = static_cast<unsigned>(m_lastDigit);
    state.timed = m_courseFlag;
    state.island = m_fromIsland;
    state.otherIsland = m_toIsland;
    return state;
}

void TimeWarp::RestoreSavedState(const SavedState& state)
{
    if (!Read(state))
        qlr::LogSeamF(3, "!!! Time warp: refused a saved state %d with factor %g", state.state,
                      static_cast<double>(state.factor));
}

bool TimeWarp::Read(const SavedState& state)
{
    // A state the machine does not have, or a factor, time or duration
    // that is not a number, would leave the game's speed undefined.
    if (state.state < STATE_OFF || state.state > STATE_WARP || !std::isfinite(state.factor) ||
        !std::isfinite(state.from) || !std::isfinite(state.progress))
        return false;
    m_factor = state.factor;
    m_state = state.state;
    m_elapsed = state.from;
    m_duration = state.progress;
    m_lastDigit = static_cast<int>(state.pending);
    m_courseFlag = state.timed;
    m_fromIsland = state.island;
    m_toIsland = state.otherIsland;
    m_sound = 0;
    EnsureScreen();
    RefreshWidgets();
    return true;
}

bool TimeWarp::CancelHandler::OnClick(const qlr::WidgetEventClick& event)
{
    qlr::Widget* cancel = m_warp.m_cancel.Get(m_warp.GetWidgets());
    if (!cancel || event.m_pWidget != cancel)
        return WidgetEventHandler::OnClick(event);
    if (m_warp.CanCancel())
        m_warp.Cancel();
    return true;
}
