// Gives the variables of a grass material values and texts read from the
// input (long tokens, not-a-number, infinities and values past the editor
// ranges among them), reads its grass description before and after the
// grass class finalises it, lays out and builds the plants of a small
// cluster from the finalised description, and draws one grass mesh in the
// ambient and light passes. Nothing may crash; the finalised description
// must stay within what the grass can draw, and no shader constant the
// class uploads may be infinite or not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_grassmaterialmanager.h"

#include "../tests/materials/fake_world.h"
#include "../tests/support/render_fixture.h"
#include "fuzz_bytes.h"

using namespace qlr;

namespace {

class Reader : public fuzz_bytes::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;
    float Value()
    {
        static const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        0.0f,
                                        1.0f,
                                        -1.0f,
                                        1e6f,
                                        3.4e38f,
                                        -3.4e38f,
                                        1e-45f};
        const uint8_t kind = Byte();
        return kind < 160 ? special[kind % 10] : Bits();
    }
    int Integer()
    {
        static const int special[] = {0, 1, -1, 64, 65, 128, 200, 201, 0x7FFFFFFF, int(0x80000000u)};
        const uint8_t kind = Byte();
        return kind < 160 ? special[kind % 10] : int(Word());
    }
    // A distribution text: digits, separators and dots, a run of digits
    // past the token buffer now and then.
    std::string Text()
    {
        std::string text;
        const uint length = Byte();
        for (uint i = 0; i < length && More(); ++i) {
            const uint8_t c = Byte();
            if (c < 8)
                text.append(260 + c * 7, char('0' + c));
            else if (c < 200)
                text.push_back(char('0' + c % 10));
            else if (c < 230)
                text.push_back(' ');
            else
                text.push_back(char(c % 2 ? '.' : c));
        }
        return text;
    }
};

struct Setup {
    render_fixture::FakeEngine engine;
    fake_world::FakeWorld world;
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, SBF_THREADSAFE);
    IRenderer* renderer = nullptr;
    IMaterialSystem* system = nullptr;
    GrassMaterialClass* grass = nullptr;
    GrassMaterialManager manager;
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
        grass = new GrassMaterialClass(system);
        if (grass->OnInit(nullptr) != 0)
            std::abort();
        manager.SetCurrent();
        vertices = renderer->CreateVertexBuffer(0, 64, GrassMaterialClass::VERTEX_STRIDE, CStr("fuzz_vertices"));
        indices = renderer->CreateIndexBuffer(101, 0, 96, CStr("fuzz_indices"));
        world.itemMeshes = true;
        world.ambient = MaterialAmbientColors();
        world.sun = MaterialSun();
        engine.pipeline = &world;
    }
};

Setup& Get()
{
    static Setup* setup = new Setup();
    return *setup;
}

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

void CheckDescription(const GrassMatRenderDesc& d)
{
    if (d.plants < 1 || d.plants > 200 || d.blades < 1 || d.blades > 10 || d.verticesPerPlant != 4 * d.blades)
        std::abort();
    for (float v : {d.heightRange, d.minHeight, d.widthRange, d.minWidth, d.maxTilt, d.tiltRange, d.overlap})
        if (!std::isfinite(v))
            std::abort();
    if (d.minHeight + d.heightRange > 128.0f || d.maxTilt > 90.0f)
        std::abort();
    uint64_t sum = 0;
    for (uint a : d.distribution)
        sum += a;
    if (d.distribution.Count() == 0 || sum == 0)
        std::abort();
    for (float f : d.scaleDistribution)
        if (!(f == 0.0f || (f > 0.0f && f < 1000000.0f)))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& s = Get();
    Reader in(data, size);
    auto* material = new Material(s.system, "fuzz_grass");
    if (!material->SetMaterialClass(s.grass)) {
        material->Release();
        return 0;
    }
    for (uint i = 0; i < s.grass->GetNumVariables(); ++i) {
        if (!(in.Byte() & 1))
            continue;
        const MaterialVarDef* def = s.grass->GetVariableDef(i);
        switch (def->Type()) {
        case DVT_INT:
            material->SetInteger(i, in.Integer());
            break;
        case DVT_FLOAT:
            material->SetScalar(i, in.Value());
            break;
        case DVT_STRING:
            material->SetString(i, CStr(in.Text().c_str()));
            break;
        case DVT_TEXTURE: {
            Texture* t = s.system->GetTexture(MV_GRAY_TEXTURE);
            if (t)
                t->AddRef();
            material->SetTexture(i, t);
            break;
        }
        default:
            break;
        }
    }
    GrassMatRenderDesc raw;
    GrassMatRenderDesc::ParseGrassMaterial(raw, material);
    s.grass->OnMaterialFinalize(material);
    GrassMatRenderDesc desc;
    GrassMatRenderDesc::ParseGrassMaterial(desc, material);
    CheckDescription(desc);

    // The plants of a small cluster.
    Array<GrassPlantPosition> layout;
    const float side = float(in.Byte() % 97);
    GrassMaterialManager::GeneratePlantLayout(side, desc.plants,
                                              material->GetInteger(GrassMaterialClass::MV_EDGE_CENTER), layout);
    std::vector<GrassPlantVertex> vertices(size_t(layout.Count()) * size_t(desc.blades) * 4);
    GrassMaterialManager::BuildPlantVertices(desc, layout, vertices.data());

    // One grass mesh drawn in the ambient and the light pass.
    ClusterMaterialEntry entry{};
    entry.origin = Vector4(in.Value(), in.Value(), 0.0f, 1.0f);
    entry.flattenRecent = in.Byte() & 1;
    fake_world::FakeItem item{};
    item.mesh.primitiveType = 4;
    item.mesh.vertexStride = 12;
    item.mesh.vertexBuffer = s.vertices;
    item.mesh.indexBuffer = s.indices;
    item.mesh.vertexCount = 8;
    item.mesh.primitiveCount = 4;
    item.user = &entry;
    fake_world::FakeLight light{};
    light.params.type = in.Byte() % 4;
    light.params.cone = in.Value();
    light.params.radius = in.Value();
    fake_world::FakeObject object;
    s.renderer->BeginScene();
    for (PassType pass : {PASS_AMBIENT, PASS_DIFFUSESPECULAR}) {
        void* passData = pass == PASS_DIFFUSESPECULAR ? &light : nullptr;
        s.grass->OnSet(&s.world, pass);
        s.grass->SetModel(&s.world, pass, &object);
        s.grass->BeginPass(&s.world, pass, material, passData);
        s.grass->RenderPass(&s.world, pass, material, &item.mesh, passData);
        s.grass->OnUnset(&s.world, pass);
        CheckConstants(s);
    }
    s.renderer->EndScene();
    (void)raw;
    material->Release();
    return 0;
}
