#include "ZeveDed/Shell/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Shell/Versions.h"
#include "core/qlr_timer.h"
#include "datalib/DataTemplateStore.h"
#include "math/qlr_random.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

namespace {

unsigned NowMs()
{
    return static_cast<unsigned>(qlr::Timer::GetTime(1000));
}

void ShowWidget(qlr::Widget* widget, bool show)
{
    if (widget)
        widget->Show(show);
}

} // namespace

LoadingScreen::LoadingScreen(qlr::IWidgetManager* widgets) : ScreenHandler(20), m_widgets(widgets)
{
    BuildTipGroups();
}

LoadingScreen::~LoadingScreen()
{
    DestroyLayout();
}

int LoadingScreen::ChooseIndex(int count, int& previous)
{
    if (count <= 0)
        return -1;
    if (count == 1)
        return 0;
    const int value = qlr::NextRandom();
    int r = (value * (count - 1)) / 32768;
    if (r == previous)
        r += 1;
    previous = r;
    return r;
}

void LoadingScreen::BuildTipGroups()
{
    m_groups.clear();
    m_currentGroup = -1;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    if (!store)
        return;
    if (const auto* groups = store->GetGameTipGroupList()) {
        for (const CGameTipGroupTemplate* group : groups->GetRecords())
            AddTipGroup(group->ID);
    }
    if (const auto* texts = store->GetGameTipTextList()) {
        for (const CGameTipTextTemplate* text : texts->GetRecords())
            AddTipText(text->TipGroup, text->Text.c_str());
    }
    if (const auto* pictures = store->GetGameTipPictureList()) {
        for (const CGameTipPictureTemplate* picture : pictures->GetRecords())
            AddTipPicture(picture->TipGroup, picture->PictureFile.c_str());
    }
}

bool LoadingScreen::AddTipText(int group, const char* text)
{
    auto it = m_groups.find(group);
    if (it == m_groups.end())
        return false;
    it->second.texts.emplace_back(text ? text : "");
    return true;
}

bool LoadingScreen::AddTipPicture(int group, const char* picture)
{
    auto it = m_groups.find(group);
    if (it == m_groups.end())
        return false;
    it->second.pictures.emplace_back(picture ? picture : "");
    return true;
}

void LoadingScreen::ShowNextTip()
{
    if (m_groups.empty())
        return;
    const int group = ChooseIndex(static_cast<int>(m_groups.size()), m_currentGroup);
    TipSet& set = std::next(m_groups.begin(), group)->second;
    const int text = ChooseIndex(static_cast<int>(set.texts.size()), set.lastText);
    const int picture = ChooseIndex(static_cast<int>(set.pictures.size()), set.lastPicture);
    m_shownText = text >= 0 ? set.texts[static_cast<size_t>(text)] : "";
    m_shownPicture = picture >= 0 ? set.pictures[static_cast<size_t>(picture)] : "";
    if (m_tipImage) {
        if (!m_shownPicture.empty())
            m_tipImage->LoadImageFile(0, m_shownPicture.c_str());
        m_tipImage->Show(true);
    }
    if (auto* tip = qlr::MultilineTextWidget::SafeCast(m_tipText)) {
        tip->SetTextEx(0, m_shownText.c_str(), 3, nullptr);
        tip->Show(true);
    }
    m_lastTipMs = NowMs();
}

void LoadingScreen::UpdateTips()
{
    if (!m_root || !m_tipImage || !m_tipImage->IsVisible())
        return;
    if (NowMs() - m_lastTipMs < 15001u)
        return;
    ShowNextTip();
    if (m_flags & HideTipText)
        ShowWidget(m_tipText, false);
}

bool LoadingScreen::CreateLayout()
{
    if (m_root)
        return true;
    m_root = CreateLayoutFile(m_widgets, "gui/layouts/loadingscreen.layout", false);
    if (!m_root)
        return false;
    m_widgets->AddChild(m_root);
    m_root->SetHandler(this);
    m_tipText = m_root->FindAnyWidget(qlr::CStr("TipText"));
    m_tipImage = m_root->FindAnyWidget(qlr::CStr("TipImage"));
    m_pressKeyText = m_root->FindAnyWidget(qlr::CStr("AnyKeyToContinueText"));
    m_consoleImage = m_root->FindAnyWidget(qlr::CStr("ConsoleImage"));
    if (auto* version = qlr::TextWidget::SafeCast(m_root->FindAnyWidget(qlr::CStr("BuildVersionText")))) {
        char text[64];
        std::snprintf(text, sizeof text, "#system_version_title %s", GetVersion());
        version->SetTextEx(text, nullptr);
        version->Show(true);
    }
    m_root->Show(true);
    return true;
}

void LoadingScreen::DestroyLayout()
{
    if (!m_root)
        return;
    if (m_widgets)
        m_widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
    m_root = nullptr;
    m_tipText = m_tipImage = m_pressKeyText = m_consoleImage = nullptr;
}

void LoadingScreen::Show(bool show, unsigned flags)
{
    UIManager* ui = GetUIManager();
    if (show) {
        m_visibleState = true;
        if (!CreateLayout()) {
            m_visibleState = false;
            return;
        }
        ShowNextTip();
        if (flags & HideTipText)
            ShowWidget(m_tipText, false);
        if (flags & (NoTips | NoAnimation)) {
            ShowWidget(m_tipImage, false);
            ShowWidget(m_tipText, false);
            ShowWidget(m_consoleImage, false);
        }
        if (!(flags & NoAnimation) && ui)
            ui->BeginLoadingAnimation();
        ShowWidget(m_pressKeyText, false);
    } else {
        m_visibleState = false;
        // A screen that waited for a key had its animation ended by the
        // frame's finish of loading; one shown without the animation never
        // began one.
        if (!(m_flags & (WaitForKey | NoAnimation)) && ui)
            ui->EndLoadingAnimation();
        DestroyLayout();
    }
    m_flags = flags;
    if (SessionFrame* game = GetSessionFrame())
        game->UpdateWorldRendering();
}

bool LoadingScreen::WaitsForKey() const
{
    CGameManager* manager = GetGameManager();
    if (manager && manager->IsPreview())
        return false;
    return (m_flags & WaitForKey) != 0;
}

void LoadingScreen::SetWaitForKey()
{
    if (m_root)
        m_flags |= WaitForKey;
}

void LoadingScreen::ClearWaitForKey()
{
    if (m_root)
        m_flags &= ~static_cast<unsigned>(WaitForKey);
}

void LoadingScreen::ShowPressKey(bool show)
{
    if (auto* text = qlr::TextWidget::SafeCast(m_pressKeyText)) {
        SessionMenus* game = GetSessionMenus();
        text->SetText(game && game->PrefersController() ? "#press_start_button_to_continue"
                                                        : "#press_any_key_to_continue");
        text->Show(show);
    }
    m_blinkPhase = 0.0f;
    Blink(0.0f);
}

void LoadingScreen::Blink(float seconds)
{
    if (!m_pressKeyText)
        return;
    const float half = 1.5707963f;
    m_blinkPhase += m_blinkPhase < half ? seconds * 10.0f : seconds * 2.0f;
    if (m_blinkPhase >= 3.14159265f)
        m_blinkPhase -= 3.14159265f;
    if (m_blinkPhase == 0.0f)
        m_blinkPhase = 0.001f;
    const float s = std::sin(m_blinkPhase);
    m_pressKeyText->SetAlpha(std::clamp(s * s, 0.0f, 1.0f));
}
