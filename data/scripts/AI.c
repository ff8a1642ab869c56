// The AI's scripts: the set-up only counts its start.
int aiStarts;

void AIStart()
{
    aiStarts = aiStarts + 1;
}
