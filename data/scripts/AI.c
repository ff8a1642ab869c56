// The AI's scripts: the set-up only counts its start.
#include "scripts/ainatives.h"

int aiStarts;

void AIStart()
{
    aiStarts = aiStarts + 1;
}
