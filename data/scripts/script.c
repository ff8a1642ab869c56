// The game's main script: the entity classes its worlds create, the start
// function "main" (0 lets the start go on), and the functions the program
// calls at start and every frame.
float materialTime;
int guiReady;
// A position written here moves the camera entity there once.
vector setpos;
// The surface types of the physics materials ("material/" and the name in
// lower case): type 0 is the default surface, the terrain's and the
// world's ground.
const int MATERIAL_DEFAULT = 0;
const int MATERIAL_METAL = 1;
const int MATERIAL_IRON = 2;
const int MATERIAL_GLASS = 3;
const int MATERIAL_PLASTIC = 4;
const int MATERIAL_LIQUID = 5;
const int MATERIAL_SLIME = 6;
const int MATERIAL_BETON = 7;
const int MATERIAL_RUBBER = 8;
const int MATERIAL_FLESH = 9;
const int MATERIAL_STONE = 10;
const int MATERIAL_GRAVEL = 11;
const int MATERIAL_SAND = 12;
const int MATERIAL_GRASS = 13;
const int MATERIAL_WOOD = 14;
const int MATERIAL_SNOW = 15;
const int MATERIAL_LAVA = 16;
const int MATERIAL_FIELD = 17;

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

// The test world's opening: a short cutscene beside the game, whose
// actor, script event and video end are written to the log.
proto void Print(string text);
proto string itoa(int i);
proto string ftoa(float f);
proto float VectorLength(vector v);
proto int KeyState(int key);
// The game object (the application shell's).
proto native CGame GetGame();

class TestCutscene extends CutscenePoint
{
    void OnTimelineEvent(int event)
    {
        Print("Cutscene " + GetName() + ": timeline event " + itoa(event));
    }
    void OnFinish()
    {
        Print("Cutscene " + GetName() + ": finished");
    }
    void OnSkip()
    {
        Print("Cutscene " + GetName() + ": skipped");
    }
}

// The test world's scout drone: destroyed as the world loads, it stays a
// wreck until its style's expiry removes it.
class TestScout extends Drone
{
    void OnLoad(GameEntity world)
    {
        Damage(1.0, 0);
    }
    void OnDestroyed()
    {
        Print("Scout " + GetName() + ": destroyed");
    }
}

// The test world's gate turret and its enemy raider make themselves known
// to the hall as the world loads.
Turret gateTurret;
Unit raider;
// The raider's way a frame: a hundredth of a unit north.
vector raiderStep = "0 0.01 0";

// The island defence's turret at the gate, owned by the game's first side
// after the neutral one.
class TestGateTurret extends Turret
{
    void OnLoad(GameEntity world)
    {
        SetPlayer(GetGame().GetPlayer(1));
        gateTurret = this;
    }
}

// The enemy raider drone the gate's turret is ordered to attack.
class TestRaider extends Drone
{
    void OnLoad(GameEntity world)
    {
        raider = this;
    }
}

// The test world's hall: the state machines placed under it in the world
// file wait, disabled, until it enables them as the world loads. As the
// mission's script it enables the gate's turret and the raider, arms the
// turret with a cannon, orders it to
// attack the raider once both are known, sends the raider on to the arena,
// and moves the raider north a hundredth of a unit a frame for a second
// and a half.
class TestHall extends ScriptedEntity
{
    int ordered;
    int raiderFrames;
    float raiderTime;

    void OnLoad(GameEntity world)
    {
        EnableSubsidiaries();
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (!gateTurret || !raider)
            return;
        if (!ordered) {
            ordered = 1;
            // Both take part in the world from here.
            gateTurret.EnableComplex();
            raider.EnableComplex();
            // The cannon's Item row.
            gateTurret.AddEquipment(1002);
            gateTurret.Attack(raider, 0);
            Print("Hall: " + gateTurret.GetName() + " ordered to attack " + raider.GetName());
            // The raider is sent on to the arena, far beyond the island's
            // navigation: its AI finds no way there.
            raider.GoTo("4320 0 0", 1);
        }
        if (raiderTime >= 1.5)
            return;
        raider.SetPosition(raider.GetPosition() + raiderStep);
        raiderFrames = raiderFrames + 1;
        raiderTime = raiderTime + slice;
        if (raiderTime >= 1.5)
            Print("Hall: " + raider.GetName() + " moved north for 1.5 s in " + itoa(raiderFrames) + " frames");
    }
}

