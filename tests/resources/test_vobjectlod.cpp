// Levels of detail of visual objects: the level for a size measure, timed
// switching with blending, forced levels, the 16-bit clock, and the saved
// state of an instance.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "resources/qlr_vobject.h"

namespace {

using namespace qlr;

// An object whose loaded levels and factors a test sets.
class LevelObject : public VObject {
public:
    LevelObject(uint finest, uint coarsest, std::initializer_list<float> factors)
    {
        m_iMinLoaded = static_cast<ushort>(finest);
        m_iMaxLoaded = static_cast<ushort>(coarsest);
        m_iNumLODs = coarsest + 1;
        uint i = 0;
        for (float f : factors)
            m_LODFactors[i++] = f;
    }
};

TEST(VObjectLOD, LevelForAMeasure)
{
    struct Case {
        uint finest, coarsest;
        float a, b;
        uint lodA, lodB;
    };
    const Case cases[] = {
        {0, 3, 1.0f, 1.0f, 0, 0},     // at least the first factor: the finest level
        {0, 3, 0.5f, 0.5f, 0, 0},     // equal to a factor reaches it
        {0, 3, 0.3f, 1.0f, 1, 1},     // b never goes finer than a's level
        {0, 3, 1.0f, 0.1f, 0, 2},
        {0, 3, 0.1f, 0.01f, 2, 3},    // below every factor: the coarsest loaded
        {1, 3, 1.0f, 1.0f, 1, 1},     // finer levels not loaded
        {2, 2, 9.0f, 0.0f, 2, 2},     // one loaded level
        {0, 0, 0.0f, 0.0f, 0, 0},     // one level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finest << ".." << c.coarsest << " a " << c.a << " b " << c.b);
        LevelObject object(c.finest, c.coarsest, {0.5f, 0.2f, 0.05f, 0.0f});
        EXPECT_EQ(object.CalculateLOD(c.a), c.lodA);
        uint la = 99, lb = 99;
        object.CalculateLOD(c.a, c.b, &la, &lb);
        EXPECT_EQ(la, c.lodA);
        EXPECT_EQ(lb, c.lodB);
    }
}

// One instance through a switch: a request inside the 350 units after a
// switch waits (blending on), the transition ends after them, the coarsest
// level shows without blending, and forced levels override requests.
TEST(VObjectLOD, SwitchingBlendsOver350Units)
{
    LevelObject object(0, 3, {0.5f, 0.2f, 0.05f, 0.0f});
    VObjectInstance instance(&object, nullptr);
    VisibleLOD v;

    instance.SetLOD(1, v, 1000);
    EXPECT_EQ(instance.GetCurrentLOD(), 0u);
    EXPECT_EQ(instance.GetLOD(), 1u);
    EXPECT_EQ(v.source, 0u);
    EXPECT_EQ(v.target, 1u);
    EXPECT_EQ(v.blend, 0.0f);

    instance.SetLOD(2, v, 1200); // 200 units in: the running transition holds
    EXPECT_EQ(instance.GetLOD(), 1u);
    EXPECT_EQ(v.source, 0u);
    EXPECT_EQ(v.target, 1u);
    EXPECT_FLOAT_EQ(v.blend, 200.0f / 350.0f);

    VisibleLOD shown;
    instance.SetLOD(shown, 1300); // read only
    EXPECT_EQ(shown.source, 0u);
    EXPECT_EQ(shown.target, 1u);
    EXPECT_FLOAT_EQ(shown.blend, 300.0f / 350.0f);
    EXPECT_EQ(instance.GetCurrentLOD(), 0u);

    instance.SetLOD(1, v, 1350); // exactly 350: still blending, fully
    EXPECT_FLOAT_EQ(v.blend, 1.0f);
    EXPECT_EQ(instance.GetCurrentLOD(), 0u);
    instance.SetLOD(1, v, 1351); // the transition ends
    EXPECT_EQ(instance.GetCurrentLOD(), 1u);
    EXPECT_EQ(v.source, 1u);
    EXPECT_EQ(v.blend, 0.0f);
    instance.SetLOD(shown, 1400);
    EXPECT_EQ(shown.source, 1u);
    EXPECT_EQ(shown.blend, 0.0f);

    // At or past the coarsest loaded level: shown as it at once, without
    // blending, and kept as the instance's level (children that follow
    // their parent's level read it).
    v.blend = 0.25f;
    instance.SetLOD(7, v, 5000);
    EXPECT_EQ(v.source, 3u);
    EXPECT_EQ(v.target, 3u);
    EXPECT_EQ(v.blend, 0.0f);
    EXPECT_EQ(instance.GetLOD(), 3u);
    EXPECT_EQ(instance.GetCurrentLOD(), 3u);
    instance.SetLOD(shown, 5100);
    EXPECT_EQ(shown.source, 3u);
    EXPECT_EQ(shown.target, 3u);

    // A forced level replaces every request below the coarsest level.
    instance.SetForceLOD(2);
    instance.SetLOD(0, v, 6000);
    EXPECT_EQ(instance.GetLOD(), 2u);
    EXPECT_EQ(v.target, 2u);
    instance.SetLOD(0, v, 6500);
    EXPECT_EQ(instance.GetCurrentLOD(), 2u);
    EXPECT_EQ(v.source, 2u);
    EXPECT_EQ(v.target, 2u);
}

// Elapsed time is taken in 16 bits: a switch just before the clock's low
// word wraps is still running just after it.
TEST(VObjectLOD, ElapsedTimeWrapsIn16Bits)
{
    LevelObject object(0, 3, {0.5f, 0.2f, 0.05f, 0.0f});
    VObjectInstance instance(&object, nullptr);
    VisibleLOD v;
    instance.SetLOD(1, v, 65500);
    instance.SetLOD(2, v, 65536 + 100); // 136 units later
    EXPECT_EQ(instance.GetLOD(), 1u);
    EXPECT_FLOAT_EQ(v.blend, 136.0f / 350.0f);
    instance.SetLOD(2, v, 65536 + 400); // 436: a new transition 1 -> 2
    EXPECT_EQ(instance.GetCurrentLOD(), 1u);
    EXPECT_EQ(instance.GetLOD(), 2u);

    // Levels outside the loaded range are clamped into it.
    LevelObject coarse(2, 3, {0.5f, 0.2f, 0.05f, 0.0f});
    VObjectInstance other(&coarse, nullptr);
    other.SetLOD(2, v, 1000);
    EXPECT_EQ(v.source, 2u); // level 0 shown as the finest loaded
    EXPECT_EQ(v.target, 2u);
    LevelObject single(0, 0, {});
    VObjectInstance one(&single, nullptr);
    one.SetLOD(v, 1000);
    EXPECT_EQ(v.source, 0u);
    EXPECT_EQ(v.target, 0u);
}

class InstanceReader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;
    void* CreateObject(uint, uint, const char*) override { return nullptr; }
    void RestoreObject(void*, uint, const char*) override {}
};

