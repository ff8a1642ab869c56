// Occluder volumes: the cap and silhouette planes of an occluder seen from
// the camera, the volume table's admission rules, the ref pool and the box
// tests against volumes and refs.
#include <gtest/gtest.h>

#include <cmath>

#include "world/qlr_occluders.h"
#include "world/qlr_world.h"

namespace {

using namespace qlr;

// A camera at the eye looking along +x (z up).
Matrix43 CameraAt(const Vector3& eye)
{
    Matrix43 m(true);
    m.m[3] = eye;
    return m;
}

WorldOccluder BoxOccluder(const AAB& box)
{
    WorldOccluder o;
    o.box = box;
    o.initialBox = box;
    o.transform = Matrix43(true);
    return o;
}

AAB Cube(const Vector3& centre, float half)
{
    return AAB(centre.x - half, centre.y - half, centre.z - half, centre.x + half, centre.y + half, centre.z + half);
}

class OccluderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetOccluderTables(); }
    void TearDown() override { ResetOccluderTables(); }
};

// A wall 20 deep and 200 wide seen head-on from the origin: the cap lies on
// its far side, the four edges of the near face make the sides.
TEST_F(OccluderTest, AWallSeenHeadOnHidesWhatLiesWhollyBehindIt)
{
    const WorldOccluder wall = BoxOccluder(AAB(90, -100, -100, 110, 100, 100));
    const Matrix43 camera = CameraAt(Vector3(0, 0, 0));
    ASSERT_TRUE(AddOccluderVolume(nullptr, camera, wall));
    ASSERT_EQ(GetNumOccluderVolumes(), 1u);
    const OccluderVolume& v = GetOccluderVolume(0);
    EXPECT_EQ(v.numPlanes, 5u);
    EXPECT_EQ(v.planes[0].x, 1.0f);
    EXPECT_EQ(v.planes[0].w, 110.0f);
    EXPECT_EQ(v.edgeMask, 0x55u); // the corners of the near face (x minimum)

    struct Case {
        const char* what;
        AAB box;
        bool visible;
    };
    const Case cases[] = {
        {"behind, inside the shadow", Cube(Vector3(300, 0, 0), 20), false},
        {"in front of the wall", Cube(Vector3(50, 0, 0), 10), true},
        {"reaching in front of the cap", AAB(100, -10, -10, 200, 10, 10), true},
        {"across a side plane", AAB(300, 300, -10, 320, 400, 10), true},
        {"beside the shadow", Cube(Vector3(300, 400, 0), 10), true},
        {"touching the cap plane", AAB(110, -10, -10, 130, 10, 10), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestBoxAgainstOccluders(c.box), c.visible) << c.what;
        OccluderRef* refs = nullptr;
        const int n = CollectOccluderRefs(c.box, &refs);
        EXPECT_EQ(n == -1, !c.visible) << c.what;
        if (n > 0) {
            EXPECT_TRUE(TestBoxAgainstOccluderRefs(c.box, refs, static_cast<uint>(n))) << c.what;
        }
    }
}

// Every plane keeps the whole box on its inner side (or on it), the cap
// passes through the far side, and no volume has more than 13 planes,
// however the box is seen: from the axis, from a corner, edge-on, from a
// face's plane, from an edge's line.
TEST_F(OccluderTest, VolumesEncloseTheirBoxFromEveryViewpoint)
{
    const AAB box(90, -10, -10, 110, 10, 10);
    const WorldOccluder o = BoxOccluder(box);
    const Vector3 eyes[] = {
        Vector3(0, 0, 0),     Vector3(0, 50, 50),  Vector3(0, 10, 0),    Vector3(0, 10, 10),
        Vector3(100, 50, 0),  Vector3(0, -10, 10), Vector3(90, 10, 50),  Vector3(200, 30, -40),
        Vector3(-50, 0, 10),  Vector3(95, 10, 10),
    };
    for (const Vector3& eye : eyes) {
        OccluderVolume v;
        Matrix43 camera = CameraAt(eye);
        ASSERT_TRUE(BuildOccluderVolume(o, v, camera));
        EXPECT_GE(v.numPlanes, 1u);
        EXPECT_LE(v.numPlanes, 13u) << eye.x << "," << eye.y << "," << eye.z;
        for (uint c = 0; c < 8; ++c) {
            const Vector3 p(c & 1 ? box.max.x : box.min.x, c & 2 ? box.max.y : box.min.y,
                            c & 4 ? box.max.z : box.min.z);
            EXPECT_LE(Vector3::Dot(Vector3(v.planes[0].x, v.planes[0].y, v.planes[0].z), p) - v.planes[0].w, 1e-3f);
            for (uint i = 1; i < v.numPlanes; ++i) {
                const Vector3 n(v.planes[i].x, v.planes[i].y, v.planes[i].z);
                EXPECT_GE(Vector3::Dot(n, p) - v.planes[i].w, -1e-3f) << "plane " << i << " corner " << c;
            }
        }
    }
}