// The test world's duel, out of every other unit's reach: the Harrier of
// the first side and the Warden of the second, two turrets that the arena
// arms as the world starts. Nothing steers them: their AI finds the other
// within its weapons' range and fights it out.
Turret harrier;
Turret warden;

// What their AI tells each of them is written to the log: the enemy it
// spotted, a new attacker and the hits it takes.
class TestHarrier extends Turret
{
    void OnLoad(GameEntity world)
    {
        harrier = this;
    }
    void OnEnemySpotted(GameEntity enemy)
    {
        Print("AI event: " + GetName() + " spotted " + enemy.GetName());
    }
    void OnAttacked(GameEntity attacker)
    {
        Print("AI event: " + GetName() + " attacked by " + attacker.GetName());
    }
    void OnHit(GameEntity attacker, float damage)
    {
        Print("AI event: " + GetName() + " hit by " + attacker.GetName() + " for " + ftoa(damage));
    }
}

class TestWarden extends Turret
{
    void OnLoad(GameEntity world)
    {
        warden = this;
    }
    void OnEnemySpotted(GameEntity enemy)
    {
        Print("AI event: " + GetName() + " spotted " + enemy.GetName());
    }
    void OnAttacked(GameEntity attacker)
    {
        Print("AI event: " + GetName() + " attacked by " + attacker.GetName());
    }
    void OnHit(GameEntity attacker, float damage)
    {
        Print("AI event: " + GetName() + " hit by " + attacker.GetName() + " for " + ftoa(damage));
    }
}

// The test world's skirmish, out of the duel's reach: two turrets of the
// first side with a machine gun each, facing an unarmed turret of the
// second side. The AI orders both onto it: two attackers of one target,
// which the AI's fight-group pass gathers into a group.
Turret flankerNorth;
Turret flankerSouth;
Turret quarry;

class TestFlankerNorth extends Turret
{
    void OnLoad(GameEntity world)
    {
        flankerNorth = this;
    }
}

class TestFlankerSouth extends Turret
{
    void OnLoad(GameEntity world)
    {
        flankerSouth = this;
    }
}

class TestSkirmishTarget extends Turret
{
    void OnLoad(GameEntity world)
    {
        quarry = this;
    }
}

class TestArena extends ScriptedEntity
{
    int armed;

    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (armed || !harrier || !warden)
            return;
        armed = 1;
        harrier.EnableComplex();
        warden.EnableComplex();
        // The Harrier: rockets and a machine gun; the Warden: a machine
        // gun, a laser, one flare and a shield.
        harrier.AddEquipment(1011);
        harrier.AddEquipment(1012);
        warden.AddEquipment(1012);
        warden.AddEquipment(1013);
        warden.AddEquipment(1014);
        warden.AddEquipment(1015);
        Print("Arena: " + harrier.GetName() + " and " + warden.GetName() + " armed");
        if (!flankerNorth || !flankerSouth || !quarry)
            return;
        flankerNorth.EnableComplex();
        flankerSouth.EnableComplex();
        quarry.EnableComplex();
        flankerNorth.AddEquipment(1012);
        flankerSouth.AddEquipment(1012);
        Print("Skirmish: " + flankerNorth.GetName() + " and " + flankerSouth.GetName() + " armed against " + quarry.GetName());
    }
}

// The test world's gate, whose use the run starts: its game events are
// written to the log.
class TestGate extends Building
{
    void OnGameEvent(string name)
    {
        Print("Gate " + GetName() + ": " + name);
    }
}

// The test world's ruin: a side's order builds it through the building's
// Build; it counts the stages its construction announces and the failures
// it reports, and writes them to the log.
class TestRuin extends Building
{
    int shieldRaised;
    int built;
    int failures;

    void BuildFor(VHPlayer player)
    {
        Build(player);
    }
    void OnBuildShieldRaised()
    {
        shieldRaised = shieldRaised + 1;
        Print("Ruin " + GetName() + ": shield raised");
    }
    void OnBuilt()
    {
        built = built + 1;
        Print("Ruin " + GetName() + ": built");
    }
    void OnBuildFail(int code)
    {
        failures = failures + 1;
        Print("Ruin " + GetName() + ": build failed with " + itoa(code));
    }
}

