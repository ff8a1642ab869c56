#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_strings.h"
#include "support/log_capture.h"
#include "plat_debug.h"
#include "plat_heap.h"

using namespace qlr;

namespace {

// Installs a thread-safe pool as g_pStatic for one test.
class GlobalPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_pStatic;
        m_pool = new IStaticBuffer(1 << 20, true);
        g_pStatic = m_pool;
    }
    void TearDown() override
    {
        g_pStatic = m_saved;
        delete m_pool;
    }

    IStaticBuffer* m_pool = nullptr;
    StaticBuffer* m_saved = nullptr;
};

} // namespace

// Both kinds of pool, unlocked and thread-safe, answer the same.
class StaticBufferPools : public ::testing::TestWithParam<bool> {};

TEST_P(StaticBufferPools, EqualTextsGetOnePointer)
{
    IStaticBuffer pool(4096, GetParam());
    std::string a = "texture", b = "texture"; // two separate copies
    const char* p = pool.AddString(a.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "texture");
    // The pool holds a copy of its own: the caller's text may change.
    a[0] = 'T';
    EXPECT_STREQ(p, "texture");
    a[0] = 't';
    // An equal text, and the pooled one itself, take nothing more.
    const uint used = pool.Allocated();
    EXPECT_STREQ(pool.AddString(b.c_str()), "texture");
    EXPECT_STREQ(pool.AddString(p), "texture"); // a pooled pointer comes back as it is
    EXPECT_EQ(pool.Allocated(), used);
    EXPECT_STREQ(pool.FindString(b.c_str()), "texture");
    EXPECT_TRUE(pool.IsAllocated(pool.FindString(b.c_str())));
    EXPECT_TRUE(pool.IsAllocated(p));
    EXPECT_FALSE(pool.IsAllocated(a.c_str()));

    const char* q = pool.AddString("material");
    EXPECT_GT(pool.Allocated(), used);
    EXPECT_STREQ(q, "material");
    EXPECT_STREQ(p, "texture");
    EXPECT_STREQ(pool.FindString("material"), "material");

    EXPECT_EQ(pool.AddString(nullptr), nullptr);
    EXPECT_EQ(pool.AddString(nullptr, 3), nullptr);
    EXPECT_EQ(pool.FindString(nullptr), nullptr);
    EXPECT_EQ(pool.FindString("never added"), nullptr);

    // The empty text is stored once like any other.
    const char* e = pool.AddString("");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "");
    const uint withEmpty = pool.Allocated();
    EXPECT_STREQ(pool.AddString(std::string().c_str()), "");
    EXPECT_EQ(pool.Allocated(), withEmpty);
}

TEST_P(StaticBufferPools, LengthFormStoresThePrefix)
{
    IStaticBuffer pool(4096, GetParam());
    const char* whole = pool.AddString("abcdef");
    const char* prefix = pool.AddString("abcxyz", 3);
    ASSERT_NE(prefix, nullptr);
    EXPECT_STREQ(prefix, "abc");
    const uint used = pool.Allocated();
    EXPECT_STREQ(pool.AddString("abcqqq", 3), "abc");
    EXPECT_STREQ(pool.AddString("abc"), "abc");
    EXPECT_EQ(pool.Allocated(), used);
    EXPECT_STREQ(pool.FindString("abc"), "abc");

    // A pooled pointer with a shorter length is a different, shorter text.
    const char* ab = pool.AddString(whole, 2);
    EXPECT_STREQ(ab, "ab");
    EXPECT_GT(pool.Allocated(), used);
    const uint withAb = pool.Allocated();
    EXPECT_STREQ(pool.AddString(whole, 6), "abcdef");
    EXPECT_STREQ(whole, "abcdef");

    // The text ends at a zero before the length.
    EXPECT_STREQ(pool.AddString("abc", 10), "abc");
    EXPECT_EQ(pool.Allocated(), withAb);
}

