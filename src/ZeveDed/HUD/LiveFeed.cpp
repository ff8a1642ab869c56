#include "ZeveDed/HUD/LiveFeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZeveDed/GUI/TextScrollWidget.h"
#include "ZeveDed/HUD/LiveFeedHost.h"
#include "ZeveDed/HUD/LiveFeedStatus.h"
#include "ZeveDed/HUD/StatusLine.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetalignment.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetsource.h"

namespace {

constexpr const char* kOverlayNames[] = {"CurrentTaskBack", "UnitNumberBack", "UnitNumberText",
                                         "CurrentTaskText", "ResourceCount", "ProductionRate",
                                         "DateBack",        "DateText",       "BarqueBarContainer",
                                         "BarqueBarSlider"};

constexpr const char* kEnergyIcon = "set:vhgui_quellar image:Icon28Energy";
constexpr const char* kHealthIcon = "set:vhgui_quellar image:Icon28Health";
constexpr const char* kDroneIcon = "set:vhgui_quellar image:Icon28Drone";
constexpr const char* kViewDroneIcon = "set:vhgui_quellar image:Icon28UAV";
constexpr int kNameWritten = 99999999;

// A template cut out of its layout: the caller owns it.
qlr::WidgetSource* CutTemplate(qlr::WidgetSource* layout, const char* name)
{
    qlr::WidgetSource* node = layout->FindChildren(qlr::CStr(name), true);
    if (node && node->GetParent())
        node->GetParent()->RemoveChild(node);
    return node;
}

} // namespace

LiveFeed::LiveFeed(qlr::IWidgetManager* widgets) : ScreenHandler(KIND), m_widgets(widgets) {}

LiveFeed::~LiveFeed()
{
    Clear();
}

bool LiveFeed::IsBuilt() const
{
    return GetTarget() != nullptr;
}

qlr::RenderTargetWidget* LiveFeed::GetTarget() const
{
    return static_cast<qlr::RenderTargetWidget*>(m_targetRef.Get(m_widgets));
}

qlr::Widget* LiveFeed::GetFrame() const
{
    return m_frameRef.Get(m_widgets);
}

void LiveFeed::Clear()
{
    m_lines.clear();
    m_textTemplate.reset();
    m_progressTemplate.reset();
    m_textLineStyle = nullptr;
    for (qlr::WidgetRef& ref : m_overlay)
        ref.Reset();
    if (qlr::RenderTargetWidget* target = GetTarget())
        target->SetWorld(nullptr, target->GetCamera(), nullptr);
    if (qlr::Widget* noise = m_noiseRef.Get(m_widgets)) {
        if (qlr::Widget* parent = noise->GetParent())
            parent->RemoveChild(noise);
        noise->DestroyWithChildren();
    }
    m_noiseRef.Reset();
    // The target and the frame are top-level widgets of their own.
    for (qlr::WidgetRef* ref : {&m_targetRef, &m_frameRef, &m_rootRef}) {
        if (qlr::Widget* widget = ref->Get(m_widgets)) {
            if (!widget->GetParent())
                m_widgets->RemoveChild(widget);
            widget->DestroyWithChildren();
        }
        ref->Reset();
    }
    m_root = nullptr;
}

