// The engine's natives of vectors, angles, matrices and quaternions. A 3x3
// matrix is 9 floats and a 4x3 matrix 12, row after row (rows 0 to 2 the
// axes, row 3 of a 4x3 matrix the translation); vectors multiply from the
// left; a quaternion is 4 floats; angles are in degrees. Every array
// argument is checked against its declared length before it is read or
// written.
#include <cmath>
#include <cstring>

#include "math/qlr_intersection.h"
#include "math/qlr_matrix.h"
#include "math/qlr_polygon.h"
#include "script/qlr_scriptlibrary.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"

namespace qlr {

using namespace scriptlib;
using natives::PutVector;

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

float Deg(double radians)
{
    return static_cast<float>(radians * kDegrees);
}

// atan2 in degrees, brought into [0, 360).
float Angle360(double y, double x)
{
    float a = Deg(std::atan2(y, x));
    if (a < 0.0f)
        a += 360.0f;
    if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// The floats of array argument index when its declaration holds at least
// count of them; null after "Wrong parameter value" otherwise.
float* Floats(IVariable** args, uint index, uint count)
{
    const Variable* declared = ParmDef(index);
    const bool fits = declared && args[index]->p && (declared->kind == VT_FLOAT || declared->kind == VT_VECTOR) &&
                      declared->IsPtr() && declared->ArraySize() >= count;
    if (!fits) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return nullptr;
    }
    return static_cast<float*>(args[index]->p);
}

// The same for an int array.
int* Ints(IVariable** args, uint index, uint count)
{
    const Variable* declared = ParmDef(index);
    if (!declared || !args[index]->p || declared->kind != VT_INT || !declared->IsPtr() ||
        declared->ArraySize() < count) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return nullptr;
    }
    return static_cast<int*>(args[index]->p);
}

const Vector3& Vec(IVariable** args, uint index)
{
    return *static_cast<const Vector3*>(args[index]->p);
}

Vector3 Row(const float* m, int i)
{
    return Vector3(m[3 * i], m[3 * i + 1], m[3 * i + 2]);
}

void SetRow(float* m, int i, const Vector3& v)
{
    m[3 * i] = v.x;
    m[3 * i + 1] = v.y;
    m[3 * i + 2] = v.z;
}

Matrix33 ToMatrix33(const float* m)
{
    return Matrix33::FromRows(Row(m, 0), Row(m, 1), Row(m, 2));
}

// --- vectors and angles

Vector3 Native_Vector(float x, float y, float z)
{
    return Vector3(x, y, z);
}

float Native_VectorLength(const Vector3& v)
{
    const double sq =
        static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z;
    return sq > 0.0 ? static_cast<float>(std::sqrt(sq)) : 0.0f;
}

float Native_VectorLengthSq(const Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float Native_VectorNormalize(Vector3& v)
{
    const float length = Native_VectorLength(v);
    if (length > 0.0f) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
    return length;
}

float Native_Vector2Yaw(const Vector3& v)
{
    return Angle360(v.y, v.x);
}

Vector3 Native_Yaw2Vector(float yaw)
{
    const double r = static_cast<double>(yaw) / kDegrees;
    return Vector3(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)), 0.0f);
}

Vector3 Native_Vector2Angles(const Vector3& v)
{
    float yaw, pitch;
    if (v.x != 0.0f || v.y != 0.0f) {
        yaw = Angle360(v.y, v.x);
        const double flat = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
        pitch = Angle360(-v.z, flat);
    } else {
        yaw = 0.0f;
        pitch = v.z < 0.0f ? 90.0f : 270.0f;
    }
    return Vector3(pitch, yaw, 0.0f);
}

