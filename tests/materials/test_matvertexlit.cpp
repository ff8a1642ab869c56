// The vertex-lit surface classes ("GenericVertexlit", "Tree", "Generic2D")
// on the headless device: registration and class choice, the shader sets
// compiled from the repository's sources, finalisation, the registers,
// samplers and shaders each pass leaves for its draw, and instanced drawing
// in chunks.
#include <gtest/gtest.h>

#include <limits>

#include "materials/qlr_supershader.h"
#include "render/qlr_rendshader.h"
#include "script/qlr_scriptvariable.h"
#include "class_fixture.h"

using namespace qlr;
using namespace class_fixture;

namespace {

TEST_F(VertexLitTest, TypesCompatibilityAndClassChoice)
{
    struct Case {
        MaterialClass* cls;
        const char* type;
        bool has;
    } types[] = {
        {lit, "GenericVertexlit", true},
        {lit, "Generic", true},
        {lit, "Tree", false},
        {tree, "Tree", true},
        {tree, "GenericVertexlit", true},
        {tree, "Generic", true},
        {flat, "Generic2D", true},
        {flat, "Generic", true},
        {flat, "GenericVertexlit", false},
        {lit, "genericvertexlit", false},
    };
    for (const Case& c : types)
        EXPECT_EQ(c.cls->HasType(CStr(c.type)), c.has) << c.cls->GetName() << " " << c.type;
    EXPECT_FALSE(lit->IsAbstract());

    struct Compat {
        MaterialClass* cls;
        const char* name;
        uint flags;
        bool ok;
    } compat[] = {
        {lit, nullptr, 0, true},           {lit, nullptr, 0x04, false},
        {lit, nullptr, 0x40, false},       {lit, nullptr, 0x1080, true},
        {lit, "Tree", 0, false},           {lit, "GenericVertexlit", 0, true},
        {tree, nullptr, 0x20, false},      {tree, "Tree", 0, true},
        {flat, nullptr, 0, false},         {flat, nullptr, 0x1000, true},
        {flat, nullptr, 0x1800, false},    {flat, "Generic2D", 0x1004, false},
        {flat, "Generic2D", 0x1000, true}, {flat, "GenericVertexlit", 0x1000, false},
    };
    for (const Compat& c : compat) {
        MaterialDescription d{c.name, c.flags};
        EXPECT_EQ(c.cls->IsCompatible(d), c.ok)
            << c.cls->GetName() << " " << (c.name ? c.name : "-") << " " << c.flags;
    }
    // A material naming "Generic" goes to the first accepting descendant in
    // registration order.
    MaterialDescription plain{nullptr, 0};
    EXPECT_EQ(ClassName(system->FindCompatibleClass(&plain, CStr("Generic"))), ClassName(lit));
    EXPECT_EQ(ClassName(system->FindCompatibleClass(&plain, CStr("Tree"))), ClassName(tree));
    MaterialDescription skinned{nullptr, 0x04};
    EXPECT_EQ(system->FindCompatibleClass(&skinned, CStr("Generic")), nullptr);

    // A material of the "Generic" class drawn on a mesh becomes a vertex-lit
    // clone for the mesh's format; the next mesh of that format reuses it.
    Material* root = system->GetMaterial("materials/wall");
    ASSERT_NE(root, nullptr);
    root->SetMaterialClass(system->FindMaterialClass(CStr("Generic")));
    root->SetScalar(MatGeneric::MV_SHADOW_POWER, 0.5f);
    root->Finalize();
    Material* first = system->GetMaterialForFormat(CStr("materials/wall"), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ClassName(first->GetMaterialClass()), ClassName(lit));
    EXPECT_EQ(first->GetScalar(MatGeneric::MV_SHADOW_POWER), 0.5f);
    Material* again = system->GetMaterialForFormat(CStr("materials/wall"), 0);
    EXPECT_EQ(MaterialKey(again), MaterialKey(first));
    EXPECT_TRUE(SameCounted(again, first));
    Material* twoSets = system->GetMaterialForFormat(CStr("materials/wall"), MatVertexLitPerpixDX9::FORMAT_TC2);
    ASSERT_NE(twoSets, nullptr);
    EXPECT_NE(MaterialKey(twoSets), MaterialKey(first));
    EXPECT_FALSE(SameCounted(twoSets, first));
    EXPECT_EQ(ClassName(twoSets->GetMaterialClass()), ClassName(lit));
    for (Material* m : {first, again, twoSets, root})
        m->Release();
}

TEST_F(VertexLitTest, ShaderSetsCompileFromTheRepositorySources)
{
    struct Case {
        MaterialClass* cls;
        ISuperShader* shader;
        uint permutations;
        const char* fixed; // a fixed define every permutation carries, or null
    } cases[] = {
        {lit, lit->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_VS), 4, "INST"},
        {lit, lit->GetShader(MatVertexLitPerpixDX9::SS_LIGHT_VS), 12, "INST"},
        {lit, lit->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_PS), 16, nullptr},
        {lit, lit->GetShader(MatVertexLitPerpixDX9::SS_LIGHT_PS), 48, nullptr},
        {lit, lit->GetShader(MatVertexLitPerpixDX9::SS_ENV_VS), 2, "INST"},
        {tree, tree->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_VS), 4, "TREE"},
        {tree, tree->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_PS), 8, nullptr},
        {flat, flat->GetShader(MatVertexLitPerpix2DDX9::SS_AMBIENT_VS), 2, "EXTR"},
        {flat, flat->GetShader(MatVertexLitPerpix2DDX9::SS_AMBIENT_PS), 4, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.shader, nullptr) << c.cls->GetName();
        EXPECT_EQ(c.shader->GetNumPermutations(), c.permutations) << c.shader->GetName();
        for (uint i = 0; i < c.permutations; ++i) {
            std::string label;
            if (c.shader->GetProfile() == PROFILE_VS_3_0) {
                VertexShader* s = c.shader->_GetVShader(i);
                ASSERT_TRUE(s && s->GetD3DShader()) << c.shader->GetName() << " " << i;
                label = s->GetD3DShader()->Label();
            } else {
                PixelShader* s = c.shader->_GetPShader(i);
                ASSERT_TRUE(s && s->GetD3DShader()) << c.shader->GetName() << " " << i;
                label = s->GetD3DShader()->Label();
            }
            if (c.fixed) {
                EXPECT_TRUE(Has(label, c.fixed)) << label;
            }
        }
    }
    // The same request is one shared object; other defines are another.
    EXPECT_TRUE(SameCounted(lit->GetShader(MatVertexLitPerpixDX9::SS_SHADOW_PS),
                            tree->GetShader(MatVertexLitPerpixDX9::SS_SHADOW_PS)));
    EXPECT_TRUE(SameCounted(lit->GetShader(MatVertexLitPerpixDX9::SS_DEPTHWRITE_PS),
                            flat->GetShader(MatVertexLitPerpix2DDX9::SS_DEPTHWRITE_PS)));
    ASSERT_NE(lit->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_VS), nullptr);
    EXPECT_FALSE(SameCounted(lit->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_VS),
                             tree->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_VS)));
}

