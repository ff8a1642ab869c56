// The multiplayer score table: one row per player of the network game
// besides the local side (index 0), with the player's name, kills and
// deaths, over "gui/layouts/mp_netstats.layout" and its four rows
// "Row_01".."Row_04" with the texts "Name_0n", "Kills_0n" and "Deaths_0n".
// Players past the fourth row have none.
#pragma once

#include <memory>
#include <vector>

#include "ZeveDed/HUD/ScoreRow.h"
#include "ZeveDed/Shell/ScreenHandler.h"

namespace qlr {
class IWidgetManager;
}

class ScorePlayers;

class ScoreTable : public ScreenHandler {
public:
    static constexpr int KIND = ID_SCORE;
    static constexpr const char* LAYOUT = "gui/layouts/mp_netstats.layout";
    static constexpr int ROWS = 4;

    ScoreTable(qlr::IWidgetManager* widgets, const ScorePlayers* players);
    ~ScoreTable() override;

    // False when the layout does not load.
    bool Load() override;
    void Clear() override;
    void SetVisible(bool visible) override;
    // Kills and deaths of every row's player (the second network copies of
    // its counters); with full, the names and which rows show as well.
    void Refresh(bool full);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const ScoreRow& GetRow(int i) const { return *m_rows[static_cast<std::size_t>(i)]; }

private:
    qlr::IWidgetManager* m_widgets;
    const ScorePlayers* m_players;
    std::vector<std::unique_ptr<ScoreRow>> m_rows;
};
