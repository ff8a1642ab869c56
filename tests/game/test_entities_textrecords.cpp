// Text records with arguments and the message log entry: their saved form,
// copies and limits; and the shared angle and direction functions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/MessageLogEntry.h"
#include "ZeveDed/Entities/TextWithArgs.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "support/memory_save.h"

namespace textrecords_test {

class TextRecords : public ::testing::Test {
protected:
    // The record written as one object of a save.
    void Save(const TextWithArgs& record, std::function<void(qlr::SerializeOutputAdapter&)> after = {})
    {
        ASSERT_TRUE(m_save.Save([&](qlr::SerializeOutputAdapter& out) {
            record.Write(out);
            if (after)
                after(out);
        }));
    }
    void Load(const std::function<void(qlr::SerializeInputAdapter&)>& restore) { ASSERT_TRUE(m_save.Load(restore)); }

    const char* Pooled(const std::string& text) { return qlr::CStr(text.c_str()).Static().cstr(); }

    MemorySave m_save;
};

TEST_F(TextRecords, AnEntryRoundTripsItsTextArgumentsFlagsAndTime)
{
    const char* args[] = {Pooled("Medusa"), Pooled("3"), nullptr};
    const MessageLogEntry entry(4, 17, 59, "MSG_ISLAND_TAKEN", args, 0x0A);
    Save(entry);
    MessageLogEntry loaded;
    const qlr::uint pooled = qlr::g_pStatic->Allocated();
    Load([&](qlr::SerializeInputAdapter& in) { loaded.Read(in); });
    EXPECT_STREQ(loaded.GetText(), "MSG_ISLAND_TAKEN");
    ASSERT_EQ(loaded.GetNumArgs(), 2u);
    EXPECT_STREQ(loaded.GetArgs()[0], "Medusa");
    EXPECT_STREQ(loaded.GetArgs()[1], "3");
    EXPECT_EQ(loaded.GetArgs()[2], nullptr);
    // Loaded arguments live in the string pool, as the texts pooled before:
    // the pool holds nothing more.
    EXPECT_TRUE(qlr::g_pStatic->IsAllocated(loaded.GetArgs()[0]));
    EXPECT_TRUE(qlr::g_pStatic->IsAllocated(loaded.GetArgs()[1]));
    EXPECT_EQ(qlr::g_pStatic->Allocated(), pooled);
    EXPECT_EQ(loaded.GetFlags(), 0x0A);
    EXPECT_EQ(loaded.GetTime(0), 4);
    EXPECT_EQ(loaded.GetTime(1), 17);
    EXPECT_EQ(loaded.GetTime(2), 59);
}

TEST_F(TextRecords, NoArgumentsSaveAsACountOfZeroAndLoadAsNone)
{
    const char* empty[] = {nullptr};
    for (const char* const* list : {static_cast<const char* const*>(nullptr), static_cast<const char* const*>(empty)}) {
        const TextWithArgs record("HINT_DOCK", list);
        EXPECT_EQ(record.GetArgs(), nullptr);
        Save(record);
        std::string text;
        int count = -1;
        Load([&](qlr::SerializeInputAdapter& in) {
            text = in.ReadString();
            count = in.ReadUInt8();
        });
        EXPECT_EQ(text, "HINT_DOCK");
        EXPECT_EQ(count, 0);
        TextWithArgs loaded("old", nullptr);
        Load([&](qlr::SerializeInputAdapter& in) { loaded.Read(in); });
        EXPECT_STREQ(loaded.GetText(), "HINT_DOCK");
        EXPECT_EQ(loaded.GetArgs(), nullptr);
    }
}

TEST_F(TextRecords, ACopyHasItsOwnArrayOverTheSameStrings)
{
    const char* args[] = {Pooled("a"), Pooled("b"), nullptr};
    TextWithArgs original("T", args);
    TextWithArgs copy(original);
    ASSERT_EQ(copy.GetNumArgs(), 2u);
    // The strings stay the pool's: the copy stores no texts of its own.
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_STREQ(copy.GetArgs()[i], original.GetArgs()[i]);
        EXPECT_TRUE(qlr::g_pStatic->IsAllocated(copy.GetArgs()[i])) << i;
    }
    // Its array is its own: clearing the copy leaves the original's whole.
    copy.Clear();
    EXPECT_STREQ(copy.GetText(), "");
    EXPECT_EQ(copy.GetArgs(), nullptr);
    ASSERT_EQ(original.GetNumArgs(), 2u);
    EXPECT_STREQ(original.GetArgs()[1], "b");
    // Setting a record from its own list keeps the list.
    original.Set(original.GetText(), original.GetArgs());
    ASSERT_EQ(original.GetNumArgs(), 2u);
    EXPECT_STREQ(original.GetArgs()[0], "a");
    TextWithArgs& same = original;
    original = same;
    EXPECT_EQ(original.GetNumArgs(), 2u);
}

