// The game's script module: the game object the program asks for with
// CreateGame (its class CGame is the main script's), started when its world
// is loaded and updated every frame.
class VHGame extends CGame
{
    int started;
    int updates;
    int torpedo;
    float gameTime;

    void OnStart(int campaign)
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

// The UI manager offers every widget event to this handler first.
proto native int SetUIEventHandler(ScriptedWidgetEventHandler handler);

// The program declares the campaign's native class; its body here lets the
// game's campaign extend it.
class VHCampaign
{
}

// The campaign object of a new game.
class Campaign extends VHCampaign
{
    int first;
}

Campaign InitCampaign(int first)
{
    Campaign campaign = new Campaign;
    campaign.first = first;
    return campaign;
}

// The multiplayer lobby fills its lists through natives not built yet.
int lobbyOpened;

void InitMultiPlayerLobby()
{
    lobbyOpened = lobbyOpened + 1;
}

CGame CreateGame()
{
    theGame = new VHGame;
    return theGame;
}
