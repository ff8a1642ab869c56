// "OceanMat" over the special classes' headless renderer: the class
// registered, a finished material maker and a settings document whose
// "render" element the tests fill.
#pragma once
#include <memory>

#include "files/qlr_xml.h"
#include "materials/qlr_oceanmat.h"
#include "class_fixture.h"

namespace ocean_fixture {

using namespace class_fixture;

class OceanTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        ASSERT_EQ(RegisterEngineMaterialClass(system, "OceanMat"), ClassRegistration::Registered);
        ocean = dynamic_cast<OceanMat*>(Class("OceanMat"));
        ASSERT_NE(ocean, nullptr);
    }
    // A finished ocean material with these float values set.
    Material* Finalized(const std::vector<std::pair<uint, float>>& values = {})
    {
        Material* m = New("OceanMat");
        for (const auto& v : values)
            m->SetScalar(v.first, v.second);
        ocean->OnMaterialFinalize(m);
        return m;
    }
    // A "config" element whose "render" element has "oceandetail" (none
    // for a null text).
    TiXmlElement* Settings(const char* detail)
    {
        config = std::make_unique<TiXmlElement>("config");
        if (detail) {
            auto* render = new TiXmlElement("render");
            render->SetAttribute("oceandetail", detail);
            config->LinkEndChild(render);
        }
        return config.get();
    }
    const char* Detail() const
    {
        const TiXmlElement* render = config->FirstChildElement("render");
        return render ? render->Attribute("oceandetail", static_cast<const char*>(nullptr)).cstr() : nullptr;
    }

    OceanMat* ocean = nullptr;
    std::unique_ptr<TiXmlElement> config;
};

} // namespace ocean_fixture