// The test world's crates on the quay: the first is hit as the world
// loads, which leaves it below half its health, so it catches fire, burns
// down and perishes; its blast takes the crate beside it.
class TestBurningCrate extends Component
{
    void OnLoad(GameEntity world)
    {
        Print("Crate " + GetName() + ": hit for 25 of its 40 hit points");
        Damage(25.0, 0);
    }
    void OnDestroy()
    {
        Print("Crate " + GetName() + ": perished");
    }
}

class TestCrate extends Component
{
    void OnDestroy()
    {
        Print("Crate " + GetName() + ": destroyed");
    }
}

// The test world's quay door watches for units in its way and closes by
// itself half a second after it opened once none is there; its ends are
// written to the log.
class TestDoor extends Door2
{
    void OnOpen()
    {
        Print("Door " + GetName() + ": opened");
    }
    void OnClose()
    {
        Print("Door " + GetName() + ": closed");
    }
}
// The decks on the island whose model carries a path mesh: the AI builds
// one graph of the mesh and places it once per deck.
class TestMeshDeck extends Activator
{
}
// The courier drone that passes the quay door.
Unit courier;
class TestCourier extends Drone
{
    void OnLoad(GameEntity world)
    {
        courier = this;
    }
}
// The courier's way in a second: 20 units east.
vector courierWay = "20 0 0";
// The way through the quay door: as the mission's script it moves the
// courier east at 20 units a second for 2.5 s, from 30 units before the
// door to 20 beyond it, and tells when it sets out, when it reaches the
// door and when it is through.
class TestDoorway extends ScriptedEntity
{
    vector start;
    float walked;
    int atDoor;
    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (!courier || walked >= 2.5)
            return;
        if (walked == 0) {
            // The courier takes part in the world from its first step.
            courier.EnableComplex();
            start = courier.GetPosition();
            Print("Doorway: " + courier.GetName() + " sets out for the door");
        }
        walked = walked + slice;
        if (walked > 2.5)
            walked = 2.5;
        courier.SetPosition(start + courierWay * walked);
        if (!atDoor && walked >= 1.5) {
            atDoor = 1;
            Print("Doorway: " + courier.GetName() + " at the door");
        }
        if (walked >= 2.5)
            Print("Doorway: " + courier.GetName() + " through the door, 20 units beyond it");
    }
}
// The test world's repair pad, a health pad that fills half a unit's health
// in two seconds, and the damaged courier that is repaired on it: the pad
// tells when a repair starts and ends, with the unit's health then.
Activator repairPad;
Unit patient;
// Tenths of a value as text: "0.5" for 0.5 (the arithmetic runs left to
// right in the type it is assigned to, so the scaling is done in a float).
string Tenths(float value)
{
    float scaled = value * 10.0 + 0.5;
    int tenths = scaled;
    int whole = tenths / 10;
    int rest = tenths - (whole * 10);
    return itoa(whole) + "." + itoa(rest);
}
class TestPad extends Activator
{
    void OnLoad(GameEntity world)
    {
        repairPad = this;
    }
    void OnActivationStart(Activator pad)
    {
        Print("Pad " + GetName() + ": " + patient.GetName() + "'s repair starts at health " + Tenths(patient.GetHealth()));
    }
    void OnActivationFinished(Activator pad)
    {
        Print("Pad " + GetName() + ": " + patient.GetName() + " repaired to health " + Tenths(patient.GetHealth()));
    }
    void OnActivationBreak(Activator pad)
    {
        Print("Pad " + GetName() + ": " + patient.GetName() + "'s repair broke off at health " + Tenths(patient.GetHealth()));
    }
}
// A courier drone that comes to the pad with half its health.
class TestPatient extends Drone
{
    void OnLoad(GameEntity world)
    {
        patient = this;
        Damage(0.5, 0);
    }
}
// The repairs as the mission's script: once the patient stands in front of
// the pad, it takes part in the world and uses the pad; the time from its
// use to its full health is told.
class TestRepairs extends ScriptedEntity
{
    int used;
    int told;
    float time;
    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (!patient || !repairPad || told)
            return;
        if (!used) {
            used = 1;
            patient.EnableComplex();
            Print("Repairs: " + patient.GetName() + " uses " + repairPad.GetName() + " at health " + Tenths(patient.GetHealth()));
            repairPad.StartActivation(patient);
            return;
        }
        time = time + slice;
        if (patient.GetHealth() >= 1.0) {
            told = 1;
            Print("Repairs: " + patient.GetName() + " at full health after " + Tenths(time) + " s");
        }
    }
}
// The test world's beam: a laser caster pointed east at an enemy drone 100
// units away, started by the range for two seconds; the range tells the
// drone's health before and after and the beam's emissions (one, which made
// the beam; the later shots feed it). The drone's owner is fixed ("spawn"
// 8): placed on an island nobody owns it would have no side, and an entity
// without a side takes no hits.
ProjectileCaster beam;
Unit beamTarget;
int beamEmits;
class TestBeam extends ProjectileCaster
{
    void OnLoad(GameEntity world)
    {
        beam = this;
    }
    void OnProjectileEmit()
    {
        beamEmits = beamEmits + 1;
    }
}
class TestBeamTarget extends Drone
{
    void OnLoad(GameEntity world)
    {
        beamTarget = this;
    }
}
class TestBeamRange extends ScriptedEntity
{
    int started;
    int stopped;
    float time;
    float before;
    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (!beam || !beamTarget || stopped)
            return;
        if (!started) {
            started = 1;
            before = beamTarget.GetHealth();
            Print("Beam range: " + beam.GetName() + " starts on " + beamTarget.GetName() + " at health " + ftoa(before));
            beam.Start();
            return;
        }
        time = time + slice;
        if (time < 2.0)
            return;
        stopped = 1;
        beam.Stop();
        Print("Beam range: " + beam.GetName() + " streamed for 2 s (" + itoa(beamEmits) + " emission), " + beamTarget.GetName() + " from health " + ftoa(before) + " to " + ftoa(beamTarget.GetHealth()));
    }
}
// The test world's unit run: the unit its spawn point spawned is sent on to
// a place, as a campaign orders its units (1 once the order is given).
int SendUnitTo(Unit unit, vector place)
{
    unit.GoTo(place, 0);
    return 1;
}

