// What the strategic telemetry entities ask of an interactive entity: its
// telemetry type, the entity of its storage record, and that record; and
// the telemetry entity attached to it (not owned: the entity that attaches
// itself detaches itself, with null, before it goes).
#pragma once

namespace game {

class EntityBasic;
class GameEntity;
class MapTelemetry;

class TelemetryHost {
public:
    virtual ~TelemetryHost() = default;
    virtual int GetTelemetryType() { return 0; }
    virtual GameEntity* GetRecordEntity() { return nullptr; }
    void AttachTelemetry(MapTelemetry* telemetry) { m_telemetry = telemetry; }
    MapTelemetry* GetTelemetry() const { return m_telemetry; }
    virtual EntityBasic* GetTelemetryRecord() { return nullptr; }

private:
    MapTelemetry* m_telemetry = nullptr;
};

} // namespace game
