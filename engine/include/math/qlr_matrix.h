// Matrices, quaternions and animation keys. Row vectors throughout: a point
// times a matrix, rows 0-2 are the images of the axes, and for Matrix43 row 3
// is the translation. Rotations are right-handed and public angles are in
// degrees.
#pragma once
#include "math/qlr_vector.h"

namespace qlr {

class Quaternion;
struct QKey;

class Matrix33 {
public:
    Vector3 m[3];

    Matrix33() = default;

    Vector3& operator[](int i) { return m[i]; }
    const Vector3& operator[](int i) const { return m[i]; }

    void SetIdentity()
    {
        m[0] = Vector3(1.0f, 0.0f, 0.0f);
        m[1] = Vector3(0.0f, 1.0f, 0.0f);
        m[2] = Vector3(0.0f, 0.0f, 1.0f);
    }
    static Matrix33 Identity()
    {
        Matrix33 r;
        r.SetIdentity();
        return r;
    }
    static Matrix33 FromRows(const Vector3& r0, const Vector3& r1, const Vector3& r2)
    {
        Matrix33 r;
        r.m[0] = r0;
        r.m[1] = r1;
        r.m[2] = r2;
        return r;
    }
    void SetRow(int i, const Vector3& v) { m[i] = v; }
    const Vector3& GetRow(int i) const { return m[i]; }
    void SetDiagonal(float a, float b, float c)
    {
        m[0] = Vector3(a, 0.0f, 0.0f);
        m[1] = Vector3(0.0f, b, 0.0f);
        m[2] = Vector3(0.0f, 0.0f, c);
    }

    // A then B for row vectors.
    Matrix33 operator*(const Matrix33& b) const
    {
        Matrix33 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
        return r;
    }
    Vector3 TransformVector(const Vector3& v) const { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }

    float Determinant() const { return Vector3::Dot(m[2], Vector3::Cross(m[0], m[1])); }

    // Rotates about the fixed X, then Y, then Z axis; angles in degrees.
    static Matrix33 FromAngles(float ax, float ay, float az, float scale)
    {
        Matrix33 r;
        if (ax == 0.0f && ay == 0.0f && az == 0.0f) {
            r.SetDiagonal(scale, scale, scale);
            return r;
        }
        float x = DegToRad(ax), y = DegToRad(ay), z = DegToRad(az);
        float sx = Sin(x), cx = Cos(x), sy = Sin(y), cy = Cos(y), sz = Sin(z), cz = Cos(z);
        r.m[0] = Vector3(cy * cz, cy * sz, -sy) * scale;
        r.m[1] = Vector3(sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy) * scale;
        r.m[2] = Vector3(cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy) * scale;
        return r;
    }
    void SetAngles(float ax, float ay, float az) { *this = FromAngles(ax, ay, az, 1.0f); }