Vector3 Native_VVector2Angles(const Vector3& v)
{
    if (v.z == 0.0f)
        return Vector3(0.0f, 0.0f, 0.0f);
    const double x = v.x, y = v.y, z = v.z;
    float a = Deg(std::atan2(x, std::sqrt(y * y + z * z)));
    if (a < 0.0f)
        a += 360.0f;
    float b = 360.0f - Deg(std::atan2(y, std::sqrt(x * x + z * z)));
    if (b < 0.0f)
        b += 360.0f;
    return Vector3(a, 0.0f, b);
}

Vector3 Native_Angles2Vector(const Vector3& angles)
{
    const double p = static_cast<double>(angles.x) / kDegrees;
    const double y = static_cast<double>(angles.y) / kDegrees;
    return Vector3(static_cast<float>(std::cos(y) * std::cos(p)), static_cast<float>(std::sin(y) * std::cos(p)),
                   static_cast<float>(std::sin(p)));
}

// --- matrices

void Native_VectorMatrixMultiply4(IVariable** args, Variable* result)
{
    if (const float* m = Floats(args, 0, 12)) {
        const Vector3& v = Vec(args, 1);
        PutVector(result, Row(m, 0) * v.x + Row(m, 1) * v.y + Row(m, 2) * v.z + Row(m, 3));
    }
}

void Native_VectorMatrixMultiply3(IVariable** args, Variable* result)
{
    if (const float* m = Floats(args, 0, 9)) {
        const Vector3& v = Vec(args, 1);
        PutVector(result, Row(m, 0) * v.x + Row(m, 1) * v.y + Row(m, 2) * v.z);
    }
}

void Native_VectorMatrixInvMultiply4(IVariable** args, Variable* result)
{
    if (const float* m = Floats(args, 0, 12)) {
        const Vector3 d = Vec(args, 1) - Row(m, 3);
        PutVector(result,
                  Vector3(Vector3::Dot(d, Row(m, 0)), Vector3::Dot(d, Row(m, 1)), Vector3::Dot(d, Row(m, 2))));
    }
}

void Native_VectorMatrixInvMultiply3(IVariable** args, Variable* result)
{
    if (const float* m = Floats(args, 0, 9)) {
        const Vector3& v = Vec(args, 1);
        PutVector(result,
                  Vector3(Vector3::Dot(v, Row(m, 0)), Vector3::Dot(v, Row(m, 1)), Vector3::Dot(v, Row(m, 2))));
    }
}

// c may be a or b: the result is made aside first.
void Multiply(const float* a, const float* b, float* c, bool translation)
{
    float r[12];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r[3 * i + k] = b[3 * i] * a[k] + b[3 * i + 1] * a[3 + k] + b[3 * i + 2] * a[6 + k];
    if (translation) {
        for (int k = 0; k < 3; ++k)
            r[9 + k] = b[9] * a[k] + b[10] * a[3 + k] + b[11] * a[6 + k] + a[9 + k];
    }
    std::memcpy(c, r, (translation ? 12 : 9) * sizeof(float));
}

void InvMultiply(const float* a, const float* b, float* c, bool translation)
{
    float r[12];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = Vector3::Dot(Row(b, i), Row(a, j));
    if (translation) {
        const Vector3 d = Row(b, 3) - Row(a, 3);
        for (int j = 0; j < 3; ++j)
            r[9 + j] = Vector3::Dot(d, Row(a, j));
    }
    std::memcpy(c, r, (translation ? 12 : 9) * sizeof(float));
}

template <void (*Op)(const float*, const float*, float*, bool), bool Translation>
void Native_MatrixProduct(IVariable** args, Variable*)
{
    const uint n = Translation ? 12u : 9u;
    const float* a = Floats(args, 0, n);
    const float* b = a ? Floats(args, 1, n) : nullptr;
    float* c = b ? Floats(args, 2, n) : nullptr;
    if (c)
        Op(a, b, c, Translation);
}

