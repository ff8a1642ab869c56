// The engine's sequence containers: the growable Array, the sorted Set (also
// a map over Pair elements), the fixed-capacity SArray, the exact-size
// ExactArray and the intrusive List. All storage comes from the memory
// manager, so a container filled on one side of the library boundary may be
// released on the other.
#pragma once
#include <cstring>
#include <new>
#include <type_traits>

#include "common/qlr_assert.h"
#include "common/qlr_memory.h"

namespace qlr {

// Elements are moved with raw memory moves when a block grows or elements
// shift, so an element type must survive being moved bit by bit. Trivially
// copyable types qualify on their own; an engine type that only holds a
// pointer to what it owns (strings, for example) opts in by putting
// QLR_RELOCATABLE in its class body or by specialising IsRelocatable.
#define QLR_RELOCATABLE using QlrRelocatable = void;

template <class T, class = void> struct IsRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>> {
};
template <class T> struct IsRelocatable<T, std::void_t<typename T::QlrRelocatable>> : std::true_type {
};

template <class T> inline constexpr bool IsRelocatableV = IsRelocatable<T>::value;

// The engine's strings hold only a pointer: a handle, or a pointer to their
// own block.
class CStr;
template <class Traits> class BaseString;
template <> struct IsRelocatable<CStr, void> : std::true_type {
};
template <class Traits> struct IsRelocatable<BaseString<Traits>, void> : std::true_type {
};

// The containers' allocator: no state, every request goes to the manager.
// An Array may hold an allocator with state instead (one that carves its
// blocks from a pool, say): any type with ReAlloc(block, bytes), answering
// the new block or null with the old one kept, and Free(block), each array
// keeping its own copy.
struct DefaultAllocator {
    static void* ReAlloc(void* block, uint bytes) { return MemoryManager::ReAlloc(block, bytes); }
    static void Free(void* block)
    {
        if (block)
            MemoryManager::Free(block);
    }
};

// A key with its value. Order and equality look at the key alone, so a Set
// of pairs is a map kept as a sorted array.
template <class K, class V> struct Pair {
    K key{};
    V value{};

    Pair() = default;
    Pair(const K& k, const V& v) : key(k), value(v) {}

    bool operator<(const Pair& other) const { return key < other.key; }
    bool operator==(const Pair& other) const { return key == other.key; }
};

template <class K, class V> struct IsRelocatable<Pair<K, V>, void>
    : std::bool_constant<IsRelocatableV<K> && IsRelocatableV<V>> {
};

namespace detail {

// Types with a constructor keep a constructed value in every slot up to the
// capacity; plain types are left as raw memory.
template <class T> inline constexpr bool kConstructSlots = !std::is_trivial_v<T>;

template <class T> inline void ConstructSlots(T* data, uint from, uint to)
{
    if constexpr (kConstructSlots<T>) {
        for (uint i = from; i < to; ++i)
            new (&data[i]) T();
    }
}

template <class T> inline void DestroySlots(T* data, uint from, uint to)
{
    if constexpr (kConstructSlots<T>) {
        for (uint i = from; i < to; ++i)
            data[i].~T();
    }
}

// Puts a fresh default value into a slot whose old bits were moved away or
// already destroyed.
template <class T> inline void ResetRawSlot(T* slot)
{
    if constexpr (kConstructSlots<T>)
        new (slot) T();
    else
        *slot = T();
}

template <class T> inline void MoveSlots(T* to, const T* from, uint n)
{
    if (n)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * n);
}

// Element i of the first count elements; debug builds check the index.
template <class T> inline T& At(T* data, uint i, uint count)
{
    QLR_DEBUG_ASSERT(i < count);
    return data[i];
}

} // namespace detail

