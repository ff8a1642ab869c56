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
    // The voyage's time warp: the first time the strategic map is shown on
    // an island the campaign engages the warp for a quarter of a second of
    // game time and stops it (leaving the map first stops it too); the log
    // tells how much faster the strategic clock ran under it than before.
    int islandLoaded;
    int voyage;
    float lastClock;
    float calmClock;
    float calmReal;
    float warpClock;
    float warpReal;
    void EndVoyage(string how)
    {
        voyage = 2;
        float before = calmClock / calmReal;
        float under = warpClock / warpReal;
        Print("Campaign: time warp " + how + " after " + ftoa(warpReal) + " s, the strategic clock ran " + ftoa(under / before) + " times as fast, factor " + ftoa(GetTimeWarp()) + ", warping " + itoa(IsTimeWarp()));
    }
    void StepVoyage(float timeSlice)
    {
        float now = GetCampaignTime();
        float step = now - lastClock;
        lastClock = now;
        if (islandLoaded == 0 || voyage == 2)
            return;
        if (voyage == 0) {
            if (updates > 1) {
                calmClock = calmClock + step;
                calmReal = calmReal + timeSlice;
            }
            if (IsMapShown() && calmReal > 0.0) {
                voyage = 1;
                TimeWarp(1);
                Print("Campaign: time warp engaged for a voyage, factor " + ftoa(GetTimeWarp()) + ", warping " + itoa(IsTimeWarp()));
            }
            return;
        }
        if (IsTimeWarp() == 0) {
            EndVoyage("stopped as the map closed");
            return;
        }
        warpClock = warpClock + step;
        warpReal = warpReal + timeSlice;
        if (warpReal >= 0.25) {
            TimeWarp(0);
            EndVoyage("stopped");
        }
    }
    void OnUpdate(float timeSlice)
    {
        updates = updates + 1;
        gameTime = gameTime + timeSlice;
        StepVoyage(timeSlice);
    }
    // The game's events are written to the log.
    void OnGameEvent(string name)
    {
        Print("Game event: " + name);
    }
}

VHGame theGame;

// The unit bodies the carrier takes from the stockpile (LoadAllCargo).
int bodyRoridu;
int bodyRizir;

// The UI manager offers every widget event to this handler first.
proto native int SetUIEventHandler(ScriptedWidgetEventHandler handler);

// The program declares the campaign's native class; its body here lets the
// game's campaign extend it.
class VHCampaign
{
}

// The campaign object of a new game: it makes the players of its game,
// takes the session into the island world requested at the start, and
// counts the worlds it sees loaded.
class Campaign extends VHCampaign
{
    int first;
    int worldsLoaded;
    int newGames;