void Native_RollPitchYawMatrix(IVariable** args, Variable*)
{
    const Vector3& angles = Vec(args, 0);
    if (float* out = Floats(args, 1, 9)) {
        const Matrix33 m = Matrix33::FromAngles(angles[2], angles[0], angles[1], 1.0f);
        for (int i = 0; i < 3; ++i)
            SetRow(out, i, m[i]);
    }
}

void Native_AroundVectorMatrix(IVariable** args, Variable*)
{
    const Vector3& axis = Vec(args, 0);
    const float angle = args[1]->f;
    if (float* out = Floats(args, 2, 9)) {
        const Matrix33 m = Matrix33::AroundVector(axis, angle);
        for (int i = 0; i < 3; ++i)
            SetRow(out, i, m[i]);
    }
}

void Native_MatrixAngles(IVariable** args, Variable* result)
{
    const float* m = Floats(args, 0, 9);
    if (!m)
        return;
    const double m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m22 = m[8];
    const double s = std::sqrt(m00 * m00 + m01 * m01);
    Vector3 r;
    if (s > 0.001) {
        r.y = Deg(std::atan2(m01, m00));
        r.x = Deg(std::atan2(-m02, s));
        r.z = Deg(std::atan2(-m12, m22));
    } else {
        r.y = Deg(std::atan2(-m10, m11));
        r.x = Deg(std::atan2(-m02, s));
        r.z = 0.0f;
    }
    PutVector(result, r);
}

// --- quaternions

void Native_QuatMatrix(IVariable** args, Variable*)
{
    const float* q = Floats(args, 0, 4);
    float* out = q ? Floats(args, 1, 9) : nullptr;
    if (!out)
        return;
    const Matrix33 m = Matrix33::FromQuaternion(Quaternion(q[0], q[1], q[2], q[3]));
    for (int i = 0; i < 3; ++i)
        SetRow(out, i, m[i]);
}

