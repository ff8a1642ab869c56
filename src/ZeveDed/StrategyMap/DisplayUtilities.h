// Small display routines of the strategic map, the HUD and the management
// screens: how many segments a curve is drawn with, the icon of a unit's
// item, and the index of a unit kind in the display's tables.
#pragma once

#include <cstdint>

struct CItemTemplate;

namespace strategymap {

// length / segmentLength rounded to the nearest whole number (halves to
// even), kept within 1..360; 1 where the quotient is not a number.
std::uint32_t SegmentCount(float length, float segmentLength);

// The EntitySort rows of the units' items.
constexpr std::int32_t EntitySortCarrier = 5210;
constexpr std::int32_t EntitySortRizir = 5211;
constexpr std::int32_t EntitySortRoridu = 5212;

// The icon image of the item by its EntitySort row: the carrier, the Rizir
// or the Roridu; "" for any other item or none.
const char* UnitIconName(const CItemTemplate* item);

// Unit kind 3 (Rizir) is 1, kind 4 (Roridu) 2, any other 0.
int UnitKindIndex(int unitKind);

} // namespace strategymap
