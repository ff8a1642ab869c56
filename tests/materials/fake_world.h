// The world the material classes are driven in by their tests and fuzz
// programs: the host the classes ask (FakeWorld), answering what a test
// sets, and the records it reads (drawn objects, mesh items, lights,
// decals, occluders, terrains), and the terrain it answers for every drawn
// object.
#pragma once
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "core/qlr_module.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialhost.h"

namespace fake_world {

using namespace qlr;

// A drawn object: its world rows, instance information, flags, crossfade
// weight and first matrix in the world's bone pool.
struct FakeObject : DrawnObject {
    float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vector4 info = Vector4(0, 0, 0, 0);
    uint flags = 0;
    float crossfade = 0.0f;
    uint firstMatrix = 0;
};

// A mesh item: the drawing record, then its flags and user record.
struct FakeItem {
    IMesh mesh;
    uint flags;
    void* user;
};

// The data of a light pass: the light and what the world adds to it.
struct FakeLight {
    MaterialLightParams params;
    MaterialLightExtras extras;
};

// A world decal record: its fade parameter and remaining life.
struct FakeDecal {
    float fade;
    float life;
};

// An occluder record: box, then placement.
struct FakeOccluder {
    AAB box;
    Matrix43 placement;
};

// A terrain near the sea: what the ocean is to read of it.
struct FakeOceanTerrain : MaterialTerrain, MaterialOceanTerrain {};

// The view pipeline of a test: a module the fake engine may offer as its
// pipeline, answering what the classes ask from the values below. Every
// answer starts as "none"; objects are FakeObject records, light pass data
// FakeLight records, decals and occluders their fake records, terrains the
// records the classes read (MaterialTerrainInfo, MaterialOceanTerrain), and
// meshes FakeItem records once `itemMeshes` is set.
class FakeWorld : public Module, public MaterialHost {
public:
    static const FakeObject* Object(const DrawnObject* o) { return static_cast<const FakeObject*>(o); }

    void WorldRows(const DrawnObject* o, float out[3][4]) const override
    {
        std::memcpy(out, Object(o)->rows, sizeof Object(o)->rows);
    }
    Vector4 InstanceInfo(const DrawnObject* o) const override { return Object(o)->info; }
    uint ObjectFlags(const DrawnObject* o) const override { return Object(o)->flags; }
    float Crossfade(const DrawnObject* o) const override { return Object(o)->crossfade; }
    // Matrix i of the pool is floats 12 i to 12 i + 11.
    const float* Bones(const DrawnObject* o, const IMesh* mesh, uint count) const override
    {
        const uint first = Object(o)->firstMatrix + mesh->firstMatrix;
        lastBoneIndex = first;
        lastBoneCount = count;
        return (first + count) * 12 <= bonePool.size() ? &bonePool[first * 12] : nullptr;
    }
    bool AmbientColors(const DrawnObject*, MaterialAmbientColors* out) const override
    {
        return Answer(ambient, out);
    }
    Vector3 AmbientDirection(const DrawnObject*) const override { return ambientDirection; }
    bool SpriteSize(const DrawnObject*, Vector2* out) const override { return Answer(spriteSize, out); }
    TerrainDrawSource* DrawnTerrain(const DrawnObject*) const override { return drawnTerrain; }

    uint MeshFlags(const IMesh* mesh) const override { return itemMeshes && mesh ? Item(mesh)->flags : 0; }
    void* MeshUserData(const IMesh* mesh) const override { return itemMeshes && mesh ? Item(mesh)->user : nullptr; }
    bool DecalFade(const void* record, float* fade, float* life) const override
    {
        *fade = static_cast<const FakeDecal*>(record)->fade;
        *life = static_cast<const FakeDecal*>(record)->life;
        return true;
    }
    bool Occluder(const void* record, AAB* box, Matrix43* placement) const override
    {
        *box = static_cast<const FakeOccluder*>(record)->box;
        *placement = static_cast<const FakeOccluder*>(record)->placement;
        return true;
    }
    bool ParticleEmitter(const void* record, Texture** parameters, float values[3]) const override
    {
        return particleEmitter && particleEmitter(record, parameters, values);
    }
    bool TerrainInfo(const void* record, MaterialTerrainInfo* out) const override
    {
        *out = *static_cast<const MaterialTerrainInfo*>(record);
        return true;
    }
    bool OceanTerrain(const MaterialTerrain* terrain, MaterialOceanTerrain* out) const override
    {
        *out = static_cast<const FakeOceanTerrain&>(*terrain);
        return true;
    }
    bool PassLight(const void* data, MaterialLightParams* out) const override
    {
        *out = static_cast<const FakeLight*>(data)->params;
        return true;
    }
    bool LightExtras(const void* data, MaterialLightExtras* out) const override
    {
        *out = static_cast<const FakeLight*>(data)->extras;
        return true;
    }

