#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "math/qlr_polyhedron.h"
#include "support/log_capture.h"

using namespace qlr;

namespace {

const AAB kUnitBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);

// Every vertex lies on the planes it lists and inside the others; edges join
// vertices with two common planes.
::testing::AssertionResult KeepsInvariant(const Polyhedron& p)
{
    for (uint i = 0; i < p.GetNumVertices(); ++i) {
        const PolyVertex& v = p.GetVertex(i);
        for (uint k = 0; k < p.GetNumPlanes(); ++k) {
            float d = p.GetPlane(k).Distance(v.position);
            bool listed = false;
            for (uint j = 0; j < v.numPlanes; ++j)
                listed = listed || v.planes[j] == k;
            if (listed && std::fabs(d) > 0.001f)
                return ::testing::AssertionFailure() << "vertex " << i << " off its plane " << k << " by " << d;
            if (!listed && d < -0.001f)
                return ::testing::AssertionFailure() << "vertex " << i << " outside plane " << k << " by " << d;
        }
    }
    for (uint i = 0; i < p.GetNumEdges(); ++i) {
        const PolyEdge& e = p.GetEdge(i);
        if (e.v0 >= p.GetNumVertices() || e.v1 >= p.GetNumVertices() || e.p0 >= p.GetNumPlanes() ||
            e.p1 >= p.GetNumPlanes())
            return ::testing::AssertionFailure() << "edge " << i << " out of range";
        for (uint v : {e.v0, e.v1})
            for (uint plane : {e.p0, e.p1})
                if (std::fabs(p.GetPlane(plane).Distance(p.GetVertex(v).position)) > 0.001f)
                    return ::testing::AssertionFailure() << "edge " << i << " off plane " << plane;
    }
    return ::testing::AssertionSuccess();
}

// The vertices of a plane set by brute force in double precision.
std::vector<Vector3> BruteForceVertices(const std::vector<MPlane>& planes)
{
    std::vector<Vector3> out;
    const size_t n = planes.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                const MPlane* p[3] = {&planes[i], &planes[j], &planes[k]};
                double m[3][3], b[3];
                for (int r = 0; r < 3; ++r) {
                    m[r][0] = p[r]->normal.x;
                    m[r][1] = p[r]->normal.y;
                    m[r][2] = p[r]->normal.z;
                    b[r] = p[r]->dist;
                }
                double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
                if (std::fabs(det) < 1e-9)
                    continue;
                double x[3];
                for (int c = 0; c < 3; ++c) {
                    double mc[3][3];
                    for (int r = 0; r < 3; ++r)
                        for (int s = 0; s < 3; ++s)
                            mc[r][s] = s == c ? b[r] : m[r][s];
                    x[c] = (mc[0][0] * (mc[1][1] * mc[2][2] - mc[1][2] * mc[2][1]) -
                            mc[0][1] * (mc[1][0] * mc[2][2] - mc[1][2] * mc[2][0]) +
                            mc[0][2] * (mc[1][0] * mc[2][1] - mc[1][1] * mc[2][0])) /
                           det;
                }
                bool inside = true;
                for (const MPlane& q : planes)
                    inside = inside && q.normal.x * x[0] + q.normal.y * x[1] + q.normal.z * x[2] - q.dist >= -1e-4;
                if (!inside)
                    continue;
                Vector3 v{static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])};
                bool dup = false;
                for (const Vector3& w : out)
                    dup = dup || (w - v).AllAbsLessThan(0.001f);
                if (!dup)
                    out.push_back(v);
            }
    return out;
}

::testing::AssertionResult SameVertices(const Polyhedron& p, const std::vector<Vector3>& expected)
{
    if (p.GetNumVertices() != expected.size())
        return ::testing::AssertionFailure() << p.GetNumVertices() << " vertices, expected " << expected.size();
    for (const Vector3& e : expected) {
        bool found = false;
        for (uint i = 0; i < p.GetNumVertices() && !found; ++i)
            found = (p.GetVertex(i).position - e).AllAbsLessThan(0.002f);
        if (!found)
            return ::testing::AssertionFailure() << "missing " << e.x << "," << e.y << "," << e.z;
    }
    return ::testing::AssertionSuccess();
}