void Native_MatrixQuat(IVariable** args, Variable*)
{
    const float* m = Floats(args, 0, 9);
    float* out = m ? Floats(args, 1, 4) : nullptr;
    if (!out)
        return;
    const Quaternion q = Quaternion::FromMatrix(ToMatrix33(m));
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

void Native_QuatLerp(IVariable** args, Variable*)
{
    float* q = Floats(args, 0, 4);
    const float* from = q ? Floats(args, 1, 4) : nullptr;
    const float* to = from ? Floats(args, 2, 4) : nullptr;
    if (!to)
        return;
    const float t = args[3]->f;
    float r[4];
    if (t <= 0.0f) {
        std::memcpy(r, from, sizeof r);
    } else if (t >= 1.0f) {
        std::memcpy(r, to, sizeof r);
    } else {
        float target[4] = {to[0], to[1], to[2], to[3]};
        float d = from[0] * to[0] + from[1] * to[1] + from[2] * to[2] + from[3] * to[3];
        if (d < 0.0f) {
            for (float& c : target)
                c = -c;
            d = -d;
        }
        float wf, wt;
        if (d < 0.999f) {
            const double angle = std::acos(static_cast<double>(d));
            const double s = std::sin(angle);
            wf = static_cast<float>(std::sin((1.0 - t) * angle) / s);
            wt = static_cast<float>(std::sin(t * angle) / s);
        } else {
            wf = 1.0f - t;
            wt = t;
        }
        for (int i = 0; i < 4; ++i)
            r[i] = from[i] * wf + target[i] * wt;
    }
    std::memcpy(q, r, sizeof r);
}

void Native_QuatMultiply(IVariable** args, Variable*)
{
    float* q = Floats(args, 0, 4);
    const float* a = q ? Floats(args, 1, 4) : nullptr;
    const float* b = a ? Floats(args, 2, 4) : nullptr;
    if (!b)
        return;
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = a[i] * b[i];
    std::memcpy(q, r, sizeof r);
}

void Native_QuaternionAngles(IVariable** args, Variable* result)
{
    const float* q = Floats(args, 0, 4);
    if (!q)
        return;
    const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    const double e = 2.0 * (q2 * q0 - q1 * q3);
    Vector3 r;
    if (std::fabs(e) > 0.999999) {
        r.x = 0.0f;
        r.y = e > 0.0 ? -90.0f : 90.0f;
        r.z = Deg(std::atan2(-2.0 * (q1 * q0 - q2 * q3), -2.0 * (q1 * q3 + q2 * q0) * e));
    } else {
        r.x = Deg(std::atan2(2.0 * (q2 * q1 + q0 * q3), q3 * q3 - q0 * q0 - q1 * q1 + q2 * q2));
        r.y = Deg(std::asin(-e));
        r.z = Deg(std::atan2(2.0 * (q1 * q0 + q2 * q3), q0 * q0 + q3 * q3 - q1 * q1 - q2 * q2));
    }
    PutVector(result, r);
}

// --- intersections and polygons

float Native_IntersectRaySphere(const Vector3& origin, const Vector3& direction, const Vector3& centre, float radius)
{
    const Vector3 m = origin - centre;
    const float b = Vector3::Dot(m, direction);
    const float c = Vector3::Dot(m, m) - radius * radius;
    const float disc = b * b - c;
    if (disc >= 0.0f)
        return -b - static_cast<float>(std::sqrt(static_cast<double>(disc)));
    return -1.0f;
}

float Native_IntersectRayBox(const Vector3& start, const Vector3& end, const Vector3& minimum,
                             const Vector3& maximum)
{
    float t = 0.0f;
    return IntersectionLineAABB(start, end, minimum, maximum, &t) ? t : -1.0f;
}

void Native_PolyToTriangles(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    const int count = args[1]->i;
    if (count < 3 || count > MAX_POLYGON_POINTS) {
        if (count < 0 || count > MAX_POLYGON_POINTS)
            Error(ScriptContext::RTE_WrongParameterValue);
        return;
    }
    const float* points = Floats(args, 0, 3u * static_cast<uint>(count));
    int* indices = points ? Ints(args, 2, 3u * static_cast<uint>(count - 2)) : nullptr;
    if (!indices)
        return;
    int order[MAX_POLYGON_POINTS];
    for (int i = 0; i < count; ++i)
        order[i] = i;
    const int written = PolyToTriangleIndices(reinterpret_cast<const Vector3*>(points), count, order, indices);
    if (result)
        result->value.SetInt(written);
}

void Native_ClipPoly(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    const int count = args[1]->i;
    if (count < 0) {
        Error(ScriptContext::RTE_WrongParameterValue);
        return;
    }
    const float* points = Floats(args, 0, 3u * static_cast<uint>(count));
    const float* plane = points ? Floats(args, 6, 4) : nullptr;
    if (!plane || count == 0)
        return;
    const uint room = 2u * static_cast<uint>(count);
    auto* parts = static_cast<Vector3*>(MemoryManager::Alloc(2u * room * static_cast<uint>(sizeof(Vector3))));
    if (!parts)
        return;
    Vector3* front = parts;
    Vector3* back = parts + room;
    int frontCount = 0, backCount = 0;
    ClipPolygon(reinterpret_cast<const Vector3*>(points), count, Vector3(plane[0], plane[1], plane[2]), plane[3],
                front, &frontCount, back, &backCount);
    // Each part that exists goes to its array, which must hold it.
    if (frontCount > 0) {
        if (float* out = Floats(args, 2, 3u * static_cast<uint>(frontCount))) {
            std::memcpy(out, front, sizeof(Vector3) * static_cast<size_t>(frontCount));
            args[3]->SetInt(frontCount);
        }
    }
    if (backCount > 0) {
        if (float* out = Floats(args, 4, 3u * static_cast<uint>(backCount))) {
            std::memcpy(out, back, sizeof(Vector3) * static_cast<size_t>(backCount));
            args[5]->SetInt(backCount);
        }
    }
    MemoryManager::Free(parts);
}

} // namespace

