// The CIO file "cio_ra.bin" read through the engine's file system: the
// records around a date, their interpolation, the ends of the file, and
// files whose header does not describe what they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "environment/qlr_astrotime.h"
#include "files/qlr_ifilesystemposix.h"
#include "support/fs_fixture.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

constexpr double kFirst = 2451000.5;

struct CioHeader {
    double first = kFirst, last = kFirst + 19.0, interval = 1.0;
    int32_t count = 20;
    int records = 20; // records actually written
};

double RaAt(double jd)
{
    double d = jd - kFirst;
    return 100.0 + 0.5 * d + 0.001 * d * d;
}

void PutBytes(std::vector<unsigned char>& out, const void* p, size_t n)
{
    auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
}

std::vector<unsigned char> CioFile(const CioHeader& h)
{
    std::vector<unsigned char> bytes;
    PutBytes(bytes, &h.first, 8);
    PutBytes(bytes, &h.last, 8);
    PutBytes(bytes, &h.interval, 8);
    PutBytes(bytes, &h.count, 4);
    for (int i = 0; i < h.records; ++i) {
        double jd = kFirst + i, ra = RaAt(jd);
        PutBytes(bytes, &jd, 8);
        PutBytes(bytes, &ra, 8);
    }
    return bytes;
}

struct AstroCioTest : ::testing::Test {
    TempFolder root;
    IFileSystemPosix* fs = nullptr;

    void SetUp() override
    {
        AstroCioFileClose();
        fs = new IFileSystemPosix((root / "profile").c_str(), false, 8);
        std::filesystem::create_directories(root / "data");
        ASSERT_TRUE(fs->Add((root / "data").c_str(), 0, "data", 0));
        fs->SetCurrent();
    }
    void TearDown() override
    {
        AstroCioFileClose();
        delete fs;
    }
    void Write(const std::vector<unsigned char>& bytes)
    {
        AstroCioFileClose();
        fsfix::WriteBytes(root / "data/cio_ra.bin", bytes);
    }
};

} // namespace

TEST_F(AstroCioTest, InterpolatesTheRecordsAroundTheDate)
{
    Write(CioFile(CioHeader()));
    AstroCioRecord r[6];
    // Windows forward, back and onto the one before, each with its records.
    for (double offset : {7.3, 8.25, 12.9, 7.6, 2.0, 16.5}) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(AstroCioFileRead(kFirst + offset, r), 0);
        long i = static_cast<long>(std::floor(offset));
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(r[k].jdTdb, kFirst + double(i - 2 + k));
            EXPECT_EQ(r[k].raCio, RaAt(r[k].jdTdb));
        }
        double ra;
        int16_t system;
        ASSERT_EQ(AstroCioLocation(kFirst + offset, 1, ra, system), 0);
        EXPECT_EQ(system, 1);
        EXPECT_NEAR(ra, RaAt(kFirst + offset) / 54000.0, 1e-12);
    }
}

TEST_F(AstroCioTest, DatesNearOrPastTheEnds)
{
    Write(CioFile(CioHeader()));
    AstroCioRecord r[6];
    struct Case {
        double offset;
        int status;
    };
    const Case cases[] = {{-0.5, 2}, {0.0, 6}, {1.99, 6}, {2.0, 0}, {16.99, 0}, {17.0, 6}, {19.0, 6}, {19.01, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(AstroCioFileRead(kFirst + c.offset, r), c.status);
        double ra = -1.0;
        int16_t system = -1;
        EXPECT_EQ(AstroCioLocation(kFirst + c.offset, 0, ra, system), c.status ? c.status + 10 : 0);
    }
    EXPECT_EQ(AstroCioFileRead(std::numeric_limits<double>::quiet_NaN(), r), 2);
}

TEST_F(AstroCioTest, AnUnsoundHeaderActsAsAnAbsentFile)
{
    struct Case {
        const char* what;
        CioHeader header;
        size_t cut = 0; // bytes to drop from the end
    };
    auto with = [](auto change) {
        CioHeader h;
        change(h);
        return h;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no interval", with([](CioHeader& h) { h.interval = 0.0; })},
        {"negative interval", with([](CioHeader& h) { h.interval = -1.0; })},
        {"interval not a number", with([nan](CioHeader& h) { h.interval = nan; })},
        {"first after last", with([](CioHeader& h) { std::swap(h.first, h.last); })},
        {"first at last", with([](CioHeader& h) { h.last = h.first; })},
        {"five records", with([](CioHeader& h) { h.count = 5, h.records = 5; })},
        {"negative count", with([](CioHeader& h) { h.count = -20; })},
        {"huge count", with([](CioHeader& h) { h.count = INT32_MAX; })},
        {"records missing", with([](CioHeader& h) { h.records = 12; })},
        {"last record cut short", CioHeader(), 1},
        {"header cut short", CioHeader(), 20 * 16 + 10},
    };
    AstroCioRecord r[6];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = CioFile(c.header);
        bytes.resize(bytes.size() - c.cut);
        Write(bytes);
        EXPECT_EQ(AstroCioFileRead(kFirst + 8.0, r), 1);
        double ra;
        int16_t system;
        ASSERT_EQ(AstroCioLocation(kFirst + 8.0, 1, ra, system), 0);
        EXPECT_EQ(system, 2);
        EXPECT_DOUBLE_EQ(ra, -AstroEquinoxIntermediateRa(kFirst + 8.0, 1));
    }
    // No file at all, and no file system.
    std::filesystem::remove(root / "data/cio_ra.bin");
    AstroCioFileClose();
    EXPECT_EQ(AstroCioFileRead(kFirst + 8.0, r), 1);
    delete fs;
    fs = nullptr;
    AstroCioFileClose();
    double ra;
    int16_t system;
    EXPECT_EQ(AstroCioLocation(kFirst + 8.0, 0, ra, system), 0);
    EXPECT_EQ(system, 2);
}

TEST_F(AstroCioTest, BasisFromTheFileMatchesTheBasisWithoutIt)
{
    // The CIO's right ascension in the GCRS, derived without the file, then
    // served through a file: both bases must be the same frame.
    double jd = 2459000.5;
    double ra2;
    int16_t system;
    ASSERT_EQ(AstroCioLocation(jd, 0, ra2, system), 0);
    ASSERT_EQ(system, 2);
    double x2[3], y2[3], z2[3];
    ASSERT_EQ(AstroCioBasis(jd, ra2, 2, 0, x2, y2, z2), 0);
    double raGcrs = std::atan2(x2[1], x2[0]) * 180.0 / 3.14159265358979323846 * 3600.0;
    double x1[3], y1[3], z1[3];
    ASSERT_EQ(AstroCioBasis(jd, raGcrs / 54000.0, 1, 0, x1, y1, z1), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(x1[i], x2[i], 1e-12);
        EXPECT_NEAR(y1[i], y2[i], 1e-12);
        EXPECT_NEAR(z1[i], z2[i], 1e-15);
    }
}