bool LiveFeed::Load()
{
    Clear();
    qlr::WidgetSource* layout = m_widgets ? LoadLayoutFile(m_widgets, LAYOUT) : nullptr;
    if (!layout)
        return false;
    // The status lines' templates leave the layout before its widgets are
    // made; the text line's style is its class's style of its "style"
    // value, and the text template takes the progress template's value.
    m_textTemplate.reset(CutTemplate(layout, "LiveFeedTextItem"));
    m_progressTemplate.reset(CutTemplate(layout, "LiveFeedProgressItem"));
    if (m_textTemplate) {
        if (const auto* cls = dynamic_cast<const qlr::UIWidgetClass*>(m_textTemplate->GetClass()))
            m_textLineStyle = cls->GetStyle(unsigned(std::max(0, m_textTemplate->GetIntegerDef("style", 0))));
        const int index = m_textTemplate->GetClass()->GetVariableIndex("style");
        if (index >= 0 && m_progressTemplate) {
            char value[16];
            std::snprintf(value, sizeof value, "%i", m_progressTemplate->GetIntegerDef("style", 0));
            m_textTemplate->SetVariable(unsigned(index), qlr::CStr(value));
        }
    }
    qlr::Widget* root = m_widgets->CreateWidgets(layout, nullptr);
    delete layout;
    if (!root)
        return false;
    m_widgets->AddChild(root);
    root->SetHandler(this);
    root->Show(false);
    m_root = root;
    m_rootRef = root;
    auto* target = qlr::RenderTargetWidget::SafeCast(root->FindAnyWidget(qlr::CStr("LiveFeed")));
    if (!target) {
        qlr::LogSeamF(4, "Layout '%s' lacks the live feed's widget '%s'", LAYOUT, "LiveFeed");
        return false;
    }
    qlr::Widget* frame = root->FindAnyWidget(qlr::CStr("LiveFeedFrame"));
    // The small picture's place in the workspace: its rectangle in the
    // layout, moved by the parents it leaves.
    m_small = target->GetRect();
    for (const qlr::Widget* parent = target->GetParent(); parent; parent = parent->GetParent()) {
        m_small.x += parent->GetRect().x;
        m_small.y += parent->GetRect().y;
    }
    for (qlr::Widget* widget : {static_cast<qlr::Widget*>(target), frame}) {
        if (!widget)
            continue;
        if (qlr::Widget* parent = widget->GetParent())
            parent->RemoveChild(widget);
        m_widgets->AddChild(widget);
    }
    target->SetHandler(this);
    target->Show(false);
    m_targetRef = target;
    m_frameRef = frame;
    // The noise over the picture (the data's noise texture), hidden until a
    // burst or a weak link.
    if (qlr::Widget* noise = m_widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, target,
                                                     qlr::Rect2D{0.0f, 0.0f, 1280.0f, 720.0f}, 0x0404400Du,
                                                     0xFFFFFFFFu, 1)) {
        if (auto* image = qlr::ImageWidget::SafeCast(noise))
            image->LoadImageFile(0, "textures/noise");
        noise->Show(false);
        m_noiseRef = noise;
    }
    for (int i = 0; i < OVERLAY_COUNT; ++i)
        m_overlay[std::size_t(i)] = root->FindAnyWidget(qlr::CStr(kOverlayNames[i]));
    if (qlr::Widget* barque = GetOverlayWidget("BarqueBarContainer"))
        barque->Show(false);
    if (const qlr::Widget* area = root->FindAnyWidget(qlr::CStr("BarqueBarSliderArea")))
        m_sliderTravel = area->GetRect().height;
    SetOverlayText(PRODUCTION_RATE, "");
    Reset();
    Layout();
    return true;
}

qlr::Widget* LiveFeed::GetOverlayWidget(const char* name) const
{
    for (int i = 0; i < OVERLAY_COUNT; ++i)
        if (std::string(kOverlayNames[i]) == name)
            return m_overlay[std::size_t(i)].Get(m_widgets);
    return nullptr;
}

void LiveFeed::SetOverlayText(int widget, const char* text)
{
    qlr::Widget* w = m_overlay[std::size_t(widget)].Get(m_widgets);
    if (auto* scroll = TextScrollWidget::SafeCast(w))
        scroll->SetText(text);
    else if (auto* label = qlr::TextWidget::SafeCast(w))
        label->SetTextEx(text, nullptr);
}

void LiveFeed::Reset()
{
    m_lastMode = MODE_NONE;
    m_lastUnitSlot = -1;
    m_lastSlot = -1;
    m_lastTimeWarp = -1;
    m_refresh = true;
    m_objectiveShown = false;
    m_lastObjective.clear();
}

