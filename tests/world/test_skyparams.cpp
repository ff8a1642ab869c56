// Sky parameter sets and day curves: reading the attributes of a preset
// element (single values, keyed pairs, colours, and what is refused), the
// cyclic evaluation of a curve, and the linear blends of the records.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "files/qlr_xml.h"
#include "support/log_capture.h"
#include "world/qlr_skydparamclouds.h"
#include "world/qlr_skydparamcolor.h"
#include "world/qlr_skydparamothers.h"

using namespace qlr;

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// An element parsed from text, alive as long as the holder.
class Element {
public:
    explicit Element(const std::string& text)
    {
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << text;
    }
    const TiXmlElement* get() const { return document.RootElement(); }

private:
    TiXmlDocument document;
};

std::vector<std::string> Messages(const LogCapture& log)
{
    return log.lines;
}

std::string NotUsing(const char* key)
{
    return std::string("0 Sky preset param ") + key + " has incorrect parameters, not using";
}

std::string Truncating(const char* key)
{
    return std::string("0 Sky preset param ") + key + " has incorrect number of parameters, truncating...";
}

struct ScalarCase {
    const char* attribute; // name="value"
    float time;
    float expected;
    std::vector<std::string> messages;
};

// Reads each case's attribute into a set of its own from an element of
// that name and checks its value and messages.
template <class Set, class Record, size_t N>
void CheckScalarCases(const char* element, const ScalarCase (&cases)[N])
{
    for (const ScalarCase& c : cases) {
        LogCapture log;
        const Element e(std::string("<") + element + " " + c.attribute + "/>");
        Set set;
        set.LoadXML(e.get());
        Record out;
        set.GetParams(out, c.time);
        // A key of no parameter: the first parameter shows the default.
        const std::string key = std::string(c.attribute).substr(0, std::string(c.attribute).find('='));
        uint number = 0;
        while (number < Set::kNumParams && key != Set::Params[number].key)
            ++number;
        const uint offset = number < Set::kNumParams ? Set::Params[number].offset : 0;
        EXPECT_NEAR(out.values[offset], c.expected, std::fabs(c.expected) * 1e-5f + 1e-4f)
            << c.attribute << " at " << c.time;
        EXPECT_EQ(Messages(log), c.messages) << c.attribute;
    }
}

TEST(SkyParamSets, AttributesBecomeValuesOverTheDay)
{
    const ScalarCase skyCases[] = {
        {R"(Turbidity="8")", 0.0f, 8.0f, {}},
        {R"(Turbidity="8")", 0.7f, 8.0f, {}},
        {R"(Turbidity="20")", 0.3f, 16.0f, {}}, // clamped to the maximum
        {R"(SkyFogMax="30")", 0.6f, 30 * kDeg, {}},
        {R"(SkyFogMin="45")", 0.1f, 45 * kDeg, {}},
        // Keyed values are fractions of the range, never degrees.
        {R"(SkyFogMax="0.25, 0.5, 0.75, 1")", 0.25f, 30 * kDeg, {}},
        {R"(SkyFogMax="0.25, 0.5, 0.75, 1")", 0.75f, 60 * kDeg, {}},
        {R"(FogEnd="0.25, 0.2, 0.75, 0.8")", 0.25f, 60000.0f, {}},
        {R"(FogEnd="0.25, 0.2, 0.75, 0.8")", 0.75f, 240000.0f, {}},
        {R"(FogEnd="  0.25,,	0.2 ,0.75   0.8")", 0.75f, 240000.0f, {}}, // runs of separators
        // Missing attributes give the defaults of the tables.
        {R"(Other="1")", 0.5f, 4.015f, {}},
        {R"(Turbidity="")", 0.5f, 4.015f, {}},
        {R"(Turbidity=" , ")", 0.5f, 4.015f, {}},
        // Numbers that are no numbers are refused, the default kept.
        {R"(Turbidity="nan")", 0.5f, 4.015f, {NotUsing("Turbidity")}},
        {R"(Turbidity="1e999")", 0.5f, 4.015f, {NotUsing("Turbidity")}},
        {R"(Turbidity="0, 0.5, 1, inf")", 0.5f, 4.015f, {NotUsing("Turbidity")}},
        // A token that does not start with a number reads as 0; a sign of
        // its own is read.
        {R"(HeightTranslation="abc")", 0.5f, 0.0f, {}},
        {R"(HeightTranslation="+2500")", 0.5f, 2500.0f, {}},
        {R"(Turbidity="1e-999")", 0.5f, 1.9f, {}}, // too small to tell from 0
    };
    CheckScalarCases<SkyDParamColor, SkyDomeParameters>("SkyDomeParams", skyCases);

    const ScalarCase cloudCases[] = {
        // A time that does not follow the one before it is skipped: one key.
        {R"(Coverage="0.5, 1, 0.5, 0")", 0.9f, 2.0f, {}},
        {R"(Opacity="0, 0.1, 0.5")", 0.4f, 0.2f, {Truncating("Opacity")}},
        {R"(Opacity="-0.1, 0.5, 0.5, 0.5")", 0.4f, 1.0f, {NotUsing("Opacity")}},
        {R"(Opacity="0, 0.5, 1.5, 0.5")", 0.4f, 1.0f, {NotUsing("Opacity")}},
        // Angles of the clouds are radians in every form.
        {R"(ZAlphaMax="0.5")", 0.4f, 0.5f, {}},
        // A long token is read from its first characters.
        {R"(Opacity="0.25000000000000000000000000000000000000000000000000000000000000009")", 0.4f, 0.25f, {}},
    };
    CheckScalarCases<SkyDParamClouds, SkyDomeLayerDynParams>("DynamicLayersParams", cloudCases);
}

