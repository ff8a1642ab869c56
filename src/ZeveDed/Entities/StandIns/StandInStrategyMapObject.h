// Stand-in: a unit's strategic map object until the strategy layer's map
// objects land. It keeps the type and icon it was made with and the record
// it was told and the serial of the entity it shows; its block is the type
// and the icon.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "core/qlr_serialize.h"

namespace game {

class StandInStrategyMapObject : public StrategyMapObject {
public:
    void Init(int type, int icon) override
    {
        m_type = type;
        m_icon = icon;
        ++m_inits;
    }
    int GetType() const override { return m_type; }
    void SetOwnerRecord(MapObjectOwner* owner) override { m_owner = owner; }
    MapObjectOwner* GetOwnerRecord() const override { return m_owner; }
    qlr::Vector3 GetPosition() const override { return position; }
    std::uint32_t GetFlags() const override { return flags; }
    void AddFlags(std::uint32_t bits) override { flags |= bits; }
    void RemoveFlags(std::uint32_t bits) override { flags &= ~bits; }
    void SetPosition(const qlr::Vector3& at) override
    {
        if (at == position)
            return;
        position = at;
        ++moves;
    }
    float GetHeading() const override { return heading; }
    void SetHeading(float degrees) override { heading = degrees; }
    void SetRadarCircle(float radius) override { radarCircle = radius; }
    void SetRangeCircle(float radius) override { rangeCircle = radius; }
    void SetTelemetry(float value, int statistic, int icon) override
    {
        telemetry = value;
        telemetryStatistic = statistic;
        m_icon = icon;
    }
    void SwitchOn() override { switchedOn = shown = true; }
    void LinkEntity(GameEntity* entity) override { linkedEntity = entity ? entity->GetSerial() : 0u; }

    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::uint32_t flags = 0;
    unsigned moves = 0;
    float heading = 0.0f;
    float radarCircle = 0.0f;
    float rangeCircle = 0.0f;
    float telemetry = 0.0f;
    int telemetryStatistic = 0;
    bool switchedOn = false;
    bool shown = false;
    // The serial of the entity it shows (0: none).
    unsigned linkedEntity = 0;
    void Write(qlr::SerializeOutputAdapter& out) const override
    {
        out.WriteUInt32(std::uint32_t(m_type));
        out.WriteUInt32(std::uint32_t(m_icon));
    }
    bool Read(qlr::SerializeInputAdapter& in) override
    {
        const int type = int(in.ReadUInt32());
        const int icon = int(in.ReadUInt32());
        if (in.HasReadError())
            return false;
        m_type = type;
        m_icon = icon;
        return true;
    }

    int GetIcon() const { return m_icon; }
    unsigned GetInitCount() const { return m_inits; }

private:
    int m_type = -1;
    int m_icon = 0;
    unsigned m_inits = 0;
    MapObjectOwner* m_owner = nullptr;
};

} // namespace game
