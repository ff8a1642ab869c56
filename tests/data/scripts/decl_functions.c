// Prototypes bound by the host, native prototypes, an owned string result,
// a function declared ahead and defined later, parameter defaults.
proto int GetTime(int scale, float bias = 0.5);
proto native void Print(string text);
proto owned string Name(int id);

void Tick();

int Sum(int a, int b = 3, string tag = "x", vector at = "0 0 1") { }

int Wide(int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8, int p9, int p10, int p11, int p12, int p13, int p14, int p15, int p16) { }

void Tick()
{
    const int STEP = 2;
    int counter;
    {
        float nested;
    }
}
