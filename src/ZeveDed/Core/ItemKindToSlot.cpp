#include "ZeveDed/Core/ItemKindToSlot.h"

int ItemKindToSlot(int kind)
{
    switch (kind) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 6;
    case 7: return 8;
    case 8: return 9;
    case 9: return 5;
    case 10: return 11;
    case 11: return 10;
    case 12: return 7;
    case 13: return 12;
    case 14: return 13;
    case 15: return 14;
    case 3616: return 15;
    case 11917: return 16;
    case 11918: return 17;
    default: return 0;
    }
}
