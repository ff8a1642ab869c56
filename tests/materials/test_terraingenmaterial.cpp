// The terrain material class over the repository's shaders: its special
// materials and shaders, the "terraindetail" setting, what a finished
// layer material gets, and what the device saw for each kind of terrain
// mesh in each pass, with the terrain a fake record source.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "class_fixture.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_terraingenmaterial.h"
#include "math/qlr_random.h"
#include "script/qlr_scriptvariable.h"

namespace {

using namespace class_fixture;

// A terrain of 2 x 2 tiles of 2 x 2 blocks as the class reads it.
struct FakeTerrain : TerrainDrawSource {
    void GetDrawRecord(TerrainDrawRecord* out) const override { *out = record; }
    void CheckTextureDetail(uint detail) override { details.push_back(detail); }
    bool GetDrawTile(uint tile, TerrainDrawTile* out) const override
    {
        ++tileReads;
        *out = tile < 4 ? tiles[tile] : TerrainDrawTile();
        return tile < 4;
    }
    bool GetDrawBlock(uint index, TerrainDrawBlock* out) const override
    {
        *out = index < 16 ? blocks[index] : TerrainDrawBlock();
        return index < 16;
    }
    uint GetDrawOverlays(TerrainDrawOverlay* out, uint max) const override
    {
        uint n = 0;
        for (const TerrainDrawOverlay& o : overlays)
            if (n < max)
                out[n++] = o;
        return n;
    }

    TerrainDrawRecord record;
    TerrainDrawTile tiles[4];
    TerrainDrawBlock blocks[16];
    std::vector<TerrainDrawOverlay> overlays;
    std::vector<uint> details;
    mutable uint tileReads = 0;
};

class TerrainClassTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SetRandomState(1);
        SpecialClassTest::SetUp();
        ASSERT_EQ(RegisterEngineMaterialClass(system, "TerrainGenMaterial"), ClassRegistration::Registered);
        terrainClass = dynamic_cast<TerrainGenMaterial*>(Class("TerrainMaterial"));
        ASSERT_NE(terrainClass, nullptr);
        fixtureSink = SetLogSeamSink(
            [](int level, const char* text, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(level) + ":" + text);
            },
            &lines, &fixtureUser);
        for (uint i = 0; i < 4; ++i)
            tileTextures[i] = system->GetColorTexture(FColor{0.1f * float(i + 1), 0.0f, 0.0f, 1.0f}, 0);
        TerrainDrawRecord& r = terrain.record;
        r.heightTexture = tileTextures[0];
        r.vertexBuffer = vb;
        r.shortPositions = true;
        r.unitScale = 2.0f;
        r.heightScale = 0.5f;
        r.translation = Vector3(100.0f, 200.0f, -32768.0f);
        r.blocksPerTile = 2;
        r.tilesX = 2;
        r.minDetailDistance = 100.0f;
        r.maxDetailDistance = 300.0f;
        r.normalMapUV = Vector4(1, 2, 3, 4);
        r.superTextureUV = Vector4(5, 6, 7, 8);
        r.hasLayerTextures = true;
        for (uint t = 0; t < 4; ++t)
            terrain.tiles[t] = TerrainDrawTile{tileTextures[t], tileTextures[(t + 1) % 4], tileTextures[(t + 2) % 4]};
        world.drawnTerrain = &terrain;
        world.itemMeshes = true;
        device()->SetCallLogCapacity(4096);
        item.user = &desc;
    }
    void TearDown() override
    {
        SetLogSeamSink(fixtureSink, fixtureUser);
        SpecialClassTest::TearDown();
    }
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
    // A layer material of the class with float values by name, finalised.
    Material* Layer(const std::vector<Value>& values = {}) { return Finalized(terrainClass, values); }
    // One terrain mesh with this descriptor word.
    const gfx::DrawSnapshot* DrawMesh(PassType pass, Material* m, uint word, void* light = nullptr)
    {
        desc = word;
        return DrawOne(terrainClass, pass, m, light);
    }
    static Vector4 Reg(const float (&row)[4]) { return Vector4(row[0], row[1], row[2], row[3]); }
    void ApplySettings(const char* text)
    {
        document.Clear();
        document.Parse(text);
        terrainClass->OnChangeSettings(document.RootElement());
    }
    std::string RenderAttribute()
    {
        TiXmlElement* render = document.RootElement()->FirstChildElement("render");
        const CStr value = render ? render->Attribute("terraindetail", static_cast<const char*>(nullptr)) : CStr();
        return value.cstr() ? value.cstr() : "(none)";
    }
    // The calls that set pixel-shader constants from register 10.
    std::vector<gfx::CallRecord> PixelConstantCallsFrom(uint start)
    {
        std::vector<gfx::CallRecord> calls;
        for (const gfx::CallRecord& c : device()->GetCallLog())
            if (c.call == gfx::Call::SetPixelShaderConstantF && c.args[0] == start)
                calls.push_back(c);
        return calls;
    }

    TerrainGenMaterial* terrainClass = nullptr;
    TiXmlDocument document;
    FakeTerrain terrain;
    Texture* tileTextures[4] = {};
    uint desc = 0;
    std::vector<std::string> lines;
    LogSeamSink fixtureSink = nullptr;
    void* fixtureUser = nullptr;
};

