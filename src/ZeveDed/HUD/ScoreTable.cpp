#include "ZeveDed/HUD/ScoreTable.h"

#include <cstdio>
#include <string>

#include "ZeveDed/HUD/ScorePlayers.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Strategy/PlayerScore.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

ScoreTable::ScoreTable(qlr::IWidgetManager* widgets, const ScorePlayers* players)
    : ScreenHandler(KIND), m_widgets(widgets), m_players(players)
{
}

ScoreTable::~ScoreTable()
{
    Clear();
}

bool ScoreTable::Load()
{
    Clear();
    qlr::Widget* root = AttachLayoutFile(m_widgets, LAYOUT, this);
    if (!root)
        return false;
    m_root = root;
    for (int n = 1; n <= ROWS; ++n) {
        auto find = [&](const char* stem) {
            const std::string name = stem + std::to_string(n);
            return root->FindAnyWidget(qlr::CStr(name.c_str()));
        };
        auto row = std::make_unique<ScoreRow>();
        row->frame = find("Row_0");
        row->name = qlr::TextWidget::SafeCast(find("Name_0"));
        row->kills = qlr::TextWidget::SafeCast(find("Kills_0"));
        row->deaths = qlr::TextWidget::SafeCast(find("Deaths_0"));
        m_rows.push_back(std::move(row));
    }
    SetVisible(false);
    return true;
}

void ScoreTable::Clear()
{
    m_rows.clear();
    if (m_root) {
        if (!m_root->GetParent() && m_widgets)
            m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
    }
    ScreenHandler::Clear();
}

void ScoreTable::SetVisible(bool visible)
{
    ScreenHandler::SetVisible(visible);
}

void ScoreTable::Refresh(bool full)
{
    const int shown = m_players ? m_players->GetPlayerCount() - 1 : 0;
    // The rows are the layout's four: players past them have none.
    for (int i = 0; i < GetRowCount(); ++i) {
        ScoreRow& row = *m_rows[static_cast<std::size_t>(i)];
        const bool has = i < shown;
        if (has) {
            if (const PlayerScore* score = m_players->GetPlayerScore(i + 1)) {
                char text[16];
                if (row.kills) {
                    std::snprintf(text, sizeof text, "%d", int(score->GetNetKillsCopy()));
                    row.kills->SetText(text);
                }
                if (row.deaths) {
                    std::snprintf(text, sizeof text, "%d", int(score->GetNetLossesCopy()));
                    row.deaths->SetText(text);
                }
            }
        }
        if (!full)
            continue;
        if (has && row.name) {
            const char* name = m_players->GetPlayerName(i + 1);
            if (name && *name)
                row.name->SetText(name);
        }
        if (row.frame)
            row.frame->Show(has);
    }
}