    // The island defence's turrets: the heavy style from level 3 on, and
    // a trained crew.
    int OnIslandDefenseSpawn(int type, int level, out float skill)
    {
        skill = 0.75;
        if (level >= 3)
            return STYLE_DEFENSE_TURRET_HEAVY;
        return STYLE_DEFENSE_TURRET;
    }
    // The first world: the enemy's strategic AI with its advisors; six
    // Roridu bodies and two supply crates in our stockpile, the carrier
    // loaded from it, our barque sent with what is left, and a waypoint on
    // our carrier.
    void SupplyTheSides()
    {
        VHPlayer enemy = theGame.GetPlayer(2);
        if (enemy) {
            enemy.CreateStrategicAI(0);
            if (enemy.GetAI())
                Print("Campaign: the enemy has its AI side");
        }
        VHPlayer me = theGame.GetPlayer(1);
        if (!me)
            return;
        GameStorage stockpile = me.GetStockpileStorage();
        GameStorage hold = me.GetCarrierStorage();
        if (stockpile && hold) {
            stockpile.AddItem(1, ITEM_RORIDU, 6);
            stockpile.AddItem(1, ITEM_SUPPLY_CRATE, 2);
            me.LoadAllCargo();
            string held = itoa(hold.GetItemCount(ITEM_RORIDU));
            string left = itoa(stockpile.GetItemCount(ITEM_RORIDU));
            Print("Campaign: cargo loaded, " + held + " Roridu bodies on the carrier, " + left + " in the stockpile");
        }
        me.SpawnBarque();
        Print("Campaign: barque sent");
        _entity carrier = me.GetCarrier();
        if (carrier)
            me.SetNextWaypoint("#wp_carrier", carrier);
        // The first hint stays until the player has read it.
        int hint = theGame.ShowHint("#hint_first_world", -1, 0);
        Print("Campaign: hint " + itoa(hint) + " shown, any hint visible " + itoa(theGame.HintIsVisible(-1)));
        // The arrival, in the message log and on the map's console.
        theGame.AddMessage("#msg_first_world", 1, 2, "Archipelago", "", "", "");
    }
    int OnCreatePlayers()
    {
        bodyRoridu = ITEM_RORIDU;
        bodyRizir = ITEM_RIZIR;
        theGame.CreateNewPlayer("Me");
        theGame.CreateNewPlayer("Enemy");
        theGame.SetControlledPlayer(1);
        // Both sides start with resources and a supply crate to make, and
        // both steer their carriers by hand (the helm of the player's and
        // the AI's drive).
        for (int i = 1; i <= 2; i = i + 1) {
            theGame.GetPlayer(i).EnableCarrierManual(1);
            GameProduction work = theGame.GetPlayer(i).GetProduction();
            if (work) {
                work.EnableWork(1);
                work.Enable(ITEM_SUPPLY_CRATE);
                work.IncreaseResources(50);
                work.Start(ITEM_SUPPLY_CRATE, 1);
            }
        }
        return 1;
    }
    int OnEnterCampaign(GameEntity island)
    {
        // A new game chosen in the menus starts on the campaign's island.
        if (!island)
            theGame.LoadIslandWorld("Medusa");
        return 1;
    }
    int OnActivateCampaign(GameEntity island)
    {
        return 1;
    }
    // A carrier come to another island is let in there; the log tells it.
    int OnCarrierReachedDestination(GameEntity current, GameEntity reached)
    {
        if (reached)
            Print("Campaign: carrier reached " + reached.GetName());
        return 1;
    }
    int OnAfterWorldLoad(GameEntity island)
    {
        worldsLoaded = worldsLoaded + 1;
        theGame.islandLoaded = 1;
        if (worldsLoaded == 1) {
            SupplyTheSides();
            // The flagship announces the voyage over the dialog player.
            int line = theGame.PlayDialog("Flagship", "#dlg_voyage", 100);
            Print("Campaign: dialog line " + itoa(line) + " playing " + itoa(theGame.DialogIsPlaying(line)));
        }
        // The world's opening cutscene and its video play beside the game.
        CutscenePoint opening = theGame.FindCutsceneByName("Opening");
        if (opening)
            opening.PlayIngame();
        CutscenePoint video = theGame.FindCutsceneByName("OpeningVideo");
        if (video)
            video.PlayIngame();
        return 1;
    }
    void OnNewGame()
    {
        newGames = newGames + 1;
    }
    // The events about a side's stored units ("damaged", "destroy" and the
    // rest) are written to the log.
    void OnCarrierUnitEvent(InteractiveEntity unit, string name)
    {
        Print("Campaign: " + name + " " + unit.GetName());
    }
}

Campaign InitCampaign(int first)
{
    Campaign campaign = new Campaign;
    campaign.first = first;
    return campaign;
}

// The remote control of the player's units, made once as a new game
// starts: every unit that can take part in an order takes part.
class TeleControl extends VHTeleControl
{
    int OnBasicSelect(_entity unit, _entity current, int order)
    {
        return 1;
    }
    void OnBasicProcess(_entity unit, _entity current, int order)
    {
    }
}

TeleControl InitTeleControl()
{
    return new TeleControl;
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

// The rules of a multiplayer match: the one mode announces its time limits
// (in seconds) and each player that joins.
// The program declares the game mode's native class.
class GameModeScript
{
}

class MatchMode extends GameModeScript
{
    int OnEnterGame(int first, int second)
    {
        Print("Match mode: limits " + itoa(first) + " and " + itoa(second) + " seconds");
        return 1;
    }
    void OnPlayerJoin(VHPlayer player)
    {
        if (player)
            Print("Match mode: a player joined");
    }
}

MatchMode InitMultiPlayerMode(int mode)
{
    return new MatchMode;
}
