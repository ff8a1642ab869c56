// Gives every variable of the lit surface classes (vertex-lit, tree, 2D,
// double-sided, Fresnel, skinned, skin, plants) and of the decal,
// volumetric-light, occluder, water-pool, ocean, water-decal, underwater,
// refraction, sprite, particle, terrain, sky dome, sky planet and lens flare classes values read
// from the input (not-a-number and
// infinities among them), finalises the material and runs each pass's
// set-up and draws on the headless device with lights, their projected
// textures and shadow state, objects, and the mesh items' records (decal
// life, light transform, occluder box, particle emitter), the camera and
// the pipeline's depth-texture distance, camera matrix and target size
// read from the input too. No operation may crash, and no shader constant
// the classes upload may be infinite or not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "environment/qlr_matlensflare.h"
#include "environment/qlr_matskydome.h"
#include "environment/qlr_matskydomeplanet.h"
#include "environment/qlr_skydomeplanetparams.h"
#include "environment/qlr_skylightning.h"
#include "files/qlr_xml.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matdecal.h"
#include "materials/qlr_matdoubleside.h"
#include "materials/qlr_matfresnel.h"
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matoccluder.h"
#include "materials/qlr_matparticle.h"
#include "materials/qlr_matplants.h"
#include "materials/qlr_matrefract.h"
#include "materials/qlr_matsimplerefract.h"
#include "materials/qlr_matskinned.h"
#include "materials/qlr_matsprite.h"
#include "materials/qlr_matvertexlit.h"
#include "materials/qlr_matvollight.h"
#include "materials/qlr_matwaterpool.h"
#include "materials/qlr_oceanmat.h"
#include "materials/qlr_oceanmatdecal.h"
#include "materials/qlr_oceanmatunderwater.h"
#include "materials/qlr_terraingenmaterial.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"

#include "../tests/materials/fake_world.h"
#include "../tests/support/render_fixture.h"
#include "fuzz_bytes.h"

using namespace qlr;
using fake_world::FakeItem;
using fake_world::FakeLight;
using fake_world::FakeObject;

namespace {

class Reader : public fuzz_bytes::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;
    // A float: one of the awkward values, or any bit pattern.
    float Value()
    {
        static const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        0.0f,
                                        1.0f,
                                        -1.0f,
                                        0.5f,
                                        3.4e38f,
                                        -3.4e38f,
                                        1e-45f};
        const uint8_t kind = Byte();
        if (kind < 160)
            return special[kind % 10];
        return Bits();
    }
    // A finite value of the world (lights, objects).
    float Finite()
    {
        const float f = Value();
        return std::isfinite(f) ? f : 0.5f;
    }
};

// The records a mesh item may carry: the light's transform first (the
// volumetric light reads the record as one), then a decal's fade and life
// and an occluder's box and placement.
struct Records {
    Matrix43 transform;
    float fade, life;
    AAB box;
    Matrix43 placement;
};

// The world the classes are drawn in, as the input describes it: its mesh
// items carry Records.
class FuzzWorld : public fake_world::FakeWorld {
public:
    bool DecalFade(const void* record, float* fade, float* life) const override
    {
        *fade = static_cast<const Records*>(record)->fade;
        *life = static_cast<const Records*>(record)->life;
        return true;
    }
    bool Occluder(const void* record, AAB* box, Matrix43* placement) const override
    {
        *box = static_cast<const Records*>(record)->box;
        *placement = static_cast<const Records*>(record)->placement;
        return true;
    }
};

// A terrain of one tile of one block as the input describes it; its block
// is painted with the drawn material (up to five times).
struct FuzzTerrain : TerrainDrawSource {
    void GetDrawRecord(TerrainDrawRecord* out) const override { *out = record; }
    void CheckTextureDetail(uint) override {}
    bool GetDrawTile(uint tile, TerrainDrawTile* out) const override
    {
        *out = tile == 0 ? this->tile : TerrainDrawTile();
        return tile == 0;
    }
    bool GetDrawBlock(uint index, TerrainDrawBlock* out) const override
    {
        *out = index == 0 ? block : TerrainDrawBlock();
        return index == 0;
    }
    uint GetDrawOverlays(TerrainDrawOverlay* out, uint max) const override
    {
        const uint n = overlays < max ? overlays : max;
        for (uint i = 0; i < n; ++i)
            out[i] = overlay;
        return n;
    }
    TerrainDrawRecord record;
    TerrainDrawTile tile;
    TerrainDrawBlock block;
    TerrainDrawOverlay overlay;
    uint overlays = 0;
};

