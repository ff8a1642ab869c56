#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"

using namespace qlr;

namespace {

// An owning, relocatable element: it holds only a pointer to its heap text
// and counts live instances, so leaks, double frees and reads of a freed
// block show up (the sanitizer build catches the latter two).
class Name {
public:
    QLR_RELOCATABLE

    static int live;

    Name() { ++live; }
    Name(const char* text) : m_pText(Copy(text)) { ++live; }
    Name(const Name& other) : m_pText(Copy(other.m_pText)) { ++live; }
    Name& operator=(const Name& other)
    {
        if (this != &other) {
            char* text = Copy(other.m_pText);
            Free();
            m_pText = text;
        }
        return *this;
    }
    ~Name()
    {
        Free();
        --live;
    }

    std::string Text() const { return m_pText ? m_pText : ""; }
    bool IsDefault() const { return m_pText == nullptr; }
    bool operator==(const Name& other) const { return Text() == other.Text(); }
    bool operator<(const Name& other) const { return Text() < other.Text(); }

private:
    static char* Copy(const char* text)
    {
        if (!text)
            return nullptr;
        uint n = qlr::strlen(text) + 1;
        char* p = static_cast<char*>(MemoryManager::Alloc(n));
        std::memcpy(p, text, n);
        return p;
    }
    void Free()
    {
        if (m_pText)
            MemoryManager::Free(m_pText);
        m_pText = nullptr;
    }

    char* m_pText = nullptr;
};
int Name::live = 0;

class Containers : public ::testing::Test {
protected:
    void SetUp() override { Name::live = 0; }
    void TearDown() override { EXPECT_EQ(Name::live, 0) << "every constructed slot is destroyed"; }
};

template <class T> std::vector<std::string> Texts(const T& a)
{
    std::vector<std::string> out;
    for (uint i = 0; i < a.Count(); ++i)
        out.push_back(a[i].Text());
    return out;
}

template <class A> std::vector<int> Values(const A& a)
{
    std::vector<int> out;
    for (uint i = 0; i < a.Count(); ++i)
        out.push_back(a[i]);
    return out;
}

} // namespace

// Raw memory moves need relocatable elements; the check happens at compile
// time, and engine types can opt in.
static_assert(IsRelocatableV<int> && IsRelocatableV<void*>);
static_assert(IsRelocatableV<Name>);
static_assert(IsRelocatableV<CStr> && IsRelocatableV<BaseString<CStrTraits>>);
static_assert(IsRelocatableV<Pair<BaseString<CStrTraits>, BaseString<CStrTraits>>>);
static_assert(IsRelocatableV<Pair<int, const char*>>);
static_assert(!IsRelocatableV<std::string>); // may point into itself
static_assert(!IsRelocatableV<Pair<int, std::string>>);

TEST_F(Containers, ArrayGrowsToTwiceCapacityPlusOne)
{
    // appends -> capacity after them
    const std::vector<std::pair<int, uint>> cases = {{0, 0}, {1, 1},  {2, 3},   {3, 3},
                                                     {4, 7}, {8, 15}, {16, 31}, {32, 63}};
    for (auto [appends, capacity] : cases) {
        Array<int> a;
        for (int i = 0; i < appends; ++i)
            EXPECT_EQ(a.Insert(i * 10), i);
        EXPECT_EQ(a.Capacity(), capacity) << appends << " appends";
        EXPECT_EQ(a.Count(), static_cast<uint>(appends));
        for (int i = 0; i < appends; ++i)
            EXPECT_EQ(a[i], i * 10);
    }
}