TEST_P(StaticBufferPools, EqualHashesKeepTheirTexts)
{
    IStaticBuffer pool(4096, GetParam());
    // "aZ" and "b5" share a hash; "\x01\xDC" has the hash of "\x01".
    ASSERT_EQ(CStr("aZ").GetHashValue(), CStr("b5").GetHashValue());
    ASSERT_EQ(CStr("\x01\xDC").GetHashValue(), CStr("\x01").GetHashValue());

    const char* az = pool.AddString("aZ");
    const char* b5 = pool.AddString("b5");
    EXPECT_STREQ(az, "aZ");
    EXPECT_STREQ(b5, "b5");
    EXPECT_STREQ(pool.FindString("aZ"), "aZ");
    EXPECT_STREQ(pool.FindString("b5"), "b5");

    // A longer stored text with the same hash and the same first characters
    // must not be answered for the shorter one.
    const char* longer = pool.AddString("\x01\xDC");
    const char* shorter = pool.AddString("\x01\xDC", 1);
    ASSERT_NE(shorter, nullptr);
    EXPECT_STREQ(longer, "\x01\xDC");
    EXPECT_STREQ(shorter, "\x01");
    EXPECT_STREQ(pool.FindString("\x01"), "\x01");
    const uint used = pool.Allocated();
    EXPECT_STREQ(pool.AddString("\x01\xDC"), "\x01\xDC");
    EXPECT_EQ(pool.Allocated(), used);

    // The same for the empty text against a text of hash 0.
    ASSERT_EQ(CStr("\x01\xDB").GetHashValue(), 0u);
    const char* zeroHash = pool.AddString("\x01\xDB");
    const char* empty = pool.AddString("x", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(zeroHash, "\x01\xDB");
    EXPECT_STREQ(empty, "");
}

TEST_P(StaticBufferPools, ManyTextsAreFoundAgain)
{
    IStaticBuffer pool(1 << 20, GetParam());
    // Hashes of every size and sign, so the walk goes both ways often.
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string text = std::to_string(i * 7919);
        if (i % 3)
            text += '\xE9';
        text.append(static_cast<size_t>(i % 11), 'z');
        texts.push_back(text);
    }
    std::vector<const char*> pooled;
    for (const std::string& t : texts)
        pooled.push_back(pool.AddString(t.c_str()));
    std::set<const char*> distinct(pooled.begin(), pooled.end());
    EXPECT_EQ(distinct.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_STREQ(pooled[i], texts[i].c_str());
        ASSERT_EQ(pool.FindString(texts[i].c_str()), pooled[i]) << i;
        ASSERT_EQ(pool.AddString(std::string(texts[i]).c_str()), pooled[i]) << i;
    }
}

// Names that differ only in their last characters have nearly sequential
// hashes, and families ending in "aZ" / "b5" share one hash each. Added in
// ascending, descending and interleaved order, every text keeps one pointer,
// is found again, and a text never added is not found.
TEST_P(StaticBufferPools, SequentialNamesInAnyOrder)
{
    enum Order { ASCENDING, DESCENDING, INTERLEAVED };
    constexpr int kNames = 4000;
    for (Order order : {ASCENDING, DESCENDING, INTERLEAVED}) {
        SCOPED_TRACE(order);
        IStaticBuffer pool(1 << 20, GetParam());
        std::vector<std::string> texts;
        for (int i = 0; i < kNames; ++i) {
            const int n = order == ASCENDING    ? i
                          : order == DESCENDING ? kNames - 1 - i
                                                : (i % 2 ? i / 2 : kNames - 1 - i / 2);
            const std::string base = "textures/gen/t" + std::to_string(n);
            texts.push_back(base);
            texts.push_back(base + "aZ");
            texts.push_back(base + "b5");
        }
        ASSERT_EQ(CStr(texts[1].c_str()).GetHashValue(), CStr(texts[2].c_str()).GetHashValue());

        std::vector<const char*> pooled;
        for (const std::string& t : texts)
            pooled.push_back(pool.AddString(t.c_str()));
        EXPECT_EQ(std::set<const char*>(pooled.begin(), pooled.end()).size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_STREQ(pooled[i], texts[i].c_str());
            ASSERT_EQ(pool.FindString(std::string(texts[i]).c_str()), pooled[i]) << texts[i];
            ASSERT_EQ(pool.AddString(std::string(texts[i]).c_str()), pooled[i]) << texts[i];
            // A prefix or an extension of a stored name is another text.
            ASSERT_EQ(pool.FindString((texts[i] + "x").c_str()), nullptr) << texts[i];
        }
        EXPECT_EQ(pool.FindString("textures/gen/t"), nullptr);
    }
}

