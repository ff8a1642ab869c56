// The carrier content the data root ships for each side: the carrier, four
// Roridu, four Rizir (content rows of type 1, in table order).
#pragma once

#include <vector>

#include "ZeveDed/Strategy/VHPlayer.h"

inline std::vector<VHPlayer::ContentRow> ShippedCarrierRows()
{
    std::vector<VHPlayer::ContentRow> rows{{1, 3211}};
    for (int i = 0; i < 4; ++i)
        rows.push_back({1, 3213});
    for (int i = 0; i < 4; ++i)
        rows.push_back({1, 3212});
    return rows;
}