// The program declares the achievements' native class; its body here lets
// the game's achievements extend it.
class VHAchievements
{
    proto native int Achieve(int id);
    proto native int IsAchieved(int id);
    proto native int IsHidden(int id);
    proto native string GetAchievementTitle(int id);
    proto native string GetAchievementDesc(int id);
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

// The application shell's natives.
proto native void BeginProfile(string name);
proto native void EndProfile(string name);
proto native void AddSplashScreen(string layout, float holdTime, float fadeInTime, float fadeOutTime, int skippable);
proto native void AddSplashVideo(string video, string cutscene, float holdTime, float fadeInTime, float fadeOutTime, int skippable);
proto native void AddCreditsTextLine(string text, int font, int colour);
proto native void AddCreditsImageLine(string image, int width, int height);
proto native void AddCreditsSpaceLine(int height);
proto native int TestFunc(int first, int second);

// The start splash: the studio's card for three seconds between half-second
// fades (times in hundredths of a second), then the intro video as long as
// it plays; a key skips each.
int InitStartGameSplashScreens()
{
    AddSplashScreen("gui/layouts/splash_studio.layout", 300, 50, 50, 1);
    AddSplashVideo("videos/intro.wmv", "", 0, 0, 0, 1);
    return 1;
}

// The credits screen's lines (white text in the largest font).
int InitCredits()
{
    AddCreditsTextLine("Tidegame", 3, -1);
    AddCreditsSpaceLine(40);
    return 1;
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

// A network run's greeting to its peer (the server greets the client that
// joined, the client answers once it has played its frames), sent with the
// console's command.
void NetRunGreet(string peer, string text)
{
    net_msg(peer, text);
}

// The carrier's deck of the test world: on the player's word (the key K)
// the deck gives a Roridu and a Rizir to the side whose carrier is the
// Flagship, hands them to that side's storage slots 1 and 5 and has the
// carrier take them aboard at once. Half a second later both are asked to
// deploy and the carrier launches them through their bays; the Roridu,
// once out, is sent 320 units on and back (for at most 1.3 s out and
// 0.4 s back), burning its fuel, and tells how far it drove; it is
// taken aboard again and half a second later launched once more, and once
// out again it takes up the AI's island crossing behaviour. Every
// change of the two records' state is written to the log as it is seen.
// The key's scan code.
int deckKey = 37;
Roridu deckRoridu;
Rizir deckRizir;

class TestDeckRoridu extends Roridu
{
    void OnLoad(GameEntity world)
    {
        deckRoridu = this;
    }
}

class TestDeckRizir extends Rizir
{
    void OnLoad(GameEntity world)
    {
        deckRizir = this;
    }
}

class TestDeck extends ScriptedEntity
{
    int stage;
    float clock;
    float fuelOut;
    vector driveFrom;
    vector driveTo;
    vector lastAt;
    float driven;
    string roriduState;
    string rizirState;

    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    string StateOf(EntityBasic record)
    {
        if (record.IsDestroyed())
            return "destroyed";
        if (record.IsActive()) {
            if (record.IsFullyDeployed())
                return "in the world";
            return "docking";
        }
        if (record.IsDeployable())
            return "in storage";
        return "launching";
    }
    void Watch(EntityBasic record, string name)
    {
        string now = StateOf(record);
        if (name == "Roridu") {
            if (now == roriduState)
                return;
            roriduState = now;
        } else {
            if (now == rizirState)
                return;
            rizirState = now;
        }
        Print("Deck: " + name + " of slot " + itoa(record.GetSlot()) + " " + now);
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (!deckRoridu || !deckRizir)
            return;
        // The first side after the neutral one, whose carrier is the
        // Flagship.
        VHPlayer side = GetGame().GetPlayer(1);
        if (!side)
            return;
        if (stage == 0) {
            if (!KeyState(deckKey))
                return;
            deckRoridu.SetPlayer(side);
            deckRizir.SetPlayer(side);
            deckRoridu.EnableComplex();
            deckRizir.EnableComplex();
            side.OverrideAssembly(deckRoridu, 1);
            side.OverrideAssembly(deckRizir, 5);
            side.GetAssembly(1).InstantDock();
            side.GetAssembly(5).InstantDock();
            stage = 1;
        }
        EntityBasic roridu = side.GetAssembly(1);
        EntityBasic rizir = side.GetAssembly(5);
        Watch(roridu, "Roridu");
        Watch(rizir, "Rizir");
        clock = clock + slice;
        if (stage == 1 && clock >= 0.5) {
            roridu.RequestDeploy();
            rizir.RequestDeploy();
            Print("Deck: the Roridu and the Rizir asked to deploy");
            stage = 2;
        }
        if (stage == 2 && roriduState == "in the world") {
            fuelOut = roridu.GetFuel();
            driveFrom = deckRoridu.GetPosition();
            driveTo = driveFrom + "320 0 0";
            lastAt = driveFrom;
            driven = 0;
            deckRoridu.GoTo(driveTo, 0);
            clock = 0;
            stage = 3;
        }
        if (stage == 3 || stage == 4) {
            driven = driven + VectorLength(deckRoridu.GetPosition() - lastAt);
            lastAt = deckRoridu.GetPosition();
        }
        // The way out ends at its point or after 1.3 s, the way back at the
        // start or 0.4 s later.
        int wayDone = 0;
        if (stage == 3 && clock >= 1.3)
            wayDone = 1;
        if (stage == 3 && VectorLength(lastAt - driveTo) < 96)
            wayDone = 1;
        if (stage == 4 && clock >= 0.4)
            wayDone = 1;
        if (stage == 4 && VectorLength(lastAt - driveFrom) < 96)
            wayDone = 1;
        if (stage == 3 && wayDone) {
            deckRoridu.GoTo(driveFrom, 0);
            clock = 0;
            stage = 4;
            wayDone = 0;
        }
        if (stage == 4 && wayDone) {
            string fuel = "fuel " + ftoa(fuelOut) + " to " + ftoa(roridu.GetFuel());
            Print("Deck: the Roridu, sent 320 units on and back, drove " + ftoa(driven) + " units out of its bay before it docks; " + fuel);
            roridu.InstantDock();
            clock = 0;
            stage = 5;
        }
        if (stage == 5 && clock >= 0.5) {
            roridu.RequestDeploy();
            Print("Deck: the Roridu asked to deploy again");
            stage = 6;
        }
        // Out again, the Roridu is the AI's: its island crossing takes it.
        if (stage == 6 && roriduState == "in the world") {
            deckRoridu.EnableBehavior("IslandCrossing");
            Print("Deck: the Roridu is handed to the AI's island crossing");
            stage = 7;
        }
    }
}

// The Flagship's repair crew, which the launch bay's frame runs: once the
// carrier's repair system is up, its repairs are switched on and the
// flight deck (zone index 2, which carries the carrier's health) takes the
// top priority, which is repaired down to an eighth of the carrier's
// health. When the deck is hit, the crew tells how far it came back over
// how many frames.
int repairDeckIndex = 2;
int repairStage;
int repairFrames;
float repairFrom;
InteractiveRepairZone repairDeck;

// Hundredths of a value as text: "0.62" for 0.62.
string Hundredths(float value)
{
    float scaled = value * 100.0 + 0.5;
    int hundredths = scaled;
    int whole = hundredths / 100;
    int rest = hundredths - (whole * 100);
    if (rest < 10)
        return itoa(whole) + ".0" + itoa(rest);
    return itoa(whole) + "." + itoa(rest);
}

void RepairCrewFrame()
{
    if (repairStage == 0) {
        VHPlayer side = GetGame().GetPlayer(1);
        if (!side)
            return;
        Carrier flagship = side.GetCarrier();
        if (!flagship)
            return;
        RepairSystem repairs = flagship.GetRepairSystem();
        if (!repairs)
            return;
        repairDeck = flagship.GetLocalRepairZone(repairDeckIndex);
        if (!repairDeck)
            return;
        repairs.EnableRepairs(1);
        repairDeck.SetPriority(3);
        repairStage = 1;
        return;
    }
    if (repairStage == 1) {
        if (repairDeck.GetHealth() >= 1)
            return;
        repairFrom = repairDeck.GetHealth();
        repairFrames = 0;
        repairStage = 2;
        return;
    }
    if (repairStage == 2) {
        repairFrames = repairFrames + 1;
        float now = repairDeck.GetHealth();
        float risen = now - repairFrom;
        if (risen >= 0.09 || now >= 1) {
            Print("Repair: zone FlightDeck " + Hundredths(repairFrom) + " -> " + Hundredths(now) + " over " + itoa(repairFrames) + " frames");
            repairStage = 3;
        }
    }
}

// The carrier's launch bay of the test world: on the player's word (the
// key L) two defence drones are loaded into the hold of the Flagship, the
// carrier of the first side, and the carrier launches them; then it takes
// its decoy launcher aboard, and once the launcher is mounted fires a flare
// from it. With the launcher it takes its gun aboard and is ordered to
// fight the enemy drone moored far north of the island; its AI aims the
// gun and fires it.
int launchKey = 38;
int decoyLauncher = 6427;
int defenceDroneItem = 13203;
int carrierGun = 5;
Unit gunTarget;

class TestGunTarget extends Drone
{
    void OnLoad(GameEntity world)
    {
        gunTarget = this;
    }
}

class TestLaunchBay extends ScriptedEntity
{
    int stage;
    Carrier flagship;

    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        RepairCrewFrame();
        if (stage == 0) {
            if (!KeyState(launchKey))
                return;
            VHPlayer side = GetGame().GetPlayer(1);
            if (!side)
                return;
            flagship = side.GetCarrier();
            if (!flagship)
                return;
            GameStorage hold = side.GetCarrierStorage();
            if (!hold)
                return;
            hold.AddItem(5, defenceDroneItem, 2);
            flagship.LaunchDrones();
            string left = itoa(hold.GetItemCount(defenceDroneItem));
            Print("Launch bay: " + flagship.GetName() + " launches defence drones, " + left + " left in its hold");
            stage = 1;
            return;
        }
        if (stage == 1) {
            // The gun first: the first weapon aboard serves mount 0.
            flagship.AddEquipment(carrierGun);
            flagship.AddEquipment(decoyLauncher);
            if (gunTarget)
                flagship.Attack(gunTarget, 0);
            stage = 2;
            return;
        }
        if (stage == 2 && flagship.HasEquip(decoyLauncher)) {
            flagship.LaunchDecoyFlare();
            Print("Launch bay: " + flagship.GetName() + " fires a decoy flare");
            stage = 3;
        }
    }
}

// The test world's ward, out of every other unit's reach: a Roridu that has
// lost more than half its health drives off, and a Roridu of its side that
// repairs stands 800 units south. The wounded one's AI finds the healer
// among its friends and heads for it; the game tells it. Four seconds on
// the healer has repaired it in full (its record keeps the health for the
// world's next load).
Roridu wardWounded;
Roridu wardMedic;

class TestWounded extends Roridu
{
    void OnLoad(GameEntity world)
    {
        wardWounded = this;
        Damage(0.6, 0);
    }
}

// The Roridus of the test world's two squads, two of each side; a fifth of
// a second into the world the squads' post hands each to the AI's side
// squad, which puts it with its side's Roridus near it into a squad.
Unit squadRoridus[4];
int squadRoriduCount;

class TestSquadRoridu extends Roridu
{
    void OnLoad(GameEntity world)
    {
        if (squadRoriduCount < 4) {
            squadRoridus[squadRoriduCount] = this;
            squadRoriduCount = squadRoriduCount + 1;
        }
    }
}

class TestSquads extends ScriptedEntity
{
    float clock;
    int handed;

    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (handed)
            return;
        clock = clock + slice;
        if (clock < 0.2)
            return;
        handed = 1;
        int i;
        for (i = 0; i < squadRoriduCount; i++) {
            squadRoridus[i].EnableComplex();
            squadRoridus[i].EnableBehavior("SideSquad");
        }
    }
}

