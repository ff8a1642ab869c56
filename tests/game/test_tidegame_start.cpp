// The game program's start on copies of its data root: each required file
// missing ends the start with -1 and its message, a full run with the
// automatic exit ends with 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "ZeveDed/Shell/Profiles.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct ProcessRun {
    int code = 0;
    std::string output;
};

class TidegameStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = folder.Path() + "/root";
        home = folder.Path() + "/home";
        fs::create_directories(home);
        fs::copy(TIDEGAME_DIR, root, fs::copy_options::recursive);
        fs::remove(root + "/Tidegame");
    }

    ProcessRun Start(const std::string& args)
    {
        const std::string command = "cd '" + root + "' && HOME='" + home + "' TIDEGAME_ROOT='" + root + "' '" +
                                    TIDEGAME_DIR + "/Tidegame' " + args + " 2>&1";
        ProcessRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.code = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 1000;
        return run;
    }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(root + "/" + name, std::ios::binary) << text;
    }

    TempFolder folder;
    std::string root, home;
};

const char* kArgs = "Test.ent -nosplash -campaign none -nowaitres 1 -autoexit";

// How often the text holds the piece.
size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(TidegameStart, RunsTheTestWorldToItsAutomaticExit)
{
    // Seeded, with a fixed time slice: what the world's fights and moves do
    // in a frame does not follow how long the frame took on a loaded machine.
    const ProcessRun run = Start(std::string(kArgs) + " -seed 7 -timeslice 16.667");
    EXPECT_EQ(run.code, 0) << run.output;
    const size_t loading = run.output.find("LOADING MAP: \"worlds/Test.ent\"");
    const size_t exiting = run.output.find("EXECUTING AUTOEXIT...");
    EXPECT_NE(loading, std::string::npos) << run.output;
    EXPECT_NE(exiting, std::string::npos) << run.output;
    EXPECT_LT(loading, exiting);
    // The session made its new game on the strategy world and found the
    // world's island through the island template that names the world;
    // the data root's constants give the day its hours.
    const size_t newGame = run.output.find("New game: 3 players, 2 islands in worlds/StrategyWorld.ent\n");
    // Its forty-three named entities (the island's terrain, the command
    // post, the island defence's two turrets, the raider drone, the opening
    // cutscene's two
    // points and its actor point, the carrier, the scout drone, the gate, two
    // crates, the quay door, its courier drone and their doorway, the duel's
    // two drones and its arena, the skirmish's three turrets, the repair pad, its patient and the repairs,
    // the beam's caster, its target and the beam range, the three routes with
    // their five further points, the two waypoints among them, the
    // carrier's deck with its Roridu and Rizir, its launch bay, the drone its
    // gun fights, the ward with its two Roridus, the island's two decks, and
    // the Roridu, the Rizir, the drone and the walker of each side that the
    // AI script sends on their ways, the two sides' squads: their two
    // routes with a further point each, their four Roridus and the post
    // that hands them to the AI, and the island AI with its guard and
    // strike-back tactics, the guard's post and the landing place's two
    // triggers) heard
    // "OnLoad";
    // the scripted hall among them enabled the two state machines placed
    // under it.
    std::string loads;
    for (int i = 0; i < 77; ++i)
        loads += "OnLoad ";
    const size_t active = run.output.find("World worlds/Test.ent on island Medusa: OnStart " + loads + "OnAfterLoad\n");
    const size_t hall = run.output.find("Hall enabled 2 of its 2 subsidiaries\n");
    EXPECT_NE(newGame, std::string::npos) << run.output;
    EXPECT_LT(newGame, loading);
    EXPECT_LT(loading, hall);
    EXPECT_LT(hall, active);
    EXPECT_LT(active, exiting);
    // The AI laid a terrain grid over the island's 64 x 64 quads.
    const size_t grid =
        run.output.find("\nAI navigation: a terrain grid of 64 x 64 cells of 4 units over \"island\", ");
    ASSERT_NE(grid, std::string::npos) << run.output;
    EXPECT_LT(loading, grid);
    EXPECT_LT(grid, exiting);
    // It made the test world's routes (a ring of three points, a run of two
    // walked back and forth and an open way of three across the island) and
    // its two waypoints, and read the formations file.
    const size_t routes = run.output.find("\nAI routes: 5 routes (1 rings) of 12 nodes, 2 waypoints\n");
    const size_t formations = run.output.find("\nAI formations: 6 formations from scripts/formations.xml\n");
    EXPECT_LT(loading, routes);
    EXPECT_LT(routes, formations);
    EXPECT_LT(formations, exiting);
    // Its parts, two crates, a bollard and a stack of 64 sacks, took their
    // Component rows from the data root, and the quay door, the repair pad,
    // the beam's caster and the island's two decks are parts of their own
    // (the impact manager's pooled pieces, counted in all, are parts too).
    const size_t parts =
        run.output.find("\nWorld worlds/Test.ent: 72 parts placed (Component rows 9101 9102 9104 9105), ");
    EXPECT_NE(parts, std::string::npos) << run.output;
    EXPECT_LT(loading, parts);
    EXPECT_LT(parts, exiting);
    // The first crate, hit by its script as the world loads, burnt down and
    // blew up over the 64 parts nearest to it before its "OnDestroy", and
    // its blast destroyed the crate beside it.
    const size_t crateHit = run.output.find("'Crate Pyre: hit for 25 of its 40 hit points'\n");
    const size_t blast = run.output.find("\nPerish of Pyre: area damage over 64 candidates in ");
    const size_t perished = run.output.find("'Crate Pyre: perished'\n");
    const size_t neighbour = run.output.find("'Crate Neighbour: destroyed'\n");
    EXPECT_NE(crateHit, std::string::npos) << run.output;
    EXPECT_LT(crateHit, blast) << run.output;
    EXPECT_LT(blast, perished) << run.output;
    EXPECT_LT(perished, neighbour) << run.output;
    EXPECT_LT(neighbour, exiting) << run.output;
    // The repairs, a mission script, sent the courier drone it found at half
    // its health onto the health pad, whose use filled the drone's health
    // in two seconds of the pad's four.
    const size_t uses = run.output.find("'Repairs: Patient uses RepairPad at health 0.5'\n");
    const size_t repairStarts = run.output.find("'Pad RepairPad: Patient's repair starts at health 0.5'\n");
    const size_t repaired = run.output.find("'Pad RepairPad: Patient repaired to health 1.0'\n");
    const size_t full = run.output.find("'Repairs: Patient at full health after ");
    EXPECT_LT(active, uses) << run.output;
    EXPECT_LT(uses, repairStarts) << run.output;
    EXPECT_LT(repairStarts, repaired) << run.output;
    EXPECT_LT(repaired, full) << run.output;
    EXPECT_LT(full, exiting) << run.output;
    float repairTime = 0.0f;
    ASSERT_EQ(std::sscanf(run.output.c_str() + full, "'Repairs: Patient at full health after %f s'", &repairTime), 1);
    EXPECT_NEAR(repairTime, 2.0f, 0.15f);
    EXPECT_EQ(run.output.find("'Pad RepairPad: Patient's repair broke off"), std::string::npos) << run.output;
    // The beam range started the laser caster on the enemy drone for two
    // seconds: one emission made the beam, fed four shots a second of 5 hit
    // points each, which the drone of 100 took.
    const size_t beamStarts = run.output.find("'Beam range: Beam starts on BeamTarget at health 1'\n");
    const size_t streamed = run.output.find("'Beam range: Beam streamed for 2 s (1 emission), BeamTarget from health 1 to ");
    EXPECT_LT(active, beamStarts) << run.output;
    EXPECT_LT(beamStarts, streamed) << run.output;
    EXPECT_LT(streamed, exiting) << run.output;
    float beamHealth = 1.0f;
    ASSERT_EQ(std::sscanf(run.output.c_str() + streamed,
                          "'Beam range: Beam streamed for 2 s (1 emission), BeamTarget from health 1 to %f'",
                          &beamHealth),
              1);
    EXPECT_TRUE(std::fabs(beamHealth - 0.6f) < 1e-4f || std::fabs(beamHealth - 0.55f) < 1e-4f) << beamHealth;
    // The hall, the world's mission script, enabled the gate's turret and
    // the raider drone, armed the turret and ordered it onto the raider,
    // then moved the raider north each frame for a second and a half. The
    // turret turned its cannon after the raider's hull until both angles
    // had stayed within half a degree of the wanted ones for a second, and
    // the game told where, within the data's gun mount.
    const size_t ordered = run.output.find("'Hall: GateTurret ordered to attack Raider'\n");
    const size_t moved = run.output.find("'Hall: Raider moved north for 1.5 s in ");
    const size_t settled = run.output.find("\nWeapon ITEM_CANNON of GateTurret: yaw ");
    EXPECT_LT(active, ordered) << run.output;
    EXPECT_LT(ordered, moved) << run.output;
    EXPECT_LT(moved, exiting) << run.output;
    ASSERT_NE(settled, std::string::npos) << run.output;
    EXPECT_LT(ordered, settled) << run.output;
    EXPECT_LT(settled, exiting) << run.output;
    float yaw = 0.0f, pitch = 0.0f, haMin = 0.0f, haMax = 0.0f, vaMin = 0.0f, vaMax = 0.0f;
    ASSERT_EQ(std::sscanf(run.output.c_str() + settled + 1,
                          "Weapon ITEM_CANNON of GateTurret: yaw %f pitch %f within [%f, %f] [%f, %f]", &yaw, &pitch,
                          &haMin, &haMax, &vaMin, &vaMax),
              6)
        << run.output;
    EXPECT_EQ(haMin, -180.0f);
    EXPECT_EQ(haMax, 180.0f);
    EXPECT_EQ(vaMin, -90.0f);
    EXPECT_EQ(vaMax, 90.0f);
    EXPECT_GE(yaw, haMin);
    EXPECT_LE(yaw, haMax);
    EXPECT_GE(pitch, vaMin);
    EXPECT_LE(pitch, vaMax);
    // The duel, out of every other unit's reach: the arena armed both
    // turrets and their AI fought, each hitting the other, each kill told
    // once (a shot in flight may still kill its shooter's killer). The
    // fight's summary comes at most once, 240 frames after the world's
    // first shot, if the run plays that many (run.sh checks the summary
    // itself).
    const size_t armed = run.output.find("'Arena: Harrier and Warden armed'\n");
    const size_t harrierHit = run.output.find("\nHit Harrier: ");
    const size_t wardenHit = run.output.find("\nHit Warden: ");
    EXPECT_LT(active, armed) << run.output;
    EXPECT_LT(armed, harrierHit) << run.output;
    EXPECT_LT(armed, wardenHit) << run.output;
    EXPECT_LT(harrierHit, exiting) << run.output;
    EXPECT_LT(wardenHit, exiting) << run.output;
    EXPECT_NE(run.output.find("from Harrier, health ", wardenHit), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("from Warden, health ", harrierHit), std::string::npos) << run.output;
    EXPECT_LE(Count(run.output, "\nKilled Harrier by Warden\n"), 1u);
    EXPECT_LE(Count(run.output, "\nKilled Warden by Harrier\n"), 1u);
    EXPECT_LE(Count(run.output, "\nFight: "), 1u);
    if (const size_t fight = run.output.find("\nFight: 240 frames from the first shot: "); fight != std::string::npos) {
        unsigned shots = 0, rockets = 0, bullets = 0, lasers = 0, decoys = 0;
        ASSERT_EQ(std::sscanf(run.output.c_str() + fight + 1,
                              "Fight: 240 frames from the first shot: %u shots (%u rocket, %u bullet, %u laser, %u decoy",
                              &shots, &rockets, &bullets, &lasers, &decoys),
                  5)
            << run.output;
        EXPECT_LE(decoys, 1u) << "the Warden has one flare";
        EXPECT_LE(rockets + bullets + lasers + decoys, shots);
    }
    EXPECT_EQ(run.output.find("Game constant 5680"), std::string::npos) << run.output;
    // The run gives back every material it took, finds every text it
    // shows and every texture its materials name.
    EXPECT_EQ(run.output.find("==== Material leaks ===="), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Missing string ID"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Can't load"), std::string::npos) << run.output;
    // Every frame began and ended a material-system frame.
    const size_t line = run.output.find("material frames ");
    ASSERT_NE(line, std::string::npos) << run.output;
    unsigned begun = 0, ended = 0;
    unsigned long long bias = 0, cull = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + line,
                          "material frames %u begun, %u ended; depth bias sent %llu, cull mode sent %llu", &begun,
                          &ended, &bias, &cull),
              4)
        << run.output;
    EXPECT_GE(begun, 2u);
    EXPECT_EQ(begun, ended);
    // The live feed drew the world: the device took base meshes of the
    // island's tiles and detail meshes of its blocks, and grass clusters
    // into the picture and into the depth. The blocks in view in the last
    // frame are those the action camera sees from the controlled unit.
    const size_t drawn = run.output.find("World worlds/Test.ent drawn: terrain ");
    ASSERT_NE(drawn, std::string::npos) << run.output;
    unsigned long long base = 0, detail = 0, grass = 0, grassDepth = 0;
    unsigned visible = 0, blocks = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + drawn,
                          "World worlds/Test.ent drawn: terrain %llu base and %llu detail mesh draws (%u of %u blocks "
                          "visible in the last frame), %llu grass cluster draws and %llu into the depth",
                          &base, &detail, &visible, &blocks, &grass, &grassDepth),
              6)
        << run.output;
    EXPECT_GT(base, 0u);
    EXPECT_GT(detail, 0u);
    EXPECT_LE(visible, blocks);
    EXPECT_EQ(blocks, 4u);
    EXPECT_GT(grass, 0u);
    EXPECT_GT(grassDepth, 0u);
    // Every shader permutation was made at start-up and none while drawing;
    // the frames bound some of them.
    const size_t shaders = run.output.find("start-up ");
    ASSERT_NE(shaders, std::string::npos) << run.output;
    double startMs = 0.0;
    unsigned long long requested = 0, made = 0, bound = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + shaders,
                          "start-up %lf ms: %llu shader permutations requested, %llu made in all, %llu bound by a frame",
                          &startMs, &requested, &made, &bound),
              4)
        << run.output;
    EXPECT_GT(requested, 0u);
    EXPECT_EQ(made, requested);
    EXPECT_GT(bound, 0u);
    EXPECT_LT(bound, requested);
    // The start signed the user in: the profile folder of the user's name
    // was made below the home folder.
    bool profileFolder = false;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        profileFolder = profileFolder || (entry.is_directory() && entry.path().filename() == GetUserName());
    EXPECT_TRUE(profileFolder);
}

