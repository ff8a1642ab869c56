// What the cover tests share: a cover world the test fills (time, one
// graph, templates per object type, ground, entities, players' entities,
// waypoints; counting its entity queries), an open graph that finds a node
// at every point outside its blocked discs (the node standing where it was
// asked for), a physics body that the segments through its box in x and y
// meet, world entities with a model box and such a body, and AI agents of
// an object type with or without an entity.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "AILib/AIEntityFace.h"
#include "AILib/CoverCollector.h"
#include "AILib/CoverWorld.h"
#include "AILib/Object.h"
#include "AILib/WPInst.h"
#include "ailib/point_graph_fixture.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "scriptapi/scriptapi_fixture.h"
#include "world/qlr_entity.h"

namespace covertest {

using qlr::AAB;
using qlr::Vector3;

// The footprints of the game's walking and driving agents.
inline const AAB kInfantry(-32.0f, -32.0f, 0.0f, 32.0f, 32.0f, 64.0f);
inline const AAB kVehicle(-128.0f, -128.0f, 0.0f, 128.0f, 128.0f, 96.0f);

// A node wherever it is asked for, but inside the blocked discs (x and y);
// every point asked is kept.
class OpenGraph : public navtest::PointGraph {
public:
    OpenGraph() : navtest::PointGraph({Vector3(0.0f, 0.0f, 0.0f)}) {}
    int FindNode(const Vector3& position, float, float, const NavUnit*, bool, bool, const MoveRequest&) const override
    {
        asked.push_back(position);
        for (const auto& [centre, radius] : blocked) {
            const float dx = position.x - centre.x;
            const float dy = position.y - centre.y;
            if (dx * dx + dy * dy <= radius * radius)
                return -1;
        }
        return static_cast<int>(asked.size()) - 1;
    }
    void GetNodePosition(Vector3& out, int nodeId) const override
    {
        out = nodeId >= 0 && nodeId < static_cast<int>(asked.size()) ? asked[static_cast<size_t>(nodeId)]
                                                                    : Vector3(0.0f, 0.0f, 0.0f);
    }
    std::vector<std::pair<Vector3, float>> blocked;
    mutable std::vector<Vector3> asked;
};

// Segments meet the body when they cross its box in x and y.
class BoxBody : public qlr::PhysicsController {
public:
    explicit BoxBody(const AAB& box) : box(box) {}
    qlr::PhysicsBodyOwner* GetOwner() override { return nullptr; }
    qlr::Matrix43 GetWorldTransform() override { return qlr::Matrix43(true); }
    bool Intersects(const Vector3& a, const Vector3& b, qlr::uint) override
    {
        float t0 = 0.0f, t1 = 1.0f;
        for (int i = 0; i < 2; ++i) {
            const float d = b[i] - a[i];
            if (std::fabs(d) < 1e-6f) {
                if (a[i] < box.min[i] || a[i] > box.max[i])
                    return false;
                continue;
            }
            float u0 = (box.min[i] - a[i]) / d, u1 = (box.max[i] - a[i]) / d;
            if (u0 > u1)
                std::swap(u0, u1);
            t0 = std::max(t0, u0);
            t1 = std::min(t1, u1);
        }
        return t0 <= t1;
    }
    AAB box;
};

// A world entity at a place, with a model of the box (in its frame), a body
// over the box in the world (unless told otherwise) and the flags.
struct WorldEntity {
    WorldEntity(const Vector3& at, const AAB& modelBox, bool physics = true, unsigned flags = qlr::TFL_SOLID)
    {
        model.SetBoundingBox(modelBox, (modelBox.max - modelBox.min).Length() * 0.5f);
        entity = std::make_unique<qlr::Entity>();
        entity->ISetOrigin(at);
        entity->SetObject(&model, "model");
        entity->SetFlags(flags | qlr::TFL_STATIC);
        entity->UpdateBBox();
        if (physics)
            entity->SetPhysicsController(new BoxBody(AAB(modelBox.min + at, modelBox.max + at)));
    }
    ~WorldEntity() { entity->SetObject(nullptr, nullptr); }
    WorldEntity(const WorldEntity&) = delete;
    WorldEntity& operator=(const WorldEntity&) = delete;
    qlr::Entity* get() const { return entity.get(); }