TEST_F(TerrainClassTest, InitMakesTheSpecialMaterialsShadersAndDeclarations)
{
    struct Row {
        Material* material;
        const char* name;
        int layers;
    };
    const Row rows[] = {
        {terrainClass->GetSuperTextureMaterial(), "__TerrainSuperTextureMaterial", -1},
        {terrainClass->GetDebugMaterial(), "__TerrainDebugTextureMaterial", -1},
        {terrainClass->GetDetailMaterial(0), "__TerrainDetailMaterial0", 0},
        {terrainClass->GetDetailMaterial(2), "__TerrainDetailMaterial2", 2},
        {terrainClass->GetDetailMaterial(4), "__TerrainDetailMaterial4", 4},
        {terrainClass->GetDefaultMaterial(), "terrain/default_material", -1},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.material, nullptr) << row.name;
        EXPECT_STREQ(row.material->GetName(), row.name);
        EXPECT_EQ(ClassName(row.material->GetMaterialClass()), ClassName(terrainClass)) << row.name;
        EXPECT_EQ(row.material->GetInteger(TerrainGenMaterial::MV_LAYERS), row.layers) << row.name;
        EXPECT_TRUE(row.material->IsFlagSet(TerrainGenMaterial::FLAGS_TERRAIN)) << row.name;
        EXPECT_EQ(row.material->IsFlagSet(TerrainGenMaterial::FLAG_SUPERTEXTURE),
                  MaterialKey(row.material) == MaterialKey(terrainClass->GetSuperTextureMaterial()))
            << row.name;
    }
    EXPECT_EQ(terrainClass->GetDetailMaterial(5), nullptr);
    Material* def = terrainClass->GetDefaultMaterial();
    EXPECT_FLOAT_EQ(def->GetScalar(TerrainGenMaterial::MV_TEX_SCALE_U), 640.0f);
    EXPECT_FLOAT_EQ(def->GetScalar(TerrainGenMaterial::MV_TEX_SCALE_V), 640.0f);
    const MaterialVarTexture* diffuse = def->GetTexture(TerrainGenMaterial::MV_DIFFUSE_MAP);
    ASSERT_TRUE(diffuse && diffuse->count);
    EXPECT_STREQ(diffuse->Entry(0)->name, "textures/default");
    // None of the special materials lacks a diffuse map in the log.
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("Diffuse texture is not defined"), std::string::npos) << l;
    // A second class finds the materials there and takes them unchanged.
    EXPECT_EQ(terrainClass->GetRenderSettingLevel(), 1u);
    EXPECT_NE(terrainClass->GetTerrainShadowVS(), nullptr);
    EXPECT_NE(terrainClass->GetTerrainShadowPS(), nullptr);
    EXPECT_NE(terrainClass->GetTerrainShadowPSBlur(), nullptr);
    EXPECT_NE(terrainClass->GetTerrainShadowVD(), 0u);
    EXPECT_NE(terrainClass->GetDeclaration(true), 0u);
    EXPECT_NE(terrainClass->GetDeclaration(false), terrainClass->GetDeclaration(true));
    EXPECT_TRUE(terrainClass->IsAbstract());
    EXPECT_TRUE(terrainClass->HasType(CStr("TerrainMaterial")));
    EXPECT_FALSE(terrainClass->HasType(CStr("terrainmaterial")));
    MaterialDescription described;
    EXPECT_FALSE(terrainClass->IsCompatible(described));
    described.className = "";
    EXPECT_FALSE(terrainClass->IsCompatible(described));
    described.className = "TerrainMaterial";
    EXPECT_TRUE(terrainClass->IsCompatible(described));
}

