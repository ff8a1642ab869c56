#include "ZeveDed/Strategy/StorageEntry.h"

#include <algorithm>

int StorageEntry::Add(int amount, bool ignoreLimit)
{
    const int room = limit - count;
    if (!ignoreLimit && limit != Unlimited && amount > room) {
        // A count already above the limit (the barque fills the stockpile
        // beyond it) stays: nothing more fits.
        const int fits = std::max(room, 0);
        count += fits;
        return amount - fits;
    }
    count += amount;
    return 0;
}

int StorageEntry::Remove(int amount)
{
    const int taken = std::min(amount, count);
    count -= taken;
    return amount - taken;
}