void LiveFeed::RefreshTexts()
{
    m_objectiveShown = false;
    m_refresh = true;
}

void LiveFeed::SetWorld(qlr::BaseWorld* world)
{
    if (qlr::RenderTargetWidget* target = GetTarget()) {
        target->SetWorld(world, target->GetCamera(), nullptr);
        UpdateVisibility();
    }
}

qlr::BaseWorld* LiveFeed::GetWorld() const
{
    const qlr::RenderTargetWidget* target = GetTarget();
    return target ? target->GetWorld() : nullptr;
}

void LiveFeed::SetState(int state)
{
    m_state = state;
    m_progress = state == STATE_SMALL ? 0.0f : 1.0f;
    Layout();
    UpdateVisibility();
}

void LiveFeed::Layout()
{
    qlr::RenderTargetWidget* target = GetTarget();
    if (!target)
        return;
    float t = 0.0f;
    switch (m_state) {
    case STATE_FULL: t = 1.0f; break;
    case STATE_SHRINKING: t = 1.0f - m_progress; break;
    case STATE_GROWING: t = m_progress; break;
    default: break;
    }
    const float width = float(m_widgets->GetWorkspaceWidth());
    const float height = float(m_widgets->GetWorkspaceHeight());
    const qlr::Rect2D& r = m_small;
    const qlr::Rect2D rect = {r.x + (0.0f - r.x) * t, r.y + (0.0f - r.y) * t, r.width + (width - r.width) * t,
                              r.height + (height - r.height) * t};
    target->SetPos(rect, true);
    if (qlr::Widget* frame = GetFrame())
        frame->SetPos(qlr::Rect2D{rect.x - 2.0f, rect.y - 2.0f, rect.width + 6.0f, rect.height + 6.0f}, true);
    if (qlr::Widget* noise = GetNoise())
        noise->SetPos(qlr::Rect2D{0.0f, 0.0f, rect.width, rect.height}, true);
    // The overlay's backs and the status lines fade out as the feed grows.
    const unsigned black = unsigned(std::clamp(1.0f - t, 0.0f, 1.0f) * 255.0f) << 24;
    for (int back : {CURRENT_TASK_BACK, UNIT_NUMBER_BACK, DATE_BACK})
        if (qlr::Widget* widget = m_overlay[std::size_t(back)].Get(m_widgets))
            widget->SetColor(black);
    for (const auto& line : m_lines)
        line->SetColour(black);
}

qlr::ImageWidget* LiveFeed::GetNoise() const
{
    return qlr::ImageWidget::SafeCast(m_noiseRef.Get(m_widgets));
}

void LiveFeed::GoFull(bool atOnce, bool enterFlag)
{
    m_enterFlag = enterFlag;
    if (!atOnce) {
        m_state = STATE_GROWING;
        m_progress = 0.0f;
        m_animationTime = 0.0f;
        Layout();
        return;
    }
    if (IsAnimating()) {
        FinishAnimation();
        return;
    }
    m_state = STATE_FULL;
    m_progress = 1.0f;
    m_animationTime = 0.0f;
    Layout();
    if (m_host)
        m_host->EnterActionView(m_enterFlag);
}

void LiveFeed::GoSmall(bool atOnce)
{
    if (!atOnce) {
        m_state = STATE_SHRINKING;
        m_progress = 0.0f;
        m_animationTime = 0.0f;
        Layout();
        SetVisible(true);
        if (m_host)
            m_host->BeginMapView();
        return;
    }
    if (IsAnimating()) {
        FinishAnimation();
        return;
    }
    m_state = STATE_SMALL;
    m_progress = 0.0f;
    m_animationTime = 0.0f;
    Layout();
    if (m_host)
        m_host->EnterMapView();
}

void LiveFeed::Animate(float timeSlice)
{
    m_animationTime += timeSlice;
    m_progress += ((1.0f - std::min(m_progress, 1.0f)) * 6.0f + 1.0f) * timeSlice;
    m_progress = std::clamp(m_progress, 0.0f, 1.0f);
    Layout();
    if (m_progress >= 1.0f)
        FinishAnimation();
}

