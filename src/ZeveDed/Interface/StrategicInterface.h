// The strategic interface without its widgets: the UI stage (management
// screens open only at stage 2 or below), the island whose marker
// satellites were placed last, and whether unit information may show.
#pragma once

class StrategicInterface {
public:
    void SetStage(int stage) { m_stage = stage; }
    int GetStage() const { return m_stage; }
    bool AllowsManagementScreens() const { return m_stage <= 2; }

    void IslandSatellitesPlaced(int island) { m_satellitesIsland = island; }
    int GetSatellitesIsland() const { return m_satellitesIsland; }
    void SetUnitInfoAllowed(bool allowed) { m_unitInfoAllowed = allowed; }
    bool IsUnitInfoAllowed() const { return m_unitInfoAllowed; }

private:
    int m_stage = 0;
    int m_satellitesIsland = -1;
    bool m_unitInfoAllowed = true;
};
