#include "ZeveDed/Shell/ScreenHandler.h"

#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"

namespace {

const char* const kPadHintNames[] = {"PadHintA", "PadHintB", "PadHintX", "PadHintY"};
const char* const kPadHintIcons[] = {"PadHintA_icon", "PadHintB_icon", "PadHintX_icon", "PadHintY_icon"};

bool IsPadHintButton(int button)
{
    return button >= ScreenHandler::BUTTON_A && button <= ScreenHandler::BUTTON_Y;
}

} // namespace

bool ScreenHandler::OnController(const qlr::WidgetEventController& event)
{
    if (event.m_iCode != 2 || event.m_iValue >= 0)
        return false;
    UIManager* ui = GetUIManager();
    if (ui && ui->IsCurrentMenu(this))
        ui->CloseShownMenu();
    return true;
}

void ScreenHandler::Clear()
{
    m_fadeCount = 0;
    m_hintsRoot = nullptr;
}

void ScreenHandler::SetVisible(bool visible)
{
    if (visible && !m_visibleState)
        NoteShown();
    m_visibleState = visible;
    // The bit alone: a screen whose Show shows it through SetVisible must
    // not be called back.
    HUDWidgetEventHandler::Show(visible);
    if (m_root)
        m_root->Show(visible);
}

void ScreenHandler::Update(float timeSlice)
{
    ++m_frameCounter;
    ShowButtonHints(AreButtonHintsAllowed());
    if (m_frameCounter > m_fadeDelay && m_fadeCount > 0)
        UpdateFades(timeSlice);
}

void ScreenHandler::AddFade(qlr::Widget* widget, float start, float speed)
{
    if (!widget || m_fadeCount >= MAX_FADES)
        return;
    m_fades[static_cast<std::size_t>(m_fadeCount++)] = {widget, start, speed};
}

void ScreenHandler::UpdateFades(float timeSlice)
{
    if (timeSlice == 0.0f)
        m_demoLabel = m_root ? m_root->FindAnyWidget(qlr::CStr("DemoLabel")) : nullptr;
    bool changed = false;
    for (int i = 0; i < m_fadeCount; ++i) {
        FadeElement& element = m_fades[static_cast<std::size_t>(i)];
        if (element.value >= 1.0f)
            continue;
        element.value += timeSlice * FADE_RATE * element.speed;
        if (element.value > 1.0f)
            element.value = 1.0f;
        AnimateFadeElement(element);
        changed = true;
    }
    if (m_fadeCount > 0) {
        const float first = m_fades[0].value;
        const float alpha = first * first;
        if (m_demoLabel)
            m_demoLabel->SetAlpha(alpha);
        if (m_hintsRoot)
            m_hintsRoot->SetAlpha(alpha);
    }
    if (!changed)
        m_fadeCount = 0;
}

void ScreenHandler::AnimateFadeElement(FadeElement& element)
{
    if (!element.widget)
        return;
    const float rest = 1.0f - element.value;
    const qlr::Vector2 pos = element.widget->GetPos();
    element.widget->SetPos(pos.x, rest * rest * element.widget->GetSize().y, true);
}

qlr::Widget* ScreenHandler::HintsRoot()
{
    if (!m_hintsRoot && m_root)
        m_hintsRoot = m_root->FindAnyWidget(qlr::CStr("PadHint"));
    return m_hintsRoot;
}

void ScreenHandler::UpdateButtonHint(int button)
{
    SetButtonHint(button, GetButtonHintText(button));
}

std::string ScreenHandler::GetButtonHintText(int button) const
{
    return button == BUTTON_B ? "#equip_button_hint_back" : "";
}

bool ScreenHandler::AreButtonHintsAllowed() const
{
    const UIManager* ui = GetUIManager();
    return ui && ui->PrefersJoypad() && !ui->IsOverlayScreenActive() && !ui->IsMainMenuOpen();
}

void ScreenHandler::ShowButtonHints(bool show)
{
    if (qlr::Widget* hints = HintsRoot())
        hints->Show(show);
}

void ScreenHandler::RefreshButtonHints()
{
    for (int button : {BUTTON_X, BUTTON_Y, BUTTON_A, BUTTON_B})
        UpdateButtonHint(button);
}

void ScreenHandler::SetButtonHint(int button, const std::string& text)
{
    if (!IsPadHintButton(button))
        return;
    qlr::Widget* hints = HintsRoot();
    if (!hints)
        return;
    const auto i = static_cast<std::size_t>(button - 1);
    qlr::TextWidget* label = qlr::TextWidget::SafeCast(hints->FindAnyWidget(qlr::CStr(kPadHintNames[i])));
    if (!label)
        return;
    qlr::ImageWidget* icon = qlr::ImageWidget::SafeCast(hints->FindAnyWidget(qlr::CStr(kPadHintIcons[i])));
    if (text.empty()) {
        label->Show(false);
        if (icon)
            icon->SetColor(HINT_ICON_OFF);
        return;
    }
    label->Show(true);
    label->SetTextEx(text.c_str(), nullptr);
    label->SetColor(HINT_ON);
    if (icon)
        icon->SetColor(HINT_ON);
}

bool ScreenHandler::ShowButtonHint(int button, bool show)
{
    if (!IsPadHintButton(button))
        return false;
    qlr::Widget* hints = HintsRoot();
    qlr::Widget* label = hints ? qlr::TextWidget::SafeCast(hints->FindAnyWidget(
                                     qlr::CStr(kPadHintNames[static_cast<std::size_t>(button - 1)])))
                               : nullptr;
    if (!label)
        return false;
    label->Show(show);
    return true;
}

void ScreenHandler::NoteShown() const
{
    if (m_root)
        qlr::LogSeamF(0, "Screen shown: %s", m_root->GetName().cstr());
}