void LiveFeed::FinishAnimation()
{
    m_progress = 1.0f;
    Layout();
    if (m_state == STATE_SHRINKING) {
        m_state = STATE_SMALL;
        if (m_host)
            m_host->EnterMapView();
    } else if (m_state == STATE_GROWING) {
        m_state = STATE_FULL;
        if (m_host)
            m_host->EnterActionView(m_enterFlag);
    }
}

void LiveFeed::StartBurst(float seconds)
{
    if (qlr::Widget* noise = GetNoise()) {
        noise->Show(true);
        m_noiseShown = true;
    }
    m_burstLeft = seconds;
    m_burstLength = seconds;
}

void LiveFeed::StopBurst()
{
    m_burstLeft = 0.0f;
    m_burstLength = 0.0f;
}

void LiveFeed::StepNoise(float timeSlice)
{
    qlr::ImageWidget* noise = GetNoise();
    if (!noise)
        return;
    if (!m_host) {
        m_linkNoise = 0.0f;
    } else if (m_host->IsGameOver()) {
        // After the game the link's noise fades by a share of itself.
        const float before = m_linkNoise;
        m_linkNoise = std::clamp(before + (0.0f - before) * timeSlice, 0.0f, before);
    } else {
        m_linkNoise = std::clamp(m_host->GetLinkNoise(), 0.0f, 1.0f);
    }
    const bool shown = m_linkNoise > 0.0f || m_burstLeft > 0.0f;
    if (shown != m_noiseShown) {
        noise->Show(shown);
        m_noiseShown = shown;
    }
    if (!shown)
        return;
    const float scale = m_host ? m_host->GetTimeScale() : 1.0f;
    m_burstLeft = std::max(m_burstLeft - timeSlice / (scale > 0.0f ? scale : 1.0f), 0.0f);
    // Every burst fades over its own length, the long ones too.
    const float burst = m_burstLength > 0.0f ? m_burstLeft / m_burstLength : 0.0f;
    const float l = std::max(burst, m_linkNoise);
    noise->SetColor((unsigned(l * 255.0f) << 24) | (unsigned(l * 209.0f) << 16) | (unsigned(l * 250.0f) << 8) |
                    unsigned(l * 255.0f));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float a = unit(m_random);
    const float b = unit(m_random);
    const float uv[8] = {a, b, a + 3.0f, b, a + 3.0f, b + 3.0f, a, b + 3.0f};
    noise->SetUV(uv);
    if (m_burstLeft <= 0.0f)
        StopBurst();
}

bool LiveFeed::OnMouseButtonDown(const qlr::WidgetEventMouseButtonDown& event)
{
    const qlr::RenderTargetWidget* target = GetTarget();
    if (!target || event.m_pWidget != target || event.m_iButton != 0)
        return false;
    if (m_state == STATE_FULL) {
        if (!m_host || !m_host->IsRadarClick(event.m_iX, event.m_iY))
            return true;
    } else if (m_state == STATE_SMALL) {
        if (m_host && m_host->IsTimeWarp())
            return true;
    } else {
        return false;
    }
    if (m_host)
        m_host->OpenMapOnUnit();
    return true;
}

void LiveFeed::UpdateVisibility()
{
    qlr::RenderTargetWidget* target = GetTarget();
    if (!target)
        return;
    GameSession* game = GetGame();
    // The time warp's tunnel takes the picture's place from its speed-up on.
    const bool warping = m_host && m_host->GetTimeWarpState() > 1;
    target->Show(!(game && game->InCutscene()) && !warping);
    if (qlr::Widget* frame = GetFrame())
        frame->Show(m_state != STATE_FULL);
}

