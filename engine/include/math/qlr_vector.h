// Scalar helpers and the geometric value types every subsystem passes around:
// vectors, colours, axis-aligned boxes, planes and segments. Everything here
// is inline so the engine and the game compile the same code.
#pragma once
#include <cmath>
#include <cstdlib>
#include <xmmintrin.h>

#include "qlr_api.h"

namespace qlr {

// ---------------------------------------------------------------------------
// Scalars. Transcendentals widen to double and round the result back, so both
// deliverables get the same bits whatever the float unit does.

constexpr float PI = 3.1415927f;

inline float Sqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}
inline float FastSqrt(float x)
{
    return std::sqrt(x);
}
inline float Exp(float x)
{
    return static_cast<float>(std::exp(static_cast<double>(x)));
}
inline float Sin(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
inline float Cos(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
inline float Tan(float x)
{
    return static_cast<float>(std::tan(static_cast<double>(x)));
}
inline float Acos(float x)
{
    return static_cast<float>(std::acos(static_cast<double>(x)));
}
inline float Atan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Pow(float base, float exponent)
{
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
inline float Fabs(float x)
{
    return std::fabs(x);
}
inline float DegToRad(float x)
{
    return x * PI / 180.0f;
}
inline float RadToDeg(float x)
{
    return x * 180.0f / PI;
}
inline float Min(float a, float b)
{
    return b > a ? a : b;
}
inline float Max(float a, float b)
{
    return a > b ? a : b;
}
inline float RSqrtEstimate(float x)
{
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}
inline float RcpEstimate(float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}
// Truncation toward zero; NaN and values outside the int range give INT_MIN,
// as the processor's truncating conversion does. Checked before the cast:
// the compiler folds a conversion of a constant as a plain cast (giving 0 or
// INT_MAX), so the instruction alone does not decide every build.
inline int FloatToInt(float x)
{
    if (x >= -2147483648.0f && x < 2147483648.0f)
        return static_cast<int>(x);
    return -2147483647 - 1;
}

// ---------------------------------------------------------------------------

class Vector2 {
public:
    float x, y;

    Vector2() = default;
    Vector2(float ax, float ay) : x(ax), y(ay) {}
    explicit Vector2(float v) : x(v), y(v) {}

    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float DistanceSq(const Vector2& a, const Vector2& b)
    {
        float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy;
    }
    static float Distance(const Vector2& a, const Vector2& b) { return Sqrt(DistanceSq(a, b)); }

    // Returns the former length; unit and zero vectors are left alone.
    float Normalize()
    {
        float lsq = x * x + y * y;
        if (lsq == 1.0f)
            return 1.0f;
        if (!(lsq > 0.0f))
            return 0.0f;
        float len = Sqrt(lsq);
        x /= len;
        y /= len;
        return len;
    }
};

class Vector3 {
public:
    float x, y, z;

    Vector3() = default;
    Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    explicit Vector3(float v) : x(v), y(v), z(v) {}
    // Zeroes the vector when asked, otherwise leaves it as it comes.
    explicit Vector3(bool zero)
    {
        if (zero)
            x = y = z = 0.0f;
    }
    explicit Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}

    void SetZero() { x = y = z = 0.0f; }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3& operator+=(const Vector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3 Negated() const { return Vector3(-x, -y, -z); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(const Vector3& a, const Vector3& b)
    {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return Sqrt(LengthSquared()); }
    static float DistanceSq(const Vector3& a, const Vector3& b) { return (a - b).LengthSquared(); }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }

    // Divides by the length and returns it; a zero vector stays as it is.
    float Normalize()
    {
        float lsq = LengthSquared();
        if (!(lsq > 0.0f))
            return 0.0f;
        float len = Sqrt(lsq);
        x /= len;
        y /= len;
        z /= len;
        return len;
    }
    Vector3 Normalized() const
    {
        Vector3 v = *this;
        v.Normalize();
        return v;
    }
    // About 12 correct bits; for tangents and other values that need no more.
    void NormalizeFast()
    {
        float lsq = LengthSquared();
        if (lsq > 0.0f)
            *this = *this * RSqrtEstimate(lsq);
    }
    Vector3 NormalizedFast() const
    {
        Vector3 v = *this;
        v.NormalizeFast();
        return v;
    }

    void Min(const Vector3& v)
    {
        x = qlr::Min(x, v.x);
        y = qlr::Min(y, v.y);
        z = qlr::Min(z, v.z);
    }
    static void Swap(Vector3& a, Vector3& b)
    {
        Vector3 t = a;
        a = b;
        b = t;
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

    // Not normalised; crosses with the axis v is least aligned with.
    static Vector3 Perpendicular(const Vector3& v)
    {
        if (Fabs(v.x) < 0.5f)
            return Cross(v, Vector3(1.0f, 0.0f, 0.0f));
        if (Fabs(v.y) < 0.5f)
            return Cross(v, Vector3(0.0f, 1.0f, 0.0f));
        return Cross(v, Vector3(0.0f, 0.0f, 1.0f));
    }

    // Right-handed rotation of p about the unit axis through the origin.
    static Vector3 RotateAroundAxis(const Vector3& p, const Vector3& axis, float degrees)
    {
        float rad = DegToRad(degrees);
        float c = Cos(rad), s = Sin(rad);
        Vector3 along = axis * Dot(axis, p);
        return along + (p - along) * c + Cross(axis, p) * s;
    }

    bool AllAbsLessThan(float limit) const { return Fabs(x) < limit && Fabs(y) < limit && Fabs(z) < limit; }

    // True when the path a -> b -> c keeps its direction at b.
    static bool IsStraight(const Vector3& a, const Vector3& b, const Vector3& c)
    {
        float d = Dot((b - a).Normalized(), (c - b).Normalized());
        return d > 0.99f && d < 1.01f;
    }

    // Up to three numbers separated by commas, blanks or tabs; missing ones
    // are 0.
    static Vector3 Parse(const char* text)
    {
        Vector3 v(0.0f, 0.0f, 0.0f);
        if (!text)
            return v;
        char token[52];
        int len = 0, stored = 0;
        for (const char* p = text;; ++p) {
            char ch = *p;
            bool end = ch == '\0';
            if (!end && ch != ',' && ch != ' ' && ch != '\t') {
                if (len < 51) // longer tokens are cut, never overrun
                    token[len++] = ch;
                continue;
            }
            if (len > 0 || end) {
                token[len] = '\0';
                v[stored++] = static_cast<float>(std::atof(token));
                len = 0;
            }
            if (end || stored == 3)
                break;
        }
        return v;
    }
};

class Vector4 {
public:
    float x, y, z, w;

    Vector4() = default;
    Vector4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    Vector4(const Vector3& v, float aw) : x(v.x), y(v.y), z(v.z), w(aw) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    Vector3 XYZ() const { return Vector3(x, y, z); }

    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4 operator*(float s) const { return Vector4(x * s, y * s, z * s, w * s); }
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    float Normalize()
    {
        float lsq = Dot(*this, *this);
        if (!(lsq > 0.0f))
            return 0.0f;
        float len = Sqrt(lsq);
        x /= len;
        y /= len;
        z /= len;
        w /= len;
        return len;
    }
};

struct FColor {
    float r, g, b, a;

    void FromARGB(uint c)
    {
        const float k = 0.003921569f;
        r = static_cast<float>((c >> 16) & 0xFF) * k;
        g = static_cast<float>((c >> 8) & 0xFF) * k;
        b = static_cast<float>(c & 0xFF) * k;
        a = static_cast<float>(c >> 24) * k;
    }
    static FColor Add(const FColor& x, const FColor& y)
    {
        return FColor{x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
};

// a + (b - a) * t for each component.
inline FColor LerpColor(const FColor& a, const FColor& b, float t)
{
    return FColor{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

class Matrix43;
class Matrix34;

class AAB {
public:
    Vector3 min, max;

    AAB() = default;
    AAB(const Vector3& mn, const Vector3& mx) : min(mn), max(mx) {}
    AAB(float x0, float y0, float z0, float x1, float y1, float z1) : min(x0, y0, z0), max(x1, y1, z1) {}

    bool Contains(const Vector3& p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const AAB& b) const
    {
        for (int i = 0; i < 3; ++i)
            if (min[i] > b.max[i] || b.min[i] > max[i])
                return false;
        return true;
    }
    Vector3 GetCenter() const { return (min + max) * 0.5f; }
    Vector3 GetHalfSize() const { return (max - min) * 0.5f; }
    Vector3 GetSize() const { return max - min; }

    static AAB FromSegment(const Vector3& a, const Vector3& b, float r)
    {
        AAB box;
        for (int i = 0; i < 3; ++i) {
            box.min[i] = qlr::Min(a[i], b[i]) - r;
            box.max[i] = qlr::Max(a[i], b[i]) + r;
        }
        return box;
    }
    // The box moved from a to b, inflated by r.
    static AAB Sweep(const AAB& box, const Vector3& a, const Vector3& b, float r)
    {
        AAB out;
        for (int i = 0; i < 3; ++i) {
            out.min[i] = qlr::Min(a[i], b[i]) + box.min[i] - r;
            out.max[i] = qlr::Max(a[i], b[i]) + box.max[i] + r;
        }
        return out;
    }
    // Grows the box to hold count points read with a byte stride. A count
    // below 1 reads nothing.
    void ExtendByPoints(const void* points, int count, int stride)
    {
        const char* p = static_cast<const char*>(points);
        for (int k = 0; k < count; ++k, p += stride) {
            const float* v = reinterpret_cast<const float*>(p);
            for (int i = 0; i < 3; ++i) {
                if (v[i] < min[i])
                    min[i] = v[i];
                if (v[i] > max[i])
                    max[i] = v[i];
            }
        }
    }
    void ExtendMax(const Vector3& p)
    {
        for (int i = 0; i < 3; ++i)
            max[i] = qlr::Max(max[i], p[i]);
    }
    // True when the plane normal.p = d cuts the box: the minimising corner
    // lies strictly below it and the maximising one on or above.
    bool StraddlesPlane(const Vector3& normal, float d) const
    {
        Vector3 vmin, vmax;
        for (int i = 0; i < 3; ++i) {
            if (normal[i] >= 0.0f) {
                vmin[i] = min[i];
                vmax[i] = max[i];
            } else {
                vmin[i] = max[i];
                vmax[i] = min[i];
            }
        }
        if (Vector3::Dot(normal, vmin) >= d)
            return false;
        return Vector3::Dot(normal, vmax) >= d;
    }

    // Defined with the matrices (math/qlr_matrix.h).
    static AAB Transform(const AAB& box, const Matrix43& m);
    static AAB Transform(const AAB& box, const Matrix34& m);
    static void TransformUnion(const AAB& box, const Matrix43& m, AAB& acc);
};

// The plane normal.p = dist; the signed distance normal.p - dist is positive
// in front. The type word tells collision an axial plane (0x80000000 |
// axis * 4, the axis's byte offset in a Vector3) from any other (0).
struct MPlane {
    Vector3 normal;
    float dist;
    uint type;

    MPlane() : normal(0.0f, 0.0f, 0.0f), dist(0.0f), type(0) {}
    MPlane(const Vector3& n, float d) : normal(n), dist(d), type(0) {}
    MPlane(const Vector3& n, float d, uint t) : normal(n), dist(d), type(t) {}

    float Distance(const Vector3& p) const { return Vector3::Dot(normal, p) - dist; }

    static MPlane FromPointsUnnormalized(const Vector3& p0, const Vector3& p1, const Vector3& p2)
    {
        Vector3 n = Vector3::Cross(p1 - p0, p2 - p0);
        return MPlane(n, Vector3::Dot(n, p0));
    }
    static MPlane FromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2)
    {
        Vector3 n = Vector3::Cross(p1 - p0, p2 - p0).Normalized();
        return MPlane(n, Vector3::Dot(n, p0));
    }
    Vector3 ProjectPoint(const Vector3& p) const { return p - normal * Distance(p); }

    // 1 both ends in front, 2 both behind, 3 crossing; a band of 1/32 around
    // the plane counts on either side.
    uint ClassifySegment(const Vector3& a, const Vector3& b, float& da, float& db) const
    {
        da = Distance(a);
        db = Distance(b);
        const float band = 1.0f / 32.0f;
        if (da >= -band && db >= -band)
            return 1;
        if (da < band && db < band)
            return 2;
        return 3;
    }
};

class Segment {
public:
    Vector3 start, end;

    Segment() = default;
    Segment(const Vector3& s, const Vector3& e) : start(s), end(e) {}
    Vector3 Direction() const { return end - start; }
};

} // namespace qlr