    Texture* PassTexture(MaterialPassTexture which) const override { return passTextures[which]; }
    Texture* DepthTexture() const override { return depthTexture; }
    bool DepthTextureDistance(uint* out) const override { return Answer(depthTextureDistance, out); }
    uint ViewRenderType() const override { return renderType; }
    uint FrameCount() const override { return frame; }
    bool CameraMatrix(Matrix43* out) const override { return Answer(camera, out); }
    bool TargetSize(float* width, float* height) const override
    {
        if (!target)
            return false;
        *width = target->x;
        *height = target->y;
        return true;
    }
    uint Reflections() const override { return reflections; }
    Texture* ReflectionTarget() const override { return reflectionTarget; }
    bool Sun(MaterialSun* out) const override { return Answer(sun, out); }
    bool SunDirection(Vector3* out) const override { return Answer(sunDirection, out); }

    double WorldTime() const override { return worldTime; }
    double ElapsedTime() const override { return elapsedTime; }
    bool FogParams(MaterialFogParams* out) const override { return Answer(fog, out); }
    float HeightFogAt(float height) const override { return heightFog ? heightFog(height) : 0.0f; }
    bool Wind(float* power, Vector3* direction) const override
    {
        if (!windPower)
            return false;
        *power = *windPower;
        *direction = windDirection;
        return true;
    }
    bool WorldBox(AAB* out) const override { return Answer(worldBox, out); }
    bool Sea(MaterialSea* out) const override { return Answer(sea, out); }
    bool SkyLight(MaterialSkyLight* out) const override { return Answer(skyLight, out); }
    bool SkyDomeColor(FColor* out) const override { return Answer(skyDomeColor, out); }
    bool SkySpecularIntensity(float* out) const override { return Answer(skySpecular, out); }
    uint TextureDetail() const override { return textureDetail; }
    bool OceanWorld(MaterialOceanWorld* out) const override { return Answer(oceanWorld, out); }

    // What the world answers ("none" while unset).
    std::optional<MaterialAmbientColors> ambient;
    Vector3 ambientDirection = Vector3(0, 0, 0);
    std::optional<Vector2> spriteSize;
    TerrainDrawSource* drawnTerrain = nullptr; // every object's terrain
    bool itemMeshes = false;
    std::function<bool(const void*, Texture**, float[3])> particleEmitter;
    std::vector<float> bonePool; // twelve floats a matrix
    Texture* passTextures[4] = {};
    Texture* depthTexture = nullptr;
    std::optional<uint> depthTextureDistance;
    uint renderType = 0;
    uint frame = 0;
    std::optional<Matrix43> camera;
    std::optional<Vector2> target;
    uint reflections = 0;
    Texture* reflectionTarget = nullptr;
    std::optional<MaterialSun> sun;
    std::optional<Vector3> sunDirection;
    double worldTime = 0.0;
    double elapsedTime = 0.0;
    std::optional<MaterialFogParams> fog;
    std::function<float(float)> heightFog;
    std::optional<float> windPower;
    Vector3 windDirection = Vector3(0, 0, 0);
    std::optional<AAB> worldBox;
    std::optional<MaterialSea> sea;
    std::optional<MaterialSkyLight> skyLight;
    std::optional<FColor> skyDomeColor;
    std::optional<float> skySpecular;
    uint textureDetail = 0;
    std::optional<MaterialOceanWorld> oceanWorld;

    // The first matrix and the count of the last bones asked for.
    mutable uint lastBoneIndex = 0;
    mutable uint lastBoneCount = 0;

private:
    static const FakeItem* Item(const IMesh* mesh) { return reinterpret_cast<const FakeItem*>(mesh); }
    template <class T> static bool Answer(const std::optional<T>& value, T* out)
    {
        if (!value)
            return false;
        *out = *value;
        return true;
    }
};

} // namespace fake_world
