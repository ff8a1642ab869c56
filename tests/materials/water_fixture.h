// The special-class fixture with the water classes registered, a world
// with a sea, a sun and a box, and a stand-in for the sea's own class that
// declares the variables the water classes read of it.
#pragma once
#include "files/qlr_xml.h"
#include "class_fixture.h"

namespace water_fixture {

using namespace class_fixture;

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

class WaterClassTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        for (const char* row : {"OceanMatUnderwater", "OceanMatDecal"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        ASSERT_TRUE(AddOrDeleteMaterialClass(system, new SeaClass(system)));
        // The world has a sea, a sun and a box; its clock and target as
        // the tests set them.
        world.sea = MaterialSea();
        world.sun = MaterialSun();
        world.worldBox = AAB{Vector3(0, 0, 0), Vector3(100, 200, 10)};
        world.target = Vector2(800.0f, 600.0f);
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
