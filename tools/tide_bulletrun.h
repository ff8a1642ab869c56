// What the Bullet scenario runs share: a model whose collision geometry is
// one box (hull and metal), loaded into a physics manager; a Bullet world of
// a run's own on a bench world; and the course's Roridu with its steering
// bones.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "physics/coll_writer.h"
#include "physics/geometry_model.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "support/bench_world.h"

namespace tiderun {

// The model of the path in the manager; its geometry goes with it.
class BoxModel {
public:
    // The box's half sizes are x, y and z.
    BoxModel(qlr::BulletManager* manager, const char* path, float x, float y, float z)
    {
        static const char* const names[] = {"hull", "metal", nullptr};
        qlr_test::CollWriter box;
        box.Box(0, 1, x, y, z);
        m_geometry = manager->LoadGeometryData(qlr::CStr(path), box.bytes.data(),
                                               static_cast<qlr::uint>(box.bytes.size()), names, qlr::Vector3(0, 0, 0));
        m_model = std::make_unique<qlr_test::GeometryModel>(path, m_geometry);
    }
    ~BoxModel()
    {
        m_model.reset();
        if (m_geometry)
            m_geometry->Release();
    }
    BoxModel(const BoxModel&) = delete;
    BoxModel& operator=(const BoxModel&) = delete;

    qlr_test::GeometryModel* Get() const { return m_model.get(); }

private:
    qlr::ObjectGeometry* m_geometry = nullptr;
    std::unique_ptr<qlr_test::GeometryModel> m_model;
};

// A run's own Bullet world: a manager made current, a physics world of the
// given name on the bench world and set as its physics, and (when a run
// asks for one) a box model. End() lets go of them in the order they must
// go, once the run has destroyed its bodies.
class BulletRun {
public:
    BulletRun(BenchWorld& world, const char* name) : m_world(world)
    {
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr(name)));
        physics->InitWorld(&world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world.SetPhysics(physics);
    }
    BulletRun(const BulletRun&) = delete;
    BulletRun& operator=(const BulletRun&) = delete;

    qlr_test::GeometryModel* LoadBoxModel(const char* path, float x, float y, float z)
    {
        m_model = std::make_unique<BoxModel>(manager, path, x, y, z);
        return m_model->Get();
    }

    void End()
    {
        m_world.SetPhysics(nullptr);
        physics->Destroy();
        m_model.reset();
        manager->Release();
    }

    qlr::BulletManager* const manager = new qlr::BulletManager();
    qlr::BulletWorld* physics = nullptr;

private:
    BenchWorld& m_world;
    std::unique_ptr<BoxModel> m_model;
};

// The Roridu of the course: the data root's course entity row (its style
// 2012 with the vehicle and cargo rows), a model with six steering bones,
// its sounds noted.
class CourseRoridu : public game::Roridu {
public:
    static constexpr int TemplateList = 1106;
    static constexpr int Style = 2012;

    CourseRoridu() : Roridu(nullptr, nullptr) {}
    int GetTemplateListId() override { return TemplateList; }
    bool PlaySetSound(const char* name) override
    {
        sounds.push_back(name);
        return true;
    }
    bool Played(const char* name) const
    {
        for (const std::string& sound : sounds)
            if (sound == name)
                return true;
        return false;
    }
    std::vector<std::string> sounds;

protected:
    // Three axles 64 units apart, the wheels 40 units either side.
    std::array<qlr::Vector3, 6> GetSteeringBonePositions() override
    {
        std::array<qlr::Vector3, 6> bones;
        for (unsigned i = 0; i < 6; ++i)
            bones[i] = qlr::Vector3(64.0f - 64.0f * float(i / 2), (i & 1) ? 40.0f : -40.0f, 8.0f);
        return bones;
    }
};

} // namespace tiderun