TEST_F(TerrainClassTest, TerrainDetailIsReadCheckedLimitedAndWrittenBack)
{
    struct Case {
        const char* given; // null: no attribute
        uint level;
        const char* written;
    };
    const Case cases[] = {
        {"7", 3, "3"},      {"-2", 0, "0"},     {nullptr, 1, "1"}, {"2", 2, "2"},
        {"0", 0, "0"},      {" 3 ", 3, " 3 "}, {"abc", 0, "abc"}, {"99999999999999999999999", 3, "3"},
        {"-99999999999999999999999", 0, "0"},
    };
    for (const Case& c : cases) {
        document.Clear();
        document.Parse(c.given ? (std::string("<config><render terraindetail=\"") + c.given + "\"/></config>").c_str()
                               : "<config/>");
        EXPECT_TRUE(terrainClass->OnChangeSettings(document.RootElement()));
        EXPECT_EQ(terrainClass->GetRenderSettingLevel(), c.level) << (c.given ? c.given : "(none)");
        EXPECT_EQ(RenderAttribute(), c.written) << (c.given ? c.given : "(none)");
    }
    // The detail shaders follow the level: a block drawn at level 3 uses
    // the OPT3 variant.
    ApplySettings("<config><render terraindetail=\"3\"/></config>");
    const gfx::DrawSnapshot* s =
        DrawMesh(PASS_AMBIENT, terrainClass->GetDetailMaterial(2), TerrainDetailRenderDesc::Make(3, false, 5, 1).word);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "OPT3")) << s->pixelShaderLabel;
    EXPECT_TRUE(Has(s->pixelShaderLabel, "LAYERS=2")) << s->pixelShaderLabel;
}