    static Matrix33 RotationX(float degrees)
    {
        float a = DegToRad(degrees), c = Cos(a), s = Sin(a);
        return FromRows(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, c, s), Vector3(0.0f, -s, c));
    }
    static Matrix33 RotationY(float degrees)
    {
        float a = DegToRad(degrees), c = Cos(a), s = Sin(a);
        return FromRows(Vector3(c, 0.0f, -s), Vector3(0.0f, 1.0f, 0.0f), Vector3(s, 0.0f, c));
    }
    static Matrix33 RotationZ(float degrees)
    {
        float a = DegToRad(degrees), c = Cos(a), s = Sin(a);
        return FromRows(Vector3(c, s, 0.0f), Vector3(-s, c, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    }
    static inline Matrix33 FromQuaternion(const Quaternion& q);

    void NormalizeRows()
    {
        for (auto& r : m)
            r.Normalize();
    }
    bool HasUnitRows() const
    {
        for (const auto& r : m)
            if (!(Fabs(1.0f - r.LengthSquared()) < 0.0001f))
                return false;
        return true;
    }
    bool HasOrthogonalRows() const
    {
        return Fabs(Vector3::Dot(m[0], m[1])) < 0.00001f && Fabs(Vector3::Dot(m[1], m[2])) < 0.00001f &&
               Fabs(Vector3::Dot(m[2], m[0])) < 0.00001f;
    }
    bool IsRotation() const { return HasUnitRows() && Fabs(1.0f - Determinant()) < 0.00001f; }

    // A right-handed frame with row 0 = d (not normalised).
    static Matrix33 FromAxisX(const Vector3& d)
    {
        const Vector3 Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
        Matrix33 r;
        r.m[0] = d;
        if (Fabs(d.z) <= Fabs(d.y)) {
            r.m[2] = Vector3::Cross(d, Vector3::Cross(Z, d)).Normalized();
            r.m[1] = Vector3::Cross(r.m[2], d).Normalized();
        } else {
            r.m[1] = Vector3::Cross(Vector3::Cross(d, Y), d).Normalized();
            r.m[2] = Vector3::Cross(d, r.m[1]).Normalized();
        }
        return r;
    }
    // A right-handed frame with row 2 = d (not normalised).
    static Matrix33 FromAxisZ(const Vector3& d)
    {
        const Vector3 X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f);
        Matrix33 r;
        r.m[2] = d;
        if (Fabs(d.y) < 0.9f) {
            r.m[1] = Vector3::Cross(Vector3::Cross(d, Y), d).Normalized();
            r.m[0] = Vector3::Cross(r.m[1], d).Normalized();
        } else {
            r.m[0] = Vector3::Cross(Vector3::Cross(d, X), d).Normalized();
            r.m[1] = Vector3::Cross(d, r.m[0]).Normalized();
        }
        return r;
    }
    // Columns d, p and q with p perpendicular to d and q = p x d; a non-zero
    // angle turns p and q about d (right-handed, degrees).
    static Matrix33 AroundVector(const Vector3& d, float degrees)
    {
        Vector3 p = Vector3::Perpendicular(d);
        Vector3 q = Vector3::Cross(p, d);
        if (degrees != 0.0f) {
            Vector3 axis = d.Normalized();
            p = Vector3::RotateAroundAxis(p, axis, degrees);
            q = Vector3::RotateAroundAxis(q, axis, degrees);
        }
        Matrix33 r;
        for (int i = 0; i < 3; ++i)
            r.m[i] = Vector3(d[i], p[i], q[i]);
        return r;
    }

    // LU decomposition with partial pivoting. LU holds the unit-lower
    // multipliers below the diagonal and the upper factor on and above it;
    // perm[i] is the row of a that row i came from.
    static bool DecomposeLU(const Matrix33& a, Matrix33& lu, int perm[3])
    {
        lu = a;
        perm[0] = 0;
        perm[1] = 1;
        perm[2] = 2;
        int p = 0;
        for (int i = 1; i < 3; ++i)
            if (Fabs(lu.m[i][0]) > Fabs(lu.m[p][0]))
                p = i;
        if (p != 0) {
            Vector3::Swap(lu.m[0], lu.m[p]);
            int t = perm[0];
            perm[0] = perm[p];
            perm[p] = t;
        }
        if (Fabs(lu.m[0][0]) < 1e-9f)
            return false;
        float f = 1.0f / lu.m[0][0];
        lu.m[1][0] *= f;
        lu.m[2][0] *= f;
        lu.m[1][1] -= lu.m[1][0] * lu.m[0][1];
        lu.m[1][2] -= lu.m[1][0] * lu.m[0][2];
        lu.m[2][1] -= lu.m[2][0] * lu.m[0][1];
        lu.m[2][2] -= lu.m[2][0] * lu.m[0][2];
        if (Fabs(lu.m[1][1]) < Fabs(lu.m[2][1])) {
            Vector3::Swap(lu.m[1], lu.m[2]);
            int t = perm[1];
            perm[1] = perm[2];
            perm[2] = t;
        }
        if (Fabs(lu.m[1][1]) < 1e-9f)
            return false;
        lu.m[2][1] *= 1.0f / lu.m[1][1];
        lu.m[2][2] -= lu.m[2][1] * lu.m[1][2];
        return lu.m[2][2] != 0.0f;
    }
    // Solves x.a-rows system a * x = b; x is untouched when a is singular.
    static bool SolveLU(const Matrix33& a, const Vector3& b, Vector3& x)
    {
        Matrix33 lu;
        int perm[3];
        if (!DecomposeLU(a, lu, perm))
            return false;
        float y0 = b[perm[0]];
        float y1 = b[perm[1]] - lu.m[1][0] * y0;
        float y2 = b[perm[2]] - lu.m[2][0] * y0 - lu.m[2][1] * y1;
        float x2 = y2 / lu.m[2][2];
        float x1 = (y1 - lu.m[1][2] * x2) / lu.m[1][1];
        float x0 = (y0 - lu.m[0][1] * x1 - lu.m[0][2] * x2) / lu.m[0][0];
        x = Vector3(x0, x1, x2);
        return true;
    }
    static void SplitLU(const Matrix33& lu, Matrix33& l, Matrix33& u)
    {
        l.SetIdentity();
        l.m[1][0] = lu.m[1][0];
        l.m[2][0] = lu.m[2][0];
        l.m[2][1] = lu.m[2][1];
        u = lu;
        u.m[1][0] = u.m[2][0] = u.m[2][1] = 0.0f;
    }
};

class Quaternion {
public:
    float x, y, z, w;

