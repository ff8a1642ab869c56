// The last pilot of the Roridu's motion chain: it turns the next path point
// into something a heavy six-wheeled vehicle can drive. It notices when
// the vehicle makes no progress (below speed 16 for 70 percent of the
// stuck time it shoves it towards the goal, at most six times 200 ms
// apart; after the stuck time it reports it stuck and, the first time in
// the pilot's life, flips its drive direction), backs up instead of
// turning on the spot for a goal more than 80 degrees off the nose (straight
// back beyond a cosine of -0.9), probes ahead (every 150 ms) and behind
// (every 500 ms) for obstacles and backs away from them, slows down when
// it arrives and on slopes, and keeps the vehicle within its player's
// carrier's telemetry range (less 1280) and the action area of its motion
// request.
//
// The probes run from the throttled-call queue at the end of the AI
// update, so Apply sees what they found from the next update on; the way
// ahead and behind count as clear until the first probe of each ran. The
// rear box's length is the reach of the first rear probe of the program,
// kept for every Roridu after. Main (AI) thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/MotionModifier.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

class Object;
class RoriduDriveBody;

class RoriduDrivePilot : public MotionModifier {
public:
    // The tuning of the slope rule: the alignment's weight and the factor's
    // multiple climbing and descending.
    static constexpr float ai_rorUHMod = 0.75f;
    static constexpr float ai_rorUHFMod = 1.2f;
    static constexpr float ai_rorDHMod = 0.75f;
    static constexpr float ai_rorDHFMod = 1.7f;

    static constexpr float kFrontPeriod = 150.0f;
    static constexpr float kRearPeriod = 500.0f;
    // Slower than this the vehicle makes no progress.
    static constexpr float kSlowSpeed = 16.0f;
    static constexpr float kPushPeriod = 200.0f;
    static constexpr std::uint32_t kPushLimit = 6;
    static constexpr float kPushScale = 64.0f;
    // The code of the stuck notification.
    static constexpr int kStuckCode = 3;
    // Within this many seconds of arrival the throttle eases.
    static constexpr float kArrivalTime = 8.0f;
    // The lowest arrival throttle, before a sharp turn.
    static constexpr float kSharpTurnThrottle = 0.3f;
    // How far behind the vehicle backs off a goal out of range.
    static constexpr float kRangeBackOff = 640.0f;
    // The carrier's telemetry range is cut by this margin.
    static constexpr float kRangeMargin = 1280.0f;

    // state bits
    static constexpr std::uint8_t kStuck = 0x01;
    static constexpr std::uint8_t kNearlyStuck = 0x02;
    static constexpr std::uint8_t kReversing = 0x04;
    static constexpr std::uint8_t kTurnPhase = 0x08;
    static constexpr std::uint8_t kEscaping = 0x10;
    static constexpr std::uint8_t kOutOfRange = 0x20;
    static constexpr std::uint8_t kStraightBack = 0x40;
    static constexpr std::uint8_t kForwardEscape = 0x80;
    // sense bits
    static constexpr std::uint8_t kPushEnabled = 0x01;
    static constexpr std::uint8_t kArriving = 0x02;
    static constexpr std::uint8_t kFrontClear = 0x04;
    static constexpr std::uint8_t kRearClear = 0x08;
    static constexpr std::uint8_t kBodyIsUnit = 0x10;

    // The pilot owns the body it drives through.
    RoriduDrivePilot(Object& owner, std::unique_ptr<RoriduDriveBody> body);
    ~RoriduDrivePilot() override;

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

    // The throttled probes; they only update the sense bits and the front
    // hit point.
    void ProbeFront();
    void ProbeRear();

    // ---- state, for the unit's own code and the tests
    std::uint8_t GetState() const { return m_state; }
    bool HasState(std::uint8_t bit) const { return (m_state & bit) != 0; }
    std::uint8_t GetSense() const { return m_sense; }
    bool HasSense(std::uint8_t bit) const { return (m_sense & bit) != 0; }
    const qlr::Vector3& GetEscapeDirection() const { return m_escapeDirection; }
    const qlr::Vector3& GetFrontHitPoint() const { return m_frontHitPoint; }
    float GetSlowSince() const { return m_slowSince; }
    float GetStuckSince() const { return m_stuckSince; }
    std::uint32_t GetPushCount() const { return m_pushCount; }
    std::uint32_t GetProbePhase() const { return m_probePhase; }
    RoriduDriveBody& GetBody() const { return *m_body; }
    // The length of the rear probe's box; 0 until the program's first rear
    // probe ran.
    static float GetRearBoxLength() { return s_rearBoxLength; }

private:
    void Set(std::uint8_t& bits, std::uint8_t bit, bool on)
    {
        bits = static_cast<std::uint8_t>(on ? (bits | bit) : (bits & ~bit));
    }
    // Whether a swept ray's hit lets the vehicle pass; the unit answer says
    // whether the hit body is a unit.
    bool IsPassable(const qlr::Vector3& from, const qlr::Vector3& to, bool front, qlr::Vector3& hitPoint,
                    bool& isUnit);

    Object* m_owner;
    std::unique_ptr<RoriduDriveBody> m_body;
    std::uint8_t m_state = 0;
    // The way ahead and behind count as clear until the probes have looked.
    std::uint8_t m_sense = kFrontClear | kRearClear;
    qlr::Vector3 m_escapeDirection{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_frontHitPoint{0.0f, 0.0f, 0.0f};
    float m_escapeStart = -1.0f;
    float m_turnPhaseTime = -1.0f;
    float m_slowSince = -1.0f;
    float m_stuckSince = -1.0f;
    float m_reverseStart = 0.0f;
    std::uint32_t m_pushCount = 0;
    float m_lastPush = 0.0f;
    std::unique_ptr<AIEventThrottle> m_frontProbe;
    std::unique_ptr<AIEventThrottle> m_rearProbe;
    std::uint32_t m_probePhase = 0;

    static inline float s_rearBoxLength = 0.0f;
};