TEST_F(TerrainClassTest, FinalizedLayerMaterialsGetTheirDefaultsFlagsAndExponent)
{
    struct Case {
        std::vector<Value> values;
        float exponent;
        bool specular;
        float parallax;
        int projection;
    };
    const Case cases[] = {
        {{{"specularpower", 0.5}}, 31.0f, true, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
        {{{"specularpower", 1.0}}, 400.0f, true, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
        {{{"specularpower", 0.0}}, 2.0f, true, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
        {{{"specularpower", 1.0 / 3.0}}, 12.0f, true, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
        {{{"specularpower", 7.0}}, 400.0f, true, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
        {{}, 2.0f, false, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
        {{{"parallaxscale", 0.05}}, 2.0f, false, 0.05f, TerrainGenMaterial::PROJECTION_BASIC},
        {{{"parallaxscale", 0.000001}}, 2.0f, false, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
        {{{"parallaxscale", 0.05}, {"projection", -12}}, 2.0f, false, 0.0f, TerrainGenMaterial::PROJECTION_VERTICAL},
        {{{"parallaxscale", 0.05}, {"projection", -13}}, 2.0f, false, 0.0f, TerrainGenMaterial::PROJECTION_BASIC},
    };
    for (const Case& c : cases) {
        lines.clear();
        Material* m = Layer(c.values);
        const std::string label = c.values.empty() ? "(none)" : c.values[0].name;
        EXPECT_NEAR(m->GetScalar(TerrainGenMaterial::MV_SPECULAR_EXP), c.exponent, 1e-3f) << label;
        EXPECT_EQ(m->IsFlagSet(TerrainGenMaterial::FLAG_SPECULAR), c.specular) << label;
        EXPECT_FLOAT_EQ(m->GetScalar(TerrainGenMaterial::MV_PARALLAX_SCALE), c.parallax) << label;
        EXPECT_EQ(m->GetInteger(TerrainGenMaterial::MV_TEX_PROJECTION), c.projection) << label;
        const bool disabled = c.values.size() == 2;
        EXPECT_EQ(Logged("0:TerrainMaterial materials/test : vertical material defined with parallax, disabling "
                         "parallax effect"),
                  disabled)
            << label;
        EXPECT_TRUE(Logged("0:TerrainMaterial materials/test : Diffuse texture is not defined")) << label;
    }
    // Defaults of a bare layer, its flags and its debug colour.
    Material* bare = Layer();
    EXPECT_FLOAT_EQ(bare->GetScalar(TerrainGenMaterial::MV_SPECULAR_POWER), 0.0f);
    EXPECT_FLOAT_EQ(bare->GetScalar(TerrainGenMaterial::MV_SPECULAR_SCALE), 1.0f);
    EXPECT_FLOAT_EQ(bare->GetScalar(TerrainGenMaterial::MV_SPECULAR_BIAS), 0.0f);
    EXPECT_FLOAT_EQ(bare->GetScalar(TerrainGenMaterial::MV_TEX_SCALE_U), 320.0f);
    EXPECT_FLOAT_EQ(bare->GetScalar(TerrainGenMaterial::MV_TEX_SCALE_V), 320.0f);
    EXPECT_FLOAT_EQ(bare->GetScalar(TerrainGenMaterial::MV_SHADOW_POWER), 0.8f);
    EXPECT_FLOAT_EQ(bare->GetScalar(TerrainGenMaterial::MV_ED_SCALE_NT), 320.0f);
    EXPECT_TRUE(bare->GetBoolean(TerrainGenMaterial::MV_ED_GEN_SUPERTEXTURE));
    EXPECT_FLOAT_EQ(bare->GetColor(TerrainGenMaterial::MV_DEBUG_COLOR).a, 1.0f);
    EXPECT_TRUE(bare->IsFlagSet(TerrainGenMaterial::FLAGS_TERRAIN));
    EXPECT_FALSE(bare->IsFlagSet(TerrainGenMaterial::FLAG_SUPERTEXTURE));
    EXPECT_EQ(bare->GetPassMask() & 0xEu, 0u);
    const MaterialVarTexture* diffuse = bare->GetTexture(TerrainGenMaterial::MV_DIFFUSE_MAP);
    ASSERT_TRUE(diffuse && diffuse->count);
    EXPECT_STREQ(diffuse->Entry(0)->name, "textures/default");
    // A scale of 0 would divide the layer mapping by zero: it takes 320.
    Material* flat = Layer({{"scaleu", 0.0}});
    EXPECT_FLOAT_EQ(flat->GetScalar(TerrainGenMaterial::MV_TEX_SCALE_U), 320.0f);
}

TEST_F(TerrainClassTest, PlantMaterialMustBeAGrassMaterial)
{
    Material* notGrass = system->GetMaterial(CStr("plants/rock"));
    ASSERT_TRUE(notGrass->SetMaterialClass(terrainClass));
    Material* m = New(terrainClass);
    m->SetString(TerrainGenMaterial::MV_GRASS_MAT, CStr("plants/rock"));
    const int refs = notGrass->RefCount();
    terrainClass->OnMaterialFinalize(m);
    EXPECT_TRUE(Logged("0:The material plants/rock is not grass material !!!"));
    const char* cleared = m->GetString(TerrainGenMaterial::MV_GRASS_MAT);
    EXPECT_TRUE(!cleared || !cleared[0]) << cleared;
    EXPECT_EQ(notGrass->RefCount(), refs);
    // A name no material has is kept.
    Material* unknown = New(terrainClass);
    unknown->SetString(TerrainGenMaterial::MV_GRASS_MAT, CStr("plants/none"));
    terrainClass->OnMaterialFinalize(unknown);
    EXPECT_STREQ(unknown->GetString(TerrainGenMaterial::MV_GRASS_MAT), "plants/none");
}

TEST_F(TerrainClassTest, ModelSetsTheTerrainsGlobalsStreamAndDeclaration)
{
    world.textureDetail = 2;
    system->SetVector(MV_EYE_POS, Vector4(0, 0, 0, 1));
    const gfx::DrawSnapshot* s = DrawMesh(PASS_AMBIENT, terrainClass->GetSuperTextureMaterial(),
                                          TerrainDetailRenderDesc::Make(1, true, 0, 3).word);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(terrain.details, std::vector<uint>{2});
    ExpectRow(Reg(s->vsFloat[53]), -1.0f / 200.0f, 300.0f / 200.0f, 0.0f, 1.0f);
    ExpectRow(Reg(s->vsFloat[52]), 100.0f, 200.0f, 0.0f, 1.0f);
    ExpectRow(Reg(s->vsFloat[51]), 2.0f, 2.0f, 0.5f, 0.0f);
    ExpectRow(Reg(s->psFloat[8]), 0.5f, 0.5f, 50.0f, 100.0f);
    const float w = float(tileTextures[0]->GetWidth()), h = float(tileTextures[0]->GetHeight());
    ExpectRow(Reg(s->vsFloat[50]), 1.0f / w, 1.0f / h, 0.5f / w, 0.5f / h);
    EXPECT_EQ(s->textures[gfx::PIXEL_SAMPLERS + 0], TextureId(tileTextures[0]));
    EXPECT_EQ(s->streams[0].buffer, vb->GetD3DBuffer()->GetId());
    EXPECT_EQ(s->streams[0].stride, 4u);
    // Whole tile 3 (column 1, row 1) of 2 x 32 quads a side.
    ExpectRow(Reg(s->vsFloat[56]), 64.0f, 64.0f, 0.0f, 0.0f);
    // Its textures: normal map and supertexture, no layer texture.
    EXPECT_EQ(s->textures[0], TextureId(tileTextures[3]));
    EXPECT_EQ(s->textures[1], TextureId(tileTextures[0]));
    ExpectRow(Reg(s->vsFloat[54]), 1, 2, 3, 4);
    ExpectRow(Reg(s->vsFloat[55]), 5, 6, 7, 8);
    EXPECT_EQ(terrainClass->GetCurrentTile(), 3u);
    EXPECT_EQ(s->pixelShaderLabel.find("ps_terrain_super"), 0u) << s->pixelShaderLabel;
    EXPECT_EQ(s->vertexShaderLabel.find("vs_terrain_super"), 0u) << s->vertexShaderLabel;
    // Float positions take the other declaration and a stride of 8.
    terrain.record.shortPositions = false;
    s = DrawMesh(PASS_AMBIENT, terrainClass->GetSuperTextureMaterial(),
                 TerrainDetailRenderDesc::Make(1, true, 0, 0).word);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->streams[0].stride, 8u);
    // In a depth pass the detail fade is not set and the depth shaders draw.
    s = DrawMesh(PASS_DEPTH, terrainClass->GetSuperTextureMaterial(), TerrainDetailRenderDesc::Make(1, true, 0, 0).word);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixelShaderLabel.find("ps_terrain_depth"), 0u) << s->pixelShaderLabel;
    EXPECT_TRUE(Has(s->pixelShaderLabel, "LINEAR")) << s->pixelShaderLabel;
    EXPECT_EQ(s->vertexShaderLabel.find("vs_terrain_depth"), 0u) << s->vertexShaderLabel;
    s = DrawMesh(PASS_SHADOW, terrainClass->GetSuperTextureMaterial(), TerrainDetailRenderDesc::Make(1, true, 0, 0).word);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Has(s->pixelShaderLabel, "LINEAR")) << s->pixelShaderLabel;
}

TEST_F(TerrainClassTest, BlockMeshesSetTheirTileAndLayerConstants)
{
    Material* specular = Layer({{"specularpower", 0.5}, {"specularscale", 2.0}, {"specularbias", 0.25}});
    Material* plain = Layer({{"shadowpower", 0.5}});
    Material* vertical = Layer({{"projection", -12}, {"scaleu", 4.0}, {"scalev", 8.0}});
    TerrainDrawBlock& block = terrain.blocks[5];
    block.tileCoord = Vector4(11, 12, 13, 14);
    block.tileAlpha = Vector4(21, 22, 23, 24);
    block.layers[0] = specular;
    block.layers[1] = plain;
    block.layers[2] = vertical;
    block.layerCount = 3;
    world.skySpecular = 0.5f;

    // One layer: the tile's origin, no block constants.
    const gfx::DrawSnapshot* s =
        DrawMesh(PASS_AMBIENT, terrainClass->GetDetailMaterial(0), TerrainDetailRenderDesc::Make(1, false, 5, 1).word);
    ASSERT_NE(s, nullptr);
    ExpectRow(Reg(s->vsFloat[56]), 64.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(s->textures[2], TextureId(tileTextures[3])) << "the tile's layer texture";

    // Three layers: the block's constants, and the ten layer registers in
    // one upload.
    device()->ClearRecords();
    s = DrawMesh(PASS_AMBIENT, terrainClass->GetDetailMaterial(2), TerrainDetailRenderDesc::Make(3, false, 5, 1).word);
    ASSERT_NE(s, nullptr);
    ExpectRow(Reg(s->vsFloat[56]), 11, 12, 13, 14);
    ExpectRow(Reg(s->vsFloat[57]), 21, 22, 23, 24);
    const auto calls = PixelConstantCallsFrom(10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], 10u);
    ExpectRow(Reg(s->psFloat[10]), 31.0f, 0.25f, 2.0f * 0.5f, 0.8f);
    ExpectRow(Reg(s->psFloat[11]), 2.0f, 0.0f, 0.0f, 0.5f);
    ExpectRow(Reg(s->psFloat[13]), 0, 0, 0, 0);
    // Level 1 maps a vertical layer on the vertical planes.
    EXPECT_EQ(s->psBool[7], 1);
    EXPECT_EQ(s->psBool[5], 0);
    ExpectRow(Reg(s->vsFloat[58 + 8]), 0.5f, 0.5f, 0.0f, 0.0f);
    ExpectRow(Reg(s->vsFloat[59 + 8]), 0.0f, 0.0f, 0.5f / 2.0f * -0.25f, 0.0f);
    ExpectRow(Reg(s->vsFloat[58]), 2.0f / 320.0f, 0.0f, 0.0f, 0.0f);
    ExpectRow(Reg(s->vsFloat[59]), 0.0f, -2.0f / 320.0f, 0.0f, 0.0f);
    ExpectRow(Reg(s->vsFloat[60]), 1, 0, 0, 0);
    ExpectRow(Reg(s->vsFloat[61]), 0, 1, 0, 0);
    EXPECT_TRUE(Has(s->vertexShaderLabel, "LAYERS=2")) << s->vertexShaderLabel;
    // No sky dome: the specular term is the material's scale alone.
    world.skySpecular.reset();
    s = DrawMesh(PASS_AMBIENT, terrainClass->GetDetailMaterial(2), TerrainDetailRenderDesc::Make(3, false, 5, 1).word);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->psFloat[10][2], 2.0f);
    // Level 0: the vertical layer takes the planar mapping scaled by 1.5.
    ApplySettings("<config><render terraindetail=\"0\"/></config>");
    s = DrawMesh(PASS_AMBIENT, terrainClass->GetDetailMaterial(2), TerrainDetailRenderDesc::Make(3, false, 5, 1).word);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->psBool[7], 0);
    ExpectRow(Reg(s->vsFloat[58 + 8]), 1.5f * 0.5f, 0.0f, 0.0f, 0.0f);
    ExpectRow(Reg(s->vsFloat[59 + 8]), 0.0f, 1.5f * -0.25f, 0.0f, 0.0f);
}

TEST_F(TerrainClassTest, ParallaxFollowsTheScriptSwitch)
{
    Material* m = Layer({{"parallaxscale", 0.05}});
    terrain.blocks[2].layers[0] = m;
    terrain.blocks[2].layerCount = 1;
    Variable parallax;
    for (int on : {1, 0}) {
        parallax.value.i = on;
        SetParallaxSwitch(&parallax);
        const gfx::DrawSnapshot* s =
            DrawMesh(PASS_AMBIENT, terrainClass->GetDetailMaterial(0), TerrainDetailRenderDesc::Make(1, false, 2, 0).word);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->psBool[0], on);
        EXPECT_FLOAT_EQ(s->psFloat[15][0], 0.05f * 0.75f * 1.1f);
    }
    SetParallaxSwitch(nullptr);
}

TEST_F(TerrainClassTest, LightPassSetsTheLightsConstantsAndShaders)
{
    struct Case {
        uint type;
        bool projected;
        const char* vsPrefix;
    };
    const Case cases[] = {{2, false, "vs_terrain_simplelights"}, {3, false, "vs_terrain_simplelights"},
                          {4, true, "vs_terrain_simplelights"}};
    for (const Case& c : cases) {
        FakeLight light;
        light.params.type = c.type;
        light.params.position = Vector3(1, 2, 3);
        light.params.radius = 4.0f;
        light.params.direction = Vector3(0, 0, -1);
        light.params.cone = 0.5f;
        light.params.diffuse = FColor{0.25f, 0.5f, 0.75f, 1.0f};
        if (c.projected) {
            light.extras.projected = tileTextures[2];
            for (uint r = 0; r < 3; ++r)
                for (uint k = 0; k < 4; ++k)
                    light.extras.projection[r][k] = float(r * 4 + k);
        }
        const gfx::DrawSnapshot* s = DrawMesh(PASS_DIFFUSESPECULAR, terrainClass->GetSuperTextureMaterial(),
                                              TerrainDetailRenderDesc::Make(1, false, 0, 2).word, &light);
        ASSERT_NE(s, nullptr) << c.type;
        ExpectRow(Reg(s->vsFloat[79]), 1, 2, 3, c.type == 4 ? 1.0f : 0.25f);
        ExpectRow(Reg(s->psFloat[22]), 0.25f, 0.5f, 0.75f, c.type == 3 ? -1.0f : 0.0f);
        if (c.type == 3)
            ExpectRow(Reg(s->psFloat[26]), 0, 0, -1, 2.0f);
        EXPECT_EQ(Has(s->pixelShaderLabel, "SPOTL"), c.type == 3) << s->pixelShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "PROJL"), c.projected) << s->pixelShaderLabel;
        EXPECT_TRUE(Has(s->pixelShaderLabel, "STEXTURE")) << s->pixelShaderLabel;
        EXPECT_EQ(s->vertexShaderLabel.find(c.vsPrefix), 0u) << s->vertexShaderLabel;
        if (c.projected) {
            EXPECT_EQ(s->textures[14], TextureId(tileTextures[2]));
            ExpectRow(Reg(s->vsFloat[85]), 4, 5, 6, 7);
        }
        // The supertexture in the light pass sets the tile's origin.
        ExpectRow(Reg(s->vsFloat[56]), 0.0f, 64.0f, 0.0f, 0.0f);
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHABLENDENABLE], 1u);
    }
    // A detail material uses the lit detail shaders; with the lights off
    // nothing is drawn.
    FakeLight point;
    point.params.type = 2;
    const gfx::DrawSnapshot* s = DrawMesh(PASS_DIFFUSESPECULAR, terrainClass->GetDetailMaterial(1),
                                          TerrainDetailRenderDesc::Make(2, false, 0, 0).word, &point);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixelShaderLabel.find("ps_terrain_detail"), 0u) << s->pixelShaderLabel;
    EXPECT_TRUE(Has(s->pixelShaderLabel, "LAYERS=1")) << s->pixelShaderLabel;
    EXPECT_EQ(s->vertexShaderLabel.find("vs_terrain_detail"), 0u) << s->vertexShaderLabel;
    EXPECT_TRUE(Has(s->vertexShaderLabel, "TLIGHTS")) << s->vertexShaderLabel;
    terrainClass->SetLightsOff(true);
    EXPECT_EQ(DrawMesh(PASS_DIFFUSESPECULAR, terrainClass->GetDetailMaterial(1),
                       TerrainDetailRenderDesc::Make(2, false, 0, 0).word, &point),
              nullptr);
}

