#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/qlr_scanfloats.h"

using namespace qlr;

// Every text gives what sscanf with the same number of "%f" gives: the
// values stored, the count, and the slots it leaves alone.
TEST(ScanFloats, AgreesWithSscanf)
{
    const std::vector<std::string> texts = {
        "1 0.5 0.25 1", "-1 +2 .5 7.", "  3\t4\n5\r6  ", "1 2", "", "   ", "1e3 2E-2 3 4", "inf -nan 1 2",
        "0x1A 2 3 4", "1,2,3,4", "1.5abc 2", "1 x 2 3", "- 1 2 3", ". 1", "1 2 3 4 5 6",
        "99999999999999999999999999999999999999999 1", "0.1 0.2 0.3 0.4", "-0 -.0 +.25 12345678.9",
    };
    for (const std::string& text : texts) {
        for (uint count : {1u, 4u}) {
            float ours[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
            float theirs[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
            const uint n = ScanFloats(text.c_str(), ours, count);
            const int m = count == 1 ? std::sscanf(text.c_str(), "%f", &theirs[0])
                                     : std::sscanf(text.c_str(), "%f %f %f %f", &theirs[0], &theirs[1], &theirs[2],
                                                   &theirs[3]);
            EXPECT_EQ(n, static_cast<uint>(m > 0 ? m : 0)) << "'" << text << "' " << count;
            EXPECT_EQ(std::memcmp(ours, theirs, sizeof ours), 0) << "'" << text << "' " << count;
        }
    }
}

// Sixteen values (a matrix), and more asked for than that are sixteen.
TEST(ScanFloats, SixteenAtMost)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += std::to_string(i) + (i == 9 ? "e0 " : " "); // one exponent: the long road
    for (const std::string& t : {text, std::string("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17")}) {
        float out[20] = {};
        EXPECT_EQ(ScanFloats(t.c_str(), out, 20), 16u) << t;
        EXPECT_EQ(out[15], t == text ? 15.0f : 16.0f);
        EXPECT_EQ(out[16], 0.0f);
    }
    float untouched = 3.0f;
    EXPECT_EQ(ScanFloats(nullptr, &untouched, 1), 0u);
    EXPECT_EQ(untouched, 3.0f);
}

// Plain decimals come out bit for bit as strtof makes them, on both sides of
// the limits of the short road (2^24 as a whole number of digits, ten digits
// after the point) and for decimals that lie close to halfway between two
// floats.
TEST(ScanFloats, PlainDecimalsAsStrtofMakesThem)
{
    std::vector<std::string> texts = {
        "16777216", "16777217", "16777218", "-16777217", "1677721.6", "1677721.7", "0.0000000001",
        "0.00000000001", "1.0000000000", "1.00000000000", "-0", "-.0", "0.", ".5", "+.25", "0.1", "0.3",
        "3.4028235", "0.000000014", "2.5000001", "8388608.5", "8388609.5", "0.16777217", "167772.17",
        "00000000000000000000012.5", "1234567890123456789012345",
    };
    std::mt19937 rng(26);
    for (int i = 0; i < 20000; ++i) {
        const uint digits = 1 + rng() % 12;
        std::string text = i % 2 ? "-" : "";
        for (uint d = 0; d < digits; ++d)
            text += static_cast<char>('0' + rng() % 10);
        text.insert(text.size() - rng() % (digits + 1), ".");
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        float ours = -7.0f;
        ASSERT_EQ(ScanFloats(text.c_str(), &ours, 1), 1u) << text;
        const float theirs = std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << text << " " << ours << " " << theirs;
    }
}

// The plain decimal reader in both widths: where a decimal ends, and its
// value bit for bit as strtof and strtod make it on both sides of each
// width's limits (2^24 and ten places, 2^53 and 22 places); beyond them no
// value is given.
TEST(ScanFloats, PlainDecimalsReadInBothWidthsAsTheLibraryReadsThem)
{
    struct Case {
        const char* text;
        int end; // characters read; -1: no decimal
        bool floatExact, doubleExact;
    };
    const Case cases[] = {
        {"800", 3, true, true},          {"-2 x", 2, true, true},       {"+.25", 4, true, true},
        {"5.", 2, true, true},           {"1e3", 1, true, true},        {"-", -1, false, false},
        {".", -1, false, false},         {"x1", -1, false, false},      {"16777217", 8, false, true},
        {"9007199254740992", 16, false, true}, {"9007199254740993", 16, false, false},
        {"0.0000000000000000000001", 24, false, true}, {"0.00000000000000000000001", 25, false, false},
        {"-0", 2, true, true},           {"123456.789012345", 16, false, true},
    };
    for (const Case& c : cases) {
        float f = -7.0f;
        double d = -7.0;
        bool fe = true, de = true;
        const char* fEnd = ReadPlainDecimal(c.text, &f, &fe);
        const char* dEnd = ReadPlainDecimal(c.text, &d, &de);
        EXPECT_EQ(fEnd ? static_cast<int>(fEnd - c.text) : -1, c.end) << c.text;
        EXPECT_EQ(dEnd, fEnd) << c.text;
        EXPECT_EQ(fe, c.floatExact) << c.text;
        EXPECT_EQ(de, c.doubleExact) << c.text;
        const std::string number(c.text, c.end > 0 ? static_cast<std::size_t>(c.end) : 0);
        if (fe) {
            const float theirs = std::strtof(number.c_str(), nullptr);
            EXPECT_EQ(std::memcmp(&f, &theirs, sizeof f), 0) << c.text;
        } else {
            EXPECT_EQ(f, -7.0f) << c.text;
        }
        if (de) {
            const double theirs = std::strtod(number.c_str(), nullptr);
            EXPECT_EQ(std::memcmp(&d, &theirs, sizeof d), 0) << c.text;
        } else {
            EXPECT_EQ(d, -7.0) << c.text;
        }
    }
    std::mt19937 rng(53);
    for (int i = 0; i < 20000; ++i) {
        const uint digits = 1 + rng() % 17;
        std::string text = i % 2 ? "-" : "";
        for (uint d = 0; d < digits; ++d)
            text += static_cast<char>('0' + rng() % 10);
        text.insert(text.size() - rng() % (digits + 1), ".");
        double ours = 0.0;
        bool exact = false;
        ASSERT_EQ(ReadPlainDecimal(text.c_str(), &ours, &exact), text.c_str() + text.size()) << text;
        if (!exact)
            continue;
        const double theirs = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << text;
    }
}
