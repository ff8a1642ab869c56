// The camera path and the XML camera animations sampled along it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/models_fixture.h"
#include "models/qlr_camerapath.h"
#include "models/qlr_cutscene.h"

namespace qlr_test {
namespace {

void ExpectVec(const Vector3& got, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(got.x, x, 1e-4f) << what;
    EXPECT_NEAR(got.y, y, 1e-4f) << what;
    EXPECT_NEAR(got.z, z, 1e-4f) << what;
}

TEST(CameraPath, DistancesSegmentsAndEvaluation)
{
    SmoothHermitePath path;
    path.AddPoint(Vector3(0, 0, 0));
    path.AddPoint(Vector3(3, 4, 0));
    path.AddPoint(Vector3(3, 4, 12));
    ASSERT_EQ(path.GetNumPoints(), 3u);
    EXPECT_EQ(path.GetDistance(0), 0.0f);
    EXPECT_EQ(path.GetDistance(1), 5.0f);
    EXPECT_EQ(path.GetDistance(2), 17.0f);
    EXPECT_EQ(path.GetSegmentLength(0), 5.0f);
    EXPECT_EQ(path.GetSegmentLength(1), 12.0f);
    EXPECT_EQ(path.GetSegmentLength(2), 0.0f);
    EXPECT_EQ(path.GetLength(), 17.0f);

    const struct {
        float d;
        int segment;
    } finds[] = {{-1, -1}, {0, 0}, {4.9f, 0}, {5, 1}, {16.9f, 1}, {17, 2}, {17.5f, -2}};
    for (const auto& f : finds)
        EXPECT_EQ(path.FindSegment(f.d), f.segment) << f.d;

    EXPECT_EQ(path.GetNumTangents(), 0u); // stale until evaluated inside
    ExpectVec(path.Evaluate(0, 0), 0, 0, 0, "start");
    EXPECT_EQ(path.GetNumTangents(), 3u);
    ExpectVec(path.Evaluate(5, 0.3f), 3, 4, 0, "second point, u = 0");
    ExpectVec(path.Evaluate(17, 1), 3, 4, 12, "end, parameter 1");
    ExpectVec(path.Evaluate(17, 0.99f), 0, 0, 0, "end, parameter below 1");
    ExpectVec(path.Evaluate(-3, 1), 3, 4, 12, "before, parameter 1");
    // Inside a segment the curve leaves the chord but stays between its ends.
    const Vector3 mid = path.Evaluate(11, 0.5f);
    EXPECT_GT(mid.z, 0.0f);
    EXPECT_LT(mid.z, 12.0f);
    // Evaluation at rising distances walks the cached segment.
    const Vector3 end = path.Evaluate(16.999f, 0.5f);
    EXPECT_NEAR(end.z, 12.0f, 1e-2f);
}

TEST(CameraPath, TangentsRepeatedPointsAndClosing)
{
    SmoothHermitePath line;
    line.AddPoint(Vector3(0, 0, 0));
    line.AddPoint(Vector3(1, 0, 0));
    line.AddPoint(Vector3(3, 0, 0));
    line.ComputeTangents();
    ExpectVec(line.GetTangent(1), 1, 0, 0, "collinear: towards the next point");

    SmoothHermitePath corner;
    corner.AddPoint(Vector3(0, 0, 0));
    corner.AddPoint(Vector3(1, 0, 0));
    corner.AddPoint(Vector3(1, 1, 0));
    corner.ComputeTangents();
    const float h = std::sqrt(0.5f);
    ExpectVec(corner.GetTangent(1), h, h, 0, "perpendicular to the bisector, towards next");

    SmoothHermitePath repeated;
    repeated.AddPoint(Vector3(0, 0, 0));
    repeated.AddPoint(Vector3(2, 0, 0));
    repeated.AddPoint(Vector3(2, 0, 0));
    repeated.AddPoint(Vector3(4, 0, 0));
    EXPECT_EQ(repeated.GetSegmentLength(1), 0.0f);
    EXPECT_EQ(repeated.FindSegment(2), 2); // never the empty segment
    ExpectVec(repeated.Evaluate(2, 0), 2, 0, 0, "the repeated point starts the next segment");
    // Its tangent meets a zero vector and stays zero; the curve stays finite
    // and on the line.
    for (float d : {0.5f, 1.0f, 1.5f, 2.5f, 3.0f, 3.5f}) {
        const Vector3 p = repeated.Evaluate(d, 0);
        EXPECT_TRUE(std::isfinite(p.x) && p.y == 0.0f && p.z == 0.0f) << d;
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 4.0f) << d;
    }
    for (uint i = 0; i < repeated.GetNumTangents(); ++i)
        EXPECT_FALSE(std::isnan(repeated.GetTangent(i).x)) << i;

    SmoothHermitePath two;
    two.AddPoint(Vector3(0, 0, 0));
    two.AddPoint(Vector3(1, 0, 0));
    two.Close();
    EXPECT_EQ(two.GetNumPoints(), 2u);
    EXPECT_FALSE(two.IsClosed());

    corner.Close();
    ASSERT_EQ(corner.GetNumPoints(), 4u);
    EXPECT_TRUE(corner.IsClosed());
    ExpectVec(corner.GetPoint(3), 0, 0, 0, "the first point again");
    EXPECT_EQ(corner.GetTangent(0).x, corner.GetTangent(3).x);
    EXPECT_NEAR(corner.GetLength(), 2.0f + std::sqrt(2.0f), 1e-5f);

