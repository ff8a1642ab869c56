#include <gtest/gtest.h>

#include <string>

#include "math/qlr_convexvolume.h"
#include "support/log_capture.h"

using namespace qlr;

namespace {

const AAB kUnitBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);

// A corner written as signs (+ max, - min) in x, y, z order.
std::string Signs(const unsigned char* c)
{
    std::string s;
    for (int k = 0; k < 3; ++k)
        s += c[k] >= 3 ? '+' : '-';
    return s;
}

std::string EdgeText(const unsigned char* e)
{
    return Signs(e) + ">" + Signs(e + 3);
}

bool SameCorner(const unsigned char* a, const unsigned char* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool ValidCode(uint code)
{
    return code && !((code & 3) == 3 || (code & 12) == 12 || (code & 48) == 48);
}

} // namespace

TEST(ConvexCodes, PointAndDirectionCodes)
{
    const AAB box(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    struct Case {
        Vector3 p;
        uint code;
    } points[] = {
        {Vector3(2.0f, 0.5f, -1.0f), 17}, {Vector3(0.5f, 0.5f, 0.5f), 0}, {Vector3(1.0f, 1.0f, 0.0f), 0},
        {Vector3(-1.0f, 2.0f, 2.0f), 2 | 4 | 32}, {Vector3(0.5f, -3.0f, 0.5f), 8},
    };
    for (const Case& c : points)
        EXPECT_EQ(GetPointCode(c.p, box), c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
    struct Dir {
        Vector3 d;
        uint code;
    } dirs[] = {
        {Vector3(0.0f, 0.0f, -1.0f), 32}, {Vector3(0.0f, 0.0f, 1.0f), 16}, {Vector3(1.0f, 0.0f, 0.0f), 2},
        {Vector3(-1.0f, -1.0f, 0.0f), 5}, {Vector3(0.0f, 0.0f, 0.0f), 0},
    };
    for (const Dir& c : dirs)
        EXPECT_EQ(GetDirectionCode(c.d), c.code);
}

TEST(ConvexCodes, SilhouetteTableCountsAndClosedLoops)
{
    EXPECT_EQ(GetSilhouetteEdgeCount(3), 0u);
    EXPECT_EQ(GetSilhouetteEdgeCount(0), 0u);
    int valid = 0;
    for (uint code = 0; code < 64; ++code) {
        const BoxSilhouette& s = GetSilhouette(code);
        if (!ValidCode(code)) {
            EXPECT_EQ(s.edgeCount, 0) << code;
            continue;
        }
        ++valid;
        const int faces = __builtin_popcount(code);
        EXPECT_EQ(s.edgeCount, faces == 1 ? 4 : 6) << code;
        for (uint i = 0; i < s.edgeCount; ++i) {
            const unsigned char* e = s.edges[i];
            const unsigned char* next = s.edges[(i + 1) % s.edgeCount];
            EXPECT_TRUE(SameCorner(e + 3, next)) << "code " << code << " edge " << i;
        }
        // The loop runs so that the plane through the viewer and each edge
        // has the box on its inner side.
        Vector3 d(s.direction[0], s.direction[1], s.direction[2]);
        EXPECT_NEAR(d.Length(), 1.0f, 1e-6f);
        Vector3 eye = d * -5.0f;
        for (uint i = 0; i < s.edgeCount; ++i) {
            Vector3 a, b;
            GetSilhouetteEdge(kUnitBox, code, i, a, b);
            Vector3 n = Vector3::Cross(eye - a, b - a);
            EXPECT_LE(Vector3::Dot(n, a), 1e-5f) << code;
        }
    }
    EXPECT_EQ(valid, 26);
}

TEST(ConvexCodes, TellingRows)
{
    struct Row {
        uint code;
        const char* edges[6];
        const char* nearest;
    } rows[] = {
        {1, {"++->+++", "+++>+-+", "+-+>+--", "+-->++-"}, "+++"},
        {5, {"-+->-++", "-++>+++", "+++>+-+", "+-+>+--", "+-->++-", "++->-+-"}, "+++"},
        {21, {"--->-+-", "-+->-++", "-++>+++", "+++>+-+", "+-+>+--", "+-->---"}, "++-"},
    };
    for (const Row& r : rows) {
        const BoxSilhouette& s = GetSilhouette(r.code);
        ASSERT_GT(s.edgeCount, 0);
        // The loop may start at any edge of the row: find the table's first.
        int start = -1;
        for (int i = 0; i < s.edgeCount; ++i)
            if (EdgeText(s.edges[0]) == r.edges[i])
                start = i;
        ASSERT_GE(start, 0) << r.code << " " << EdgeText(s.edges[0]);
        for (int i = 0; i < s.edgeCount; ++i)
            EXPECT_EQ(EdgeText(s.edges[i]), r.edges[(start + i) % s.edgeCount]) << r.code << " edge " << i;
        EXPECT_EQ(Signs(s.nearest), r.nearest) << r.code;
        Vector3 c = GetNearestCorner(kUnitBox, r.code);
        EXPECT_EQ(c.x, r.nearest[0] == '+' ? 1.0f : -1.0f);
    }
}

TEST(ConvexVolume, SetBoxAndFrustumLayouts)
{
    ConvexVolume v(AAB(-1.0f, -2.0f, -3.0f, 4.0f, 5.0f, 6.0f));
    const float expected[6] = {-1, -5, -4, -2, -3, -6};
    ASSERT_EQ(v.GetNumPlanes(), 6u);
    EXPECT_EQ(v.GetKind(), VK_Box);
    for (uint i = 0; i < 6; ++i) {
        EXPECT_EQ(v.GetPlane(i).dist, expected[i]);
        EXPECT_EQ(v.GetPlane(i).type, 0u);
    }
    EXPECT_TRUE(v.ContainsPoint(Vector3(0, 0, 0)));
    EXPECT_FALSE(v.ContainsPoint(Vector3(4.5f, 0, 0)));

    ViewFrustum f;
    f.InitOrthographic(63, Matrix43(true), 4.0f, 2.0f, 0.0f, 10.0f);
    ConvexVolume open(f, true);
    ASSERT_EQ(open.GetNumPlanes(), 5u);
    EXPECT_EQ(open.GetKind(), VK_FrustumOpen);
    const int order[] = {2, 5, 3, 4, 1};
    for (uint i = 0; i < 5; ++i) {
        EXPECT_EQ(open.GetPlane(i).normal, f.planes[order[i]].XYZ()) << i;
        EXPECT_EQ(open.GetPlane(i).dist, f.planes[order[i]].w) << i;
    }
    ConvexVolume ring(f, false);
    EXPECT_EQ(ring.GetNumPlanes(), 6u);
    EXPECT_EQ(ring.GetKind(), VK_FrustumRing);
    EXPECT_EQ(ring.GetNearCap()->normal, f.planes[0].XYZ());
    EXPECT_EQ(ring.GetFarCap()->normal, f.planes[1].XYZ());

    ViewFrustum four;
    four.InitOrthographic(4 | 8 | 16 | 32, Matrix43(true), 4.0f, 2.0f, 0.0f, 10.0f);
    ConvexVolume copy(four, true);
    EXPECT_EQ(copy.GetNumPlanes(), 4u);
    EXPECT_EQ(copy.GetKind(), VK_Frustum);
    EXPECT_EQ(copy.GetPlane(0).normal, four.planes[0].XYZ());
}

TEST(ConvexVolume, BoxAlongDirection)
{
    const float length = 7.0f;
    ConvexVolume v(kUnitBox, Vector3(2.0f, 0.0f, 0.0f), length, 1);
    ASSERT_EQ(v.GetKind(), VK_BoxAlongDirection);
    ASSERT_EQ(v.GetNumPlanes(), 6u);
    for (uint i = 0; i < 4; ++i)
        EXPECT_EQ(v.GetPlane(i).normal.x, 0.0f) << i;
    const MPlane* nearCap = v.GetNearCap();
    const MPlane* farCap = v.GetFarCap();
    ASSERT_TRUE(nearCap && farCap);
    EXPECT_EQ(nearCap->normal, Vector3(1, 0, 0));
    EXPECT_EQ(nearCap->dist, -1.0f);
    EXPECT_EQ(farCap->normal, Vector3(-1, 0, 0));
    EXPECT_EQ(farCap->dist, -(-1.0f + length));
    // The shadow: behind the box along the light, as wide as the box.
    EXPECT_TRUE(v.ContainsPoint(Vector3(5.0f, 0.9f, -0.9f)));
    EXPECT_FALSE(v.ContainsPoint(Vector3(5.0f, 1.1f, 0.0f)));
    EXPECT_FALSE(v.ContainsPoint(Vector3(6.5f, 0.0f, 0.0f)));

    // A diagonal light: six sides, and every point of the box's shadow ray
    // from a box corner is inside.
    ConvexVolume diag(kUnitBox, Vector3(1.0f, 1.0f, -1.0f), 20.0f, 1);
    EXPECT_EQ(diag.GetNumPlanes(), 8u);
    Vector3 u = Vector3(1.0f, 1.0f, -1.0f).Normalized();
    for (int k = 0; k < 8; ++k) {
        Vector3 c((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f);
        EXPECT_TRUE(diag.ContainsPoint(c + u * 3.0f)) << k;
    }
}

TEST(ConvexVolume, BoxFromPoint)
{
    ConvexVolume inside;
    inside.SetBox(kUnitBox);
    inside.SetBoxFromPoint(kUnitBox, Vector3(0.5f, 0.0f, 0.0f), 10.0f);
    EXPECT_EQ(inside.GetKind(), VK_Box); // a light inside changes nothing
    EXPECT_EQ(inside.GetNumPlanes(), 6u);

    ConvexVolume v(kUnitBox, Vector3(5.0f, 0.0f, 0.0f), 20.0f, 0);
    ASSERT_EQ(v.GetKind(), VK_BoxFromPoint);
    ASSERT_EQ(v.GetNumPlanes(), 6u);
    // At x = -3 the shadow is twice as wide as the box.
    EXPECT_TRUE(v.ContainsPoint(Vector3(-3.0f, 1.9f, -1.9f)));
    EXPECT_FALSE(v.ContainsPoint(Vector3(-3.0f, 2.1f, 0.0f)));
    EXPECT_FALSE(v.ContainsPoint(Vector3(3.0f, 0.0f, 0.0f))); // between light and box
    EXPECT_TRUE(v.ContainsPoint(Vector3(-14.9f, 0.0f, 0.0f)));
    EXPECT_FALSE(v.ContainsPoint(Vector3(-15.1f, 0.0f, 0.0f)));
    EXPECT_EQ(v.GetNearCap()->dist, -1.0f);
}

TEST(ConvexVolume, PolygonForms)
{
    // Both windings give the same region.
    const Vector3 ccw[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    const Vector3 cw[4] = {ccw[3], ccw[2], ccw[1], ccw[0]};
    for (const Vector3* poly : {ccw, cw}) {
        ConvexVolume along(poly, 4, Vector3(0, 0, -2), 5.0f, 1);
        EXPECT_EQ(along.GetKind(), VK_PolygonAlongDirection);
        EXPECT_EQ(along.GetNumPlanes(), 6u);
        EXPECT_TRUE(along.ContainsPoint(Vector3(0.5f, 0.5f, -4.0f)));
        EXPECT_FALSE(along.ContainsPoint(Vector3(0.5f, 0.5f, -5.5f)));
        EXPECT_FALSE(along.ContainsPoint(Vector3(1.5f, 0.5f, -1.0f)));
        EXPECT_FALSE(along.ContainsPoint(Vector3(0.5f, 0.5f, 0.5f)));

        ConvexVolume from(poly, 3, Vector3(0.2f, 0.2f, 4.0f), 10.0f, 0);
        EXPECT_EQ(from.GetKind(), VK_PolygonFromPoint);
        EXPECT_EQ(from.GetNumPlanes(), 5u);
        Vector3 centre = (poly[0] + poly[1] + poly[2]) * 0.33333334f;
        Vector3 ray = (centre - Vector3(0.2f, 0.2f, 4.0f)).Normalized();
        EXPECT_TRUE(from.ContainsPoint(centre + ray * 2.0f));
        EXPECT_FALSE(from.ContainsPoint(centre - ray * 0.5f));
    }
    ConvexVolume untouched(kUnitBox);
    untouched.SetPolygonFromPoint(ccw, 2, Vector3(0, 0, 5), 10.0f);
    EXPECT_EQ(untouched.GetKind(), VK_Box);
    EXPECT_EQ(untouched.GetNumPlanes(), 6u);
}

TEST(ConvexVolume, ContainmentAndOverlap)
{
    ConvexVolume v(kUnitBox);
    EXPECT_TRUE(v.ContainsPoint(Vector3(1.0005f, 0, 0)));
    EXPECT_FALSE(v.ContainsPoint(Vector3(1.002f, 0, 0)));
    EXPECT_TRUE(v.ContainsBox(AAB(-1, -1, -1, 1.0005f, 1, 1)));
    EXPECT_FALSE(v.ContainsBox(AAB(-1, -1, -1, 1.5f, 1, 1)));
    EXPECT_TRUE(v.ContainsBoxCenter(AAB(0, 0, 0, 1.5f, 1.5f, 1.5f)));
    EXPECT_TRUE(v.IntersectsBox(AAB(0.5f, 0.5f, 0.5f, 3, 3, 3)));
    EXPECT_TRUE(v.IntersectsBox(AAB(1.0f, 0, 0, 3, 3, 3))); // touching
    EXPECT_FALSE(v.IntersectsBox(AAB(1.1f, 0, 0, 3, 3, 3)));
    EXPECT_TRUE(v.IntersectsSphere(Vector3(1.9f, 0, 0), 1.0f));
    EXPECT_FALSE(v.IntersectsSphere(Vector3(2.1f, 0, 0), 1.0f));
    ConvexVolume none;
    EXPECT_TRUE(none.ContainsPoint(Vector3(1e6f, 0, 0)));

    v.Offset(1.0f); // every plane moves inward by 1
    EXPECT_FALSE(v.ContainsPoint(Vector3(0.5f, 0, 0)));
    EXPECT_TRUE(v.ContainsPoint(Vector3(0, 0, 0)));
    v.Offset(-1.0f);
    v.FacePoint(Vector3(3, 0, 0)); // the +x face turns round
    EXPECT_TRUE(v.ContainsPoint(Vector3(3, 0, 0)));
    EXPECT_EQ(v.GetPlane(2).normal, Vector3(1, 0, 0));
    EXPECT_EQ(v.GetPlane(2).dist, 1.0f);
}

TEST(ConvexVolume, RemovePlaneKinds)
{
    struct Case {
        int directional;
        uint index; // from the end
        VolumeKind after;
    } cases[] = {{0, 2, VK_RingPyramid}, {0, 1, VK_General}, {1, 2, VK_RingPyramid}, {1, 3, VK_General}};
    for (const Case& c : cases) {
        ConvexVolume v(kUnitBox, Vector3(5, 0, 0), 10.0f, c.directional);
        const uint count = v.GetNumPlanes();
        MPlane last = v.GetPlane(count - 1);
        ASSERT_TRUE(v.RemovePlane(count - c.index));
        EXPECT_EQ(v.GetKind(), c.after);
        EXPECT_EQ(v.GetNumPlanes(), count - 1);
        if (c.index == 2) {
            EXPECT_TRUE(SamePlane(v.GetPlane(count - 2), last)); // the far cap takes the slot
        }
    }
    ConvexVolume box(kUnitBox);
    EXPECT_FALSE(box.RemovePlane(6u));
    EXPECT_TRUE(box.RemovePlane(4u));
    EXPECT_EQ(box.GetKind(), VK_General);

    ConvexVolume v(kUnitBox);
    MPlane extra(Vector3(0, 0, 1), -5.0f);
    v.AddPlane(extra);
    EXPECT_EQ(v.GetKind(), VK_General);
    EXPECT_EQ(v.GetFarCap(), nullptr);
    v.AddPlane(extra);
    EXPECT_EQ(v.FindPlane(extra), 7);
    EXPECT_TRUE(v.RemovePlane(extra));
    EXPECT_EQ(v.FindPlane(extra), 6);
    EXPECT_TRUE(v.RemovePlane(extra));
    EXPECT_FALSE(v.RemovePlane(extra));
    EXPECT_EQ(v.GetNumPlanes(), 6u);
}

TEST(ConvexStaticBuffer, RingWrapsAndRefusesWhatCannotFit)
{
    ConvexStaticBuffer ring(102);
    EXPECT_EQ(ring.GetCapacity(), 104u);
    // Where a block starts in the ring, in bytes from its base.
    const auto at = [&ring](void* block) { return static_cast<unsigned char*>(block) - ring.GetBase(); };
    ASSERT_EQ(at(ring.Alloc(30)), 0);
    EXPECT_EQ(ring.GetUsed(), 32u);
    void* b = ring.Alloc(40);
    EXPECT_EQ(at(b), 32);
    // Growing the last block stays in place while it fits.
    EXPECT_EQ(at(ring.Resize(b, 60)), 32);
    EXPECT_EQ(ring.GetUsed(), 92u);
    // It no longer fits: a new block at the start of the ring.
    EXPECT_EQ(at(ring.Resize(b, 80)), 0);
    EXPECT_EQ(ring.GetUsed(), 80u);
    // A block that is not the last one is never grown in place.
    EXPECT_EQ(at(ring.Resize(b, 8)), 80);
    // A request past the end wraps to the start.
    EXPECT_EQ(at(ring.Alloc(30)), 0);
    LogCapture log;
    EXPECT_EQ(ring.Alloc(105), nullptr);
    EXPECT_EQ(ring.Resize(ring.Alloc(4), 200), nullptr);
    EXPECT_EQ(log.lines.size(), 2u);

    ConvexStaticBuffer empty(0);
    EXPECT_EQ(empty.Alloc(4), nullptr);

    // A list on a ring that runs out stays as it was.
    ConvexStaticBuffer small(64);
    ScratchArray<MPlane> planes(&small);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(planes.Insert(MPlane(Vector3(1, 0, 0), float(i))), -1);
    EXPECT_EQ(planes.Count(), 0u);
}

TEST(ConvexStaticBuffer, PlaneListsGrowByTwicePlusEight)
{
    ConvexStaticBuffer ring(4096);
    PlaneList list(&ring);
    list.Insert(MPlane(Vector3(1, 0, 0), 1.0f));
    EXPECT_EQ(list.Capacity(), 8u);
    for (int i = 1; i < 9; ++i)
        list.Insert(MPlane(Vector3(1, 0, 0), float(i + 1)));
    EXPECT_EQ(list.Capacity(), 24u);
    // Another block came between: the list moves and keeps its planes.
    ring.Alloc(4);
    for (int i = 9; i < 25; ++i)
        list.Insert(MPlane(Vector3(1, 0, 0), float(i + 1)));
    EXPECT_EQ(list.Capacity(), 56u);
    for (uint i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i].dist, float(i + 1));
    PlaneList copy(list);
    EXPECT_EQ(copy.Count(), 25u);
    EXPECT_EQ(copy[24].dist, 25.0f);
    // The copy has planes of its own: a change to the list leaves it as it was.
    list[0].dist = -1.0f;
    EXPECT_EQ(copy[0].dist, 1.0f);
}
