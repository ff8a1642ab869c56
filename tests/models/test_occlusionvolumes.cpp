// Occlusion volumes: the meshes of a model's finest level whose material
// says the AI cannot see through it ("ai_transparency" not 0, the
// material's own value before its class's default) become ellipsoids of the
// mesh box; flat boxes and coarser levels give none.
#include <gtest/gtest.h>

#include <algorithm>

#include "materials/qlr_materialclass.h"
#include "models/xob6_fixture.h"

namespace qlr_test {

namespace {

// A drawable class, with or without the "ai_transparency" property.
class SightClass : public MaterialClass {
public:
    SightClass(MaterialSystem* system, const char* name, const char* transparency)
        : MaterialClass(system), m_pName(name)
    {
        if (transparency)
            AddVarDef(MaterialVarDef(DVT_FLOAT, "ai_transparency", transparency, nullptr, nullptr, nullptr));
    }
    const char* GetName() const override { return m_pName; }
    bool IsCompatible(const MaterialDescription&) override { return true; }

private:
    const char* m_pName;
};

} // namespace

using OcclusionVolumeTest = Xob6Test;

TEST_F(OcclusionVolumeTest, OpaqueMeshesOfTheFinestLevelBecomeEllipsoids)
{
    // Classes belong to the material system, which outlives its materials.
    auto* seeThrough = new SightClass(materials, "SeeThrough", "0");
    auto* opaque = new SightClass(materials, "Opaque", "2");
    auto* plain = new SightClass(materials, "Plain", nullptr);
    for (MaterialClass* cls : {static_cast<MaterialClass*>(seeThrough), static_cast<MaterialClass*>(opaque),
                               static_cast<MaterialClass*>(plain)})
        ASSERT_TRUE(materials->AddMaterialClass(cls));
    materials->GetMaterial("stone"); // the registry's reference, as the fixture's materials have
    const struct {
        const char* material;
        MaterialClass* cls;
        bool ownValue; // 0.5 set on the material itself
    } setups[] = {{"glass", seeThrough, true}, {"metal", opaque, false}, {"wood", seeThrough, false},
                  {"stone", plain, false}};
    for (const auto& s : setups) {
        Material* material = materials->GetMaterial(s.material);
        ASSERT_TRUE(material->SetMaterialClass(s.cls));
        if (s.ownValue)
            material->SetScalar(s.cls->GetVariableIndex("ai_transparency"), 0.5f);
        material->Release();
    }

    xob6::Model m;
    const struct {
        const char* material;
        float box[6];
    } meshes[] = {
        {"glass", {0, 0, 0, 4, 2, 8}},    // its own value: a volume
        {"metal", {-1, -1, -1, 1, 1, 1}}, // the class default: a volume
        {"wood", {-1, -1, -1, 1, 1, 1}},  // the class default 0: none
        {"stone", {-1, -1, -1, 1, 1, 1}}, // no such property: none
        {"glass", {0, 0, 0, 4, 2, 0}},    // flat: none
    };
    xob6::Lod finest, coarse;
    for (const auto& mesh : meshes) {
        xob6::Mesh q = xob6::Quad(m, mesh.material);
        std::copy(mesh.box, mesh.box + 6, q.box);
        finest.meshes.push_back(q);
    }
    coarse.meshes.push_back(xob6::Quad(m, "metal"));
    coarse.meshes.back().box[2] = -1;
    coarse.meshes.back().box[5] = 1;
    m.lods = {finest, coarse};
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();

    ASSERT_EQ(object->GetNumOcclusionVolumes(), 2u);
    EXPECT_EQ(object->GetOcclusionVolume(0).centre, Vector3(2, 1, 4));
    EXPECT_EQ(object->GetOcclusionVolume(0).inverseHalfExtent, Vector3(0.5f, 1.0f, 0.25f));
    EXPECT_EQ(object->GetOcclusionVolume(1).centre, Vector3(0, 0, 0));
    EXPECT_EQ(object->GetOcclusionVolume(1).inverseHalfExtent, Vector3(1, 1, 1));

    // A model that leaves memory takes its volumes with it.
    object->Unload();
    EXPECT_EQ(object->GetNumOcclusionVolumes(), 0u);
}

} // namespace qlr_test