TEST_F(VertexLitTest, FinaliseGivesWhiteDiffuseAndKeepsTheFlatFormOutOfLightAndShadow)
{
    Material* m = New(lit);
    lit->OnMaterialFinalize(m);
    ASSERT_NE(system->GetTexture(MV_WHITE_TEXTURE), nullptr);
    EXPECT_TRUE(SameCounted(lit->GetDiffuseTexture(m), system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_TRUE(m->IsPassEnabled(PASS_DIFFUSESPECULAR));

    Material* f = New(flat);
    f->SetFlags(MF_CASTSHADOW | MF_SHADOWRECEIVER); // a file asking for shadows
    SetTextureName(f, MatGeneric::MV_DIFFUSE_MAP, "textures/sign");
    flat->OnMaterialFinalize(f);
    EXPECT_FALSE(f->IsFlagSet(MF_CASTSHADOW | MF_SHADOWRECEIVER | MF_INSTANCED));
    for (uint pass : {PASS_SHADOW, PASS_SHADOWOMNI, PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT})
        EXPECT_FALSE(f->IsPassEnabled(pass)) << pass;
    for (uint pass : {PASS_DEPTH, PASS_AMBIENT, PASS_AMBIENTDEPTH})
        EXPECT_TRUE(f->IsPassEnabled(pass)) << pass;
    EXPECT_FALSE(SameCounted(flat->GetDiffuseTexture(f), system->GetTexture(MV_WHITE_TEXTURE)));
}

TEST_F(VertexLitTest, AmbientPassRegistersSamplersAndShaders)
{
    Material* m = New(lit, MatVertexLitPerpixDX9::FORMAT_TC2);
    m->SetColor(MatGeneric::MV_COLOR, FColor{1.0f, 0.5f, 0.0f, 1.0f});
    m->SetColor(MatGeneric::MV_AMBIENT, FColor{1.0f, 1.0f, 2.0f, 1.0f});
    m->SetColor(MatGeneric::MV_EMISSIVE, FColor{0.1f, 0.2f, 0.3f, 0.0f});
    m->SetScalar(MatGeneric::MV_SPECULAR, 0.5f);
    m->SetScalar(MatGeneric::MV_SPECULAR_BIAS, 0.125f);
    SetTextureName(m, MatGeneric::MV_DIFFUSE_MAP2, "textures/mc");
    m->SetBoolean(MatGeneric::MV_LERP_MCMAP, true);
    m->SetFlags(MF_SHADOWRECEIVER);
    lit->OnMaterialFinalize(m);
    objects[3].flags = MATERIAL_OBJECT_SHADOWRECEIVER;

    const gfx::DrawSnapshot* s = DrawOne(lit, PASS_AMBIENT, m, nullptr, &objects[3]);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[2], 0.5f, 0.25f, 0.0f, 1.0f);  // colour x ambient light diffuse
    ExpectRow(s->psFloat[3], 0.25f, 0.25f, 0.5f, 1.0f); // ambient x ambient light
    ExpectRow(s->psFloat[4], 0.1f, 0.2f, 0.3f, 0.0f);   // emissive
    ExpectRow(s->psFloat[5], 1.0f, 1.0f, 1.0f, 32.0f);  // specular x light, exponent
    ExpectRow(s->psFloat[6], 0.125f, 0.125f, 0.125f, 0.125f);
    EXPECT_EQ(s->psBool[0], 1);                            // lerpmc with a second diffuse map
    EXPECT_EQ(Renderer::m_iStartPSConstants, 0xFFFFFFFFu); // staging emptied by the upload
    // The object's rows and instance information from c32.
    ExpectRow(s->vsFloat[32], 300, 301, 302, 303);
    ExpectRow(s->vsFloat[34], 320, 321, 322, 323);
    ExpectRow(s->vsFloat[35], 3.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_EQ(s->textures[1], TextureId(system->GetTexture(MV_IDENTNORMAL_TEXTURE)));
    for (const char* macro : {"SHADOW", "MCMAP"})
        EXPECT_TRUE(Has(s->pixelShaderLabel, macro)) << s->pixelShaderLabel;
    EXPECT_FALSE(Has(s->pixelShaderLabel, "ASMAP")) << s->pixelShaderLabel;
    EXPECT_TRUE(Has(s->vertexShaderLabel, "TC2")) << s->vertexShaderLabel;
    EXPECT_TRUE(Has(s->vertexShaderLabel, "SHADOW")) << s->vertexShaderLabel;
    // One instance through the instanced shaders, frequencies back to 1.
    EXPECT_EQ(s->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | 1u);
    EXPECT_EQ(s->streams[1].frequency, gfx::STREAMSOURCE_INSTANCEDATA | 1u);
    EXPECT_EQ(s->streams[1].stride, 4u);
    EXPECT_EQ(s->streams[1].buffer, lit->GetInstanceBuffer()->GetD3DBuffer()->GetId());
    EXPECT_EQ(device()->PeekStream(0).frequency, 1u);
    EXPECT_EQ(device()->PeekStream(1).frequency, 1u);

    // Without the object's shadow flag, or without speculars, those parts go.
    objects[3].flags = 0;
    Material* dull = New(lit);
    lit->OnMaterialFinalize(dull);
    s = DrawOne(lit, PASS_AMBIENTDEPTH, dull, nullptr, &objects[3]);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Has(s->pixelShaderLabel, "SHADOW")) << s->pixelShaderLabel;
    EXPECT_FALSE(Has(s->vertexShaderLabel, "TC2")) << s->vertexShaderLabel;
    ExpectRow(s->psFloat[5], 0, 0, 0, 0);
    ExpectRow(s->psFloat[6], 0, 0, 0, 0);
}

TEST_F(VertexLitTest, NormalMapSwitchAndTreeOverlay)
{
    Variable normalMaps;
    normalMaps.value.i = 0;
    SetNormalMapsSwitch(&normalMaps);
    struct Case {
        bool asmap;
        uint texture;
    } cases[] = {{true, MV_IDENTNORMALDXT_TEXTURE}, {false, MV_IDENTNORMAL_TEXTURE}};
    for (const Case& c : cases) {
        Material* m = New(lit);
        SetTextureName(m, MatGeneric::MV_NORMAL_MAP, "textures/wall_n");
        if (c.asmap)
            SetTextureName(m, MatGeneric::MV_AS_MAP, "textures/wall_as");
        lit->OnMaterialFinalize(m);
        const gfx::DrawSnapshot* s = DrawOne(lit, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->textures[1], TextureId(system->GetTexture(c.texture))) << c.asmap;
        EXPECT_EQ(Has(s->pixelShaderLabel, "ASMAP"), c.asmap) << s->pixelShaderLabel;
    }

    // An overlay map selects the overlay shader; the tree's ambient shader
    // has no such option and takes the plain one.
    for (MatVertexLitPerpixDX9* cls :
         {static_cast<MatVertexLitPerpixDX9*>(lit), static_cast<MatVertexLitPerpixDX9*>(tree)}) {
        Material* m = New(cls);
        SetTextureName(m, MatGeneric::MV_OVERLAY_MAP, "textures/dirt");
        cls->OnMaterialFinalize(m);
        const gfx::DrawSnapshot* s = DrawOne(cls, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->pixelShader, 0u) << cls->GetName();
        EXPECT_EQ(Has(s->pixelShaderLabel, "OVERLAY"), ClassName(cls) == ClassName(lit)) << s->pixelShaderLabel;
        EXPECT_EQ(Has(s->vertexShaderLabel, "TREE"), ClassName(cls) == ClassName(tree)) << s->vertexShaderLabel;
    }
}

TEST_F(VertexLitTest, LightPassBySourceType)
{
    Material* m = New(lit);
    m->SetColor(MatGeneric::MV_COLOR, FColor{0.5f, 1.0f, 1.0f, 1.0f});
    m->SetFlags(MF_SHADOWRECEIVER);
    lit->OnMaterialFinalize(m);
    Texture* projected = system->GetTexture(MV_WHITE_TEXTURE);
    struct Case {
        uint type;
        float cone;
        bool cookie;
        bool shadowed;
        const char* ltype; // the LTYPE macro
        float c12x, c12y;
    } cases[] = {
        {3, 0.5f, false, false, "LTYPE=1", 2.0f, -1.0f},
        {3, 1.0f, false, true, "LTYPE=1", 0.0f, 0.0f}, // no width: zeros, never an infinity
        {4, 0.0f, true, false, "LTYPE=2", 9.0f, 9.0f},
        {2, 0.0f, false, false, "LTYPE=0", 9.0f, 9.0f},
    };
    for (const Case& c : cases) {
        FakeLight light;
        light.params.type = c.type;
        light.params.cone = c.cone;
        light.params.radius = 10.0f;
        light.params.direction = Vector3(0, 0, -1);
        light.params.diffuse = FColor{2.0f, 2.0f, 2.0f, 1.0f};
        light.extras.projected = c.cookie ? projected : nullptr;
        light.extras.shadowed = c.shadowed;
        for (uint r = 0; r < 3; ++r)
            for (uint k = 0; k < 4; ++k)
                light.extras.projection[r][k] = float(r * 4 + k);
        const std::vector<float> marker(8, 9.0f);
        device()->SetPixelShaderConstantF(11, marker.data(), 2);
        const gfx::DrawSnapshot* s = DrawOne(lit, PASS_DIFFUSESPECULAR, m, &light);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[2], 1.0f, 2.0f, 2.0f, 1.0f);
        ExpectRow(s->psFloat[12], c.c12x, c.c12y, c.type == 3 ? 0.0f : 9.0f, c.type == 3 ? 0.0f : 9.0f);
        if (c.type == 3)
            ExpectRow(s->psFloat[11], 0, 0, -1, 0);
        EXPECT_TRUE(Has(s->pixelShaderLabel, c.ltype) && Has(s->vertexShaderLabel, c.ltype))
            << s->pixelShaderLabel << " " << s->vertexShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "CLUP"), c.cookie) << s->pixelShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "SHADOW"), c.shadowed) << s->pixelShaderLabel;
        if (c.cookie) {
            EXPECT_EQ(s->textures[4], TextureId(projected));
            ExpectRow(s->psFloat[13], 0, 1, 2, 3);
            ExpectRow(s->psFloat[15], 8, 9, 10, 11);
        }
    }
}

