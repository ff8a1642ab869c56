// Registration of the engine's material classes: the table by type name,
// lookup by registered name, and classes the system refuses.
#include <gtest/gtest.h>

#include <iterator>

#include "common/qlr_staticbuffer.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_material.h"
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matskinned.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::SameCounted;

namespace {

class CountedClass : public MaterialClass {
public:
    CountedClass(MaterialSystem* system, const char* name, int init, int* deaths)
        : MaterialClass(system), m_pName(name), m_iInit(init), m_pDeaths(deaths)
    {
    }
    ~CountedClass() override { ++*m_pDeaths; }
    const char* GetName() const override { return m_pName; }
    int OnInit(TiXmlElement*) override { return m_iInit; }

private:
    const char* m_pName;
    int m_iInit;
    int* m_pDeaths;
};

class MaterialClassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = g_pStatic;
        pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
        g_pStatic = pool;
        system = new IMaterialSystem(nullptr);
    }
    void TearDown() override
    {
        delete system;
        g_pStatic = saved;
        delete pool;
    }
    StaticBuffer* saved = nullptr;
    StaticBuffer* pool = nullptr;
    IMaterialSystem* system = nullptr;
    // Counted by the test classes' destructors, the last of which runs in
    // TearDown: it lives as long as the fixture.
    int deaths = 0;
};

TEST_F(MaterialClassesTest, RefusedClassIsDeletedAndTheOthersKeepTheirOrder)
{
    EXPECT_TRUE(AddOrDeleteMaterialClass(system, new CountedClass(system, "First", 0, &deaths)));
    EXPECT_FALSE(AddOrDeleteMaterialClass(system, new CountedClass(system, "Broken", 4, &deaths)));
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(AddOrDeleteMaterialClass(system, new CountedClass(system, "Second", 0, &deaths)));
    EXPECT_EQ(system->FindMaterialClass(CStr("Broken")), nullptr);
    ASSERT_EQ(system->GetNumMaterialClasses(), 2u);
    EXPECT_STREQ(system->GetMaterialClassList()[0]->GetName(), "First");
    EXPECT_STREQ(system->GetMaterialClassList()[1]->GetName(), "Second");
    EXPECT_FALSE(AddOrDeleteMaterialClass(system, nullptr));
}

TEST_F(MaterialClassesTest, TableByTypeName)
{
    EXPECT_EQ(RegisterEngineMaterialClass(system, "MatGeneric"), ClassRegistration::Registered);
    MaterialClass* generic = system->FindMaterialClass(CStr("Generic"));
    ASSERT_NE(generic, nullptr);
    EXPECT_NE(dynamic_cast<MatGeneric*>(generic), nullptr);
    EXPECT_EQ(system->FindMaterialClass(CStr("generic")), nullptr);
    for (const char* name : {"FilmGrainEffect", "matgeneric", "Unknown", static_cast<const char*>(nullptr)})
        EXPECT_EQ(RegisterEngineMaterialClass(system, name), ClassRegistration::NotBuilt) << (name ? name : "null");
    ASSERT_NE(FindMaterialClassRow("MatEngineCommon"), nullptr);
    EXPECT_EQ(FindMaterialClassRow("Generic"), nullptr); // type names, not registered names
}

TEST_F(MaterialClassesTest, GenericClonesOntoTheVertexLitOrTheSkinnedClassByFormat)
{
    // The surface rows of both families in table order.
    const char* rows[] = {"MatGeneric",          "MatVertexLitPerpixDX9",
                          "MatDoubleSideDX9",    "MatVertexLitPerpix2DDX9",
                          "MatSkinnedPerpixDX9", "MatDoubleSideSkinnedDX9",
                          "MatHumanSkin",        "MatFresnelDX9",
                          "MatTreeDX9",          "MatPlantsDX9"};
    for (const char* row : rows)
        ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
    const char* names[] = {"Generic",           "GenericVertexlit", "DoubleSide",     "Generic2D", "GenericSkinned",
                           "DoubleSideSkinned", "HumanSkin",        "GenericFresnel", "Tree",      "Plants"};
    ASSERT_EQ(system->GetNumMaterialClasses(), std::size(names));
    for (uint i = 0; i < std::size(names); ++i)
        EXPECT_STREQ(system->GetMaterialClassList()[i]->GetName(), names[i]);
    // The skin's variables exist once it is registered.
    EXPECT_NE(system->FindMaterialClass(CStr("HumanSkin"))->GetVariableIndex(CStr("subdermal")), 0xFFFFFFFFu);

    // The type chains across both families.
    struct Chain {
        const char* cls;
        const char* type;
        bool has;
    } chains[] = {
        {"Plants", "Generic", true},
        {"Plants", "Tree", true},
        {"Plants", "GenericVertexlit", true},
        {"HumanSkin", "GenericSkinned", true},
        {"HumanSkin", "GenericVertexlit", true},
        {"DoubleSideSkinned", "DoubleSide", false},
        {"Generic2D", "GenericVertexlit", false},
        {"GenericSkinned", "Tree", false},
    };
    for (const Chain& c : chains)
        EXPECT_EQ(system->FindMaterialClass(CStr(c.cls))->HasType(CStr(c.type)), c.has) << c.cls << " " << c.type;

    Material* root = system->GetMaterial(CStr("characters/body"));
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->SetMaterialClass(system->FindMaterialClass(CStr("Generic"))));
    struct Format {
        uint format;
        const char* cls;
    } formats[] = {{0x0, "GenericVertexlit"}, {0x4, "GenericSkinned"}};
    for (const Format& f : formats) {
        Material* clone = system->GetMaterialForFormat(CStr("characters/body"), f.format);
        ASSERT_NE(clone, nullptr);
        EXPECT_STREQ(clone->GetMaterialClass()->GetName(), f.cls);
        // A second mesh of the same format shares the clone.
        Material* again = system->GetMaterialForFormat(CStr("characters/body"), f.format);
        EXPECT_TRUE(SameCounted(again, clone));
        again->Release();
        clone->Release();
    }
}

} // namespace