    Quaternion() = default;
    Quaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    void SetIdentity() { x = y = z = 0.0f, w = 1.0f; }
    bool IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    Quaternion operator*(float s) const { return Quaternion(x * s, y * s, z * s, w * s); }
    Quaternion operator+(const Quaternion& q) const { return Quaternion(x + q.x, y + q.y, z + q.z, w + q.w); }
    static float Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion Normalized() const
    {
        float lsq = Dot(*this, *this);
        if (!(lsq > 0.0f))
            return *this;
        float len = Sqrt(lsq);
        return Quaternion(x / len, y / len, z / len, w / len);
    }

    // From the rows of a rotation; the largest of w, x, y, z is found first so
    // the square root is well away from zero. Not normalised further.
    static Quaternion FromMatrix(const Matrix33& m)
    {
        Quaternion q;
        float tr = m[0][0] + m[1][1] + m[2][2];
        if (tr > 0.0f) {
            float r = tr + 1.0f;
            float s = 0.5f / Sqrt(r);
            q.w = s * r;
            q.x = (m[1][2] - m[2][1]) * s;
            q.y = (m[2][0] - m[0][2]) * s;
            q.z = (m[0][1] - m[1][0]) * s;
            return q;
        }
        static const int next[3] = {1, 2, 0};
        int i = m[0][0] < m[1][1] ? 1 : 0;
        if (m[2][2] > m[i][i])
            i = 2;
        int j = next[i], k = next[j];
        float r = m[i][i] - (m[k][k] + m[j][j]) + 1.0f;
        float s = 0.5f / Sqrt(r);
        float* v = &q.x;
        v[i] = s * r;
        q.w = (m[j][k] - m[k][j]) * s;
        v[j] = (m[i][j] + m[j][i]) * s;
        v[k] = (m[i][k] + m[k][i]) * s;
        return q;
    }

    // Spherical interpolation along the shorter arc; nearly equal ends use
    // linear weights. Not normalised.
    static Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t)
    {
        if (t <= 0.0f)
            return from;
        if (t >= 1.0f)
            return to;
        Quaternion target = to;
        float c = Dot(from, to);
        if (c < 0.0f) {
            target = Quaternion(-to.x, -to.y, -to.z, -to.w);
            c = -c;
        }
        float a, b;
        if (c < 0.999f) {
            float theta = Acos(c);
            float k = static_cast<float>(1.0 / static_cast<double>(Sin(theta)));
            a = Sin((1.0f - t) * theta) * k;
            b = Sin(t * theta) * k;
        } else {
            a = 1.0f - t;
            b = t;
        }
        return from * a + target * b;
    }
    static Quaternion Nlerp(const Quaternion& from, const Quaternion& to, float t)
    {
        return (from * (1.0f - t) + to * t).Normalized();
    }

