// A path follower for the records' own tests: it holds the points of its
// path (strategic map positions) and moves along them in straight lines at
// its speed (1 map unit a strategic second until a start gives it
// another), times the sail efficiency it is advanced with; a start sets it
// moving, a reset makes it idle and forgets the points, and it counts both.
// Its block is the moving flag, the points, the distance travelled and the
// speed. The engine factor its ship gives it is only held. Its maker is
// chosen for the life of a LinearFollowers scope.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/Entities/Records/PathFollowerMaker.h"
#include "core/qlr_serialize.h"
#include "math/qlr_vector.h"

namespace navaltest {

class LinearPathFollower : public game::PathFollower {
public:
    // More points than a path of the map ever has: the count is not one.
    static constexpr std::uint32_t MaxPoints = 1u << 16;

    bool HasPath() const override { return !m_points.empty(); }
    bool IsMoving() const override { return m_moving; }
    void Reset() override
    {
        m_moving = false;
        m_points.clear();
        m_travelled = 0.0f;
        ++m_resets;
    }
    void Reserve(std::size_t points) override { m_points.reserve(std::min<std::size_t>(points, MaxPoints)); }
    void SetStart(const qlr::Vector3& point) override
    {
        m_points.clear();
        m_points.push_back(point);
        m_travelled = 0.0f;
    }
    void AddPoint(const qlr::Vector3& point) override { m_points.push_back(point); }
    void Start() override
    {
        m_travelled = 0.0f;
        m_moving = true;
        ++m_starts;
    }
    void Start(float value) override
    {
        if (m_points.empty() || !std::isfinite(value))
            return;
        m_speed = value;
        Start();
    }
    void Stop() override { m_moving = false; }
    void Advance(float dt, float efficiency) override
    {
        if (!m_moving || !std::isfinite(dt) || !std::isfinite(efficiency))
            return;
        m_travelled += std::max(dt, 0.0f) * m_speed * std::clamp(efficiency, 0.0f, 1.0f);
        if (m_travelled >= GetLength()) {
            m_travelled = GetLength();
            m_moving = false;
        }
    }
    float GetProgress() const override
    {
        const float length = GetLength();
        return length > 0.0f ? m_travelled / length : (m_points.empty() ? 0.0f : 1.0f);
    }
    float GetLength() const override
    {
        float length = 0.0f;
        for (std::size_t i = 1; i < m_points.size(); ++i)
            length += Distance(m_points[i - 1], m_points[i]);
        return length;
    }
    qlr::Vector3 GetPosition() const override
    {
        if (m_points.empty())
            return qlr::Vector3(0.0f, 0.0f, 0.0f);
        float left = m_travelled;
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            const float leg = Distance(m_points[i - 1], m_points[i]);
            if (left <= leg && leg > 0.0f) {
                const float t = left / leg;
                const qlr::Vector3& a = m_points[i - 1];
                const qlr::Vector3& b = m_points[i];
                return qlr::Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
            }
            left -= leg;
        }
        return m_points.back();
    }
    float GetTimeEstimate() const override
    {
        return m_speed > 0.0f ? (GetLength() - m_travelled) / m_speed : 0.0f;
    }
    void Write(qlr::SerializeOutputAdapter& out) const override
    {
        out.WriteBool(m_moving);
        out.WriteUInt32(std::uint32_t(m_points.size()));
        for (const qlr::Vector3& point : m_points)
            out.WriteVector3(point);
        out.WriteFloat(m_travelled);
        out.WriteFloat(m_speed);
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
        const float travelled = in.ReadFloat();
        const float speed = in.ReadFloat();
        if (in.HasReadError() || !std::isfinite(travelled) || !std::isfinite(speed))
            return false;
        m_moving = moving;
        m_points = std::move(points);
        m_travelled = travelled;
        m_speed = speed;
        return true;
    }

    float GetSpeed() const override { return m_speed; }
    float GetEngineFactor() const override { return m_engineFactor; }
    void SetEngineFactor(float factor) override { m_engineFactor = factor; }

    void SetMoving(bool on) { m_moving = on; }
    const std::vector<qlr::Vector3>& GetPoints() const { return m_points; }
    unsigned GetStarts() const { return m_starts; }
    unsigned GetResets() const { return m_resets; }

private:
    static float Distance(const qlr::Vector3& a, const qlr::Vector3& b)
    {
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    bool m_moving = false;
    unsigned m_starts = 0;
    unsigned m_resets = 0;
    std::vector<qlr::Vector3> m_points;
    float m_travelled = 0.0f;
    float m_speed = 1.0f;
    float m_engineFactor = 1.0f;
};

// Chooses a maker of linear followers while it lives; the choice before
// comes back after.
class LinearFollowers : public game::PathFollowerMaker {
public:
    LinearFollowers() : m_previous(game::PathFollowerMaker::Get()) { game::PathFollowerMaker::Choose(this); }
    ~LinearFollowers() override { game::PathFollowerMaker::Choose(m_previous); }
    LinearFollowers(const LinearFollowers&) = delete;
    LinearFollowers& operator=(const LinearFollowers&) = delete;
    std::unique_ptr<game::PathFollower> Make(game::NavalBasic&) override
    {
        ++made;
        return std::make_unique<LinearPathFollower>();
    }
    unsigned made = 0;

private:
    game::PathFollowerMaker* m_previous = nullptr;
};

} // namespace navaltest
