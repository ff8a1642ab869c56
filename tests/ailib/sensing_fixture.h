// Units for the sensing tests: an entity whose pose, signal and velocity
// the test sets, its AI object, and a world whose line traces the test
// scripts (which lines are blocked, what they measure) and records.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../support/ai_layers.h"
#include "AILib/LineOfSightWorld.h"
#include "AILib/Object.h"
#include "AILib/PointHitZone.h"
#include "math/qlr_matrix.h"
#include "world/qlr_world.h"

namespace sensing_test {

struct PosedEntity : ailayers::TestEntity {
    float yaw = 0.0f; // radians about z
    float signal = 1.0f;
    bool moving = false;
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    void GetMatrix(qlr::Matrix43& out) const override
    {
        out.SetIdentity();
        const float c = std::cos(yaw);
        const float s = std::sin(yaw);
        out[0] = qlr::Vector3(c, s, 0.0f);
        out[1] = qlr::Vector3(-s, c, 0.0f);
        out[3] = position;
    }
    bool GetPhysicsVelocity(qlr::Vector3& out) const override
    {
        out = velocity;
        return moving;
    }
    float GetSignalStrength() const override { return signal; }
};

// A unit at a point (facing +x unless turned), alive, seen at the full
// visibility factor.
struct PosedUnit {
    explicit PosedUnit(const qlr::Vector3& at, float yaw = 0.0f)
    {
        entity.position = at;
        entity.yaw = yaw;
        object = new Object(1, &entity);
        object->SetVisibility(1.0f);
    }
    ~PosedUnit()
    {
        object->Detach();
        object->ReleaseReference();
    }
    PosedUnit(const PosedUnit&) = delete;
    PosedUnit& operator=(const PosedUnit&) = delete;
    void MoveTo(const qlr::Vector3& at)
    {
        entity.position = at;
        object->RefreshSnapshot();
    }
    void SetVelocity(const qlr::Vector3& v)
    {
        entity.moving = true;
        entity.velocity = v;
        object->RefreshSnapshot();
    }
    // A point zone at the local offset; its index.
    int AddZone(const qlr::Vector3& offset, const char* name = "hitzone")
    {
        object->GetTargeting().AddHitZone(std::make_unique<tideai::PointHitZone>(offset, object, name));
        return object->GetTargeting().GetHitZoneCount() - 1;
    }
    PosedEntity entity;
    Object* object = nullptr;
};

// One line the world was asked to trace.
struct Trace {
    qlr::Vector3 from;
    qlr::Vector3 to;
    std::uint32_t flags;
    std::uint32_t option;
    bool filtered; // a filter came with it
};

// Lines ending near a blocked point are not clear; every clear line
// measures `value`. The filter's objects are noted on each entity query.
struct ScriptedWorld : tideai::LineOfSightWorld {
    std::vector<qlr::Vector3> blocked;
    float value = 0.0f;
    std::vector<Trace> traces;
    const Object* first = nullptr;
    const Object* second = nullptr;
    bool TraceLine(const qlr::Vector3& from, const qlr::Vector3& to, std::uint32_t flags,
                   qlr::EntityTraceFilter* filter, float* out, std::uint32_t option) override
    {
        traces.push_back({from, to, flags, option, filter != nullptr});
        if (filter)
            filter->Filter(nullptr);
        for (const qlr::Vector3& b : blocked)
            if (qlr::Vector3::Distance(b, to) < 0.01f)
                return false;
        *out = value;
        return true;
    }
    bool AcceptEntity(qlr::Entity*, const Object* a, const Object* b) override
    {
        first = a;
        second = b;
        return true;
    }
};

} // namespace sensing_test
