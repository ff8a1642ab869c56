// Define pairs interned in the engine's pool, and the sorted set of them.
#include <gtest/gtest.h>

#include <cstring>

#include "common/qlr_defineset.h"
#include "common/qlr_staticbuffer.h"

using namespace qlr;

namespace {

class DefineSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = g_pStatic;
        pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
        g_pStatic = pool;
    }
    void TearDown() override
    {
        g_pStatic = saved;
        delete pool;
    }
    std::string Dump(const DefineSet& set)
    {
        std::string text;
        for (uint i = 0; i < set.Count(); ++i) {
            text += set[i].name ? set[i].name : "<null>";
            if (set[i].value)
                text += std::string("=") + set[i].value;
            text += ";";
        }
        return text;
    }
    StaticBuffer* saved = nullptr;
    StaticBuffer* pool = nullptr;
};

TEST_F(DefineSetTest, DefinesAreInternedPairs)
{
    char name[] = "DEPTH";
    const Define a(name, "1");
    const uint used = pool->Allocated();
    const Define b("DEPTH", 1);
    // The same pooled texts: the second pair takes nothing more.
    EXPECT_EQ(pool->Allocated(), used);
    EXPECT_STREQ(a.name, "DEPTH");
    EXPECT_STREQ(b.name, "DEPTH");
    EXPECT_STREQ(a.value, "1");
    EXPECT_STREQ(b.value, "1");
    // The pool's copy, not the caller's text.
    EXPECT_TRUE(pool->IsAllocated(a.name));
    name[0] = 'X';
    EXPECT_STREQ(a.name, "DEPTH");
    EXPECT_EQ(Define("DEBUG").value, nullptr);
    EXPECT_EQ(Define(nullptr, nullptr).name, nullptr);
    EXPECT_STREQ(Define("N", -12).value, "-12");
}

TEST_F(DefineSetTest, ListsSortAndSkipDuplicates)
{
    struct Case {
        std::vector<const char*> texts;
        const char* order;
    };
    const Case cases[] = {
        {{"DEBUG", "DEBUG"}, "DEBUG;"},
        {{"SAMP=4", "SAMP=2"}, "SAMP=2;SAMP=4;"},
        {{"B", "A=1", "A", "C=x=y"}, "A;A=1;B;C=x=y;"},
        {{"SAMP=", "SAMP"}, "SAMP;SAMP=;"},
    };
    for (const Case& c : cases) {
        DefineSet set;
        std::vector<const char*> list = c.texts;
        list.push_back(nullptr);
        set.AddList(list.data());
        EXPECT_EQ(Dump(set), c.order);
    }
}

TEST_F(DefineSetTest, AFullSetGrowsToTwiceAndOne)
{
    DefineSet set;
    ASSERT_TRUE(set.Reserve(3));
    const char* three[] = {"A", "B", "C", nullptr};
    set.AddList(three);
    EXPECT_EQ(set.Count(), 3u);
    EXPECT_EQ(set.Capacity(), 3u);
    const char* more[] = {"D", nullptr};
    set.AddList(more);
    EXPECT_EQ(set.Capacity(), 7u);
    EXPECT_EQ(Dump(set), "A;B;C;D;");
}

TEST_F(DefineSetTest, FindAndLookup)
{
    DefineSet set;
    const char* list[] = {"GRASS_LIGHTS", "SAMP=4", "DEBUG", nullptr};
    set.AddList(list);
    EXPECT_EQ(set.Find(Define("SAMP", "4")), 2);
    EXPECT_EQ(set.Find(Define("SAMP", "2")), -1);
    EXPECT_EQ(set.Find(Define("DEBUG")), 0);
    // A name the set holds only with a value is no plain define.
    EXPECT_EQ(set.Lookup("SAMP"), nullptr);
    EXPECT_STREQ(set.Lookup("DEBUG"), "DEBUG");
    char copy[] = "GRASS_LIGHTS";
    EXPECT_STREQ(set.Lookup(copy), "GRASS_LIGHTS");
    EXPECT_TRUE(pool->IsAllocated(set.Lookup(copy)));
    EXPECT_EQ(set.Lookup("MISSING"), nullptr);
    EXPECT_EQ(set.Lookup(nullptr), nullptr);
}

} // namespace
