// The strategic map's telemetry entity of one interactive entity until the
// strategy map's entities take it: attached to its host while it lives,
// it notes each state it is given.
#pragma once

#include <vector>

#include "ZeveDed/Entities/Interactive/MapTelemetry.h"
#include "ZeveDed/Entities/Interactive/TelemetryHost.h"

namespace game {

class StandInMapTelemetry : public MapTelemetry {
public:
    explicit StandInMapTelemetry(TelemetryHost& host) : m_host(host) { m_host.AttachTelemetry(this); }
    ~StandInMapTelemetry() override
    {
        if (m_host.GetTelemetry() == this)
            m_host.AttachTelemetry(nullptr);
    }
    StandInMapTelemetry(const StandInMapTelemetry&) = delete;
    StandInMapTelemetry& operator=(const StandInMapTelemetry&) = delete;

    void SetEnabledState(bool on) override { states.push_back(on); }
    bool IsEnabled() const { return states.empty() || states.back(); }

    std::vector<bool> states;

private:
    TelemetryHost& m_host;
};

} // namespace game