    // Heading in degrees in [0, 360).
    float GetHeading() const
    {
        float h = RadToDeg(Atan2(1.0f - 2.0f * (y * y + z * z), 2.0f * (w * y + x * z)));
        if (h < 0.0f)
            h += 360.0f;
        else if (h >= 360.0f)
            h -= 360.0f;
        return h;
    }
};

// One bone key of an animation.
struct QKey {
    Quaternion rotation;
    Vector3 translation;

    void SetIdentity()
    {
        rotation.SetIdentity();
        translation.SetZero();
    }
    bool SameAs(const QKey& k) const { return rotation == k.rotation && translation == k.translation; }

    static QKey Interpolate(const QKey& from, const QKey& to, float t)
    {
        if (t == 0.0f || from.SameAs(to))
            return from;
        if (t == 1.0f)
            return to;
        QKey r;
        r.rotation = Quaternion::Slerp(from.rotation, to.rotation, t);
        r.translation = from.translation + (to.translation - from.translation) * t;
        return r;
    }
    static QKey InterpolateRotation(const QKey& from, const QKey& to, float t)
    {
        if (t == 0.0f || from.SameAs(to))
            return from;
        if (t == 1.0f)
            return to;
        QKey r;
        r.rotation = Quaternion::Slerp(from.rotation, to.rotation, t);
        r.translation.SetZero();
        return r;
    }
};

inline Matrix33 Matrix33::FromQuaternion(const Quaternion& q)
{
    if (q.IsIdentity())
        return Identity();
    float x = q.x, y = q.y, z = q.z, w = q.w;
    return FromRows(Vector3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)),
                    Vector3(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)),
                    Vector3(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)));
}

class Matrix44;

class Matrix43 {
public:
    Vector3 m[4];

    Matrix43() = default;
    Matrix43(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22,
             float m30, float m31, float m32)
    {
        m[0] = Vector3(m00, m01, m02);
        m[1] = Vector3(m10, m11, m12);
        m[2] = Vector3(m20, m21, m22);
        m[3] = Vector3(m30, m31, m32);
    }
    Matrix43(const Matrix33& r, const Vector3& t)
    {
        m[0] = r[0];
        m[1] = r[1];
        m[2] = r[2];
        m[3] = t;
    }
    explicit Matrix43(bool identity)
    {
        if (identity)
            SetIdentity();
    }

    Vector3& operator[](int i) { return m[i]; }
    const Vector3& operator[](int i) const { return m[i]; }

    void SetIdentity()
    {
        m[0] = Vector3(1.0f, 0.0f, 0.0f);
        m[1] = Vector3(0.0f, 1.0f, 0.0f);
        m[2] = Vector3(0.0f, 0.0f, 1.0f);
        m[3] = Vector3(0.0f, 0.0f, 0.0f);
    }
    bool operator==(const Matrix43& b) const
    {
        return m[0] == b.m[0] && m[1] == b.m[1] && m[2] == b.m[2] && m[3] == b.m[3];
    }
    Matrix33 GetMatrix33() const { return Matrix33::FromRows(m[0], m[1], m[2]); }
    void SetMatrix33(const Matrix33& r)
    {
        m[0] = r[0];
        m[1] = r[1];
        m[2] = r[2];
    }

    // The angle triple holds the turns about Y, Z and X, in that order.
    void SetAngles(const Vector3& a) { SetMatrix33(Matrix33::FromAngles(a[2], a[0], a[1], 1.0f)); }
    void SetAnglesScaled(const Vector3& a, float scale)
    {
        SetMatrix33(Matrix33::FromAngles(a[2], a[0], a[1], scale));
    }
    // The rows' Euler angles in degrees: the heading atan2(m0.y, m0.x), the
    // elevation -asin(m0.z) (m0.z limited to -1 ... 1) and the roll
    // atan2(m1.z, m2.z). Not the inverse of SetAngles in the order of the
    // first two: SetAngles (10, 20, 30) gives back (20, 10, 30).
    QLR_API Vector3 GetAngles() const;
    // A turn about Z by degrees; the translation stays.
    void SetRotationZ(float degrees) { SetMatrix33(Matrix33::RotationZ(degrees)); }
    void SetQuaternion(const Quaternion& q)
    {
        SetMatrix33(Matrix33::FromQuaternion(q));
        m[3].SetZero();
    }
    static Matrix43 FromQKey(const QKey& key)
    {
        Matrix43 r;
        r.SetQuaternion(key.rotation);
        r.m[3] = key.translation;
        return r;
    }

