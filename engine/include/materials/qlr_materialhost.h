// What a material class asks of whoever drives it while it draws: the
// pipeline of one view, which lives in the world above the materials. The
// pipeline hands itself to every call of the class protocol (OnSet,
// BeginPass, SetModel, RenderPass, BeginInstanced, RenderInstances,
// OnUnset) and answers here about the drawn objects, the meshes and the
// records they carry, the view, its lights and targets, and the world's
// clock, wind, sea and sky.
//
// Every answer has a "none" form, which is what this base gives: no fog,
// no texture, no light, no record, a time, count or distance of 0, the
// identity where a matrix is asked for. A class driven without a host
// (Of(nullptr)) gets these answers throughout.
#pragma once
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "materials/qlr_materialterrain.h"
#include "qlr_api.h"

namespace qlr {

class DrawnObject;
class Instance;
class Material;
class Texture;
class TerrainDrawSource;
class VertexBuffer;
struct IMesh;

// The world fog as the shaders take it.
struct MaterialFogParams {
    Vector4 color;   // fog colour, w its bias (alpha)
    Vector4 back;    // back colour, w unused
    Vector4 lerp;    // linear scale, offset, fall-off, 0
    Vector4 mainDir; // main direction
};

// A light handed to a pass.
struct MaterialLightParams {
    uint type = 0; // 1 ambient, 2 point, 3 spot, 4 directional
    Vector3 position = Vector3(0, 0, 0);
    float radius = 0.0f;
    Vector3 direction = Vector3(0, 0, 0);
    float cone = 0.0f; // cosine of the cone angle
    FColor diffuse = {0, 0, 0, 0};
    FColor specular = {0, 0, 0, 0};
};

// What a light pass needs of its light beyond its parameters.
struct MaterialLightExtras {
    Texture* projected = nullptr; // the light's projected texture, or null
    float projection[3][4] = {};  // its projection (three rows)
    bool shadowed = false;        // the light's shadow set is not empty
};

// The colours of an object's ambient-light record.
struct MaterialAmbientColors {
    FColor diffuse = {0, 0, 0, 0};
    FColor ambient = {0, 0, 0, 0};
    FColor specular = {0, 0, 0, 0};
};

// The shadow textures of the view, and the rotation texture that tiles
// over the screen ("shaders/textures/rotmatrix.dds").
enum MaterialPassTexture : uint {
    MPT_SHADOWMAP = 0,
    MPT_SHADOWROT = 1,
    MPT_OMNISHADOWMAP = 2,
    MPT_OMNISHADOWROT = 3,
    MPT_ROTMATRIX = 4,
};

// Object flags the surface classes read: the object receives the sun's
// shadow; it crossfades between levels of detail (either direction).
constexpr uint MATERIAL_OBJECT_SHADOWRECEIVER = 0x1;
constexpr uint MATERIAL_OBJECT_CROSSFADE1 = 0x2;
constexpr uint MATERIAL_OBJECT_CROSSFADE2 = 0x4;

// The render type of a wireframe view.
constexpr uint MATERIAL_RENDERTYPE_WIREFRAME = 101;

// The sky dome's light as the water pool reads it: the light intensity it
// keeps and, while a lightning flash is lit, the flash's light factor.
struct MaterialSkyLight {
    float intensity = 1.0f;
    bool flash = false;
    float flashFactor = 1.0f;
};

// The terrain a water pool lies on: the height texture, the vertices on a
// side as a float, and the terrain's box.
struct MaterialTerrainInfo {
    Texture* heightTexture = nullptr;
    float width = 0.0f;
    AAB box = AAB(0, 0, 0, 0, 0, 0);
};

// The world's sea as the water classes read it.
struct MaterialSea {
    bool hasWater = false;             // the world has a water surface renderer
    bool isOcean = false;              // and it is an ocean renderer
    double tickCount = 0.0;            // the water surface's running time
    Material* oceanMaterial = nullptr; // the ocean's material
    Texture* heightMap = nullptr;      // its wave simulation's height map
};

// The sun of the view's lighting record.
struct MaterialSun {
    Vector3 direction = Vector3(0, 0, -1);
    FColor diffuse = {0, 0, 0, 0};
    FColor ambient = {0, 0, 0, 0};
    float intensity = 0.0f;
};

// What the ocean classes read of the view and its world each draw.
struct MaterialOceanWorld {
    // The view's target size, its "reflections" level, reflection render
    // target and 32x32 noise texture.
    uint targetWidth = 0;
    uint targetHeight = 0;
    uint reflections = 0;
    Texture* reflectionTarget = nullptr;
    Texture* noise = nullptr;
    // The sun of the view's lighting record.
    Vector3 sunDirection = Vector3(0.0f, 0.0f, -1.0f);
    FColor sunDiffuse = {0, 0, 0, 0};
    FColor sunSpecular = {0, 0, 0, 0};
    FColor sunAmbient = {0, 0, 0, 0};
    // The world's accumulated update time (seconds), and the running time
    // of its water surface renderer when it has one.
    double updateTime = 0.0;
    bool hasWaterSurface = false;
    double waterTickCount = 0.0;
    AAB worldBox = AAB(0, 0, 0, 0, 0, 0);
    // Near and far distance of the world's current camera.
    float cameraNear = 1.0f;
    float cameraFar = 1000.0f;
    // The sky dome, when the world's sky is one: a colour and its scale,
    // a light intensity, and the lightning flash with its light factor.
    bool hasSkyDome = false;
    FColor skyColor = {0, 0, 0, 0};
    float skyColorScale = 1.0f;
    float skyLightIntensity = 1.0f;
    bool lightning = false;
    float lightningFactor = 1.0f;
};

// A terrain near the sea as the ocean reads it.
struct MaterialOceanTerrain {
    Texture* heightTexture = nullptr;
    AAB box = AAB(0, 0, 0, 0, 0, 0);
    uint width = 0;  // vertices along x
    uint height = 0; // vertices along y
    float translationZ = 0.0f;
};

class QLR_API MaterialHost {
public:
    virtual ~MaterialHost() = 0;

