#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Shell/Versions.h"
#include "support/log_capture.h"

TEST(GameHelpers, RoundsHalfwayToEvenAndTruncates)
{
    struct Case {
        double x;
        int round, trunc;
    } cases[] = {{2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {0.49, 0, 0}, {-1.7, -2, -1}, {7.0, 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.x), c.round) << c.x;
        EXPECT_EQ(TruncateToInt(c.x), c.trunc) << c.x;
    }
    EXPECT_FLOAT_EQ(ScaleBy32(1.5f), 48.0f);
}

TEST(GameHelpers, BitSetReadsBitOfByte)
{
    const uint8_t bits[] = {0x00, 0x02, 0x80};
    EXPECT_TRUE(BitSet::Test(bits, 9));
    EXPECT_FALSE(BitSet::Test(bits, 8));
    EXPECT_TRUE(BitSet::Test(bits, 23));
    EXPECT_FALSE(BitSet::Test(bits, 1));
}

TEST(GameHelpers, RandomGeneratorFollowsItsRecurrence)
{
    SetRandomSeed(1);
    // seed 1 -> 1 * 214013 + 2531011 = 2745024, bits 16..30 = 41
    EXPECT_EQ(RandomValue(), 41);
    SetRandomSeed(1);
    EXPECT_EQ(RandomInt(32768), 41);
    SetRandomSeed(0xFFFFFFFFu);
    const int value = RandomValue();
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
}

namespace {
struct Counter {
    int total = 0;
    void Add(int a, int b) { total += a + b; }
};
} // namespace

TEST(GameHelpers, CallbacksCallTheMemberAndIgnoreANullObject)
{
    Counter counter;
    MemberCallback<Counter, int, int> call(&counter, &Counter::Add);
    call(2, 3);
    EXPECT_EQ(counter.total, 5);
    MemberCallback<Counter, int, int> empty(nullptr, &Counter::Add);
    empty(1, 1); // nothing happens
    BoundCall<Counter, int, int> later(&counter, &Counter::Add, 10, 20);
    ICallback& queued = later;
    queued.Invoke();
    EXPECT_EQ(counter.total, 35);
}

