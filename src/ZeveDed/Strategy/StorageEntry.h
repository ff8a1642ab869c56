// One item's place in a storage: its Item row, the category flags and entry
// kind worked out from it, the largest count the storage accepts (-1
// unlimited) and the count held.
#pragma once

#include <cstdint>

struct CItemTemplate;

struct StorageEntry {
    static constexpr int Unlimited = -1;

    const CItemTemplate* item = nullptr;
    std::uint32_t flags = 0;
    int entryKind = 0;
    int limit = 99;
    int count = 0;

    // Adds up to the limit unless told to ignore it; answers what did not
    // fit.
    int Add(int amount, bool ignoreLimit);
    // Takes at most the count; answers the shortfall.
    int Remove(int amount);
};
