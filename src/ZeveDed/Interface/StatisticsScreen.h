// The statistics screen (menu 4) without its widgets: the rows of its
// message-log lists by category, with the selected row of the hint list and
// the ship log widget its messages go to,
// its objectives list, and the "%03d" form of its health and energy
// readouts. Each list holds at most MaxRows rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ShipLogEntries;
class ShipLogWidget;

class StatisticsScreen {
public:
    static constexpr int MenuId = 4;
    static constexpr int HintType = 8;
    static constexpr size_t MaxRows = 512;

    // A new message-log entry: hints (type 8) join the hint list, whose
    // first row is selected when none is; the others join the message list
    // and, when the screen has one, the top of its ship log.
    void OnLogEntryAdded(int index, int type);
    // The screen's ship log (none: null; not owned, it lives as long as the
    // screen) over the session's log, and the log's first count entries
    // listed, in the order logged.
    void AttachShipLog(ShipLogWidget* widget, const ShipLogEntries& log, uint32_t count);
    // The entries logged since, up to count, listed (the UI manager runs it
    // each frame the screen is shown). A log emptied or replaced since (a
    // session that ended or a game loaded: its serial changed) empties the
    // lists and is listed again from its start.
    void CatchUp(const ShipLogEntries& log, uint32_t count);
    ShipLogWidget* GetShipLog() const { return m_shipLog; }
    uint32_t GetEntriesListed() const { return m_listed; }
    const std::vector<int>& GetHints() const { return m_hints; }
    const std::vector<int>& GetMessages() const { return m_messages; }
    int GetSelectedHint() const { return m_selectedHint; }

    // Objectives join the list; a status change refreshes it; one that
    // goes leaves it (the list holds no objective past its life).
    void AddObjective(const void* objective);
    void RemoveObjective(const void* objective);
    void RefreshObjectives() { ++m_objectiveRefreshes; }
    size_t GetObjectiveCount() const { return m_objectives.size(); }
    unsigned GetObjectiveRefreshes() const { return m_objectiveRefreshes; }

    // A whole percentage as the readouts show it.
    static std::string FormatReadout(int percent);
    // The unit display's health and energy readouts, as the controlled
    // unit's status last gave them (empty until then).
    void SetUnitReadouts(int health, int energy)
    {
        m_healthReadout = FormatReadout(health);
        m_energyReadout = FormatReadout(energy);
    }
    const std::string& GetHealthReadout() const { return m_healthReadout; }
    const std::string& GetEnergyReadout() const { return m_energyReadout; }

private:
    bool AddRow(std::vector<int>& list, int index, const char* name);

    std::vector<int> m_hints;
    std::vector<int> m_messages;
    int m_selectedHint = -1;
    ShipLogWidget* m_shipLog = nullptr;
    uint32_t m_listed = 0;
    uint32_t m_logSerial = 0;
    std::vector<const void*> m_objectives;
    unsigned m_objectiveRefreshes = 0;
    std::string m_healthReadout;
    std::string m_energyReadout;
};
