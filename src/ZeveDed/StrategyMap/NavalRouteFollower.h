// The path follower of a naval record: the record's points become the
// control points of a strategic route, built when the record sets out, and
// a route follower moves the record's ship along it with the speed limits
// and rates of the ship's NavalVehicle row (reached through the record's
// style; none: it never moves). The record's map heading is the heading
// the follower turns, its fuel running out makes it sail slowly, and the
// share of power it sails with is the sail efficiency times the engine
// factor its ship gives it. Its save block is the route follower's record;
// a follower read with a built route is under way.
#pragma once

#include <cstddef>

#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/StrategyMap/RouteFollower.h"
#include "ZeveDed/StrategyMap/RouteVehicle.h"

namespace game {
class NavalBasic;
} // namespace game

namespace strategymap {

class NavalRouteFollower : public game::PathFollower, private RouteVehicle {
public:
    explicit NavalRouteFollower(game::NavalBasic& record) : m_record(record) {}

    bool HasPath() const override;
    bool IsMoving() const override { return m_moving; }
    void Reset() override;
    void Reserve(std::size_t points) override;
    void SetStart(const qlr::Vector3& point) override;
    void AddPoint(const qlr::Vector3& point) override;
    void Start() override;
    void Start(float value) override;
    void Stop() override { m_moving = false; }
    void Advance(float dt, float efficiency) override;
    float GetProgress() const override { return m_follower.GetProgress(); }
    float GetLength() const override { return m_follower.GetRoute().GetLength(); }
    qlr::Vector3 GetPosition() const override { return m_position; }
    float GetTimeEstimate() const override;
    float GetSpeed() const override { return m_follower.GetSpeed(); }
    float GetEngineFactor() const override { return m_engineFactor; }
    void SetEngineFactor(float factor) override { m_engineFactor = factor; }
    void Write(qlr::SerializeOutputAdapter& out) const override;
    bool Read(qlr::SerializeInputAdapter& in) override;

    const RouteFollower& GetRouteFollower() const { return m_follower; }
    // The speed the last step told the ship (100 x the step).
    float GetReportedSpeed() const { return m_reported; }

private:
    AngleValue& GetRouteHeading() override { return m_heading; }
    bool IsSailingSlow() const override;
    void ReportRouteSpeed(float speed) override { m_reported = speed; }
    qlr::Vector3 GetRouteMapPosition() const override;

    game::NavalBasic& m_record;
    RouteFollower m_follower;
    AngleValue m_heading;
    qlr::Vector3 m_position{0.0f, 0.0f, 0.0f};
    std::size_t m_reserved = 0;
    bool m_moving = false;
    float m_engineFactor = 1.0f;
    float m_reported = 0.0f;
    unsigned m_steps = 0;
};

} // namespace strategymap