// The growable array: grows to 2n + 1 elements when full. Callers keep
// indices below Count(); only debug builds check them.
template <class T, class A = DefaultAllocator> class Array {
    static_assert(IsRelocatableV<T>, "Array elements are moved as raw memory: use a relocatable type");

public:
    Array() = default;
    explicit Array(const A& allocator) : m_Alloc(allocator) {}

    // The copy takes the other array's allocator along.
    Array(const Array& other) : m_Alloc(other.m_Alloc)
    {
        if (other.m_iCount == 0)
            return;
        m_pData = static_cast<T*>(m_Alloc.ReAlloc(nullptr, Bytes(other.m_iCount)));
        if (!m_pData)
            return;
        for (uint i = 0; i < other.m_iCount; ++i)
            new (&m_pData[i]) T(other.m_pData[i]);
        m_iCapacity = m_iCount = other.m_iCount;
    }

    ~Array()
    {
        detail::DestroySlots(m_pData, 0, m_iCapacity);
        m_Alloc.Free(m_pData);
    }

    // Reserves the source's count, then appends element by element over the
    // old contents: never grows further and never shrinks. Each array keeps
    // its own allocator.
    Array& operator=(const Array& other)
    {
        if (this == &other)
            return *this;
        if (m_iCapacity < other.m_iCount)
            SetCapacity(other.m_iCount);
        m_iCount = 0;
        for (uint i = 0; i < other.m_iCount; ++i)
            Insert(other.m_pData[i]);
        return *this;
    }

    // Appends a copy of item; answers its index, or -1 when the block could
    // not grow.
    int Insert(const T& item)
    {
        if (m_iCount == m_iCapacity) {
            // The block may move: an item that lives in it is copied aside
            // first.
            if (Contains(&item)) {
                T aside(item);
                return Grow() ? Store(aside) : -1;
            }
            if (!Grow())
                return -1;
        }
        return Store(item);
    }

    // Appends one element left as the slot holds it (raw memory for plain
    // types) for the caller to fill in place; null when the block could not
    // grow.
    T* Append()
    {
        if (m_iCount == m_iCapacity && !Grow())
            return nullptr;
        return &m_pData[m_iCount++];
    }

    T RemoveAt(uint i)
    {
        QLR_DEBUG_ASSERT(i < m_iCount);
        T item(m_pData[i]);
        if constexpr (detail::kConstructSlots<T>)
            m_pData[i].~T();
        detail::MoveSlots(m_pData + i, m_pData + i + 1, m_iCount - i - 1);
        --m_iCount;
        detail::ResetRawSlot(m_pData + m_iCount);
        return item;
    }

    T RemoveAtSwap(uint i)
    {
        QLR_DEBUG_ASSERT(i < m_iCount);
        T item(m_pData[i]);
        if constexpr (detail::kConstructSlots<T>)
            m_pData[i].~T();
        --m_iCount;
        if (i != m_iCount)
            detail::MoveSlots(m_pData + i, m_pData + m_iCount, 1);
        detail::ResetRawSlot(m_pData + m_iCount);
        return item;
    }

    // Reallocates to exactly n elements; the caller never goes below the
    // count. False when the block could not be resized (it is kept).
    bool SetCapacity(uint n)
    {
        if (n == m_iCapacity)
            return true;
        if (n < m_iCapacity)
            detail::DestroySlots(m_pData, n, m_iCapacity);
        if (n == 0) {
            m_Alloc.Free(m_pData);
            m_pData = nullptr;
            m_iCapacity = 0;
            return true;
        }
        T* block = static_cast<T*>(m_Alloc.ReAlloc(m_pData, Bytes(n)));
        if (!block) {
            if (n < m_iCapacity) // the tail was destroyed above: rebuild it
                detail::ConstructSlots(m_pData, n, m_iCapacity);
            return false;
        }
        detail::ConstructSlots(block, m_iCapacity, n);
        m_pData = block;
        m_iCapacity = n;
        return true;
    }

    void Clear() { m_iCount = 0; }
    // Exchanges the blocks, capacities and counts of the two arrays, and
    // their allocators with them.
    void Swap(Array& other)
    {
        const A allocator = m_Alloc;
        m_Alloc = other.m_Alloc;
        other.m_Alloc = allocator;
        T* data = m_pData;
        m_pData = other.m_pData;
        other.m_pData = data;
        const uint capacity = m_iCapacity, count = m_iCount;
        m_iCapacity = other.m_iCapacity;
        m_iCount = other.m_iCount;
        other.m_iCapacity = capacity;
        other.m_iCount = count;
    }
    uint Count() const { return m_iCount; }
    uint Capacity() const { return m_iCapacity; }
    const A& GetAllocator() const { return m_Alloc; }
    // Takes another allocator; only while the array holds no block.
    void SetAllocator(const A& allocator)
    {
        QLR_DEBUG_ASSERT(m_pData == nullptr);
        if (!m_pData)
            m_Alloc = allocator;
    }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }

    T& operator[](uint i) { return detail::At(m_pData, i, m_iCount); }
    const T& operator[](uint i) const { return detail::At<const T>(m_pData, i, m_iCount); }

    int Find(const T& item) const
    {
        for (uint i = 0; i < m_iCount; ++i) {
            if (m_pData[i] == item)
                return static_cast<int>(i);
        }
        return -1;
    }

    T* begin() { return m_pData; }
    T* end() { return m_pData + m_iCount; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_iCount; }

