// The programs the interpreter is measured on, and the instruction pairs
// it runs together: compares and their branches, counted loops, operations
// with a constant operand, a multiply before an add, calls with pushed
// locals and saved registers, natives, threads, new and delete.
proto native int add1(int x);
proto int add1a(int x);
proto native string itoa(int i);
proto native int length(string s);

class Base
{
    void Step() { }
}

class Derived extends Base
{
    int count;
    void Step()
    {
        count++;
    }
}

class Probe
{
    int n;
    void Pool()
    {
        cache 1024
    }
}

const float FACTOR = 1.000001;
int sum;
float real;
int result;
Base object;
Probe probe;
int made;
vector v;
vector w = "0.5 0.25 0.125";
float d;
float total;
int a[1000];
int itotal;
string text;
int ticks;

int fib(local int n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

void ints()
{
    int i;
    int s = 0;
    for (i = 0; i < 10000000; i++)
        s += i % 7;
    sum = s;
}

void floats()
{
    int i;
    float f = 0;
    for (i = 0; i < 10000000; i++)
        f = f * FACTOR + 0.5;
    real = f;
}

void countdown()
{
    int i = 100;
    while (i > 0)
        i--;
    for (i = 0; i <= 20; i += 2)
        sum = sum - i * 3 + 1;
    for (i = 10; i >= 0; i--)
        sum = sum / 2 + i / 3 - i % 4;
}

void methods()
{
    int i;
    object = new Derived;
    for (i = 0; i < 1000000; i++)
        object.Step();
    Derived dd = object;
    sum = dd.count;
}

void natives()
{
    int i;
    int s = 0;
    for (i = 0; i < 10000000; i++)
    {
        s = add1(s);
        s = add1a(s);
    }
    sum = s;
}

void bump(int k)
{
    sum += k;
}

void worker()
{
    for (;;)
    {
        ticks++;
        Sleep(0);
    }
}

void objects()
{
    int i;
    made = 0;
    for (i = 0; i < 1000000; i++)
    {
        probe = new Probe;
        made = made + 1 - probe.n;
        delete probe;
    }
}

void vectors()
{
    int i;
    v = "1 2 3";
    total = 0;
    for (i = 0; i < 1000000; i++)
    {
        v = v * 0.5 + w;
        d = v * w;
        total = total + d;
    }
}

void arrays()
{
    int r;
    int i;
    itotal = 0;
    for (r = 0; r < 10000; r++)
    {
        for (i = 0; i < 1000; i++)
            a[i] = i + r & 15;
        for (i = 0; i < 1000; i++)
            itotal += a[i];
    }
}

void strings()
{
    int r;
    int i;
    itotal = 0;
    for (r = 0; r < 10000; r++)
    {
        text = "";
        for (i = 0; i < 250; i++)
            text = text + itoa(1000 + i);
        itotal = itotal + length(text);
    }
}

void append()
{
    int i;
    text = "";
    for (i = 0; i < 40000; i++)
        text = text + "xxxxxxxxxx";
}

void conditions()
{
    float f = 2.5;
    string s = "b";
    if (sum == 3 || sum != 4 && real < 2.0)
        sum = 1;
    if (f >= 1.0 && s == "b" && v == w)
        sum = 2;
    if (sum & 4)
        sum = 3;
    thread worker();
    clamp sum < 0, 10 >;
}
