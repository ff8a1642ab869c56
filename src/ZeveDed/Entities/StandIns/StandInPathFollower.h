// Stand-in: the naval path follower until the strategy layer's lands. It
// holds the points of its path and whether it moves along them (a start
// sets it moving, a reset makes it idle and forgets the points), and how
// often it was started and reset; its block is the moving flag and the
// points.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZeveDed/Entities/Records/PathFollower.h"
#include "core/qlr_serialize.h"
#include "math/qlr_vector.h"

namespace game {

class StandInPathFollower : public PathFollower {
public:
    // More points than a path of the map ever has: the count is not one.
    static constexpr std::uint32_t MaxPoints = 1u << 16;

    bool HasPath() const override { return !m_points.empty(); }
    bool IsMoving() const override { return m_moving; }
    void Reset() override
    {
        m_moving = false;
        m_points.clear();
        ++m_resets;
    }
    void Reserve(std::size_t points) override { m_points.reserve(points); }
    void SetStart(const qlr::Vector3& point) override
    {
        m_points.clear();
        m_points.push_back(point);
    }
    void AddPoint(const qlr::Vector3& point) override { m_points.push_back(point); }
    void Start() override
    {
        m_moving = true;
        ++m_starts;
    }
    void Write(qlr::SerializeOutputAdapter& out) const override
    {
        out.WriteBool(m_moving);
        out.WriteUInt32(std::uint32_t(m_points.size()));
        for (const qlr::Vector3& point : m_points)
            out.WriteVector3(point);
    }
    bool Read(qlr::SerializeInputAdapter& in) override
    {
        const bool moving = in.ReadBool();
        const std::uint32_t count = in.ReadUInt32();
        if (in.HasReadError() || count > MaxPoints)
            return false;
        std::vector<qlr::Vector3> points;
        for (std::uint32_t i = 0; i < count && !in.HasReadError(); ++i) {
            qlr::Vector3 point;
            in.ReadVector3(point);
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
                return false;
            points.push_back(point);
        }
        if (in.HasReadError())
            return false;
        m_moving = moving;
        m_points = std::move(points);
        return true;
    }

    void SetMoving(bool on) { m_moving = on; }
    const std::vector<qlr::Vector3>& GetPoints() const { return m_points; }
    unsigned GetStarts() const { return m_starts; }
    unsigned GetResets() const { return m_resets; }

private:
    bool m_moving = false;
    unsigned m_starts = 0;
    unsigned m_resets = 0;
    std::vector<qlr::Vector3> m_points;
};

} // namespace game