protected:
    static uint Bytes(uint n) { return static_cast<uint>(sizeof(T)) * n; }

    bool Contains(const T* p) const
    {
        // Compared as integers: the item may belong to an unrelated object.
        auto a = reinterpret_cast<std::uintptr_t>(p);
        auto lo = reinterpret_cast<std::uintptr_t>(m_pData);
        return m_pData && a >= lo && a < lo + sizeof(T) * m_iCapacity;
    }

    bool Grow() { return SetCapacity(2 * m_iCapacity + 1); }

    int Store(const T& item)
    {
        m_pData[m_iCount] = item;
        return static_cast<int>(m_iCount++);
    }

    T* m_pData = nullptr;
    uint m_iCapacity = 0;
    uint m_iCount = 0;
    // Takes no room when the allocator has no state.
    [[no_unique_address]] A m_Alloc{};
};

// The sorted array: elements ascend under T's less-than and no two are equal.
// Searched by halving.
template <class T, class A = DefaultAllocator> class Set : public Array<T, A> {
    using Base = Array<T, A>;

public:
    Set() = default;
    Set(const Set&) = default;
    Set& operator=(const Set&) = default;

    // False, with nothing changed, when an equal element is present.
    bool Insert(const T& item)
    {
        uint at = 0;
        if (Search(item, at) >= 0)
            return false;
        if (this->m_iCount == this->m_iCapacity) {
            if (this->Contains(&item)) {
                T aside(item);
                return this->Grow() && Place(aside, at);
            }
            if (!this->Grow())
                return false;
        }
        return Place(item, at);
    }

    bool Remove(const T& item)
    {
        uint at;
        int i = Search(item, at);
        if (i < 0)
            return false;
        Base::RemoveAt(static_cast<uint>(i));
        return true;
    }

    int Find(const T& item) const
    {
        uint at;
        return Search(item, at);
    }

private:
    // Binary search: the index of the equal element, or -1 with `at` set to
    // the place where the item belongs.
    int Search(const T& item, uint& at) const
    {
        int lo = 0;
        int hi = static_cast<int>(this->m_iCount) - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            const T& e = this->m_pData[mid];
            if (item < e)
                hi = mid - 1;
            else if (item == e)
                return mid;
            else
                lo = mid + 1;
        }
        at = static_cast<uint>(lo);
        return -1;
    }

    bool Place(const T& item, uint at)
    {
        T* data = this->m_pData;
        if constexpr (detail::kConstructSlots<T>)
            data[this->m_iCount].~T(); // a default value, about to be overwritten
        detail::MoveSlots(data + at + 1, data + at, this->m_iCount - at);
        detail::ResetRawSlot(data + at);
        data[at] = item;
        ++this->m_iCount;
        return true;
    }

    // Swapping would break the order.
    using Base::RemoveAtSwap;
};

