#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "math/qlr_matrix.h"

using namespace qlr;

namespace {

void ExpectVec(const Vector3& v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void ExpectMat(const Matrix33& a, const Matrix33& b, float tol = 1e-6f)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

// Double-precision Gauss-Jordan inverse with full row pivoting.
bool InverseDouble(int n, const double* in, double* out)
{
    double a[4][8];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 2 * n; ++j)
            a[i][j] = j < n ? in[i * n + j] : (j - n == i ? 1.0 : 0.0);
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        if (a[p][c] == 0.0)
            return false;
        for (int j = 0; j < 2 * n; ++j)
            std::swap(a[c][j], a[p][j]);
        double f = a[c][c];
        for (int j = 0; j < 2 * n; ++j)
            a[c][j] /= f;
        for (int r = 0; r < n; ++r)
            if (r != c) {
                double g = a[r][c];
                for (int j = 0; j < 2 * n; ++j)
                    a[r][j] -= g * a[c][j];
            }
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out[i * n + j] = a[i][j + n];
    return true;
}

Quaternion AxisAngle(Vector3 axis, float degrees)
{
    axis.Normalize();
    double h = degrees * 3.14159265358979 / 360.0;
    float s = static_cast<float>(std::sin(h));
    return Quaternion(axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(h)));
}

} // namespace

TEST(Matrix33, RotationSenseAndAngleTriples)
{
    // Row vectors, right-handed: Y about X by 90 goes to Z.
    ExpectVec(Matrix33::RotationX(90).TransformVector(Vector3(0, 1, 0)), 0, 0, 1);
    ExpectVec(Matrix33::RotationY(90).TransformVector(Vector3(0, 0, 1)), 1, 0, 0);
    ExpectVec(Matrix33::RotationZ(90).TransformVector(Vector3(1, 0, 0)), 0, 1, 0);

    Matrix33 twice = Matrix33::FromAngles(0, 0, 0, 2);
    Matrix33 ref;
    ref.SetDiagonal(2, 2, 2);
    ExpectMat(twice, ref, 0);
    ExpectVec(Matrix33::FromAngles(90, 0, 0, 1).TransformVector(Vector3(0, 1, 0)), 0, 0, 1);
    ExpectMat(Matrix33::FromAngles(37, 0, 0, 1), Matrix33::RotationX(37), 0);
    ExpectMat(Matrix33::FromAngles(0, 37, 0, 1), Matrix33::RotationY(37), 0);
    ExpectMat(Matrix33::FromAngles(0, 0, 37, 1), Matrix33::RotationZ(37), 0);
    // X first, then Y, then Z about the fixed axes.
    ExpectMat(Matrix33::FromAngles(20, 30, 40, 1),
              Matrix33::RotationX(20) * Matrix33::RotationY(30) * Matrix33::RotationZ(40), 1e-6f);

    // The angle triple is (Y, Z, X).
    struct Case {
        Vector3 angles, xImage;
    } cases[] = {
        {Vector3(90, 0, 0), Vector3(0, 0, -1)},
        {Vector3(0, 90, 0), Vector3(0, 1, 0)},
        {Vector3(0, 0, 90), Vector3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        Matrix43 m(true);
        m.m[3] = Vector3(7, 8, 9);
        m.SetAngles(c.angles);
        ExpectVec(m.TransformVector(Vector3(1, 0, 0)), c.xImage.x, c.xImage.y, c.xImage.z);
        ExpectVec(m.m[3], 7, 8, 9, 0); // the translation stays
    }
    Matrix43 s(true);
    s.SetAnglesScaled(Vector3(0, 0, 0), 3);
    EXPECT_EQ(s.m[1][1], 3.0f);
}

// The rows' angles: heading, elevation (nose down positive), roll; the
// first two come back swapped against SetAngles' order, and a forward row a
// rounding step longer than 1 still gives a finite elevation.
TEST(Matrix43, AnglesOfTheRows)
{
    struct Case {
        Vector3 set, angles;
    } cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
        {Vector3(10, 20, 30), Vector3(20, 10, 30)},
        {Vector3(0, 90, 0), Vector3(90, 0, 0)},
        {Vector3(-45, 135, 0), Vector3(135, -45, 0)},
        {Vector3(0, 0, -60), Vector3(0, 0, -60)},
    };
    for (const Case& c : cases) {
        Matrix43 m(true);
        m.SetAngles(c.set);
        const Vector3 a = m.GetAngles();
        EXPECT_NEAR(a.x, c.angles.x, 1e-3f) << c.set.x << c.set.y;
        EXPECT_NEAR(a.y, c.angles.y, 1e-3f) << c.set.x << c.set.y;
        EXPECT_NEAR(a.z, c.angles.z, 1e-3f) << c.set.x << c.set.y;
    }
    Matrix43 steep(true);
    steep.m[0] = Vector3(0, 0, 1.0000001f);
    steep.m[2] = Vector3(-1, 0, 0);
    EXPECT_FLOAT_EQ(steep.GetAngles().y, -90.0f);
}

