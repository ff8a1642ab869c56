// Gives every variable of the lit surface classes (vertex-lit, tree, 2D,
// double-sided, Fresnel, skinned, skin, plants) and of the decal,
// volumetric-light, occluder, water-pool, ocean, water-decal, underwater,
// refraction, sprite and particle classes values read from the input (not-a-number and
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
#include "files/qlr_xml.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matdecal.h"
#include "materials/qlr_matdoubleside.h"
#include "materials/qlr_matfresnel.h"
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matmeshhooks.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matoccluder.h"
#include "materials/qlr_matparticle.h"
#include "materials/qlr_matpass.h"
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
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"

#include "../tests/support/render_fixture.h"

using namespace qlr;

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_pData(data), m_iSize(size) {}
    uint8_t Byte() { return m_iPos < m_iSize ? m_pData[m_iPos++] : 0; }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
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
        float f;
        const uint32_t bits = Word();
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A finite value of the world (lights, objects).
    float Finite()
    {
        const float f = Value();
        return std::isfinite(f) ? f : 0.5f;
    }

private:
    const uint8_t* m_pData;
    size_t m_iSize;
    size_t m_iPos = 0;
};

struct Object {
    float constants[16];
    uint flags;
    float crossfade;
};

// A mesh item as the mesh hooks read it, and the records it may carry:
// the light's transform first (the volumetric light reads the record as
// one), then a decal's fade and life and an occluder's box and placement.
struct Records {
    Matrix43 transform;
    float fade, life;
    AAB box;
    Matrix43 placement;
};
struct MeshRecord {
    IMesh mesh;
    uint flags;
    void* user;
};

float g_Bones[256][12];
// A particle batch's emitter (its parameter texture when it names entry
// 1) and the pipeline's camera matrix.
struct Emitter {
    uint8_t texture;
    float values[3];
} g_Emitter;
Texture* g_EmitterTexture = nullptr;
Matrix43 g_Camera(true);
uint g_DepthTextureDistance = 3072;
float g_TargetSize[2] = {1280.0f, 720.0f};
MaterialAmbientColors g_Ambient;
MaterialLightExtras g_Extras;
Vector2 g_SpriteSize(1.0f, 1.0f);

// What the water pool reads of the pipeline and its world.
struct WaterInputs {
    uint frame = 0;
    double time = 0.0;
    float windPower = 0.0f;
    Vector3 windDir = Vector3(0, 0, 0);
    bool hasSky = false;
    MaterialSkyLight sky;
    Vector3 sun = Vector3(0, 0, -1);
};
WaterInputs g_Water;
struct TerrainRecord {
    Texture* height;
    float width;
    AAB box;
};

// The world's sea, sun and sky as the water classes read them.
MaterialSea g_Sea;
MaterialSun g_Sun;
bool g_SkyDome = false;
FColor g_SkyColor;
AAB g_WorldBox;
uint g_Reflections = 0;
Texture* g_ReflectionTarget = nullptr;
constexpr uint DECAL_REGISTERS = 20;

