// Modifiers set variable and function flags; keywords are keywords only as
// the first token of a statement; ";" at a statement's end is optional.
protected static reference int guarded, count[2], start = 3
owned out inout string text;
int typedef, proto, cache, Wait;

volatile private event static void Hook(out int a, inout float b, reference string c) { }

void Body()
{
    local int depth
    int goto;
    const int ONE = 1, TWO = 2;
}
