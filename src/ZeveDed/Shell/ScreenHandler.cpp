#include "ZeveDed/Shell/ScreenHandler.h"

#include "core/qlr_logseam.h"
#include "widgets/qlr_widget.h"

bool ScreenHandler::OnEvent(const qlr::WidgetEvent& event)
{
    if (qlr::WidgetEventHandler* script = ScriptHandler()) {
        if (script->OnEvent(event))
            return true;
    }
    return qlr::WidgetEventHandler::OnEvent(event);
}

void ScreenHandler::SetVisible(bool visible)
{
    if (visible && !m_visibleState)
        NoteShown();
    m_visibleState = visible;
    if (m_root)
        m_root->Show(visible);
}

void ScreenHandler::Update(float timeSlice)
{
    if (m_framesBeforeFades > 0) {
        --m_framesBeforeFades;
        return;
    }
    AdvanceFades(timeSlice);
}

void ScreenHandler::AddFade(qlr::Widget* widget, float start, float speed)
{
    if (widget)
        m_fades.push_back({widget, start, speed});
}

void ScreenHandler::AdvanceFades(float timeSlice)
{
    for (FadeElement& fade : m_fades) {
        fade.value += timeSlice * 4.0f * fade.speed;
        if (fade.value > 1.0f)
            fade.value = 1.0f;
        const unsigned alpha = static_cast<unsigned>(fade.value * 255.0f + 0.5f);
        fade.widget->SetColor((fade.widget->GetColor() & 0x00ffffffu) | (alpha << 24));
    }
}

void ScreenHandler::NoteShown() const
{
    if (m_root)
        qlr::LogSeamF(0, "Screen shown: %s", m_root->GetName().cstr());
}
