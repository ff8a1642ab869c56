// The object index's cell collectors that the AI's queries borrow from the
// scratch-list pool (on the main thread and the navigation worker alike):
// the first free collector of the call site's key, claimed, else a new
// one (a ScratchCellCollector). The borrower gives it back through the
// pool's Release.
#pragma once

#include "AILib/Pathfinding/ScratchListPool.h"

ScratchRecord* BorrowCollector(int key, ScratchListPool& pool = ScratchListPool::Get());