TEST(SaveVersions, AcceptsTheSupportedRangeAndNamesTheLimits)
{
    struct Case {
        const char* text;
        bool ok;
        const char* message;
    } cases[] = {
        {"1.1.0027", true, nullptr},
        {"1.5.0026", true, nullptr},
        {"1.3.0100", true, nullptr},
        {"1.1.0026", false,
         "4 !!! Save version too old to be loaded (1.1.0026). Oldest supported version is 1.1.0027"},
        {"1.0.0030", false,
         "4 !!! Save version too old to be loaded (1.0.0030). Oldest supported version is 1.1.0027"},
        {"0.9.0050", false,
         "4 !!! Save version too old to be loaded (0.9.0050). Oldest supported version is 1.1.0027"},
        {"1.5.0027", false,
         "4 !!! Save version newer than current executable (1.5.0027). Supported version up to 1.5.0026"},
        {"1.6.0001", false,
         "4 !!! Save version newer than current executable (1.6.0001). Supported version up to 1.5.0026"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        SaveVersion version;
        EXPECT_EQ(SetSaveVersion(c.text, version), c.ok) << c.text;
        if (c.message) {
            ASSERT_EQ(log.lines.size(), 1u) << c.text;
            EXPECT_EQ(log.lines[0], c.message);
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.text;
        }
    }
    EXPECT_STREQ(GetVersion(), "1.5.0026");
}

TEST(SaveVersions, RefusesATextWithoutThreeNumbersAndKeepsTheVersion)
{
    for (const char* text : {"", "1.5", "abc", "1..5", "1.5.x"}) {
        LogCapture log;
        SaveVersion version{1, 2, 30};
        EXPECT_FALSE(SetSaveVersion(text, version)) << text;
        EXPECT_EQ(version.major, 1);
        EXPECT_EQ(version.minor, 2);
        EXPECT_EQ(version.build, 30);
    }
    SaveVersion version;
    EXPECT_FALSE(SetSaveVersion(nullptr, version));
}

#include "ZeveDed/Core/AssertContext.h"

namespace {
int g_answer = 2;
std::string g_shown;
int AnswerWith(const char* message, const char*, int)
{
    g_shown = message;
    return g_answer;
}

struct DialogScope {
    explicit DialogScope(int answer)
    {
        g_answer = answer;
        GetAssertContext().SetDialog(AnswerWith);
    }
    ~DialogScope() { GetAssertContext().SetDialog(nullptr); }
};
} // namespace

TEST(GameAssert, IgnoreAndDebugReturnToTheCaller)
{
    for (int answer : {AssertContext::ANSWER_DEBUG, AssertContext::ANSWER_CONTINUE}) {
        DialogScope scope(answer);
        LogCapture log;
        GetAssertContext().SetLocation("src/ZeveDed/Core/QuellarAPI", 2207);
        EXPECT_EQ(GetAssertContext().Fail("Engine error: %s", "CPU not compatible"), answer);
        EXPECT_EQ(g_shown, "Engine error: CPU not compatible\n");
        EXPECT_EQ(GetAssertContext().LastReport().Line, 2207);
    }
}

TEST(GameAssert, AbortEndsTheProcessWithCodeThree)
{
    EXPECT_EXIT(
        {
            DialogScope scope(AssertContext::ANSWER_END);
            GetAssertContext().Fail("fatal");
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(GameAssert, AVeryLongMessageIsCut)
{
    DialogScope scope(AssertContext::ANSWER_CONTINUE);
    LogCapture log;
    const std::string longText(AssertContext::MAX_MESSAGE + 100, 'x');
    GetAssertContext().Fail("%s", longText.c_str());
    EXPECT_EQ(GetAssertContext().LastReport().Text.size(), AssertContext::MAX_MESSAGE);
}

#include "ZeveDed/ChooseGameParts.h"
#include "ZeveDed/Shell/QuellarAPI.h"

TEST(GameStart, ProcessorCheckNeedsFourFeaturesAndFailsAfterAnIgnoredAssert)
{
    EXPECT_TRUE(IsCpuCompatible(0x47));  // TSC, CMOV, PAT, MMX
    EXPECT_TRUE(IsCpuCompatible(0x7F));
    EXPECT_FALSE(IsCpuCompatible(0x07)); // no MMX
    EXPECT_FALSE(IsCpuCompatible(0x7E)); // no time-stamp counter

    DialogScope scope(AssertContext::ANSWER_CONTINUE);
    LogCapture log;
    ChooseGameParts();
    auto* api = new CQuellarAPI();
    InitResult result;
    api->SetCpuFeatures(0x38); // SSE, SSE2, 3DNow! only
    EXPECT_FALSE(api->CheckCPU(result));
    EXPECT_STREQ(result.Message(), "Engine error: CPU not compatible");
    EXPECT_EQ(GetAssertContext().LastReport().Line, 2207);
    EXPECT_EQ(g_shown, "Engine error: CPU not compatible\n");
    api->SetCpuFeatures(0x47);
    EXPECT_TRUE(api->CheckCPU(result));
    EXPECT_STREQ(result.Message(), "");
    delete api;

    InitResult longText;
    longText.Set(true, std::string(600, 'm'));
    EXPECT_EQ(std::string(longText.Message()).size(), 511u);
}

namespace {
// Records the words of each call in the order of its parameters.
struct Recorder {
    std::vector<std::string> calls;
    void Eight(int a, unsigned b, float c, bool d, const char* e, int* f, int16_t g, char h)
    {
        calls.push_back(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                        std::to_string(d) + " " + e + " " + std::to_string(*f) + " " + std::to_string(g) + " " + h);
    }
    void None() { calls.push_back("none"); }
    void WithData(CallWord data, int a, float b)
    {
        calls.push_back(std::to_string(data) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};
} // namespace

TEST(GameHelpers, HolderPassesEightWordsOfEveryKindInOrder)
{
    Recorder recorder;
    int target = 42;
    CallbackHolder holder;
    EXPECT_TRUE(holder.IsEmpty());
    holder(1, 2); // an empty holder does nothing
    holder.Assign(&recorder, &Recorder::Eight);
    ASSERT_FALSE(holder.IsEmpty());
    holder(-7, 4000000000u, 2.5f, true, "text", &target, int16_t(-300), 'z');
    // The same call as raw words: extra words are ignored by a shorter member.
    holder.Call(CallWords{ToCallWord(-1), ToCallWord(1u), ToCallWord(-0.5f), ToCallWord(false),
                          ToCallWord<const char*>("w"), ToCallWord(&target), ToCallWord(int16_t(7)), ToCallWord('a')});
    holder.Assign(&recorder, &Recorder::None); // the earlier delegate is freed
    holder(9, 9, 9);
    holder.Call();
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0], "-7 4000000000 2.500000 1 text 42 -300 z");
    EXPECT_EQ(recorder.calls[1], "-1 1 -0.500000 0 w 42 7 a");
    EXPECT_EQ(recorder.calls[2], "none");
    EXPECT_EQ(recorder.calls[3], "none");
}

TEST(GameHelpers, DataDelegateGivesItsWordFirstAndNullObjectsDoNothing)
{
    Recorder recorder;
    CallbackHolder holder;
    holder.Assign(&recorder, &Recorder::WithData, CallWord(77));
    holder(5, 1.5f);
    holder.Call(); // missing words read as zero
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0], "77 5 1.500000");
    EXPECT_EQ(recorder.calls[1], "77 0 0.000000");

    CallbackHolder none;
    none.Assign(static_cast<Recorder*>(nullptr), &Recorder::WithData, CallWord(1));
    none(1, 2.0f);
    none.Assign(static_cast<Recorder*>(nullptr), &Recorder::None);
    none.Call();
    EXPECT_EQ(recorder.calls.size(), 2u);

    // A moved holder keeps the delegate; the source is empty.
    CallbackHolder moved(std::move(holder));
    EXPECT_TRUE(holder.IsEmpty());
    moved(1, 0.0f);
    EXPECT_EQ(recorder.calls.back(), "77 1 0.000000");
}

TEST(GameHelpers, QueuedCallsRunWithTheirSavedWordsThroughTheInterface)
{
    Recorder recorder;
    int target = 3;
    std::vector<std::unique_ptr<ICallback>> queue;
    queue.push_back(std::make_unique<BoundCall<Recorder, CallWord, int, float>>(&recorder, &Recorder::WithData, CallWord(8), -6, 0.25f));
    queue.push_back(std::make_unique<BoundCall<Recorder, int, unsigned, float, bool, const char*, int*, int16_t, char>>(
        &recorder, &Recorder::Eight, 1, 2u, 3.0f, true, "q", &target, int16_t(4), 'x'));
    queue.push_back(std::make_unique<BoundCall<Recorder>>(nullptr, &Recorder::None));
    for (auto& call : queue)
        call->Invoke(100, 200, 300); // the words given here are not the saved ones
    queue.clear();
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0], "8 -6 0.250000");
    EXPECT_EQ(recorder.calls[1], "1 2 3.000000 1 q 3 4 x");
}

