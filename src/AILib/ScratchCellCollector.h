// The cell collector the scratch-list pool keeps for the AI's queries of
// the object index: a collector the pool owns and destroys as itself.
#pragma once

#include "AILib/CellCollector.h"

class ScratchCellCollector final : public CellCollector {
};