std::vector<MPlane> PlanesOf(const ConvexVolume& v)
{
    std::vector<MPlane> out;
    for (uint i = 0; i < v.GetNumPlanes(); ++i)
        out.push_back(v.GetPlane(i));
    return out;
}

Vector3 RandomUnit(std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (;;) {
        Vector3 v(u(rng), u(rng), u(rng));
        float l = v.Length();
        if (l > 0.1f && l <= 1.0f)
            return v * (1.0f / l);
    }
}

} // namespace

TEST(Polyhedron, BoxTopologyAndCentre)
{
    Polyhedron p(AAB(1.0f, 2.0f, 3.0f, 3.0f, 6.0f, 4.0f));
    EXPECT_FALSE(p.IsUpToDate());
    EXPECT_EQ(p.GetCenter(), Vector3(0, 0, 0)); // out of date
    p.Update();
    EXPECT_TRUE(p.IsUpToDate());
    EXPECT_EQ(p.GetNumVertices(), 8u);
    EXPECT_EQ(p.GetNumEdges(), 12u);
    EXPECT_EQ(p.GetEulerNumber(), 2);
    Vector3 c = p.GetCenter();
    EXPECT_FLOAT_EQ(c.x, 2.0f);
    EXPECT_FLOAT_EQ(c.y, 4.0f);
    EXPECT_FLOAT_EQ(c.z, 3.5f);
    EXPECT_TRUE(KeepsInvariant(p));
}

