#include "ZeveDed/Shell/CreditsScreen.h"

#include <algorithm>

#include "ZeveDed/Shell/CreditsImageLine.h"
#include "ZeveDed/Shell/CreditsTextLine.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_widget.h"

namespace {

CreditsScreen* g_credits = nullptr;

const char* const kFonts[4] = {"gui/fonts/tidetextpro12", "gui/fonts/tidetextpro16", "gui/fonts/tidetextpro22",
                               "gui/fonts/tidetextpro28"};

unsigned PackColour(const float c[4], float scale)
{
    auto byte = [scale](float v) {
        const float x = std::clamp(v * scale, 0.0f, 1.0f);
        return static_cast<unsigned>(x * 255.0f + 0.5f);
    };
    return (byte(c[3]) << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

} // namespace

CreditsScreen* GetCreditsScreen()
{
    return g_credits;
}

CreditsScreen::CreditsScreen(qlr::IWidgetManager* widgets, const char* message)
    : ScreenHandler(22), m_widgets(widgets)
{
    g_credits = this;
    m_root = CreateLayoutFile(widgets, "gui/layouts/credits.layout", false);
    if (m_root) {
        m_root->SetHandler(this);
        m_message = m_root->FindAnyWidget(qlr::CStr("Message"));
        if (auto* text = qlr::MultilineTextWidget::SafeCast(m_message); text && message && *message) {
            text->SetTextEx(0, message, 3, nullptr);
            m_message->Show(true);
        } else if (m_message) {
            m_message->Show(false);
        }
        widgets->AddChild(m_root);
        const unsigned colour = m_root->GetColor();
        m_colour[0] = static_cast<float>((colour >> 16) & 0xff) / 255.0f;
        m_colour[1] = static_cast<float>((colour >> 8) & 0xff) / 255.0f;
        m_colour[2] = static_cast<float>(colour & 0xff) / 255.0f;
        m_colour[3] = static_cast<float>(colour >> 24) / 255.0f;
    }
    if (widgets) {
        for (int i = 0; i < 4; ++i)
            m_fonts[i] = widgets->GetFont(qlr::CStr(kFonts[i]), 1.0f);
    }
    GameApplication* application = GetGameApplication();
    if (application)
        application->CallScript("InitCredits");
    m_fade = 0.0f;
    ApplyColours();
    SetVisible(true);
    m_state = FadeIn;
    if (MusicPlayer* music = GetMusicPlayer(); music && music->IsPlaying())
        music->Stop(100.0f);
    if (application)
        application->SetVolume(1, 1.0f);
}

CreditsScreen::~CreditsScreen()
{
    m_lines.clear();
    if (m_root) {
        if (m_widgets)
            m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
    }
    for (qlr::RenderFont*& font : m_fonts) {
        if (font)
            font->Release();
        font = nullptr;
    }
    if (g_credits == this)
        g_credits = nullptr;
    if (GameApplication* application = GetGameApplication())
        application->SetVolume(1, 1.0f);
}

CreditsLine* CreditsScreen::AddTextLine(const char* text, int font, unsigned colour)
{
    if (font < 0 || font >= 4 || !m_fonts[font])
        return nullptr;
    const int height = static_cast<int>(m_fonts[font]->GetHeight());
    m_lines.push_back(std::make_unique<CreditsTextLine>(m_totalHeight, height, text, m_fonts[font], colour));
    m_totalHeight += height;
    return m_lines.back().get();
}

CreditsLine* CreditsScreen::AddImageLine(const char* file, int width, int height)
{
    m_lines.push_back(std::make_unique<CreditsImageLine>(m_totalHeight, height, file, width));
    m_totalHeight += height;
    return m_lines.back().get();
}

bool CreditsScreen::IsRunning() const
{
    return m_root && m_root->IsVisible() && m_state != Idle && m_state != FadeIn;
}

void CreditsScreen::ApplyColours()
{
    if (m_root)
        m_root->SetColor(PackColour(m_colour, m_fade));
    if (m_message)
        m_message->SetColor((static_cast<unsigned>(std::clamp(m_fade, 0.0f, 1.0f) * 255.0f + 0.5f) << 24) |
                            0x00ffffffu);
}

void CreditsScreen::StartScrolling()
{
    m_state = Scroll;
    if (MusicPlayer* music = GetMusicPlayer())
        music->Play("music/credits", 200.0f, 0.0f, 0, true);
}

void CreditsScreen::Update(float seconds)
{
    switch (m_state) {
    case Message:
        m_timer += seconds;
        if (m_timer >= 8.0f) {
            m_timer = 0.0f;
            m_state = MessageFadeOut;
        }
        break;
    case MessageFadeOut:
        m_timer = std::min(m_timer + seconds, 2.0f);
        if (m_message)
            m_message->SetColor((static_cast<unsigned>((1.0f - m_timer / 2.0f) * 255.0f + 0.5f) << 24) |
                                0x00ffffffu);
        if (m_timer >= 2.0f) {
            m_timer = 0.0f;
            if (m_message)
                m_message->Show(false);
            StartScrolling();
        }
        break;
    case FadeIn:
        m_fade = std::min(m_fade + seconds * 0.5f, 1.0f);
        ApplyColours();
        if (GameApplication* application = GetGameApplication())
            application->SetVolume(1, 1.0f - m_fade);
        if (m_fade >= 1.0f) {
            if (m_message && m_message->IsVisible())
                m_state = Message;
            else
                StartScrolling();
        }
        break;
    case Scroll:
        ScrollStep(seconds);
        break;
    default:
        break;
    }
}

void CreditsScreen::ScrollStep(float seconds)
{
    m_scroll += seconds * 50.0f;
    const int pos = static_cast<int>(m_scroll);
    const int screenWidth = m_widgets ? m_widgets->GetWidth() : 0;
    const int screenHeight = m_widgets ? m_widgets->GetHeight() : 0;
    const int top = std::max(pos - screenHeight, 0);
    // Blank space alone still ends: the end test does not need a line.
    for (size_t i = m_firstVisible; i < m_lines.size(); ++i) {
        CreditsLine& line = *m_lines[i];
        if (line.m_top > pos)
            break;
        if (line.m_top + line.m_height >= top) {
            if (!line.m_widget && m_widgets)
                line.CreateWidget(m_widgets, m_root, screenWidth);
            if (line.m_widget) {
                const float x = static_cast<float>(screenWidth) / 2.0f - line.m_widget->GetSize().x / 2.0f;
                const float y = static_cast<float>(screenHeight + line.m_top - pos);
                line.m_widget->SetPos(x, y, true);
                line.m_widget->Show(true);
            }
        } else {
            line.DestroyWidget();
            if (i == m_firstVisible)
                m_firstVisible = i + 1;
        }
    }
    if (m_totalHeight + screenHeight < pos) {
        m_finished = true;
        m_state = Idle;
    }
}
