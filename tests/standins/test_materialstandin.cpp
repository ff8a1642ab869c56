// The material system stand-in: the orderings of its keys, the initialisers
// of its arrays and its accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/qlr_refcount.h"
#include "standins/qlr_materialstandin.h"

using namespace qlr;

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

TEST(MaterialStandIn, InitialisersAndAccessors)
{
    StandInMaterialSystem* system = CreateStandInMaterialSystem(true);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->GetCreationFlag());
    EXPECT_TRUE(system->ToggleInvertCulling());
    EXPECT_FALSE(system->ToggleInvertCulling());
    system->SetInvertCulling(true);
    system->PreRender();
    EXPECT_TRUE(system->IsCullingInverted());
    EXPECT_NE(system->GetStaticTable(), nullptr);
    EXPECT_EQ(system->GetMaterials()->Count(), 0u);
    EXPECT_EQ(system->GetMaterialClasses()->Count(), 0u);
    for (uint i = 0; i < StandInMaterialSystem::NUM_CACHE_SLOTS; ++i) {
        const RenderTargetCacheSlot* slot = system->GetCacheSlot(i);
        EXPECT_EQ(slot->lastUseLow | slot->lastUseHigh | slot->useCount, 0u);
        EXPECT_EQ(slot->target, nullptr);
    }
    const MaterialMatrixRecord& record = system->GetMatrixRecord();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(record.lead[0] | record.lead[3] | record.tail[2], 0u);
    // A record's counted reference goes when the system goes.
    int released = 0;
    system->GetRecord(2)->reference = new Counted(&released);
    system->Release();
    EXPECT_EQ(released, 1);
    StandInMaterialSystem* plain = CreateStandInMaterialSystem(false);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetCreationFlag());
    plain->Release();
}

} // namespace