TEST(Matrix33, FramesAndChecks)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int k = 0; k < 200; ++k) {
        Vector3 d = Vector3(u(rng), u(rng), u(rng)).Normalized();
        for (const Matrix33& f : {Matrix33::FromAxisX(d), Matrix33::FromAxisZ(d)}) {
            EXPECT_TRUE(f.IsRotation());
            EXPECT_TRUE(f.HasOrthogonalRows());
            Vector3 c = Vector3::Cross(f[0], f[1]);
            ExpectVec(c, f[2].x, f[2].y, f[2].z, 1e-5f);
        }
        EXPECT_EQ(Matrix33::FromAxisX(d)[0], d);
        EXPECT_EQ(Matrix33::FromAxisZ(d)[2], d);
    }
    ExpectMat(Matrix33::FromAxisZ(Vector3(0, 1, 0)),
              Matrix33::FromRows(Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0)));
    Matrix33 scaled = Matrix33::RotationX(30);
    scaled[1] = scaled[1] * 2;
    EXPECT_FALSE(scaled.HasUnitRows());
    scaled.NormalizeRows();
    EXPECT_TRUE(scaled.IsRotation());
    Matrix33 mirror;
    mirror.SetDiagonal(1, 1, -1);
    EXPECT_TRUE(mirror.HasUnitRows());
    EXPECT_FALSE(mirror.IsRotation());
}

TEST(Matrix33, AroundVectorTurnsTheFrameAboutTheVector)
{
    Vector3 d(0, 0, 1);
    Matrix33 zero = Matrix33::AroundVector(d, 0);
    Vector3 p = Vector3::Perpendicular(d), q = Vector3::Cross(p, d);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(zero[i][0], d[i]);
        EXPECT_EQ(zero[i][1], p[i]);
        EXPECT_EQ(zero[i][2], q[i]);
    }
    // Columns 1 and 2 turn about d; column 0 stays d.
    Matrix33 turned = Matrix33::AroundVector(d, 90);
    Vector3 p90 = Vector3::RotateAroundAxis(p, d, 90), q90 = Vector3::RotateAroundAxis(q, d, 90);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(turned[i][0], d[i]);
        EXPECT_NEAR(turned[i][1], p90[i], 1e-6f);
        EXPECT_NEAR(turned[i][2], q90[i], 1e-6f);
    }
    // Continuous at 0 and a rotation for a unit axis.
    ExpectMat(Matrix33::AroundVector(Vector3(1, 0, 0), 0.001f), Matrix33::AroundVector(Vector3(1, 0, 0), 0), 1e-4f);
    Matrix33 r = Matrix33::AroundVector(Vector3(1, 0, 0), 90);
    EXPECT_TRUE(r.HasUnitRows());
    EXPECT_TRUE(r.HasOrthogonalRows());
}