struct Setup {
    render_fixture::FakeEngine engine;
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
                   new OceanMatUnderwater(system)};
        for (MaterialClass* c : classes)
            if (c->OnInit(nullptr) != 0)
                std::abort();
        vertices = renderer->CreateVertexBuffer(0, 64, 32, CStr("fuzz_vertices"));
        indices = renderer->CreateIndexBuffer(101, 0, 96, CStr("fuzz_indices"));
        for (uint i = 0; i < 256; ++i)
            for (float& v : g_Bones[i])
                v = float(i);
        MaterialObjectHooks objects;
        objects.worldRows = [](const ModelContext* c, float out[3][4]) {
            std::memcpy(out, reinterpret_cast<const Object*>(c)->constants, sizeof(float) * 12);
        };
        objects.instanceInfo = [](const ModelContext* c) {
            const float* info = reinterpret_cast<const Object*>(c)->constants + 12;
            return Vector4(info[0], info[1], info[2], info[3]);
        };
        objects.flags = [](const ModelContext* c) { return reinterpret_cast<const Object*>(c)->flags; };
        objects.crossfade = [](const ModelContext* c) { return reinterpret_cast<const Object*>(c)->crossfade; };
        objects.bones = [](const Pipeline*, const ModelContext*, const IMesh* mesh, uint count) -> const float* {
            return mesh->firstMatrix + count <= 256 ? g_Bones[mesh->firstMatrix] : nullptr;
        };
        objects.ambientColors = [](const Pipeline*, const ModelContext*, MaterialAmbientColors* out) {
            *out = g_Ambient;
            return true;
        };
        objects.lightExtras = [](const Pipeline*, const void*, MaterialLightExtras* out) {
            *out = g_Extras;
            return true;
        };
        SetMaterialObjectHooks(objects);
        MaterialPassHooks pass;
        pass.light = [](const void* data, MaterialLightParams* out) {
            *out = *static_cast<const MaterialLightParams*>(data);
            return true;
        };
        SetMaterialPassHooks(pass);
        MaterialMeshHooks mesh;
        mesh.meshFlags = [](const IMesh* m) { return reinterpret_cast<const MeshRecord*>(m)->flags; };
        mesh.userData = [](const IMesh* m) { return reinterpret_cast<const MeshRecord*>(m)->user; };
        mesh.depthTextureDistance = [](const Pipeline*, uint* out) {
            *out = g_DepthTextureDistance;
            return true;
        };
        mesh.renderType = [](const Pipeline*) { return g_DepthTextureDistance & 1 ? 101u : 1u; };
        mesh.decalFade = [](const void* record, float* fade, float* life) {
            *fade = static_cast<const Records*>(record)->fade;
            *life = static_cast<const Records*>(record)->life;
            return true;
        };
        mesh.occluder = [](const void* record, AAB* box, Matrix43* placement) {
            *box = static_cast<const Records*>(record)->box;
            *placement = static_cast<const Records*>(record)->placement;
            return true;
        };
        mesh.frameCount = [](const Pipeline*) { return g_Water.frame; };
        mesh.elapsedTime = [](const Pipeline*) { return g_Water.time; };
        mesh.wind = [](const Pipeline*, float* power, Vector3* direction) {
            *power = g_Water.windPower;
            *direction = g_Water.windDir;
            return true;
        };
        mesh.skyLight = [](const Pipeline*, MaterialSkyLight* out) {
            *out = g_Water.sky;
            return g_Water.hasSky;
        };
        mesh.particleEmitter = [](const void*, Texture** parameters, float values[3]) {
            *parameters = g_Emitter.texture == 1 ? g_EmitterTexture : nullptr;
            std::memcpy(values, g_Emitter.values, sizeof g_Emitter.values);
            return true;
        };
        mesh.cameraMatrix = [](const Pipeline*, Matrix43* out) {
            *out = g_Camera;
            return true;
        };
        mesh.targetSize = [](const Pipeline*, float* width, float* height) {
            *width = g_TargetSize[0];
            *height = g_TargetSize[1];
            return true;
        };
        mesh.sunDirection = [](const Pipeline*, Vector3* out) {
            *out = g_Water.sun;
            return true;
        };
        mesh.terrain = [](const void* record, MaterialTerrainInfo* out) {
            const auto* t = static_cast<const TerrainRecord*>(record);
            out->heightTexture = t->height;
            out->width = t->width;
            out->box = t->box;
            return true;
        };
        mesh.spriteSize = [](const ModelContext*, Vector2* out) {
            *out = g_SpriteSize;
            return true;
        };
        SetMaterialMeshHooks(mesh);
        g_EmitterTexture = system->GetTexture(MV_GRAY_TEXTURE);
        MaterialWaterHooks water;
        water.sea = [](const Pipeline*, MaterialSea* out) {
            *out = g_Sea;
            return true;
        };
        water.sun = [](const Pipeline*, MaterialSun* out) {
            *out = g_Sun;
            return true;
        };
        water.skyDomeColor = [](const Pipeline*, FColor* out) {
            *out = g_SkyColor;
            return g_SkyDome;
        };
        water.worldBox = [](const Pipeline*, AAB* out) {
            *out = g_WorldBox;
            return true;
        };
        water.reflections = [](const Pipeline*) { return g_Reflections; };
        water.reflectionTarget = [](const Pipeline*) { return g_ReflectionTarget; };
        SetMaterialWaterHooks(water);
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
    for (uint i = 0; i < cls->GetNumVariables(); ++i)
        if (in.Byte() & 1)
            SetValue(s, in, drawn, *cls->GetVariableDef(i), i);
    drawn->SetFlags(in.Word() & (MF_SHADOWRECEIVER | MF_CASTSHADOW | MF_CULLING));
    cls->OnMaterialFinalize(drawn);
    CheckConstants(s);

    g_Ambient.diffuse = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    g_Ambient.ambient = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    g_Ambient.specular = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    Object objects[3];
    for (Object& o : objects) {
        for (float& v : o.constants)
            v = in.Finite();
        o.flags = in.Byte();
        o.crossfade = in.Finite();
    }
    ModelContext* contexts[3] = {reinterpret_cast<ModelContext*>(&objects[0]),
                                 reinterpret_cast<ModelContext*>(&objects[1]),
                                 reinterpret_cast<ModelContext*>(&objects[2])};
    MeshRecord item;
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

    MaterialLightParams light;
    light.type = in.Byte() % 5;
    light.position = Vector3(in.Finite(), in.Finite(), in.Finite());
    light.radius = in.Finite();
    light.direction = Vector3(in.Finite(), in.Finite(), in.Finite());
    light.cone = in.Byte() & 1 ? 1.0f : in.Finite();
    light.diffuse = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    light.specular = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
    // The light's projected texture, its projection (any values) and shadow.
    g_Extras = MaterialLightExtras();
    const uint8_t extras = in.Byte();
    g_Extras.projected = extras & 1 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
    g_Extras.shadowed = (extras & 2) != 0;
    for (auto& row : g_Extras.projection)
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
    g_DepthTextureDistance = in.Word();
    s.system->SetVector(MV_EYE_POS, Vector4(in.Finite(), in.Finite(), in.Finite(), 0.0f));
    s.system->SetScalar(MV_NEARPLANE, in.Finite());
    s.system->SetScalar(MV_DEPTH_RANGE, in.Finite());
    g_TargetSize[0] = 1280.0f;
    g_TargetSize[1] = 720.0f;

    // The water pool's level, world and terrain (read after everything
    // older inputs hold).
    TerrainRecord terrain{nullptr, 0.0f, AAB(0, 0, 0, 0, 0, 0)};
    if (auto* pool = dynamic_cast<MatWaterPool*>(cls)) {
        static const char* const LEVELS[] = {"0", "1", "-1", "abc", "99999999999999999999999"};
        TiXmlElement settings("settings");
        if (TiXmlElement* render = settings.FindOrCreateChildElement("render"))
            render->SetAttribute("oceandetail", LEVELS[in.Byte() % 5]);
        pool->OnChangeSettings(&settings);
        g_Water.frame = in.Byte();
        g_Water.time = in.Value();
        g_Water.windPower = in.Value();
        g_Water.windDir = Vector3(in.Value(), in.Value(), 0.0f);
        const uint8_t sky = in.Byte();
        g_Water.hasSky = (sky & 1) != 0;
        g_Water.sky.flash = (sky & 2) != 0;
        g_Water.sky.intensity = in.Value();
        g_Water.sky.flashFactor = in.Value();
        g_TargetSize[0] = in.Value();
        g_TargetSize[1] = in.Value();
        g_Water.sun = Vector3(in.Value(), in.Value(), in.Value());
        const uint8_t withTerrain = in.Byte();
        terrain.height = withTerrain & 2 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        terrain.width = in.Value();
        terrain.box = AAB(in.Value(), in.Value(), in.Value(), in.Value(), in.Value(), in.Value());
        if (withTerrain & 1)
            drawn->SetPointer(MatWaterPool::MV_TERRAIN, &terrain);
    }
    // The sea draws from the ocean renderer's frame record and the view
    // (read after everything above).
    OceanFrameRecord ocean;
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
        g_TargetSize[0] = in.Value();
        g_TargetSize[1] = in.Value();
    }
    // The sprites' size (any values).
    g_SpriteSize = Vector2(1.0f, 1.0f);
    if (dynamic_cast<MatGenericSprite*>(cls))
        g_SpriteSize = Vector2(in.Value(), in.Value());
    // The particle batch's emitter and the camera.
    g_Emitter = Emitter{};
    g_Camera = Matrix43(true);
    if (dynamic_cast<MatParticle*>(cls)) {
        g_Emitter.texture = in.Byte();
        for (float& v : g_Emitter.values)
            v = in.Value();
        for (int r = 0; r < 4; ++r)
            g_Camera.m[r] = Vector3(in.Value(), in.Value(), in.Value());
        g_TargetSize[0] = in.Value();
        g_TargetSize[1] = in.Value();
        s.system->SetMatrix(MV_INVVIEW_MATRIX, Matrix44(in.Value(), in.Value(), in.Value(), 0, 0, 1, 0, 0, in.Value(),
                                                        in.Value(), in.Value(), 0, 0, 0, 0, 1));
    }

    // The water classes' world: the sea (the drawn material stands for the
    // sea's own), the sun, the sky, the world box and the clocks; the
    // decals' registers and the ocean renderer's frame record.
    float decalRegisters[DECAL_REGISTERS][4];
    OceanFrameRecord frame{};
    if (dynamic_cast<OceanMatDecal*>(cls) || dynamic_cast<OceanMatUnderwater*>(cls)) {
        const uint8_t waterBits = in.Byte();
        if (waterBits & 1)
            item.flags |= OceanMatDecal::SOURCE_REAL;
        g_Sea = MaterialSea();
        g_Sea.hasWater = (waterBits & 2) != 0;
        g_Sea.isOcean = (waterBits & 4) != 0;
        g_Sea.oceanMaterial = g_Sea.isOcean ? drawn : nullptr;
        g_Sea.heightMap = g_Sea.isOcean ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        g_Sea.tickCount = in.Value();
        g_SkyDome = (waterBits & 8) != 0;
        g_Reflections = waterBits >> 4 & 3;
        g_ReflectionTarget = waterBits & 64 ? s.system->GetTexture(MV_GRAY_TEXTURE) : nullptr;
        g_Sun.direction = Vector3(in.Finite(), in.Finite(), in.Finite());
        g_Sun.diffuse = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
        g_Sun.ambient = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
        g_Sun.intensity = in.Finite();
        g_SkyColor = FColor{in.Finite(), in.Finite(), in.Finite(), in.Finite()};
        g_WorldBox = AAB(in.Value(), in.Value(), in.Value(), in.Value(), in.Value(), in.Value());
        g_Water.time = in.Value();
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

    for (uint p = PASS_DEPTH; p <= PASS_ENVIRONMENT; ++p) {
        const auto pass = static_cast<PassType>(p);
        void* passData = pass == PASS_DIFFUSESPECULAR || pass == PASS_SHADOWOMNI ? &light : nullptr;
        cls->OnSet(nullptr, pass);
        CheckConstants(s);
        cls->SetModel(nullptr, pass, contexts[0]);
        cls->BeginPass(nullptr, pass, drawn, passData);
        CheckConstants(s);
        cls->RenderPass(nullptr, pass, drawn, &mesh, passData);
        CheckConstants(s);
        cls->BeginInstanced(nullptr, pass, contexts[0], drawn, &mesh, passData);
        cls->RenderInstances(nullptr, pass, &mesh, contexts, 1 + in.Byte() % 3);
        CheckConstants(s);
        cls->OnUnset(nullptr, pass);
    }
    cls->EndFrame();
    if (drawn != material)
        drawn->Release();
    material->Release();
    return 0;
}