TEST_F(TerrainClassTest, DebugLayerMatchesTheEnabledOverlays)
{
    Material* debug = terrainClass->GetDebugMaterial();
    // No overlay: nothing is drawn.
    DrawMesh(PASS_AMBIENT, debug, TerrainDetailRenderDesc::Make(1, false, 0, 0).word);
    EXPECT_EQ(answer, 0u);
    for (uint count : {1u, 3u, 8u}) {
        terrain.overlays.clear();
        for (uint i = 0; i < count; ++i)
            terrain.overlays.push_back(TerrainDrawOverlay{tileTextures[i % 4], 0.5f + float(i), 0.25f, i % 2 == 0});
        const gfx::DrawSnapshot* s = DrawMesh(PASS_AMBIENTDEPTH, debug, TerrainDetailRenderDesc::Make(1, true, 0, 0).word);
        ASSERT_NE(s, nullptr) << count;
        EXPECT_EQ(answer, 1u);
        const std::string macro = "DEBUG_OVERLAYS=" + std::to_string(count - 1);
        EXPECT_TRUE(Has(s->pixelShaderLabel, macro.c_str()) || (count == 1 && !Has(s->pixelShaderLabel, "DEBUG_OVERLAYS=")))
            << s->pixelShaderLabel;
        EXPECT_EQ(s->pixelShaderLabel.find("ps_terrain_debug"), 0u) << s->pixelShaderLabel;
        EXPECT_EQ(s->vertexShaderLabel.find("vs_terrain_debug"), 0u) << s->vertexShaderLabel;
        for (uint i = 0; i < count; ++i) {
            EXPECT_EQ(s->textures[i], TextureId(tileTextures[i % 4]));
            ExpectRow(Reg(s->vsFloat[79 + i]), 0.5f + float(i), 0.25f, 0.0f, 0.0f);
            EXPECT_EQ(s->samplerStates[i][gfx::SAMP_MAGFILTER], i % 2 == 0 ? 1u : 2u) << i;
        }
    }
    // Only in the colour passes.
    DrawMesh(PASS_DIFFUSESPECULAR, debug, TerrainDetailRenderDesc::Make(1, true, 0, 0).word);
    EXPECT_EQ(answer, 0u);
    DrawMesh(PASS_DEPTH, debug, TerrainDetailRenderDesc::Make(1, true, 0, 0).word);
    EXPECT_EQ(answer, 0u);
}