TEST(SkyParamSets, KeyedPairsAreClosedAtBothEndsOfTheDay)
{
    const Element e(R"(<SkyDomeParams FogEnd="0.25, 0.2, 0.75, 0.8" Turbidity="0.5 0.3"/>)");
    SkyDParamColor set;
    set.LoadXML(e.get());
    const SkyCurveFloat* fogEnd = set.GetScalarCurve(5);
    ASSERT_NE(fogEnd, nullptr);
    ASSERT_EQ(fogEnd->GetNumKeys(), 4u);
    const float times[] = {0.0f, 0.25f, 0.75f, 1.0f};
    const float values[] = {0.8f, 0.2f, 0.8f, 0.8f};
    for (uint i = 0; i < 4; ++i) {
        EXPECT_EQ(fogEnd->GetTimes()[i], times[i]) << i;
        EXPECT_EQ(fogEnd->GetValues()[i], values[i]) << i;
    }
    // A single pair stays one key.
    EXPECT_EQ(set.GetScalarCurve(0)->GetNumKeys(), 1u);
    EXPECT_EQ(set.GetScalarCurve(16), nullptr); // a colour
    EXPECT_EQ(set.GetColorCurve(0), nullptr);   // a scalar
    EXPECT_EQ(set.GetScalarCurve(41), nullptr); // past the table
}

TEST(SkyParamSets, ColoursAreReadAsTheyStand)
{
    struct {
        const char* text;
        float time;
        FColor expected;
        uint keys;
        std::vector<std::string> messages;
    } const cases[] = {
        {"1, 0, 0", 0.3f, {1, 0, 0, 0}, 1, {}},
        // No keys: the default colour.
        {"1, 0", 0.3f, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}, 0, {}},
        {"0.5, 1, 0, 0", 0.9f, {1, 0, 0, 0}, 3, {}},
        {"0.5, 1, 0, 0, 0.7", 0.9f, {1, 0, 0, 0}, 3, {Truncating("FogColor")}},
        // Groups need not be in order.
        {"1, 0, 0, 1, 0, 1, 0, 0", 0.0f, {1, 0, 0, 0}, 2, {}},
        {"-0.5, 1, 0, 0", 0.3f, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}, 0, {NotUsing("FogColor")}},
        {"0, 1, 0, 0, 1.5, 0, 1, 0", 0.3f, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}, 0, {NotUsing("FogColor")}},
        {"nan, 1, 0", 0.3f, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}, 0, {NotUsing("FogColor")}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        const Element e(std::string("<SkyDomeParams FogColor=\"") + c.text + "\"/>");
        SkyDParamColor set;
        set.LoadXML(e.get());
        SkyDomeParameters out;
        set.GetParams(out, c.time);
        const float* v = out.values + SkyDomeParameters::FogColor;
        EXPECT_NEAR(v[0], c.expected.r, 1e-6f) << c.text;
        EXPECT_NEAR(v[1], c.expected.g, 1e-6f) << c.text;
        EXPECT_NEAR(v[2], c.expected.b, 1e-6f) << c.text;
        EXPECT_NEAR(v[3], c.expected.a, 1e-6f) << c.text;
        EXPECT_EQ(set.GetColorCurve(17)->GetNumKeys(), c.keys) << c.text;
        EXPECT_EQ(Messages(log), c.messages) << c.text;
    }
}

