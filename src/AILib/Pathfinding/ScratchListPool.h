// Scratch lists that code on several threads at once borrows instead of
// allocating (the threat sums of the path search, the AI's cell and object
// queries). Each borrowing call site owns a key, drawn once from NewKey
// (a function-local static), and always borrows the same kind of object
// under it: ScratchBorrow<T> borrows and gives back around a scope.
//
// The pool is guarded by one lock; a record is claimed and released by an
// atomic exchange of its in-use word, so one borrower uses it at a time.
// The process's pool registers with the memory manager, whose flushes
// destroy the records nobody is using.
#pragma once

#include <vector>

#include "AILib/Pathfinding/ScratchRecord.h"
#include "common/qlr_refcount.h"
#include "core/qlr_thread.h"

class ScratchListPool : public qlr::FlushableObject {
public:
    // Registers with the memory manager's flushes; the destructor purges
    // and unregisters.
    ScratchListPool();
    ~ScratchListPool() override;
    ScratchListPool(const ScratchListPool&) = delete;
    ScratchListPool& operator=(const ScratchListPool&) = delete;

    // The process's pool.
    static ScratchListPool& Get();
    // A key for a new call site (process-wide, never 0).
    static int NewKey();

    // A free record of the key, claimed; a new one (with an empty object)
    // when all of them are in use.
    template <class T> ScratchRecord* Borrow(int key) { return BorrowKind(key, &MakeObject<T>, &DestroyObject<T>); }
    void Release(ScratchRecord* record);
    // Destroys every record nobody is using; records in use stay.
    void Purge(unsigned level);
    void Flush(unsigned level) override { Purge(level); }

    size_t GetRecordCount() const;

private:
    using Make = void* (*)();
    template <class T> static void* MakeObject() { return new T(); }
    template <class T> static void DestroyObject(void* object) { delete static_cast<T*>(object); }
    ScratchRecord* BorrowKind(int key, Make make, ScratchRecord::Destroy destroy);

    qlr::CMutex m_lock;
    std::vector<ScratchRecord*> m_records;
};