    // The host's answers, or the "none" answers without a host.
    static const MaterialHost& Of(const MaterialHost* host);

    // ---- The drawn object --------------------------------------------------------------
    // The script instance whose members material variables may be bound to.
    virtual Instance* ObjectInstance(const DrawnObject*) const { return nullptr; }
    // The object's world matrix as three rows (left as they are by the
    // "none" answer) and its instance information.
    virtual void WorldRows(const DrawnObject*, float[3][4]) const {}
    virtual Vector4 InstanceInfo(const DrawnObject*) const { return Vector4(0, 0, 0, 0); }
    virtual uint ObjectFlags(const DrawnObject*) const { return 0; }
    virtual float Crossfade(const DrawnObject*) const { return 0.0f; }
    // The bone matrices of a mesh of the object (three rows of four floats
    // each), `count` of them, or null when the view's pool does not hold
    // them all.
    virtual const float* Bones(const DrawnObject*, const IMesh*, uint) const { return nullptr; }
    // The colours of the object's ambient-light record (of the world's
    // main light for no object).
    virtual bool AmbientColors(const DrawnObject*, MaterialAmbientColors*) const { return false; }
    // The direction of the object's ambient-light record.
    virtual Vector3 AmbientDirection(const DrawnObject*) const { return Vector3(0, 0, 0); }
    // The environment cube of the object (null when it has none or its
    // index is past the view's cubes).
    virtual Texture* EnvironmentCube(const DrawnObject*) const { return nullptr; }
    // The render-target texture the object shows, or null.
    virtual Texture* ObjectRenderTarget(const DrawnObject*) const { return nullptr; }
    // The render target of the world camera the object names, or null.
    virtual Texture* CameraRenderTarget(const DrawnObject*) const { return nullptr; }
    // The width and height of the sprite the object shows; false when the
    // object is no sprite.
    virtual bool SpriteSize(const DrawnObject*, Vector2*) const { return false; }
    // The terrain the object shows, or null.
    virtual TerrainDrawSource* DrawnTerrain(const DrawnObject*) const { return nullptr; }