TEST_F(TerrainClassTest, ShadowStripIsFilledAndRefilledAfterAReset)
{
    VertexBuffer* strip = terrainClass->GetTerrainShadowVB();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(SameCounted(terrainClass->GetTerrainShadowVB(), strip));
    EXPECT_EQ(strip->GetNumVerts(), 4u);
    EXPECT_EQ(strip->GetStride(), 16u);
    const float expected[16] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
    for (int round = 0; round < 2; ++round) {
        const auto* data = static_cast<const float*>(strip->Lock(0, 4, 0));
        ASSERT_NE(data, nullptr);
        for (uint i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(data[i], expected[i]) << round << " " << i;
        std::memset(const_cast<float*>(data), 0, 64);
        strip->Unlock();
        // The device made its buffers anew: the next request refills it.
        strip->IncrementID();
        EXPECT_TRUE(SameCounted(terrainClass->GetTerrainShadowVB(), strip));
    }
}

TEST_F(TerrainClassTest, StatisticsResetEachFrame)
{
    terrainClass->GetStats()[0] = 1.5f;
    terrainClass->GetStatCounters()[0] = 7;
    char text[256];
    EXPECT_NE(std::string(terrainClass->GetStatString(text, sizeof text)).find("TColl 1.500000|TRen 0.000000|P7|"),
              std::string::npos)
        << text;
    terrainClass->BeginFrame();
    EXPECT_EQ(std::string(terrainClass->GetStatString(text, sizeof text)),
              "Lights TColl 0.000000|TRen 0.000000|P0|S0|PP0|SP0|SP0|SS0|SPP0|SSP0|DIP 0|Simple DIP 0");
}

} // namespace
