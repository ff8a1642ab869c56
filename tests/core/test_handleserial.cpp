#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qlr_handleserial.h"
#include "core/qlr_logseam.h"

using namespace qlr;

namespace {

// The log lines written while it lives, with their levels.
class SerialLogLines {
public:
    SerialLogLines() { m_Previous = SetLogSeamSink(&Sink, this, &m_PreviousUser); }
    ~SerialLogLines() { SetLogSeamSink(m_Previous, m_PreviousUser); }
    SerialLogLines(const SerialLogLines&) = delete;
    SerialLogLines& operator=(const SerialLogLines&) = delete;

    std::vector<std::pair<int, std::string>> lines;

private:
    static void Sink(int level, const char* text, void* user)
    {
        static_cast<SerialLogLines*>(user)->lines.emplace_back(level, text);
    }
    LogSeamSink m_Previous = nullptr;
    void* m_PreviousUser = nullptr;
};

using StartText = HandleSerial::StartText;

TEST(HandleSerialStart, OnlyAWholeNumberThatFitsASerialFixesTheStart)
{
    constexpr uint untouched = 77;
    const struct {
        const char* text;
        StartText read;
        uint start;
    } cases[] = {
        {nullptr, StartText::Unset, untouched},
        {"1000", StartText::Number, 1000},
        {"0", StartText::Number, 0},
        {"007", StartText::Number, 7},
        {"2147483647", StartText::Number, 2147483647u},
        // Numbers past the serials' 31 bits would have to be cut: 2^31 to 0,
        // 2^32 + 1000 to 1000.
        {"2147483648", StartText::Invalid, untouched},
        {"4294968296", StartText::Invalid, untouched},
        {"99999999999999999999999", StartText::Invalid, untouched},
        {"", StartText::Invalid, untouched},
        {"garbage", StartText::Invalid, untouched},
        {"12x", StartText::Invalid, untouched},
        {" 12", StartText::Invalid, untouched},
        {"12 ", StartText::Invalid, untouched},
        {"-1", StartText::Invalid, untouched},
        {"+5", StartText::Invalid, untouched},
        {"0x10", StartText::Invalid, untouched},
        {"1e3", StartText::Invalid, untouched},
    };
    for (const auto& c : cases) {
        const char* shown = c.text ? c.text : "(unset)";
        uint start = untouched;
        EXPECT_EQ(HandleSerial::ReadStart(c.text, start), c.read) << shown;
        EXPECT_EQ(start, c.start) << shown;
    }
}

TEST(HandleSerialStart, ANumberIsTheStartAndAnInvalidTextIsReported)
{
    SerialLogLines log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(HandleSerial::StartFor("1000"), 1000u);
    EXPECT_EQ(HandleSerial::StartFor("0"), 0u);
    HandleSerial::StartFor(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.lines.empty());

    testing::internal::CaptureStderr();
    HandleSerial::StartFor("10OO");
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 4);
    EXPECT_NE(log.lines[0].second.find("QLR_FIRST_SERIAL=\"10OO\""), std::string::npos) << log.lines[0].second;
    EXPECT_EQ(said, log.lines[0].second + "\n");
}

} // namespace