TEST_F(TidegameStart, EachRequiredFileMissingEndsTheStart)
{
    struct Case {
        const char* file;
        std::string message;
    } cases[] = {
        {"scripts/entities.xml", "Cannot load entity definition file scripts/entities.xml"},
        {"anm/animsetdef.xml", "Cannot load animsets definition file anm/animsetdef.xml"},
        {"anm/pivots.xml", "Cannot load pivots definition file anm/pivots.xml"},
        {"anm/skeletons.xml", "Cannot load skeletons definition file anm/skeletons.xml"},
        {"anm/bonegroups.xml", "Cannot load bone groups definition file anm/bonegroups.xml"},
        {"materials/materials.h", "Cannot load materials file materials/materials.h"},
        {"sounds/shaders2.h", "Cannot load sound shaders file sounds/shaders2.h"},
        {"sounds/xaudio2env.h", "Cannot load sound environments file sounds/xaudio2env.h"},
        {"physics/materials.xml", "Cannot load physics materials definition file physics/materials.xml"},
        {"physics/ragdolls.h", "Cannot load physics ragdolls definition file physics/ragdolls.h"},
        {"scripts/templates.ent", "Cannot load entity templates file scripts/templates.ent"},
        {"scripts/script.c", "Cannot load scripts\n (Please check if you have unpacked the game data files!)"},
        {"db/dbexport.bin", "db/dbexport.bin"},
        {"scripts/VHGame.c", "Failed to load game scripts!"},
        // The AI script set-up fails the game's script start-up too.
        {"scripts/AI.c", "Failed to load game scripts!"},
    };
    for (const Case& c : cases) {
        const std::string path = root + "/" + c.file;
        const std::string saved = path + ".saved";
        fs::rename(path, saved);
        const ProcessRun run = Start(kArgs);
        fs::rename(saved, path);
        EXPECT_EQ(run.code, -1) << c.file << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.file << "\n" << run.output;
        EXPECT_EQ(run.output.find("LOADING MAP:"), std::string::npos) << c.file;
    }
}

