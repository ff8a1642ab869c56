// Set-up of the ground vehicle tests: the unit bench's store with three
// dust rows of list 617 (hysteresis 0.3, the second computing its full
// matrix), dust particles for default (62), liquid (61) and grass (63), a
// burn effect with its particle, and a ground vehicle row; a wheeled body
// that answers the contacts the test sets; sounds whose set shaders are
// their own names, played on a recording back end.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/GroundVehicle.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "sound/sound_fixture.h"
#include "unit_bench.h"

namespace unit_test {

// The wheels' answers: one contact record per wheel, with or without
// contact, and the drive the wheels were given.
class FakeWheels : public game::WheeledBody {
public:
    explicit FakeWheels(unsigned count) : contacts(count), touching(count, false), force(count, 0.0f),
                                          brake(count, 0.0f), steer(count, 0.0f), angle(count, 0.0f),
                                          suspension(count, 0.5f)
    {
    }
    unsigned GetNumWheels() const override { return unsigned(contacts.size()); }
    bool GetWheelContact(unsigned i, qlr::WheelContactInfo& info) const override
    {
        if (i >= contacts.size())
            return false;
        info = contacts[i];
        return touching[i];
    }
    void ApplyEngineForce(unsigned i, float f) override
    {
        if (i < force.size())
            force[i] = f;
    }
    void SetBrake(unsigned i, float b) override
    {
        if (i < brake.size())
            brake[i] = b;
    }
    void SetSteering(unsigned i, float a) override
    {
        if (i < steer.size())
            steer[i] = a;
    }
    float GetSteering(unsigned i) const override { return i < steer.size() ? steer[i] : 0.0f; }
    float GetSpeed() const override { return speed; }
    float GetWheelAngle(unsigned i) const override { return i < angle.size() ? angle[i] : 0.0f; }
    float GetWheelSuspensionLength(unsigned i) const override { return i < suspension.size() ? suspension[i] : 0.0f; }
    qlr::Vector3 GetWheelEndPosition(unsigned) const override { return qlr::Vector3(0.0f, 0.0f, 0.0f); }

    // Wheel i touches the material at the point.
    void Touch(unsigned i, qlr::PhysicsMaterial* material, const qlr::Vector3& point, float fraction = 0.5f)
    {
        touching[i] = true;
        contacts[i].type = qlr::WheelContactInfo::GROUND;
        contacts[i].material = material;
        contacts[i].point = point;
        contacts[i].normal = qlr::Vector3(0.0f, 0.0f, 1.0f);
        contacts[i].fraction = fraction;
    }
    void Lift(unsigned i) { touching[i] = false; }