TEST_F(TextRecords, TheCountByteHoldsAtMost255Arguments)
{
    for (int given : {255, 300}) {
        std::vector<const char*> list;
        for (int i = 0; i < given; ++i)
            list.push_back(Pooled("arg" + std::to_string(i)));
        list.push_back(nullptr);
        std::vector<std::string> lines;
        void* previousUser = nullptr;
        const qlr::LogSeamSink previous = qlr::SetLogSeamSink(
            [](int, const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
            &lines, &previousUser);
        const TextWithArgs record("MANY", list.data());
        qlr::SetLogSeamSink(previous, previousUser);
        EXPECT_EQ(record.GetNumArgs(), 255u) << given;
        EXPECT_EQ(lines.size(), given > 255 ? 1u : 0u);
        Save(record);
        TextWithArgs loaded;
        Load([&](qlr::SerializeInputAdapter& in) { loaded.Read(in); });
        ASSERT_EQ(loaded.GetNumArgs(), 255u);
        EXPECT_STREQ(loaded.GetArgs()[0], "arg0");
        EXPECT_STREQ(loaded.GetArgs()[254], "arg254");
        EXPECT_EQ(loaded.GetArgs()[255], nullptr);
    }
}

TEST_F(TextRecords, ARecordCutShortLoadsEmpty)
{
    // A count of three with one argument behind it.
    ASSERT_TRUE(m_save.Save([](qlr::SerializeOutputAdapter& out) {
        out.WriteString("CUT");
        out.WriteUInt8(3);
        out.WriteString("only");
    }));
    const char* args[] = {Pooled("keep"), nullptr};
    TextWithArgs loaded("before", args);
    bool broken = false;
    Load([&](qlr::SerializeInputAdapter& in) {
        loaded.Read(in);
        broken = in.HasReadError();
    });
    EXPECT_TRUE(broken);
    EXPECT_STREQ(loaded.GetText(), "");
    EXPECT_EQ(loaded.GetArgs(), nullptr);
}

TEST(AngleFunctions, WrapAndDifference)
{
    const struct { float a, wrapped; } wraps[] = {
        {-30.0f, 330.0f}, {720.0f, 0.0f}, {359.5f, 359.5f}, {360.0f, 0.0f}, {-360.0f, 0.0f},
        {-1e-6f, 0.0f}, {1e9f, std::fmod(1e9f, 360.0f)}, {-725.0f, 355.0f},
    };
    for (const auto& c : wraps)
        EXPECT_FLOAT_EQ(WrapAngle360(c.a), c.wrapped) << c.a;
    EXPECT_EQ(WrapAngle360(INFINITY), 0.0f);
    EXPECT_EQ(WrapAngle360(-INFINITY), 0.0f);
    EXPECT_EQ(WrapAngle360(NAN), 0.0f);

    const struct { float a, b, d; } diffs[] = {
        {10.0f, 350.0f, 20.0f}, {350.0f, 10.0f, -20.0f}, {0.0f, 180.0f, 180.0f}, {180.0f, 0.0f, 180.0f}, {90.0f, 270.0f, 180.0f},
        {-90.0f, 90.0f, 180.0f}, {725.0f, -5.0f, 10.0f},
    };
    for (const auto& c : diffs)
        EXPECT_FLOAT_EQ(AngleDifference(c.a, c.b), c.d) << c.a << " " << c.b;
}

TEST(AngleFunctions, APlaneVectorsAngleIsItsBearingWithinOneTurn)
{
    const struct { float x, y, angle; } cases[] = {
        {1.0f, 0.0f, 0.0f},    {0.0f, 2.0f, 90.0f},   {-3.0f, 0.0f, 180.0f}, {0.0f, -1.0f, 270.0f},
        {1.0f, -1.0f, 315.0f}, {-1.0f, -1.0f, 225.0f}, {0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const float angle = AngleOf(c.x, c.y);
        EXPECT_NEAR(angle, c.angle, 1e-4f) << c.x << " " << c.y;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 360.0f);
    }
}

TEST(AngleFunctions, DirectionsGiveTheirPitchAndHeading)
{
    const struct { qlr::Vector3 v; float pitch, heading; } cases[] = {
        {{0.0f, 0.0f, -1.0f}, 90.0f, 0.0f}, {{0.0f, 0.0f, 1.0f}, 270.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}, 270.0f, 0.0f},
        {{1.0f, 0.0f, 1.0f}, 315.0f, 0.0f}, {{0.0f, 1.0f, 0.0f}, 0.0f, 90.0f}, {{-1.0f, -1.0f, 0.0f}, 0.0f, 225.0f},
        {{1.0f, 0.0f, -1.0f}, 45.0f, 0.0f},
    };
    for (const auto& c : cases) {
        qlr::Vector3 out(9.0f, 9.0f, 9.0f);
        DirectionToAngles(c.v, out);
        EXPECT_NEAR(out.x, c.pitch, 1e-4f) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_NEAR(out.y, c.heading, 1e-4f);
        EXPECT_EQ(out.z, 0.0f);
    }
}