// Strings handed out in bytes that FreeData gives back are forgotten: the
// bytes are reused for other data, a lookup never reads them as a string,
// and the text stored again lands where it stood before. The strings below
// the mark stay found, whichever bucket they share with the freed ones.
TEST_P(StaticBufferPools, StringsGivenBackAreForgotten)
{
    IStaticBuffer pool(1 << 20, GetParam());
    std::vector<const char*> kept;
    for (int i = 0; i < 300; ++i)
        kept.push_back(pool.AddString(("kept" + std::to_string(i)).c_str()));
    const uint mark = pool.Allocated();
    const char* first = pool.AddString("late0");
    const uint withFirst = pool.Allocated();
    for (int i = 1; i < 300; ++i)
        ASSERT_NE(pool.AddString(("late" + std::to_string(i)).c_str()), nullptr);
    pool.FreeData(pool.Allocated() - mark);
    ASSERT_EQ(pool.Allocated(), mark);

    // Other data over the freed strings, with no zero in it.
    void* data = pool.AllocData(4096);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0xA5, 4096);
    for (int i = 0; i < 300; ++i) {
        const std::string late = "late" + std::to_string(i);
        ASSERT_EQ(pool.FindString(late.c_str()), nullptr) << late;
        ASSERT_STREQ(pool.FindString(("kept" + std::to_string(i)).c_str()), kept[i]) << i;
    }
    pool.FreeData(4096);
    const char* again = pool.AddString("late0");
    ASSERT_NE(again, nullptr);
    // Stored again where it stood before, in the same bytes of the pool.
    const char* base = reinterpret_cast<const char*>(pool.GetData());
    EXPECT_EQ(again - base, first - base);
    EXPECT_EQ(pool.Allocated(), withFirst);
    EXPECT_STREQ(again, "late0");
    EXPECT_STREQ(pool.FindString("late0"), "late0");
    EXPECT_EQ(pool.FindString("late1"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Locking, StaticBufferPools, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThreadSafe" : "Unlocked";
                         });