// Looking along the diagonal of x and y, +x and +y tie: the first axis
// stays (a later one replaces it only when strictly larger). A turned
// occluder takes its own axes, not normalised again.
TEST_F(OccluderTest, TheCapAxisKeepsTheFirstOfEqualCandidates)
{
    Matrix43 camera(true);
    const float h = std::sqrt(0.5f);
    camera.m[0] = Vector3(h, h, 0);
    camera.m[1] = Vector3(-h, h, 0);
    camera.m[3] = Vector3(-100, -100, 0);
    OccluderVolume v;
    BuildOccluderVolume(BoxOccluder(Cube(Vector3(0, 0, 0), 10)), v, camera);
    EXPECT_EQ(v.planes[0].x, 1.0f);
    EXPECT_EQ(v.planes[0].y, 0.0f);
    EXPECT_EQ(v.planes[0].w, 10.0f);

    // Scaled by 2 and turned a quarter about z: axis 0 is (0, 2, 0), axis
    // 1 (-2, 0, 0). Looking along -x, +axis 1 points along the view.
    WorldOccluder turned = BoxOccluder(Cube(Vector3(0, 0, 0), 5));
    turned.transform.m[0] = Vector3(0, 2, 0);
    turned.transform.m[1] = Vector3(-2, 0, 0);
    turned.transform.m[2] = Vector3(0, 0, 2);
    turned.transform.m[3] = Vector3(0, 0, 0);
    Matrix43 back(true);
    back.m[0] = Vector3(-1, 0, 0);
    back.m[1] = Vector3(0, -1, 0);
    back.m[3] = Vector3(100, 0, 0);
    BuildOccluderVolume(turned, v, back);
    EXPECT_EQ(v.planes[0].x, -2.0f);
    EXPECT_EQ(v.planes[0].y, 0.0f);
    EXPECT_EQ(v.planes[0].w, 20.0f); // -2 x (-10): the far side at x = -10
}

TEST_F(OccluderTest, AdmissionRefusesSmallHiddenAndUnseenOccluders)
{
    const Matrix43 camera = CameraAt(Vector3(0, 0, 0));
    // Half diagonal 17.3: refused beyond a distance of 68.3.
    EXPECT_FALSE(AddOccluderVolume(nullptr, camera, BoxOccluder(Cube(Vector3(70, 0, 0), 10))));
    EXPECT_TRUE(AddOccluderVolume(nullptr, camera, BoxOccluder(Cube(Vector3(60, 0, 0), 10))));
    // Behind the first one.
    EXPECT_FALSE(AddOccluderVolume(nullptr, camera, BoxOccluder(Cube(Vector3(300, 0, 0), 46))));
    EXPECT_EQ(GetNumOccluderVolumes(), 1u);

    // Outside the view frustum (the view looks along +x; the box is
    // behind the camera).
    Pipeline pipeline(nullptr, PipelineDescription());
    ViewFrustum frustum;
    frustum.InitPerspective(ViewFrustum::PLANES_ALL, camera, 1.0f, 1.0f, 1.0f, 1000.0f);
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, frustum);
    EXPECT_FALSE(AddOccluderVolume(&pipeline, pipeline.GetCameraMatrix(), BoxOccluder(Cube(Vector3(-60, 0, 0), 10))));
    EXPECT_TRUE(AddOccluderVolume(&pipeline, pipeline.GetCameraMatrix(), BoxOccluder(Cube(Vector3(60, 30, 0), 12))));
    EXPECT_EQ(GetNumOccluderVolumes(), 2u);
}

// Occluders side by side at one distance never hide each other: the table
// takes 128 and ignores the rest.
TEST_F(OccluderTest, TheTableHoldsAtMost128Volumes)
{
    const Matrix43 camera = CameraAt(Vector3(0, 0, 0));
    uint added = 0;
    for (uint i = 0; i < 140; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 140.0f;
        const float e = static_cast<float>(i % 7) * 0.3f - 0.9f;
        const Vector3 c(50.0f * std::cos(a) * std::cos(e), 50.0f * std::sin(a) * std::cos(e), 50.0f * std::sin(e));
        added += AddOccluderVolume(nullptr, camera, BoxOccluder(Cube(c, 8))) ? 1u : 0u;
    }
    EXPECT_EQ(added, 128u);
    EXPECT_EQ(GetNumOccluderVolumes(), 128u);
}

// A box partly in a volume lists it with the planes still to test; a
// hidden box lists nothing and keeps the cursor. When the pool is full,
// lists get no refs: the answer comes from the whole table.
TEST_F(OccluderTest, RefsNarrowTheTestAndAFullPoolListsNothing)
{
    const Matrix43 camera = CameraAt(Vector3(0, 0, 0));
    ASSERT_TRUE(AddOccluderVolume(nullptr, camera, BoxOccluder(AAB(90, -100, -100, 110, 100, 100))));
    const AAB partly(200, 50, -10, 300, 300, 10); // straddles the +y side plane
    const AAB hidden = Cube(Vector3(300, 0, 0), 20);

    OccluderRef* refs = nullptr;
    ASSERT_EQ(CollectOccluderRefs(partly, &refs), 1);
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs[0].volume, 0u);
    // The cap and three sides hold the box; one side is left.
    EXPECT_EQ(__builtin_popcount(refs[0].planes), 1);
    EXPECT_TRUE(TestBoxAgainstOccluderRefs(partly, refs, 1));
    // Moved into the shadow, the listed plane alone decides.
    EXPECT_FALSE(TestBoxAgainstOccluderRefs(Cube(Vector3(300, 0, 0), 5), refs, 1));
    EXPECT_EQ(GetOccluderRefCursor(), 1u);

    EXPECT_EQ(CollectOccluderRefs(hidden, &refs), -1);
    EXPECT_EQ(GetOccluderRefCursor(), 1u);

    while (GetOccluderRefCursor() < MAX_OCCLUDER_REFS)
        ASSERT_EQ(CollectOccluderRefs(partly, &refs), 1);
    OccluderRef stale{7, 7};
    refs = &stale;
    EXPECT_EQ(CollectOccluderRefs(partly, &refs), 0);
    EXPECT_EQ(refs, nullptr);
    EXPECT_EQ(CollectOccluderRefs(hidden, &refs), -1);
    EXPECT_EQ(GetOccluderRefCursor(), MAX_OCCLUDER_REFS);
    // A list without refs is not tested against occluders.
    EXPECT_TRUE(TestBoxAgainstOccluderRefs(hidden, nullptr, 0));
}

} // namespace