TEST_F(VertexLitTest, EnvironmentPassReflectionAndFresnel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float reflection;
        float fresnel;
        float k;
    } cases[] = {{0.5f, 0.0f, 0.5f}, {-1.0f, 0.0f, 1.0f}, {nan, 0.25f, 1.0f}};
    for (const Case& c : cases) {
        Material* m = New(lit);
        SetTextureName(m, MatGeneric::MV_NORMAL_MAP, "textures/wall_n");
        SetTextureName(m, MatGeneric::MV_ENVIRONMENT_MAP, "textures/sky");
        m->SetScalar(MatGeneric::MV_REFLECTION, c.reflection);
        m->SetScalar(MatGeneric::MV_FRESNEL, c.fresnel);
        m->SetColor(MatGeneric::MV_REFLECTION_TINT, FColor{0.5f, 1.0f, 2.0f, 1.0f});
        lit->OnMaterialFinalize(m);
        const std::vector<float> marker(4, 9.0f);
        device()->SetPixelShaderConstantF(10, marker.data(), 1);
        const gfx::DrawSnapshot* s = DrawOne(lit, PASS_ENVIRONMENT, m);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[7], 0.5f * c.k, c.k, 2.0f * c.k, c.k);
        if (c.fresnel > 0)
            ExpectRow(s->psFloat[10], c.fresnel, c.fresnel, c.fresnel, c.fresnel);
        else
            ExpectRow(s->psFloat[10], 9, 9, 9, 9);
        EXPECT_EQ(Has(s->pixelShaderLabel, "FRESNEL"), c.fresnel > 0) << s->pixelShaderLabel;
    }
}