TEST(Matrix33, DecomposeAndSolve)
{
    Matrix33 lu;
    int perm[3];
    Matrix33 swap = Matrix33::FromRows(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1));
    ASSERT_TRUE(Matrix33::DecomposeLU(swap, lu, perm));
    EXPECT_EQ(perm[0], 1);
    EXPECT_EQ(perm[1], 0);
    EXPECT_EQ(perm[2], 2);
    Matrix33 twoEqual = Matrix33::FromRows(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(0, 0, 1));
    EXPECT_FALSE(Matrix33::DecomposeLU(twoEqual, lu, perm));
    Vector3 x(42, 42, 42);
    EXPECT_FALSE(Matrix33::SolveLU(twoEqual, Vector3(1, 1, 1), x));
    ExpectVec(x, 42, 42, 42, 0);
    // Ties in the first column keep the lower row.
    ASSERT_TRUE(
        Matrix33::DecomposeLU(Matrix33::FromRows(Vector3(2, 1, 0), Vector3(-2, 3, 1), Vector3(1, 0, 4)), lu, perm));
    EXPECT_EQ(perm[0], 0);

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-5, 5);
    for (int k = 0; k < 300; ++k) {
        Matrix33 a = Matrix33::FromRows(Vector3(u(rng), u(rng), u(rng)), Vector3(u(rng), u(rng), u(rng)),
                                        Vector3(u(rng), u(rng), u(rng)));
        if (Fabs(a.Determinant()) < 1.0f)
            continue;
        ASSERT_TRUE(Matrix33::DecomposeLU(a, lu, perm));
        // L * U reproduces the permuted rows.
        Matrix33 l, up;
        Matrix33::SplitLU(lu, l, up);
        Matrix33 prod = l * up;
        for (int i = 0; i < 3; ++i)
            ExpectVec(prod[i], a[perm[i]].x, a[perm[i]].y, a[perm[i]].z, 1e-4f);
        // a x = b solved against a double-precision inverse (a's rows are
        // the equations).
        Vector3 b(u(rng), u(rng), u(rng));
        ASSERT_TRUE(Matrix33::SolveLU(a, b, x));
        double ad[9], inv[9];
        for (int i = 0; i < 9; ++i)
            ad[i] = a[i / 3][i % 3];
        ASSERT_TRUE(InverseDouble(3, ad, inv));
        for (int i = 0; i < 3; ++i) {
            double ref = inv[i * 3] * b.x + inv[i * 3 + 1] * b.y + inv[i * 3 + 2] * b.z;
            EXPECT_NEAR(x[i], ref, 1e-4 * (1 + std::fabs(ref)));
        }
    }
}

TEST(Matrix43, InverseAgreesWithDoubleReference)
{
    Matrix43 zeroRow(1, 2, 3, 0, 0, 0, 4, 5, 6, 7, -8, 9);
    Matrix43 inv = zeroRow.Inverse();
    ExpectVec(inv[0], 1, 0, 0, 0);
    ExpectVec(inv[1], 0, 1, 0, 0);
    ExpectVec(inv[2], 0, 0, 1, 0);
    ExpectVec(inv[3], -7, 8, -9, 0);
    Matrix34 z34(zeroRow);
    Matrix34 i34 = z34.Inverse();
    ExpectVec(i34.GetTranslation(), -7, 8, -9, 0);
    EXPECT_EQ(i34.m[0][0], 1.0f);
    EXPECT_EQ(i34.m[0][1], 0.0f);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-4, 4);
    int tested = 0;
    for (int k = 0; k < 500; ++k) {
        Matrix43 m(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
        if (Fabs(m.GetMatrix33().Determinant()) < 0.5f)
            continue;
        ++tested;
        double a[16], r[16];
        Matrix44 m44(m);
        for (int i = 0; i < 16; ++i)
            a[i] = m44[i / 4][i % 4];
        ASSERT_TRUE(InverseDouble(4, a, r));
        Matrix43 mi = m.Inverse();
        Matrix44 gi;
        ASSERT_TRUE(m44.GetInverse(gi));
        Matrix43 ti = Matrix34(m).Inverse().ToMatrix43();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                double tol = 2e-4 * (1 + std::fabs(r[i * 4 + j]));
                EXPECT_NEAR(mi[i][j], r[i * 4 + j], tol);
                EXPECT_NEAR(ti[i][j], r[i * 4 + j], tol);
            }
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(gi[i / 4][i % 4], r[i], 2e-4 * (1 + std::fabs(r[i])));
        // Composition order: A then B.
        Matrix43 b(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
        Vector3 p(u(rng), u(rng), u(rng));
        Vector3 ab = (m * b).TransformPoint(p), seq = b.TransformPoint(m.TransformPoint(p));
        ExpectVec(ab, seq.x, seq.y, seq.z, 1e-3f);
    }
    EXPECT_GT(tested, 100);
}