TEST(AngleFunctions, ALookAtMatrixPointsItsFirstRowAlongTheDirection)
{
    const qlr::Vector3 position(5.0f, -2.0f, 7.0f);
    qlr::Matrix43 m;
    for (const qlr::Vector3& dir : {qlr::Vector3(1.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 3.0f, 0.0f),
                                    qlr::Vector3(1.0f, 1.0f, -1.0f), qlr::Vector3(-2.0f, 0.5f, 1.0f)}) {
        LookAtMatrix(m, dir, position, 0.0f);
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        EXPECT_NEAR(m.m[0].x, dir.x / len, 1e-5f);
        EXPECT_NEAR(m.m[0].y, dir.y / len, 1e-5f);
        EXPECT_NEAR(m.m[0].z, dir.z / len, 1e-5f);
        EXPECT_EQ(m.m[3].x, position.x);
        EXPECT_EQ(m.m[3].y, position.y);
        EXPECT_EQ(m.m[3].z, position.z);
    }
    // The pitch offset tips the level view down by its angle.
    LookAtMatrix(m, qlr::Vector3(1.0f, 0.0f, 0.0f), position, 30.0f);
    EXPECT_NEAR(m.m[0].x, std::cos(3.14159265f / 6.0f), 1e-5f);
    EXPECT_NEAR(m.m[0].z, -0.5f, 1e-5f);
}

TEST(AngleFunctions, SmallVectorsAndZeroedQuadruples)
{
    EXPECT_TRUE(IsSmallVector(qlr::Vector3(0.0005f, -0.0009f, 0.0f)));
    EXPECT_FALSE(IsSmallVector(qlr::Vector3(0.001f, 0.0f, 0.0f)));
    EXPECT_FALSE(IsSmallVector(qlr::Vector3(0.0f, 0.0f, -0.002f)));
    qlr::Vector3 v[5];
    for (auto& x : v)
        x = qlr::Vector3(1.0f, 2.0f, 3.0f);
    Vector3Pair::SetZero(v);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(v[i].x == 0.0f && v[i].y == 0.0f && v[i].z == 0.0f) << i;
    EXPECT_EQ(v[4].y, 2.0f);
}

} // namespace textrecords_test