TEST(SkyParamSets, LoadingStartsFromTheDefaultsAgain)
{
    SkyDParamColor set;
    const Element first(R"(<SkyDomeParams Turbidity="8" FogColor="1 0 0"/>)");
    set.LoadXML(first.get());
    const Element second(R"(<SkyDomeParams HDRMul="1"/>)");
    set.LoadXML(second.get());
    SkyDomeParameters out;
    set.GetParams(out, 0.5f);
    EXPECT_NEAR(out.values[SkyDomeParameters::Turbidity], 4.015f, 1e-5f);
    EXPECT_NEAR(out.values[SkyDomeParameters::FogColor + 3], 1.0f, 1e-6f);
    EXPECT_NEAR(out.values[SkyDomeParameters::HDRMul], 1.0f, 1e-6f);

    // Every default of the tables, as values.
    SkyDParamColor fresh;
    SkyDomeParameters defaults;
    fresh.GetParams(defaults, 0.3f);
    const float expected[] = {4.015f, 2.05f,    0.50794f, 0.0f,     0.0f, 285000.0f, 0.004621f, 0.0101f,
                              0.0f,   1.31375f, 1.6f,     0.31898f, 0.0f, 1.2575f,   0.2f,      0.8f};
    for (uint i = 0; i < 16; ++i)
        EXPECT_NEAR(defaults.values[i], expected[i], std::fabs(expected[i]) * 1e-4f + 1e-4f) << i;
    EXPECT_NEAR(defaults.values[SkyDomeParameters::SpecularMul], 1.0f, 1e-6f);
    EXPECT_NEAR(defaults.values[SkyDomeParameters::DistribCoeffB], 0.5f, 1e-6f);
    SkyDomeLayerDynParams clouds;
    SkyDParamClouds().GetParams(clouds, 0.3f);
    EXPECT_NEAR(clouds.values[SkyDomeLayerDynParams::Intensity], 0.944f, 1e-5f);
    EXPECT_NEAR(clouds.values[SkyDomeLayerDynParams::ZAlphaMax], 0.42237f, 1e-5f);
    EXPECT_NEAR(clouds.values[SkyDomeLayerDynParams::SunColorPower], 1.0f, 1e-5f);
    SkyDomeOtherParams others(ConstructorInit{});
    SkyDParamOthers().GetParams(others, 0.3f);
    const SkyDomeOtherParams table;
    for (uint i = 0; i < SkyDomeOtherParams::kCount; ++i)
        EXPECT_NEAR(others.values[i], table.values[i], 1e-6f) << i;
    EXPECT_EQ(table.values[SkyDomeOtherParams::SSAO], 1.0f);
    EXPECT_EQ(SkyDParamColor::GetMin(0), 1.9f);
    EXPECT_NEAR(SkyDParamColor::GetMax(0), 16.0f, 1e-5f);
    EXPECT_EQ(SkyDParamColor::GetMax(16), 0.0f);
    EXPECT_EQ(SkyDParamClouds::GetMin(18), -20.0f);
}