TEST_F(TidegameStart, DamagedPhysicsMaterialsOrWorldEndTheirStep)
{
    // An element opened at the end of a line is a damaged materials file.
    Write("physics/materials.xml", "<meq>\n<rbmaterial name=\"a\" />\n<\n</meq>\n");
    ProcessRun run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_NE(run.output.find("Cannot load physics materials definition file physics/materials.xml"),
              std::string::npos)
        << run.output;

    // A world file without its world entity loads no world and runs no
    // mission script.
    Write("physics/materials.xml", "<meq>\n<rbmaterial name=\"a\" />\n</meq>\n");
    Write("worlds/Empty.ent", "");
    run = Start("Empty.ent -nosplash -campaign none -nowaitres 1 -autoexit");
    EXPECT_NE(run.output.find("LOADING MAP: \"worlds/Empty.ent\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("!!! Cannot load world worlds/Empty.ent"), std::string::npos) << run.output;
}

// A world the game cannot load is told in one line with its file and the
// reason, and the run ends with a failure's status instead of its
// automatic exit, giving back what it took.
TEST_F(TidegameStart, AWorldThatCannotLoadIsToldAndFailsTheRun)
{
    std::string test;
    {
        std::ifstream in(root + "/worlds/Test.ent");
        test.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t cut = test.find("$ent CommandCenter Post {");
    ASSERT_NE(cut, std::string::npos);
    Write("worlds/Notes.ent", "Charts of the harbour, kept as text.\n");
    Write("worlds/Cut.ent", test.substr(0, cut + 40));
    const struct Case {
        const char* world;
        const char* line;
    } cases[] = {
        {"NoSuchWorld.ent", "!!! Cannot load world worlds/NoSuchWorld.ent: no such file\n"},
        {"Notes.ent", "!!! Cannot load world worlds/Notes.ent: not an entity file\n"},
        {"Cut.ent", "!!! Cannot load world worlds/Cut.ent: the file ends inside an entity (cut short)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        const ProcessRun run = Start(std::string(c.world) + " -nosplash -campaign none -nowaitres 1 -autoexit");
        EXPECT_EQ(run.code, 1) << run.output;
        // Once as it happens and once in the run's closing list of errors.
        unsigned told = 0;
        for (size_t at = run.output.find(c.line); at != std::string::npos; at = run.output.find(c.line, at + 1))
            ++told;
        EXPECT_EQ(told, 2u) << run.output;
        EXPECT_NE(run.output.find(std::string("\nlevel 4 x1: ") + c.line), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("EXECUTING AUTOEXIT"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("==== Material leaks ===="), std::string::npos) << run.output;
        // No world ran, so none tells its steps.
        EXPECT_EQ(run.output.find("\nWorld : "), std::string::npos) << run.output;
    }
}

TEST_F(TidegameStart, ScriptFailuresAndAnOldCacheEndTheStart)
{
    const std::string script = root + "/scripts/script.c";
    std::string original;
    {
        std::ifstream in(script);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    // An unlinked native.
    Write("scripts/script.c", original + "\nproto void NoSuchNative();\nvoid CallIt() { NoSuchNative(); }\n");
    ProcessRun run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_NE(run.output.find("Cannot load scripts"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("unpacked"), std::string::npos) << run.output;

    // main answering 1.
    std::string failing = original;
    const std::string mainBody = "int main(string commandLine)\n{\n    return 0;";
    const size_t at = failing.find(mainBody);
    ASSERT_NE(at, std::string::npos);
    failing.replace(at + mainBody.size() - 2, 1, "1");
    Write("scripts/script.c", failing);
    run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_EQ(run.output.find("LOADING MAP:"), std::string::npos) << run.output;
    Write("scripts/script.c", original);

    // A cache of another version.
    {
        std::fstream cache(root + "/db/dbexport.bin", std::ios::in | std::ios::out | std::ios::binary);
        cache.seekp(8);
        cache.write("1.1.0001", 8);
    }
    run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_NE(run.output.find("db/dbexport.bin"), std::string::npos) << run.output;
}

// Changes to the data root that each leave a run to the automatic exit,
// made together so that one run of the game checks them all: a position in
// the script global, optional files missing, settings whose "start" text
// names other parameters, a template name the scripts take, and the
// settings asking for the development database while the parameter asks
// for the local cache.
TEST_F(TidegameStart, ChangedDataStillRunsTheTestWorldAndLeavesEachMark)
{
    // A position in the script global moves the camera once.
    const std::string game = root + "/scripts/VHGame.c";
    std::string text;
    {
        std::ifstream in(game);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string start = "torpedo = ITEM_TORPEDO;";
    const size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + start.size(), "\n        setpos = \"10 0 20\";");
    Write("scripts/VHGame.c", text);
    // Optional files missing.
    fs::remove(root + "/sounds/hello.anno");
    fs::remove_all(root + "/shaders");
    // A template name the scripts take keeps the scripts' variable.
    {
        std::ifstream in(root + "/scripts/script.c");
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Write("scripts/script.c", original + "\nint ITEM_CANNON = 7;\n");
    }
    // A "start" text that names other parameters adds none of them: the
    // world still loads and the automatic exit is not armed by it. Without
    // the local cache the development database is asked: no database
    // client is set up in the game program yet, so the store reports that
    // the database could not be reached and the start fails.
    Write("vhsettings.xml", "<config version=\"1.0\"><gamemode start=\"-load evil -server 1\"/>"
                            "<database localdb=\"false\"/></config>");
    ProcessRun run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_NE(run.output.find("the development database: store status 9"), std::string::npos) << run.output;

    // The parameter wins over the settings.
    run = Start(std::string(kArgs) + " -localdb 1");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("LOADING MAP: \"worlds/Test.ent\""), std::string::npos) << run.output;
    const size_t moved = run.output.find("Camera moved to 10 0 20");
    ASSERT_NE(moved, std::string::npos) << run.output;
    // The global is reset: later frames move nothing.
    EXPECT_EQ(run.output.find("Camera moved", moved + 1), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("!!! Attempt to duplicate variable [Item][ITEM_CANNON == 1002], already defined as "
                              "[ITEM_CANNON == 7]"),
              std::string::npos)
        << run.output;
}

TEST_F(TidegameStart, NoRootMeansNoFileSystem)
{
    const std::string command = "cd '" + root + "' && HOME='" + home + "' TIDEGAME_ROOT='" + root +
                                "/missing' '" + TIDEGAME_DIR + "/Tidegame' " + kArgs + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(static_cast<signed char>(WEXITSTATUS(status)), -1) << output;
    EXPECT_NE(output.find("No filesystem loaded. try vhsettings.xml file to setup filesystem paths"),
              std::string::npos)
        << output;
}

TEST_F(TidegameStart, ACrashNeverEndsWithZero)
{
    const ProcessRun run = Start(std::string(kArgs) + " -crash");
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("LOADING MAP:"), std::string::npos) << run.output;
}

TEST_F(TidegameStart, TwoQuitSignalsEndARunningMission)
{
    // Without the automatic exit the mission runs until asked: the first
    // signal is refused during the mission, the second ends the game.
    const std::string command = "cd '" + root + "' && HOME='" + home + "' TIDEGAME_ROOT='" + root + "' '" +
                                TIDEGAME_DIR + "/Tidegame' Test.ent -nosplash -campaign none -nowaitres 1 " +
                                "> '" + home + "/out.txt' 2>&1 & pid=$!; sleep 2; kill -INT $pid; sleep 1; " +
                                "kill -TERM $pid 2>/dev/null; wait $pid";
    const int status = std::system(command.c_str());
    std::ifstream in(home + "/out.txt");
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

TEST_F(TidegameStart, ScriptsThatLackABoundClassOrCallAnUnlinkedNativeEndTheStart)
{
    const std::string declarations = root + "/scripts/gameclasses.h";
    std::string text;
    {
        std::ifstream in(declarations);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A native the scripts declare and call, which no binding step links.
    Write("scripts/gameclasses.h", text + "class Wreck extends GameEntity\n{\n    proto native void Sink();\n}\n"
                                          "void Scuttle(Wreck w)\n{\n    w.Sink();\n}\n");
    ProcessRun run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_NE(run.output.find("Cannot load scripts"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("LOADING MAP:"), std::string::npos);

    // A player native the base script declares beyond those the session's
    // registration binds.
    const std::string player = "class VHPlayer\n{\n";
    ASSERT_NE(text.find(player), std::string::npos);
    std::string extra = text;
    extra.insert(extra.find(player) + player.size(), "    proto native int Surrender();\n");
    Write("scripts/gameclasses.h", extra + "int GiveUp(VHPlayer p)\n{\n    return p.Surrender();\n}\n");
    run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_NE(run.output.find("Linker error: Function 'VHPlayer::Surrender' is not linked"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Cannot load scripts"), std::string::npos) << run.output;

    // A class of the binding table that the scripts do not declare.
    const std::string cut = "class SeaBottom extends GameEntity\n{\n}\n";
    ASSERT_NE(text.find(cut), std::string::npos);
    Write("scripts/gameclasses.h", text.substr(0, text.find(cut)) + text.substr(text.find(cut) + cut.size()));
    run = Start(kArgs);
    EXPECT_EQ(run.code, -1) << run.output;
    EXPECT_NE(run.output.find("Cannot bind class SeaBottom: the scripts do not declare it"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Cannot load scripts\n (Please check if you have unpacked the game data files!)"),
              std::string::npos)
        << run.output;
}

TEST_F(TidegameStart, AnInputScriptThatCannotBePlayedEndsTheStart)
{
    Write("keys.txt", "1 press return\n0.5 press escape\n");
    const struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"keys.txt", "keys.txt: line 2: the time goes back"}, {"missing.txt", "missing.txt: cannot be read"}};
    for (const Case& c : cases) {
        const ProcessRun run = Start(std::string(kArgs) + " -inputscript '" + root + "/" + c.file + "'");
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("Cannot play the input script ") + root + "/" + c.message),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("LOADING MAP:"), std::string::npos) << run.output;
    }
}
