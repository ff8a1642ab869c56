// Most statement forms in one program: main leaves 754 in check, and a
// thread that adds one once waiting is set.
class Shape
{
    int sides;
    float size;
    void Shape(int n) { sides = n;
    }
    float Area()
    {
        return size * size;
    }
}

class Square extends Shape
{
    void Grow(float by)
    {
        size += by;
    }
}

int check;
int table[8] = {1, 2, 3, 4, 5, 6, 7, 8};
vector at = "1 2 3";
string text;
int waiting;

int Sum(local int n)
{
    if (n <= 0)
        return 0;
    return n + Sum(n - 1);
}

void Later()
{
    Wait(waiting);
    check++;
}

void main()
{
    int i;
    int total = 0;
    for (i = 0; i < 8; i++)
    {
        if (table[i] & 1)
            continue;
        total += table[i];
    }
    Square s = new Square(4);
    s.Grow(1.5);
    float area = s.Area();
    switch (s.sides)
    {
    case 3: total = 0; break;
    case 4: total = total + Sum(10);
    default: total = total * 10;
    }
    text = "a" + "b";
    if (text == "ab" && area > 2 || total < 0)
        total = total + 4;
    vector v = at * 2.0;
    while (v[0] < 10)
        v = v + at;
    clamp total < 0, 10000 >;
    delete s;
    check = total + (int)v[0] - 10;
    thread Later();
}
