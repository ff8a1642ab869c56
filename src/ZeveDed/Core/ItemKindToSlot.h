// The slot of an item kind code in the tables by item slot (the AI set-up,
// the impacts and the strategic data): 0 for a code that has none.
#pragma once

int ItemKindToSlot(int kind);