    Vector3 TransformVector(const Vector3& p) const { return m[0] * p.x + m[1] * p.y + m[2] * p.z; }
    Vector3 TransformPoint(const Vector3& p) const { return TransformVector(p) + m[3]; }
    // The inverse transform for orthonormal rows.
    Vector3 InverseTransformPoint(const Vector3& p) const
    {
        Vector3 d = p - m[3];
        return Vector3(Vector3::Dot(d, m[0]), Vector3::Dot(d, m[1]), Vector3::Dot(d, m[2]));
    }

    // A then B.
    Matrix43 operator*(const Matrix43& b) const
    {
        Matrix43 r;
        for (int i = 0; i < 3; ++i)
            r.m[i] = b.TransformVector(m[i]);
        r.m[3] = b.TransformPoint(m[3]);
        return r;
    }

    // A singular matrix gives the identity with the translation negated.
    Matrix43 Inverse() const
    {
        const Vector3* a = m;
        float det = a[0][0] * a[1][1] * a[2][2] + a[0][1] * a[1][2] * a[2][0] + a[0][2] * a[1][0] * a[2][1] -
                    a[0][2] * a[1][1] * a[2][0] - a[1][0] * a[0][1] * a[2][2] - a[0][0] * a[1][2] * a[2][1];
        Matrix43 r;
        if (det == 0.0f) {
            r.SetIdentity();
            r.m[3] = m[3].Negated();
            return r;
        }
        r.m[0] = Vector3(a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2],
                         a[0][1] * a[1][2] - a[0][2] * a[1][1]);
        r.m[1] = Vector3(a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
                         a[0][2] * a[1][0] - a[0][0] * a[1][2]);
        r.m[2] = Vector3(a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
                         a[0][0] * a[1][1] - a[0][1] * a[1][0]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] /= det;
        r.m[3] = r.TransformVector(m[3]).Negated();
        return r;
    }

    // The key's transform in the parent's frame.
    static Matrix43 ComposeQKey(const QKey& key, const Matrix43& parent)
    {
        Matrix43 r;
        if (key.rotation.IsIdentity()) {
            r.m[0] = parent.m[0];
            r.m[1] = parent.m[1];
            r.m[2] = parent.m[2];
        } else {
            Matrix33 rot = Matrix33::FromQuaternion(key.rotation);
            for (int i = 0; i < 3; ++i)
                r.m[i] = parent.TransformVector(rot[i]);
        }
        r.m[3] = parent.TransformPoint(key.translation);
        return r;
    }

    static Matrix43 Reflection(const MPlane& plane)
    {
        const Vector3& n = plane.normal;
        Matrix43 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * n[i] * n[j];
        r.m[3] = n * (2.0f * plane.dist);
        return r;
    }

    static inline Matrix43 FromMatrix44(const Matrix44& m44);
};

// The transpose of Matrix43, laid out for shader constants: column 3 is the
// translation and p'[i] = row i . (p, 1).
class Matrix34 {
public:
    float m[3][4];