    // ---- Meshes and the records they carry ---------------------------------------------
    // The flags word and user record of the host's mesh item behind a mesh
    // (0 and null for no mesh).
    virtual uint MeshFlags(const IMesh*) const { return 0; }
    virtual void* MeshUserData(const IMesh*) const { return nullptr; }
    // The second vertex stream of the host's mesh item and its stride;
    // false when the item has none.
    virtual bool MeshSecondStream(const IMesh*, VertexBuffer**, uint*) const { return false; }
    // A world decal's fade parameter and its own remaining life time.
    virtual bool DecalFade(const void*, float*, float*) const { return false; }
    // A world occluder's box (in its own frame) and placement.
    virtual bool Occluder(const void*, AAB*, Matrix43*) const { return false; }
    // A particle batch's emitter definition: the parameter texture it names
    // in the current particle system's table (null when there is none) and
    // its three shader values.
    virtual bool ParticleEmitter(const void*, Texture**, float[3]) const { return false; }
    // A terrain's height texture, width and box, for a water pool on it.
    virtual bool TerrainInfo(const void*, MaterialTerrainInfo*) const { return false; }
    // A terrain near the sea; false when it has no height texture to offer.
    virtual bool OceanTerrain(const MaterialTerrain*, MaterialOceanTerrain*) const { return false; }

    // ---- The light of a light or omni-shadow pass (its pass data) -----------------------
    virtual bool PassLight(const void*, MaterialLightParams*) const { return false; }
    virtual bool LightExtras(const void*, MaterialLightExtras*) const { return false; }

    // ---- The view ----------------------------------------------------------------------
    virtual Texture* PassTexture(MaterialPassTexture) const { return nullptr; }
    virtual Texture* DepthTexture() const { return nullptr; }
    // The distance the depth texture covers; false when unknown.
    virtual bool DepthTextureDistance(uint*) const { return false; }
    virtual uint ViewRenderType() const { return 0; }
    virtual uint FrameCount() const { return 0; }
    virtual bool CameraMatrix(Matrix43*) const { return false; }
    // The width and height of the view's target; false when unknown.
    virtual bool TargetSize(float*, float*) const { return false; }
    // The "reflections" level and the reflection target.
    virtual uint Reflections() const { return 0; }
    virtual Texture* ReflectionTarget() const { return nullptr; }
    // The sun's lighting record; its direction, false when the view has no
    // sun record of its own.
    virtual bool Sun(MaterialSun*) const { return false; }
    virtual bool SunDirection(Vector3*) const { return false; }

    // ---- The world ---------------------------------------------------------------------
    // The world time and the world's elapsed time (seconds).
    virtual double WorldTime() const { return 0.0; }
    virtual double ElapsedTime() const { return 0.0; }
    // False without a world.
    virtual bool FogParams(MaterialFogParams*) const { return false; }
    virtual float HeightFogAt(float) const { return 0.0f; }
    virtual bool Wind(float*, Vector3*) const { return false; }
    virtual bool WorldBox(AAB*) const { return false; }
    virtual bool Sea(MaterialSea*) const { return false; }
    // The sky dome's light; its colour times its scale. False when the
    // world's sky is no sky dome.
    virtual bool SkyLight(MaterialSkyLight*) const { return false; }
    virtual bool SkyDomeColor(FColor*) const { return false; }
    // The sky dome's specular intensity; false when the world's sky is no
    // sky dome.
    virtual bool SkySpecularIntensity(float*) const { return false; }
    // The texture detail the view's textures are loaded at.
    virtual uint TextureDetail() const { return 0; }
    // All the ocean reads of the view and its world.
    virtual bool OceanWorld(MaterialOceanWorld*) const { return false; }
};

} // namespace qlr
