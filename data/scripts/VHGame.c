// The game's script module: the game object the program asks for with
// CreateGame (its class CGame is the main script's), started when its world
// is loaded and updated every frame.
class VHGame extends CGame
{
    int started;
    int updates;
    int torpedo;
    float gameTime;

    void OnStart()
    {
        started = started + 1;
        // Template names are script constants holding their IDs.
        torpedo = ITEM_TORPEDO;
    }
    void OnUpdate(float timeSlice)
    {
        updates = updates + 1;
        gameTime = gameTime + timeSlice;
    }
}

VHGame theGame;

CGame CreateGame()
{
    theGame = new VHGame;
    return theGame;
}