TEST(Matrix44, GeneralInverseAndProjections)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int k = 0; k < 300; ++k) {
        Matrix44 m;
        double a[16], r[16];
        for (int i = 0; i < 16; ++i)
            a[i] = m[i / 4][i % 4] = u(rng);
        ASSERT_TRUE(InverseDouble(4, a, r));
        double cond = 0;
        for (double v : r)
            cond = std::max(cond, std::fabs(v));
        if (cond > 20) // badly conditioned: float loses too much to compare
            continue;
        Matrix44 inv;
        float det = 0;
        ASSERT_TRUE(m.GetInverse(inv, &det));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(inv[i / 4][i % 4], r[i], 1e-3 * (1 + std::fabs(r[i])));
    }
    Matrix44 singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1);
    Matrix44 out;
    out.SetIdentity();
    float det = 1;
    EXPECT_FALSE(singular.GetInverse(out, &det));
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out[0][0], 1.0f); // untouched

    // Perspective: a point on the near plane maps to depth 0, on the far to 1.
    Matrix44 proj = Matrix44::Perspective(DegToRad(90), 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(proj.TransformCoord(Vector3(0, 0, 1)).z, 0.0f, 1e-6f);
    EXPECT_NEAR(proj.TransformCoord(Vector3(0, 0, 101)).z, 1.0f, 1e-6f);
    EXPECT_NEAR(proj.TransformCoord(Vector3(2, 1, 1)).x, 1.0f, 1e-6f);
    EXPECT_EQ(proj[2][3], 1.0f);
    Matrix44 lh = Matrix44::OrthoLH(4, 2, 1, 11), rh = Matrix44::OrthoRH(4, 2, 1, 11);
    EXPECT_NEAR(lh.TransformCoord(Vector3(2, 1, 11)).z, 1.0f, 1e-6f);
    EXPECT_NEAR(lh.TransformCoord(Vector3(2, 1, 1)).x, 1.0f, 1e-6f);
    EXPECT_NEAR(rh.TransformCoord(Vector3(0, 0, -11)).z, 1.0f, 1e-6f);
    EXPECT_NEAR(rh.TransformCoord(Vector3(0, 0, -1)).z, 0.0f, 1e-6f);

    Matrix44 t = Matrix44(Matrix43(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    Vector4 row = t.TransformRow(Vector4(1, 0, 0, 1));
    EXPECT_EQ(row, Vector4(11, 13, 15, 1));
    EXPECT_EQ(t.TransformColumn(Vector4(0, 0, 0, 1)), Vector4(0, 0, 0, 1));
    EXPECT_EQ(Matrix44::MultiplyTransposed(t, t)[0][1], (t * t)[1][0]);
    EXPECT_EQ(Matrix43::FromMatrix44(t), Matrix43(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    Matrix44 r;
    r.SetIdentity();
    r[0][3] = 5;
    r.RotationZ(90);
    EXPECT_EQ(r[0][3], 0.0f); // column 3 cleared
    EXPECT_NEAR(r[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(r.Determinant3(), 1.0f, 1e-6f);
}

TEST(Matrix34, IsTheTransposedLayout)
{
    Matrix43 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    Matrix34 t(m);
    EXPECT_EQ(t.m[0][0], 1.0f);
    EXPECT_EQ(t.m[0][1], 4.0f);
    EXPECT_EQ(t.m[2][3], 12.0f);
    ExpectVec(t.GetTranslation(), 10, 11, 12, 0);
    Vector3 p(0.5f, -1, 2);
    EXPECT_EQ(t.TransformPoint(p), m.TransformPoint(p));
    Matrix34 f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    EXPECT_EQ(f.m[1][0], 2.0f);

    // L * R applies R first.
    Matrix43 a = Matrix43(Matrix33::RotationX(30), Vector3(1, 2, 3));
    Matrix43 b = Matrix43(Matrix33::RotationY(50), Vector3(-1, 0, 4));
    Matrix34 lr = Matrix34(a) * Matrix34(b);
    Vector3 seq = a.TransformPoint(b.TransformPoint(p));
    ExpectVec(lr.TransformPoint(p), seq.x, seq.y, seq.z, 1e-5f);

    Matrix34 r(m);
    r.RotationZ(90);
    EXPECT_EQ(r.m[0][3], 10.0f); // column 3 kept
    Vector3 x = r.TransformPoint(Vector3(1, 0, 0)) - r.GetTranslation();
    ExpectVec(x, 0, 1, 0);
}

TEST(Quaternion, MatrixConversionBothWays)
{
    Quaternion id;
    id.SetIdentity();
    Matrix33 im = Matrix33::FromQuaternion(id);
    ExpectMat(im, Matrix33::Identity(), 0);
    Quaternion back = Quaternion::FromMatrix(Matrix33::Identity());
    EXPECT_EQ(back, id);

    // 180 degrees about X: trace -1, and x is the largest component.
    Quaternion x180 =
        Quaternion::FromMatrix(Matrix33::FromRows(Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, -1)));
    EXPECT_EQ(x180.x, 1.0f);
    EXPECT_EQ(x180.w, 0.0f);
    // Diagonal (-1, -1, 1) with ties: z wins since it is the largest.
    Quaternion z180 =
        Quaternion::FromMatrix(Matrix33::FromRows(Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, 1)));
    EXPECT_EQ(z180.z, 1.0f);
    // A tie between the first two diagonal elements keeps the lower index.
    Matrix33 tie = Matrix33::FromRows(Vector3(-0.5f, 0, 0), Vector3(0, -0.5f, 0), Vector3(0, 0, -1));
    Quaternion tq = Quaternion::FromMatrix(tie);
    EXPECT_GT(tq.x, 0.0f); // i = 0 chosen: x = s * r is positive
    EXPECT_EQ(tq.y, 0.0f);

    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int k = 0; k < 300; ++k) {
        Vector3 axis(u(rng), u(rng), u(rng));
        if (axis.LengthSquared() < 0.01f)
            continue;
        float deg = 360.0f * u(rng);
        Quaternion q = AxisAngle(axis, deg);
        Matrix33 m = Matrix33::FromQuaternion(q);
        // The matrix is the right-handed turn about the axis.
        Vector3 p(u(rng), u(rng), u(rng));
        Vector3 ref = Vector3::RotateAroundAxis(p, axis.Normalized(), deg);
        ExpectVec(m.TransformVector(p), ref.x, ref.y, ref.z, 1e-5f);
        Quaternion r = Quaternion::FromMatrix(m);
        float sgn = Quaternion::Dot(q, r) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(r.x * sgn, q.x, 1e-5f);
        EXPECT_NEAR(r.y * sgn, q.y, 1e-5f);
        EXPECT_NEAR(r.z * sgn, q.z, 1e-5f);
        EXPECT_NEAR(r.w * sgn, q.w, 1e-5f);
    }
}

TEST(Quaternion, SlerpNlerpAndHeading)
{
    Quaternion q = AxisAngle(Vector3(0, 1, 0), 40), nq(-q.x, -q.y, -q.z, -q.w);
    Quaternion mid = Quaternion::Slerp(q, nq, 0.5f);
    EXPECT_NEAR(mid.x, q.x, 1e-7f);
    EXPECT_NEAR(mid.y, q.y, 1e-7f);
    EXPECT_NEAR(mid.w, q.w, 1e-7f);
    EXPECT_EQ(Quaternion::Slerp(q, nq, 0.0f), q);
    EXPECT_EQ(Quaternion::Slerp(q, nq, 1.0f), nq);

    // Dot 0.9995: linear weights exactly.
    Quaternion a(0, 0, 0, 1), b(0, 0.031618f, 0, 0.9995f);
    Quaternion l = Quaternion::Slerp(a, b, 0.25f);
    EXPECT_EQ(l.y, b.y * 0.25f);
    EXPECT_EQ(l.w, 1.0f * 0.75f + b.w * 0.25f);

    // Against the angle: halfway between 0 and 90 degrees is 45.
    Quaternion s = Quaternion::Slerp(AxisAngle(Vector3(0, 0, 1), 0), AxisAngle(Vector3(0, 0, 1), 90), 0.5f);
    Quaternion r45 = AxisAngle(Vector3(0, 0, 1), 45);
    EXPECT_NEAR(s.z, r45.z, 1e-6f);
    EXPECT_NEAR(s.w, r45.w, 1e-6f);

    Quaternion n = Quaternion::Nlerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), 0.5f);
    EXPECT_NEAR(n.z, std::sqrt(0.5f), 1e-6f);
    Quaternion zero = Quaternion::Nlerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1), 0.5f);
    EXPECT_EQ(zero, Quaternion(0, 0, 0, 0));

    Quaternion id;
    id.SetIdentity();
    EXPECT_NEAR(id.GetHeading(), 90.0f, 1e-5f);
    EXPECT_NEAR(AxisAngle(Vector3(0, 1, 0), 90).GetHeading(), 0.0f, 1e-4f);
    float h = AxisAngle(Vector3(0, 1, 0), 200).GetHeading();
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 360.0f);
}