TEST(Polyhedron, Classify)
{
    Polyhedron p(kUnitBox);
    p.Update();
    struct Case {
        float x;
        int result;
    } cases[] = {{0.0f, 0}, {2.0f, -1}, {-2.0f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(p.Classify(MPlane(Vector3(1, 0, 0), c.x)), c.result) << c.x;
    Polyhedron empty;
    EXPECT_EQ(empty.Classify(MPlane(Vector3(1, 0, 0), 0)), 0);
}

TEST(Polyhedron, ClipAndSplitByPlane)
{
    Polyhedron box(kUnitBox);
    const MPlane cut(Vector3(1, 0, 0), 0.0f);
    Polyhedron clipped;
    clipped.ClipByPlane(box, cut);
    EXPECT_TRUE(box.IsUpToDate()); // the source was brought up to date
    EXPECT_EQ(clipped.GetNumVertices(), 8u);
    EXPECT_EQ(clipped.GetNumEdges(), 12u);
    EXPECT_EQ(clipped.GetNumPlanes(), 6u);
    EXPECT_EQ(clipped.GetEulerNumber(), 2);
    EXPECT_TRUE(SamePlane(clipped.GetPlane(5), cut));
    EXPECT_TRUE(KeepsInvariant(clipped));
    for (uint i = 0; i < clipped.GetNumVertices(); ++i)
        EXPECT_GE(clipped.GetVertex(i).position.x, 0.0f);

    Polyhedron front, back;
    box.SplitByPlane(cut, front, back);
    for (const Polyhedron* part : {&front, &back}) {
        EXPECT_EQ(part->GetNumVertices(), 8u);
        EXPECT_EQ(part->GetNumEdges(), 12u);
        EXPECT_EQ(part->GetNumPlanes(), 6u);
        EXPECT_TRUE(KeepsInvariant(*part));
        EXPECT_TRUE(part->IsUpToDate());
    }
    const MPlane& last = back.GetPlane(5);
    EXPECT_EQ(last.normal, Vector3(-1, 0, 0));
    EXPECT_EQ(last.dist, 0.0f);

    // Wholly in front: an exact copy; wholly behind (or on): empty.
    Polyhedron copy;
    copy.ClipByPlane(box, MPlane(Vector3(1, 0, 0), -1.0f));
    EXPECT_EQ(copy.GetNumVertices(), 8u);
    EXPECT_EQ(copy.GetNumPlanes(), 6u);
    EXPECT_EQ(copy.GetKind(), VK_Box);
    Polyhedron none;
    none.ClipByPlane(box, MPlane(Vector3(1, 0, 0), 1.0f));
    EXPECT_EQ(none.GetNumVertices(), 0u);
    EXPECT_EQ(none.GetNumPlanes(), 0u);
    // A split that leaves one side empty fills only the other output.
    Polyhedron f2(kUnitBox), b2(kUnitBox);
    box.SplitByPlane(MPlane(Vector3(1, 0, 0), 5.0f), f2, b2);
    EXPECT_EQ(b2.GetNumVertices(), 8u);
    EXPECT_FALSE(f2.IsUpToDate()); // left as it was
    // Out of date: nothing happens.
    Polyhedron dirty(kUnitBox), f3, b3;
    dirty.SplitByPlane(cut, f3, b3);
    EXPECT_EQ(f3.GetNumPlanes(), 0u);

    // Clipping a polyhedron by a plane in place.
    Polyhedron self(kUnitBox);
    self.ClipByPlane(self, cut);
    EXPECT_EQ(self.GetNumVertices(), 8u);
    EXPECT_TRUE(KeepsInvariant(self));
}

TEST(Polyhedron, CutsThroughVerticesAndEdges)
{
    // The plane x + y = 0 holds two edges of the box: the front part is a
    // triangular prism whose faces -x and -y are gone.
    Polyhedron box(kUnitBox);
    Vector3 n = Vector3(1, 1, 0).Normalized();
    Polyhedron front, back;
    box.Update();
    box.SplitByPlane(MPlane(n, 0.0f), front, back);
    for (const Polyhedron* part : {&front, &back}) {
        EXPECT_EQ(part->GetNumVertices(), 6u);
        EXPECT_EQ(part->GetNumPlanes(), 5u);
        EXPECT_EQ(part->GetNumEdges(), 9u);
        EXPECT_EQ(part->GetEulerNumber(), 2);
        EXPECT_TRUE(KeepsInvariant(*part));
    }
    // A plane through one corner only: the corner goes to the side of its
    // edges' other ends.
    Polyhedron corner;
    Vector3 d = Vector3(1, 1, 1).Normalized();
    corner.ClipByPlane(box, MPlane(d, Vector3::Dot(d, Vector3(-1, -1, 1))));
    EXPECT_TRUE(KeepsInvariant(corner));
    EXPECT_EQ(corner.GetEulerNumber(), 2);
    EXPECT_EQ(corner.GetNumVertices(), 7u);
}

TEST(Polyhedron, ClipByVolume)
{
    Polyhedron p(kUnitBox);
    ConvexVolume apart(AAB(5, 5, 5, 6, 6, 6)); // outside without cutting
    EXPECT_FALSE(p.ClipByVolume(apart));
    EXPECT_EQ(p.GetNumVertices(), 8u);
    EXPECT_EQ(p.GetKind(), VK_Box);

    ConvexVolume cutter(AAB(0, 0, 0, 3, 3, 3));
    EXPECT_TRUE(p.ClipByVolume(cutter));
    EXPECT_EQ(p.GetNumVertices(), 8u);
    EXPECT_EQ(p.GetNumPlanes(), 6u);
    EXPECT_TRUE(KeepsInvariant(p));
    EXPECT_NEAR(p.GetCenter().x, 0.5f, 1e-5f);

    // A volume of 64 planes around a sphere cuts the box into a rounded
    // solid; the scratch ring holds the whole computation.
    ConvexVolume ball;
    std::mt19937 rng(7);
    for (int i = 0; i < 64; ++i) {
        Vector3 u = RandomUnit(rng);
        ball.AddPlane(MPlane(u.Negated(), -1.2f));
    }
    Polyhedron q(kUnitBox);
    EXPECT_TRUE(q.ClipByVolume(ball));
    EXPECT_TRUE(KeepsInvariant(q));
    EXPECT_EQ(q.GetEulerNumber(), 2);
}

TEST(Polyhedron, ExtendByPoint)
{
    DebugOutputCapture debug;
    Polyhedron p(kUnitBox);
    EXPECT_FALSE(p.Extend(Vector3(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(p.GetNumPlanes(), 6u);
    EXPECT_TRUE(p.Extend(Vector3(3, 0, 0))); // a pyramid on the +x face
    EXPECT_TRUE(p.IsUpToDate());
    EXPECT_EQ(p.GetNumVertices(), 9u);
    EXPECT_EQ(p.GetNumPlanes(), 9u);
    EXPECT_EQ(p.GetNumEdges(), 16u);
    EXPECT_TRUE(KeepsInvariant(p));
    EXPECT_TRUE(p.ContainsPoint(Vector3(2.9f, 0, 0)));
    EXPECT_FALSE(p.ContainsPoint(Vector3(2.0f, 0.9f, 0)));
    EXPECT_FALSE(p.Extend(Vector3(2.0f, 0, 0)));
    // The slow-path note goes out once per process.
    int notes = 0;
    for (const std::string& line : debug.lines)
        notes += line == "Polyhedron::Extend function not optimized\n";
    EXPECT_EQ(notes, 1);
}

TEST(Polyhedron, TrianglesFaceOutward)
{
    Polyhedron p(AAB(0, 0, 0, 2, 4, 6));
    uint indices[64], indexCount = 0, positionCount = 0;
    Vector3 positions[16];
    p.GetTriangles(indices, indexCount, positions, positionCount);
    EXPECT_EQ(indexCount, 36u);
    EXPECT_EQ(positionCount, 8u);
    const Vector3 centre(1, 2, 3);
    for (uint t = 0; t < indexCount; t += 3) {
        ASSERT_LT(indices[t + 2], positionCount);
        const Vector3& a = positions[indices[t]];
        const Vector3& b = positions[indices[t + 1]];
        const Vector3& c = positions[indices[t + 2]];
        Vector3 n = Vector3::Cross(c - a, b - a);
        EXPECT_GT(n.Length(), 0.0f);
        EXPECT_LT(Vector3::Dot(n, centre - a), 0.0f) << "triangle " << t / 3;
    }
}

TEST(Polyhedron, MoveTo)
{
    Polyhedron p(kUnitBox);
    p.Update();
    p.MoveTo(10, 0, 0);
    for (uint i = 0; i < p.GetNumVertices(); ++i)
        EXPECT_NEAR(std::fabs(p.GetVertex(i).position.x - 10.0f), 1.0f, 1e-5f);
    EXPECT_EQ(p.GetPlane(0).dist, 9.0f);   // x >= 9
    EXPECT_EQ(p.GetPlane(2).dist, -11.0f); // -x >= -11
    EXPECT_EQ(p.GetPlane(1).dist, -1.0f);
    EXPECT_TRUE(KeepsInvariant(p));
    EXPECT_EQ(p.GetKind(), VK_Box);
}

TEST(Polyhedron, BuildersByKind)
{
    // Each layout's builder against the brute-force vertices of its planes.
    ViewFrustum ortho;
    Matrix43 view(Matrix33::FromAngles(30.0f, 20.0f, 10.0f, 1.0f), Vector3(1, 2, 3));
    ortho.InitOrthographic(63, view, 4.0f, 3.0f, 0.0f, 10.0f);
    const Vector3 tri[3] = {Vector3(0, 0, 0), Vector3(2, 0, 0.5f), Vector3(0, 3, 0)};
    const Vector3 quad[4] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 1, 0), Vector3(0, 1, 0)};
    std::vector<Polyhedron> shapes;
    shapes.emplace_back(AAB(-1, -2, -3, 4, 5, 6));
    shapes.emplace_back(kUnitBox, Vector3(0.3f, -0.7f, 0.2f), 8.0f, 1);
    shapes.emplace_back(kUnitBox, Vector3(0.0f, 0.0f, -1.0f), 8.0f, 1);
    shapes.emplace_back(kUnitBox, Vector3(4.0f, -3.0f, 2.0f), 20.0f, 0);
    shapes.emplace_back(ortho, false);
    shapes.emplace_back(ortho, true);
    shapes.emplace_back(tri, 3, Vector3(0.5f, 0.5f, 4.0f), 12.0f, 0);
    shapes.emplace_back(quad, 4, Vector3(0.1f, 0.2f, -1.0f), 5.0f, 1);
    Polyhedron general(kUnitBox);
    general.AddPlane(MPlane(Vector3(-1, -1, -1).Normalized(), -1.0f));
    shapes.push_back(general);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Polyhedron& p = shapes[i];
        std::vector<MPlane> planes = PlanesOf(p);
        p.Update();
        if (i == 5) { // open frustum: four sides and the far plane
            EXPECT_EQ(p.GetNumPlanes(), 5u);
            continue;
        }
        EXPECT_TRUE(SameVertices(p, BruteForceVertices(planes))) << "shape " << i;
        EXPECT_TRUE(KeepsInvariant(p)) << "shape " << i;
        EXPECT_EQ(p.GetEulerNumber(), 2) << "shape " << i;
    }
    // Kinds whose layout has no builder of its own, and a frustum copy of
    // four planes, take the general builder.
    ViewFrustum four;
    four.Clear();
    four.AddPlane(MPlane(Vector3(0, 0, 1), 0.0f));
    four.AddPlane(MPlane(Vector3(1, 0, -1).Normalized(), -1.0f));
    four.AddPlane(MPlane(Vector3(-1, 1, -1).Normalized(), -1.0f));
    four.AddPlane(MPlane(Vector3(-1, -1, -1).Normalized(), -1.0f));
    Polyhedron tetra(four, false);
    EXPECT_EQ(tetra.GetKind(), VK_Frustum);
    tetra.Update();
    EXPECT_EQ(tetra.GetNumVertices(), 4u);
    EXPECT_EQ(tetra.GetNumEdges(), 6u);
    EXPECT_TRUE(KeepsInvariant(tetra));
    ViewFrustum seven = ortho;
    seven.AddPlane(MPlane(Vector3(0, 0, 1), -100.0f));
    Polyhedron copy(seven, false);
    copy.Update();
    EXPECT_EQ(copy.GetKind(), VK_Frustum);
    EXPECT_EQ(copy.GetNumVertices(), 8u);

    // Removing the near cap leaves a pyramid, built by the ring pyramid
    // builder.
    Polyhedron pyramid(kUnitBox, Vector3(5.0f, 0.5f, 0.0f), 20.0f, 0);
    ASSERT_TRUE(pyramid.RemovePlane(pyramid.GetNumPlanes() - 2));
    EXPECT_EQ(pyramid.GetKind(), VK_RingPyramid);
    std::vector<MPlane> planes = PlanesOf(pyramid);
    Polyhedron rebuilt = pyramid; // still dirty
    rebuilt.Update();
    EXPECT_TRUE(KeepsInvariant(rebuilt));
    EXPECT_TRUE(SameVertices(rebuilt, BruteForceVertices(planes)));
}

TEST(Polyhedron, RandomPlaneSetsAgreeWithBruteForce)
{
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<float> radius(0.5f, 2.0f);
    std::uniform_real_distribution<float> offset(-0.4f, 0.4f);
    for (int round = 0; round < 40; ++round) {
        Polyhedron p(AAB(-3, -3, -3, 3, 3, 3));
        p.AddPlane(MPlane(Vector3(1, 0, 0), -2.9f)); // general from now on
        const int extra = 4 + round % 12;
        for (int i = 0; i < extra; ++i)
            p.AddPlane(MPlane(RandomUnit(rng).Negated(), -radius(rng)));
        std::vector<MPlane> planes = PlanesOf(p);
        p.Update();
        ASSERT_TRUE(SameVertices(p, BruteForceVertices(planes))) << "round " << round;
        ASSERT_TRUE(KeepsInvariant(p)) << "round " << round;

        // Cuts, splits and growth keep the invariant.
        MPlane cut(RandomUnit(rng), offset(rng));
        Polyhedron clipped;
        clipped.ClipByPlane(p, cut);
        EXPECT_TRUE(KeepsInvariant(clipped)) << "round " << round;
        EXPECT_TRUE(SameVertices(clipped, BruteForceVertices(PlanesOf(clipped)))) << "round " << round;
        Polyhedron front, back;
        p.SplitByPlane(cut, front, back);
        EXPECT_TRUE(KeepsInvariant(front)) << "round " << round;
        EXPECT_TRUE(KeepsInvariant(back)) << "round " << round;
        EXPECT_EQ(front.GetNumVertices(), clipped.GetNumVertices());

        Polyhedron grown(p);
        Vector3 out = RandomUnit(rng) * 4.0f;
        if (grown.Extend(out)) {
            EXPECT_TRUE(KeepsInvariant(grown)) << "round " << round;
            EXPECT_TRUE(grown.ContainsPoint(out));
            for (uint i = 0; i < p.GetNumVertices(); ++i)
                EXPECT_TRUE(grown.ContainsPoint(p.GetVertex(i).position));
        }
    }
}
