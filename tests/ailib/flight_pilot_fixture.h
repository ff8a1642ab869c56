// An aircraft for the flight pilot tests: an AI object over an entity whose
// pose and physics velocity the test sets, with a motion channel whose
// request the pilots read, a navigation profile, a collision record, and
// the unit's face (Rizir or drone, the altitude switch, its weapons, its
// carrier). The AI world gives the navigation shapes the height queries
// ask; Ground is a shape whose height the test lays out in steps along x.
#pragma once

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "AILib/AIWeapon.h"
#include "AILib/AircraftPilotFace.h"
#include "AILib/CollisionRecord.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavShape.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "support/ai_layers.h"

namespace flight_test {

using qlr::Vector3;

inline void ExpectFlightNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Heights in steps along x: from each step's x on, its height (0 before
// the first).
struct Ground : NavShape {
    std::vector<std::pair<float, float>> steps;
    void Stamp(qlr::Entity*, const qlr::AAB&, bool) override {}
    void StampEntity(qlr::Entity*, bool) override {}
    void StampEntityLowered(qlr::Entity*, float) override {}
    bool GetHeight(const Vector3& point, float& height, const NavUnit*) const override
    {
        height = 0.0f;
        for (const auto& [x, h] : steps)
            if (point.x >= x)
                height = h;
        return true;
    }
    void IntersectSegment(SegmentHit&, const Vector3&, const Vector3&) const override {}
    bool IsGlobal() const override { return true; }
    qlr::AAB GetWorldBox() const override { return qlr::AAB(-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f); }
};

struct PoseEntity : tideai::AIEntityFace {
    qlr::Matrix43 matrix{true};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override { out = matrix; }
    bool GetPhysicsVelocity(Vector3& out) const override
    {
        out = velocity;
        return true;
    }
    float GetSignalStrength() const override { return 1.0f; }
    const char* GetName() const override { return "aircraft"; }
    qlr::Instance* GetScriptObject() const override { return nullptr; }
};

struct AircraftFace : AircraftPilotFace {
    bool rizir = true;
    bool autoLevel = true;
    Vector3 translation{0.0f, 0.0f, 0.0f};
    std::vector<const AIWeapon*> weapons;
    bool hasCarrier = false;
    Vector3 carrier{0.0f, 0.0f, 0.0f};
    float telemetry = 0.0f;

    bool IsRizir() const override { return rizir; }
    bool AutoAdjustsFlightLevel() const override { return autoLevel; }
    Vector3 GetPilotTranslation() const override { return translation; }
    std::size_t GetPilotWeaponCount() const override { return weapons.size(); }
    const AIWeapon* GetPilotWeapon(std::size_t index) const override
    {
        return index < weapons.size() ? weapons[index] : nullptr;
    }
    bool GetPilotCarrier(Vector3& at, float& range) const override
    {
        at = carrier;
        range = telemetry;
        return hasCarrier;
    }
};

struct Aircraft {
    explicit Aircraft(bool rizir, const Vector3& at = {0.0f, 0.0f, 0.0f})
    {
        face.rizir = rizir;
        info.movementKind = 2;
        // Held here (its first reference) and by the AI manager when there
        // is one, which lets go of it last.
        object = new Object(rizir ? 5 : 4, &entity);
        object->SetNavigationProfile(&info);
        auto* channel = new ControlChannel(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        channel->SetOutput(std::make_unique<MotionOutput>());
        object->AddChannel(channel);
        auto record = std::make_unique<tideai::CollisionRecord>();
        record->defaultSteering = CollisionSteeringEntry::Timed(0, 5.0f, false, true);
        object->SetCollisionRecord(std::move(record));
        Place(at);
    }
    ~Aircraft()
    {
        object->GetAvoidanceState().Release();
        object->Detach();
        object->ReleaseReference();
    }
    Aircraft(const Aircraft&) = delete;
    Aircraft& operator=(const Aircraft&) = delete;
    // At the point, heading (degrees about z) and velocity.
    void Place(const Vector3& at, float heading = 0.0f, const Vector3& velocity = {0.0f, 0.0f, 0.0f})
    {
        const float h = heading * 3.1415927f / 180.0f;
        entity.matrix.m[0] = Vector3(std::cos(h), std::sin(h), 0.0f);
        entity.matrix.m[1] = Vector3(-std::sin(h), std::cos(h), 0.0f);
        entity.matrix.m[2] = Vector3(0.0f, 0.0f, 1.0f);
        entity.matrix.m[3] = at;
        entity.velocity = velocity;
        face.translation = at;
        object->RefreshSnapshot();
    }
    MoveTarget& Request() const
    {
        return static_cast<MoveTarget&>(*object->GetChannel(ControlChannel::kMotion)->GetInput());
    }
    MotionOutput& Answer() const
    {
        return static_cast<MotionOutput&>(*object->GetChannel(ControlChannel::kMotion)->GetOutput());
    }

    PoseEntity entity;
    AITuningRecord info;
    AircraftFace face;
    Object* object = nullptr;
};

} // namespace flight_test