    qlr::VObject model;
    std::unique_ptr<qlr::Entity> entity;
};

// The unit entity of an agent: a position.
struct AgentEntity : tideai::AIEntityFace {
    Vector3 position{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        out[3] = position;
    }
    bool GetPhysicsVelocity(Vector3& out) const override
    {
        out = Vector3(0.0f, 0.0f, 0.0f);
        return true;
    }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return "agent"; }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
};

// An AI object of an object type; with a place, it stands for a unit
// there. The test holds its only reference.
struct Agent {
    explicit Agent(int type, std::optional<Vector3> at = std::nullopt)
    {
        object = new Object(Vector3(1.0f, 1.0f, 1.0f));
        if (at)
            entity.position = *at;
        object->Attach(type, at ? &entity : nullptr);
        object->SetHealth(1.0f);
        if (at) {
            object->RefreshSnapshot();
            object->SetPositionLocked(*at);
        }
    }
    ~Agent()
    {
        object->Detach();
        object->ReleaseReference();
    }
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;
    Object& operator*() const { return *object; }

    AgentEntity entity;
    Object* object = nullptr;
};

// A script context for the entities to live in.
class CoverContextTest : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        qlr_test::ScriptAPITest::SetUp();
        qlr::ScriptContext::m_pCurrent = context;
    }
    void TearDown() override
    {
        qlr::ScriptContext::m_pCurrent = nullptr;
        qlr_test::ScriptAPITest::TearDown();
    }
};

// The world the covers see.
class TestCoverWorld : public CoverWorld {
public:
    float GetCoverTime() const override { return time; }
    qlr::ScriptModule* GetCoverModule() const override { return nullptr; }
    const NavUnit* FindCoverTemplate(int objectType) const override
    {
        const auto it = templates.find(objectType);
        return it == templates.end() ? nullptr : it->second;
    }
    const NavGraph* GetCoverGraph() const override { return graph; }
    bool GetCoverGroundHeight(float, float, float& z) const override
    {
        if (!ground)
            return false;
        z = *ground;
        return true;
    }
    bool QueryCoverEntities(const AAB& box, qlr::EntityIterator& iterator) override
    {
        ++entityQueries;
        lastBox = box;
        for (qlr::Entity* entity : entities)
            if (box.Intersects(entity->GetBBox()) && iterator.FilterEntity(entity) && !iterator.OnEntity(entity))
                break;
        return !queryFails;
    }
    void QueryPlayerEntitiesInSphere(const Vector3& centre, float radius,
                                     std::vector<std::pair<float, qlr::Entity*>>& out) override
    {
        for (qlr::Entity* entity : players) {
            const float sq = CoverCollector::DistanceSqToBox(centre, entity->GetBBox());
            if (sq <= radius * radius)
                out.emplace_back(sq, entity);
        }
    }
    bool CollectCoverWaypoints(const AAB&, std::vector<WPInst*>& out) override
    {
        ++waypointQueries;
        out.insert(out.end(), waypoints.begin(), waypoints.end());
        return true;
    }

    float time = 0.0f;
    const NavGraph* graph = nullptr;
    std::map<int, const NavUnit*> templates;
    std::optional<float> ground;
    std::vector<qlr::Entity*> entities;
    std::vector<qlr::Entity*> players;
    std::vector<WPInst*> waypoints;
    int entityQueries = 0;
    int waypointQueries = 0;
    bool queryFails = false;
    AAB lastBox = AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
};

// A collector whose class kinds the test gives, by entity serial (every
// other entity is of no kind).
class KindCollector : public CoverCollector {
public:
    using CoverCollector::CoverCollector;
    std::map<unsigned, int> kinds;

protected:
    int ClassKind(const qlr::Entity* entity) const override
    {
        const auto it = kinds.find(entity->GetSerial());
        return it == kinds.end() ? 0 : it->second;
    }
};

} // namespace covertest
