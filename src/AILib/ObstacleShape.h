// The base of the obstacle shapes: anything AI movement must go around. It
// holds the AI object it belongs to (none until the object takes it), its
// category (an object whose obstacle-ignore mask has bit category mod 32
// set ignores it), a flag byte (bit 0 blocking, bit 1 active, bit 2 affects
// clusters, bit 3 stampable; bits 0, 1 and 3 set at construction) and the
// terrain it stands on (null: none). Every answer of its queries is true
// for free.
//
// The navigation graphs stamp shapes through StampShape: the shape's bounds
// and its point test for a unit. IsClearFor is the clearance test the
// graph's free-point test asks every shape of the cells concerned: a shape
// never blocks its own agent, an inactive shape blocks nothing, and the
// sphere asked about is moved ahead by its radius along the direction its
// owner moves in when the owner is not nearly still, before the shape's
// own sphere test answers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/StampShape.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class Terrain;
}

class Object;
class ObstacleEntityFace;
class ObstacleOwner;

class ObstacleShape : public StampShape {
public:
    static constexpr std::uint8_t kBlocking = 0x01;
    static constexpr std::uint8_t kActive = 0x02;
    static constexpr std::uint8_t kAffectsClusters = 0x04;
    static constexpr std::uint8_t kStampable = 0x08;
    // A velocity component of at least this (in magnitude) moves the
    // sphere ahead.
    static constexpr float kMovingSpeed = 0.1f;

    ObstacleShape(int kind, float value);
    explicit ObstacleShape(const qlr::Terrain* terrain);
    ~ObstacleShape() override;

    int GetKind() const { return m_kind; }
    float GetValue() const { return m_value; }
    std::uint8_t GetFlags() const { return m_flags; }
    bool IsActive() const { return (m_flags & kActive) != 0; }
    void SetActive(bool on) { SetFlag(kActive, on); }
    bool IsBlocking() const override { return (m_flags & kBlocking) != 0; }
    bool AffectsClusters() const override { return (m_flags & kAffectsClusters) != 0; }
    bool IsStampable() const { return (m_flags & kStampable) != 0; }
    void SetFlag(std::uint8_t bit, bool on)
    {
        m_flags = static_cast<std::uint8_t>(on ? (m_flags | bit) : (m_flags & ~bit));
    }
    // Stores the flag in bit 0 and tells the AI's path-finding worker that
    // the shape's blocking changed.
    void SetBlocking(bool blocking) override;

    std::uint8_t GetCategory() const { return m_category; }
    void SetCategory(std::uint8_t category) { m_category = category; }
    const qlr::Terrain* GetTerrain() const { return m_terrain; }

    // What the graphs stamp the shape over: its world box.
    void GetBounds(qlr::AAB& out) const override { GetWorldBox(out); }

    // The AI object the shape belongs to (Object::AddObstacle sets it).
    void SetOwner(Object* owner);
    void SetOwner(const ObstacleOwner* owner);
    const ObstacleOwner* GetOwner() const { return m_owner; }
    Object* GetOwnerObject() const { return m_ownerObject; }
    // The owning AI object's serial; 0 without one.
    std::uint32_t GetOwnerSerial() const override;

    // The entity face the shape reads, kept for as long as the shape lives
    // (a shape made over a face someone else keeps holds none).
    void HoldEntityFace(std::unique_ptr<ObstacleEntityFace> face);

    // True when the querying object (null: none) ignores the shape's
    // category.
    bool IsIgnoredBy(const Object* querying) const;

    // ---- the queries (true: free)
    virtual void OnNotify(int) {}
    virtual bool IsFree(const qlr::Vector3& point, const Object* querying) const = 0;
    // The hit outputs receive where the segment first and last meets the
    // shape, as each kind gives them.
    virtual bool IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                               qlr::Vector3& secondHit, const Object* querying) const = 0;
    virtual bool IsBoxFree(const qlr::AAB& box, const qlr::Matrix43& transform, const Object* querying) const = 0;
    // The points of a way around the shape from start to end, each pushed
    // margin + 1 away from the shape's position, appended to out. The base
    // goes round the corners of the world box at the start's height.
    virtual void FindDetour(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                            std::vector<qlr::Vector3>& out) const;
    virtual void GetWorldBox(qlr::AAB& out) const = 0;
    // The box relative to the shape's position.
    virtual void GetLocalBox(qlr::AAB& out) const = 0;
    virtual void GetPosition(qlr::Vector3& out) const = 0;
    virtual float GetPitch() const = 0;
    // Whether turning by the angle (degrees) changes what the shape covers
    // enough to stamp it again: the base says so beyond 5 degrees.
    virtual bool RotationMatters(float angle) const;
    virtual void SetCentre(const qlr::Vector3&) {}

    // The graphs' point test is the shape's own for the unit when the unit
    // is an AI object (for nobody otherwise).
    bool IsPointClear(const qlr::Vector3& point, const NavUnit* unit) const override;
    // The same with the shape's own segment test.
    bool IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* unit) const override;
    // The sphere's box (half-size the radius, unturned) against the shape
    // for the agent when it is an AI object (for nobody otherwise).
    virtual bool IsSphereClear(const qlr::Vector3& centre, float radius, const ObstacleOwner* agent) const;

    static bool IsClearFor(const ObstacleShape& shape, const ObstacleOwner* agent, const qlr::Vector3& centre,
                           float radius);

protected:
    // The walk around the outline points from start to end, pushed away
    // from the shape's position by margin + 1, appended to out.
    void DetourAround(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                      const std::vector<qlr::Vector3>& outline, std::vector<qlr::Vector3>& out) const;
    // The agent radius of the object's navigation info; 0 without one.
    static float RadiusOf(const Object* object);

private:
    int m_kind = 0;
    float m_value = 0.0f;
    Object* m_ownerObject = nullptr;
    const ObstacleOwner* m_owner = nullptr;
    std::uint8_t m_category = 0;
    std::uint8_t m_flags = kBlocking | kActive | kStampable;
    const qlr::Terrain* m_terrain = nullptr;
    std::unique_ptr<ObstacleEntityFace> m_heldFace;
};
