// Material properties: the registry in its order, lookups, the value lists,
// the physical materials read from script globals and the deform functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "materials/qlr_materialsystem.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvariable.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::Pooled;

namespace {

class PropertyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = g_pStatic;
        pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
        g_pStatic = pool;
    }
    void TearDown() override
    {
        g_pStatic = saved;
        delete pool;
    }
    StaticBuffer* saved = nullptr;
    StaticBuffer* pool = nullptr;
};

TEST_F(PropertyTest, RegistryOrderAndLookups)
{
    IMaterialSystem system(nullptr);
    ASSERT_EQ(system.GetNumProperties(), 10u);
    const char* names[] = {"cull",         "sort",     "sortbias", "castshadow", "receiveshadow",
                           "distance",     "surfparm", "physmaterial", "passmask", "mirror"};
    const DataVarType types[] = {DVT_INT,  DVT_INT,   DVT_INT, DVT_BOOL,  DVT_BOOL,
                                 DVT_FLOAT, DVT_FLAGS, DVT_INT, DVT_FLAGS, DVT_BOOL};
    for (uint i = 0; i < 10; ++i) {
        EXPECT_STREQ(system.GetProperty(i)->m_Name, names[i]);
        EXPECT_EQ(system.GetProperty(i)->Type(), types[i]) << names[i];
        EXPECT_EQ(system.GetPropertyIndex(names[i]), int(i));
        const MaterialVarDef* found = system.FindProperty(names[i]);
        ASSERT_NE(found, nullptr) << names[i];
        EXPECT_STREQ(found->m_Name, system.GetProperty(i)->m_Name);
        EXPECT_EQ(found->Type(), system.GetProperty(i)->Type()) << names[i];
    }
    EXPECT_EQ(system.GetPropertyIndex("sortbias"), 2);
    EXPECT_STREQ(system.GetProperty(2)->m_EditorParams, "-16 15 1");
    EXPECT_STREQ(system.GetProperty(1)->m_Default, "opaque");
    EXPECT_EQ(system.FindProperty("Cull"), nullptr);
    EXPECT_EQ(system.GetPropertyIndex("nothing"), -1);
    EXPECT_EQ(system.GetProperty(10), nullptr);

    // A name added again keeps mapping to its first definition.
    const uint again = system.AddProperty(MaterialVarDef(DVT_BOOL, "mirror", "true", nullptr, nullptr, nullptr));
    EXPECT_EQ(again, 10u);
    EXPECT_EQ(system.GetPropertyIndex("mirror"), 9);
    EXPECT_STREQ(system.GetProperty(10)->m_Default, "true");

    // Value lists.
    int value = -1;
    EXPECT_TRUE(system.FindProperty("sort")->FindEnumInteger("translucent", value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(system.FindProperty("sort")->FindEnumInteger("overall", value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(system.FindProperty("passmask")->FindEnumInteger("solid", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(system.FindProperty("passmask")->FindEnumInteger("nolight", value));
    EXPECT_EQ(value, 0x40);
    EXPECT_TRUE(system.FindProperty("surfparm")->FindEnumInteger("dust", value));
    EXPECT_EQ(value, 0x80000);
    EXPECT_TRUE(system.FindProperty("cull")->FindEnumInteger("none", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(system.FindProperty("cull")->FindEnumInteger("cw", value));
}

TEST_F(PropertyTest, PhysicalMaterialsComeFromIntegerGlobals)
{
    ScriptContext context(pool);
    struct Global {
        const char* name;
        VType kind;
        int value;
    } globals[] = {{"MATERIAL_DEFAULT", VT_INT, 0}, {"MATERIAL_Metal", VT_INT, 3},  {"MATERIAL_HUGE", VT_INT, 300},
                   {"MATERIALS_X", VT_INT, 4},      {"MATERIAL_F", VT_FLOAT, 5},    {"MATERIAL_NEG", VT_INT, -1},
                   {"MATERIAL_WOOD", VT_INT, 255},  {"material_low", VT_INT, 6}};
    Variable vars[8];
    const uint before = context.GetGlobalVariables().Count();
    for (uint i = 0; i < 8; ++i) {
        vars[i].name = globals[i].name;
        vars[i].kind = ushort(globals[i].kind);
        vars[i].value.SetInt(globals[i].value);
        context.GetGlobalVariables().Insert(&vars[i]);
    }
    {
        IMaterialSystem system(nullptr, false, &context);
        const ParmEnum* const* list = system.GetPhysicalMaterials();
        ASSERT_NE(list, nullptr);
        std::string seen;
        for (; *list; ++list)
            seen += std::string((*list)->name) + "=" + std::to_string((*list)->value.i) + ";";
        EXPECT_EQ(seen, "default=0;metal=3;wood=255;");
        int value = -1;
        const MaterialVarDef* phys = system.FindProperty("physmaterial");
        EXPECT_TRUE(phys->FindEnumInteger("metal", value));
        EXPECT_EQ(value, 3);
        EXPECT_STREQ(system.GetPhysicalMaterials()[0]->name, "default");
        EXPECT_TRUE(Pooled(system.GetPhysicalMaterials()[0]->name));
    }
    while (context.GetGlobalVariables().Count() > before)
        context.GetGlobalVariables().RemoveAt(context.GetGlobalVariables().Count() - 1);
}

TEST_F(PropertyTest, DeformFunctions)
{
    IMaterialSystem system(nullptr);
    const MaterialDeformDesc* const* list = system.GetDeformFuncs();
    struct Case {
        const char* name;
        int type;
        uint parms;
    } cases[] = {{"tcmod scale", 6, 4},  {"tcmod shift", 8, 2}, {"tcmod rotate", 9, 3},
                 {"tcmod scale2", 10, 4}, {"tcmod shift2", 12, 2}, {"tcmod rotate2", 13, 3},
                 {"vcmod scale", 1, 1},  {"vcmod sin", 2, 4},   {"vcmod xysin", 3, 4}};
    uint i = 0;
    for (; list[i]; ++i) {
        ASSERT_LT(i, 9u);
        EXPECT_STREQ(list[i]->parm.name, cases[i].name);
        EXPECT_EQ(list[i]->parm.value.i, cases[i].type);
        for (uint p = 0; p < 4; ++p)
            EXPECT_EQ(list[i]->parms[p], p < cases[i].parms ? DVT_FLOAT : DVT_UNKNOWN) << cases[i].name;
    }
    EXPECT_EQ(i, 9u);
    EXPECT_STREQ(static_cast<const char*>(list[6]->parm.reserved), "moves vertex on normal axis");
}

} // namespace