    std::vector<qlr::WheelContactInfo> contacts;
    std::vector<bool> touching;
    std::vector<float> force, brake, steer, angle, suspension;
    float speed = 0.0f;
};

// A unit of the bench whose set sounds are the shaders of their names.
template <class Base> class SoundingUnitOf : public BenchUnitOf<Base> {
public:
    bool HasSoundSet() const override { return withSounds; }
    const char* SetShader(const char* name) const override { return name; }
    bool IsCargo() override { return cargo; }
    FakeWheels* Wheels() const { return static_cast<FakeWheels*>(this->GetWheeledBody()); }
    FakeWheels* GiveWheels(unsigned count)
    {
        this->SetWheeledBody(std::make_unique<FakeWheels>(count));
        return Wheels();
    }
    void SetCurves(const game::SoundCurve& idle, const game::SoundCurve& low, const game::SoundCurve& high)
    {
        this->m_idleCurve = idle;
        this->m_lowCurve = low;
        this->m_highCurve = high;
    }
    void SetSurface(int kind) { this->m_surfaceType = kind; }
    bool withSounds = true;
    bool cargo = false;
};

using BenchGroundVehicle = SoundingUnitOf<game::GroundVehicle>;

class GroundVehicleTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        Store(GroundTables());
        GroundServices().Reset();
        GetSessionTables().PreloadSession(nullptr);
        sounds = std::make_unique<soundtest::RecordingSystem>();
        sounds->SetCurrent();
        for (const char* name : {"idle", "low", "high", "sail", "grass", "default", "liquid"})
            sounds->CreateShader(qlr::CStr(name));
    }
    void TearDown() override
    {
        GroundServices().Reset();
        UnitTest::TearDown();
        sounds.reset();
    }
    static game::StandInGroundVehicleServices& GroundServices()
    {
        return static_cast<game::StandInGroundVehicleServices&>(game::GroundVehicleServices::Get());
    }
    static std::map<std::string, Rows> GroundTables()
    {
        auto tables = Tables();
        tables["EntityDust"] = {{1, {{"Entity", 617}, {"Hysteresis", 0.3f}, {"AZ", 5.0f}}},
                                {2, {{"Entity", 617}, {"Hysteresis", 0.3f}, {"CalcMatrix", 1.0f}}},
                                {3, {{"Entity", 617}, {"Hysteresis", 0.3f}}}};
        tables["Material"] = {{0, {}}, {5, {}}, {13, {}}, {20, {}}};
        tables["Particles"] = {{61, {}}, {62, {}}, {63, {}}, {66, {}}};
        tables["Dust"] = {{1, {{"Entity", 617}, {"Material", 0}, {"Particle", 62}}},
                          {2, {{"Entity", 617}, {"Material", 5}, {"Particle", 61}}},
                          {3, {{"Entity", 617}, {"Material", 13}, {"Particle", 63}}},
                          {4, {{"Entity", 617}, {"Material", 20}, {"Particle", 66}}}};
        tables["Effect"] = {{77, {{"Particle", 66}, {"Interval", 1.0f}, {"Damage", 2.0f}}}};
        tables["GroundVehicle"] = {{55, {{"WaterSail", 40.0f}}}};
        tables["Vehicle"][50]["GroundVehicle_id"] = 55;
        tables["Vehicle"][50]["BurnEffect"] = 77;
        return tables;
    }
    // The ground tables for a Roridu that drives on a Bullet body: its
    // weight, its wheels' suspension, drive and steering rows, and dust rows
    // for all six wheels.
    static std::map<std::string, Rows> DrivenRoriduTables()
    {
        auto tables = GroundTables();
        tables["EntityStyle"][11]["Weight"] = 1000.0f;
        tables["GroundVehicle"] = {{55,
                                    {{"Speed", 40.0f},
                                     {"SNomLength", 1.0f},
                                     {"SMinLength", 0.25f},
                                     {"SStiffness", 30.0f},
                                     {"SDamping", 3.0f},
                                     {"SCompression", 4.0f},
                                     {"RollInfluence", 0.1f},
                                     {"ForwardSpeed", 40.0f},
                                     {"ForwardPower", 8000.0f},
                                     {"BackSpeed", 15.0f},
                                     {"BackPower", 8000.0f},
                                     {"PlayerSteeringSpeed", 4.0f},
                                     {"PlayerSteeringMult", 1.0f},
                                     {"CenterAxleRatio", 0.5f},
                                     {"RearAxleRatio", -0.25f}}}};
        for (int i = 4; i <= 6; ++i)
            tables["EntityDust"][i] = {{"Entity", 617}, {"Hysteresis", 0.3f}};
        return tables;
    }
    // A ground vehicle of style 11 with its contact records built.
    template <class V = BenchGroundVehicle> std::unique_ptr<V> MakeVehicle(unsigned wheels = 3)
    {
        auto vehicle = MakeUnit<V>();
        vehicle->BuildGroundContacts();
        vehicle->GiveWheels(wheels);
        return vehicle;
    }
    // A material whose surface word carries the surface index and flags.
    qlr::PhysicsMaterial* Material(unsigned index, unsigned flags = 0)
    {
        materials.push_back(std::make_unique<qlr::PhysicsMaterial>(qlr::CStr("m")));
        materials.back()->SetFlags((index << 24) | flags);
        return materials.back().get();
    }

    std::unique_ptr<soundtest::RecordingSystem> sounds;
    std::vector<std::unique_ptr<qlr::PhysicsMaterial>> materials;
};

} // namespace unit_test