TEST(QKey, InterpolationAndComposition)
{
    QKey a{AxisAngle(Vector3(1, 2, 3), 33), Vector3(1, 2, 3)};
    QKey same = a;
    QKey r = QKey::Interpolate(a, same, 0.3f);
    EXPECT_EQ(std::memcmp(&r, &a, sizeof(QKey)), 0);
    QKey b{AxisAngle(Vector3(0, 1, 0), 90), Vector3(3, 2, 1)};
    QKey mid = QKey::Interpolate(a, b, 0.5f);
    ExpectVec(mid.translation, 2, 2, 2);
    EXPECT_EQ(QKey::Interpolate(a, b, 1.0f).translation, b.translation);
    QKey rot = QKey::InterpolateRotation(a, b, 0.5f);
    ExpectVec(rot.translation, 0, 0, 0, 0);
    EXPECT_EQ(rot.rotation, mid.rotation);
    EXPECT_EQ(QKey::InterpolateRotation(a, b, 0.0f).translation, a.translation);
    EXPECT_EQ(sizeof(QKey), 28u);

    Matrix43 parent(Matrix33::RotationZ(90), Vector3(10, 0, 0));
    Matrix43 composed = Matrix43::ComposeQKey(b, parent);
    Matrix43 ref = Matrix43::FromQKey(b) * parent;
    for (int i = 0; i < 4; ++i)
        ExpectVec(composed[i], ref[i].x, ref[i].y, ref[i].z, 1e-6f);
    QKey idk;
    idk.SetIdentity();
    idk.translation = Vector3(1, 0, 0);
    Matrix43 c2 = Matrix43::ComposeQKey(idk, parent);
    EXPECT_EQ(c2[0], parent[0]);
    ExpectVec(c2[3], 10, 1, 0);
}