// A particle batch's emitter (its parameter texture when it names entry
// 1).
struct Emitter {
    uint8_t texture;
    float values[3];
} g_Emitter;
Texture* g_EmitterTexture = nullptr;

// A lightning of a kind in a slot, its tables read from the input.
class FuzzLightning : public SkyLightning {
public:
    FuzzLightning() : SkyLightning(SkyLightningDesc(), nullptr) {}
    void UpdateFade() override {}
    void Set(int kind, int slot)
    {
        m_iKind = kind;
        m_iSlot = slot;
    }
    DrawBlock& Draw() { return m_Draw; }
};
constexpr uint DECAL_REGISTERS = 20;

struct Setup {
    render_fixture::FakeEngine engine;
    FuzzWorld world;
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, SBF_THREADSAFE);
    IRenderer* renderer = nullptr;
    IMaterialSystem* system = nullptr;
    std::vector<MaterialClass*> classes;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;

    Setup()
    {
        g_pStatic = pool;
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer();
        if (!renderer)
            std::abort();
        system = new IMaterialSystem(renderer);
        // New classes go at the end: the first input byte picks the class,
        // and the seeds keep theirs.
        classes = {new MatGeneric(system),
                   new MatSkinnedPerpixDX9(system),
                   new MatDoubleSideSkinnedDX9(system),
                   new MatHumanSkin(system),
                   new MatPlantsDX9(system),
                   new MatVertexLitPerpixDX9(system),
                   new MatDoubleSideDX9(system),
                   new MatVertexLitPerpix2DDX9(system),
                   new MatFresnelDX9(system),
                   new MatTreeDX9(system),
                   new MatDecal(system),
                   new MatDecalTree(system),
                   new MatVolLight(system),
                   new OccluderMat(system),
                   new MatWaterPool(system),
                   new OceanMat(system),
                   new MatRefract(system),
                   new MatSprite(system),
                   new MatSimpleRefract(system),
                   new MatParticle(system),
                   new MatParticleSprite(system),
                   new MatParticlePoint(system),
                   new MatParticleStreak(system),
                   new OceanMatDecal(system),
                   new OceanMatUnderwater(system),
                   new TerrainGenMaterial(system),
                   new MatSkyDome(system),
                   new MatSkyDomePlanet(system),
                   new MatLensFlare(system)};
        for (MaterialClass* c : classes)
            if (c->OnInit(nullptr) != 0)
                std::abort();
        vertices = renderer->CreateVertexBuffer(0, 64, 32, CStr("fuzz_vertices"));
        indices = renderer->CreateIndexBuffer(101, 0, 96, CStr("fuzz_indices"));
        // Bone matrix i holds i in every float.
        world.bonePool.resize(256 * 12);
        for (uint i = 0; i < world.bonePool.size(); ++i)
            world.bonePool[i] = float(i / 12);
        world.ambient = MaterialAmbientColors();
        world.itemMeshes = true;
        world.depthTextureDistance = 3072;
        world.renderType = 1;
        world.particleEmitter = [](const void*, Texture** parameters, float values[3]) {
            *parameters = g_Emitter.texture == 1 ? g_EmitterTexture : nullptr;
            std::memcpy(values, g_Emitter.values, sizeof g_Emitter.values);
            return true;
        };
        world.camera = Matrix43(true);
        world.target = Vector2(1280.0f, 720.0f);
        world.windPower = 0.0f;
        world.sunDirection = Vector3(0, 0, -1);
        world.spriteSize = Vector2(1.0f, 1.0f);
        world.sea = MaterialSea();
        world.sun = MaterialSun();
        world.worldBox = AAB();
        g_EmitterTexture = system->GetTexture(MV_GRAY_TEXTURE);
        // The engine's own view: decals take its depth-texture distance.
        engine.pipeline = &world;
    }
};

