// The entities of the headless world, on the game's root entity class
// (scripts/entity.h). "World" becomes the world entity and counts its
// world-process events; crates count their frame and tick events; a script
// thread sleeps and counts its wake-up.
int processed;
int destroyed;
int frames_seen;
int ticks;
int resumed;

#include "scripts/entity.h"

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
    int EOnFrame(_entity other, int extra)
    {
        frames_seen = frames_seen + 1;
        return 0;
    }
    int EOnTick(_entity other, int extra)
    {
        ticks = ticks + 1;
        return 0;
    }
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

// The quay world: boxes shown with a vertex-lit material, an occluder wall
// and an occlusion probe, placed by the headless program from their keys.
class Prop extends _entity
{
}

class Occluder extends _entity
{
}

class OcclusionProbe extends _entity
{
}

// The quay's lamp: the headless program shows the sprite its key names.
class Lamp extends _entity
{
}

// The shoal world's ground: the world reads its terrain from its keys.
class func_terrain extends _entity
{
}

// The sailor of the skinned-model scene: each frame it plays its
// animation slots with the frame's time slice; the hooks of its walk call
// OnStep with the hook's frame, and the walk's end comes as EV_ANIMEND.
int steps;
int step_frames;
int walk_ends;
int end_slot;

proto native void BumpFrame(_entity e, float t, int flags);

class Sailor extends _entity
{
    void OnStep(int frame)
    {
        steps = steps + 1;
        step_frames = step_frames + frame;
    }
    int EOnFrame(_entity other, int extra)
    {
        BumpFrame(this, ftime, 0);
        return 0;
    }
    int EOnAnimEnd(_entity other, int extra)
    {
        walk_ends = walk_ends + 1;
        end_slot = extra;
        return 0;
    }
}

Sailor sailor;

void CreateSailor()
{
    sailor = new Sailor;
}

// The quay's spray: each frame of the world's update steps its particle
// effect by the frame's time slice.
int spray_steps;

class Spray extends _entity
{
    int EOnFrame(_entity other, int extra)
    {
        BumpFrame(this, ftime, 0);
        spray_steps = spray_steps + 1;
        return 0;
    }
}

Spray spray;

void CreateSpray()
{
    spray = new Spray;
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

// Sleeps half a second of world time (the world's threads count hundredths).
void Sleeper()
{
    Sleep(50);
    resumed = resumed + 1;
}

void StartThreads()
{
    thread Sleeper();
}
