// The strategic map's telemetry entity of an interactive entity, as the
// entity reaches it: switched on or off (a destroyed unit switches its own
// off). The strategy map's entities implement it and attach themselves to
// their entity's telemetry host.
#pragma once

namespace game {

class MapTelemetry {
public:
    virtual ~MapTelemetry() = default;
    virtual void SetEnabledState(bool on) = 0;
};

} // namespace game