TEST_F(Containers, InsertingOwnElementIntoFullArray)
{
    // The block moves while growing: the item must be copied aside first.
    Array<int> numbers;
    for (int i = 1; i <= 3; ++i)
        numbers.Insert(i * 11);
    ASSERT_EQ(numbers.Count(), numbers.Capacity());
    numbers.Insert(numbers[1]);
    numbers.Insert(numbers[3]); // not full: no move needed
    EXPECT_EQ(Values(numbers), (std::vector<int>{11, 22, 33, 22, 22}));

    Array<Name> names;
    for (const char* t : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"})
        names.Insert(t);
    ASSERT_EQ(names.Count(), 7u);
    ASSERT_EQ(names.Capacity(), 7u);
    names.Insert(names[0]);
    names.Insert(names[6]);
    EXPECT_EQ(names.Capacity(), 15u);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta",
                                                      "alpha", "eta"}));

    Set<Name> set;
    set.Insert("b");
    set.Insert("c");
    set.Insert("a");
    ASSERT_EQ(set.Count(), set.Capacity());
    EXPECT_FALSE(set.Insert(set[2])); // already present: nothing moves
    EXPECT_EQ(Texts(set), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Containers, ArrayRemoval)
{
    Array<Name> a;
    for (const char* t : {"a", "b", "c", "d", "e"})
        a.Insert(t);

    EXPECT_EQ(a.RemoveAt(1).Text(), "b");
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_TRUE(a.GetData()[4].IsDefault()) << "the freed slot holds a default value";

    EXPECT_EQ(a.RemoveAt(3).Text(), "e"); // the last one: nothing moves
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(a.GetData()[3].IsDefault());

    EXPECT_EQ(a.RemoveAtSwap(0).Text(), "a");
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(a.RemoveAtSwap(1).Text(), "c");
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"d"}));
    EXPECT_TRUE(a.GetData()[1].IsDefault());
    EXPECT_EQ(a.Capacity(), 7u);

    Array<int*> pointers;
    int x = 0;
    pointers.Insert(&x);
    pointers.Insert(&x);
    pointers.RemoveAt(0);
    EXPECT_EQ(pointers.GetData()[1], nullptr);
    EXPECT_EQ(pointers.Find(&x), 0);
    EXPECT_EQ(pointers.Find(nullptr), -1);
}

TEST_F(Containers, ArrayCopyAndAssignment)
{
    Array<Name> source;
    for (const char* t : {"a", "b", "c", "d"})
        source.Insert(t);
    ASSERT_EQ(source.Capacity(), 7u);

    Array<Name> copy(source);
    EXPECT_EQ(copy.Capacity(), 4u);
    EXPECT_EQ(Texts(copy), Texts(source));

    Array<Name> empty;
    Array<Name> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Capacity(), 0u);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);

    Array<Name> small;
    small.Insert("x");
    small = source;
    EXPECT_EQ(small.Capacity(), 4u) << "grows to exactly the source's count";
    EXPECT_EQ(Texts(small), Texts(source));

    Array<Name> big;
    for (int i = 0; i < 20; ++i)
        big.Insert("y");
    big = source;
    EXPECT_EQ(big.Capacity(), 31u) << "never shrinks";
    EXPECT_EQ(Texts(big), Texts(source));

    const auto& same = source; // through a reference, which the compiler does not flag
    source = same;
    EXPECT_EQ(Texts(source), (std::vector<std::string>{"a", "b", "c", "d"}));

    big.Clear();
    EXPECT_EQ(big.Count(), 0u);
    EXPECT_EQ(big.Capacity(), 31u);
}

TEST_F(Containers, SetCapacity)
{
    Array<Name> a;
    a.Insert("a");
    a.SetCapacity(10);
    EXPECT_EQ(a.Capacity(), 10u);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"a"}));
    for (uint i = 1; i < 10; ++i)
        EXPECT_TRUE(a.GetData()[i].IsDefault());
    EXPECT_EQ(Name::live, 10) << "every slot up to the capacity is constructed";
    a.SetCapacity(2);
    EXPECT_EQ(Name::live, 2);
    a.SetCapacity(0);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(Name::live, 0);
}

