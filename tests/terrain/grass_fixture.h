// What the grass tests share: a material system with the grass and terrain
// classes over a headless renderer, two grass materials named by two
// terrain layers, terrains whose blocks are painted with them, and a sink
// that records the meshes a terrain or its grass hands the pipeline.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraingenmaterial.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrainrendersink.h"
#include "terrain_fixture.h"

namespace terrain_test {

// Layers: 0 the default material (no grass), 1 "terrain/meadow" growing
// "plants/grass", 2 "terrain/marsh" growing "plants/reed".
struct GrassWorld {
    GrassWorld()
    {
        renderer = render_fixture::NewRenderer(800, 600);
        renderer->SetCurrent();
        system = CreateMaterialSystem(renderer, nullptr, false);
        EXPECT_EQ(RegisterEngineMaterialClass(system, "GrassMaterialClass"), ClassRegistration::Registered);
        EXPECT_EQ(RegisterEngineMaterialClass(system, "TerrainGenMaterial"), ClassRegistration::Registered);
        grassClass = system->FindMaterialClass(CStr("Grass"));
        terrainClass = system->FindMaterialClass(CStr("TerrainMaterial"));
        manager->SetCurrent();
        system->GetMaterial(CStr("terrain/default_material"));
        grass = Grass("plants/grass");
        reed = Grass("plants/reed");
        meadow = Layer("terrain/meadow", "plants/grass");
        marsh = Layer("terrain/marsh", "plants/reed");
    }
    ~GrassWorld()
    {
        manager->Flush(100);
        delete manager;
        delete system;
        renderer->Release();
    }
    Material* Grass(const char* name)
    {
        Material* m = system->GetMaterial(CStr(name));
        EXPECT_TRUE(m->SetMaterialClass(grassClass));
        m->SetInteger(grassClass->GetVariableIndex(CStr("plants")), 1);
        grassClass->OnMaterialFinalize(m);
        return m;
    }
    Material* Layer(const char* name, const char* plant)
    {
        Material* m = system->GetMaterial(CStr(name));
        EXPECT_TRUE(m->SetMaterialClass(terrainClass));
        m->SetString(TerrainGenMaterial::MV_GRASS_MAT, CStr(plant));
        return m;
    }
    // The terrain's layers: default, meadow, marsh.
    static void LoadLayers(Terrain* terrain)
    {
        TerrainDescription description;
        description.layers.Insert(String("terrain/meadow"));
        description.layers.Insert(String("terrain/marsh"));
        EXPECT_TRUE(terrain->GetMaterials()->Load(&description));
    }
    // Every block meadow on its base layer.
    void PaintMeadow(Terrain* terrain) const
    {
        for (uint i = 0; i < terrain->GetBlockCount(); ++i) {
            TerrainBlock* block = terrain->GetBlock(i);
            block->ClearLayers();
            block->AddLayer(1);
            block->GetQuadMaterials()->InsertMaterial(meadow);
        }
    }
    // Block i: meadow with a marsh column at quads x >= marshFrom (layers
    // meadow then marsh).
    void PaintMixed(TerrainBlock* block, int marshFrom) const
    {
        block->ClearLayers();
        block->AddLayer(1);
        block->AddLayer(2);
        TerrainQuadMaterial* quads = block->GetQuadMaterials();
        quads->InsertMaterial(meadow);
        quads->InsertMaterial(marsh);
        Array2D<unsigned char> cells(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                cells.GetItem(x, y) = x >= marshFrom ? 1 : 0;
        EXPECT_TRUE(quads->SetData(cells));
    }

    IRenderer* renderer = nullptr;
    MaterialSystem* system = nullptr;
    GrassMaterialManager* manager = new GrassMaterialManager();
    MaterialClass* grassClass = nullptr;
    MaterialClass* terrainClass = nullptr;
    Material* grass = nullptr;
    Material* reed = nullptr;
    Material* meadow = nullptr;
    Material* marsh = nullptr;
};

// A light at a point with a radius.
struct GrassLight : TerrainLight {
    GrassLight(const Vector3& p, float r) : position(p), radius(r) {}
    void GetTerrainLightShape(TerrainLightShape& out) const override
    {
        out.position = position;
        out.radius = radius;
    }
    Vector3 position;
    float radius;
};

// Records what a pass is handed.
class RecordingSink : public TerrainRenderSink {
public:
    struct Mesh {
        int sort;
        Material* material;
        TerrainMeshDesc desc;
        uint key; // the first word of the user data
        bool ambient = false;
        bool depth = false;
        std::vector<TerrainLight*> lights;
    };
    bool BeginObject(VObjectOwner*) override
    {
        ++objects;
        return giveObject;
    }
    void EndObject() override { ++ended; }
    void* BeginMesh(int sortValue, Material* material, const TerrainMeshDesc& desc) override
    {
        if (!acceptMeshes)
            return nullptr;
        meshes.push_back({sortValue, material, desc, desc.userData ? *static_cast<const uint*>(desc.userData) : 0u, false, false, {}});
        return reinterpret_cast<void*>(meshes.size());
    }
    Mesh& Of(void* mesh) { return meshes[reinterpret_cast<size_t>(mesh) - 1]; }
    void InsertToAmbientSet(void* mesh) override { Of(mesh).ambient = true; }
    void InsertToAmbientDepthSet(void* mesh) override { Of(mesh).depth = true; }
    int InsertLight(TerrainLight* light) override
    {
        for (TerrainLight* full : refused)
            if (full == light)
                return -1;
        return 0;
    }
    void InsertToLightSet(uint, void* mesh, TerrainLight* light) override { Of(mesh).lights.push_back(light); }
    bool IsLightVisible(TerrainLight* light) const override
    {
        for (TerrainLight* hidden : invisible)
            if (hidden == light)
                return false;
        return true;
    }
    uint DynamicLightCount() const override { return static_cast<uint>(dynamic.size()); }
    TerrainLight* DynamicLight(uint index) const override { return index < dynamic.size() ? dynamic[index] : nullptr; }
    void RenderDecals(void* list, TerrainLight* const*, uint count) override { decals.push_back({list, count}); }
    uint RenderType() const override { return renderType; }
    Vector3 CameraPosition() const override { return camera; }
    Vector3 EyePosition() const override { return camera; }
    float CameraFOV() const override { return fov; }
    float TargetWidth() const override { return 1600.0f; }
    float TargetHeight() const override { return 900.0f; }
    float DepthRange() const override { return depthRange; }
    double WorldTime() const override { return time; }
    TerrainWindRecord WorldWind() const override { return wind; }
    float LocalWind(uint, const Vector3&, const TerrainWindRecord& w, float, Vector3& direction) const override
    {
        direction = Vector3(0.0f, 1.0f, 0.0f);
        return w.speed * 2.0f;
    }

    bool giveObject = true;
    bool acceptMeshes = true;
    uint renderType = 1;
    Vector3 camera = Vector3(0.0f, 0.0f, 0.0f);
    float fov = 60.0f;
    float depthRange = 6400.0f;
    double time = 0.0;
    TerrainWindRecord wind;
    std::vector<TerrainLight*> refused;
    std::vector<TerrainLight*> invisible;
    std::vector<TerrainLight*> dynamic;
    std::vector<Mesh> meshes;
    std::vector<std::pair<void*, uint>> decals;
    int objects = 0;
    int ended = 0;
};

} // namespace terrain_test