class TestMedic extends Roridu
{
    void OnLoad(GameEntity world)
    {
        wardMedic = this;
    }
}

class TestWard extends ScriptedEntity
{
    int started;
    int healed;
    float clock;

    void OnLoad(GameEntity world)
    {
        EnableComplex();
    }
    void OnFrame(GameEntity actor, float slice)
    {
        if (healed || !wardWounded || !wardMedic)
            return;
        if (started) {
            clock = clock + slice;
            if (clock >= 4.0) {
                healed = 1;
                wardWounded.Heal(1.0);
                Print("Ward: " + wardWounded.GetName() + " repaired to health " + Tenths(wardWounded.GetHealth()));
            }
            return;
        }
        started = 1;
        wardMedic.EnableComplex();
        wardMedic.EnableBehavior("Healer");
        wardWounded.EnableComplex();
        wardWounded.GoTo(wardWounded.GetPosition() + "0 200 0", 0);
        Print("Ward: " + wardWounded.GetName() + " drives off at health " + Tenths(wardWounded.GetHealth()));
    }
}

// The piloted units of both sides: each is switched on as it loads and
// handed to the AI script's behaviour that sends it on its way.
class TestPilotRoridu extends Roridu
{
    void OnLoad(GameEntity world)
    {
        EnableComplex();
        EnableBehavior("PilotWay");
    }
}

class TestPilotRizir extends Rizir
{
    void OnLoad(GameEntity world)
    {
        EnableComplex();
        EnableBehavior("PilotWay");
    }
}

class TestPilotDrone extends Drone
{
    void OnLoad(GameEntity world)
    {
        EnableComplex();
        EnableBehavior("PilotWay");
    }
}

class TestWalker extends Character
{
    void OnLoad(GameEntity world)
    {
        EnableComplex();
        EnableBehavior("PilotWay");
    }
}

// The island AI's watch over the landing place: it tells the log who came
// first once the ground is occupied, and when it is empty again.
class TestLandingTrigger extends Trigger
{
    string firstIn;
    int noted;

    void OnEntered(GameEntity unit)
    {
        if (!noted && unit) {
            firstIn = unit.GetName();
            noted = 1;
        }
    }
    void OnFirstEntered()
    {
        Print("Trigger " + GetName() + ": OnFirstEntered by " + firstIn);
    }
    void OnLastLeft()
    {
        Print("Trigger " + GetName() + ": OnLastLeft");
        noted = 0;
    }
}
