// The vector, angle, matrix and quaternion natives through scripts, and the
// length checks of their array arguments.
#include <cmath>

#include "math/qlr_polygon.h"
#include "scriptapi_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kMath = "proto vector Vector2Angles(vector v);\n"
                    "proto vector VVector2Angles(vector v);\n"
                    "proto vector Angles2Vector(vector a);\n"
                    "proto float Vector2Yaw(vector v);\n"
                    "proto float VectorNormalize(vector v);\n"
                    "proto native float VectorLength(vector v);\n"
                    "proto native vector Yaw2Vector(float yaw);\n"
                    "proto native vector Vector(float x, float y, float z);\n"
                    "proto void QuatMultiply(float q[], float a[], float b[]);\n"
                    "proto void QuatLerp(float q[], float a[], float b[], float t);\n"
                    "proto vector QuaternionAngles(float q[]);\n"
                    "proto void MatrixInvMultiply4(float a[], float b[], float c[]);\n"
                    "proto void MatrixMultiply4(float a[], float b[], float c[]);\n"
                    "proto vector VectorMatrixMultiply4(float m[], vector v);\n"
                    "proto vector VectorMatrixInvMultiply4(float m[], vector v);\n"
                    "proto void RollPitchYawMatrix(vector angles, float m[]);\n"
                    "proto vector MatrixAngles(float m[]);\n"
                    "proto void QuatMatrix(float q[], float m[]);\n"
                    "proto void MatrixQuat(float m[], float q[]);\n"
                    "proto float IntersectRaySphere(vector o, vector d, vector c, float r);\n"
                    "proto float IntersectRayBox(vector s, vector e, vector mn, vector mx);\n"
                    "vector v; vector w; float f; float q[4]; float a[4]; float b[4]; float short3[3];\n"
                    "float m[12]; float m2[12]; float m3[12]; float r9[9];\n";

class MathTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(Load(kMath)) << LogText();
    }
    // Compiles and runs one more function over the declarations.
    void Do(const std::string& body)
    {
        errors.reports.clear();
        const std::string name = "step" + std::to_string(++steps);
        ASSERT_TRUE(Load("void " + name + "()\n{\n" + body + "\n}\n", true, "scripts/" + name + ".c"))
            << body << LogText();
        ASSERT_TRUE(Run(name.c_str()));
    }
    void SetFloats(const char* name, std::initializer_list<float> values)
    {
        float* target = static_cast<float*>(Global(name)->value.p);
        for (float value : values)
            *target++ = value;
    }
    int steps = 0;
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " [" << i << "]";
}

