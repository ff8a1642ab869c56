// What the game's process-wide tables give back when the memory manager
// asks them to flush. The entries always stay: a table in use keeps every
// entry it holds whatever the flush's level, and gives back only the
// storage it does not use.
#pragma once

#include <vector>

// An empty array lets go of all of its storage; any other shrinks to its
// element count. An array without spare room is left alone: one that is
// growing asks for memory only when full, so a flush that this request
// sets off does not move the array under its own insertion.
template <class Entry> void ReleaseSpareTableStorage(std::vector<Entry>& table)
{
    if (table.empty())
        std::vector<Entry>().swap(table);
    else if (table.capacity() > table.size())
        table.shrink_to_fit();
}
