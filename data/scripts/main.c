// The script of the headless start: "Start" runs once after loading and
// prints the twentieth Fibonacci number; "Frame" runs every engine frame and
// counts them.
proto void Print(string text);
proto string itoa(int i);

int frames;

int fib(local int n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

void Start()
{
    string line = "fib(20) = " + itoa(fib(20));
    Print(line);
}

void Frame()
{
    frames++;
}