TEST_F(VertexLitTest, DepthAndShadowPassesByAlphaTest)
{
    struct Case {
        PassType pass;
        bool alphaTested;
        uint format;
        bool linear;
    } cases[] = {
        {PASS_DEPTH, false, 0, true},       {PASS_DEPTH, true, MatVertexLitPerpixDX9::FORMAT_TC2, true},
        {PASS_SHADOW, true, 0, false},      {PASS_SHADOWOMNI, true, 0, false},
        {PASS_SHADOWOMNI, false, 0, false},
    };
    std::vector<uint> declarations;
    for (const Case& c : cases) {
        Material* m = New(lit, c.format);
        if (c.alphaTested)
            m->SetInteger(MatGeneric::MV_ALPHA_TEST, 128);
        lit->OnMaterialFinalize(m);
        FakeLight light;
        light.params.position = Vector3(1, 2, 3);
        light.params.radius = 4.0f;
        const gfx::DrawSnapshot* s = DrawOne(lit, c.pass, m, &light);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->vertexShader, 0u);
        EXPECT_NE(s->pixelShader, 0u);
        EXPECT_EQ(Has(s->pixelShaderLabel, "ALPHATEST"), c.alphaTested) << s->pixelShaderLabel;
        if (c.pass != PASS_SHADOWOMNI) {
            EXPECT_EQ(Has(s->pixelShaderLabel, "LINEAR"), c.linear) << s->pixelShaderLabel;
            EXPECT_EQ(Has(s->vertexShaderLabel, "TC2"), c.format != 0) << s->vertexShaderLabel;
        } else {
            ExpectRow(s->vsFloat[11], 1, 2, 3, 0.25f);
        }
        if (c.alphaTested) {
            EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
        }
        declarations.push_back(s->declaration);
    }
    // Position only without the test; with UVs (one or two sets) with it.
    EXPECT_NE(declarations[0], declarations[1]);
    EXPECT_NE(declarations[1], declarations[2]);
    EXPECT_EQ(declarations[0], declarations[4]);
}

