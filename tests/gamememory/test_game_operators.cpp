// The game's global allocation operators: plain, array, sized, aligned and
// nothrow forms all give usable blocks (never null), the engine's memory
// manager and the game free each other's blocks, and null is ignored.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "common/qlr_memory.h"

namespace {

bool Aligned(const void* block, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

} // namespace

TEST(GameOperators, PlainArrayAndNothrowFormsComeFromTheEngineManager)
{
    struct Form {
        const char* name;
        void* (*make)(std::size_t);
    } forms[] = {
        {"new", [](std::size_t n) { return ::operator new(n); }},
        {"new[]", [](std::size_t n) { return ::operator new[](n); }},
        {"new nothrow", [](std::size_t n) { return ::operator new(n, std::nothrow); }},
        {"new[] nothrow", [](std::size_t n) { return ::operator new[](n, std::nothrow); }},
    };
    for (const Form& form : forms) {
        for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(100), std::size_t(1) << 20}) {
            void* block = form.make(size);
            ASSERT_NE(block, nullptr) << form.name << " " << size;
            EXPECT_GE(qlr::MemoryManager::GetSize(block), size) << form.name;
            std::memset(block, 0x5A, size);
            // The engine frees what the game made.
            qlr::MemoryManager::Free(block);
        }
    }
    // Two empty requests are two blocks: both are held until each is freed.
    const int held = qlr::MemoryManager::GetTotalAllocations();
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_EQ(qlr::MemoryManager::GetTotalAllocations(), held + 2);
    ::operator delete(a);
    EXPECT_EQ(qlr::MemoryManager::GetTotalAllocations(), held + 1);
    ::operator delete(b, std::size_t(0));
    EXPECT_EQ(qlr::MemoryManager::GetTotalAllocations(), held);
}

TEST(GameOperators, EveryDeleteFormFreesEngineBlocksAndIgnoresNull)
{
    using Delete = void (*)(void*);
    const Delete deletes[] = {
        [](void* p) { ::operator delete(p); },
        [](void* p) { ::operator delete[](p); },
        [](void* p) { ::operator delete(p, std::size_t(24)); },
        [](void* p) { ::operator delete[](p, std::size_t(24)); },
        [](void* p) { ::operator delete(p, std::nothrow); },
        [](void* p) { ::operator delete[](p, std::nothrow); },
    };
    for (Delete release : deletes) {
        release(nullptr);
        void* block = qlr::MemoryManager::Alloc(24, "test", 1);
        ASSERT_NE(block, nullptr);
        release(block);
    }
}

TEST(GameOperators, OverAlignedObjectsKeepTheirAlignment)
{
    for (std::size_t alignment : {std::size_t(1), std::size_t(32), std::size_t(64), std::size_t(4096)}) {
        const std::align_val_t align{alignment};
        void* one = ::operator new(40, align);
        void* many = ::operator new[](0, align);
        void* sized = ::operator new(100, align);
        ASSERT_TRUE(one && many && sized);
        EXPECT_TRUE(Aligned(one, alignment) && Aligned(many, alignment) && Aligned(sized, alignment)) << alignment;
        std::memset(one, 1, 40);
        std::memset(sized, 1, 100);
        ::operator delete(one, align);
        ::operator delete[](many, align);
        ::operator delete(sized, std::size_t(100), align);
        ::operator delete(nullptr, align);
    }
    struct alignas(128) Wide {
        char bytes[200];
    };
    auto* wide = new Wide[3];
    EXPECT_TRUE(Aligned(wide, 128));
    EXPECT_TRUE(Aligned(&wide[1], 128));
    delete[] wide;
}

TEST(GameOperatorsDeathTest, ARequestPastTheManagersSizesIsFatal)
{
    // The manager's sizes are 32-bit: a larger request must not become a
    // small block.
    const std::size_t huge = (std::size_t(1) << 32) + 16;
    EXPECT_DEATH(::operator delete(::operator new(huge)), "");
    EXPECT_DEATH(::operator delete(::operator new(huge, std::nothrow)), "");
}