void LiveFeed::Update(float timeSlice)
{
    ScreenHandler::Update(timeSlice);
    if (IsVisibleState() && m_root && !m_root->IsVisible())
        m_root->Show(true);
    if (IsAnimating())
        Animate(timeSlice);
    StepNoise(timeSlice);
    UpdateVisibility();
    if (!m_status || !IsBuilt())
        return;
    LiveFeedSubject subject;
    m_status->DescribeSubject(subject);
    UpdateObjective(subject.objective, timeSlice);
    if (IsFull())
        return;
    UpdateStatus(subject, timeSlice);
}

void LiveFeed::UpdateObjective(const std::string& text, float timeSlice)
{
    qlr::Widget* frameText = m_host ? m_host->GetFrameObjectiveText() : nullptr;
    if (!m_objectiveShown || text != m_lastObjective) {
        m_objectiveShown = true;
        m_lastObjective = text;
        // Both texts take the objective and start scrolling again.
        SetOverlayText(CURRENT_TASK_TEXT, text.c_str());
        if (auto* scroll = TextScrollWidget::SafeCast(m_overlay[CURRENT_TASK_TEXT].Get(m_widgets)))
            scroll->SetScrollMode(TextScrollWidget::STILL);
        if (auto* scroll = TextScrollWidget::SafeCast(frameText)) {
            scroll->SetText(text.c_str());
            scroll->SetScrollMode(TextScrollWidget::STILL);
        } else if (auto* label = qlr::TextWidget::SafeCast(frameText)) {
            label->SetTextEx(text.c_str(), nullptr);
        }
    }
    // The scroller on screen advances: the frame's while the feed fills the
    // screen, the feed's own otherwise.
    qlr::Widget* shown = IsFull() ? frameText : m_overlay[CURRENT_TASK_TEXT].Get(m_widgets);
    if (auto* scroll = TextScrollWidget::SafeCast(shown))
        scroll->Update(timeSlice);
}

std::string LiveFeed::SmallIcon(const std::string& icon)
{
    const std::string name = icon.empty() ? "set:vhgui_quellar image:Icon40EmptySlot" : icon;
    const std::string marker = "image:Icon40";
    const std::size_t at = name.find(marker);
    if (at == std::string::npos)
        return StatusLine::FAILED_ICON;
    return "set:vhgui_quellar image:Icon28" + name.substr(at + marker.size());
}

void LiveFeed::SplitTime(float seconds, bool roundUp, float hoursPerDay, int& days, int& hours, int& minutes)
{
    const float whole = roundUp ? std::ceil(seconds / 60.0f) : std::floor(seconds / 60.0f);
    const int total = std::max(0, int(whole));
    const int perDay = std::max(1, int(hoursPerDay));
    days = (total / 60) / perDay;
    hours = (total / 60) % perDay;
    minutes = total % 60;
}

StatusLine* LiveFeed::MakeLine(bool progress, int position, const std::string& icon)
{
    qlr::WidgetSource* source = progress ? m_progressTemplate.get() : m_textTemplate.get();
    qlr::Widget* frame = GetFrame();
    if (!source || !frame)
        return nullptr;
    qlr::Widget* widget = m_widgets->CreateWidgets(source, nullptr);
    if (!widget)
        return nullptr;
    frame->AddChild(widget, true);
    // The lines stack upwards from the frame's bottom slot.
    const float height = widget->GetRect().height;
    widget->SetPos(2.0f, position == 0 ? -35.0f : -35.0f - float(position) * (height + 2.0f), true);
    widget->Show(true);
    m_lines.push_back(std::make_unique<StatusLine>(m_widgets, widget));
    StatusLine* line = m_lines.back().get();
    if (!icon.empty())
        line->SetIcon(icon.c_str());
    return line;
}

StatusLine* LiveFeed::Line(std::size_t index, bool rebuild, bool progress, int position, const std::string& icon,
                           bool makePastEnd)
{
    if (!rebuild && index < m_lines.size())
        return m_lines[index].get();
    if (rebuild || makePastEnd)
        return MakeLine(progress, position, icon);
    return nullptr;
}