namespace {

// An allocator with state: the blocks of one arena, which counts what is
// live and refuses requests once its budget is spent.
struct Arena {
    const char* name = ""; // which arena an allocator draws on
    int live = 0;
    int requests = 0;
    int budget = 1000;
};

struct ArenaAllocator {
    Arena* arena = nullptr;
    void* ReAlloc(void* block, uint bytes)
    {
        if (++arena->requests > arena->budget)
            return nullptr;
        if (!block)
            ++arena->live;
        return MemoryManager::ReAlloc(block, bytes);
    }
    void Free(void* block)
    {
        if (!block)
            return;
        --arena->live;
        MemoryManager::Free(block);
    }
};

} // namespace

static_assert(sizeof(Array<int>) == sizeof(void*) + 2 * sizeof(uint), "a stateless allocator takes no room");

// Every block of an array comes from and goes back to its own allocator: a
// copy takes the allocator along, an assignment keeps the target's, a swap
// exchanges them with the blocks, and a refused request leaves the array as
// it was.
TEST_F(Containers, ArrayWithAnAllocatorOfItsOwn)
{
    Arena first, second;
    first.name = "first";
    second.name = "second";
    {
        Array<Name, ArenaAllocator> a(ArenaAllocator{&first});
        a.Insert("a");
        a.Insert("b");
        EXPECT_EQ(first.live, 1);
        EXPECT_STREQ(a.GetAllocator().arena->name, "first");

        Array<Name, ArenaAllocator> copy(a);
        EXPECT_STREQ(copy.GetAllocator().arena->name, "first");
        EXPECT_EQ(first.live, 2);

        Array<Name, ArenaAllocator> other(ArenaAllocator{&second});
        other = a;
        EXPECT_EQ(Texts(other), (std::vector<std::string>{"a", "b"}));
        EXPECT_STREQ(other.GetAllocator().arena->name, "second");
        EXPECT_EQ(second.live, 1);

        other.Insert("c");
        a.Swap(other);
        EXPECT_EQ(Texts(a), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_STREQ(a.GetAllocator().arena->name, "second");
        EXPECT_STREQ(other.GetAllocator().arena->name, "first");

        // The budget spent: growth is refused, contents stay.
        second.budget = second.requests;
        while (a.Count() < a.Capacity())
            a.Insert("x");
        const std::vector<std::string> before = Texts(a);
        EXPECT_EQ(a.Insert("y"), -1);
        EXPECT_EQ(Texts(a), before);

        Array<int, ArenaAllocator> late;
        late.SetAllocator(ArenaAllocator{&second});
        second.budget = 1000;
        late.Insert(1);
        EXPECT_EQ(second.live, 2);
    }
    EXPECT_EQ(first.live, 0);
    EXPECT_EQ(second.live, 0);
}

TEST_F(Containers, SetKeepsOrderAndRefusesDuplicates)
{
    const std::vector<std::vector<int>> inputs = {
        {5, 3, 9, 1, 7},       // fills capacities 1, 3 and 7
        {1, 2, 3, 4, 5, 6, 7}, // ascending: always at the end
        {7, 6, 5, 4, 3, 2, 1}, // descending: always at the front
        {4, 4, 2, 2, 6, 6, 4}, // duplicates refused
    };
    for (const auto& input : inputs) {
        Set<int> s;
        std::vector<int> expected;
        for (int v : input) {
            bool fresh = std::find(expected.begin(), expected.end(), v) == expected.end();
            EXPECT_EQ(s.Insert(v), fresh) << v;
            if (fresh)
                expected.insert(std::lower_bound(expected.begin(), expected.end(), v), v);
            EXPECT_EQ(Values(s), expected);
        }
        for (uint i = 0; i < expected.size(); ++i)
            EXPECT_EQ(s.Find(expected[i]), static_cast<int>(i));
        EXPECT_EQ(s.Find(100), -1);
        EXPECT_EQ(s.Find(-100), -1);
    }

    Set<int> empty;
    EXPECT_EQ(empty.Find(0), -1);
    EXPECT_FALSE(empty.Remove(0));

    Set<Name> names;
    for (const char* t : {"m", "c", "x", "a"})
        names.Insert(t);
    EXPECT_TRUE(names.Remove("c"));
    EXPECT_FALSE(names.Remove("c"));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"a", "m", "x"}));
    EXPECT_EQ(names.Capacity(), 7u);
    EXPECT_TRUE(names.Insert("b"));
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"a", "b", "m", "x"}));
}