TEST(Matrix43, ReflectionAndBoxTransforms)
{
    MPlane p(Vector3(0, 1, 0), 2);
    Matrix43 r = Matrix43::Reflection(p);
    ExpectVec(r.TransformPoint(Vector3(1, 5, 1)), 1, -1, 1);
    ExpectVec(r.TransformPoint(Vector3(0, 2, 7)), 0, 2, 7);

    // The transformed box is the bound of its eight transformed corners.
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(-3, 3);
    for (int k = 0; k < 200; ++k) {
        Matrix43 m(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
        Vector3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng));
        AAB box(Vector3(Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z)),
                Vector3(Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z)));
        AAB t = AAB::Transform(box, m), t34 = AAB::Transform(box, Matrix34(m));
        Vector3 lo(1e30f), hi(-1e30f);
        for (int c = 0; c < 8; ++c) {
            Vector3 corner((c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                           (c & 4) ? box.max.z : box.min.z);
            Vector3 w = m.TransformPoint(corner);
            for (int i = 0; i < 3; ++i) {
                lo[i] = Min(lo[i], w[i]);
                hi[i] = Max(hi[i], w[i]);
            }
        }
        ExpectVec(t.min, lo.x, lo.y, lo.z, 1e-4f);
        ExpectVec(t.max, hi.x, hi.y, hi.z, 1e-4f);
        EXPECT_EQ(t34.min, t.min);
        EXPECT_EQ(t34.max, t.max);
        AAB acc(Vector3(0.0f), Vector3(0.0f));
        AAB::TransformUnion(box, m, acc);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(acc.min[i], Min(0.0f, t.min[i]));
            EXPECT_EQ(acc.max[i], Max(0.0f, t.max[i]));
        }
    }
}
