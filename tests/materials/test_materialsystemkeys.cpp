// The material system's cache keys with their orderings, the initialisers
// of its records, and the accessors and forwarders other parts of the
// engine call it by.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/qlr_refcount.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_materialsystemkeys.h"
#include "material_identity.h"

using namespace qlr;
using material_identity::MaterialKey;
using material_identity::SameCounted;

namespace {

RenderTargetKey Key(uint width, uint height, int color, int depth, uint slot)
{
    return RenderTargetKey{width, height, color, depth, 0, 0, 0, slot};
}

TEST(MaterialKeys, RenderTargetOrdering)
{
    struct Case {
        RenderTargetKey x;
        RenderTargetKey y;
        int key;
        int desc;
    };
    const Case cases[] = {
        {Key(64, 64, 21, 75, 1), Key(64, 64, 21, 75, 2), -1, 0}, // the slot decides the key only
        {Key(64, 64, 21, 75, 3), Key(64, 64, 21, 75, 3), 0, 0},
        {Key(2147483648u, 1, 0, 0, 0), Key(1, 1, 0, 0, 0), 1, 1}, // width is unsigned
        {Key(8, 8, -1, 0, 0), Key(8, 8, 0, 0, 0), -1, -1},        // the colour format is signed
        {Key(8, 9, 5, 0, 0), Key(8, 8, 6, 0, 0), 1, 1},           // the first difference decides
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareRenderTargetKey(&c.x, &c.y), c.key);
        EXPECT_EQ(CompareRenderTargetKey(&c.y, &c.x), -c.key);
        EXPECT_EQ(CompareRenderTargetDesc(&c.x, &c.y), c.desc);
        EXPECT_EQ(RenderTargetKeyGreater(&c.x, &c.y), c.key == 1);
        EXPECT_EQ(RenderTargetKeyEqual(&c.x, &c.y), c.key == 0);
    }
}

TEST(MaterialKeys, FloatOrdering)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        FloatKey x;
        FloatKey y;
        int result;
    };
    const Case cases[] = {
        {{9, 1, {0, 0, 0, 0}}, {0, 2, {0, 0, 0, 0}}, -1}, // the leading word takes no part
        {{0, 3, {1, 2, 3, 4}}, {0, 3, {1, 2, 3, 4}}, 0},
        {{0, 3, {nan, 1, 0, 0}}, {0, 3, {5, 2, 0, 0}}, -1}, // NaN passes on to the next float
        {{0, 3, {nan, 0, 0, 0}}, {0, 3, {nan, 0, 0, 0}}, 0},
        {{0, 3, {0, 0, 0, 2}}, {0, 3, {0, 0, 0, 1}}, 1},
        {{0, 0xFFFFFFFFu, {0, 0, 0, 0}}, {0, 1, {0, 0, 0, 0}}, 1}, // the value is unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareFloatKey(&c.x, &c.y), c.result);
        EXPECT_EQ(FloatKeyGreater(&c.x, &c.y), c.result == 1);
        EXPECT_EQ(FloatKeyEqual(&c.x, &c.y), c.result == 0);
    }
}

class Counted : public RefCountObject {
public:
    explicit Counted(int* released) : m_pReleased(released) {}
    ~Counted() override { ++*m_pReleased; }
    int* m_pReleased;
};

TEST(MaterialKeys, RecordsStartEmptyAndReleaseTheirReference)
{
    int released = 0;
    {
        MaterialSystemRecord record;
        record.first = &released;
        record.second = &released;
        InitMaterialSystemRecord(&record);
        EXPECT_EQ(record.first, nullptr);
        EXPECT_EQ(record.second, nullptr);
        EXPECT_EQ(record.reference, nullptr);
        record.reference = new Counted(&released);
    }
    EXPECT_EQ(released, 1); // the reference went with the record
    RenderTargetCacheSlot slot{1, 2, 3, nullptr};
    InitRenderTargetCacheSlot(&slot);
    EXPECT_EQ(slot.lastUseLow | slot.lastUseHigh | slot.useCount, 0u);
    EXPECT_EQ(slot.target, nullptr);
}

TEST(MaterialSystemAccessors, OtherNamesReachTheSameOperations)
{
    auto* system = static_cast<IMaterialSystem*>(CreateMaterialSystem(nullptr, nullptr, true));
    ASSERT_NE(system, nullptr);
    // The global answers this system: a value written through it reads back here.
    ASSERT_NE(GetMaterialSystem(), nullptr);
    GetMaterialSystem()->SetScalar(MV_OBJECT_LOD_SCALE, 0.625f);
    EXPECT_FLOAT_EQ(system->GetScalar(MV_OBJECT_LOD_SCALE), 0.625f);
    // The module is the abstract system; the one implementation is also a
    // flushable object of the memory manager.
    const MaterialSystem* module = system;
    EXPECT_EQ(module->GetTypeID(), 100005u);
    EXPECT_TRUE(module->HasType(100000));
    EXPECT_STREQ(module->GetTypeName(), "MaterialSystem");
    EXPECT_NE(dynamic_cast<const FlushableObject*>(module), nullptr);
    EXPECT_TRUE(system->GetCreationFlag());
    EXPECT_TRUE(system->ToggleInvertCulling());
    EXPECT_TRUE(system->GetReverseCulling());
    system->SetInvertCulling(false);
    system->PreRender();
    EXPECT_FALSE(system->GetReverseCulling());
    void* const* table = system->GetStaticTable();
    ASSERT_NE(table, nullptr);
    // Slots 2 and 3 reach the registry's lists: a material made now is seen
    // through the table.
    ASSERT_NE(table[2], nullptr);
    ASSERT_NE(table[3], nullptr);
    const auto* listed = static_cast<const Set<Material*>*>(table[2]);
    const auto* classes = static_cast<const Array<MaterialClass*>*>(table[3]);
    EXPECT_EQ(listed->Count(), 0u);
    Material* rock = system->GetMaterial("rock");
    EXPECT_EQ(system->GetMaterials()->Count(), 1u);
    EXPECT_EQ(listed->Count(), 1u);
    EXPECT_EQ(system->GetMaterialClasses()->Count(), 0u);
    EXPECT_EQ(classes->Count(), 0u);
    // A material with neither class nor variables answers itself for any format.
    Material* variant = system->GetMaterialForFormat(CStr("ROCK"), 4);
    EXPECT_EQ(MaterialKey(variant), MaterialKey(rock));
    EXPECT_TRUE(SameCounted(variant, rock));
    variant->Release();
    EXPECT_EQ(system->GetMaterialForFormat(CStr("nothing"), 4), nullptr);
    system->Release();
    EXPECT_EQ(GetMaterialSystem(), nullptr);
    MaterialSystem* plain = CreateMaterialSystem(nullptr, nullptr, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetCreationFlag());
    plain->Release();
}

} // namespace