void QuellarScriptContext::BindMathNatives()
{
    // Vectors and angles.
    BindTyped(this, "Vector", Native_Vector);
    BindTyped(this, "VectorLength", Native_VectorLength);
    BindTyped(this, "VectorLengthSq", Native_VectorLengthSq);
    BindTyped(this, "VectorNormalize", Native_VectorNormalize);
    BindTyped(this, "Vector2Yaw", Native_Vector2Yaw);
    BindTyped(this, "Yaw2Vector", Native_Yaw2Vector);
    BindTyped(this, "Vector2Angles", Native_Vector2Angles);
    BindTyped(this, "VVector2Angles", Native_VVector2Angles);
    BindTyped(this, "Angles2Vector", Native_Angles2Vector);
    // Matrices.
    BindRaw(this, "VectorMatrixMultiply4", Native_VectorMatrixMultiply4, VectorArg, {FloatsArg, VectorArg});
    BindRaw(this, "VectorMatrixMultiply3", Native_VectorMatrixMultiply3, VectorArg, {FloatsArg, VectorArg});
    BindRaw(this, "VectorMatrixInvMultiply4", Native_VectorMatrixInvMultiply4, VectorArg, {FloatsArg, VectorArg});
    BindRaw(this, "VectorMatrixInvMultiply3", Native_VectorMatrixInvMultiply3, VectorArg, {FloatsArg, VectorArg});
    BindRaw(this, "MatrixMultiply3", Native_MatrixProduct<Multiply, false>, VoidResult,
            {FloatsArg, FloatsArg, FloatsArg});
    BindRaw(this, "MatrixMultiply4", Native_MatrixProduct<Multiply, true>, VoidResult,
            {FloatsArg, FloatsArg, FloatsArg});
    BindRaw(this, "MatrixInvMultiply3", Native_MatrixProduct<InvMultiply, false>, VoidResult,
            {FloatsArg, FloatsArg, FloatsArg});
    BindRaw(this, "MatrixInvMultiply4", Native_MatrixProduct<InvMultiply, true>, VoidResult,
            {FloatsArg, FloatsArg, FloatsArg});
    BindRaw(this, "RollPitchYawMatrix", Native_RollPitchYawMatrix, VoidResult, {VectorArg, FloatsArg});
    BindRaw(this, "AroundVectorMatrix", Native_AroundVectorMatrix, VoidResult, {VectorArg, FloatArg, FloatsArg});
    BindRaw(this, "MatrixAngles", Native_MatrixAngles, VectorArg, {FloatsArg});
    // Quaternions.
    BindRaw(this, "QuatMatrix", Native_QuatMatrix, VoidResult, {FloatsArg, FloatsArg});
    BindRaw(this, "MatrixQuat", Native_MatrixQuat, VoidResult, {FloatsArg, FloatsArg});
    BindRaw(this, "QuatLerp", Native_QuatLerp, VoidResult, {FloatsArg, FloatsArg, FloatsArg, FloatArg});
    BindRaw(this, "QuatMultiply", Native_QuatMultiply, VoidResult, {FloatsArg, FloatsArg, FloatsArg});
    BindRaw(this, "QuaternionAngles", Native_QuaternionAngles, VectorArg, {FloatsArg});
    // Intersections and polygons.
    BindTyped(this, "IntersectRaySphere", Native_IntersectRaySphere);
    BindTyped(this, "IntersectRayBox", Native_IntersectRayBox);
    BindRaw(this, "PolyToTriangles", Native_PolyToTriangles, IntArg, {FloatsArg, IntArg, IntsArg});
    BindRaw(this, "ClipPoly", Native_ClipPoly, IntArg,
            {FloatsArg, IntArg, FloatsArg, IntArg, FloatsArg, IntArg, FloatsArg});
}

} // namespace qlr