TEST_F(Containers, SetOfPairsIsAMapByKey)
{
    Set<Pair<int, const char*>> mounts;
    EXPECT_TRUE(mounts.Insert({20, "data"}));
    EXPECT_TRUE(mounts.Insert({10, "patch"}));
    EXPECT_FALSE(mounts.Insert({20, "other"})) << "the key alone decides equality";
    ASSERT_EQ(mounts.Count(), 2u);
    EXPECT_STREQ(mounts[0].value, "patch");
    EXPECT_STREQ(mounts[1].value, "data");
    EXPECT_EQ(mounts.Find({20, nullptr}), 1);

    using Param = Pair<BaseString<CStrTraits>, BaseString<CStrTraits>>;
    Array<Param> params;
    for (int i = 0; i < 5; ++i)
        params.Insert(Param("name", "value"));
    params.RemoveAt(0);
    EXPECT_STREQ(params[3].value.cstr(), "value");
}

TEST_F(Containers, SArrayExactArrayAndList)
{
    SArray<Name, 4> fixed;
    EXPECT_EQ(Name::live, 4);
    EXPECT_EQ(fixed.Add("a"), 0u);
    EXPECT_EQ(fixed.Add("b"), 1u);
    EXPECT_EQ(fixed.Add("c"), 2u);
    EXPECT_EQ(fixed.RemoveAtSwap(0).Text(), "a");
    EXPECT_EQ(Texts(fixed), (std::vector<std::string>{"c", "b"}));
    fixed.Clear();
    EXPECT_EQ(fixed.Count(), 0u);

    ExactArray<Name> exact;
    exact.SetCount(3);
    exact[0] = "a";
    exact[2] = "c";
    ExactArray<Name> copy(exact);
    EXPECT_EQ(copy.Count(), 3u);
    EXPECT_EQ(copy[2].Text(), "c");
    ExactArray<Name> shorter;
    shorter.SetCount(1);
    copy = shorter;
    EXPECT_EQ(copy.Count(), 1u);
    EXPECT_TRUE(copy[0].IsDefault());
    fixed.Add("keep"); // SArray slots stay constructed until it is destroyed
}

namespace {
struct Decal : ListNode<Decal> {
    int id;
    explicit Decal(int i) : id(i) {}
};
std::vector<int> Ids(const List<Decal>& list)
{
    std::vector<int> ids;
    for (Decal* d = list.GetFirst(); d; d = d->GetNext())
        ids.push_back(d->id);
    std::vector<int> back;
    for (Decal* d = list.GetLast(); d; d = d->GetPrev())
        back.insert(back.begin(), d->id);
    EXPECT_EQ(ids, back) << "both directions agree";
    EXPECT_EQ(ids.size(), list.Count());
    return ids;
}
} // namespace

TEST_F(Containers, IntrusiveList)
{
    Decal a(1), b(2), c(3);
    List<Decal> list;
    EXPECT_EQ(Ids(list), (std::vector<int>{}));
    list.Append(&a);
    ASSERT_NE(list.GetFirst(), nullptr);
    ASSERT_NE(list.GetLast(), nullptr);
    EXPECT_EQ(list.GetFirst()->id, 1);
    EXPECT_EQ(list.GetLast()->id, 1);
    list.Append(&b);
    list.Append(&c);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
    list.Remove(&b);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    list.Remove(&a);
    EXPECT_EQ(Ids(list), (std::vector<int>{3}));
    list.Remove(&c);
    EXPECT_EQ(Ids(list), (std::vector<int>{}));
    EXPECT_EQ(list.GetLast(), nullptr);
}
