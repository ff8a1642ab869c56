#include "ZeveDed/Interface/StatisticsScreen.h"

#include <algorithm>
#include <cstdio>

#include "ZeveDed/Entities/MessageLogEntry.h"
#include "ZeveDed/GUI/ShipLogEntries.h"
#include "ZeveDed/GUI/ShipLogWidget.h"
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
        // The ship log lists the whole log, past the rows kept here.
        if (m_shipLog)
            m_shipLog->AddEntry(static_cast<uint32_t>(index), true);
        return;
    }
    if (AddRow(m_hints, index, "hint") && m_selectedHint < 0)
        m_selectedHint = 0;
}

void StatisticsScreen::AttachShipLog(ShipLogWidget* widget, const ShipLogEntries& log, uint32_t count)
{
    m_shipLog = widget;
    if (m_shipLog)
        m_shipLog->SetEntries(&log);
    m_listed = 0;
    m_logSerial = log.GetShipLogSerial();
    CatchUp(log, count);
}

void StatisticsScreen::CatchUp(const ShipLogEntries& log, uint32_t count)
{
    // A log emptied or replaced since is another log now: its lists start
    // again.
    if (log.GetShipLogSerial() != m_logSerial) {
        m_logSerial = log.GetShipLogSerial();
        m_hints.clear();
        m_messages.clear();
        m_selectedHint = -1;
        if (m_shipLog)
            m_shipLog->ClearItems();
        m_listed = 0;
    }
    for (; m_listed < count; ++m_listed)
        if (const MessageLogEntry* entry = log.GetShipLogEntry(m_listed))
            OnLogEntryAdded(static_cast<int>(m_listed), entry->GetFlags());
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
