#include "AILib/BorrowCollector.h"

#include "AILib/ScratchCellCollector.h"

ScratchRecord* BorrowCollector(int key, ScratchListPool& pool)
{
    return pool.Borrow<ScratchCellCollector>(key);
}