TEST_F(VertexLitTest, InstancedDrawingInChunks)
{
    Material* m = New(lit);
    lit->OnMaterialFinalize(m);
    struct Case {
        uint count;
        std::vector<uint> chunks;
    } cases[] = {{120, {54, 54, 12}}, {55, {54, 1}}, {54, {54}}, {0, {}}};
    std::vector<DrawnObject*> contexts;
    for (FakeObject& o : objects)
        contexts.push_back(&o);
    for (const Case& c : cases) {
        device()->ClearRecords();
        lit->OnSet(host, PASS_AMBIENT);
        lit->BeginInstanced(host, PASS_AMBIENT, contexts[0], m, &mesh, nullptr);
        lit->RenderInstances(host, PASS_AMBIENT, &mesh, contexts.data(), c.count);
        const auto shots = device()->GetSnapshots();
        ASSERT_EQ(shots.size(), c.chunks.size()) << c.count;
        uint first = 0;
        for (size_t k = 0; k < shots.size(); ++k) {
            const gfx::DrawSnapshot* s = shots[k];
            EXPECT_EQ(s->call, gfx::Call::DrawIndexedPrimitive);
            EXPECT_EQ(s->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | c.chunks[k]);
            EXPECT_EQ(s->streams[1].frequency, gfx::STREAMSOURCE_INSTANCEDATA | 1u);
            // The first and last object of the chunk at their registers.
            const uint last = c.chunks[k] - 1;
            ExpectRow(s->vsFloat[32], float(first * 100), float(first * 100 + 1), float(first * 100 + 2),
                      float(first * 100 + 3));
            ExpectRow(s->vsFloat[32 + 4 * last + 3], float(first + last), 0.5f, 0.25f, 1.0f);
            first += c.chunks[k];
        }
        EXPECT_EQ(device()->PeekStream(0).frequency, 1u);
        EXPECT_EQ(device()->PeekStream(1).frequency, 1u);
        EXPECT_EQ(device()->CountFlags(gfx::Flag::ConstantRange), 0u);
    }
}

