// Debug builds check the indices of container element access: an index past
// the count stops the process through the assertion dialog, whose default
// answer in a headless run is Abort (exit code 3).
#include <gtest/gtest.h>

#include <functional>

#include "common/qlr_array2d.h"
#include "common/qlr_bitfield.h"
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"

using namespace qlr;

namespace {

TEST(IndexChecksDeathTest, AnIndexPastTheCountStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "index checks are compiled into debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> misuse;
    } cases[] = {
        // Within the capacity but past the count: no memory error to catch.
        {"Array",
         [] {
             Array<int> a;
             a.SetCapacity(4);
             a.Insert(1);
             a[1] = 2;
         }},
        {"Array::RemoveAt",
         [] {
             Array<int> a;
             a.Insert(1);
             a.RemoveAt(1);
         }},
        {"Set",
         [] {
             Set<int> s;
             s.Insert(1);
             (void)s[1];
         }},
        {"SArray",
         [] {
             SArray<int, 4> a;
             a.Add(1);
             (void)a[2];
         }},
        {"SArray::Add",
         [] {
             SArray<int, 1> a;
             a.Add(1);
             a.Add(2);
         }},
        {"ExactArray",
         [] {
             ExactArray<int> a;
             a.SetCount(2);
             (void)a[2];
         }},
        {"HashMap",
         [] {
             HashMap<int, int> m;
             m.Insert(1, 1);
             (void)m.GetEntry(m.GetCapacity());
         }},
        // (3, 0) lies inside the block, on the next row.
        {"Array2D",
         [] {
             Array2D<int> g(3, 2);
             g.GetItem(3, 0) = 1;
         }},
        {"Array2D::GetItem(index)",
         [] {
             Array2D<int> g(3, 2);
             (void)g.GetItem(6);
         }},
        {"DynBitField32_1Bit",
         [] {
             DynBitField32_1Bit bits(5);
             bits.Set(5u);
         }},
        {"DynBitField",
         [] {
             DynBitField bits(7, 5, true);
             (void)bits.Get(5);
         }},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.misuse(), testing::ExitedWithCode(3), "Assertion failed") << c.name;
#endif
}

} // namespace
