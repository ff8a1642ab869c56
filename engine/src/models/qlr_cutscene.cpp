#include "models/qlr_cutscene.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "models/qlr_camerapath.h"

namespace qlr {

namespace {

// The f32 values the file format is defined with.
constexpr double kTimeScale = 0.10000000149011612;   // 0.1f
constexpr double kSampleSpacing = 3.3333332538604736; // 10/3 as f32
constexpr float kPi = 3.1415927f;
// Frames are 16-bit.
constexpr double kMaxFrames = 65535.0;

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// A double as a float without an out-of-range conversion.
float ToFloat(double v)
{
    if (std::isnan(v))
        return 0.0f;
    if (v > double(FLT_MAX))
        return INFINITY;
    if (v < -double(FLT_MAX))
        return -INFINITY;
    return float(v);
}

float AttributeNumber(const TiXmlElement* e, const char* name)
{
    const char* text = e->Attribute(name, static_cast<const char*>(nullptr)).cstr();
    return text ? ToFloat(std::atof(text)) : 0.0f;
}

void Fail(CStr path)
{
    LogSeamF(0, "Cannot load XML animation %s", path.cstr() ? path.cstr() : "");
}

} // namespace

float CameraRotationFactor(float c, float g)
{
    float cosine = std::cos(kPi * c);
    cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
    const float m = 1.0f - Clamp01((cosine + 1.0f) / 2.0f);
    return (c - m) * g + m;
}

QKey EvaluateCameraKey(const Array<CameraXmlKey>& keys, SmoothHermitePath& path, float t)
{
    const uint n = keys.Count();
    if (n == 1)
        return keys[0].key; // a single key holds still
    // a: the last of the leading keys at or before t.
    uint a = 0;
    if (keys[0].time <= t)
        while (a + 1 < n && keys[a + 1].time <= t)
            ++a;
    uint b = a;
    while (b < n && keys[b].time < t)
        ++b;
    uint ia, ib;
    if (b < n && b != a) {
        ia = a;
        ib = b;
    } else if (a == 0) {
        ia = 0;
        ib = 1;
    } else {
        ia = a - 1;
        ib = a;
    }
    const CameraXmlKey& ka = keys[ia];
    const CameraXmlKey& kb = keys[ib];
    const float span = kb.time - ka.time;
    const float c = Clamp01(span > 0.0f ? (t - ka.time) / span : 0.0f);
    const Quaternion& ra = ka.key.rotation;
    const Quaternion& rb = kb.key.rotation;
    const float g = Clamp01(ra.x * rb.x + ra.y * rb.y + ra.z * rb.z + ra.w * rb.w);
    const float o = CameraRotationFactor(c, g);
    const float d = Clamp01(kb.parameter - ka.parameter);
    const float s = Clamp01(ka.parameter + d * c);

    QKey out;
    if (path.GetNumPoints() == 2) {
        const Vector3& p0 = path.GetPoint(0);
        const Vector3& p1 = path.GetPoint(1);
        out.translation = Vector3(p0.x + (p1.x - p0.x) * c, p0.y + (p1.y - p0.y) * c, p0.z + (p1.z - p0.z) * c);
    } else {
        const float first = path.GetNumPoints() ? path.GetDistance(0) : 0.0f;
        out.translation = path.Evaluate(path.GetLength() * s + first, s);
    }
    out.rotation = Quaternion::Slerp(ra, rb, o);
    return out;
}

Animation* CreateAnimationFromXML(CStr path)
{
    if (!path.cstr() || !*path.cstr()) {
        Fail(path);
        return nullptr;
    }
    TiXmlDocument document;
    if (!document.LoadFile(path.cstr())) {
        Fail(path);
        return nullptr;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (!root || CStr(root->Value()) != CStr("animation")) {
        Fail(path);
        return nullptr;
    }

    Array<CameraXmlKey> keys;
    keys.SetCapacity(32);
    float T = 0.0f;
    for (const TiXmlElement* e = root->FirstChildElement("key"); e; e = e->NextSiblingElement("key")) {
        CameraXmlKey k;
        k.key.SetIdentity();
        if (const char* q = e->Attribute("quat", static_cast<const char*>(nullptr)).cstr())
            std::sscanf(q, "%f %f %f %f", &k.key.rotation.x, &k.key.rotation.y, &k.key.rotation.z, &k.key.rotation.w);
        if (const char* p = e->Attribute("coords", static_cast<const char*>(nullptr)).cstr())
            std::sscanf(p, "%f %f %f", &k.key.translation.x, &k.key.translation.y, &k.key.translation.z);
        k.parameter = AttributeNumber(e, "spline");
        const char* time = e->Attribute("time", static_cast<const char*>(nullptr)).cstr();
        k.time = time ? ToFloat(std::atof(time) * kTimeScale) : 0.0f;
        if (k.time > T || std::isnan(k.time))
            T = k.time;
        keys.Insert(k);
    }
    // No key, or a length that frames cannot count: nothing to build.
    const double q = std::isfinite(T) ? double(ToFloat(double(T) / kSampleSpacing)) : INFINITY;
    if (!keys.Count() || !std::isfinite(q) || std::floor(q) + 1.0 > kMaxFrames) {
        Fail(path);
        return nullptr;
    }
    const uint n = uint(std::floor(q)) + 1;
    const float step = float(double(T) / double(n));

    SmoothHermitePath curve;
    for (const CameraXmlKey& k : keys)
        curve.AddPoint(k.key.translation);

    AnimationSource source;
    AnimChannelSource* channel = source.AddChannel("camera");
    channel->Reserve(n + 1);
    for (uint i = 0; i <= n; ++i) {
        float t = float(i) * step;
        t = t < 0.0f ? 0.0f : t > T ? T : t;
        channel->AddKeyframe(EvaluateCameraKey(keys, curve, t), i);
    }
    auto* animation = new Animation();
    animation->SetName(path.cstr());
    if (!animation->Build(&source)) {
        animation->Release(true);
        Fail(path);
        return nullptr;
    }
    return animation;
}

} // namespace qlr