TEST(SkyParamSets, AScalarThatOverflowsReadsAsItsMinimum)
{
    // Fractions at the ends of the float range overflow the spline between
    // them into no number; the value falls back to the minimum.
    const Element e(R"(<SkyDomeParams Turbidity="0, 3e38, 0.5, -3e38, 0.6, 3e38"/>)");
    SkyDParamColor set;
    set.LoadXML(e.get());
    SkyDomeParameters out;
    set.GetParams(out, 0.3f);
    EXPECT_EQ(out.values[SkyDomeParameters::Turbidity], 1.9f);
}

TEST(SkyParamSets, ARecordBecomesOneKeyPerCurve)
{
    SkyDomeOtherParams record;
    for (uint i = 0; i < SkyDomeOtherParams::kCount; ++i)
        record.values[i] = 0.05f * static_cast<float>(i);
    SkyDParamOthers set;
    set = record;
    SkyDomeOtherParams out(ConstructorInit{});
    set.GetParams(out, 0.77f);
    for (uint i = 0; i < SkyDomeOtherParams::kCount; ++i)
        EXPECT_FLOAT_EQ(out.values[i], record.values[i]) << i;
    for (uint n = 0; n < SkyDParamOthers::kNumParams; ++n) {
        const uint keys = SkyDParamOthers::Params[n].color ? set.GetColorCurve(n)->GetNumKeys()
                                                           : set.GetScalarCurve(n)->GetNumKeys();
        EXPECT_EQ(keys, 1u) << n;
    }
}

