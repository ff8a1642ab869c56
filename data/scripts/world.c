// The entities of the headless world. The root entity class gives every
// event its method in the order of the event bits (bit 0 touch ... bit 9
// world process); a class overrides the ones it handles. "World" becomes
// the world entity and counts the frames its world draws.
int processed;
int destroyed;

class _entity
{
    string _name;
    int EOnTouch(_entity other, int extra) { return 0;
    }
    int EOnBit1(_entity other, int extra) { return 0;
    }
    int EOnBit2(_entity other, int extra) { return 0;
    }
    int EOnInit(_entity other, int extra) { return 0;
    }
    int EOnExtra(_entity other, int extra) { return 0;
    }
    int EOnNotVisible(_entity other, int extra) { return 0;
    }
    int EOnFrame(_entity other, int extra) { return 0;
    }
    int EOnVisible(_entity other, int extra) { return 0;
    }
    int EOnPostFrame(_entity other, int extra) { return 0;
    }
    int EOnWorldProcess(_entity other, int extra) { return 0;
    }
}

class World extends _entity
{
    int EOnWorldProcess(_entity other, int frame)
    {
        processed = processed + 1;
        return 0;
    }
}

class Crate extends _entity
{
    int weight;
    void ~Crate()
    {
        destroyed = destroyed + 1;
    }
}

// A beacon of the harbour world: its world file gives it a member and the
// body of Blink.
class Beacon extends _entity
{
    int period;
    void Blink()
    {
    }
}

Crate first;

// The world entity and three crates; the world asks the world entity for
// its world-process events itself.
void CreateEntities()
{
    World w = new World;
    first = new Crate;
    Crate second = new Crate;
    Crate third = new Crate;
    second.weight = 2;
    third.weight = 3;
}

void DeleteOne()
{
    delete first;
}
