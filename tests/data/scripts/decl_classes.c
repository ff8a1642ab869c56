// A class declared ahead, a base class with members and methods, a derived
// class that overrides, a constructor and a destructor, a method body given
// outside its class, and a type alias.
class Carrier;
Carrier flagship;

class Unit
{
    int health;
    float speed;
    const int MAX = 100;
    void Move(vector to, float time = 1.5);
    int Damage(int amount) { }
    void ~Unit() { }
}

class Carrier extends Unit
{
    const int BAYS = 4;
    int bays[BAYS];
    int health;
    void Launch(int count = BAYS, int limit = MAX) { }
    int Damage(int amount) { }
    void Carrier(int crew) { }
    void ~Carrier() { }
};

void Unit::Move(vector to, float time)
{
    cache 5000
}

typedef float real;
real draft;