TEST(GameStart, ProductIdFieldReadsAsHexadecimalOnlyOncePatched)
{
    const struct {
        const char* field;
        bool patched;
        unsigned id;
    } cases[] = {{"$$$PRODUCTID$$$", false, 0},  {"", false, 0},        {nullptr, false, 0},
                 {"1a2B", true, 0x1A2B},         {"0", true, 0},         {"ffffffff", true, 0xFFFFFFFFu},
                 {"100000000", false, 0},        {"zz", false, 0},       {"$1a", false, 0},
                 {"00000000ffffffff", true, 0xFFFFFFFFu},
                 // Anything but hexadecimal digits refuses the whole field.
                 {"1a2Bzz", false, 0},           {"12 ", false, 0},      {" 12", false, 0},
                 {"0x12", false, 0},             {"+12", false, 0},      {"-1", false, 0},
                 {"12\n", false, 0},             {"1g", false, 0}};
    for (const auto& c : cases) {
        unsigned id = 12345;
        EXPECT_EQ(ReadProductIdField(c.field, id), c.patched) << (c.field ? c.field : "(null)");
        EXPECT_EQ(id, c.patched ? c.id : 12345u) << (c.field ? c.field : "(null)");
    }
    EXPECT_STREQ(g_productIdField, "$$$PRODUCTID$$$");
}
