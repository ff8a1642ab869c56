// The AI's collision monitor: it warns moving agents of trouble ahead.
// For each member that moved since its last look it predicts a close
// approach with every other member of the same movement class within 1600
// units, probes for obstacles five AI seconds ahead and for the edges of
// the flight box (sea level, the agent's ceiling and the world's four
// sides), and stores what it finds in the agents' avoidance states, where
// their steering reads it.
//
// A pass runs only when some member moved, handles at most 31 members and
// resumes with the next in the following pass; the set is clean once a
// pass went through to its end. The members' positions are kept between
// passes (read again where an object's position changed) and filed in
// cells of the pair range, so a member is tested only against those in the
// cells around it, with the warnings a test of every other member in the
// set's order would leave. The records belong to their objects. Main thread
// only; positions and velocities are read through the objects' locked
// snapshots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "AILib/AICollisionMonitorFace.h"
#include "AILib/CollisionRecordSet.h"
#include "AILib/CollisionWarning.h"
#include "AILib/Pathfinding/SegmentHit.h"
#include "AILib/UnitAI/BoundaryWarning.h"
#include "AILib/UnitAI/ObstacleWarning.h"
#include "math/qlr_vector.h"

namespace qlr {
class BaseWorld;
class Terrain;
} // namespace qlr

class NavShapeRegistry;
class Object;

namespace tideai {

struct CollisionRecord;

class CollisionMonitor : public AICollisionMonitorFace {
public:
    // Members handled by one pass.
    static constexpr int kRecordsPerPass = 31;
    // Pairs further apart than this (straight) are not tested.
    static constexpr float kPairRange = 1600.0f;
    // How far ahead the probes look, in AI seconds of travel.
    static constexpr float kLookAheadTime = 5.0f;
    // The side probes' spread: tan(15 degrees).
    static constexpr float kSpread = 0.26794919f;
    // Slower than this, no obstacle or boundary is probed for.
    static constexpr float kMinSpeed = 0.001f;
    // A segment crosses a plane only when its ends lie beyond this on
    // either side.
    static constexpr float kCrossingMargin = 1.0f / 32.0f;
    // Two agents closer than this have no line between them of their own.
    static constexpr float kCoincident = 1.0e-3f;

    // The world whose box bounds the flight box (none: no boundary probe).
    explicit CollisionMonitor(const qlr::BaseWorld* world);
    CollisionMonitor(const CollisionMonitor&) = delete;
    CollisionMonitor& operator=(const CollisionMonitor&) = delete;
    ~CollisionMonitor() override;

    // ---- AICollisionMonitorFace
    void Pass() override { Run(); }
    // Joins the set when the record names its object.
    void AddRecord(CollisionRecord* record) override;
    // Leaves the set (null is passed over).
    void RemoveRecord(CollisionRecord* record) override;
    void MarkDirty() override { m_members.SetDirty(true); }

    // The world set-up hands over every terrain; the pass reads none.
    void AddTerrain(const qlr::Terrain* terrain) { m_terrains.push_back(terrain); }
    std::size_t GetTerrainCount() const { return m_terrains.size(); }

    // The shapes the obstacle probes are cast against (not owned; none
    // given: the AI manager's navigation shapes, when there are any).
    void SetShapeRegistry(NavShapeRegistry* shapes) { m_shapes = shapes; }
    NavShapeRegistry* GetShapeRegistry() const { return m_shapes; }

    void Run();

    // The warnings of a close approach of the two, for each of them; false
    // when none is predicted.
    static bool PredictPair(const CollisionRecord& a, const CollisionRecord& b, CollisionWarning& forA,
                            CollisionWarning& forB);
    // The first obstacle one of two probes from the record's agent meets
    // in five AI seconds at its velocity: forward, 15 degrees to the left
    // and down, then to the right and down.
    bool ProbeObstacles(const CollisionRecord& record, ObstacleWarning& out) const;
    // The nearest hit of the segment on the registered shapes: the hit
    // point and normal; false when it hits none.
    bool CastSegment(const qlr::Vector3& from, const qlr::Vector3& to, SegmentHit& out) const;
    // The flight box's first edge the record's agent crosses in five AI
    // seconds at the speed its motion answer plans, straight ahead (sea
    // level and the sides) or along one of four probes spread 15 degrees
    // about its heading (every plane).
    bool ProbeBoundary(const CollisionRecord& record, BoundaryWarning& out) const;

    // The ends of the two obstacle probes from p at velocity v (speed s):
    // forward, to either side and down, 15 degrees off the heading.
    static void ObstacleProbeEnds(const qlr::Vector3& p, const qlr::Vector3& v, float s, qlr::Vector3 out[2]);
    // The local vector turned onto the heading of the unit direction dir:
    // its yaw and pitch, no roll (x ahead, y to the left, z up).
    static qlr::Vector3 HeadingRotate(const qlr::Vector3& dir, const qlr::Vector3& local);
    // atan2 with both arguments zero (of either sign) answering 0.
    static float Angle(float y, float x);

    const CollisionRecordSet& GetMembers() const { return m_members; }
    int GetResumeIndex() const { return m_resume; }

    // What the passes did so far: the passes run, the members handled, and
    // the warnings stored of each kind.
    struct Counts {
        std::uint64_t passes = 0;
        std::uint64_t handled = 0;
        std::uint64_t collisions = 0;
        std::uint64_t obstacles = 0;
        std::uint64_t boundaries = 0;
    };
    const Counts& GetCounts() const { return m_counts; }

private:
    // A member as the passes see it: its record and object, the position
    // last read (and the object's position version then), its movement
    // class, whether it was filed to be warned about, and its velocity once
    // a pass read it. A position is read again only when it changed.
    struct Member {
        CollisionRecord* record = nullptr;
        Object* object = nullptr;
        const void* profile = nullptr;
        std::uint32_t version = 0;
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
        bool hasVelocity = false;
        bool filed = false;
        int movementClass = 0;
    };
    // Members closer than the pair range lie in neighbouring cells of this
    // size (a little over the range, against rounding).
    static constexpr float kCellSize = kPairRange * 1.001f;

    // The AI world's time (AI ms) warnings are stamped with.
    static float Now();
    static std::uint64_t CellKey(const qlr::Vector3& position);
    static bool Predict(Object& a, const qlr::Vector3& pA, const qlr::Vector3& vA, Object& b,
                        const qlr::Vector3& pB, const qlr::Vector3& vB, CollisionWarning& forA,
                        CollisionWarning& forB);
    // The members as the pass begins: positions read again where they
    // changed, the cells filed again when any did.
    void Refresh();
    static const qlr::Vector3& VelocityOf(Member& member);
    // One moved member: its pairs (the members within range, in the set's
    // order), its obstacles and its flight box.
    void Handle(std::size_t index, float now);

    std::vector<const qlr::Terrain*> m_terrains;
    CollisionRecordSet m_members;
    int m_resume = 0;
    const qlr::BaseWorld* m_world;
    NavShapeRegistry* m_shapes = nullptr;
    // The passes' view of the members, their cells (key, index) sorted, one
    // member's candidates, and the references the warnings stored in a
    // pass let go of (they go when the pass ends, so that no member goes
    // while it runs).
    std::vector<Member> m_snapshot;
    bool m_snapshotValid = false;
    std::vector<ObjectRef> m_released;
    std::vector<std::pair<std::uint64_t, int>> m_cells;
    std::vector<int> m_candidates;
    Counts m_counts;
};

} // namespace tideai
