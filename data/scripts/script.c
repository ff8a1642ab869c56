// The game's main script: the entity classes its worlds create, the start
// function "main" (0 lets the start go on), and the functions the program
// calls at start and every frame.
float materialTime;
int guiReady;
// A position written here moves the camera entity there once.
vector setpos;

#include "scripts/entity.h"
// The game object and the entity classes the program binds.
#include "scripts/gameclasses.h"

// The console's network commands: a message or a kick request for the
// player of that name.
proto void net_msg(string name, string text);
proto void net_kill(string name, string text);

class Crate extends _entity
{
    int weight;
}

// The test world's hall: the state machines placed under it in the world
// file wait, disabled, until it enables them as the world loads.
class TestHall extends ScriptedEntity
{
    void OnLoad(GameEntity world)
    {
        EnableSubsidiaries();
    }
}

// The program declares the achievements' native class; its body here lets
// the game's achievements extend it.
class VHAchievements
{
}

class Achievements extends VHAchievements
{
    int earned;
}

Achievements achievements;

int main(string commandLine)
{
    return 0;
}

void InitGUI()
{
    guiReady = 1;
}

Achievements InitAchievements()
{
    achievements = new Achievements;
    return achievements;
}

void UpdateMaterialVariables(float timeSlice)
{
    materialTime = materialTime + timeSlice;
}