TEST(DayCurve, EvaluatesACyclicSplineThroughItsKeys)
{
    SkyCurveFloat curve;
    curve.Insert(0.5f, 10.0f);
    curve.Insert(0.0f, 2.0f);
    curve.Insert(1.0f, 2.0f);
    curve.Insert(0.25f, 4.0f);
    ASSERT_EQ(curve.GetNumKeys(), 4u);
    EXPECT_EQ(curve.GetTimes()[1], 0.25f);
    EXPECT_NEAR(curve.Evaluate(0.25f), 4.0f, 1e-4f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 10.0f, 1e-4f);
    // The day wraps with a period a hair under one day.
    EXPECT_NEAR(curve.Evaluate(1.0f), curve.Evaluate(0.0f), 1e-3f);
    EXPECT_NEAR(curve.Evaluate(-0.25f), curve.Evaluate(0.75f), 1e-3f);
    EXPECT_NEAR(curve.Evaluate(2.25f), curve.Evaluate(0.25f), 1e-3f);
    // Between keys: the Catmull-Rom value of the four around.
    const float s = 0.5f, p0 = 2, p1 = 4, p2 = 10, p3 = 2;
    const float cr = 0.5f * (2 * p1 + (p2 - p0) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s * s +
                             (3 * p1 - p0 - 3 * p2 + p3) * s * s * s);
    EXPECT_NEAR(curve.Evaluate(0.375f / 0.999999f), cr, 1e-3f);
    // The last key is a segment of no length: its own value.
    SkyCurveFloat two;
    two.Insert(0.0f, 1.0f);
    two.Insert(1.0f, 3.0f);
    EXPECT_NEAR(two.Evaluate(0.999999f * 0.9999999f), 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(two.Evaluate(NAN), 1.0f);
    SkyCurveFloat empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
}

TEST(DayCurve, TwoKeysAtOneTimeMakeAStep)
{
    SkyCurveColor curve;
    curve.Insert(0.0f, FColor{0, 0, 0, 0});
    curve.Insert(0.5f, FColor{1, 0, 0, 0});
    curve.Insert(0.5f, FColor{0, 0, 1, 0});
    curve.Insert(1.0f, FColor{0, 0, 0, 0});
    // Equal times keep their order of insertion.
    EXPECT_EQ(curve.GetValues()[1].r, 1.0f);
    EXPECT_EQ(curve.GetValues()[2].b, 1.0f);
    const FColor before = curve.Evaluate(0.4999f);
    EXPECT_NEAR(before.r, 1.0f, 0.01f);
    EXPECT_NEAR(before.b, 0.0f, 0.01f);
    const FColor at = curve.Evaluate(0.5f / 0.999999f);
    EXPECT_NEAR(at.r, 0.0f, 1e-4f);
    EXPECT_NEAR(at.b, 1.0f, 1e-4f);
}

TEST(SkyParamNumbers, SplitsReadsAndStopsAtTheLimit)
{
    float v[kMaxSkyParamNumbers];
    bool notFinite = true;
    ASSERT_EQ(ParseSkyParamNumbers(" 1.5,,-2\t3e2 x7 .25", v, &notFinite), 5u);
    EXPECT_FALSE(notFinite);
    const float expected[] = {1.5f, -2.0f, 300.0f, 0.0f, 0.25f};
    for (uint i = 0; i < 5; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
    std::string many;
    for (int i = 0; i < 1200; ++i)
        many += std::to_string(i) + " ";
    ASSERT_EQ(ParseSkyParamNumbers(many.c_str(), v), kMaxSkyParamNumbers);
    EXPECT_EQ(v[999], 999.0f);
    EXPECT_EQ(ParseSkyParamNumbers("", v), 0u);
    EXPECT_EQ(ParseSkyParamNumbers(nullptr, v), 0u);
    ParseSkyParamNumbers("1 -inf", v, &notFinite);
    EXPECT_TRUE(notFinite);
}

TEST(SkyParamNumbers, PlainDecimalsReadAsAFullConversionReadsThem)
{
    // Short decimals take a shortcut; longer ones, exponents and odd forms
    // the full conversion. Both must give the same float, sign included.
    const char* tokens[] = {"0.1", "0.3", "-0.7", "2.675", "0.000000000000001", "123456789.012345",
                            "999999999999999", "1234567890123456", "9007199254740993", "16777217",
                            "0.30000001192092896", "-0", "-0.0", "5.", "7e-1", "00000000000000.5"};
    for (const char* token : tokens) {
        double full = 0.0;
        std::from_chars(token, token + std::strlen(token), full);
        float v[1] = {42.0f};
        ASSERT_EQ(ParseSkyParamNumbers(token, v), 1u) << token;
        EXPECT_EQ(v[0], static_cast<float>(full)) << token;
        EXPECT_EQ(std::signbit(v[0]), std::signbit(full)) << token;
    }
}

TEST(SkyRecords, BlendFloatByFloat)
{
    SkyDomeParameters a, b, out;
    for (uint i = 0; i < SkyDomeParameters::kCount; ++i) {
        a.values[i] = static_cast<float>(i);
        b.values[i] = static_cast<float>(3 * i) + 1.0f;
    }
    LerpSkyDomeParameters(a, b, out, 0.25f);
    for (uint i = 0; i < SkyDomeParameters::kCount; ++i)
        EXPECT_FLOAT_EQ(out.values[i], a.values[i] + (b.values[i] - a.values[i]) * 0.25f) << i;
    BlendSkyDomeParameters(a, b, b, out, 1.0f, 2.0f, 3.0f); // weights taken as given
    EXPECT_FLOAT_EQ(out.values[70], 70.0f + 5.0f * 211.0f);

    SkyDomeLayerDynParams la, lb, lout;
    lb.values[3] = la.values[3] + 2.0f;
    LerpSkyDomeLayerDynParams(la, lb, lout, 0.5f);
    EXPECT_FLOAT_EQ(lout.values[3], la.values[3] + 1.0f);
    BlendSkyDomeLayerDynParams(la, lb, la, lout, 0.5f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(lout.values[3], la.values[3] + 1.0f);

    SkyDomeOtherParams oa, ob, oc, o(ConstructorInit{});
    ob.values[0] = 0.0f;
    oc.values[0] = 0.5f;
    o.InterpolateLinear(oa, ob, 0.75f);
    EXPECT_FLOAT_EQ(o.values[0], 0.25f);
    o.InterpolateLinear(oa, ob, oc, 1.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(o.values[0], 2.0f);
    o.SetParams(oc);
    EXPECT_FLOAT_EQ(o.values[0], 0.5f);
}

} // namespace
