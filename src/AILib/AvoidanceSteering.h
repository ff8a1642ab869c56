// The motion modifier that keeps a unit from walking into other objects.
// It reads the most urgent warning the collision monitor left in the
// unit's avoidance state: an obstacle or an edge of the area turns the
// goal 70 percent toward the escape direction; another object is
// remembered and the goal is bent sideways, 64 ahead, for as long as the
// other stays close, comes at the unit, or was avoided within the last
// 800 ms. A ground unit whose bent goal cannot be walked straight keeps the
// goal it came with.
//
// The object avoided is held by a reference while it is remembered, so a
// unit gone meanwhile is never read. The ground graph asked for straight
// ways is the first of the pathfinder's ground registry: the pathfinder
// given when it is made (which must outlive the modifier), else the AI
// manager's. Main (AI) thread only.
#pragma once

#include <cstdint>

#include "AILib/CollisionWarning.h"
#include "AILib/ObjectRef.h"
#include "AILib/UnitAI/MotionModifier.h"
#include "math/qlr_vector.h"

class Object;
class Pathfinder;

class AvoidanceSteering : public MotionModifier {
public:
    // The manoeuvre is held this long (AI ms) after the last close
    // approach.
    static constexpr float kMemory = 800.0f;
    // The bent goal's distance from the unit.
    static constexpr float kGoalDistance = 64.0f;
    // Slower than this (or with no heading) the other object stands.
    static constexpr float kStandingSpeed = 4.0f;
    // How far an obstacle's or edge's warning turns the goal.
    static constexpr float kContactTurn = 0.7f;

    explicit AvoidanceSteering(Object& object, Pathfinder* pathfinder = nullptr);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

    // Bends the goal around the remembered object.
    void AvoidObject(Object& object, MotionGoal& goal, const CollisionWarning& warning);
    // Turns the goal from an obstacle or an edge of the area.
    void AvoidContact(Object& object, MotionGoal& goal, const CollisionWarning& warning);

    Object* GetOther() const { return m_other.Get(); }
    const CollisionWarning& GetWarning() const { return m_warning; }
    bool IsAvoiding() const { return m_avoiding != 0; }
    float GetAvoidStart() const { return m_avoidStart; }

    // The AI world's time (AI ms): the chosen event queue's, 0 without one.
    static float Now();

    struct Situation;

private:
    // The manoeuvre ends: nothing remembered, the goal left as it is.
    void Release();
    // The standing other's and the moving other's manoeuvres; false when
    // they released.
    bool AvoidStanding(Object& object, MotionGoal& goal, float now, Situation s);
    bool AvoidMoving(Object& object, MotionGoal& goal, float now, const Situation& s);

    // Whether the unit may walk straight between the points (no ground
    // graph: it may).
    bool CanWalkStraight(const Object& object, const qlr::Vector3& from, const qlr::Vector3& to) const;

    Object* m_object;
    Pathfinder* m_pathfinder;
    ObjectRef m_other;
    CollisionWarning m_warning;
    std::uint8_t m_avoiding = 0;
    float m_avoidStart = 0.0f;
};
