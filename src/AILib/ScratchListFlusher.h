// Gives the memory of an AI operation's scratch list (an engine Array or
// Set kept across calls) back when the memory manager flushes. The flusher
// registers with the manager while it lives: the operations that keep a
// list for the whole run make one beside it on first use; those that only
// need it while they run make one on their stack.
//
// A flush at level 100, or at any level when the list holds nothing but
// still has storage, frees the storage (count and capacity 0: a scratch
// list holds nothing its next use needs). Otherwise an array at level 0 is
// shrunk to its count only when its spare slots take more than 256 bytes;
// an array at any other level, and a set at every level, is shrunk to its
// count whenever it has spare slots. Flushes come on the main thread only,
// where the list's users run too.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"

template <class List> class ScratchListFlusher : public qlr::FlushableObject {
public:
    static constexpr qlr::uint kFreeAll = 100;
    static constexpr qlr::uint kSpareBytesKept = 256;

    explicit ScratchListFlusher(List& list) : m_list(list) { qlr::MemoryManager::RegisterFlushableObject(this); }
    ~ScratchListFlusher() override { qlr::MemoryManager::UnregisterFlushableObject(this); }
    ScratchListFlusher(const ScratchListFlusher&) = delete;
    ScratchListFlusher& operator=(const ScratchListFlusher&) = delete;

    void Flush(qlr::uint level) override { FlushList(m_list, level); }

    template <class T, class A> static void FlushList(qlr::Array<T, A>& list, qlr::uint level)
    {
        if (FreesAll(list, level))
            return;
        const qlr::uint spare = list.Capacity() - list.Count();
        if (level == 0 && spare * static_cast<qlr::uint>(sizeof(T)) <= kSpareBytesKept)
            return;
        if (spare > 0)
            list.SetCapacity(list.Count());
    }
    template <class T, class A> static void FlushList(qlr::Set<T, A>& list, qlr::uint level)
    {
        if (FreesAll(list, level))
            return;
        if (list.Capacity() > list.Count())
            list.SetCapacity(list.Count());
    }

private:
    template <class T, class A> static bool FreesAll(qlr::Array<T, A>& list, qlr::uint level)
    {
        if (level != kFreeAll && !(list.Count() == 0 && list.Capacity() > 0))
            return false;
        list.Clear();
        list.SetCapacity(0);
        return true;
    }

    List& m_list;
};
