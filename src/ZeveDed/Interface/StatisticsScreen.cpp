#include "ZeveDed/Interface/StatisticsScreen.h"

#include <algorithm>
#include <cstdio>

#include "core/qlr_logseam.h"

bool StatisticsScreen::AddRow(std::vector<int>& list, int index, const char* name)
{
    if (list.size() >= MaxRows) {
        qlr::LogSeamF(3, "!!! Statistics screen: the %s list is full (%u rows), entry %d not shown", name,
                      unsigned(MaxRows), index);
        return false;
    }
    list.push_back(index);
    return true;
}

void StatisticsScreen::OnLogEntryAdded(int index, int type)
{
    if (type != HintType) {
        AddRow(m_messages, index, "message");
        return;
    }
    if (AddRow(m_hints, index, "hint") && m_selectedHint < 0)
        m_selectedHint = 0;
}

void StatisticsScreen::AddObjective(const void* objective)
{
    if (m_objectives.size() >= MaxRows) {
        qlr::LogSeamF(3, "!!! Statistics screen: the objective list is full (%u rows)", unsigned(MaxRows));
        return;
    }
    m_objectives.push_back(objective);
    RefreshObjectives();
}

void StatisticsScreen::RemoveObjective(const void* objective)
{
    m_objectives.erase(std::remove(m_objectives.begin(), m_objectives.end(), objective), m_objectives.end());
}

std::string StatisticsScreen::FormatReadout(int percent)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d", percent);
    return text;
}