    corner.Clear();
    EXPECT_EQ(corner.GetNumPoints(), 0u);
    EXPECT_FALSE(corner.IsClosed());
    EXPECT_EQ(corner.GetLength(), 0.0f);
    EXPECT_EQ(corner.FindSegment(0), -1);
}

class CameraXmlTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        Skeletons("<skeleton name='Cam'><bone name='camera' index='0'/></skeleton>");
        ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
    }
    static QKey Sample(const Animation* anim, uint frame)
    {
        QKey key;
        anim->GetChannel(0)->Keyframe(key, int(frame), int(frame), float(frame));
        return key;
    }
};

TEST_F(CameraXmlTest, KeysAreSampledAtFixedStepsAlongThePath)
{
    Write("cut/fly.xml", "<animation>"
                         "<key time='0' quat='0 0 0 1' coords='0 0 0' spline='0'/>"
                         "<key time='100' quat='0 0 0 1' coords='3 4 0' spline='0.294117647'/>"
                         "<note/>"
                         "<key time='200' quat='0 0 0 1' coords='3 4 12' spline='1'/>"
                         "</animation>");
    Animation* anim = CreateAnimationFromXML("cut/fly.xml");
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->GetName(), CStr("cut/fly.xml"));
    EXPECT_EQ(anim->GetNumFrames(), 7u);
    ASSERT_EQ(anim->GetNumChannels(), 1u);
    EXPECT_EQ(anim->GetChannel(0)->GetTrans().count, 8u);
    ExpectVec(Sample(anim, 0).translation, 0, 0, 0, "frame 0");
    ExpectVec(Sample(anim, 7).translation, 3, 4, 12, "frame 7");
    anim->Release();
    EXPECT_TRUE(Logged(0).empty());
}

TEST_F(CameraXmlTest, RotationsBlendByHowFarApartTheyAre)
{
    SmoothHermitePath path;
    path.AddPoint(Vector3(0, 0, 0));
    path.AddPoint(Vector3(10, 0, 0));
    Array<CameraXmlKey> keys;
    CameraXmlKey a, b;
    a.key.SetIdentity();
    b.key.SetIdentity();
    a.time = 0;
    b.time = 10;
    a.parameter = 0;
    b.parameter = 1;
    b.key.translation = Vector3(10, 0, 0);
    keys.Insert(a);
    keys.Insert(b);
    // Equal rotations: the factor is c itself; a two-point path blends linearly.
    EXPECT_FLOAT_EQ(CameraRotationFactor(0.25f, 1.0f), 0.25f);
    QKey k = EvaluateCameraKey(keys, path, 2.5f);
    ExpectVec(k.translation, 2.5f, 0, 0, "linear on two points");

    // 90 degrees about z: dot ~0.707; the factor lies between c and the eased m.
    const float h = std::sqrt(0.5f);
    keys[1].key.rotation = Quaternion(0, 0, h, h);
    const float c = 0.25f;
    const float m = 1.0f - (std::cos(3.1415927f * c) + 1.0f) / 2.0f;
    const float o = CameraRotationFactor(c, h);
    EXPECT_GT(o, m);
    EXPECT_LT(o, c);
    EXPECT_NEAR(o, (c - m) * h + m, 1e-6f);
    k = EvaluateCameraKey(keys, path, 2.5f);
    const Quaternion expected = Quaternion::Slerp(a.key.rotation, keys[1].key.rotation, o);
    EXPECT_NEAR(k.rotation.z, expected.z, 1e-6f);
    EXPECT_NEAR(k.rotation.w, expected.w, 1e-6f);

    // One key holds still.
    Array<CameraXmlKey> one;
    one.Insert(b);
    ExpectVec(EvaluateCameraKey(one, path, 5).translation, 10, 0, 0, "one key");
}

TEST_F(CameraXmlTest, BadFilesGiveTheFailureMessage)
{
    const struct {
        const char* name;
        const char* text; // null: not written
    } cases[] = {
        {"cut/other.xml", "<anim><key time='0'/><key time='10'/></anim>"},
        {"cut/none.xml", "<animation/>"},
        {"cut/huge.xml", "<animation><key time='0'/><key time='3e6'/></animation>"},
        {"cut/inf.xml", "<animation><key time='0'/><key time='1e300'/></animation>"},
        {"cut/broken.xml", "<animation><key"},
        {"cut/missing.xml", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        if (c.text)
            Write(c.name, c.text);
        log.lines.clear();
        EXPECT_EQ(CreateAnimationFromXML(c.name), nullptr) << c.name;
        EXPECT_EQ(Logged(0), std::vector<std::string>{"Cannot load XML animation " + std::string(c.name)}) << c.name;
    }
    // A single key is a still camera.
    Write("cut/ok.xml", "<animation><key time='0' coords='1 2 3'/></animation>");
    Animation* one = CreateAnimationFromXML("cut/ok.xml");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetNumFrames(), 1u); // T = 0: frames 0 and 1
    ExpectVec(Sample(one, 1).translation, 1, 2, 3, "a single key");
    one->Release();
}

// Without a "camera" bone in the registry nothing can be built.
TEST_F(AnimTest, CameraAnimationNeedsTheCameraBone)
{
    Write("cut/ok.xml", "<animation><key time='0'/><key time='10'/></animation>");
    EXPECT_EQ(CreateAnimationFromXML("cut/ok.xml"), nullptr);
    EXPECT_EQ(Logged(0), std::vector<std::string>{"Cannot load XML animation cut/ok.xml"});
}

} // namespace
} // namespace qlr_test
