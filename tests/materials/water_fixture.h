// The special-class fixture with the water classes registered, the sea,
// sun and sky answers of a fake world, and a stand-in for the sea's own
// class that declares the variables the water classes read of it.
#pragma once
#include "files/qlr_xml.h"
#include "special_fixture.h"

namespace water_fixture {

using namespace special_fixture;

// The sea's variables as the decal and underwater classes look them up.
class SeaClass : public MaterialClass {
public:
    explicit SeaClass(MaterialSystem* system) : MaterialClass(system)
    {
        for (const char* name : {"OceanWave2Scale", "OceanPatchSize", "FoamTexScale", "detailmapres",
                                 "OceanHeightCorrection", "OceanChoppyParam", "OceanHeightOffs", "userheight",
                                 "smallbumpspeed", "GlobalLight", "TerrainDepth", "uw_meter", "uw_luminance",
                                 "DeepTexScale", "DeepNoiseRatio"})
            AddVarDef(MaterialVarDef(DVT_FLOAT, name, "1", "slider", nullptr, ""));
        for (const char* name : {"ColorFoam", "colorcoast", "colordeep"})
            AddVarDef(MaterialVarDef(DVT_COLOR, name, "1 1 1 1", "color", nullptr, ""));
        for (const char* name : {"FoamTexture", "causticmap", "DeepTexture", "detailmap"})
            AddVarDef(MaterialVarDef(DVT_TEXTURE, name, "", "texture", nullptr, ""));
    }
    const char* GetName() const override { return "TestSea"; }
};

// What the fake world answers about its sea, sun and sky.
struct Water {
    bool hasWorld = true;
    MaterialSea sea;
    double updateTime = 0.0;
    MaterialSun sun;
    bool skyDome = false;
    FColor skyColor{0, 0, 0, 0};
    AAB box{Vector3(0, 0, 0), Vector3(100, 200, 10)};
    uint reflections = 0;
    Texture* reflectionTarget = nullptr;
    float targetWidth = 800.0f, targetHeight = 600.0f;
};
inline Water g_Water;

class WaterClassTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        for (const char* row : {"OceanMatUnderwater", "OceanMatDecal"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        ASSERT_TRUE(AddOrDeleteMaterialClass(system, new SeaClass(system)));
        g_Water = Water();
        MaterialWaterHooks hooks;
        hooks.sea = [](const Pipeline*, MaterialSea* out) {
            *out = g_Water.sea;
            return g_Water.hasWorld;
        };
        hooks.sun = [](const Pipeline*, MaterialSun* out) {
            *out = g_Water.sun;
            return g_Water.hasWorld;
        };
        hooks.skyDomeColor = [](const Pipeline*, FColor* out) {
            *out = g_Water.skyColor;
            return g_Water.skyDome;
        };
        hooks.worldBox = [](const Pipeline*, AAB* out) {
            *out = g_Water.box;
            return g_Water.hasWorld;
        };
        hooks.reflections = [](const Pipeline*) { return g_Water.reflections; };
        hooks.reflectionTarget = [](const Pipeline*) { return g_Water.reflectionTarget; };
        SetMaterialWaterHooks(hooks);
        // The world's clock and the target come through the mesh hooks.
        MaterialMeshHooks mesh = GetMaterialMeshHooks();
        mesh.elapsedTime = [](const Pipeline*) { return g_Water.updateTime; };
        mesh.targetSize = [](const Pipeline*, float* w, float* h) {
            *w = g_Water.targetWidth;
            *h = g_Water.targetHeight;
            return true;
        };
        SetMaterialMeshHooks(mesh);
    }
    void TearDown() override
    {
        SetMaterialWaterHooks(MaterialWaterHooks());
        SpecialClassTest::TearDown();
    }
    // A finalised material of the sea's stand-in class with these values.
    Material* Sea(const std::vector<std::pair<const char*, float>>& values = {})
    {
        Material* m = New("TestSea");
        MaterialClass* cls = Class("TestSea");
        for (uint i = 0; i < cls->GetNumVariables(); ++i)
            m->SetDefaultValue(i);
        for (const auto& v : values)
            m->SetScalar(cls->GetVariableIndex(CStr(v.first)), v.second);
        return m;
    }
    void SetSeaColor(Material* sea, const char* name, const FColor& c)
    {
        sea->SetColor(Class("TestSea")->GetVariableIndex(CStr(name)), c);
    }
    // Applies a settings document with that "render" element to a class.
    bool ApplySettings(MaterialClass* cls, const char* render)
    {
        document.Clear();
        std::string text = "<config>";
        if (render)
            text += std::string("<render ") + render + "/>";
        text += "</config>";
        document.Parse(text.c_str());
        return cls->OnChangeSettings(document.RootElement());
    }
    std::string RenderAttribute(const char* name)
    {
        TiXmlElement* render = document.RootElement()->FirstChildElement("render");
        const CStr value = render ? render->Attribute(name, static_cast<const char*>(nullptr)) : CStr();
        return value.cstr() ? value.cstr() : "(none)";
    }

    TiXmlDocument document;
};

} // namespace water_fixture