    Matrix34() = default;
    explicit Matrix34(const Matrix43& a)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = a.m[j][i];
    }
    // Twelve floats in Matrix43 order, stored transposed.
    Matrix34(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22,
             float m30, float m31, float m32)
        : Matrix34(Matrix43(m00, m01, m02, m10, m11, m12, m20, m21, m22, m30, m31, m32))
    {
    }

    Matrix43 ToMatrix43() const
    {
        Matrix43 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[j][i] = m[i][j];
        return r;
    }
    Vector3 GetTranslation() const { return Vector3(m[0][3], m[1][3], m[2][3]); }
    Vector3 TransformPoint(const Vector3& p) const
    {
        Vector3 r;
        for (int i = 0; i < 3; ++i)
            r[i] = m[i][0] * p.x + m[i][1] * p.y + m[i][2] * p.z + m[i][3];
        return r;
    }

    // L * R in the column sense: R is applied first.
    Matrix34 operator*(const Matrix34& r) const
    {
        Matrix34 o;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                o.m[i][j] = m[i][0] * r.m[0][j] + m[i][1] * r.m[1][j] + m[i][2] * r.m[2][j];
            o.m[i][3] = m[i][0] * r.m[0][3] + m[i][1] * r.m[1][3] + m[i][2] * r.m[2][3] + m[i][3];
        }
        return o;
    }
    Matrix34 Inverse() const { return Matrix34(ToMatrix43().Inverse()); }

    // Write the transposed rotation into the 3x3 part; column 3 stays.
    void RotationX(float degrees) { Set33(Matrix33::RotationX(degrees)); }
    void RotationY(float degrees) { Set33(Matrix33::RotationY(degrees)); }
    void RotationZ(float degrees) { Set33(Matrix33::RotationZ(degrees)); }

private:
    void Set33(const Matrix33& r)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = r[j][i];
    }
};

// The projection and view layout: (p, 1) * M.
class Matrix44 {
public:
    Vector4 m[4];

    Matrix44() = default;
    Matrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
             float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    {
        m[0] = Vector4(m00, m01, m02, m03);
        m[1] = Vector4(m10, m11, m12, m13);
        m[2] = Vector4(m20, m21, m22, m23);
        m[3] = Vector4(m30, m31, m32, m33);
    }
    explicit Matrix44(const Matrix43& a)
    {
        m[0] = Vector4(a.m[0], 0.0f);
        m[1] = Vector4(a.m[1], 0.0f);
        m[2] = Vector4(a.m[2], 0.0f);
        m[3] = Vector4(a.m[3], 1.0f);
    }

    Vector4& operator[](int i) { return m[i]; }
    const Vector4& operator[](int i) const { return m[i]; }