TEST(StaticBuffer, AllocDataBumpsInStepsOfFour)
{
    IStaticBuffer pool(256, false);
    EXPECT_EQ(pool.GetSize(), 256u);
    EXPECT_EQ(pool.Allocated(), 0u);
    EXPECT_EQ(pool.AllocData(0), nullptr);
    EXPECT_EQ(pool.Allocated(), 0u);

    // Where a block starts, in bytes from the pool's start.
    const auto at = [&pool](const void* block) { return static_cast<const uchar*>(block) - pool.GetData(); };
    EXPECT_EQ(at(pool.AllocData(1)), 0);
    EXPECT_EQ(at(pool.AllocData(1)), 4);
    EXPECT_EQ(pool.Allocated(), 5u);

    const char source[] = "0123456789";
    auto* c = static_cast<char*>(pool.AllocData(10, source));
    EXPECT_EQ(at(c), 8);
    EXPECT_EQ(std::memcmp(c, source, 10), 0);
    EXPECT_EQ(pool.Allocated(), 18u);

    // Given back bytes read as zero again and are handed out again.
    pool.FreeData(10);
    EXPECT_EQ(pool.Allocated(), 8u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(c[i], 0);
    EXPECT_EQ(at(pool.AllocData(2)), 8);
}

// The block is zeroed as it is handed out, not when the pool is made: a
// large pool touches only the pages it uses, and whatever the block held
// before, what it hands out (data, the gaps alignment leaves, the string
// records) reads as it should.
TEST(StaticBuffer, TheBlockIsZeroedAsItIsHandedOut)
{
    {
        constexpr size_t kSize = size_t(64) << 20;
        IStaticBuffer big(kSize, false);
        ASSERT_NE(big.GetData(), nullptr);
        ASSERT_NE(big.AllocData(100), nullptr);
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const auto from = reinterpret_cast<std::uintptr_t>(big.GetData()) / page * page;
        const size_t pages = (reinterpret_cast<std::uintptr_t>(big.GetData()) + kSize - from + page - 1) / page;
        std::vector<unsigned char> resident(pages);
        ASSERT_EQ(mincore(reinterpret_cast<void*>(from), pages * page, resident.data()), 0);
        size_t touched = 0;
        for (unsigned char r : resident)
            touched += r & 1;
        EXPECT_LT(touched, pages / 16) << touched << " of " << pages << " pages";
    }

    IStaticBuffer pool(256, false);
    std::memset(pool.GetData(), 0xAB, pool.GetSize());
    auto* a = static_cast<uchar*>(pool.AllocData(3));
    auto* b = static_cast<uchar*>(pool.AllocData(5));
    ASSERT_TRUE(a && b);
    for (const uchar* p = a; p < b + 5; ++p)
        EXPECT_EQ(*p, 0) << p - a;
    const char* one = pool.AddString("one");
    const char* two = pool.AddString("two");
    ASSERT_TRUE(one && two);
    EXPECT_STREQ(pool.FindString("one"), "one");
    EXPECT_STREQ(pool.FindString("two"), "two");
    EXPECT_EQ(pool.FindString("three"), nullptr);
}

TEST(StaticBuffer, FreeDataNeverReachesBeforeTheBlock)
{
    DebugOutputCapture output;
    IStaticBuffer pool(64, false);
    pool.AllocData(8);
    pool.FreeData(9);
    EXPECT_EQ(pool.Allocated(), 8u);
    EXPECT_NE(output.Text().find("FreeData"), std::string::npos);
}

TEST(StaticBuffer, RefusesToRunPastItsEnd)
{
    DebugOutputCapture output;
    IStaticBuffer pool(64, true);
    ASSERT_NE(pool.AllocData(60), nullptr);
    EXPECT_TRUE(output.Text().empty());
    EXPECT_NE(pool.AllocData(4), nullptr); // exactly up to the end still fits
    EXPECT_EQ(pool.Allocated(), 64u);
    EXPECT_TRUE(output.Text().empty());
    EXPECT_EQ(pool.AllocData(1), nullptr);
    EXPECT_EQ(pool.Allocated(), 64u);
    EXPECT_NE(output.Text().find("StaticBuffer: out of space"), std::string::npos);

    // A string that does not fit is refused, found nowhere and costs nothing.
    IStaticBuffer small(64, false);
    const std::string big(100, 'b');
    EXPECT_EQ(small.AddString(big.c_str()), nullptr);
    EXPECT_EQ(small.Allocated(), 0u);
    EXPECT_EQ(small.FindString(big.c_str()), nullptr);
    const char* fits = small.AddString("fits");
    ASSERT_NE(fits, nullptr);
    EXPECT_STREQ(fits, "fits");
    EXPECT_LE(small.Allocated(), small.GetSize());
}

TEST(StaticBuffer, APoolWithoutABlockRefusesEverything)
{
    DebugOutputCapture output;
    IStaticBuffer empty;
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.AllocData(4), nullptr);
    EXPECT_EQ(empty.AddString("x"), nullptr);
    EXPECT_EQ(empty.FindString("x"), nullptr);

    IStaticBuffer pool(128, false);
    ASSERT_NE(pool.AddString("x"), nullptr);
    pool.Free();
    EXPECT_EQ(pool.GetSize(), 0u);
    EXPECT_EQ(pool.GetData(), nullptr);
    EXPECT_EQ(pool.FindString("x"), nullptr);
    EXPECT_EQ(pool.AddString("x"), nullptr);

    // Init gives the pool a fresh, empty block.
    ASSERT_TRUE(pool.Init(128));
    EXPECT_EQ(pool.Allocated(), 0u);
    EXPECT_EQ(pool.FindString("x"), nullptr);
    EXPECT_NE(pool.AddString("x"), nullptr);
}

TEST(StaticBuffer, CreateStaticBufferGivesAPoolOrNull)
{
    StaticBuffer* pool = CreateStaticBuffer(256, 0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetSize(), 256u);
    EXPECT_EQ(pool->Allocated(), 0u);
    const char* text = pool->AddString("pooled");
    EXPECT_TRUE(pool->IsAllocated(text));
    delete pool;

    StaticBuffer* locked = CreateStaticBuffer(64, SBF_THREADSAFE);
    ASSERT_NE(locked, nullptr);
    EXPECT_NE(locked->AddString("x"), nullptr);
    delete locked;

    EXPECT_EQ(CreateStaticBuffer(0, 0), nullptr);
    struct Refusal {
        static bool Hook(size_t, void*) { return true; }
        Refusal() { plat::SetHeapFaultHook(&Hook, nullptr); }
        ~Refusal() { plat::SetHeapFaultHook(nullptr, nullptr); }
    };
    Refusal refuse;
    EXPECT_EQ(CreateStaticBuffer(256, 0), nullptr);
}