TEST_F(MathTest, VectorsAndAngles)
{
    struct Case {
        const char* body;
        std::vector<float> v;
    };
    const Case cases[] = {
        {"v = Vector2Angles(\"0 0 -1\");", {90, 0, 0}},
        {"v = Vector2Angles(\"0 0 1\");", {270, 0, 0}},
        {"v = Vector2Angles(\"0 -1 0\");", {0, 270, 0}},
        {"v = Vector2Angles(\"1 0 -1\");", {45, 0, 0}},
        {"v = VVector2Angles(\"1 0 0\");", {0, 0, 0}},
        {"v = Angles2Vector(\"0 90 0\");", {0, 1, 0}},
        {"v = Yaw2Vector(180);", {-1, 0, 0}},
        {"v = Vector(1, 2, 3);", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Do(c.body);
        ExpectNear(FloatsOf("v", 3), c.v, c.body);
    }
    Do("f = Vector2Yaw(\"0 -1 0\");");
    EXPECT_FLOAT_EQ(FloatOf("f"), 270.0f);
    Do("w = \"3 4 0\"; f = VectorNormalize(w); v = w;");
    EXPECT_FLOAT_EQ(FloatOf("f"), 5.0f);
    ExpectNear(FloatsOf("v", 3), {0.6f, 0.8f, 0.0f}, "normalized");
    Do("w = \"0 0 0\"; f = VectorNormalize(w); v = w;");
    EXPECT_EQ(FloatOf("f"), 0.0f);
    ExpectNear(FloatsOf("v", 3), {0, 0, 0}, "zero");
}

TEST_F(MathTest, Quaternions)
{
    SetFloats("a", {1, 2, 3, 4});
    SetFloats("b", {2, 2, 2, 2});
    Do("QuatMultiply(q, a, b);");
    EXPECT_EQ(FloatsOf("q", 4), (std::vector<float>{2, 4, 6, 8}));
    // t beyond 1 gives the target; opposite ends blend towards its negation.
    SetFloats("a", {0, 0, 0, 1});
    SetFloats("b", {0, 0, 0.7071068f, 0.7071068f});
    Do("QuatLerp(q, a, b, 1.5);");
    EXPECT_EQ(FloatsOf("q", 4), FloatsOf("b", 4));
    SetFloats("b", {0, 0, 0, -1});
    Do("QuatLerp(q, a, b, 0.5);");
    ExpectNear(FloatsOf("q", 4), {0, 0, 0, 1}, "opposite ends");
    SetFloats("b", {0, 0, 1, 0});
    Do("QuatLerp(q, a, b, 0.5);");
    ExpectNear(FloatsOf("q", 4), {0, 0, 0.7071068f, 0.7071068f}, "slerp halfway");
    // Matrix and back.
    SetFloats("a", {0, 0, 0.7071068f, 0.7071068f});
    Do("QuatMatrix(a, r9); MatrixQuat(r9, q);");
    ExpectNear(FloatsOf("q", 4), {0, 0, 0.7071068f, 0.7071068f}, "round trip");
}

TEST_F(MathTest, Matrices)
{
    SetFloats("m", {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7});
    Do("MatrixInvMultiply4(m, m, m2);");
    EXPECT_EQ(FloatsOf("m2", 12), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    Do("v = VectorMatrixMultiply4(m, \"1 2 3\"); w = VectorMatrixInvMultiply4(m, v);");
    ExpectNear(FloatsOf("v", 3), {3, 7, 10}, "multiply");
    ExpectNear(FloatsOf("w", 3), {1, 2, 3}, "inverse multiply");
    // A product with one of its own operands as the output.
    SetFloats("m3", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1});
    Do("MatrixMultiply4(m, m3, m3);");
    ExpectNear(FloatsOf("m3", 12), {0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 7, 8}, "product in place");
    Do("RollPitchYawMatrix(\"0 0 0\", r9); v = MatrixAngles(r9);");
    EXPECT_EQ(FloatsOf("r9", 9), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    ExpectNear(FloatsOf("v", 3), {0, 0, 0}, "angles of the identity");
}

TEST_F(MathTest, ShortArraysAreRefused)
{
    SetFloats("short3", {7, 7, 7});
    const char* calls[] = {"QuatMultiply(short3, a, b);",    "QuatLerp(q, short3, b, 0.5);",
                           "MatrixInvMultiply4(m, m, r9);",  "v = VectorMatrixMultiply4(r9, v);",
                           "RollPitchYawMatrix(v, short3);", "v = QuaternionAngles(short3);"};
    for (const char* call : calls) {
        Do(call);
        EXPECT_EQ(errors.First(), "Wrong parameter value") << call;
    }
    EXPECT_EQ(FloatsOf("short3", 3), (std::vector<float>{7, 7, 7}));
}

TEST_F(MathTest, Intersections)
{
    Do("f = IntersectRaySphere(\"0 0 0\", \"1 0 0\", \"0 0 0\", 2);");
    EXPECT_FLOAT_EQ(FloatOf("f"), -2.0f); // from inside: the hit behind
    Do("f = IntersectRaySphere(\"-5 0 0\", \"1 0 0\", \"0 0 0\", 2);");
    EXPECT_FLOAT_EQ(FloatOf("f"), 3.0f);
    Do("f = IntersectRaySphere(\"-5 5 0\", \"1 0 0\", \"0 0 0\", 2);");
    EXPECT_FLOAT_EQ(FloatOf("f"), -1.0f);
    Do("f = IntersectRayBox(\"-2 0.5 0.5\", \"2 0.5 0.5\", \"0 0 0\", \"1 1 1\");");
    EXPECT_FLOAT_EQ(FloatOf("f"), 0.5f);
    Do("f = IntersectRayBox(\"-2 5 0.5\", \"2 5 0.5\", \"0 0 0\", \"1 1 1\");");
    EXPECT_FLOAT_EQ(FloatOf("f"), -1.0f);
}

TEST_F(MathTest, PolygonsKeepToTheirArrays)
{
    ASSERT_TRUE(Load("proto int PolyToTriangles(vector p[], int count, int idx[]);\n"
                     "proto int ClipPoly(vector p[], int n, vector fr[], int fc, vector bk[], int bc, float pl[]);\n"
                     "vector square[4] = {\"0 0 0\", \"1 0 0\", \"1 1 0\", \"0 1 0\"};\n"
                     "int tri[6]; int small[3]; int written; vector front[8]; vector back[8]; vector tiny[2];\n"
                     "int fn; int bn; float plane[4] = {1, 0, 0, 0.5};\n",
                     true, "scripts/poly.c"))
        << LogText();
    Do("written = PolyToTriangles(square, 4, tri);");
    EXPECT_EQ(IntOf("written"), 6);
    Do("written = PolyToTriangles(square, 4, small);");
    EXPECT_EQ(errors.First(), "Wrong parameter value");
    Do("written = PolyToTriangles(square, 9, tri);");
    EXPECT_EQ(errors.First(), "Wrong parameter value");

    Do("fn = 0; bn = 0; ClipPoly(square, 4, front, fn, back, bn, plane);");
    EXPECT_EQ(IntOf("fn"), 4);
    EXPECT_EQ(IntOf("bn"), 4);
    ExpectNear(FloatsOf("front", 12), {0.5f, 0, 0, 1, 0, 0, 1, 1, 0, 0.5f, 1, 0}, "front part");
    // A part that does not exist leaves its array and count alone.
    static_cast<float*>(Global("plane")->value.p)[3] = -5.0f;
    Do("fn = 0; bn = 77; ClipPoly(square, 4, front, fn, back, bn, plane);");
    EXPECT_EQ(IntOf("fn"), 4);
    EXPECT_EQ(IntOf("bn"), 77);
    // An output too small for its part is refused.
    static_cast<float*>(Global("plane")->value.p)[3] = 0.5f;
    Do("fn = 0; ClipPoly(square, 4, tiny, fn, back, bn, plane);");
    EXPECT_EQ(errors.First(), "Wrong parameter value");
    EXPECT_EQ(IntOf("fn"), 0);
}

TEST(ClipPolygon, SplitsAndKeepsWholeParts)
{
    const Vector3 tri[3] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0)};
    Vector3 front[6], back[6];
    int fn = -1, bn = -1;
    ClipPolygon(tri, 3, Vector3(1, 0, 0), -1.0f, front, &fn, back, &bn);
    EXPECT_EQ(fn, 3);
    EXPECT_EQ(bn, 0);
    ClipPolygon(tri, 3, Vector3(1, 0, 0), 1.0f, front, &fn, back, &bn);
    EXPECT_EQ(fn, 3); // (1,0), (2,0), (1,1)
    EXPECT_EQ(bn, 4); // (0,0), (1,0), (1,1), (0,2)
    // A point on the plane belongs to both parts.
    ClipPolygon(tri, 3, Vector3(0, 1, 0), 0.0f, front, &fn, back, &bn);
    EXPECT_EQ(fn, 3);
    EXPECT_EQ(bn, 0);
}

} // namespace
