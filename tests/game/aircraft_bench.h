// Set-up of the aircraft tests: the unit bench's store with an air row (60)
// under the vehicle row and a cargo row (80), a flyer whose body keeps the
// forces and torques it is given and moves its entity by them when the test
// steps it, whose engine sound starts are noted (with handles the test may
// make fail) and whose cargo events are noted, a small cargo unit that
// answers the lifter's questions from its fields, and the aircraft
// services reset to the stand-in's first state.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Control/ControllerAircraftServices.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "datalib/generated/TemplateRecords.h"
#include "sound/qlr_xsoundsystem.h"
#include "unit_bench.h"

namespace aircraft_test {

// A body that sums the forces of a step and integrates them when stepped
// as the physics does (a force in the body's units, the velocity in the
// world's, 32 to the body's unit); a change of velocity it takes at once.
class FlightBody : public unit_test::UnitBody {
public:
    void ApplyForce(const qlr::Vector3& f) override { force += f; }
    void ApplyTorque(const qlr::Vector3& t) override { torque += t; }
    void AddVelocity(const qlr::Vector3& v) override { velocity += v; }
    void SetMass(float m) override { mass = m; }
    bool EnableGravity(bool on) override
    {
        gravity = on;
        return true;
    }
    bool SetActive(int state) override
    {
        activeState = state;
        return unit_test::UnitBody::SetActive(state);
    }
    qlr::Vector3 force = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 torque = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool gravity = true;
    // The last activation asked (-1: none).
    int activeState = -1;
};

// A flyer of the bench: its engine sounds and cargo events are noted.
template <class Base> class BenchFlyerOf : public unit_test::BenchUnitOf<Base> {
public:
    void CreatePhysics(int layer) override
    {
        if (this->GetPhysics())
            return;
        this->SetPhysicsPointer(new FlightBody());
        this->createdLayer = layer;
    }
    void* GetSoundSet() override { return hasSoundSet ? static_cast<void*>(this) : nullptr; }
    qlr::uint StartEngineSound(const char* name) override
    {
        started.push_back(name);
        const std::string which = name;
        if ((which == "low" && failLow) || (which == "high" && failHigh))
            return qlr::SOUND_NO_SHADER;
        return ++nextHandle;
    }
    FlightBody* Flight() const { return static_cast<FlightBody*>(this->GetPhysics()); }
    // Sets the curves the sound set's "low" and "high" would give.
    void SetCurves(const game::SoundCurve& low, const game::SoundCurve& high)
    {
        this->m_engineCurveLow = low;
        this->m_engineCurveHigh = high;
    }

    bool hasSoundSet = true;
    bool failLow = false;
    bool failHigh = false;
    qlr::uint nextHandle = 100;
    std::vector<std::string> started;
};

using BenchAircraft = BenchFlyerOf<game::Aircraft>;

class BenchRizir : public BenchFlyerOf<game::Rizir> {
public:
    void RaiseCargoEvent(const char* name, game::GameEntity* cargo) override { events.push_back({name, cargo}); }
    std::vector<std::pair<std::string, game::GameEntity*>> events;
};

// A cargo of the test: its row, whether it may be hooked, and the notices.
class BenchCargo : public unit_test::BenchUnit {
public:
    int GetTemplateListId() override { return list; }
    const CCargoTemplate* GetCargoTemplate() override { return row; }
    bool CanBeHooked(qlr::Instance*, bool force) override { return force ? hookable : hookable && searchable; }
    bool IsCargo() override { return hanging; }
    void OnHooked(game::GameEntity* lifter) override
    {
        ++hooked;
        hanging = true;
        this->lifter = lifter;
    }
    void OnUnhooked() override
    {
        ++unhooked;
        hanging = false;
    }
    int list = 1;
    const CCargoTemplate* row = nullptr;
    bool hookable = true;
    bool searchable = true;
    bool hanging = false;
    int hooked = 0;
    int unhooked = 0;
    game::GameEntity* lifter = nullptr;
};

class AircraftTest : public unit_test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        AirServices().Reset();
        Store(AirTables());
    }
    void TearDown() override
    {
        AirServices().Reset();
        UnitTest::TearDown();
    }
    static game::StandInAircraftServices& AirServices()
    {
        // Without a controls module the wrapped stand-in answers the controls.
        return static_cast<game::StandInAircraftServices&>(
            static_cast<game::ControllerAircraftServices&>(game::AircraftServices::Get()).GetRest());
    }
    // The unit bench's tables with the air row 60 under vehicle row 50, the
    // cargo row 80 (front point 40, 12, -8; back point -36, 10, -6) and the
    // cargo hook's Item row 10344 (class record 5917).
    static std::map<std::string, Rows> AirTables()
    {
        auto tables = Tables();
        tables["Vehicle"][50]["AirVehicle_id"] = 60;
        tables["AirVehicle"][60] = {{"Speed", 10.0f},         {"Forsage", 5.0f},       {"Hoovering", 16.0f},
                                    {"Strafe", 6.0f},         {"MinElevation", 2.0f},  {"MaxElevation", 100.0f},
                                    {"ElevationMod", 0.5f},   {"BackwardMod", 0.5f},   {"SpdChange", 0.0f},
                                    {"SpdAnim", 1.0f},        {"ForAnim", 1.0f},       {"BodyCoef", 20.0f},
                                    {"ForwardSpeed", 20.0f},  {"StrafeSpeed", 8.0f},   {"InertiaDamper", 2.0f},
                                    {"ElevationSpeed", 6.0f}, {"Elevation", 10.0f},    {"ElevationWarning", 3.0f}};
        tables["Cargo"][80] = {{"Weight", 12.0f},   {"Stiffness", 2.0f}, {"Damping", 0.3f},   {"AngX", 0.2f},
                               {"AngY", 0.3f},      {"AngZ", 0.4f},      {"LinX", 32.0f},     {"LinY", 64.0f},
                               {"LinZ", 96.0f},     {"CargoZ", -40.0f},  {"CarrierZ", 20.0f}, {"GrabCheck", 150.0f},
                               {"GrabDistance", 120.0f}, {"SlowDown", 0.5f},
                               {"FX", 40.0f},       {"FY", 12.0f},       {"FZ", -8.0f},       {"BX", -36.0f},
                               {"BY", 10.0f},       {"BZ", -6.0f}};
        tables["ItemEquip"][5917] = {};
        tables["Item"][10344] = {{"Equip", 5917}};
        return tables;
    }
    const CCargoTemplate* CargoRow(int id = 80) const
    {
        const CCargoTemplateList* list = store ? store->GetCargoList() : nullptr;
        return list ? list->GetById(id) : nullptr;
    }
    // A flyer at a place with its body, its curves read from the model.
    template <class F> std::unique_ptr<F> MakeFlyer(const qlr::Vector3& at, const std::string& keys = "")
    {
        auto flyer = MakeUnit<F>(keys);
        Place(*flyer, at);
        flyer->CreatePhysics(32);
        return flyer;
    }
    static void Place(qlr::Entity& entity, const qlr::Vector3& at)
    {
        qlr::Matrix43 m = entity.IGetMatrix();
        m.m[3] = at;
        entity.ISetMatrix(m);
    }
    // One simulation step of the Rizir with its body integrated (mass 4) as
    // the physics integrates it.
    static void Step(game::Rizir& rizir, float dt)
    {
        auto* body = static_cast<FlightBody*>(rizir.GetPhysics());
        body->force = body->torque = qlr::Vector3(0.0f, 0.0f, 0.0f);
        rizir.EOnSimulate(nullptr, dt);
        body->velocity += body->force * (32.0f * dt / body->mass);
        Place(rizir, rizir.GetOrigin() + body->velocity * dt);
    }
    static void Fly(game::Rizir& rizir, float seconds, float dt = 0.05f)
    {
        for (int i = 0, n = int(seconds / dt + 0.5f); i < n; ++i)
            Step(rizir, dt);
    }
};

} // namespace aircraft_test