    void SetIdentity()
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = i == j ? 1.0f : 0.0f;
    }
    void SetZero()
    {
        for (auto& r : m)
            r = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    Matrix44 Transpose() const
    {
        Matrix44 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = m[j][i];
        return r;
    }
    // Each row of the product is a combination of b's rows: the same sums in
    // the same order as element by element, in a form the compiler vectorises.
    Matrix44 operator*(const Matrix44& b) const
    {
        Matrix44 r;
        for (int i = 0; i < 4; ++i)
            r.m[i] = b.m[0] * m[i].x + b.m[1] * m[i].y + b.m[2] * m[i].z + b.m[3] * m[i].w;
        return r;
    }
    // The transpose of a * b, for shaders that take columns.
    static Matrix44 MultiplyTransposed(const Matrix44& a, const Matrix44& b) { return (a * b).Transpose(); }

    Vector4 TransformRow(const Vector4& v) const { return m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w; }
    Vector4 TransformColumn(const Vector4& v) const
    {
        return Vector4(Vector4::Dot(m[0], v), Vector4::Dot(m[1], v), Vector4::Dot(m[2], v), Vector4::Dot(m[3], v));
    }
    // (p, 1) * M with the result divided by its w.
    Vector3 TransformCoord(const Vector3& p) const
    {
        Vector4 r = TransformRow(Vector4(p, 1.0f));
        return Vector3(r.x / r.w, r.y / r.w, r.z / r.w);
    }
    Vector4 InverseTransformPoint(const Vector3& p) const
    {
        Vector3 d = p - m[3].XYZ();
        return Vector4(Vector3::Dot(d, m[0].XYZ()), Vector3::Dot(d, m[1].XYZ()), Vector3::Dot(d, m[2].XYZ()), 0.0f);
    }
    Vector4 InverseRotate(const Vector3& v) const
    {
        return Vector4(Vector3::Dot(v, m[0].XYZ()), Vector3::Dot(v, m[1].XYZ()), Vector3::Dot(v, m[2].XYZ()), 0.0f);
    }
    // The general inverse; false (and out untouched) for a singular matrix.
    // det, when given, receives the determinant.
    QLR_API bool GetInverse(Matrix44& out, float* det = nullptr) const;

    static Matrix44 FromQuaternion(const Quaternion& q)
    {
        Matrix44 r;
        r.Set33(Matrix33::FromQuaternion(q));
        r.m[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        return r;
    }
    void SetAngles(float ax, float ay, float az, float scale) { Set33(Matrix33::FromAngles(ax, ay, az, scale)); }
    void RotationX(float degrees) { Set33(Matrix33::RotationX(degrees)); }
    void RotationY(float degrees) { Set33(Matrix33::RotationY(degrees)); }
    void RotationZ(float degrees) { Set33(Matrix33::RotationZ(degrees)); }
    float Determinant3() const { return Vector3::Dot(m[2].XYZ(), Vector3::Cross(m[0].XYZ(), m[1].XYZ())); }

    // Left-handed perspective; fovY in radians.
    static Matrix44 Perspective(float fovY, float aspect, float zn, float zf)
    {
        Matrix44 r;
        r.SetZero();
        float yScale = 1.0f / Tan(fovY * 0.5f);
        r.m[0][0] = yScale / aspect;
        r.m[1][1] = yScale;
        r.m[2][2] = zf / (zf - zn);
        r.m[2][3] = 1.0f;
        r.m[3][2] = -zn * zf / (zf - zn);
        return r;
    }
    static Matrix44 OrthoLH(float width, float height, float zn, float zf)
    {
        Matrix44 r;
        r.SetZero();
        r.m[0][0] = 2.0f / width;
        r.m[1][1] = 2.0f / height;
        r.m[2][2] = 1.0f / (zf - zn);
        r.m[3][2] = -zn / (zf - zn);
        r.m[3][3] = 1.0f;
        return r;
    }
    static Matrix44 OrthoRH(float width, float height, float zn, float zf)
    {
        Matrix44 r;
        r.SetZero();
        r.m[0][0] = 2.0f / width;
        r.m[1][1] = 2.0f / height;
        r.m[2][2] = 1.0f / (zn - zf);
        r.m[3][2] = zn / (zn - zf);
        r.m[3][3] = 1.0f;
        return r;
    }

private:
    // Upper-left 3x3 from r, column 3 of rows 0-2 cleared.
    void Set33(const Matrix33& r)
    {
        for (int i = 0; i < 3; ++i)
            m[i] = Vector4(r[i], 0.0f);
    }
};

inline Matrix43 Matrix43::FromMatrix44(const Matrix44& a)
{
    Matrix43 r;
    for (int i = 0; i < 4; ++i)
        r.m[i] = a.m[i].XYZ();
    return r;
}

// ---------------------------------------------------------------------------
// Box transforms: the smallest box holding the transformed box.

inline AAB AAB::Transform(const AAB& box, const Matrix43& m)
{
    AAB r;
    for (int j = 0; j < 3; ++j) {
        float lo = m.m[3][j], hi = m.m[3][j];
        for (int i = 0; i < 3; ++i) {
            float a = m.m[i][j] * box.min[i], b = m.m[i][j] * box.max[i];
            lo += qlr::Min(a, b);
            hi += qlr::Max(a, b);
        }
        r.min[j] = lo;
        r.max[j] = hi;
    }
    return r;
}

inline AAB AAB::Transform(const AAB& box, const Matrix34& m)
{
    AAB r;
    for (int j = 0; j < 3; ++j) {
        float lo = m.m[j][3], hi = m.m[j][3];
        for (int i = 0; i < 3; ++i) {
            float a = m.m[j][i] * box.min[i], b = m.m[j][i] * box.max[i];
            lo += qlr::Min(a, b);
            hi += qlr::Max(a, b);
        }
        r.min[j] = lo;
        r.max[j] = hi;
    }
    return r;
}

inline void AAB::TransformUnion(const AAB& box, const Matrix43& m, AAB& acc)
{
    AAB t = Transform(box, m);
    for (int i = 0; i < 3; ++i) {
        acc.min[i] = qlr::Min(acc.min[i], t.min[i]);
        acc.max[i] = qlr::Max(acc.max[i], t.max[i]);
    }
}

} // namespace qlr
