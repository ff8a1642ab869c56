// What the strategic telemetry entities ask of an interactive entity: its
// telemetry type, the entity of its storage record, and that record.
#pragma once

namespace game {

class EntityBasic;
class GameEntity;

class TelemetryHost {
public:
    virtual ~TelemetryHost() = default;
    virtual int GetTelemetryType() { return 0; }
    virtual GameEntity* GetRecordEntity() { return nullptr; }
    virtual void AttachTelemetry(GameEntity*) {}
    virtual EntityBasic* GetTelemetryRecord() { return nullptr; }
};

} // namespace game
