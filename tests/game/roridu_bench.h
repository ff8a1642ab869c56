// Set-up of the Roridu tests: the ground vehicle bench with six dust rows,
// a full ground vehicle row (suspension, speeds, powers, steering and axle
// ratios) and a naval row with its splash particle; a Roridu of the bench
// whose track steps are counted; the least ground tyre tracks are laid on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "datalib/generated/TemplateRecords.h"
#include "ground_vehicle_bench.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshobject.h"
#include "standins/qlr_standindecalmaterials.h"
#include "standins/qlr_standindecalterrain.h"
#include "world/qlr_decal.h"
#include "world/qlr_landmarkdecal.h"

namespace unit_test {

// A Roridu of the bench whose track steps are counted.
class BenchRoridu : public SoundingUnitOf<game::Roridu> {
public:
    bool AddTrackPoint(unsigned wheel, const game::GroundContact&, const qlr::Vector3& point) override
    {
        trackPoints.push_back({wheel, point});
        return true;
    }
    bool IsCargo() override { return game::Roridu::IsCargo(); }
    std::vector<std::pair<unsigned, qlr::Vector3>> trackPoints;
};

// Reaches the world's protected step that hands every decal back.
struct WorldDecalRelease : qlr::BaseWorld {
    using qlr::BaseWorld::RemoveDecals;
};

// The least ground tyre tracks are laid on: a decal manager, a material
// system with one track material of 64 x 64 texels, and a flat decal
// terrain of 16 x 16 cells of 32 units at height 0 shown by an entity.
class TrackGround {
public:
    explicit TrackGround(qlr::BaseWorld* world) : m_world(world)
    {
        materials = std::make_unique<qlr::IMaterialSystem>(nullptr);
        materials->SetCurrent();
        material = materials->GetMaterial(qlr::CStr("decals/tyre"));
        qlr::DecalMaterialInfo info;
        info.textureWidth = 64;
        info.textureHeight = 64;
        qlr::StandInDecalMaterials::Set(material, info);
        entity = std::make_unique<game::GameEntity>(nullptr, nullptr);
        entity->SetObject(&terrain, nullptr);
    }
    // The decals go back before the materials they hold.
    ~TrackGround()
    {
        (m_world->*(&WorldDecalRelease::RemoveDecals))();
        terrain.ReleaseData(m_world);
        entity->SetObject(nullptr, nullptr);
        entity.reset();
        manager.reset();
        qlr::StandInDecalMaterials::Clear();
        materials.reset();
    }
    TrackGround(const TrackGround&) = delete;
    TrackGround& operator=(const TrackGround&) = delete;

    std::unique_ptr<qlr::DecalManager> manager = std::make_unique<qlr::DecalManager>();
    std::unique_ptr<qlr::IMaterialSystem> materials;
    qlr::Material* material = nullptr;
    qlr::StandInDecalTerrain terrain{16, 16, 32.0f, 1.0f};
    std::unique_ptr<game::GameEntity> entity;

private:
    qlr::BaseWorld* m_world;
};

// The least model with a skin: one triangle of material "paint" built from
// code, with "paint_red" known to the material system for the remaps. It
// is made after the entities it is shown on: going first, it takes itself
// off them.
class SkinnedModel {
public:
    SkinnedModel()
    {
        materials = std::make_unique<qlr::IMaterialSystem>(nullptr);
        materials->SetCurrent();
        for (const char* name : {"paint", "paint_red"})
            materials->GetMaterial(qlr::CStr(name));
        const qlr::uint vertices[1] = {3};
        const qlr::uint indices[1] = {3};
        const char* names[1] = {"paint"};
        mesh = new qlr::MeshObject();
        built = mesh->Create(1, vertices, indices, names, 0) == 1;
    }
    ~SkinnedModel()
    {
        for (qlr::Entity* entity : m_shown)
            entity->SetObject(nullptr, nullptr);
        delete mesh;
        materials.reset();
    }
    SkinnedModel(const SkinnedModel&) = delete;
    SkinnedModel& operator=(const SkinnedModel&) = delete;