// Instancing needs indices: a mesh without them draws object by object,
// plainly, with both streams at frequency 1; object values that are no
// finite number reach the registers as 0.
TEST_F(VertexLitTest, MeshWithoutIndicesDrawsObjectByObject)
{
    mesh.indexBuffer = nullptr;
    mesh.primitiveCount = 16; // 48 of the 64 vertices
    objects[1].rows[0][2] = std::numeric_limits<float>::quiet_NaN();
    objects[1].info.w = std::numeric_limits<float>::infinity();
    DrawnObject* contexts[3] = {&objects[0], &objects[1], &objects[2]};
    struct Case {
        MaterialClass* cls;
        bool info; // the instance information reaches VS c35
    } cases[] = {{lit, true}, {tree, true}, {doubleSide, true}, {fresnel, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->GetName());
        Material* m = New(c.cls);
        c.cls->OnMaterialFinalize(m);
        device()->ClearRecords();
        c.cls->OnSet(host, PASS_AMBIENT);
        c.cls->BeginInstanced(host, PASS_AMBIENT, contexts[0], m, &mesh, nullptr);
        c.cls->RenderInstances(host, PASS_AMBIENT, &mesh, contexts, 3);
        const auto batch = device()->GetSnapshots();
        for (const auto& f : device()->GetFlags())
            ADD_FAILURE() << f.text;
        ASSERT_EQ(batch.size(), 3u);
        for (uint k = 0; k < 3; ++k) {
            const gfx::DrawSnapshot* s = batch[k];
            EXPECT_EQ(s->call, gfx::Call::DrawPrimitive) << k;
            EXPECT_EQ(s->streams[0].frequency, 1u) << k;
            EXPECT_EQ(s->streams[1].frequency, 1u) << k;
            const float z = k == 1 ? 0.0f : float(k * 100 + 2);
            ExpectRow(s->vsFloat[32], float(k * 100), float(k * 100 + 1), z, float(k * 100 + 3));
            if (c.info)
                ExpectRow(s->vsFloat[35], float(k), 0.5f, 0.25f, k == 1 ? 0.0f : 1.0f);
            else
                ExpectRow(s->vsFloat[35], 0, 0, 0, 0);
        }

        const gfx::DrawSnapshot* single = DrawOne(c.cls, PASS_AMBIENT, m, nullptr, &objects[1]);
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->call, gfx::Call::DrawPrimitive);
        EXPECT_EQ(single->streams[0].frequency, 1u);
        EXPECT_EQ(single->streams[1].frequency, 1u);
        ExpectRow(single->vsFloat[32], 100.0f, 101.0f, 0.0f, 103.0f);
        EXPECT_EQ(device()->PeekStream(0).frequency, 1u);
        EXPECT_EQ(device()->PeekStream(1).frequency, 1u);
    }
}

