// The progress of a naval vehicle along its strategic route: each step the
// vehicle turns toward the route's heading, speeds up to the top speed of
// its NavalVehicle row (Speed, or SlowSpeed while it sails slowly, times
// the speed factor it is given, reached at Acc a second), and moves on by
// a step that shrinks while it is turned away from the route (nothing at
// 30 degrees or more) and within Dcc of the end. At the end it takes the
// route's last point and heading and the route is freed.
#pragma once

#include "ZeveDed/StrategyMap/StrategicRoute.h"

struct CNavalVehicleTemplate;

namespace qlr {
class Matrix43;
} // namespace qlr

namespace strategymap {

class RouteVehicle;

class RouteFollower {
public:
    // The step's map units per unit of speed and second: 0.01 x 32000 /
    // 3600.
    static constexpr float StepScale = 0.01f * 32000.0f / 3600.0f;
    // A turn away from the route at which the vehicle stands.
    static constexpr float StallAngle = 30.0f;

    // The vehicle's row; null: no speed, so it never moves. Not saved.
    void SetRecord(const CNavalVehicleTemplate* record) { m_record = record; }
    const CNavalVehicleTemplate* GetRecord() const { return m_record; }

    void Reset();
    void Reserve(int n);
    // The current speed over the row's Speed; 0 without a positive Speed.
    float SpeedRatio() const;
    // One step of dt seconds: `out` becomes the vehicle's matrix on the
    // map (its heading about the third axis at the route's point). A route
    // of no length, or a step that reaches the end, finishes it.
    void Advance(qlr::Matrix43& out, RouteVehicle& vehicle, float dt, float speedFactor);
    // Puts the vehicle at the route's last point with the route's heading
    // there (without control points: where it is), then resets.
    void Finish(qlr::Matrix43& out, RouteVehicle& vehicle);
    // 1 while more than Dcc is left; remaining / Dcc + 0.1 within it.
    float ArrivalFactor() const;

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False when the record is cut short, carries a value that is no
    // number, a progress outside 0..1 or a negative speed; the follower is
    // then unchanged.
    bool Read(qlr::SerializeInputAdapter& in);

    StrategicRoute& GetRoute() { return m_route; }
    const StrategicRoute& GetRoute() const { return m_route; }
    float GetProgress() const { return m_progress; }
    float GetSpeed() const { return m_speed; }
    // The current speed a vehicle sets out with (template units, not
    // negative).
    void SetSpeed(float speed) { m_speed = speed > 0.0f ? speed : 0.0f; }
    float GetHeading() const { return m_heading; }

private:
    const CNavalVehicleTemplate* m_record = nullptr;
    StrategicRoute m_route;
    float m_progress = 0.0f;
    float m_reserved = 1.0f;
    float m_speed = 0.0f;
    float m_heading = 0.0f;
};

} // namespace strategymap