// A fixed-capacity array held inside the object; never grows.
template <class T, uint N> class SArray {
public:
    SArray() : m_iCount(0) {}

    // The caller keeps the count below N.
    uint Add(const T& item)
    {
        QLR_DEBUG_ASSERT(m_iCount < N);
        m_Items[m_iCount] = item;
        return m_iCount++;
    }

    T RemoveAtSwap(uint i)
    {
        QLR_DEBUG_ASSERT(i < m_iCount);
        T item(m_Items[i]);
        --m_iCount;
        if (i != m_iCount)
            m_Items[i] = m_Items[m_iCount];
        return item;
    }

    void Clear() { m_iCount = 0; }
    uint Count() const { return m_iCount; }
    static constexpr uint Capacity() { return N; }
    T& operator[](uint i) { return detail::At(m_Items, i, m_iCount); }
    const T& operator[](uint i) const { return detail::At<const T>(m_Items, i, m_iCount); }

private:
    uint m_iCount;
    T m_Items[N];
};

// An array whose capacity always equals its count: no spare slots, copies
// reallocate to exactly the source's count.
template <class T, class A = DefaultAllocator> class ExactArray {
    static_assert(IsRelocatableV<T>, "ExactArray elements are moved as raw memory: use a relocatable type");

public:
    ExactArray() = default;
    ExactArray(const ExactArray& other) { *this = other; }
    ~ExactArray() { SetCount(0); }

    ExactArray& operator=(const ExactArray& other)
    {
        if (this == &other)
            return *this;
        SetCount(0);
        if (other.m_iCount && SetCount(other.m_iCount)) {
            for (uint i = 0; i < m_iCount; ++i)
                m_pData[i] = other.m_pData[i];
        }
        return *this;
    }

    // Resizes to exactly n elements, keeping the first ones; new elements
    // hold default values. False when the block could not be resized.
    bool SetCount(uint n)
    {
        if (n == m_iCount)
            return true;
        if (n == 0) {
            detail::DestroySlots(m_pData, 0, m_iCount);
            A::Free(m_pData);
            m_pData = nullptr;
            m_iCount = 0;
            return true;
        }
        if (n < m_iCount)
            detail::DestroySlots(m_pData, n, m_iCount);
        T* block = static_cast<T*>(A::ReAlloc(m_pData, static_cast<uint>(sizeof(T)) * n));
        if (!block) {
            if (n < m_iCount)
                detail::ConstructSlots(m_pData, n, m_iCount);
            return false;
        }
        for (uint i = m_iCount; i < n; ++i)
            detail::ResetRawSlot(block + i);
        m_pData = block;
        m_iCount = n;
        return true;
    }

    uint Count() const { return m_iCount; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }
    T& operator[](uint i) { return detail::At(m_pData, i, m_iCount); }
    const T& operator[](uint i) const { return detail::At<const T>(m_pData, i, m_iCount); }

private:
    T* m_pData = nullptr;
    uint m_iCount = 0;
};

// The links an element of an intrusive List carries.
template <class T> struct ListNode {
    T* m_pPrev = nullptr;
    T* m_pNext = nullptr;

    T* GetPrev() const { return m_pPrev; }
    T* GetNext() const { return m_pNext; }
};

// An intrusive doubly linked list: T derives from ListNode<T>, so the list
// allocates nothing per element and never owns its elements.
template <class T> class List {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    QLR_MEMORY_OPERATORS

    void Append(T* item)
    {
        Node(item)->m_pPrev = m_pLast;
        Node(item)->m_pNext = nullptr;
        if (m_pLast)
            Node(m_pLast)->m_pNext = item;
        else
            m_pFirst = item;
        m_pLast = item;
        ++m_iCount;
    }

    // Unlinks an element of this list.
    void Remove(T* item)
    {
        ListNode<T>* node = Node(item);
        if (node->m_pPrev)
            Node(node->m_pPrev)->m_pNext = node->m_pNext;
        else
            m_pFirst = node->m_pNext;
        if (node->m_pNext)
            Node(node->m_pNext)->m_pPrev = node->m_pPrev;
        else
            m_pLast = node->m_pPrev;
        node->m_pPrev = node->m_pNext = nullptr;
        --m_iCount;
    }

    uint Count() const { return m_iCount; }
    T* GetFirst() const { return m_pFirst; }
    T* GetLast() const { return m_pLast; }

private:
    static ListNode<T>* Node(T* item) { return static_cast<ListNode<T>*>(item); }

    uint m_iCount = 0;
    T* m_pFirst = nullptr;
    T* m_pLast = nullptr;
};

} // namespace qlr