// Force LOD, render view, camera mask and flags go out as tagged values
// and come back in that order; the shown bit stays the live instance's,
// since it stands for a load held on the skin.
TEST(VObjectLOD, InstanceStateRoundTrip)
{
    VObject object;
    VObjectInstance saved(&object, nullptr);
    saved.SetForceLOD(1);
    saved.SetRenderView(3);
    saved.SetCameraMask(0x5u);
    saved.SetFlags(0x108u | VIF_SHOWN);

    IStaticBuffer writePool(1 << 12, false), readPool(1 << 12, false);
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(7, 1, 0, &stream);
        out.SetStaticBuffer(&writePool);
        saved.Serialize(out);
        ASSERT_TRUE(out.Close());
    }
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    InstanceReader in(7, 1, 0, &stream, &readPool);
    ASSERT_TRUE(in.IsValid());
    VObjectInstance restored(&object, nullptr);
    restored.Serialize(in);
    EXPECT_FALSE(in.HasReadError());
    EXPECT_EQ(restored.GetForceLOD(), 1u);
    EXPECT_EQ(restored.GetRenderView(), 3u);
    EXPECT_EQ(restored.GetCameraMask(), 0x5u);
    EXPECT_EQ(restored.GetFlags(), VIF_INTERACTIONSDIRTY | 0x108u); // stale light links from the start
}

} // namespace