TEST_F(VertexLitTest, FlatFormDrawsDepthAndAmbientOnlyOncePerObject)
{
    Material* m = New(flat);
    m->SetScalar(MatGeneric::MV_SPECULAR, 1.0f);
    flat->OnMaterialFinalize(m);
    const gfx::DrawSnapshot* s = DrawOne(flat, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->vertexShaderLabel, "NOTANGENT")) << s->vertexShaderLabel;
    ExpectRow(s->psFloat[5], 2.0f, 2.0f, 2.0f, 32.0f);
    ExpectRow(s->vsFloat[13], 1, 1, 1, 0); // no "vcmod scale": 1
    ExpectRow(s->vsFloat[34], 20, 21, 22, 23);
    EXPECT_EQ(s->streams[0].frequency, 1u);
    EXPECT_EQ(s->streams[1].buffer, 0u);

    s = DrawOne(flat, PASS_DEPTH, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "LINEAR")) << s->pixelShaderLabel;

    // A light pass binds no shaders of its own.
    device()->SetVertexShader(nullptr);
    device()->SetPixelShader(nullptr);
    s = DrawOne(flat, PASS_DIFFUSESPECULAR, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vertexShader, 0u);

    // Batched objects still draw one by one with their own rows.
    std::vector<DrawnObject*> contexts = {&objects[1], &objects[2], &objects[3]};
    device()->ClearRecords();
    flat->OnSet(host, PASS_AMBIENT);
    flat->BeginInstanced(host, PASS_AMBIENT, contexts[0], m, &mesh, nullptr);
    flat->RenderInstances(host, PASS_AMBIENT, &mesh, contexts.data(), 3);
    const auto shots = device()->GetSnapshots();
    ASSERT_EQ(shots.size(), 3u);
    for (uint i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(shots[i]->vsFloat[32][0], float((i + 1) * 100));
}

} // namespace
