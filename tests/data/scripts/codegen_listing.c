int x;
int table[8];
int other[];
vector v;
vector w;
float d;

void Steps()
{
    x = x + 1;
    x = 1 + x;
    x = x - 1;
}

void Element()
{
    x = table[3];
    table[x] = 7;
}

void Share()
{
    other = table;
}

void Scale()
{
    v = v * 0.5 + w;
    d = v * w;
}

int Twice(int a)
{
    return a * 2;
}

void Calls()
{
    x = x * 3 + Twice(x + 1);
}

void Pick(int k)
{
    switch (k)
    {
    case 1: x = 10; break;
    case 2: x = 20;
    default: x = 30;
    }
}

void Sum()
{
    int i;
    for (i = 0; i < 4; i++)
        x += i;
}