void LiveFeed::FillLines(int mode, const LiveFeedSubject& subject, bool rebuild)
{
    char text[64];
    switch (mode) {
    case MODE_TIME_WARP: {
        // The bottom slot stays empty: the energy takes the second, the
        // arrival time the third.
        if (StatusLine* energy = Line(0, rebuild, true, 1, kEnergyIcon, false))
            energy->SetProgress(subject.carrierEnergy);
        if (StatusLine* arrival = Line(1, rebuild, false, 2, "", false)) {
            const int seconds = int(subject.arrivalSeconds);
            if (seconds != arrival->GetCacheA()) {
                int days = 0, hours = 0, minutes = 0;
                SplitTime(subject.arrivalSeconds, true, subject.hoursPerDay, days, hours, minutes);
                std::snprintf(text, sizeof text, "%s %03d, %02d:%02d", "#island_prop_eta_label", days, hours,
                              minutes);
                arrival->SetText(text, seconds, arrival->GetCacheB());
            }
        }
        break;
    }
    case MODE_CARRIER:
        if (StatusLine* energy = Line(0, rebuild, true, 0, kEnergyIcon, false))
            energy->SetProgress(subject.carrierEnergy);
        break;
    case MODE_DEFENCES: {
        std::size_t k = 0;
        const LiveFeedTurret* places[5] = {};
        for (const LiveFeedTurret& turret : subject.turrets)
            if (turret.index >= 0 && turret.index < 5)
                places[turret.index] = &turret;
        for (const LiveFeedTurret* turret : places) {
            if (!turret)
                continue;
            if (StatusLine* line = Line(k, rebuild, false, int(k), SmallIcon(turret->icon), true);
                line && (line->GetCacheA() != turret->count || line->GetCacheB() != turret->capacity)) {
                std::snprintf(text, sizeof text, "%i/%i", turret->count, turret->capacity);
                line->SetText(text, turret->count, turret->capacity);
            }
            ++k;
        }
        struct Defence {
            const char* icon;
            bool available, out;
            const char *undocked, *docked, *none;
        };
        const Defence defences[] = {
            {kDroneIcon, subject.dronesAvailable, subject.dronesOut, "#ui_liveview_deffense_drones_undocked",
             "#ui_liveview_deffense_drones_docked", "#ui_liveview_deffense_drones_NA"},
            {kViewDroneIcon, subject.viewDroneAvailable, subject.viewDroneOut, "#ui_liveview_view_drone_undocked",
             "#ui_liveview_view_drone_docked", "#ui_liveview_view_drone_NA"},
        };
        for (const Defence& d : defences) {
            if (StatusLine* line = Line(k, rebuild, false, int(k), d.icon, true);
                line && (line->GetCacheA() != int(d.available) || line->GetCacheB() != int(d.out)))
                line->SetText(d.available ? (d.out ? d.undocked : d.docked) : d.none, int(d.available), int(d.out));
            ++k;
        }
        if (StatusLine* line = Line(k, rebuild, false, int(k), SmallIcon(subject.hammerheadIcon), true);
            line && line->GetCacheA() != int(subject.hammerheadAvailable))
            line->SetText(subject.hammerheadAvailable ? "#ui_liveview_hammer_head_available"
                                                      : "#ui_liveview_hammer_head_NA",
                          int(subject.hammerheadAvailable), line->GetCacheB());
        break;
    }
    case MODE_UNIT: {
        if (StatusLine* health = Line(0, rebuild, true, 0, kHealthIcon, false))
            health->SetProgress(subject.destroyed ? 0.0f : subject.health);
        if (StatusLine* energy = Line(1, rebuild, true, 1, kEnergyIcon, false))
            energy->SetProgress(subject.energy);
        // Three places by the templates' kinds, a later item taking the
        // place of an earlier one.
        const LiveFeedItem* places[3] = {};
        for (const LiveFeedItem& item : subject.equipment)
            places[item.kind == 1 ? 0 : item.kind == 2 ? 1 : 2] = &item;
        std::size_t k = 2;
        for (const LiveFeedItem* item : places) {
            if (!item || !item->listed)
                continue;
            StatusLine* line = Line(k, rebuild, false, int(k), SmallIcon(item->icon), false);
            ++k;
            if (!line)
                continue;
            if (item->capacity == -1) {
                // An unlimited item shows its name, once.
                if (line->GetCacheA() != kNameWritten)
                    line->SetText(item->name.c_str(), kNameWritten, item->capacity);
                continue;
            }
            if (line->GetCacheA() == item->count && line->GetCacheB() == item->capacity)
                continue;
            if (item->percent)
                std::snprintf(text, sizeof text, "%i%%", int(item->fraction * 100.0f));
            else
                std::snprintf(text, sizeof text, "%i/%i", item->count, item->capacity);
            line->SetText(text, item->count, item->capacity);
        }
        break;
    }
    default:
        break;
    }
}