// Pool objects are small records: the small-block allocator serves them,
// and gives them back when they go.
TEST(StaticBuffer, PoolObjectsLiveOnTheSmallBlockAllocator)
{
    struct Way {
        const char* name;
        StaticBuffer* (*make)();
    } ways[] = {
        {"CreateStaticBuffer", [] { return CreateStaticBuffer(64, 0); }},
        {"thread-safe CreateStaticBuffer", [] { return CreateStaticBuffer(64, SBF_THREADSAFE); }},
        {"new with a block", []() -> StaticBuffer* { return new IStaticBuffer(64, false); }},
        {"new without a block", []() -> StaticBuffer* { return new IStaticBuffer(); }},
    };
    auto blocks = [] {
        MemoryStats stats{};
        g_pSmallBlockAllocator->GetStats(stats);
        return stats.blocksInUse;
    };
    for (const Way& way : ways) {
        const uint before = blocks();
        StaticBuffer* pool = way.make();
        ASSERT_NE(pool, nullptr) << way.name;
        EXPECT_TRUE(g_pSmallBlockAllocator->CheckPointer(pool)) << way.name;
        EXPECT_EQ(blocks(), before + 1) << way.name;
        delete pool;
        EXPECT_EQ(blocks(), before) << way.name;
    }
}

TEST_F(GlobalPool, StaticAndIntegerTexts)
{
    std::string text = "name";
    CStr s = CStr(text.c_str()).Static();
    EXPECT_TRUE(m_pool->IsAllocated(s.cstr()));
    EXPECT_STREQ(m_pool->FindString("name"), "name");
    const uint used = m_pool->Allocated();
    EXPECT_STREQ(CStr("name").Static().cstr(), "name");
    EXPECT_EQ(m_pool->Allocated(), used);
    EXPECT_TRUE(CStr().Static().IsNull());
    // Interned texts compare equal by pointer.
    EXPECT_TRUE(s == CStr(std::string("name").c_str()).Static());

    const char* minus = AddIntString(-42);
    EXPECT_STREQ(minus, "-42");
    EXPECT_TRUE(m_pool->IsAllocated(minus));
    const uint withMinus = m_pool->Allocated();
    EXPECT_STREQ(StaticBuffer::AddIntString(-42), "-42");
    EXPECT_EQ(m_pool->Allocated(), withMinus);
    EXPECT_STREQ(m_pool->FindString("-42"), "-42");

    g_pStatic = nullptr;
    EXPECT_TRUE(CStr("name").Static().IsNull());
    EXPECT_EQ(AddIntString(1), nullptr);
}

TEST_F(GlobalPool, ThreadsShareOnePointerPerText)
{
    constexpr int kThreads = 8;
    constexpr int kTexts = 2000;
    std::vector<std::vector<const char*>> results(kThreads, std::vector<const char*>(kTexts));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &results, &ready] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {}
            // Pairs of threads race for the same texts at the same time; half
            // of the threads go through CStr::Static.
            for (int k = 0; k < kTexts; ++k) {
                int i = (k + (t / 2) * 97) % kTexts;
                std::string text = "shared_" + std::to_string(i);
                const char* p = (t % 2) ? CStr(text.c_str()).Static().cstr() : g_pStatic->AddString(text.c_str());
                if (p && g_pStatic->IsAllocated(p))
                    p = g_pStatic->AddString(p);
                results[t][i] = p;
                g_pStatic->AllocData(3); // scratch data between the strings
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<const char*> distinct;
    for (int i = 0; i < kTexts; ++i) {
        const std::string text = "shared_" + std::to_string(i);
        const char* expected = m_pool->FindString(text.c_str());
        ASSERT_NE(expected, nullptr) << text;
        EXPECT_STREQ(expected, text.c_str());
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(results[t][i], expected) << text << " thread " << t;
        distinct.insert(expected);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kTexts));
}