Setup& Get()
{
    static Setup* setup = new Setup();
    return *setup;
}

void SetValue(Setup& s, Reader& in, Material* m, const MaterialVarDef& def, uint index)
{
    switch (def.Type()) {
    case DVT_FLOAT:
        m->SetScalar(index, in.Value());
        break;
    case DVT_INT:
        m->SetInteger(index, int(in.Word()));
        break;
    case DVT_BOOL:
        m->SetBoolean(index, in.Byte() & 1);
        break;
    case DVT_COLOR:
        m->SetColor(index, FColor{in.Value(), in.Value(), in.Value(), in.Value()});
        break;
    case DVT_TEXTURE: {
        Texture* t = s.system->GetTexture(MV_GRAY_TEXTURE);
        if (t)
            t->AddRef();
        m->SetTexture(index, t);
        break;
    }
    default:
        break;
    }
}

// Every float register of both shader stages is finite.
void CheckConstants(Setup& s)
{
    float vs[plat::gfx9::VS_FLOAT_REGISTERS][4];
    float ps[plat::gfx9::PS_FLOAT_REGISTERS][4];
    s.renderer->GetDXDevice()->GetVertexShaderConstantF(0, vs[0], plat::gfx9::VS_FLOAT_REGISTERS);
    s.renderer->GetDXDevice()->GetPixelShaderConstantF(0, ps[0], plat::gfx9::PS_FLOAT_REGISTERS);
    for (auto& row : vs)
        for (float v : row)
            if (!std::isfinite(v))
                std::abort();
    for (auto& row : ps)
        for (float v : row)
            if (!std::isfinite(v))
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& s = Get();
    FuzzWorld& world = s.world;
    Reader in(data, size);
    MaterialClass* cls = s.classes[in.Byte() % s.classes.size()];
    auto* material = new Material(s.system, "fuzz");
    if (!material->SetMaterialClass(cls)) {
        material->Release();
        return 0;
    }
    const uint format = in.Byte() & 1 ? 0x100u : 0u;
    Material* drawn = format ? material->CreateClone(format) : material;
    if (!drawn)
        drawn = material;
    Material* const clone = drawn != material ? drawn : nullptr;
    for (uint i = 0; i < cls->GetNumVariables(); ++i)
        if (in.Byte() & 1)
            SetValue(s, in, drawn, *cls->GetVariableDef(i), i);
    drawn->SetFlags(in.Word() & (MF_SHADOWRECEIVER | MF_CASTSHADOW | MF_CULLING));
    cls->OnMaterialFinalize(drawn);
    CheckConstants(s);

    world.ambient->diffuse = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    world.ambient->ambient = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    world.ambient->specular = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    FakeObject objects[3];
    for (FakeObject& o : objects) {
        // The world rows, then the instance information.
        float constants[16];
        for (float& v : constants)
            v = in.Finite();
        std::memcpy(o.rows, constants, sizeof o.rows);
        o.info = Vector4(constants[12], constants[13], constants[14], constants[15]);
        o.flags = in.Byte();
        o.crossfade = in.Finite();
    }
    DrawnObject* contexts[3] = {&objects[0], &objects[1], &objects[2]};
    FakeItem item;
    std::memset(&item, 0, sizeof item);
    IMesh& mesh = item.mesh;
    mesh.primitiveType = plat::gfx9::PT_TRIANGLELIST;
    mesh.vertexStride = 32;
    mesh.vertexBuffer = s.vertices;
    mesh.indexBuffer = in.Byte() & 1 ? s.indices : nullptr;
    mesh.vertexCount = 64;
    mesh.primitiveCount = 20;
    mesh.firstMatrix = in.Byte();
    mesh.matrixCount = in.Byte();
    mesh.weightsPerVertex = in.Byte();

    FakeLight light{};
    light.params.type = in.Byte() % 5;
    light.params.position = Vector3(in.Finite(), in.Finite(), in.Finite());
    light.params.radius = in.Finite();
    light.params.direction = Vector3(in.Finite(), in.Finite(), in.Finite());
    light.params.cone = in.Byte() & 1 ? 1.0f : in.Finite();
    light.params.diffuse = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    light.params.specular = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    // The light's projected texture, its projection (any values) and shadow.
    const uint8_t extras = in.Byte();
    light.extras.projected = extras & 1 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
    light.extras.shadowed = (extras & 2) != 0;
    for (auto& row : light.extras.projection)
        for (float& v : row)
            v = in.Value();

    // The mesh item's record, the pipeline and the camera (read last, so
    // that older inputs keep their meaning).
    Records records;
    for (int r = 0; r < 4; ++r)
        records.transform.m[r] = Vector3(in.Value(), in.Value(), in.Value());
    records.fade = in.Value();
    records.life = in.Value();
    records.box = AAB(in.Value(), in.Value(), in.Value(), in.Value(), in.Value(), in.Value());
    for (int r = 0; r < 4; ++r)
        records.placement.m[r] = Vector3(in.Value(), in.Value(), in.Value());
    const uint8_t itemBits = in.Byte();
    item.flags = itemBits & 1 ? MatDecal::MESH_HAS_DECAL : 0;
    item.user = itemBits & 2 ? &records : nullptr;
    world.depthTextureDistance = in.Word();
    world.renderType = *world.depthTextureDistance & 1 ? MATERIAL_RENDERTYPE_WIREFRAME : 1u;
    s.system->SetVector(MV_EYE_POS, Vector4(in.Finite(), in.Finite(), in.Finite(), 0.0f));
    s.system->SetScalar(MV_NEARPLANE, in.Finite());
    s.system->SetScalar(MV_DEPTH_RANGE, in.Finite());
    world.target = Vector2(1280.0f, 720.0f);

    // The water pool's level, world and terrain (read after everything
    // older inputs hold).
    MaterialTerrainInfo terrain{nullptr, 0.0f, AAB(0, 0, 0, 0, 0, 0)};
    if (auto* pool = dynamic_cast<MatWaterPool*>(cls)) {
        static const char* const LEVELS[] = {"0", "1", "-1", "abc", "99999999999999999999999"};
        TiXmlElement settings("settings");
        if (TiXmlElement* render = settings.FindOrCreateChildElement("render"))
            render->SetAttribute("oceandetail", LEVELS[in.Byte() % 5]);
        pool->OnChangeSettings(&settings);
        world.frame = in.Byte();
        world.elapsedTime = in.Value();
        world.windPower = in.Value();
        world.windDirection = Vector3(in.Value(), in.Value(), 0.0f);
        const uint8_t sky = in.Byte();
        MaterialSkyLight light;
        light.flash = (sky & 2) != 0;
        light.intensity = in.Value();
        light.flashFactor = in.Value();
        world.skyLight.reset();
        if (sky & 1)
            world.skyLight = light;
        const float width = in.Value();
        world.target = Vector2(width, in.Value());
        world.sunDirection = Vector3(in.Value(), in.Value(), in.Value());
        const uint8_t withTerrain = in.Byte();
        terrain.heightTexture = withTerrain & 2 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        terrain.width = in.Value();
        terrain.box = AAB(in.Value(), in.Value(), in.Value(), in.Value(), in.Value(), in.Value());
        if (withTerrain & 1)
            drawn->SetPointer(MatWaterPool::MV_TERRAIN, &terrain);
    }
    // The sea draws from the ocean renderer's frame record and the view
    // (read after everything above).
    OceanRenderData ocean;
    if (dynamic_cast<OceanMat*>(cls)) {
        item.user = &ocean;
        const uint8_t maps = in.Byte();
        ocean.heightMapVS = maps & 1 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        ocean.heightMapPS = maps & 2 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        Matrix44 view, projection;
        for (int r = 0; r < 4; ++r) {
            view.m[r] = Vector4(in.Value(), in.Value(), in.Value(), in.Value());
            projection.m[r] = Vector4(in.Value(), in.Value(), in.Value(), in.Value());
        }
        s.system->SetMatrix(MV_VIEW_MATRIX, view);
        s.system->SetMatrix(MV_PROJECT_MATRIX, projection);
        s.system->SetScalar(MV_ASPECT, in.Value());
        s.system->SetScalar(MV_FARPLANE, in.Value());
    }
    // The refraction's target size (zero and non-finite sizes among them).
    if (dynamic_cast<MatRefract*>(cls)) {
        const float width = in.Value();
        world.target = Vector2(width, in.Value());
    }
    // The sprites' size (any values).
    world.spriteSize = Vector2(1.0f, 1.0f);
    if (dynamic_cast<MatGenericSprite*>(cls)) {
        const float width = in.Value();
        world.spriteSize = Vector2(width, in.Value());
    }
    // The particle batch's emitter and the camera.
    g_Emitter = Emitter{};
    world.camera = Matrix43(true);
    if (dynamic_cast<MatParticle*>(cls)) {
        g_Emitter.texture = in.Byte();
        for (float& v : g_Emitter.values)
            v = in.Value();
        for (int r = 0; r < 4; ++r)
            world.camera->m[r] = Vector3(in.Value(), in.Value(), in.Value());
        const float width = in.Value();
        world.target = Vector2(width, in.Value());
        s.system->SetMatrix(MV_INVVIEW_MATRIX, Matrix44(in.Value(), in.Value(), in.Value(), 0, 0, 1, 0, 0, in.Value(),
                                                        in.Value(), in.Value(), 0, 0, 0, 0, 1));
    }

    // The water classes' world: the sea (the drawn material stands for the
    // sea's own), the sun, the sky, the world box and the clocks; the
    // decals' registers and the ocean renderer's frame record.
    float decalRegisters[DECAL_REGISTERS][4];
    OceanRenderData frame{};
    if (dynamic_cast<OceanMatDecal*>(cls) || dynamic_cast<OceanMatUnderwater*>(cls)) {
        const uint8_t waterBits = in.Byte();
        if (waterBits & 1)
            item.flags |= OceanMatDecal::SOURCE_REAL;
        MaterialSea sea;
        sea.hasWater = (waterBits & 2) != 0;
        sea.isOcean = (waterBits & 4) != 0;
        sea.oceanMaterial = sea.isOcean ? drawn : nullptr;
        sea.heightMap = sea.isOcean ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        sea.tickCount = in.Value();
        world.sea = sea;
        world.reflections = waterBits >> 4 & 3;
        world.reflectionTarget = waterBits & 64 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        world.sun->direction = Vector3(in.Finite(), in.Finite(), in.Finite());
        world.sun->diffuse = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
        world.sun->ambient = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
        world.sun->intensity = in.Finite();
        const FColor skyColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
        world.skyDomeColor.reset();
        if (waterBits & 8)
            world.skyDomeColor = skyColor;
        world.worldBox = AAB(in.Value(), in.Value(), in.Value(), in.Value(), in.Value(), in.Value());
        world.elapsedTime = in.Value();
        for (auto& row : decalRegisters)
            for (float& v : row)
                v = in.Finite();
        frame.heightMapVS = s.system->GetTexture(MV_GRAY_TEXTURE);
        frame.heightMapPS = frame.heightMapVS;
        frame.material = drawn;
        for (Matrix44* m : {&frame.camera, &frame.inverseProjection})
            for (auto& row : m->m)
                row = Vector4(in.Value(), in.Value(), in.Value(), in.Value());
        if (item.user && dynamic_cast<OceanMatDecal*>(cls)) {
            item.user = decalRegisters;
            mesh.primitiveCount = DECAL_REGISTERS;
        } else if (item.user && dynamic_cast<OceanMatUnderwater*>(cls)) {
            item.user = &frame;
        }
    }

    // The terrain, its mesh's descriptor word and the "terraindetail"
    // setting (read after everything above).
    FuzzTerrain fuzzTerrain;
    uint terrainWord = 0;
    world.drawnTerrain = nullptr;
    world.skySpecular.reset();
    if (auto* terrainClass = dynamic_cast<TerrainGenMaterial*>(cls)) {
        static const char* const DETAILS[] = {"0", "1", "2", "3", "7", "-2", "abc", "99999999999999999999999"};
        TiXmlElement settings("settings");
        if (TiXmlElement* render = settings.FindOrCreateChildElement("render"))
            render->SetAttribute("terraindetail", DETAILS[in.Byte() % 8]);
        terrainClass->OnChangeSettings(&settings);
        TerrainDrawRecord& r = fuzzTerrain.record;
        const uint8_t bits = in.Byte();
        r.heightTexture = bits & 1 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        r.vertexBuffer = bits & 2 ? s.vertices : nullptr;
        r.shortPositions = (bits & 4) != 0;
        r.hasLayerTextures = (bits & 8) != 0;
        terrainClass->SetLightsOff((bits & 16) != 0);
        r.unitScale = in.Value();
        r.heightScale = in.Value();
        r.translation = Vector3(in.Value(), in.Value(), in.Value());
        r.blockSize = in.Byte();
        r.blocksPerTile = in.Byte();
        r.tilesX = in.Byte();
        r.minDetailDistance = in.Value();
        r.maxDetailDistance = in.Value();
        r.normalMapUV = Vector4(in.Value(), in.Value(), in.Value(), in.Value());
        r.superTextureUV = Vector4(in.Value(), in.Value(), in.Value(), in.Value());
        Texture* gray = s.system->GetTexture(MV_GRAY_TEXTURE);
        fuzzTerrain.tile = TerrainDrawTile{gray, bits & 32 ? gray : nullptr, bits & 64 ? gray : nullptr};
        fuzzTerrain.block.tileCoord = Vector4(in.Value(), in.Value(), in.Value(), in.Value());
        fuzzTerrain.block.tileAlpha = Vector4(in.Value(), in.Value(), in.Value(), in.Value());
        fuzzTerrain.block.layerCount = in.Byte() % (TerrainDrawBlock::MAX_LAYERS + 1);
        for (uint i = 0; i < fuzzTerrain.block.layerCount; ++i)
            fuzzTerrain.block.layers[i] = drawn;
        fuzzTerrain.overlay = TerrainDrawOverlay{gray, in.Value(), in.Value(), (bits & 128) != 0};
        fuzzTerrain.overlays = in.Byte() % 10;
        terrainWord = in.Word();
        const float specular = in.Value();
        if (in.Byte() & 1)
            world.skySpecular = specular;
        world.drawnTerrain = &fuzzTerrain;
        item.user = &terrainWord;
        // The special materials take their turn as the drawn one.
        const uint8_t special = in.Byte() % 4;
        if (special == 1)
            drawn = terrainClass->GetSuperTextureMaterial();
        else if (special == 2)
            drawn = terrainClass->GetDebugMaterial();
        else if (special == 3)
            drawn = terrainClass->GetDetailMaterial(in.Byte() % TerrainGenMaterial::NUM_DETAIL_MATERIALS);
        if (!drawn)
            drawn = clone ? clone : material;
    }

    // The sky's items: a kind and its value block, the planet record, or a
    // lens flare element with the viewport, the god-ray resolution and the
    // view's sun (read after everything above).
    float skyBlock[80];
    SkyDomePlanetParams planetRecord;
    LensFlareElement flareElement;
    static FuzzLightning* lightning = new FuzzLightning();
    const bool skyClass = dynamic_cast<MatSkyDome*>(cls) || dynamic_cast<MatSkyDomePlanet*>(cls) ||
                          dynamic_cast<MatLensFlare*>(cls);
    if (skyClass) {
        for (float& v : skyBlock)
            v = in.Value();
        world.sun->direction = Vector3(in.Finite(), in.Finite(), in.Finite());
        world.sun->diffuse = FColor{in.Value(), in.Value(), in.Value(), in.Value()};
        world.sun->intensity = in.Value();
        s.system->SetScalar(MV_FARPLANE, in.Value());
        const uint width = in.Byte() & 1 ? in.Word() % 4096 : 1280;
        const uint height = in.Byte() & 1 ? in.Word() % 4096 : 720;
        s.renderer->SetViewport(RenderViewport{in.Byte() % 8u, in.Byte() % 8u, width, height, 0.0f, 1.0f});
        mesh.vertexStride = 12;
        mesh.primitiveType = plat::gfx9::PT_TRIANGLESTRIP;
        mesh.primitiveCount = 2;
    }
    if (dynamic_cast<MatSkyDome*>(cls)) {
        static const uint KINDS[] = {0,
                                     MatSkyDome::SKYMESH_COLOR,
                                     MatSkyDome::SKYMESH_NIGHTSKY,
                                     MatSkyDome::SKYMESH_STATICCLOUD,
                                     MatSkyDome::SKYMESH_DYNCLOUD,
                                     MatSkyDome::SKYMESH_STARS,
                                     MatSkyDome::SKYMESH_STARGLOW,
                                     MatSkyDome::SKYMESH_LIGHTNING,
                                     MatSkyDome::SKYMESH_STARS | MatSkyDome::SKYMESH_DYNCLOUD};
        item.flags = KINDS[in.Byte() % 9];
        item.user = skyBlock;
        if (item.flags == MatSkyDome::SKYMESH_LIGHTNING) {
            lightning->Set(in.Byte() % 5, int(in.Byte() % 64) - 8);
            for (auto& quad : lightning->Draw().quads)
                for (float& v : quad)
                    v = in.Value();
            for (FColor& c : lightning->Draw().colors)
                c = FColor{in.Value(), in.Value(), in.Value(), in.Value()};
            item.user = lightning;
        }
        // The star block's catalogue flag.
        reinterpret_cast<uint8_t*>(&skyBlock[65])[0] = in.Byte() & 1;
    } else if (dynamic_cast<MatSkyDomePlanet*>(cls)) {
        std::memcpy(&planetRecord, skyBlock, sizeof planetRecord < sizeof skyBlock ? sizeof planetRecord : sizeof skyBlock);
        planetRecord.planetMode = in.Byte() & 1;
        item.user = &planetRecord;
    } else if (auto* lens = dynamic_cast<MatLensFlare*>(cls)) {
        std::memcpy(&flareElement, skyBlock, sizeof flareElement);
        static const float ELEMENT_KINDS[] = {1.0f, 2.0f, 0.0f, 3.0f};
        const uint8_t bits = in.Byte();
        if (!(bits & 128))
            flareElement.kind = ELEMENT_KINDS[bits % 4];
        if (!(bits & 64))
            flareElement.number = float(in.Byte() % 12);
        lens->SetGodraysResolution(in.Byte() % 8);
        item.user = &flareElement;
    }

    for (uint p = PASS_DEPTH; p <= PASS_ENVIRONMENT; ++p) {
        const auto pass = static_cast<PassType>(p);
        void* passData = pass == PASS_DIFFUSESPECULAR || pass == PASS_SHADOWOMNI ? &light : nullptr;
        cls->OnSet(&world, pass);
        CheckConstants(s);
        cls->SetModel(&world, pass, contexts[0]);
        cls->BeginPass(&world, pass, drawn, passData);
        CheckConstants(s);
        cls->RenderPass(&world, pass, drawn, &mesh, passData);
        CheckConstants(s);
        cls->BeginInstanced(&world, pass, contexts[0], drawn, &mesh, passData);
        cls->RenderInstances(&world, pass, &mesh, contexts, 1 + in.Byte() % 3);
        CheckConstants(s);
        cls->OnUnset(&world, pass);
    }
    cls->EndFrame();
    world.drawnTerrain = nullptr;
    if (skyClass)
        s.renderer->SetViewport(RenderViewport{0, 0, 1280, 720, 0.0f, 1.0f});
    if (clone)
        clone->Release();
    material->Release();
    return 0;
}