void LiveFeed::UpdateStatus(const LiveFeedSubject& subject, float timeSlice)
{
    const int slot = subject.slot;
    const int warp = subject.timeWarp ? 1 : 0;
    const int mode = subject.timeWarp ? MODE_TIME_WARP
                     : slot < 0       ? MODE_NONE
                     : slot == 0      ? MODE_CARRIER
                     : slot == 9      ? MODE_DEFENCES
                                      : MODE_UNIT;
    const bool rebuild = mode != m_lastMode || slot != m_lastSlot || warp != m_lastTimeWarp || m_refresh;
    if (rebuild) {
        m_lines.clear();
        m_refresh = false;
    }
    m_lastMode = mode;
    m_lastSlot = slot;
    m_lastTimeWarp = warp;
    FillLines(mode, subject, rebuild);
    if (rebuild && !m_lines.empty())
        m_lines.back()->SetStyle(m_textLineStyle);
    if (rebuild)
        Layout();

    char text[64];
    m_dateTimer += timeSlice;
    if (m_dateTimer >= 0.5f) {
        m_dateTimer = 0.0f;
        int days = 0, hours = 0, minutes = 0;
        SplitTime(subject.missionSeconds, false, subject.hoursPerDay, days, hours, minutes);
        std::snprintf(text, sizeof text, "%s %03d, %02d:%02d", "#ui_liveview_day_in_missiontime", days, hours,
                      minutes);
        SetOverlayText(DATE_TEXT, text);
    }
    if (slot != m_lastUnitSlot) {
        m_lastUnitSlot = slot;
        std::snprintf(text, sizeof text, "%i", slot == 9 ? 0 : slot + 1 < 0 ? 0 : slot + 1);
        SetOverlayText(UNIT_NUMBER_TEXT, text);
    }
    if (qlr::Widget* barque = m_overlay[BARQUE_CONTAINER].Get(m_widgets)) {
        barque->Show(subject.barqueSailing);
        if (qlr::Widget* slider = m_overlay[BARQUE_SLIDER].Get(m_widgets); slider && subject.barqueSailing)
            slider->SetPos(slider->GetRect().x, std::clamp(subject.barqueShare, 0.0f, 1.0f) * m_sliderTravel, true);
    }
    if (subject.hasProduction) {
        const int resources = int(subject.resources);
        if (resources != m_lastResources) {
            m_lastResources = resources;
            std::snprintf(text, sizeof text, "%d", resources);
            SetOverlayText(RESOURCE_COUNT, text);
            if (qlr::Widget* count = m_overlay[RESOURCE_COUNT].Get(m_widgets))
                count->SetColor(float(resources) < subject.resourcesLimit ? 0xFFFFFFFFu : 0xFFFF0000u);
        }
        if (subject.production != m_lastProduction) {
            m_lastProduction = subject.production;
            std::snprintf(text, sizeof text, "%0.1f", double(subject.production));
            SetOverlayText(PRODUCTION_RATE, text);
        }
    }
}
