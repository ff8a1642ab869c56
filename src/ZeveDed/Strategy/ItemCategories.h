// What the economy reads of an item's rows: the category flags its Sort row
// gives (bits 0x02..0x10 the top categories, the higher bits their
// sub-categories; fuel carries both 0x80 and 0x10), the entry kind its
// Category row gives, and the Item row of an identifier.
#pragma once

#include <cstdint>

struct CItemTemplate;

class ItemCategories {
public:
    static constexpr std::uint32_t FuelFlags = 0x90;

    // The flags of an ItemSort identifier; 0 for any the table lacks.
    static std::uint32_t FlagsOfSort(int sort);
    // The flags of an item's Sort row; 0 without an item or Sort row.
    static std::uint32_t FlagsOf(const CItemTemplate* item);
    // The entry kind of an item's Category row: 2 gives 1, 3 gives 2,
    // 4 gives 3, anything else 0.
    static int EntryKindOf(const CItemTemplate* item);
    static bool IsFuel(std::uint32_t flags) { return (flags & FuelFlags) == FuelFlags; }
    // The Item row of the process's store with that identifier; null when
    // no row has it (or there is no store).
    static const CItemTemplate* FindItem(int item);
};