    // Shows the model on the entity; the entity must outlive this model.
    bool Show(qlr::Entity* entity)
    {
        if (!entity || !entity->SetObject(mesh, ""))
            return false;
        m_shown.push_back(entity);
        return true;
    }
    // The first material of the skin the entity's instance shows; empty
    // without an instance or skin.
    std::string MaterialOf(const qlr::Entity* entity) const
    {
        const qlr::VObjectInstance* instance = entity ? entity->GetInstance() : nullptr;
        const qlr::VObjectSkin* skin =
            instance && instance->GetSkinIndex() < mesh->GetNumSkins() ? mesh->GetSkin(instance->GetSkinIndex())
                                                                       : nullptr;
        return skin ? skin->GetDef().GetMaterialName(0) : std::string();
    }
    static int SkinOf(const qlr::Entity* entity)
    {
        const qlr::VObjectInstance* instance = entity ? entity->GetInstance() : nullptr;
        return instance ? int(instance->GetSkinIndex()) : -1;
    }

    std::unique_ptr<qlr::IMaterialSystem> materials;
    qlr::MeshObject* mesh = nullptr;
    bool built = false;

private:
    std::vector<qlr::Entity*> m_shown;
};

class RoriduTest : public GroundVehicleTest {
protected:
    void SetUp() override
    {
        GroundVehicleTest::SetUp();
        Store(RoriduTables());
    }
    // The ground vehicle tables with the Roridu's rows; a test may change
    // them before Store.
    static std::map<std::string, Rows> RoriduTables()
    {
        auto tables = GroundTables();
        tables["EntityDust"] = {};
        for (int i = 1; i <= 6; ++i)
            tables["EntityDust"][i] = {{"Entity", 617}, {"Hysteresis", 0.3f}};
        tables["GroundVehicle"] = {{55,
                                    {{"WaterSail", 40.0f}, {"Speed", 40.0f}, {"SNomLength", 1.0f}, {"SMinLength", 0.25f},
                                     {"SStiffness", 30.0f}, {"SDamping", 3.0f}, {"SCompression", 5.0f},
                                     {"RollInfluence", 0.2f}, {"ForwardSpeed", 60.0f}, {"ForwardPower", 800.0f},
                                     {"BackSpeed", 20.0f}, {"BackPower", 400.0f}, {"PlayerSteeringSpeed", 4.0f},
                                     {"PlayerSteeringMult", 1.0f}, {"AckermanRatio", 0.1f},
                                     {"CenterAxleRatio", 0.5f}, {"RearAxleRatio", -0.25f}}}};
        tables["Particles"][67] = {};
        tables["NavalVehicle"] = {{58, {{"SplashParticle", 67}}}};
        tables["Vehicle"][50]["NavalVehicle_id"] = 58;
        // The capsule items (disposable, two charges of Equipment row 90)
        // and the deploying capsule.
        tables["Equipment"][90] = {{"Count", 2}};
        for (int id : {3218, 3520, 3521})
            tables["Item"][id] = {{"Equipment", 90}, {"IsDisposable", 1.0f}};
        tables["Item"][7028] = {};
        // A weapon (row 44, as plain as it comes).
        tables["Weapon"][44] = {};
        tables["Item"][702] = {{"Weapon", 44}};
        return tables;
    }
    std::unique_ptr<BenchRoridu> MakeRoridu()
    {
        auto roridu = MakeUnit<BenchRoridu>();
        roridu->BuildGroundContacts();
        roridu->GiveWheels(6);
        return roridu;
    }
    const CGroundVehicleTemplate& Row(const game::Roridu& roridu) { return *roridu.GetGroundVehicleRow(); }
};

} // namespace unit_test
