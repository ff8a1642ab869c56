#!/usr/bin/env bash
# Builds everything with optimisation and runs the main job: the game
# program, headless, from its data root (the build's tidegame/ folder) with a
# fresh home folder, into the test world and out again by its automatic exit,
# switching to the strategic map, clicking it and switching back on the way.
# Fails unless the game exits 0 after loading the map and the automatic exit,
# and reports the material frames it ran; then runs the engine's headless
# program over the repository's data folder, which must pass as well.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
source scripts/optimized_tree.sh
cmake -S . -B "$optimized_tree" "${optimized_args[@]}" >/dev/null
cmake --build "$optimized_tree" -j "$jobs"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
log="$home/run.log"
# Played by the main run once the island has loaded (the clock counts from
# the main loop's first frame; the automatic exit comes five seconds of the
# session's frames later): the map key "m", which shows the map through the
# strategy camera at its level 5 (24000 units over the map target's 600
# rows, 40 units a pixel), centred on the carrier's point on the map (about
# 4.5, 1.6: the camera tells it); the previous key (the semicolon, virtual
# key 186) with the pointer 2 pixels right of the target's middle (the
# middle of the 1280 x 720 screen): level 6, where no island is selected,
# 32000 units high (53.33 a pixel), the point under the pointer kept (the
# camera moves 2 x 13.33 units west); then the pointer 1 pixel right of the
# middle, about 31 units east of Medusa, where the island Gorgon lies (30,
# 0), a click of the first mouse button there, and "m" again. Before that
# the movement keys "w" (for 2.5 s) and "a" (0.6 s of it) are held for the
# carrier the player steers, and "s" is tapped as "w" is let go: back from
# ahead, the engines stop.
# First "k" (0.2 s), the key of the carrier's deck, starts the deck. Last,
# back in the action view, the next unit key "n" twice and the lock key "e".
# While "w" is held, after the turn (the deck's units are out by then), the
# space bar holds the radial menu open for a quarter of a second, the mouse
# pulled down meanwhile (the pointer far below the window's middle, twenty
# times) to the menu's bottom sector, "hold".
radialpull=()
for i in $(seq 64 83); do radialpull+=("$(printf '2.%02d move 640 10000' "$i")"); done
printf '%s\n' '# the deck key: the carrier takes the deck units aboard and launches them' \
  '0.1 down k' '0.3 up k' \
  '# the launch key: the carrier launches two defence drones and fires a decoy flare' '0.35 down l' '0.45 up l' \
  '# the carrier ahead for 2.5 s, turning left for 0.6 s of it, then its engines stopped' \
  '0.5 down w' '2.0 down a' '2.6 up a' \
  '# the radial menu held open on the space bar, the mouse pulled down to its bottom sector (hold)' \
  '2.62 down space' "${radialpull[@]}" '2.86 move 640 360' '2.9 up space' \
  '3.0 up w' '3.0 down s' \
  '# the strategic map (the live feed shrinks into its corner first, a third of a second), one level' \
  '# out about the pointer, a click on it, back to the action view (the feed grows over the screen)' \
  '3.05 press m' '3.1 up s' '3.39 move 642 360' '3.4 press 186' '3.45 move 641 360' '3.64 press lbutton' \
  '# the next key (the apostrophe, virtual key 222) twice on the map: the map camera two levels closer' \
  '3.72 press 222' '3.84 press 222' '3.93 press m' \
  '# back in the action view the next unit key twice, then the lock key' '4.47 press n' '4.62 press n' \
  '4.77 press e' > "$home/mapclick.txt"
# The main run's frames each take a sixtieth of a second of game time
# ("timeslice"), however long the machine takes to draw them: its automatic
# exit, its input script and every check on what its units did by then rest
# on the count of its frames. (With the time slice measured instead, a busy
# machine gives the same five seconds in a third of the frames, each up to a
# tenth of a second long, and the squads' routes were not done in time.)
status=0
(cd build/release/tidegame &&
 HOME="$home" ./Tidegame Test.ent -nosplash -nowaitres 1 -autoexit -timeslice 16.667 -soundcheck -spawner -inputscript "$home/mapclick.txt") 2>&1 | tee "$log" || status=$?
if (( status != 0 )); then
  echo "run.sh: Tidegame exited with $status" >&2
  exit 1
fi
if ! grep -q '^LOADING MAP:' "$log" || ! grep -q '^EXECUTING AUTOEXIT\.\.\.' "$log"; then
  echo "run.sh: the game did not load its map and exit by itself" >&2
  exit 1
fi
# The start-up check read the machine's processor: its vendor, packages,
# logical processors and features, the four it requires among them
# (time-stamp counter, conditional move, page attribute table, MMX: 0x47).
cpuline=$(grep -E '^processor [^ ]+: [1-9][0-9]* packages, [1-9][0-9]* logical processors, features 0x[0-9a-f]{2}$' "$log" | head -1 || true)
if [[ -z $cpuline ]] || (( (16#${cpuline##*0x} & 0x47) != 0x47 )); then
  echo "run.sh: the game did not log a processor that passes its start-up check" >&2
  exit 1
fi
# The game's classes were bound to its scripts (the entity classes, then
# the session-level classes with the game's constants, timed) and its
# strings loaded.
if ! grep -q '^Bound 128 script classes$' "$log" || ! grep -q '^Language English loaded: ' "$log" ||
   ! grep -Eq "^Bound the game's session classes and 189 constants in [0-9]+\.[0-9]{3} ms$" "$log"; then
  echo "run.sh: the game did not bind its script classes or load its English strings" >&2
  exit 1
fi
# The controls module read the bindings of the data root's settings (its
# "controls" element) as the engine inserted it.
if ! grep -Eq '^Controls: [1-9][0-9]* bindings$' "$log"; then
  echo "run.sh: the controls module did not read the settings' bindings" >&2
  exit 1
fi
# The player controller's input state held the movement keys' directions
# for some frames, and the next unit key queued its action.
if ! grep -Eq '^Controls: input state moved [1-9][0-9]* frames, queued unit_next$' "$log"; then
  echo "run.sh: the player controller did not move its input state or queue unit_next" >&2
  exit 1
fi
# Back in the action view the next unit key went through the dispatcher
# twice: the controlled side's current object went from the Flagship to the
# deck's Roridu (slot 1) and on to its Rizir (slot 5), the action camera
# took each as its subject and the HUD chose the panel of the Roridu's
# camera record; the lock key, with the enemy Rizir ahead sighted on the
# HUD and offered to the Rizir's lock, announced it.
unitlines=$({ grep -E '^(Player "Me": current object .*|Action camera: follows .*|HUD: (panel [0-9]+ selected|no panel \(camera HUD id -?[0-9]+\)) for DeckRoridu|.Game event: targetlock.)$' "$log" || true; } | tr '\n' '|')
unitorder='Player "Me": current object DeckRoridu \(slot 1\)\|HUD: [^|]* for DeckRoridu\|Action camera: follows DeckRoridu\|Player "Me": current object DeckRizir \(slot 5\)\|Action camera: follows DeckRizir\|.Game event: targetlock.\|'
if ! [[ "$unitlines" =~ $unitorder ]]; then
  echo "run.sh: the next unit key did not make the deck's Roridu and then its Rizir the current object, followed by the camera and the HUD, or the lock key did not announce the target offered" >&2
  exit 1
fi
# Before that the Flagship, sailing east with the enemy Rizir Warden sighted
# dead ahead, locked it by itself: the lock started (the game event) and
# completed three seconds later.
locklines=$({ grep -E '^(.Game event: target_lock.|Player "Me": target lock on .* complete|Player "Me": current object DeckRoridu .*)$' "$log" || true; } | tr '\n' '|')
lockorder='^.Game event: target_lock.\|Player "Me": target lock on Warden complete\|Player "Me": current object DeckRoridu'
if ! [[ "$locklines" =~ $lockorder ]]; then
  echo "run.sh: the Flagship did not lock the sighted Warden ahead and complete the lock before the unit keys" >&2
  exit 1
fi
# The controller's step was timed (aim: under 0.05 ms; logged, not checked).
if ! grep -Eq '^Controls: controller step [0-9.]+ ms mean, [0-9.]+ ms max over [1-9][0-9]* frames$' "$log"; then
  echo "run.sh: the controller step was not timed" >&2
  exit 1
fi
# The static data's unit mounts gave the equip table the items that fit the
# Rizir, the Roridu and the soldiers.
if ! grep -q '^Initializing item equip table: 2 equippable items found for Rizir, 1 for Roridu and 1 for soldiers\.$' "$log"; then
  echo "run.sh: the equip table did not list the data root's unit mounts" >&2
  exit 1
fi
# The template caches were filled right after the game constants (the data
# root's VehicleTrack rows give no track material, each EntityStyle row a
# style record, no template data asked for yet) and released at the exit.
styles=$(grep -c '^EntityStyle ' data/db/rows.txt)
if ! grep -q "^Template caches: 0 track materials, $styles entity style records, 0 entity template data$" "$log" ||
   ! grep -Eq "^Template caches released: [1-9][0-9]* entity template data, $styles entity style records, 0 track materials$" "$log"; then
  echo "run.sh: the template caches were not filled at the start or not released at the exit" >&2
  exit 1
fi
# The sound system started and mixed a generated tone: on the machine's
# audio device when one opens, else on the null output, which one line of
# the log tells (the audio library's own error printing held back: no
# "ALSA lib" line reaches the output). Its eight scene submixes start with
# the reverb whose parameters the log tells.
if ! grep -Eq '^sound output (null|sdl): generated_tone played 2205 frames at 22050 Hz, mixed peak 0\.[1-9][0-9], ended: yes$' "$log"; then
  echo "run.sh: the game's sound output did not mix its tone" >&2
  exit 1
fi
fallbacks=$(grep -c 'Cannot open the audio device' "$log" || true)
if grep -q 'ALSA lib' "$log" ||
   { grep -q '^sound output null:' "$log" && (( fallbacks != 1 )); } ||
   { grep -q '^sound output sdl:' "$log" && (( fallbacks != 0 )); }; then
  echo "run.sh: the audio library printed its own errors, or the fall back to the null output was not told once" >&2
  exit 1
fi
if ! grep -q '^sound reverb: 8 scene submixes at [0-9]* Hz, room -1000 mB (-3300 mB at 5000 Hz), decay 1\.49 s (high-frequency ratio 0\.54), reflections -2560 mB after 0\.162 s, reverb -613 mB after 0\.088 s, diffusion 79, density 100$' "$log"; then
  echo "run.sh: the sound scenes' reverb was not set up" >&2
  exit 1
fi
# The session started a new game of the data's campaign (the neutral
# player, and "Me" and "Enemy" made by the campaign's script, on the
# strategy world's island) and activated the requested world on the island
# whose template names it, raising the campaign's and the start events in
# their order.
if ! grep -q '^New game: 3 players, 2 islands in worlds/StrategyWorld\.ent$' "$log" ||
   ! grep -q '^World worlds/Test\.ent on island Medusa: OnBeforeWorldLoad OnProcessWorldLoad OnStart OnAfterWorldLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnLoad OnAfterLoad$' "$log"; then
  echo "run.sh: the session did not start its game or activate the test world" >&2
  exit 1
fi
# The new game divided the strategic map's sea into one region per island.
if ! grep -q '^Island regions: 2 cells for 2 islands$' "$log"; then
  echo "run.sh: the new game did not build the island regions" >&2
  exit 1
fi
# The new game laid the strategic map's coordinate grid: the major lines
# of 15 by 15 over 89,600 units (60 vertices) and the fine grid's 9 lines
# in each of the 14 cells each way (504 vertices).
if ! grep -q '^Strategy map: grid 564 vertices (60 major, 504 fine)$' "$log"; then
  echo "run.sh: the new game did not lay the strategic map's grid" >&2
  exit 1
fi
# The strategy world was prepared after its load (its file has no world
# light: the map's default white one), and the first frame of the map that
# the game drew was counted on the headless device: the buffers its draws
# read, its draws and primitives, the camera it was drawn from, and its
# time (logged, not checked). The map's grid draws through its 2D generic
# line materials: at least one draw of at least one primitive from buffers
# the device holds.
if ! grep -q '^StrategyWorld::Init -> Cannot find world light, using default one$' "$log" ||
   ! grep -Eq '^Strategy map: [1-9][0-9]* buffers, [1-9][0-9]* draws, [1-9][0-9]* primitives$' "$log" ||
   ! grep -Eq '^Strategy map: frame drawn in [0-9]+\.[0-9]{3} ms$' "$log" ||
   ! grep -Eq '^Strategy map: drawn from camera [0-9]+, (orthographic|perspective|without a projection)$' "$log"; then
  echo "run.sh: the strategy world was not prepared or the map's frame was not counted" >&2
  exit 1
fi
mapframe=$(grep -E '^Strategy map: [0-9]+ buffers, ' "$log" | head -1)
mapcamera=$(grep -E '^Strategy map: drawn from camera ' "$log" | head -1)
echo "run.sh: the map's first frame: ${mapframe#Strategy map: }, ${mapcamera#Strategy map: }"
# The strategic view laid the strategy world's sea: the preloaded map
# object of the sea under the map's plane, six times its size.
if ! grep -q '^Strategy map: sea models/mapsea\.xob at depth 32, scale 6\.0$' "$log"; then
  echo "run.sh: the strategic view did not lay the strategy world's sea" >&2
  exit 1
fi
# The regions are the cells of the islands' Voronoi diagram.
if ! grep -q '^Strategy map: Voronoi 2 cells$' "$log"; then
  echo "run.sh: the island regions were not built by the Voronoi generator" >&2
  exit 1
fi
# The new game asked the game script for its tele-control object, an
# object of the script's class extending VHTeleControl.
if ! grep -q '^Tele-control: the game script made its TeleControl object$' "$log"; then
  echo "run.sh: the game did not make its tele-control object from the game script" >&2
  exit 1
fi
# The input script's space bar opened the radial command menu over the
# action view and the mouse, pulled down, steered it to its bottom sector;
# letting the bar go gave that sector's order, "hold": the script's
# tele-control chose the units that take part and the player's group order
# held its followers (the carrier's deck units that have an order).
if ! grep -Eq '^Radial menu: order hold given, [1-9][0-9]* units chosen$' "$log"; then
  echo "run.sh: the radial menu did not give the hold order" >&2
  grep -E '^Radial menu: ' "$log" >&2 || true
  exit 1
fi
echo "radial menu: $(grep -E '^Radial menu: ' "$log" | tr '\n' ';')"
# The AI laid a terrain grid over the island's 64 x 64 quads.
if ! grep -q '^AI navigation: a terrain grid of 64 x 64 cells of 4 units over "island", ' "$log"; then
  echo "run.sh: the AI did not build the island's grid" >&2
  exit 1
fi
# The island's grid went into the profile folder as a graph file and came
# back from it equal.
if ! grep -Eq '^AI navigation: the island.s graph file "\$profile:island\.navgraph" \(version 15, [1-9][0-9]* bytes\) read back equal: 1 level, 1 graph, 64 x 64 cells, [0-9]+ cells blocked, terrain "island"$' "$log"; then
  echo "run.sh: the island's graph file was not written and read back equal" >&2
  exit 1
fi
# The world's navigation file (named after the island's terrain) loaded
# into the AI's graph registry: its one quad-tree graph told in the log.
if ! grep -q '^AI navigation: "worlds/Test/island.navspace" level 0 graph 0: kind 3, bounds (-1118 -128 -200) to (-862 128 2400)$' "$log"; then
  echo "run.sh: the AI did not load the world's navigation file" >&2
  exit 1
fi
# The test world's two island decks show one model with a path mesh: one
# graph built from it, shared by an instance per deck, each attached to the
# island's graph.
if ! grep -q '^Path-mesh graphs: 1 shared, 2 instances$' "$log"; then
  echo "run.sh: the island decks' path mesh did not give one shared graph and an instance per deck" >&2
  exit 1
fi
# The AI's set-up of the action world (navigation, templates, path meshes)
# told with its time, once per world.
if ! grep -Eq '^AI set-up: [0-9]+ ms$' "$log"; then
  echo "run.sh: the AI's set-up of the world did not tell its time" >&2
  exit 1
fi
# The world's game data reached the game's AI of the world: its island AI
# and groups, then its key points and their grid.
if ! grep -Eq '^AI island set-up: [0-9]+ island AIs, [0-9]+ tactics (started|not started \(network game\)), [0-9]+ groups$' "$log" ||
   ! grep -Eq '^AI key points: [0-9]+, (a grid over them|no grid), [0-9]+ objects placed on it$' "$log"; then
  echo "run.sh: the game's AI of the world did not read the world's island AI, groups and key points" >&2
  exit 1
fi
# The test world's island AI: its guard and strike-back tactics linked and
# started, the guard's missing power spawned as defenders at its post on
# the island's own ground (before the island defence takes its slots), the
# guard's limits told to its script; then the landing
# place's triggers saw the other side's units come and the tactics' scripts
# heard of them, and the strike-back tactic heard that its activator (the
# raider, under the gate turret's fire) was attacked.
isle=$(sed -nE 's/^Island AI IsleAI: spawned ([0-9]+) defenders$/\1/p' "$log" | head -1)
if ! grep -Eq '^AI island set-up: [1-9][0-9]* island AIs, 2 tactics started, [0-9]+ groups$' "$log" ||
   [[ -z "$isle" ]] || (( isle < 1 )) ||
   ! grep -q "^'AI script: guard tactic IsleGuard limits 2 1 0'$" "$log" ||
   ! grep -Eq "^'Trigger LandingWatch: OnFirstEntered by [A-Za-z0-9]+'$" "$log" ||
   ! grep -Eq "^'AI script: guard tactic IsleGuard: [A-Za-z0-9]+ entered LandingWatch, [1-9][0-9]* inside'$" "$log" ||
   ! grep -Eq "^'AI script: strike-back tactic IsleStrikeBack: [A-Za-z0-9]+ entered LandingShore, [1-9][0-9]* inside'$" "$log" ||
   ! grep -q "^'AI script: strike-back tactic IsleStrikeBack: Raider is attacked'$" "$log"; then
  grep -E "^(AI island set-up|Island AI|Island tactic|'Trigger |'AI script: (guard|strike-back) tactic)" "$log" >&2 || true
  echo "run.sh: the island AI did not spawn its defenders, or its triggers and tactics did not answer the landing" >&2
  exit 1
fi
echo "island AI: $isle defenders spawned; $(grep -Eo "^'Trigger LandingWatch: OnFirstEntered by [A-Za-z0-9]+'$" "$log" | head -1)"
# The action world's AI ran its own "Pathfinder" thread from the world's
# activation until its AI went.
if ! grep -q '^AI: the "Pathfinder" thread started$' "$log" ||
   ! grep -q '^AI: the "Pathfinder" thread stopped$' "$log"; then
  echo "run.sh: the world's AI did not start and stop its Pathfinder thread" >&2
  exit 1
fi
# Every quad-tree graph loaded from it changed its cells on a worker thread
# of its own: one "QuadTreeWorker" started per graph, each joined at the
# world's teardown, telling how many obstacle jobs it ran of those it was
# given; the main graph's worker had run them all by then (the path
# finder's stamps of the units' shapes that stood still, and their removals,
# into the overlays of agent types 2 and 3, queued for the graphs under the
# shapes: most of the test world's units stand off the island's graph, and
# it has no entity that the obstacle filter takes); the first world's main
# graph ran at least one, for the piloted units that stand on the island.
graphs=$(grep -Ec '^AI navigation: "[^"]+\.navspace" level [0-3] graph [0-9]+: kind 3,' "$log")
started=$(grep -Ec '^AI navigation: level [0-3] graph [0-9]+: QuadTreeWorker started$' "$log")
joined=$(grep -Ec '^AI navigation: level [0-3] graph [0-9]+: QuadTreeWorker joined, [0-9]+ of [0-9]+ obstacle jobs run$' "$log")
if (( graphs < 1 || started != graphs || joined != graphs )) ||
   ! grep -Eq '^AI navigation: level 0 graph 0: QuadTreeWorker joined, ([0-9]+) of \1 obstacle jobs run$' "$log" ||
   ! grep -E '^AI navigation: level 0 graph 0: QuadTreeWorker joined, ' "$log" | head -n 1 |
     grep -Eq 'joined, ([1-9][0-9]*) of \1 obstacle jobs run$'; then
  echo "run.sh: the quad-tree graphs' workers did not start and join once per graph, or left obstacle jobs unrun" >&2
  exit 1
fi
# The AI's object index over the action world's box (the engine's world
# extent, in cells of 12800 units, those over the island's terrain split
# further), with the world's waypoints filed in it.
if ! grep -Eq '^AI object index: 262150 cells, 1 terrains refined, 0 obstacles, [1-9][0-9]* waypoints, 0 objects$' "$log"; then
  echo "run.sh: the AI did not build the action world's object index" >&2
  exit 1
fi
# The world AI's flight navigation: a height grid over the island's terrain
# among its navigation shapes, and the height-map graph over the world's box
# in the flight registry.
if ! grep -Eq '^AI flight navigation: terrain 0 height grid [1-9][0-9]* x [1-9][0-9]* cells, [1-9][0-9]* with a height$' "$log" ||
   ! grep -Eq '^AI flight navigation: 1 height grids registered, graph "HeightMapGraph" [1-9][0-9]* x [1-9][0-9]* cells of 512$' "$log"; then
  echo "run.sh: the AI did not set up its height grids and its height-map graph" >&2
  exit 1
fi
# The AI made the test world's routes (the hall's patrol, a ring of three
# points, the quay's run back and forth between two, and the island's
# crossing, an open way of three, and the two sides' squads' ways of two)
# and its two waypoints, and read the formations file.
if ! grep -q '^AI routes: 5 routes (1 rings) of 12 nodes, 2 waypoints$' "$log" ||
   ! grep -q '^AI formations: 6 formations from scripts/formations.xml$' "$log"; then
  echo "run.sh: the AI did not make the test world's routes and waypoints or read its formations" >&2
  exit 1
fi
# The AI's scripts, told that the world's game data was made, found the
# routes by name and walked each from its first node (the patrol's ring
# back to its start).
if ! grep -q "^'AI script: route HallPatrol of 3 nodes, capacity 2, unit filter 1: HallPatrol HallPatrol2 HallPatrol3 (back to HallPatrol)'$" "$log" ||
   ! grep -q "^'AI script: route QuayRun of 2 nodes, capacity 1, unit filter 0: QuayRun QuayRun2'$" "$log" ||
   ! grep -q "^'AI script: route Crossing of 3 nodes, capacity 1, unit filter 0: Crossing Crossing2 Crossing3'$" "$log"; then
  echo "run.sh: the AI's scripts did not walk the test world's routes" >&2
  exit 1
fi
# The AI script module's set-up: the binding table's natives the game and
# the AI library link (the others land with their classes; the handlers'
# base, single- and multi-object handlers and the squads link all of
# theirs, "CreateEmptySquad" too, the action-making functions, as do tactics, their managers, fight
# groups, combat solvers and sequences, experts and their memory, the AI weapons, the target
# selectors and the objects' targeting, sight, hit zones, facing, motion, motion requests and collision checks, covers), and the three behaviours the AI script
# derives.
if ! grep -q '^AI script natives: 156 of 161 methods and 23 of 23 global functions linked, 5 unlinked$' "$log" ||
   ! grep -q '^AI script natives unlinked: Object.GetNavigationInfo, .*, Object\.Release$' "$log" ||
   ! grep -q '^AI behaviours: 4 registered: HoldBehavior, IslandCrossing, PilotWay, SideSquad$' "$log"; then
  echo "run.sh: the AI script module did not link its natives or register its behaviour" >&2
  exit 1
fi
# The natives still unlinked: the AI scripts' (as the game logged them) and
# the binding table's, each group of the latter with the reason it stays
# open (the script fails on a group without one).
echo "run.sh: $(grep -m1 '^AI script natives unlinked: ' "$log")"
if ! unlinked=$(python3 scripts/gen_bridge.py --unlinked); then
  printf '%s\n' "$unlinked" >&2
  echo "run.sh: the binding table leaves natives unlinked without a reason" >&2
  exit 1
fi
printf 'run.sh: the binding table'"'"'s unlinked natives:\n%s\n' "$unlinked"
# The test world's command post, a building of its own style owned by
# "Me", was enabled, its record saved in memory and read back into a fresh
# entity that saves the same bytes.
if ! grep -Eq '^Interactive Post: CommandCenter style 2006 of player Me, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log"; then
  echo "run.sh: the test world's command post was not enabled or did not reload equal" >&2
  exit 1
fi
# The test world's ruin, a plain building of the ruin style placed as a
# wreck, stays a construction site (not enabled) and reloads equal from its
# saved record.
if ! grep -Eq '^Interactive Ruin: TestRuin style 2019 of player [A-Za-z]+, not enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log"; then
  echo "run.sh: the test world's ruin did not reload equal as a construction site" >&2
  exit 1
fi
# The test world's island defence: the campaign chose the style and crew
# skill of each of its two turrets by their defence level, and each turret
# was enabled and reloaded equal from its saved record.
if ! grep -q '^Island defence type 1 level 1: style 2008, skill 0\.75$' "$log" ||
   ! grep -q '^Island defence type 1 level 3: style 2009, skill 0\.75$' "$log" ||
   ! grep -Eq '^Interactive GateTurret: TestGateTurret style 2008 of player [A-Za-z]+, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log" ||
   ! grep -Eq '^Interactive TowerTurret: Turret style 2009 of player [A-Za-z]+, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log"; then
  echo "run.sh: the campaign did not choose the island defence's turrets, or they did not reload equal" >&2
  exit 1
fi
# The gate's turret tracks a moving target: the hall, the world's mission
# script, enabled the turret and the enemy raider drone, armed the turret
# with the cannon and ordered it to attack the raider, which its script
# then moved north each frame for a second and a half (a hull part from its
# style's entity world is what the turret's AI aims at); the turret drove its weapon after the part until its traverse and
# elevation stayed within half a degree of the wanted angles for a second,
# which the game logs once with the mount's limits, and the angles lie
# within them.
ordered=$(grep -n "^'Hall: GateTurret ordered to attack Raider'$" "$log" | head -1 | cut -d: -f1)
moved=$(grep -En "^'Hall: Raider moved north for 1\.5 s in [1-9][0-9]* frames'$" "$log" | head -1 | cut -d: -f1)
settled=$(grep -En '^Weapon ITEM_CANNON of GateTurret: yaw -?[0-9]+\.[0-9] pitch -?[0-9]+\.[0-9] within \[-?[0-9.]+, -?[0-9.]+\] \[-?[0-9.]+, -?[0-9.]+\]$' "$log" | head -1)
if [[ -z $ordered || -z $moved || -z $settled ]] || (( ordered >= moved || ordered >= ${settled%%:*} )) ||
   ! sed -E 's/.*yaw (-?[0-9.]+) pitch (-?[0-9.]+) within \[(-?[0-9.]+), (-?[0-9.]+)\] \[(-?[0-9.]+), (-?[0-9.]+)\]$/\1 \2 \3 \4 \5 \6/' <<< "$settled" |
     awk '{ exit !($1 >= $3 && $1 <= $4 && $2 >= $5 && $2 <= $6) }'; then
  echo "run.sh: the gate's turret was not ordered onto the moving raider, or its weapon did not settle on it within its mount's limits" >&2
  exit 1
fi
# The quay door watches for units in its way: the world's doorway script
# walked the courier drone through it, from 30 units before it to 20 beyond
# it in two and a half seconds. The door opened for the courier on its own
# as the drone came into its way (before the drone reached it), and closed
# by itself half a second after the drone had left its way, behind it.
setout=$(grep -n "^'Doorway: Courier sets out for the door'$" "$log" | head -1 | cut -d: -f1)
opened=$(grep -n "^'Door QuayDoor: opened'$" "$log" | head -1 | cut -d: -f1)
atdoor=$(grep -n "^'Doorway: Courier at the door'$" "$log" | head -1 | cut -d: -f1)
closed=$(grep -n "^'Door QuayDoor: closed'$" "$log" | head -1 | cut -d: -f1)
through=$(grep -n "^'Doorway: Courier through the door, 20 units beyond it'$" "$log" | head -1 | cut -d: -f1)
if ! grep -Eq '^Interactive Courier: TestCourier style 2021 of player [A-Za-z]+, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log" ||
   [[ -z $setout || -z $opened || -z $atdoor || -z $closed || -z $through ]] ||
   (( setout >= opened || opened >= atdoor || atdoor >= closed )) ||
   (( $(grep -c "^'Door QuayDoor: \(opened\|closed\)'$" "$log") != 2 )); then
  echo "run.sh: the quay door did not open once for the courier and close once behind it" >&2
  exit 1
fi
# The repair pad, a health pad of four seconds: the world's repairs script
# sent the courier drone, damaged to half its health as it loaded, onto the
# pad, whose timed use started from that health and filled it in two
# seconds, and the pad's use finished with the drone at full health.
uses=$(grep -n "^'Repairs: Patient uses RepairPad at health 0\.5'$" "$log" | head -1 | cut -d: -f1)
starts=$(grep -n "^'Pad RepairPad: Patient's repair starts at health 0\.5'$" "$log" | head -1 | cut -d: -f1)
repaired=$(grep -n "^'Pad RepairPad: Patient repaired to health 1\.0'$" "$log" | head -1 | cut -d: -f1)
full=$(grep -En "^'Repairs: Patient at full health after (1\.9|2\.0|2\.1) s'$" "$log" | head -1 | cut -d: -f1)
if ! grep -Eq '^Interactive Patient: TestPatient style 2021 of player Me, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log" ||
   [[ -z $uses || -z $starts || -z $repaired || -z $full ]] || (( uses >= starts || starts >= repaired || repaired >= full )) ||
   grep -q "^'Pad RepairPad: Patient's repair broke off" "$log"; then
  echo "run.sh: the repair pad did not fill the damaged courier's health in two seconds" >&2
  exit 1
fi
# The beam range started a laser caster on the enemy drone 100 units east
# of it for two seconds: one emission made the beam, which the caster fed
# four shots a second, and each shot's 5 hit points reached the drone (of
# its 100), whose side is fixed, as a hit on an entity without a side would
# not; the game's hit path told each hit (from no attacker).
beamhits=$(grep -cE '^Hit BeamTarget: 5\.00 from none, health [01]\.[0-9]{2} to 0\.[0-9]{2}$' "$log" || true)
if ! grep -Eq '^Interactive BeamTarget: TestBeamTarget style 2021 of player Enemy, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log" ||
   ! grep -q "^'Beam range: Beam starts on BeamTarget at health 1'$" "$log" ||
   ! { { (( beamhits == 8 )) && grep -q "^'Beam range: Beam streamed for 2 s (1 emission), BeamTarget from health 1 to 0\.6'$" "$log"; } ||
       { (( beamhits == 9 )) && grep -q "^'Beam range: Beam streamed for 2 s (1 emission), BeamTarget from health 1 to 0\.55'$" "$log"; }; }; then
  echo "run.sh: the laser caster did not stream into its target drone for two seconds, eight or nine shots of 5 hit points" >&2
  exit 1
fi
# The test world's owned carrier, scout drone and gate: each reloaded equal
# from its saved record like the post (the carrier's copy read while the
# carrier let go of its side's storage slot, as a saved game is read with
# the carrier gone), and the carrier and the gate were enabled. Once the world was filled, the spawner's drill hit the carrier,
# which holds its side's carrier record, past its "damaged" threshold, and
# the campaign's script heard of it; the drone, destroyed by its script as
# the world loaded, stayed a wreck for its style's expiry (one and a half
# seconds) and was then taken out of play; the gate's use, started by the
# drill, ran its two seconds to "usefinished".
if ! grep -Eq '^Interactive Flagship: Carrier style 2016 of player Me, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log" ||
   ! grep -Eq '^Interactive Scout: TestScout style 2017 of player Me, not enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log" ||
   ! grep -Eq '^Interactive Gate: TestGate style 2018 of player Me, enabled, [1-9][0-9]* bytes saved in memory, reloaded equal$' "$log" ||
   ! grep -q '^Hit Flagship: Carrier of player Me in storage slot 0, health 1\.00 to 0\.20$' "$log" ||
   ! grep -q "^'Campaign: damaged Flagship'$" "$log" ||
   ! grep -q "^'Scout Scout: destroyed'$" "$log" ||
   ! grep -Eq '^Wreck Scout: (disabled|removed) 1\.[5-7] s into the drill$' "$log" ||
   ! grep -q "^'Gate Gate: usefinished'$" "$log"; then
  echo "run.sh: the test world's carrier, drone or gate did not reload equal, its stored unit was not damaged, its wreck not taken out on its timer, or its gate's use did not finish" >&2
  exit 1
fi
# The Flagship's repair system: the drill's hit fell on its flight deck,
# the zone its health follows, and the carrier's repair system (switched on
# by the launch bay's repair crew, the deck at the top priority) repaired it
# over game time, some frames on.
repair=$(grep -E "^'Repair: zone FlightDeck 0\.20 -> [01]\.[0-9]{2} over [1-9][0-9]* frames'$" "$log" | head -1 || true)
if [[ -z "$repair" ]]; then
  grep -E "^'Repair|^Hit Flagship" "$log" >&2 || true
  echo "run.sh: the Flagship's repair system did not repair its hit flight deck over game time" >&2
  exit 1
fi
echo "${repair//\'/}"

# The Flagship's saved block read into its copy: the copy stands where the
# carrier stood, turned the same way, with its drones and deploy orders,
# and took its side's carrier record.
if ! grep -Eq '^Carrier Flagship reloaded at \(-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\) heading [0-9.]+ with [0-4] defence drones, [0-9]+ deploy orders and its side'"'"'s record: equal$' "$log"; then
  echo "run.sh: the Flagship's copy did not stand where it stood with its drones, orders and record" >&2
  exit 1
fi
# The carrier's deck: on the player's key the world's script hands a Roridu and a Rizir to
# the Flagship's side as its storage slots 1 and 5 and has the carrier take
# them aboard at once (EntityBasic.InstantDock), then asks both to deploy
# (EntityBasic.RequestDeploy): each record queues its slot with the carrier,
# whose next frame launches it through its bay (the ramp of slot 1, the lift
# of slot 5), in storage, then launching, then in the world. The Roridu,
# sent 320 units on out of its bay and back (EntityBasic.GoTo), drives
# there by its AI's follow component, burning its record's fuel, and tells
# how far it drove (at least 100 units) before it is taken aboard again
# and launched once more, so that the game follows both units as it saves.
deck_line() { grep -n "^'Deck: $1'$" "$log" | head -1 | cut -d: -f1; }
in1=$(deck_line 'Roridu of slot 1 in storage'); asked=$(deck_line 'the Roridu and the Rizir asked to deploy')
launch1=$(deck_line 'Roridu of slot 1 launching'); out1=$(deck_line 'Roridu of slot 1 in the world')
in5=$(deck_line 'Rizir of slot 5 in storage'); launch5=$(deck_line 'Rizir of slot 5 launching')
out5=$(deck_line 'Rizir of slot 5 in the world')
drove=$(grep -En "^'Deck: the Roridu, sent 320 units on and back, drove [0-9]+(\.[0-9]+)? units out of its bay before it docks; fuel 100 to [0-9]{1,2}(\.[0-9]+)?'$" "$log" | head -1 || true)
fuel=${drove%%:*}
driven=$(sed -E 's/^[0-9]+:.* drove ([0-9]+).*/\1/' <<< "$drove")
back1=$(grep -n "^'Deck: Roridu of slot 1 in storage'$" "$log" | sed -n 2p | cut -d: -f1)
again1=$(grep -n "^'Deck: Roridu of slot 1 in the world'$" "$log" | sed -n 2p | cut -d: -f1)
if [[ -z "$in1" || -z "$asked" || -z "$launch1" || -z "$out1" || -z "$in5" || -z "$launch5" || -z "$out5" ||
      -z "$fuel" || -z "$back1" || -z "$again1" ]] || (( driven < 100 )) ||
   (( in1 > asked || asked > launch1 || launch1 > out1 || out1 > fuel || fuel > back1 || back1 > again1 )) ||
   (( in5 > asked || asked > launch5 || launch5 > out5 )); then
  echo "run.sh: the carrier did not take the deck's Roridu and Rizir aboard, launch them in turn, have the Roridu drive at least 100 units burning its fuel and take it aboard again" >&2
  exit 1
fi
# Out of its bay again, the deck's Roridu was handed to the AI script's
# island crossing behaviour (the unit's EnableBehavior), whose hook asked
# the AI whether the Roridu can path to the far end of the world's route
# "Crossing" and told the answer as the hand-over ran, just before the deck
# told of it.
handed=$(deck_line "the Roridu is handed to the AI's island crossing")
crossing=$(grep -En "^'AI script: the island crossing can path to Crossing3: (yes|no)'$" "$log" | head -1 || true)
if [[ -z "$handed" || -z "$crossing" ]] || (( ${crossing%%:*} + 1 != handed )); then
  echo "run.sh: the deck's Roridu was not handed to the AI's island crossing, or its path across the island was not asked" >&2
  exit 1
fi
echo "island crossing: CanPath of the deck's Roridu to the route's end: $(sed -E "s/.*: (yes|no)'\$/\\1/" <<< "$crossing")"
# Before that the island crossing's hook searched cover for the Roridu at
# the route's start ("FindClosestCover" of the AI script) from the first
# other AI object near it; the search's answer is told (the test world has
# no building with a physics body on a navigation graph: no cover is
# expected there).
cover=$(grep -E "^'FindClosestCover: (cover at the crossing in slot [0-9]+|no cover within 2048 of the crossing from its threat|no threat within 4096 of the crossing)'$" "$log" | head -1 || true)
if [[ -z "$cover" ]]; then
  echo "run.sh: the island crossing's hook did not search cover for the deck's Roridu" >&2
  exit 1
fi
echo "island crossing: $(sed -E "s/^'(.*)'\$/\\1/" <<< "$cover")"
# The island AI composed the test world's island defence as a force of six
# points over the world's two spawn points (group A the landing place,
# group B the guard's post on the island) and spawned it by force points at
# once: units of the groups' types, each costing at least a point (the
# main run's generator is seeded from the clock, and a draw may spawn none).
if ! grep -Eq '^Island defence of Medusa: 6 points over groups A Landing, B IsleGuardPost, [0-6] units spawned$' "$log"; then
  echo "run.sh: the island defence of the test world was not composed and spawned by force points" >&2
  exit 1
fi
# The debug spawner filled the mission with units of the data root's unit
# templates up to the tracked limit (the command post, the two turrets, the
# raider, the carrier, the gate, the ruin, the courier, the duel's two
# turrets, the skirmish's three, the repair pad's patient, the beam's target
# drone, the carrier gun's target drone and the deck's Roridu and Rizir, the
# ward's two Roridus, the eight piloted units of both sides and the squads'
# four Roridus hold thirty-two places, the
# campaign's barque one more, the
# island defence's units and the island AI's defenders as many as they spawned), and with markers for them by
# side.
defence=$(grep -Eo '^Island defence of Medusa: 6 points over groups A Landing, B IsleGuardPost, [0-6] units spawned$' "$log" | grep -Eo '[0-6] units' | cut -d' ' -f1)
if ! grep -q "^Spawner: $((479 - defence - isle)) units, 512 tracked, 384 markers (192 own, 192 other), 384 AI objects\$" "$log"; then
  echo "run.sh: the spawner did not fill the session's lists" >&2
  exit 1
fi
# Every second of the action world the spawner tells where the world's
# carrier is, its heading, measured speed and throttles, whether the local
# player steers it, whether its record is shown and its hull afloat; and the
# carrier's mean frame time (aim 0.2 ms, never checked). The Flagship
# brought its side's carrier record into play, and the side's step of its
# unit list showed it (its record's trait word tells the shown activation):
# the drive took the input script's keys, the throttles rose, and the
# steered carrier sailed off its place at speed, somewhere new each second.
carrierlines() { grep -E '^Carrier Flagship: [0-9]+ s at ' "$1" || true; }
carriermoving() { # carriermoving <log>: the number of seconds the carrier was seen sailing
  carrierlines "$1" |
    grep -E ' s at \([^)]*\) heading [0-9]+\.[0-9], speed ([1-9][0-9]*\.[0-9]|0\.[1-9]), throttles -?[01]\.[0-9]{2} -?[01]\.[0-9]{2}, steered, shown, afloat, trait word 0x[0-9a-f]*[4-7c-f][0-9a-f]$' |
    grep -vc ' s at (0\.0, 160\.0, 0\.0) ' || true
}
if ! grep -Eq '^Carrier Flagship: 1 s at \(-?[0-9]+\.[0-9], -?[0-9]+\.[0-9], -?[0-9]+\.[0-9]\) heading [0-9]+\.[0-9], speed [0-9]+\.[0-9], throttles -?[01]\.[0-9]{2} -?[01]\.[0-9]{2}, steered, shown, afloat, ' "$log" ||
   (( $(carriermoving "$log") < 2 )) ||
   (( $(carrierlines "$log" | sed -E 's/^.* s at (\([^)]*\)).*$/\1/' | sort -u | wc -l) < 3 )) ||
   ! grep -Eq '^Carrier Flagship frame time: [0-9]+\.[0-9]{4} ms over [1-9][0-9]* frames$' "$log"; then
  carrierlines "$log" >&2
  echo "run.sh: the steered carrier was not shown, did not sail off under the scripted throttle, or its position, speed and frame time were not told" >&2
  exit 1
fi
grep -E '^Carrier Flagship' "$log" | tail -n 2
# The sailing carrier left a wake: once past its wave's least speed its hull
# points laid water decals behind it (the wake's line each second gives the
# decals laid so far, the wake strength and whether the sail effects run;
# the frame time above includes the wake).
if ! grep -Eq '^Carrier Flagship wake: [1-9][0-9]* decals, strength [01]\.[0-9]{2}, sails (on|off)$' "$log"; then
  grep -E '^Carrier Flagship wake: ' "$log" >&2 || true
  echo "run.sh: the sailing carrier left no wake" >&2
  exit 1
fi
grep -E '^Carrier Flagship wake: ' "$log" | tail -n 1
# On the launch key the test world's launch bay had the Flagship take its
# decoy launcher aboard and, once it was mounted, asked the carrier for a
# flare: the launcher's one round went, and the spawner's report of the
# carrier's launches tells it so every second after.
launched=$(grep -n "^'Launch bay: Flagship fires a decoy flare'$" "$log" | head -1 | cut -d: -f1)
spent=$(grep -n '^Carrier Flagship launches: decoy launcher with 0 rounds, [0-4] defence drones, [0-5] mount components$' "$log" | head -1 | cut -d: -f1)
if [[ -z "$launched" || -z "$spent" ]] || (( spent < launched )); then
  grep -E "^Carrier Flagship launches|^'Launch bay" "$log" >&2
  echo "run.sh: the test world's launch bay did not have the Flagship fire its decoy flare" >&2
  exit 1
fi
# Before that the launch bay loaded two defence drones into the Flagship's
# hold and had it launch them: both flew (the spawner's report tells two
# every second after), none was left in the hold, and the carrier's save,
# checked again as its drones came, read back into a copy that stands where
# it stood with the same two drones and its side's record.
if ! grep -q "^'Launch bay: Flagship launches defence drones, 0 left in its hold'$" "$log" ||
   ! grep -Eq '^Carrier Flagship launches: decoy launcher with 0 rounds, 2 defence drones, [0-5] mount components$' "$log" ||
   ! grep -Eq '^Carrier Flagship reloaded at \(-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\) heading [0-9.]+ with 2 defence drones, [0-9]+ deploy orders and its side'"'"'s record: equal$' "$log"; then
  grep -E "^Carrier Flagship (launches|reloaded)|^'Launch bay" "$log" >&2
  echo "run.sh: the Flagship did not launch two defence drones from its hold, or its save did not bring them back" >&2
  exit 1
fi
grep -E '^Carrier Flagship reloaded .* with 2 defence drones' "$log" | head -n 1
# The game made both drones behind the carrier, the second one spacing
# further back than the first, as units that keep their side.
if ! grep -q '^Carrier Flagship defence drone 1 up 3500 behind it, keeping its side$' "$log" ||
   ! grep -q '^Carrier Flagship defence drone 2 up 3660 behind it, keeping its side$' "$log"; then
  grep -E '^Carrier Flagship defence drone ' "$log" >&2 || true
  echo "run.sh: the Flagship's defence drones did not come up behind it as units that keep their side" >&2
  exit 1
fi
# With its launcher the Flagship took its gun aboard and was ordered to
# fight the enemy drone moored ahead of it: its AI gave the gun's mount the
# target, aimed the gun and fired it.
if ! grep -q '^Carrier Flagship mount 0 fires at GunTarget$' "$log"; then
  echo "run.sh: the Flagship's gun mount did not fire at its target" >&2
  exit 1
fi
# The same world, input script and spawner played twice more with the
# generator seeded, the time slice fixed (a sixtieth of a second) and the
# AI's threads kept in step with its updates: the
# carrier sails the same course, every second's position and speed as in
# the other run.
carrierargs="-seed 7 -timeslice 16.667 -aisync"
for run in 1 2; do
  mkdir -p "$home/carrier$run"
  (cd build/release/tidegame &&
   HOME="$home/carrier$run" ./Tidegame Test.ent -nosplash -nowaitres 1 -autoexit -spawner $carrierargs -inputscript "$home/mapclick.txt") > "$home/carrier$run/run.log" 2>&1 ||
    { tail -n 20 "$home/carrier$run/run.log" >&2; echo "run.sh: the carrier's run $run of the game failed" >&2; exit 1; }
done
if (( $(carriermoving "$home/carrier1/run.log") < 2 )) ||
   [[ "$(carrierlines "$home/carrier1/run.log")" != "$(carrierlines "$home/carrier2/run.log")" ]]; then
  diff <(carrierlines "$home/carrier1/run.log") <(carrierlines "$home/carrier2/run.log") | head -n 20 >&2 || true
  echo "run.sh: the carrier did not sail, or did not sail the same course in two runs of the same inputs" >&2
  exit 1
fi
carrierlines "$home/carrier1/run.log" | tail -n 1
# The Flagship's weapon mounts took their targets (the AI's own where a
# mount covers it, else an enemy the mount's own arc found): the targeting
# line counts them, the same in both runs of the same inputs.
mounttargets() { grep -E '^AI targeting: [0-9]+ sightings, [0-9]+ selections, [0-9]+ shots, [0-9]+ mount targets \([0-9]+ from arcs\)$' "$1" || true; }
if ! mounttargets "$home/carrier1/run.log" | grep -Eq ', [1-9][0-9]* mount targets ' ||
   [[ "$(mounttargets "$home/carrier1/run.log")" != "$(mounttargets "$home/carrier2/run.log")" ]]; then
  grep -E '^AI targeting: ' "$home/carrier1/run.log" "$home/carrier2/run.log" >&2 || true
  echo "run.sh: the Flagship's weapon mounts took no targets, or the targeting line differed between the carrier's two runs" >&2
  exit 1
fi
mounttargets "$home/carrier1/run.log"
# The action camera followed the carrier the player steers and told its
# matrix (the bits of its twelve floats) at three fixed frames of the
# session: the two runs of the same inputs give the same bits. On the map
# the previous key stepped the strategy camera one level out and the next
# key back in (and one further, past the three levels told).
cameralines() { grep -E '^Action camera: frame [0-9]+ matrix ([0-9a-f]{8} ?){12}$' "$1" || true; }
if ! grep -q '^Action camera: follows Flagship$' "$log" ||
   (( $(cameralines "$home/carrier1/run.log" | wc -l) != 3 )) ||
   [[ "$(cameralines "$home/carrier1/run.log")" != "$(cameralines "$home/carrier2/run.log")" ]] ||
   ! grep -q '^Strategy camera: zoom level 5 -> 6 -> 5$' "$log" ||
   ! grep -q '^Strategy camera: level 5 -> 4$' "$log"; then
  diff <(cameralines "$home/carrier1/run.log") <(cameralines "$home/carrier2/run.log") | head -n 20 >&2 || true
  echo "run.sh: the action camera did not follow the Flagship with the same matrices in two runs, or the map's zoom key did not step the strategy camera two levels" >&2
  exit 1
fi
cameralines "$home/carrier1/run.log" | tail -n 1
grep -E '^Strategy camera: zoom level ' "$log"
# Then it timed the aim step a holder runs for its weapons each frame, for
# 100 weapons on a mount with limits easing toward points that circle them
# (the line tells the mean time of a frame; aim 0.3 ms, never checked).
if ! grep -Eq '^Weapon aim: 100 weapons, 60 frames, mean [0-9]+\.[0-9]{3} ms a frame$' "$log"; then
  echo "run.sh: the spawner did not time the aim of 100 weapons" >&2
  exit 1
fi
# And the frame of 200 animated parts turning to their headings as the world
# runs them (the line tells the mean time of a frame; aim 0.2 ms, never
# checked).
if ! grep -Eq '^Animated parts: 200 parts, 60 frames, mean [0-9]+\.[0-9]{3} ms a frame$' "$log"; then
  echo "run.sh: the spawner did not time the frame of 200 animated parts" >&2
  exit 1
fi
# And the frame step of the bullets' streaks, for 100 weapons' bullets with
# all 16 streaks of each in flight (aim 0.5 ms, never checked).
if ! grep -Eq '^Bullet streaks: 100 weapons, 16 streaks, 60 frames, mean [0-9]+\.[0-9]{3} ms a frame$' "$log"; then
  echo "run.sh: the spawner did not time the streaks of 100 weapons' bullets" >&2
  exit 1
fi
# The test world's entities are the game's own classes (the world's count
# of game entities is logged), and its scripted hall enabled the two state
# machines placed under it as the world loaded.
if ! grep -Eq '^World worlds/Test\.ent: [1-9][0-9]* game entities$' "$log" ||
   ! grep -q '^Hall enabled 2 of its 2 subsidiaries$' "$log"; then
  echo "run.sh: the test world's game entities were not built or its hall did not enable its subsidiaries" >&2
  exit 1
fi
# Its parts, two quay crates, a bollard and a stack of 64 sacks, took their
# Component rows, and the quay door, the repair pad, the beam's caster and
# the island's two decks are parts of their own (the impact manager's pooled
# pieces are parts as well).
if ! grep -Eq '^World worlds/Test\.ent: 72 parts placed \(Component rows 9101 9102 9104 9105\), [1-9][0-9]* in all$' "$log"; then
  echo "run.sh: the test world's parts were not made with their Component rows" >&2
  exit 1
fi
# The first crate, hit by its script as the world loads, caught fire below
# half its health and burnt down; its death, an explosion whose area damage
# looked at the 64 nearest parts around it (the line tells the time it took;
# aim 0.2 ms, never checked), two or three pieces of debris and its "death"
# sound, came before the crate's own "OnDestroy", and its blast destroyed
# the crate beside it: the four lines come in this order.
hit=$(grep -n "^'Crate Pyre: hit for 25 of its 40 hit points'$" "$log" | head -1 | cut -d: -f1)
blast=$(grep -En '^Perish of Pyre: area damage over 64 candidates in [0-9]+\.[0-9]{3} ms, [23] pieces of debris, sound "death"$' "$log" | head -1 | cut -d: -f1)
perished=$(grep -n "^'Crate Pyre: perished'$" "$log" | head -1 | cut -d: -f1)
neighbour=$(grep -n "^'Crate Neighbour: destroyed'$" "$log" | head -1 | cut -d: -f1)
if [[ -z $hit || -z $blast || -z $perished || -z $neighbour ]] ||
   (( hit >= blast || blast >= perished || perished >= neighbour )); then
  echo "run.sh: the scripted hit did not burn the crate down, blow it up over its neighbours and destroy the crate beside it in order" >&2
  exit 1
fi
# The game object ran the mission world's session frames under that load; the line tells
# their mean and slowest time. Leaving out the slowest (the frame that waits
# for the save check's busy job, some second long), the aim is half a
# millisecond on average; the figure is printed, never checked, since a
# machine under other load would fail a good build on it.
framecount=$(sed -nE 's/^world worlds\/Test\.ent, ([0-9]+) frames, .*/\1/p' "$log" | tail -1)
if ! grep -Eq '^session frame: mean [0-9]+\.[0-9]{3} ms, slowest [0-9.]+ ms$' "$log" || [[ -z "$framecount" ]] || (( framecount < 2 )); then
  echo "run.sh: the game did not report its session frames" >&2
  exit 1
fi
sed -nE 's/^session frame: mean ([0-9.]+) ms, slowest ([0-9.]+) ms$/\1 \2/p' "$log" | tail -1 |
  awk -v n="$framecount" '{ printf "session frame without the slowest: mean %.3f ms over %d frames (aim 0.5 ms, not checked)\n", ($1 * n - $2) / (n - 1), n - 1 }'
# The action world's AI manager, made as the world was activated: the units
# of both sides that the game registered each got an AI object with a motion
# and an aim channel, filed with it; it ran once a world frame (never more
# often than the session's frames), and its throttled calls ran at the end
# of its updates.
aiobjects=$(sed -nE 's/^AI: ([0-9]+) objects \(([0-9]+) with motion and aim channels\), ([0-9]+) world updates, ([0-9]+) throttled calls$/\1 \2 \3 \4/p' "$log" | tail -1)
if [[ -z "$aiobjects" ]] || ! awk -v n="$framecount" '{ exit !($1 >= 1 && $2 == $1 && $3 >= 1 && $3 <= n) }' <<< "$aiobjects"; then
  echo "run.sh: the world's AI manager did not step the units' AI objects with their channels once a world frame" >&2
  exit 1
fi
echo "AI manager: $aiobjects (objects, with both channels, world updates, throttled calls)"
# Every one of those objects carries its unit's obstacle shapes (a unit's
# body, the carrier's hull), at least one an object, handed to the world's
# path finder; those of the units that stood still were stamped into the
# navigation graphs (how many were lifted out again as their units moved
# is told, not checked: the run's units may never stand still first).
aishapes=$(sed -nE 's/^AI obstacle shapes: ([0-9]+) on the objects \(([0-9]+) with the path finder\), ([0-9]+) stamped, ([0-9]+) freed$/\1 \2 \3 \4/p' "$log" | tail -1)
if [[ -z "$aishapes" ]] || ! awk -v n="${aiobjects%% *}" '{ exit !($1 >= n && $2 >= 1 && $2 <= $1 && $3 >= 1) }' <<< "$aishapes"; then
  echo "run.sh: the units' AI objects did not carry their obstacle shapes to the path finder, or none was stamped" >&2
  exit 1
fi
echo "AI obstacle shapes: $aishapes (on the objects, with the path finder, stamped, freed)"
# The world's AI runs its own collision monitor: the soldiers, the drones
# and the Rizirs join it with their collision records; its passes, the
# members that moved and the warnings it stored are counted at the exit
# (told, not checked: the test world's units stand still; the path run
# below checks the monitor on units that move).
aicollide=$(sed -nE 's/^AI collision monitor: ([0-9]+) members, ([0-9]+) passes, ([0-9]+) moved members handled, ([0-9]+) collision warnings, ([0-9]+) obstacle warnings, ([0-9]+) boundary warnings$/\1 \2 \3 \4 \5 \6/p' "$log" | tail -1)
if [[ -z "$aicollide" ]] || ! awk '{ exit !($1 >= 1) }' <<< "$aicollide"; then
  echo "run.sh: the world's units did not join its collision monitor" >&2
  exit 1
fi
echo "AI collision monitor: $aicollide (members, passes, handled, collision, obstacle and boundary warnings)"
# Every side with an AI side got its threat map set over the island as the
# world's navigation was built, and the units' AI objects, which carry their
# side, stamped themselves into their side's maps as far as their sensors
# reach, so some cell holds a threat.
aithreatsides=$(grep -Ec '^AI threat maps: side ".*" has a map of [1-9][0-9]* x [1-9][0-9]* cells of 2048$' "$log" || true)
aithreat=$(sed -nE 's/^AI threat maps: ([0-9]+) side sets, up to ([0-9]+) units stamped in them, highest cell ([0-9.]+)$/\1 \2 \3/p' "$log" | tail -1)
if (( aithreatsides < 2 )) || [[ -z "$aithreat" ]] || ! awk '{ exit !($1 >= 2 && $2 >= 1 && $3 > 0) }' <<< "$aithreat"; then
  echo "run.sh: the sides did not get their threat maps, or no unit of a side stamped a threat into them" >&2
  exit 1
fi
echo "AI threat maps: $aithreat (side sets, units stamped, highest cell)"
# The moving units' classes (the Roridu, the characters, the barque and the
# carrier) plan their motion with the AI's motion controller; the main
# thread's time of the world's AI updates is told at the exit (aim: below
# 2 ms a frame with 200 units following paths; told, never checked).
aitime=$(grep -E '^AI update time: min [0-9]+\.[0-9]{3} ms, median [0-9]+\.[0-9]{3} ms, max [0-9]+\.[0-9]{3} ms over [1-9][0-9]* world updates on the main thread, up to [0-9]+ units following paths, [1-9][0-9]* units moved by motion controllers$' "$log" | tail -1)
if [[ -z "$aitime" ]]; then
  echo "run.sh: the world's AI did not tell its update time, or no unit moved by a motion controller" >&2
  exit 1
fi
echo "$aitime (aim below 2 ms a frame with 200 units following paths, not checked)"
# The Roridus plan their motion through their pilot chains (path
# steering, the yield pilot and the drive pilot), and so do the characters
# (path steering, avoidance, the facing pilot and the animation pilot,
# which plays their locomotion); how many of each got 64 units from where
# they stood, of how many sides at once, and how many Roridus were
# reported stuck is told.
aipilots=$(grep -E '^AI pilots: [1-9][0-9]* Roridus drove through their pilot chains, [0-9]+ of them 64 units or more, of [0-9]+ sides at once; [0-9]+ reported stuck$' "$log" | tail -1)
aichars=$(grep -E '^AI pilots: [0-9]+ characters walked through their pilot chains, [0-9]+ of them 64 units or more, of [0-9]+ sides at once$' "$log" | tail -1)
if [[ -z "$aipilots" || -z "$aichars" ]]; then
  echo "run.sh: the world's AI did not tell how its Roridus drove and its characters walked through their pilot chains" >&2
  exit 1
fi
echo "$aipilots"
echo "$aichars"
# The flyers (the Rizirs and the drones) plan with the aircraft motion
# controller and their flight pilots; how many of them flew a goal of their
# pilots, and the highest such goal, are told (the test world gives its
# flyers no orders yet).
aiflight=$(sed -nE 's/^AI flight pilots: up to ([0-9]+) flyers on the aircraft motion controller, ([0-9]+) Rizirs and ([0-9]+) drones flew goals of their pilots, the highest at (-?[0-9]+)$/\1 \2 \3 \4/p' "$log" | tail -1)
if [[ -z "$aiflight" ]] || ! awk '{ exit !($1 >= 1) }' <<< "$aiflight"; then
  echo "run.sh: the world's flyers did not plan with the aircraft motion controller" >&2
  exit 1
fi
echo "AI flight pilots: $aiflight (flyers on the aircraft controller, Rizirs and drones that flew pilots' goals, highest goal)"
# The test world's piloted units, a Roridu, a Rizir, a drone and a walker
# of each side, were handed to the AI script's behaviour "PilotWay", which
# sent each on by a movement action; as the world ended the game told each
# one's kind, side and the way it covered from where it was first seen,
# and the time of the world's AI updates with every piloted unit in it
# (aim below 2 ms; told, never checked). The way covered is told for all.
for unit in "PilotRoriduMe Roridu Me" "PilotRoriduEnemy Roridu Enemy" "PilotRizirMe Rizir Me" \
            "PilotRizirEnemy Rizir Enemy" "PilotDroneMe drone Me" "PilotDroneEnemy drone Enemy" \
            "WalkerMe character Me" "WalkerEnemy character Enemy"; do
  read -r name kind side <<< "$unit"
  if ! grep -q "^'AI script: $name sent on its way'\$" "$log" ||
     ! grep -Eq "^Pilot: $name, a $kind of $side, covered [0-9]+\.[0-9] units of its way from \(-?[0-9.]+, -?[0-9.]+\)\$" "$log"; then
    echo "run.sh: the AI script did not send $name, a $kind of $side, on its way through its pilots" >&2
    exit 1
  fi
done
grep -E '^Pilot: (Pilot|Walker)[A-Za-z]+, a ' "$log" | head -n 8
# The piloted Rizirs and drones fly on their bodies (box models with
# collision geometry): each covered at least 100 units of its way.
for name in PilotRizirMe PilotRizirEnemy PilotDroneMe PilotDroneEnemy; do
  flown=$(grep -E "^Pilot: $name, a " "$log" | grep -Eo 'covered [0-9]+' | cut -d' ' -f2 | head -1)
  if [[ -z "$flown" ]] || (( flown < 100 )); then
    echo "run.sh: the piloted $name flew ${flown:-no} units of its way, fewer than 100" >&2
    exit 1
  fi
done
# The two piloted Roridus stand on the island, each switched on with the
# wheeled body its record asks for, set down on the terrain's collision
# body. The enemy's Roridu drove its way across the island (its side has no
# carrier whose telemetry range holds it back), arrived near the point its
# order named, its movement action done, at least 50 units from where it
# stood.
if ! grep -Eq "^AI: PilotRoriduEnemy of side 2 arrived at -?[0-9]+ -?[0-9]+, [0-9]+ units from its order's point -1060 75$" "$log" ||
   ! grep -q '^AI action done: WPMoveAction of PilotRoriduEnemy$' "$log"; then
  echo "run.sh: the enemy's piloted Roridu did not drive its way across the island to its end" >&2
  grep -E '^(AI: PilotRoridu|AI action done: .*PilotRoridu|Pilot: PilotRoridu)' "$log" >&2 || true
  exit 1
fi
covered=$(grep -E '^Pilot: PilotRoriduEnemy, a Roridu of Enemy, covered ' "$log" | head -n 1 | grep -Eo 'covered [0-9]+' | cut -d' ' -f2)
if [[ -z "$covered" ]] || (( covered < 50 )); then
  echo "run.sh: the enemy's piloted Roridu covered ${covered:-no} units of its way, fewer than 50" >&2
  exit 1
fi
echo "piloted Roridus: the enemy's drove ${covered} units across the island and arrived"
# The Roridu of "Me" is its side's carrier's unit: its way across the
# island lies well inside the carrier's telemetry range (3000 units less
# the pilot's margin of 1280, from the Flagship about 1000 units off), so
# that the range holds nothing back: it covered at least 50 units of its way
# too, and arrived.
mine=$(grep -E '^Pilot: PilotRoriduMe, a Roridu of Me, covered ' "$log" | head -n 1 | grep -Eo 'covered [0-9]+' | cut -d' ' -f2)
if [[ -z "$mine" ]] || (( mine < 50 )) ||
   ! grep -Eq "^AI: PilotRoriduMe of side 1 arrived at -?[0-9]+ -?[0-9]+, [0-9]+ units from its order's point -920 -75$" "$log"; then
  echo "run.sh: the piloted Roridu of Me covered ${mine:-no} units of its way, fewer than 50, or did not arrive" >&2
  exit 1
fi
echo "piloted Roridus: Me's drove ${mine} units across the island within its carrier's telemetry range and arrived"
if ! grep -Eq '^Pilot: AI update with [1-9][0-9]* piloted units \([0-9]+ Roridus, [0-9]+ characters, [0-9]+ Rizirs, [0-9]+ drones\): median [0-9]+\.[0-9]{3} ms, max [0-9]+\.[0-9]{3} ms over [1-9][0-9]* updates$' "$log"; then
  echo "run.sh: the world's AI did not tell its update time with its piloted units" >&2
  exit 1
fi
echo "$(grep -E '^Pilot: AI update with ' "$log" | head -n 1) (aim below 2 ms, not checked)"
# Two more runs of the test world with the AI's threads kept in step with
# its updates ("aisync"), the same seed and a fixed time slice: the same
# frames stand the units the motion controllers move in the same places,
# told as each world's AI goes, and tell the same ways of the piloted
# units.
for run in 1 2; do
  mkdir -p "$home/aisync$run"
  (cd build/release/tidegame &&
   HOME="$home/aisync$run" ./Tidegame Test.ent -nosplash -nowaitres 1 -autoexit -aisync -seed 7 -timeslice 20) > "$home/aisync$run.log" 2>&1 ||
    { echo "run.sh: the game's aisync run $run did not exit 0" >&2; exit 1; }
  grep -E '^AI position|^Pilot: [A-Za-z0-9]+(, a | stuck)' "$home/aisync$run.log" > "$home/aisync$run.positions" || true
  grep -E "^(AI island set-up|Island AI|Island tactic|'Trigger |'AI script: (guard|strike-back) tactic)" "$home/aisync$run.log" > "$home/aisync$run.island" || true
done
if ! grep -Eq '^AI positions after [1-9][0-9]* world updates: digest [0-9a-f]{16} of [1-9][0-9]* units$' "$home/aisync1.positions" ||
   ! cmp -s "$home/aisync1.positions" "$home/aisync2.positions"; then
  echo "run.sh: two aisync runs of the same frames did not stand the units in the same places" >&2
  diff "$home/aisync1.positions" "$home/aisync2.positions" >&2 || true
  exit 1
fi
# In the aisync runs the walker of "Me" walks on its capsule body (its
# style shows a box of a soldier's size) the 100 units of its way through
# its pilot chain and arrives near its order's point.
walked=$(grep -E '^Pilot: WalkerMe, a character of Me, covered ' "$home/aisync1.log" | grep -Eo 'covered [0-9]+' | cut -d' ' -f2 | head -1)
if [[ -z "$walked" ]] || (( walked < 64 )) ||
   ! grep -Eq "^AI: WalkerMe of side 1 arrived at -?[0-9]+ -?[0-9]+, [0-9]+ units from its order's point -960 0$" "$home/aisync1.log"; then
  echo "run.sh: in the aisync run the walker WalkerMe walked ${walked:-no} units of its way, fewer than 64, or did not arrive" >&2
  exit 1
fi
echo "aisync: the walker WalkerMe walked ${walked} units of its way and arrived"
# In both, the piloted Roridus end on the island's ground (it lies 2194 to
# 2218 units up), neither fallen through it nor thrown off.
for name in PilotRoriduMe PilotRoriduEnemy; do
  if ! grep -E "^AI position: $name " "$home/aisync1.positions" |
       awk '{ z = $NF; exit !(z > 2185 && z < 2260) }'; then
    echo "run.sh: the aisync run did not end with $name on the island's ground" >&2
    grep -E "^AI position: $name " "$home/aisync1.positions" >&2 || true
    exit 1
  fi
done
# The island AI's lines are the same in both: set up, spawned, and its
# tactics' scripts answering in the same order.
if ! grep -Eq '^Island AI IsleAI: spawned [1-9][0-9]* defenders$' "$home/aisync1.island" ||
   ! cmp -s "$home/aisync1.island" "$home/aisync2.island"; then
  echo "run.sh: two aisync runs of the same frames did not tell the same of the island AI" >&2
  diff "$home/aisync1.island" "$home/aisync2.island" >&2 || true
  exit 1
fi
echo "aisync: two runs of the test world told the same $(grep -c '^AI position:' "$home/aisync1.positions") unit positions ($(head -1 "$home/aisync1.positions"))"
# A short match that plays itself: the test world's strategy game with
# every side's AI, 2 game minutes at the fixed sixtieth of a second. Each
# game minute tells one line per player, the match ends with its winner
# (none at the time limit) and the game's end-of-match state, then the
# match's speed and frame times; the game exits 0 on its own. At minute 1,
# the half, the match saves through the session's save and loads that save
# again, and plays minute 2 from it.
mkdir -p "$home/match"
(cd build/release/tidegame &&
 HOME="$home/match" ./Tidegame Test.ent -nosplash -nowaitres 1 -match 2 -seed 7) > "$home/match.log" 2>&1 ||
  { echo "run.sh: the match did not exit 0" >&2; tail -n 40 "$home/match.log" >&2; exit 1; }
grep -E '^Match' "$home/match.log"
for minute in 1 2; do
  for side in Neutral Me Enemy; do
    if ! grep -Eq "^Match minute $minute $side: [0-9]+ units, [0-9]+ islands, [0-9]+ buildings, production [0-9.]+ \([0-9]+ made, [0-9]+ queued\), income [0-9.]+, resources [0-9.]+, [0-9]+ shots, [0-9]+ kills, [0-9]+ lost$" "$home/match.log"; then
      echo "run.sh: the match did not tell minute $minute of $side" >&2
      exit 1
    fi
  done
done
if ! grep -Eq '^Match saved at minute 1 as "match": [1-9][0-9]* bytes, hash [0-9a-f]{16}$' "$home/match.log" ||
   ! grep -Eq '^Match reloaded at minute 1 from "match": [1-9][0-9]* bytes, hash [0-9a-f]{16}$' "$home/match.log"; then
  echo "run.sh: the match did not save and load again at minute 1" >&2
  exit 1
fi
if ! grep -Eq '^Match end at minute [12] by (the time limit|game over): winner [A-Za-z]+; end-of-match state [0-9]+ ' "$home/match.log" ||
   ! grep -Eq '^Match save: [1-9][0-9]* bytes, hash [0-9a-f]{16}$' "$home/match.log" ||
   ! grep -Eq '^Match speed: [0-9.]+ game minutes a wall second over [1-9][0-9]* frames' "$home/match.log"; then
  echo "run.sh: the match did not end with its winner, its save and its speed" >&2
  exit 1
fi
for step in frame AI navigation physics; do
  if ! grep -Eq "^Match times, $step: median [0-9.]+ ms, p99 [0-9.]+ ms, slowest [0-9.]+ ms over [1-9][0-9]* frames$" "$home/match.log"; then
    echo "run.sh: the match did not time its $step steps" >&2
    exit 1
  fi
done
# The three sides are player objects: the neutral side without unit
# records, "Me" and "Enemy" with the eleven the data root's carrier content
# rows give them; their islands handed what they mined to their production
# each frame, and each side's incomes are told.
if ! grep -Eq '^player Neutral: 0 unit records, production income [0-9.]+, resource income [0-9.]+, mined [0-9.]+$' "$log" ||
   ! grep -Eq '^player Me: 11 unit records, production income [0-9.]+, resource income [0-9.]+, mined [0-9.]+$' "$log" ||
   ! grep -Eq '^player Enemy: 11 unit records, production income [0-9.]+, resource income [0-9.]+, mined [0-9.]+$' "$log"; then
  echo "run.sh: the sides' player objects were not reported with their unit records" >&2
  exit 1
fi
# Each side's production counted its islands once the game ran, made the
# one supply crate the campaign ordered out of its starting resources, and
# holds the rest.
for side in Me Enemy; do
  if ! grep -Eq "^Production: $side counts [0-9]+ islands, [0-9]+ connected; production [0-9.]+, resources [0-9.]+ of [0-9.]+$" "$log" ||
     [[ $(grep -c "^Production: $side produced ITEM_SUPPLY_CRATE$" "$log") != 1 ]] ||
     ! grep -Eq "^Production: $side holds [0-9.]+ resources of [0-9.]+, 0 items queued$" "$log"; then
    echo "run.sh: the production of $side did not make its one supply crate" >&2
    grep '^Production: ' "$log" >&2 || true
    exit 1
  fi
done
echo "production: $(grep -E '^Production: (Me|Enemy) (produced|holds)' "$log" | tr '\n' ';')"
# The campaign's first world supplies the sides through the players'
# natives: the enemy's strategic AI with its three advisors made in the AI
# script module, and its AI side handed to the script; our barque sent, the carrier loaded with the stockpile's
# Roridu bodies (four of the six: the carrier holds at most four), and the
# waypoint the script set on our carrier shown once the next frame found
# the carrier in the world.
if ! grep -q '^Player "Enemy": strategic AI with 3 advisors: ZAR_EmpireAdvisor, ZAR_MilitaryAdvisor, ZAR_ProductionAdvisor$' "$log" ||
   ! grep -q "^'Campaign: the enemy has its AI side'$" "$log" ||
   ! grep -q "^'Campaign: barque sent'$" "$log" ||
   ! grep -q "^'Campaign: cargo loaded, 4 Roridu bodies on the carrier, 2 in the stockpile'$" "$log" ||
   [[ $(grep -c '^Player 1: waypoint "#wp_carrier" shown on Flagship$' "$log") != 1 ]]; then
  echo "run.sh: the campaign did not make the enemy's advisors, send our barque, load our cargo or show our waypoint" >&2
  exit 1
fi
# The barque the campaign sent appeared (its record's entity, of the
# barque's style) beside Medusa, set off for the carrier (75 map units
# short of it on its island's side), arrived alongside (within 80 of the
# carrier lying still) and began unloading there, each state once.
barquestates='Barque state 0 -> 1 \(to the carrier\)\|::Barque center\([0-9.-]+,[0-9.-]+\)\|::SendToCarrier carrierPos\([0-9.-]+,[0-9.-]+\) carrierAngle\([0-9.-]+\) islandPos\([0-9.-]+,[0-9.-]+\)\|Barque state 1 -> 0 \(idle\)\|Barque state 0 -> 3 \(unloading\)\|'
if grep -q '^Cannot spawn template -1: no unit class$' "$log" ||
   ! grep -E '^(Barque state |::Barque center|::SendToCarrier )' "$log" | tr '\n' '|' | grep -Eq "^$barquestates"; then
  echo "run.sh: the campaign's barque did not appear, sail to the carrier and begin unloading there" >&2
  grep -E '^(Barque state |::Barque |::SendToCarrier |Cannot spawn template -1)' "$log" >&2 || true
  exit 1
fi
echo "barque: $(grep -E '^Barque state ' "$log" | tr '\n' ';')"
# The barque set off with what the stockpile kept once the carrier had
# taken its bodies (the two Roridu bodies left and the campaign's two
# supply crates) and unloaded the crates at the carrier, whose hold has no
# room for more bodies (those stay aboard).
if ! grep -q '^Naval: barque of Me loaded 4 items at the stockpile$' "$log" ||
   ! grep -q '^Naval: barque of Me unloaded 2 items at the carrier$' "$log"; then
  echo "run.sh: the barque did not take its cargo at the stockpile or unload it at the carrier" >&2
  grep -E '^Naval: barque ' "$log" >&2 || true
  exit 1
fi
# Every side with an AI side has its AI player once the world is entered,
# with its tactics manager of the AI script's class for sides: the enemy's
# experts are its strategic AI's three advisors; each unit's combat solver
# is a class the AI script has.
if ! grep -Eq '^AI player 1: tactics manager SideTacticsManager, 0 experts, [0-9]+ fight groups$' "$log" ||
   ! grep -Eq '^AI player 2: tactics manager SideTacticsManager, 3 experts, [0-9]+ fight groups$' "$log" ||
   grep -q 'is no combat solver class' "$log"; then
  echo "run.sh: the AI players were not set up, or a unit's combat solver class is missing" >&2
  grep -E '^AI player |is no combat solver class' "$log" >&2 || true
  exit 1
fi
# Each side's tactics manager took the squad its side's Roridus formed
# along their route into its tactic, which manages it; the side with a
# strategic AI got an expert set of the AI script's expert pair, whose
# scout wrote a need the guard's solution answered and ran.
if ! grep -q "^'AI script: side tactics manager of Me assigns its squad to a tactic, managed'$" "$log" ||
   ! grep -q "^'AI script: side tactics manager of Enemy assigns its squad to a tactic, managed'$" "$log" ||
   ! grep -q '^AI experts of player 2: 2 experts$' "$log" ||
   ! grep -q "^'AI script: scout expert writes a need to watch the ground'$" "$log" ||
   ! grep -q "^'AI script: guard expert watches, 1 asked, no last solution'$" "$log"; then
  grep -E "^(AI experts of |'AI script: (side tactics manager|scout expert|guard expert))" "$log" >&2 || true
  echo "run.sh: a side's tactics manager did not take its squad, or the experts wrote no need and ran no solution" >&2
  exit 1
fi
grep -E "^'AI script: side tactics manager of " "$log" | sort | uniq -c
# The campaign's first hint, shown from its script until it is hidden: the
# hint window took it as its first and slid it in from the left edge to its
# place in the layout.
if ! grep -q "^'Campaign: hint 1 shown, any hint visible 1'$" "$log" ||
   ! grep -Eq '^Hint window: hint 1 in place at 16 120, [1-9][0-9]* x [1-9][0-9]*$' "$log"; then
  echo "run.sh: the campaign's hint was not shown and slid into place" >&2
  exit 1
fi
# The hint and the campaign's arrival message entered the session's message
# log, stamped with the campaign time, and the message reached the strategic
# map's console.
if ! grep -Eq "^Message log: entry [0-9]+ of type 8, '#hint_first_world' at [0-9]{2}: [0-9]{2}:[0-9]{2}$" "$log" ||
   ! grep -Eq "^Message log: entry [0-9]+ of type 1, '#msg_first_world' at [0-9]{2}: [0-9]{2}:[0-9]{2}$" "$log" ||
   ! grep -Eq "^Message console: '#msg_first_world' shown, [0-9]+ waiting$" "$log"; then
  grep -E "^Message (log|console): " "$log" >&2 || true
  echo "run.sh: the hint and the campaign's message did not reach the message log and the console" >&2
  exit 1
fi
# Each side's recount shows its network statistics: the (connected, all)
# pairs of its plain islands, factories, mines and defences, and its
# resources.
for side in Neutral Me Enemy; do
  if ! grep -Eq "^Network: $side: Island network stats:\|\|  Neutral: [0-9]+ of [0-9]+\|  Factory: [0-9]+ of [0-9]+\|  Mines: [0-9]+ of [0-9]+\|  Defence: [0-9]+ of [0-9]+\|\|  Available Resources: [0-9]+$" "$log"; then
    echo "run.sh: the network statistics of $side were not shown" >&2
    grep '^Network: ' "$log" >&2 || true
    exit 1
  fi
done
echo "network: $(grep -E '^Network: ' "$log" | tail -n 3 | tr '\n' ';')"
# Each side built its unit list once from the data root's unit rows (none
# for the neutral side): the carrier first, four Roridu with the Roridu's
# gun slot, four Rizir with the Rizir's gun and rocket slots, the mirror
# and the barque, none of them equipped yet; and the records' per-frame
# step over the 22 records of the two others is told (its time is not
# judged here).
unitrecord='[0-9a-f]+/[0-9a-f]+/[0-9.]+'
unitlist="\\(0:1/$unitrecord/slots=/items= 1:4/$unitrecord/slots=4062/items= 2:4/.* 5:3/$unitrecord/slots=4060,4061/items= 6:3/.* 9:mirror of -?[0-9]+ 10:2/$unitrecord/slots=/items=\\)\$"
if ! grep -Eq '^unit list of player Neutral: 0 records from [1-9][0-9]* unit rows \(\)$' "$log" ||
   ! grep -Eq "^unit list of player Me: 11 records from [1-9][0-9]* unit rows $unitlist" "$log" ||
   ! grep -Eq "^unit list of player Enemy: 11 records from [1-9][0-9]* unit rows $unitlist" "$log" ||
   ! grep -Eq '^unit records: Process over 22 records, [0-9]+\.[0-9]{4} ms a frame over [1-9][0-9]* frames$' "$log"; then
  echo "run.sh: the sides' unit lists were not built from the unit rows, or their step was not told" >&2
  exit 1
fi
# The test world's opening cutscene plays beside the game as the campaign
# sees the world loaded: its actor point places the marker, its script
# action speaks and raises the point's timeline event, and it finishes at
# its end; the second point plays the intro video (data/videos/intro.wmv,
# ten pictures) through the game's video player, a video widget over the
# screen that decodes its pictures as it is drawn, and finishes with it.
if ! grep -q '^Cutscene Opening placed Marker at 16 64 0$' "$log" ||
   ! grep -q "^'Cutscene Opening: script action'$" "$log" ||
   ! grep -q "^'Cutscene Opening: timeline event 1'$" "$log" ||
   ! grep -q "^'Cutscene Opening: finished'$" "$log" ||
   ! grep -q '^Video videos/intro\.wmv: its sound plays through default_video in scene 4$' "$log" ||
   ! grep -Eq '^Video videos/intro\.wmv: 10 frames decoded, [1-9][0-9]* drawn, ended$' "$log" ||
   ! grep -q "^'Cutscene OpeningVideo: finished'$" "$log"; then
  echo "run.sh: the test world's opening cutscene did not play to its end" >&2
  exit 1
fi
# The campaign's first world: the flagship speaks one line through the
# game's dialog player, its subtitle shown in the in-game mode and its sound
# "dialogs/dlg_voyage" of the data's own (a generated tone) played at the
# speaker (the carrier has no face to move), and the line's dialog serial
# plays. Its end comes with the sound's end on the audio output's clock,
# which the frames do not follow: it is told, not checked.
if ! grep -q '^Dialog line "#dlg_voyage" in mode 2 by Flagship: subtitle shown, sound dialogs/dlg_voyage playing, lip-sync none$' "$log" ||
   ! grep -Eq "^'Campaign: dialog line [1-9][0-9]* playing 1'$" "$log"; then
  echo "run.sh: the campaign's dialog line did not show its subtitle and play its sound through the dialog player" >&2
  grep -E '^Dialog line |Campaign: dialog' "$log" >&2 || true
  exit 1
fi
echo "dialog: $(grep -E '^Dialog line ' "$log" | tr '\n' ';')"
# As the map shows, the campaign engages the time warp for a voyage through
# the scripts' natives (the data's factor 4, constant 3246, at once), the
# strategic clock runs four times as fast as before it for a quarter of a
# second of game time, and the campaign stops it (or leaving the map does).
warpline=$(grep -E "^'Campaign: time warp stopped( as the map closed)? after [0-9.]+ s, the strategic clock ran [0-9.]+ times as fast, factor 1, warping 0'$" "$log" | head -1 || true)
warpratio=$(sed -E 's/.* ran ([0-9.]+) times .*/\1/' <<<"$warpline")
if ! grep -q "^'Campaign: time warp engaged for a voyage, factor 4, warping 1'$" "$log" || [[ -z $warpline ]] ||
   ! awk -v r="$warpratio" 'BEGIN { exit !(r > 3.8 && r < 4.2) }'; then
  echo "run.sh: the campaign did not engage the time warp, run the strategic clock four times as fast and stop it" >&2
  grep -E "Campaign: time warp" "$log" >&2 || true
  exit 1
fi
echo "campaign warp: $warpline"
# On the automatic exit's way the game saved itself as "run_check", the
# game manager loaded that save into the running session, and the loaded
# game object held what was saved; the game then played on to its exit.
# The load gives back every tracked entity the save held: as many after it
# as before. The content compared holds the 22 unit records of the two
# sides, each with its slot, kind, state word, health and equipment.
if ! grep -Eq '^Save check run_check: game content matches, 22 unit records, ([0-9]+) tracked entities before, \1 after$' "$log"; then
  echo "run.sh: the game was not saved and loaded again with its content and every tracked entity" >&2
  exit 1
fi
# The same load put the AI's units back where they stood when the game was
# saved (by name, to a tenth of a unit), as many as before.
if ! grep -Eq '^Save check run_check: AI unit positions match, ([1-9][0-9]*) units before, \1 after$' "$log"; then
  echo "run.sh: the save check's load did not stand the AI's units where they stood when it saved" >&2
  grep -E '^(Save check run_check: AI unit positions|Saved AI units:)' "$log" >&2 || true
  exit 1
fi
# The units' AI objects plan through their handlers, which the save wrote
# with their plans; the load told how many units it gave back a plan.
# The AI scripts put the unit handed to the island crossing, with its
# side's units of its kind near it, into a squad built in a formation and
# ordered along the route "Crossing" (the save check above keeps its plan).
if ! grep -Eq "^'AI script: squad of [1-9][0-9]* units of the crossing, built, ordered along Crossing'$" "$log"; then
  echo "run.sh: the AI scripts did not form and order the crossing's squad" >&2
  grep -E "^'AI script: (squad|no squad)" "$log" >&2 || true
  exit 1
fi
if ! grep -Eq '^Save check run_check: AI handlers: [1-9][0-9]* units, [0-9]+ plans saved$' "$log"; then
  echo "run.sh: the save check found no unit whose AI plans through a handler" >&2
  grep -E '^Save check run_check: AI handlers' "$log" >&2 || true
  exit 1
fi
# Each side's two Roridus went into a squad of their own, built in a
# formation, ordered along their side's route and then to wait. The save
# check played 30 frames after its save and as many after its load, and
# told how far apart they left the AI's units (the frames after a load run
# longer in world time: their distance is told, not judged), none missing.
if ! grep -q "^'AI script: squad of 2 units along SquadWest, built, then a wait'$" "$log" ||
   ! grep -q "^'AI script: squad of 2 units along SquadEast, built, then a wait'$" "$log"; then
  echo "run.sh: the AI scripts did not form and order each side's squad" >&2
  grep -E "^'AI script: (squad|no squad)" "$log" >&2 || true
  exit 1
fi
# The test world has its sea, still water at level 0 (the level its units
# and its carrier stand at; its quay's parts stand above it, its island
# 2190 units up): the squads' Roridus, placed over the open sea, float on
# the water entity's plane and drive on it. Each squad's leader followed
# its side's route to its end and waited there, and the squad arrived in
# formation (the largest distance of a member from its slot is told, not
# judged), in that order.
if ! grep -q "^World 'Test': still water at level 0\.0$" "$log"; then
  echo "run.sh: the test world did not get its sea" >&2
  exit 1
fi
for leader in WestRoriduA EastRoriduA; do
  routed=$(grep -n "^AI action done: RouteFollowAction of $leader\$" "$log" | head -1 | cut -d: -f1 || true)
  waited=$(grep -n "^AI action done: WaitAction of $leader\$" "$log" | head -1 | cut -d: -f1 || true)
  formed=$(grep -nE "^AI squad $leader arrived in formation: max slot error [0-9]+\.[0-9]$" "$log" | head -1 | cut -d: -f1 || true)
  if [[ -z "$routed" || -z "$waited" || -z "$formed" ]] || (( routed > waited || waited > formed )); then
    echo "run.sh: the squad led by $leader did not follow its route across the sea, wait and arrive in formation" >&2
    grep -E "^(AI action done: [A-Za-z]+ of $leader|AI squad $leader )" "$log" >&2 || true
    exit 1
  fi
done
grep -E '^AI squad (West|East)RoriduA arrived in formation' "$log"
if ! grep -Eq '^Save check run_check: 30 frames after the save and after the load the AI units stand at most [0-9]+\.[0-9]{2} apart \([A-Za-z0-9_-]+\), ([1-9][0-9]*) units before, \1 after, 0 missing; [0-9]+\.[0-9]{3} s of world time before, [0-9]+\.[0-9]{3} s after$' "$log"; then
  echo "run.sh: the save check did not play the same frames after its save and its load" >&2
  grep -E '^Save check run_check: 30 frames' "$log" >&2 || true
  exit 1
fi
# The input script's map key switched the session to the strategic map,
# whose camera told where it shows the map from; the first mouse button's
# press and release over the map target, at the map point the camera's
# projection puts under the pointer (about 31, 1.6), reached the session's
# map click (its map point and the island nearest to it, Gorgon, are
# told); in the move mode of the pointer controller the click sent the
# controlled carrier there, its waypoints started; the map key again
# switched back to the action view, in this order and before the
# automatic exit.
viewlines=$({ grep -E '^(Strategy camera: shows .*|View switched to the map|View switched to the action view|Map click at .*|Carrier waypoints started: .*)$' "$log" || true; } | tr '\n' '|')
vieworder='Strategy camera: shows level 5, 24000\.00 units high, from [0-9]\.[0-9]{2} [0-9]\.[0-9]{2}\|View switched to the map\|Map click at (29|3[0-3])\.[0-9]{2} [0-3]\.[0-9]{2}, nearest island Gorgon\|Carrier waypoints started: [1-9][0-9]* \(kinds [^|]*\) to island Gorgon\|View switched to the action view\|'
if ! [[ "$viewlines" =~ $vieworder ]]; then
  echo "run.sh: the input script did not switch the view to the map, click the map onto Gorgon, send the carrier there and switch back to the action view" >&2
  exit 1
fi
# Each switch moved the live feed first: it shrank into its corner before
# the map showed and grew over the screen before the action view came back,
# each in ln 7 / 6 = 0.32 s of steady frames (fast at first, a seventh of
# the speed at the end), never more than the second of the slowest speed
# (a long frame near the end adds its own length).
feedlines=$({ grep -E '^(Live feed: .*|View switched to the map|View switched to the action view)$' "$log" || true; } | tr '\n' '|')
feedorder='Live feed: in its corner after (0\.(3[1-9]|[4-9][0-9])|1\.[0-9]{2}) s\|View switched to the map\|Live feed: over the whole screen after (0\.(3[1-9]|[4-9][0-9])|1\.[0-9]{2}) s\|View switched to the action view\|'
echo "live feed: $(grep -E '^Live feed: ' "$log" | tr '\n' ';')"
if ! [[ "$feedlines" =~ $feedorder ]]; then
  echo "run.sh: the live feed did not shrink before the map and grow before the action view" >&2
  echo "$feedlines" >&2
  exit 1
fi
# The carrier's waypoints became its record's route, which was processed
# into a path that its follower sails.
if ! grep -Eq '^Carrier route processed: path [1-9][0-9]* points, route [0-9]+ entries, (sailing|searching)$' "$log"; then
  echo "run.sh: the carrier's waypoints did not become a route its record sails" >&2
  exit 1
fi
# The ships' routes search on the sea: the world's navigation chose the
# path request manager over the "Pathfinder" thread's slots on the flight
# registry's height-map graph, before the carrier's route was processed (its
# open-sea legs are sailed straight; a leg search, when one is made, is told
# with its graph, its ends and the thread it ran on).
searches=$(grep -n "^AI navigation: the ships' routes search on \"HeightMapGraph\" through the \"Pathfinder\" thread's slots$" "$log" | head -1 | cut -d: -f1)
processed=$(grep -n '^Carrier route processed: ' "$log" | head -1 | cut -d: -f1)
if [[ -z "$searches" || -z "$processed" ]] || (( searches > processed )) ||
   grep -E '^AI path requests: search [0-9]+ ' "$log" | grep -vEq '(queued for the "Pathfinder" thread|ended on the "Pathfinder" thread after [0-9]+ polls: [0-9]+ points)$'; then
  grep -E '^AI (navigation: the ships|path requests)' "$log" >&2 || true
  echo "run.sh: the ships' routes did not search on the sea graph through the pathfinder's slots" >&2
  exit 1
fi
grep -E '^AI path requests: ' "$log" | tail -n 2 || true
# The route's path line on the map drew the path with its corners cut (its
# two ends kept, fewer points than the path sails), then the route entries.
pathline=$(grep -E "^Carrier path line: [0-9]+ of the path's [0-9]+ points, then [0-9]+ route entries$" "$log" | head -1 || true)
if ! [[ "$pathline" =~ ^Carrier\ path\ line:\ ([0-9]+)\ of\ the\ path.s\ ([0-9]+)\ points ]] ||
   (( BASH_REMATCH[1] < 2 || BASH_REMATCH[1] >= BASH_REMATCH[2] )); then
  echo "run.sh: the carrier's path line did not draw its path with the corners cut" >&2
  exit 1
fi
# The record, put on the strategic map where its carrier stood as the
# route was processed, sailed the route across the strait; near Gorgon the
# side's carrier came to that island, and the campaign, asked whether it
# takes the arrival ("OnCarrierReachedDestination"), let it in, after the
# route was processed.
sent=$(grep -n '^Carrier route processed: path [1-9][0-9]* points, route [0-9]* entries, sailing$' "$log" | head -1 | cut -d: -f1)
arrived=$(grep -n "^'Campaign: carrier reached Gorgon'$" "$log" | head -1 | cut -d: -f1)
if [[ -z "$sent" || -z "$arrived" ]] || (( arrived < sent )); then
  echo "run.sh: the carrier's record did not sail its route to Gorgon and arrive there" >&2
  exit 1
fi
# The record sailed that route by the strategic route follower: it set out
# on the route's control points resampled and smoothed, and reached the
# route's end.
setout=$(grep -En '^Route follower: carrier sets out on ([2-9]|[1-9][0-9]+) control points, ([2-9]|[1-9][0-9]+) samples, [0-9]+\.[0-9] map units$' "$log" | head -1 | cut -d: -f1)
reached=$(grep -En "^Route follower: carrier reached its route's end at -?[0-9]+\.[0-9] -?[0-9]+\.[0-9] after [1-9][0-9]* steps$" "$log" | head -1 | cut -d: -f1)
if [[ -z "$setout" || -z "$reached" ]] || (( reached < setout )); then
  grep -E '^Route follower: ' "$log" >&2 || true
  echo "run.sh: the carrier's record did not sail its route to Gorgon by the route follower" >&2
  exit 1
fi
grep -E '^Route follower: carrier ' "$log" | head -n 2
# The strategic map as it was left: the frames it was shown, its two
# islands and their links, the carrier's markers (the controlled side's
# carrier among them, shown) with the rings they own, and the draws the
# device recorded over the map's frames.
if ! grep -Eq '^Strategy map: shown [1-9][0-9]* frames: 2 islands, [0-9]+ links, [1-9][0-9]* markers \([1-9][0-9]* shown\), [1-9][0-9]* rings, [1-9][0-9]* draws recorded over [1-9][0-9]* frames drawn$' "$log"; then
  grep -E '^Strategy map: shown ' "$log" >&2 || true
  echo "run.sh: the strategic map did not show its islands, links, markers and rings or record their draws" >&2
  exit 1
fi
grep -E '^Strategy map: shown ' "$log" | head -n 1
# While its record cruised, the carrier reported its path follower's speed
# as its own.
if ! grep -Eq "^Carrier Flagship cruising: speed ([0-9]+\.[0-9]+), its path follower's \1$" "$log"; then
  grep -E '^Carrier Flagship cruising: ' "$log" >&2 || true
  echo "run.sh: the cruising carrier did not report its path follower's speed" >&2
  exit 1
fi
# Every frame ran through the material system's frame calls; the line tells
# how often the device was sent a depth bias and a cull mode.
if ! grep -Eq '^material frames [1-9][0-9]* begun, [1-9][0-9]* ended; depth bias sent [0-9]+, cull mode sent [0-9]+$' "$log"; then
  echo "run.sh: the game did not report its material frames" >&2
  exit 1
fi
# The engine's modules once the game had started: the grass material
# manager made before the materials were read, the weather manager and the
# game's world manager after them, the game's own modules and the UI
# manager, which hears the engine's events as one of them.
if ! grep -Eq '^engine modules: .* GrassMaterialManager .*WeatherManager WorldManager .*CFramework .*UIManager( |$)' "$log"; then
  echo "run.sh: the engine's modules did not include the grass material, weather and UI managers in their order" >&2
  exit 1
fi
# The start requested every shader permutation the material classes and the
# pipeline may draw with; the device took each at once and translated only
# those a frame's draw bound (the line tells the start's time and both
# counts).
# None was made while drawing: as many were made in all as the start
# requested.
if ! grep -Eq '^start-up [0-9]+\.[0-9] ms: ([1-9][0-9]*) shader permutations requested, \1 made in all, [1-9][0-9]* bound by a frame$' "$log"; then
  echo "run.sh: the game did not report its start-up time with the shader permutations requested and bound" >&2
  exit 1
fi
# The GUI set-up taught the widget manager the game's six widget kinds
# (ticker text, message console, ship log, achievements, objective tree,
# HUD group) before the first layout, once.
if (( $(grep -c '^GUI: 6 widget classes registered$' "$log" || true) != 1 )); then
  echo "run.sh: the GUI set-up did not register the game's six widget classes once" >&2
  exit 1
fi
# The live feed drew the test world through the action camera: the device
# took the base meshes of its tiles and the detail meshes of its blocks and
# its grass clusters, into the picture and into the depth, in each of the
# world's two stays. The blocks in view in the last frame are those the
# camera sees from the carrier it follows.
drawnlines=$(grep -cE '^World worlds/Test\.ent drawn: terrain [1-9][0-9]* base and [1-9][0-9]* detail mesh draws \([0-4] of 4 blocks visible in the last frame\), [1-9][0-9]* grass cluster draws and [1-9][0-9]* into the depth$' "$log" || true)
if (( drawnlines != 2 )); then
  echo "run.sh: the test world's terrain and grass were not drawn in both of its stays" >&2
  exit 1
fi
# The heads-up display made a panel for each CameraHud row, each with its
# layout, and loaded its frame; it ran every frame of the action view over
# the widget pass, and its step was timed (aim: under 0.3 ms; logged, not
# checked).
if ! grep -q '^HUD: 2 panels from the CameraHud records (2 with their layout), frame loaded$' "$log" ||
   ! grep -Eq '^HUD: [1-9][0-9]* frames updated, [1-9][0-9]* widgets drawn in the last$' "$log" ||
   ! grep -Eq '^HUD: step [0-9.]+ ms mean over [1-9][0-9]* frames$' "$log"; then
  echo "run.sh: the heads-up display did not load its panels and frame, or did not run over the drawn frames" >&2
  exit 1
fi
# The carrier the controlled side starts with took control as it became
# its current unit, on its bridge: that view names no HUD panel (only the
# gunner's and the exterior view do, by their camera rows; the exterior
# row names the vehicle panel), so the HUD keeps no panel and its frame
# hidden while the carrier is steered from the bridge.
if ! grep -Eq '^HUD: no panel \(camera HUD id -1\) for .+$' "$log"; then
  echo "run.sh: the controlled carrier did not take control on its bridge, which shows no HUD panel" >&2
  grep -E '^HUD: ' "$log" | head -20 >&2 || true
  exit 1
fi
# The next unit key then gave control to the deck's Roridu and its Rizir,
# whose weapon views name the vehicle and the aircraft panel: the HUD
# selected each for its unit and told what the panel showed from its first
# frame on (health, shield and energy as whole percentages).
for deck in 'DeckRoridu 3' 'DeckRizir 5'; do
  read -r unit panel <<< "$deck"
  if ! grep -q "^HUD: panel $panel selected for $unit\$" "$log" ||
     ! grep -Eq "^HUD panel: $unit health [0-9]{1,3} shield [0-9]{1,3} energy [0-9]{1,3} speed -?[0-9]+ weapon .+ \(panel $panel, frame 1\)\$" "$log"; then
    echo "run.sh: the HUD did not select panel $panel for $unit or show its readouts" >&2
    grep -E '^HUD( panel)?: ' "$log" | head -20 >&2 || true
    exit 1
  fi
done
grep -E '^HUD panel: ' "$log"
# The test map's units carry HUD markers: every so many frames the HUD
# step tells how many the radar sighted, how many lie inside the own radar
# range and how many the overlay grouped, and how many icons the radar
# shows; the units around the controlled carrier are sighted and on its
# radar.
if ! grep -Eq '^HUD markers: [1-9][0-9]* sighted, [1-9][0-9]* shown, [0-9]+ grouped$' "$log" ||
   ! grep -Eq '^HUD radar: [1-9][0-9]* icons on the radar$' "$log"; then
  echo "run.sh: the test map's units carried no HUD markers, or the radar did not tell what it sighted" >&2
  grep -E '^HUD (markers|radar): ' "$log" | head -10 >&2 || true
  exit 1
fi
grep -E '^HUD (markers|radar): ' "$log" | tail -2
# The sky presets were read after the materials their planets name, so
# none is an incorrect material; the test world's sky dome drew with its
# lens flares, and the game advanced the weather and the sky every frame.
if grep -q 'incorrect material' "$log" ||
   ! grep -Eq '^World worlds/Test\.ent: weather [1-9][0-9]* steps over [0-9]+\.[0-9] s, sky [1-9][0-9]* updates with the lens flares of sky/lensflares, water [0-9]+ updates$' "$log"; then
  echo "run.sh: the sky presets named an incorrect material, or the test world's weather and sky were not updated with the sky's lens flares" >&2
  exit 1
fi
# The test world's duel, out of every other unit's reach, played twice by
# runs of the game whose generator is seeded and whose time slice is fixed
# (a sixtieth of a second): the arena armed the Harrier of the first side
# with rockets and a machine gun and the Warden of the second with a machine
# gun, a laser, one flare and a shield. No one steers them: the AI orders
# each onto the other, the nearest enemy within its weapons' reach, and
# every weapon that can fire at it fires. The game's hit path tells each hit on a unit's
# health (its hit points, the attacker, the health before and after) and
# each kill once; 240 frames after the world's first shot the fight's tally
# sums the shots by the class of their projectile, the hits and the kills.
# The Warden's shield tells each hit it absorbs, each emptying that counts
# one of its recharges down and each regeneration: it absorbs, goes down and
# regenerates in that order.
# The second run fights the same fight (the AI's threads kept in step with
# its updates, so that a loaded machine changes nothing): its hit, kill,
# shield and summary lines are those of the first.
fightargs="-seed 7 -timeslice 16.667 -aisync"
for run in 1 2; do
  mkdir -p "$home/fight$run"
  (cd build/release/tidegame &&
   HOME="$home/fight$run" ./Tidegame Test.ent -nosplash -nowaitres 1 -autoexit $fightargs) > "$home/fight$run/run.log" 2>&1 ||
    { tail -n 20 "$home/fight$run/run.log" >&2; echo "run.sh: the fight's run $run of the game failed" >&2; exit 1; }
done
fightlog="$home/fight1/run.log"
fightline='^Fight: 240 frames from the first shot: [1-9][0-9]* shots \([1-9][0-9]* rocket, [1-9][0-9]* bullet, [1-9][0-9]* laser, 1 decoy, 0 other\), [1-9][0-9]* hits for [0-9]+\.[0-9]{2} hit points, [1-9][0-9]* kills$'
if ! grep -q "^'Arena: Harrier and Warden armed'$" "$fightlog" ||
   ! grep -Eq '^Hit Harrier: [0-9]+\.[0-9]{2} from Warden, health [01]\.[0-9]{2} to [01]\.[0-9]{2}$' "$fightlog" ||
   ! grep -Eq '^Hit Warden: [0-9]+\.[0-9]{2} from Harrier, health [01]\.[0-9]{2} to [01]\.[0-9]{2}$' "$fightlog" ||
   (( $(grep -cE '^Killed (Harrier by Warden|Warden by Harrier)$' "$fightlog" || true) != 1 )) ||
   (( $(grep -cE "$fightline" "$fightlog" || true) != 1 )); then
  echo "run.sh: the test world's duel did not fight under its AI with rockets, bullets, a laser and a flare until one side was killed, or its hits, kill and summary were not told" >&2
  exit 1
fi
# The shield empties under the Harrier's fire (it counts a recharge down
# only when the hit that empties it comes after a quiet time, so under
# steady fire it may empty without that line) and regenerates after.
absorbed=$(grep -nE '^Shield of Warden: absorbed [0-9]+\.[0-9], charge [01]\.[0-9]{2} to [01]\.[0-9]{2}$' "$fightlog" | head -1 | cut -d: -f1 || true)
emptied=$(grep -nE '^Shield of Warden: absorbed [0-9]+\.[0-9], charge [01]\.[0-9]{2} to 0\.00$' "$fightlog" | head -1 | cut -d: -f1 || true)
down=$(grep -nE '^Shield of Warden: down, [0-9]+ recharges left$' "$fightlog" | head -1 | cut -d: -f1 || true)
regenerated=$(grep -n '^Shield of Warden: regenerated$' "$fightlog" | tail -1 | cut -d: -f1 || true)
if [[ -z "$absorbed" || -z "$emptied" || -z "$regenerated" ]] || (( absorbed > emptied || emptied > regenerated )) ||
   { [[ -n "$down" ]] && (( down < emptied || down > regenerated )); }; then
  echo "run.sh: the Warden's shield did not absorb hits, empty and regenerate, or did not tell it" >&2
  exit 1
fi
grep -E "$fightline|^Killed " "$fightlog"
# In both fight runs the sea squads' leaders followed their routes to the
# end across the water, and the four Roridus ended afloat (their origins
# within a wheel's depth of the water plane, 53 units under the surface at
# 0): the same lines and the same positions in both runs.
squadlines() { grep -E '^(AI action done: [A-Za-z]+ of (West|East)Roridu[AB]|AI position: (West|East)Roridu[AB] .*)$' "$1" || true; }
for leader in WestRoriduA EastRoriduA; do
  if ! grep -q "^AI action done: RouteFollowAction of $leader\$" "$fightlog"; then
    echo "run.sh: in the fight run the squad led by $leader did not follow its route across the sea to its end" >&2
    exit 1
  fi
done
if ! squadlines "$fightlog" | awk '/^AI position:/ { n++; z = $NF; if (z < -100 || z > 50) bad = 1 } END { exit !(n >= 4 && !bad) }' ||
   [[ "$(squadlines "$fightlog")" != "$(squadlines "$home/fight2/run.log")" ]]; then
  diff <(squadlines "$fightlog") <(squadlines "$home/fight2/run.log") | head -n 20 >&2 || true
  squadlines "$fightlog" >&2
  echo "run.sh: the sea squads' Roridus did not end afloat, or not the same in both fight runs" >&2
  exit 1
fi
echo "sea squads: $(squadlines "$fightlog" | grep -c '^AI position:') positions afloat, equal in both fight runs"
# The duel's weapons fire as the AI's records of them count: their shots
# are told with the fight's summary, the same in both runs.
if ! grep -Eq '^AI weapons: [1-9][0-9]* shots$' "$fightlog" ||
   [[ "$(grep -E '^AI weapons: ' "$fightlog")" != "$(grep -E '^AI weapons: ' "$home/fight2/run.log")" ]]; then
  echo "run.sh: the AI's records of the duel's weapons counted no shots, or not the same in both runs" >&2
  exit 1
fi
grep -E '^AI weapons: ' "$fightlog"
# The duel's units sense each other through their AI objects' sensors, their
# targeting selects the enemy it knows and their weapons fire at the target
# selected: the sightings, selections and shots are told with the fight's
# summary, the same in both runs; the time the sensors took a frame is told
# (aim: below 0.5 ms with 200 units; never checked).
if ! grep -Eq '^AI targeting: [1-9][0-9]* sightings, [1-9][0-9]* selections, [1-9][0-9]* shots, [0-9]+ mount targets \([0-9]+ from arcs\)$' "$fightlog" ||
   [[ "$(grep -E '^AI targeting: ' "$fightlog")" != "$(grep -E '^AI targeting: ' "$home/fight2/run.log")" ]]; then
  echo "run.sh: the duel's units did not sense each other, select their targets and fire at them, or not the same in both runs" >&2
  exit 1
fi
grep -E '^AI (targeting|sensing): ' "$fightlog"
# The test world's skirmish, out of the duel's reach: the arena armed the
# two flankers of the first side against the unarmed quarry of the second.
# The AI orders both onto it; each unit's handler runs its combat solver in
# the AI's update, which engages the target it attacks; the AI's fight-group
# pass finds two attackers of one target and asks the AI script's
# "NewFightGroup" for a group, which takes both as members and is processed
# from then on. The same in both runs.
skirmishlines() { grep -E "^'(Skirmish: |AI script: (NewFightGroup|fight group |unit combat solver ))" "$1" || true; }
if ! grep -q "^'Skirmish: FlankerNorth and FlankerSouth armed against Quarry'$" "$fightlog" ||
   (( $(grep -c "^'AI script: NewFightGroup'$" "$fightlog" || true) < 1 )) ||
   (( $(grep -c "^'AI script: fight group member added'$" "$fightlog" || true) < 2 )) ||
   ! grep -q "^'AI script: fight group processes its 2 members'$" "$fightlog" ||
   (( $(grep -c "^'AI script: unit combat solver engages a target'$" "$fightlog" || true) < 2 )) ||
   [[ "$(skirmishlines "$fightlog")" != "$(skirmishlines "$home/fight2/run.log")" ]]; then
  skirmishlines "$fightlog" | head -n 20 >&2
  echo "run.sh: the skirmish's two attackers did not engage their target through their combat solvers and form one fight group, or not the same in both runs" >&2
  exit 1
fi
skirmishlines "$fightlog" | sort | uniq -c
# The test world's ward, out of every other unit's reach: a Roridu at 0.4
# of its health drives off, and its AI object's update runs its
# repair-seeking behaviour, which finds the Roridu of its side that repairs
# 800 units south among its friends and sends the wounded one to it; the
# game tells the start once, before the healer has repaired it.
wardoff=$(grep -n "^'Ward: Wounded drives off at health 0\.4'$" "$fightlog" | head -1 | cut -d: -f1)
seeks=$(grep -nE '^AI: Wounded at health 0\.40 seeks repair at Medic, [0-9]+ units away$' "$fightlog" | head -1 | cut -d: -f1)
wardfull=$(grep -n "^'Ward: Wounded repaired to health 1\.0'$" "$fightlog" | head -1 | cut -d: -f1)
if [[ -z "$wardoff" || -z "$seeks" || -z "$wardfull" ]] || (( wardoff > seeks || seeks > wardfull )) ||
   (( $(grep -c '^AI: Wounded at health .* seeks repair at ' "$fightlog" || true) != 1 )); then
  echo "run.sh: the wounded Roridu of the test world's ward did not seek repair at the healer of its side, or it was not told once" >&2
  exit 1
fi
grep -E '^AI: .* seeks repair at ' "$fightlog"
fightlines() { grep -E '^(Hit [^:]+: [0-9]+\.[0-9]{2} from .*|Killed .* by .*|Shield of .*|Fight: .*)$' "$1" || true; }
if [[ "$(fightlines "$fightlog")" != "$(fightlines "$home/fight2/run.log")" ]]; then
  diff <(fightlines "$fightlog") <(fightlines "$home/fight2/run.log") | head -n 20 >&2 || true
  echo "run.sh: a second run of the test world with the same seed did not fight the same fight" >&2
  exit 1
fi
# The HUD's markers and radar tell the same in both runs.
hudlines() { grep -E '^HUD (markers|radar): ' "$1" || true; }
if [[ "$(hudlines "$fightlog")" != "$(hudlines "$home/fight2/run.log")" ]]; then
  diff <(hudlines "$fightlog") <(hudlines "$home/fight2/run.log") | head -n 20 >&2 || true
  echo "run.sh: a second run of the test world did not sight, show and group the same HUD markers" >&2
  exit 1
fi
# The AI tells the game of its units through its listener, whose events
# the deferred-call queue raises into the scripts after the AI's update:
# the Hall sends the raider on to the arena, far beyond the island's
# navigation, and the game script hears the game event "aipathnotfound";
# each duellist's AI sees the other within its weapons' reach and its
# script hears "OnEnemySpotted"; the first hit by a new attacker reaches
# its script as "OnHit", then "OnAttacked" (once per attacker), later hits
# as "OnHit" alone. The time the listener's events took is printed, not
# checked.
pathline=$(grep -n "^'Game event: aipathnotfound'$" "$fightlog" | head -1 | cut -d: -f1)
spottedline=$(grep -nE "^'AI event: (Harrier spotted Warden|Warden spotted Harrier)'$" "$fightlog" | head -1 | cut -d: -f1)
firsthit=$(grep -nE "^'AI event: Harrier hit by Warden for [0-9.]+'$" "$fightlog" | head -1 | cut -d: -f1)
attackedline=$(grep -n "^'AI event: Harrier attacked by Warden'$" "$fightlog" | head -1 | cut -d: -f1)
if [[ -z "$pathline" || -z "$spottedline" || -z "$firsthit" || -z "$attackedline" ]] ||
   (( pathline > spottedline || spottedline > firsthit || firsthit > attackedline )) ||
   (( $(grep -c "^'AI event: Harrier attacked by Warden'$" "$fightlog" || true) != 1 )) ||
   (( $(grep -cE "^'AI event: Harrier hit by Warden for [0-9.]+'$" "$fightlog" || true) < 2 )); then
  grep -E "^'(AI|Game) event: " "$fightlog" | head -n 20 >&2 || true
  echo "run.sh: the test world's scripts did not hear the AI's missing path, spotted enemy, hits and new attacker through its listener, in that order" >&2
  exit 1
fi
grep -E '^AI events: [0-9]+ listener events raised in ' "$fightlog" || true
# A second run without "nosplash" and without a world, from a fresh home
# folder, driven by a scripted keyboard (the "inputscript" file of timed
# key presses): Return skips the start splash (the intro video after it
# plays through its cutscene point to its end), opens the campaign menu from
# the main menu over the menu world, and starts its new game; the session
# enters the campaign's island and leaves by the automatic exit. The log
# lists each screen as it comes up.
menuhome="$home/menu"
mkdir -p "$menuhome"
printf '%s\n' '# skip the splash, choose the campaign, start its new game' \
  '1.0 press return' '4.0 press return' '8.0 press return' > "$menuhome/keys.txt"
menulog="$home/menu.log"
status=0
(cd build/release/tidegame &&
 HOME="$menuhome" timeout 300 ./Tidegame -nowaitres 1 -autoexit -inputscript "$menuhome/keys.txt") > "$menulog" 2>&1 || status=$?
grep -E '^(Splash|Screen|Video) |^New game:|^LOADING MAP:|^EXECUTING AUTOEXIT' "$menulog" || true
if (( status != 0 )); then
  tail -n 20 "$menulog" >&2
  echo "run.sh: the menu run of Tidegame exited with $status" >&2
  exit 1
fi
if ! grep -q '^Splash shown: gui/layouts/splash_studio\.layout$' "$menulog" ||
   ! grep -q '^Splash skipped: gui/layouts/splash_studio\.layout$' "$menulog" ||
   ! grep -q '^Splash shown: videos/intro\.wmv$' "$menulog" ||
   ! grep -Eq '^Splash (video ended|skipped): videos/intro\.wmv$' "$menulog" ||
   ! grep -Eq '^Video videos/intro\.wmv: [1-9][0-9]* frames decoded, [1-9][0-9]* drawn, (ended|stopped)$' "$menulog" ||
   grep -q 'ALSA lib' "$menulog" ||
   ! grep -q '^Screen shown: MainMenu$' "$menulog" || ! grep -q '^Screen shown: CampaignMenu$' "$menulog" ||
   ! grep -q '^New game: 3 players, 2 islands in worlds/StrategyWorld\.ent$' "$menulog" ||
   ! grep -q '^EXECUTING AUTOEXIT\.\.\.' "$menulog"; then
  tail -n 20 "$menulog" >&2
  echo "run.sh: the menu run did not skip its splash, show the menus, start a new game and exit by itself" >&2
  exit 1
fi
# A third run, from a fresh home folder, through the options menu: the main
# menu's Options button opens it, the arrows reach the audio tab and lower
# the effects volume (applied at once), its Back button asks whether to keep
# the change, No puts it back, and the exit question's Yes ends the game.
# The settings file stays byte for byte the copy the game started from.
opthome="$home/options"
mkdir -p "$opthome"
printf '%s\n' '# skip the splash, open the options, lower the volume, leave, answer No, exit' \
  '1.0 press return' '3.0 press down' '3.3 press down' '3.6 press down' '4.0 press return' \
  '5.0 press up' '5.3 press right' '5.6 press right' '6.0 press return' '6.5 press left' \
  '7.0 press down' '7.5 press return' '8.0 press right' '8.5 press return' \
  '9.5 press down' '9.8 press down' '10.1 press down' '10.4 press down' '10.7 press down' '11.0 press down' \
  '11.5 press return' '12.5 press return' > "$opthome/keys.txt"
optlog="$home/options.log"
status=0
(cd build/release/tidegame &&
 HOME="$opthome" timeout 300 ./Tidegame -nowaitres 1 -inputscript "$opthome/keys.txt") > "$optlog" 2>&1 || status=$?
grep -E '^Screen ' "$optlog" || true
if (( status != 0 )); then
  tail -n 20 "$optlog" >&2
  echo "run.sh: the options run of Tidegame exited with $status" >&2
  exit 1
fi
optsettings=$(find "$opthome" -name vhsettings.xml | head -n 1)
if [[ "$(grep -E '^Screen ' "$optlog" | tr '\n' ' ')" != "Screen shown: MainMenu Screen shown: Options Screen shown: Dialog Screen shown: MainMenu Screen shown: Dialog " ]] ||
   [[ -z "$optsettings" ]] || ! cmp -s "$optsettings" build/release/tidegame/vhsettings.xml; then
  tail -n 20 "$optlog" >&2
  echo "run.sh: the options run did not open the options, ask, put the volume back and leave the settings file as it was" >&2
  exit 1
fi
echo "Settings file unchanged: $(basename "$optsettings")"
# netpair <name> <seconds> <server parameters> -- <client parameters>: a
# server and a client of the game, two programs on this machine. The server
# starts in the test world on a port the system chooses ("-server 0") and
# tells it once its world is current; the client, from a home folder of its
# own whose profile "Deckhand" names it, then joins that port ("-client").
# Each program is bounded by the seconds given, so that a peer that hangs
# fails the run. Their logs are $home/<name>server.log and
# $home/<name>client.log; the lines of the pattern $netshow are printed, and
# the run fails unless both programs exit with 0.
netpair() {
  local name=$1 seconds=$2 serverargs=() clientargs=() pid port status=0 clientstatus=0
  shift 2
  while (( $# )) && [[ $1 != -- ]]; do serverargs+=("$1"); shift; done
  (( $# )) && shift
  clientargs=("$@")
  local shome="$home/${name}server" chome="$home/${name}client"
  local slog="$home/${name}server.log" clog="$home/${name}client.log"
  mkdir -p "$shome" "$chome/Varnhold/Deckhand"
  printf '%s\n' '<config version="1.0">' '  <misc profile="Deckhand"/>' '</config>' > "$chome/Varnhold/vhsettings.xml"
  (cd build/release/tidegame &&
   HOME="$shome" exec timeout "$seconds" ./Tidegame Test.ent -nosplash -nowaitres 1 -server 0 "${serverargs[@]}") > "$slog" 2>&1 &
  pid=$!
  port=
  for _ in $(seq 1 240); do
    port=$(sed -n "s/^Net server '.*' on port \([0-9][0-9]*\) in .*/\1/p" "$slog" | head -n 1)
    if [[ -n "$port" ]] || ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.5
  done
  if [[ -n "$port" ]]; then
    (cd build/release/tidegame &&
     HOME="$chome" timeout "$seconds" ./Tidegame -nosplash -nowaitres 1 -client "$port" "${clientargs[@]}") > "$clog" 2>&1 || clientstatus=$?
  else
    kill "$pid" 2>/dev/null || true
    clientstatus=1
  fi
  wait "$pid" || status=$?
  grep -h "$netshow" "$slog" "$clog" || true
  if (( status != 0 || clientstatus != 0 )); then
    tail -n 20 "$slog" "$clog" >&2
    echo "run.sh: the $name run's server exited with $status, its client with $clientstatus" >&2
    exit 1
  fi
}
# A network run: hello, welcome, the world's load, ready, the player's
# selection and the synchronisation go between the two; the server's script
# greets the client with "net_msg", the client answers once it has played
# its frames ("-netframes"), the server plays out its own and ends with its
# goodbye, and the client leaves on it.
netshow='^Net '
netpair net 180 -netframes 300 -- -netframes 300
serverlog="$home/netserver.log"
clientlog="$home/netclient.log"
netrequire() { # netrequire <log> <extended pattern>
  if ! grep -Eq "$2" "$1"; then
    tail -n 20 "$1" >&2
    echo "run.sh: the network run did not log: $2" >&2
    exit 1
  fi
}
netrequire "$serverlog" "^Net server '[^']+' on port [0-9]+ in worlds/Test\.ent$"
netrequire "$serverlog" "^Net server: client 'Deckhand' joined as player 1 and synchronised$"
netrequire "$serverlog" "^'Match mode: limits 900 and 600 seconds'$"
netrequire "$clientlog" "^'Match mode: limits 900 and 600 seconds'$"
netrequire "$clientlog" "^Net client 'Deckhand': welcomed as client 0 into worlds/Test\.ent, player 1 selected, synchronised$"
netrequire "$clientlog" "^Net client: message from the server: 'Welcome aboard'$"
netrequire "$serverlog" "^Net server: message from 'Deckhand': 'Frames played'$"
netrequire "$serverlog" "^Net server: [0-9]+ frames played with client 'Deckhand'$"
netrequire "$serverlog" "^Net server: goodbye said to 1 client$"
netrequire "$clientlog" "^Net client: [0-9]+ frames played, goodbye 'Goodbye!' from the server$"
# A network match: the server plays a one-minute match of the test world
# with AI on every side ("-match 1"), and a client joins and follows it by
# what the server's packets carry. At the match's minute the server logs the
# hash of what its packets have carried of the replicated objects, having
# sent every object's state reliably, and sends the match clock after it, on
# which the client logs the hash of what it holds; the two agree.
netshow='^Net .*minute\|^Match end '
netpair netmatch 300 -netframes 60 -match 1 -seed 7 -- -netframes 60
matchserverlog="$home/netmatchserver.log"
matchclientlog="$home/netmatchclient.log"
serverhash=$(sed -n 's/^Net server: minute 1 state hash \([0-9a-f]*\) over \([0-9]*\) objects$/\1 \2/p' "$matchserverlog")
clienthash=$(sed -n 's/^Net client: minute 1 state hash \([0-9a-f]*\) over \([0-9]*\) objects$/\1 \2/p' "$matchclientlog")
if [[ -z "$serverhash" || "$serverhash" != "$clienthash" ]]; then
  tail -n 20 "$matchserverlog" "$matchclientlog" >&2
  echo "run.sh: the network match's state hashes at minute 1 differ: server '$serverhash', client '$clienthash'" >&2
  exit 1
fi
netrequire "$matchserverlog" "^Match end at minute 1 by "
netrequire "$matchclientlog" "^Net client: [0-9]+ frames played, goodbye 'Goodbye!' from the server$"
# --- The game's own errors ---------------------------------------------------
# Each run of the game ends its log with the messages of level 4 and up it
# logged, one line each ("level 4 x<count>: <text>"), the material leaks of
# its shutdown among them. A run fails on any of them, and on any
# "Missing string ID", "Can't load" or material-leak line, that this list
# does not expect; each expected line (an extended pattern of the message)
# is followed by why it comes.
expected4=(
  "^Entity '(Post|Gate|Scout|Harrier|Warden|FlankerNorth|FlankerSouth|Quarry|DeckRizir)' has no physics geometry for object ''$"
  "the test world's command post, gate, scout drone, duel and skirmish turrets and the deck's Rizir show no model in the data root, so no physics body has a shape"
  "^Entity 'GunTarget' has no physics geometry for object 'models/quay/crate\\.xob'$"
  "the drone the Flagship's gun fights shows the quay's crate, whose model in the data root has no collision geometry: the wreck it dies into has no shape"
  "^Obsolete type of door\\. Entity '', model ''$"
  "the carrier's two bay doors have no model or animation in the data root: they open and close on their timer"
  "^Missing sound shader generated_tone$"
  "the opening cutscene's tone is made by \"-soundcheck\", which only the main run passes"
  "^SerializeInputAdapter::ReadReference - Object not presented in TOC\. Type 'TSNI'$"
  "the raider's and the duel turrets' hull parts come from their style's entity world, and such parts are not yet written into a save with their entity: its in-memory record and the run's save name a part they do not store"
  "^Cannot find any language from section <misc> in vhsettings\.xml, using English as default$"
  "the network client's settings file, which this script writes, names its profile and no language"
  "^Entity '(Raider|GateTurret|TowerTurret)' has no physics geometry for object ''$"
  "the test world's other drones and its turrets ask for their bodies as they are switched on, and show no model in the data root"
  "^Entity '(Courier|Patient|BeamTarget)' has no physics geometry for object 'models/quay/crate\\.xob'$"
  "the drones of the courier's style show the quay's crate, whose model in the data root has no collision geometry"
)
checkerrors() { # checkerrors <log> <run>: every error line of the log is expected
  local line text i known
  while IFS= read -r line; do
    text=$(printf '%s\n' "$line" | sed -E 's/^level 4 x[0-9]+: //')
    known=
    for (( i = 0; i < ${#expected4[@]}; i += 2 )); do
      if printf '%s\n' "$text" | grep -Eq -- "${expected4[i]}"; then
        known=yes
        break
      fi
    done
    if [[ -z "$known" ]]; then
      echo "run.sh: the $2 logged an error that the run does not expect: $text" >&2
      exit 1
    fi
  done < <(grep -E "^level 4 x[0-9]+: |Missing string ID|Can't load|==== Material leaks ====" "$1" || true)
}
checkerrors "$log" "main run"
checkerrors "$menulog" "menu run"
checkerrors "$optlog" "options run"
checkerrors "$serverlog" "network server"
checkerrors "$clientlog" "network client"
checkerrors "$home/fight1/run.log" "first fight run"
checkerrors "$home/fight2/run.log" "second fight run"
checkerrors "$home/carrier1/run.log" "first carrier run"
checkerrors "$home/carrier2/run.log" "second carrier run"
# --- end of the game's own errors ---------------------------------------------
# The game's entity root timed: 10,000 scripted entities built from an
# entity source and saved; the line with both times is printed.
toolline() { # toolline <program> <extended pattern> <what failed> [arguments]: runs a tool, requires its line, prints it
  local program=$1 pattern=$2 failed=$3
  shift 3
  if ! "build/release/bin/$program" "$@" > "$home/$program.log" 2>&1 || ! grep -Eq "$pattern" "$home/$program.log"; then
    cat "$home/$program.log" >&2
    echo "run.sh: $failed" >&2
    exit 1
  fi
  cat "$home/$program.log"
}
toolline tide_entitytiming '^game entities: 10000 built in [0-9]+\.[0-9] ms, saved in [0-9]+\.[0-9] ms \([1-9][0-9]* bytes\)$' \
  "the game's entities could not be built and saved"
# 200 units with the AI's motion controller and path steering, sent across
# the test world's island by its navigation file, all arrive through their
# paths; the main thread's time of the AI's updates is told (aim: below
# 2 ms a frame; never checked).
toolline tide_pathrun '^path run: 200 units on .*island\.navspace, [1-9][0-9]* frames, up to [1-9][0-9]* following paths at once, 200 arrived; main-thread AI update min [0-9]+\.[0-9]{3} ms, median [0-9]+\.[0-9]{3} ms, max [0-9]+\.[0-9]{3} ms \(aim below 2 ms, not checked\)$' \
  "the 200 path-following units did not all arrive across the island" build/release/tidegame/worlds/Test/island.navspace
# The same units joined the AI's collision monitor: its passes handled the
# units that moved, and the warnings it stored of their close approaches are
# counted (told, not checked).
if ! grep -Eq '^path run collision monitor: 200 members, [1-9][0-9]* passes, [1-9][0-9]* moved members handled, [0-9]+ collision warnings$' "$home/tide_pathrun.log"; then
  echo "run.sh: the path-following units' collision monitor did not handle the units that moved" >&2
  exit 1
fi
# Then a Rizir and a drone of each of two sides flew by their pilot chains
# (the aircraft motion controller and the flight pilots) to points at
# cruise height: all four arrived, the Rizirs' pilots raising their goals
# toward 640 above the ground.
if ! grep -Eq '^flight run: 2 Rizirs and 2 drones of two sides flew by their pilot chains 6000 units east from 100 to 640 above the ground, 4 arrived in [1-9][0-9]* frames; the Rizirs. goals rose to (6[4-9][0-9]|[7-9][0-9]{2}|[1-9][0-9]{3}), the drones. to [0-9]+$' "$home/tide_pathrun.log"; then
  echo "run.sh: the flyers did not all reach their points by their pilot chains, or the Rizirs did not climb to cruise height" >&2
  exit 1
fi
# 200 units of the data root's unit style run their frames of contacts,
# falls, crash timers and shakes; the frame's mean is set against the
# median of the committed history of earlier runs (tools/history/
# unit_frame.txt; the ratio is printed, not checked), and this run's line
# is appended to the build's own history (build/release/unit_frame_history.txt),
# never to the committed one.
unithistory=build/release/unit_frame_history.txt
toolline tide_unitrun '^unit frame: 200 units, 100 frames, mean [0-9]+\.[0-9]{3} ms, slowest [0-9]+\.[0-9]{3} ms; history median [0-9]+\.[0-9]{3} ms over [1-9][0-9]* runs, this run [0-9]+\.[0-9]{2} of it$' \
  "the units' frames did not run or were not set against their history" \
  --record "$unithistory" --commit "$(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
if ! tail -n 1 "$unithistory" | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [^ ]+ [0-9]+\.[0-9]{3} [0-9]+\.[0-9]{3}$'; then
  echo "run.sh: the unit frame's figures were not appended to $unithistory" >&2
  exit 1
fi
echo "unit frame recorded in $unithistory: $(tail -n 1 "$unithistory")"
# A unit's AI plan runs its actions in turn: an attack until the enemy is
# gone, a turn, and a grab of cargo the unit flies to.
if ! grep -Eq '^unit plans: AttackAction, TurnAction, RizirGrabAction in [0-9]+ frames; the cargo hooked -?[0-9]+ units below$' "$home/tide_unitrun.log"; then
  echo "run.sh: the unit's AI plan did not run its attack, turn and grab" >&2
  exit 1
fi
# The island defence and the supply ship: a turret of the defence style
# with the data's cannon turns at its mount's AI dexterity onto an enemy
# Roridu and fires at its hull part (the game's weapon and rockets; every
# shell hits);
# a Barque follows its strategic record across the map at its
# naval row's sea height; then 100 turrets' frames are timed (the time is
# printed, not checked).
toolline tide_defencerun '^turret frame: 100 turrets, 100 frames, mean [0-9]+\.[0-9]{3} ms, slowest [0-9]+\.[0-9]{3} ms$' \
  "the turrets' frames did not run"
if ! grep -Eq '^defence run: turret style 2008 with item 1002 turned onto the Roridu at 135\.0 degrees in [0-9]+ frames at dexterity 0\.50$' "$home/tide_defencerun.log" ||
   ! grep -Eq "^defence run: turret fired ([1-9][0-9]*) shots from frame [0-9]+, \\1 hits on the Roridu's hull, health 1\.00 -> 0\.[0-9]{2}$" "$home/tide_defencerun.log" ||
   ! grep -q '^defence run: Barque style 2004 followed its record 100 frames from -3000 -2000 to -2010 -1010 at height 48, heading 45$' "$home/tide_defencerun.log"; then
  echo "run.sh: the turret did not turn onto the Roridu and hit it, or the Barque did not follow its record" >&2
  exit 1
fi
# Three soldiers on Bullet capsules on a shore that slopes into the sea,
# spawned by a spawn point in formation: one walks to its way point, one wades in and drowns (a ragdoll
# when a drowning hit kills it, the plain death when deep water does),
# one is run over by a fast vehicle and falls as a ragdoll of the run's
# eleven-bone figure; the scenario runs twice and ends the same both times.
toolline tide_characterrun '^character run: a spawn point spawned 3 soldiers of style 2010 in formation 68 apart; one walked [0-9]+ units to its way point in [0-9]+ frames; one waded in at frame [0-9]+, took [1-9][0-9]* drowning hits and drowned [0-9]+ below the surface \((ragdoll|plain death)\); one was run over at frame [0-9]+ and fell as a ragdoll of 11 bones thrown [0-9]+ units; [1-9][0-9]* splashes; equal on two runs$' \
  "the soldiers did not walk, drown and get run over the same on two runs"
# A ruin built for a side through the scripts' Build under the game's time
# warp: its real-time stages keep their seconds, the strategic one passes
# at the warp's speed, and it stands, built once.
toolline tide_buildingrun '^building run: ruin of style 2011 built for its side under time warp 4 through stages 3 4 5 6 7 in [0-9.]+ [0-9.]+ [0-9.]+ [0-9.]+ [0-9.]+ s \(BuildSpeed 0\.5 minutes of strategic time\); standing, built once$' \
  "the ruin was not built through its stages under time warp"
# The game's time warp for a voyage, as the game's timed request starts it:
# the countdown "3", "2", "1" a second apart with a beep each, the data's
# factor (constant 3246) 0.15 s after it, the strategic clock running that
# many times faster while it warps, then the timed stop back to 1; its begin
# and end are announced once each, and its screen is gone.
toolline tide_timewarprun '^time warp run: countdown 3 2 1 with 3 beeps at 0\.03 1\.00 2\.00 s, factor 4\.00 \(constant 3246\) at 3\.1[5-9] s; 20\.00 s at full speed advanced the strategic clock 80\.00 s \(4\.00 times\); stopped at [0-9.]+ s, off at [0-9.]+ s; 8 of 8 sounds played, entered 1, left 1, screen shown and gone$' \
  "the time warp did not count down, run the strategic clock at its factor and stop"
# The Rizir of a road comes down onto the ground: its gear comes down near
# the ground, its downwash blows while the engines carry it, and it lands in
# its grass dust with the wind gone.
if ! grep -Eq '^rizir road: gear down at [0-9]+ units in [0-9]+ frames, downwash [0-9]+ radius [0-9]+, landed with grass dust, wind gone; frame mean [0-9]+\.[0-9]{3} ms$' "$home/tide_unitrun.log"; then
  echo "run.sh: the Rizir of the road did not lower its gear and show its downwash to land" >&2
  exit 1
fi
# 16 bays of two hangars deploy and dock units frame after frame; their
# frames are timed (the time is printed, not checked).
toolline tide_slotrun '^bay frame: 16 bays, 200 frames, [0-9]+ deployments, frame mean [0-9]+\.[0-9]{3} ms, slowest [0-9]+\.[0-9]{3} ms$' \
  "the 16 bays' frames did not run"
# The game started in the tool's process on the data root's test world
# (worlds/Test.ent, as the game run loads it); a course laid into that
# world beyond the file's entities: a Roridu of the data root's course style
# drove at full throttle over a shore, leaving its tracks, into the sea
# (afloat on the water entity the world's loader made for the world's water
# surface, which the game's session answers) and out onto the far shore; a
# Rizir of its lifter style took off from the far
# shore, hovered within its band, lifted the Roridu on its hook, carried it
# 500 units, let it go and landed. A second run of the same program ends
# both lines the same. The game's profile goes into a home folder of the
# run's own.
mkdir -p "$home/worldrun"
HOME="$home/worldrun" toolline tide_worldrun '^rizir lift: took off in [0-9]+ frames, hovered 600 frames within [0-9.]+ units of its rest height, lifted the Roridu [0-9]+ units below after [0-9]+ frames, carried it (49[6-9]|50[0-4]) units in [0-9]+ frames at thrust factor 0\.[0-9]{2}, released it at -?[0-9.]+ -?[0-9.]+ -?[0-9.]+; the Roridu came down at -?[0-9.]+ -?[0-9.]+ -?[0-9.]+, the Rizir landed at -?[0-9.]+ -?[0-9.]+ -?[0-9.]+ in [0-9]+ frames$' \
  "the Rizir did not take off, lift the Roridu, carry it, let it go and land on the test world"
if ! grep -Eq '^test world: worlds/Test\.ent on island Medusa, [0-9]+ entities, the course at y [0-9]+$' "$home/tide_worldrun.log" ||
   ! grep -Eq '^roridu course: style 2012 on worlds/Test\.ent drove 1800 frames, into the water at frame [0-9]+ \(towater\), out at frame [0-9]+ \(fromwater\), [1-9][0-9]* frames afloat on the water entity of the world, [1-6] tracks up to [1-9][0-9]* units long together on the near shore, ended at -?[0-9.]+ -?[0-9.]+ -?[0-9.]+$' "$home/tide_worldrun.log"; then
  echo "run.sh: the Roridu did not drive its course on the test world through the water and out" >&2
  exit 1
fi
# On the same world its ruin "Ruin" (a plain building of the ruin style,
# whose building row takes half a minute of strategic time) is built for the
# controlled side through its script's Build under the game's time warp of
# 4, each stage printed with its world and strategic seconds: the strategic
# stage takes its half minute of strategic time in a quarter of that of world
# time, the other four their 3, 2, 2 and 3 s of world time (a frame or two
# more as the stage's end is seen); its script hears the shield raised and
# the building built once each. Then the world's spawn point "Landing"
# spawns three units of its style for that side on the next three slots of
# its formation (after those the island's defence took), 32 units over the
# ground.
worldline() { # worldline <extended pattern> <what failed>
  if ! grep -Eq "$1" "$home/tide_worldrun.log"; then
    echo "run.sh: $2" >&2
    exit 1
  fi
}
worldline '^ruin stage 3: 3\.0[0-9] s real, 12\.[01][0-9] s strategic$' "the test world's ruin did not prepare its construction in 3 s"
worldline '^ruin stage 4: 2\.0[0-9] s real, 8\.[01][0-9] s strategic$' "the test world's ruin did not raise its shield in 2 s"
worldline '^ruin stage 5: 7\.5[0-9] s real, 30\.[01][0-9] s strategic$' "the test world's ruin did not grow in half a minute of strategic time under the time warp"
worldline '^ruin stage 6: 2\.0[0-9] s real, 8\.[01][0-9] s strategic$' "the test world's ruin did not lower its shield in 2 s"
worldline '^ruin stage 7: 3\.0[0-9] s real, 12\.[01][0-9] s strategic$' "the test world's ruin did not finish in 3 s"
worldline '^ruin run: Ruin of style 2019 on worlds/Test\.ent built for Me by its script under time warp 4 through stages 3 4 5 6 7 \(BuildSpeed 0\.5 minutes of strategic time\); standing, its script heard the shield raised once and the building built once$' \
  "the test world's ruin was not built by its script through its stages"
worldline '^spawn point: Landing of worlds/Test\.ent spawned 3 units of style 2007 for Me on formation slots [0-9]+ to [0-9]+ at (91\.9|160\.0|228\.1) -?[0-9.]+ 32\.0, (91\.9|160\.0|228\.1) -?[0-9.]+ 32\.0, (91\.9|160\.0|228\.1) -?[0-9.]+ 32\.0$' \
  "the test world's spawn point did not spawn three units in its formation"
# Then a drone of the template of the world's scout drone "Scout" (style
# 2017) stands for that side on a ledge 400 units high laid into the world
# beyond the file's entities; the world's script (SendUnitTo of
# scripts/script.c) orders it to a place beyond the edge, it walks off,
# falls with a high fall's damage (its land row's heights: over 160, about
# half its health at 400), the landing's collision from below (0.80 of its
# health) kills it and it dies into a wreck for its style's expiry of
# 1.5 s. Its frame time is printed, not checked.
worldline '^unit run: a unit of Scout.s style 2017 on worlds/Test\.ent for Me on a ledge 400 high, its script sent it to 1280 0; it walked [0-9]+ units, fell (3[5-9][0-9]|40[0-9]) units \(a high fall, over 160\) to (4[5-9]|5[0-9])% health, took 0\.80 of collision on landing and died into a wreck for 1\.5 s; [0-9]+ frames, frame mean [0-9]+\.[0-9]{3} ms$' \
  "the test world's unit did not take its scripted order, fall off the ledge and die into a wreck"
# On the same world a slot building of the data root's slot style (its
# hangar a ramp and a lift bay of its content rows) deploys a Roridu through
# the ramp and a Rizir through the lift; both dock back at their side's
# request, the aircraft announced first; the world's command post "Post",
# captured and built for the other side, hands the island's buildings over
# (those the game tracks: the world file's, its ruin built above among
# them, and the slot building) and a ruin starts its construction for that
# side.
if ! grep -Eq '^slot deploy: style 2014 on worlds/Test\.ent: a Roridu through the ramp bay in [0-9]+ ticks, a Rizir through the lift bay in [0-9]+ ticks \(roridudeploy rizirdeploy\); the building services both$' "$home/tide_worldrun.log" ||
   ! grep -Eq '^slot dock: the Rizir through the lift and the Roridu at its side.s request, rizirdock roridudock in [0-9]+ ticks; the building services none$' "$home/tide_worldrun.log" ||
   ! grep -Eq '^command centre: Post of worlds/Test\.ent captured for Enemy, the slot building handed over \(([0-9]+) of the island.s \1 standing buildings Enemy.s\), the ruin under construction for Enemy \(state [3-7]\)$' "$home/tide_worldrun.log"; then
  echo "run.sh: the test world's slot building did not deploy and dock its units, or the captured Post kept its island's buildings" >&2
  exit 1
fi
HOME="$home/worldrun" build/release/bin/tide_worldrun > "$home/tide_worldrun_again.log" 2>&1 || true
for line in 'roridu course:' 'rizir lift:' 'ruin stage' 'ruin run:' 'spawn point:'; do
  if [ "$(grep "^$line" "$home/tide_worldrun.log")" != "$(grep "^$line" "$home/tide_worldrun_again.log")" ]; then
    echo "run.sh: '$line' did not end the same on a second run of the test world" >&2
    exit 1
  fi
done
# Then the session leaves the test world's island for an island of the
# run's own (the empty world) with the ruin damaged to 40 %: the island
# memory remembers the 18 s its half minute of repair still needs, nine
# seconds of the game's frames on the other island recover half of it, and
# on the return (the world loaded from its file again) the ruin comes back
# at 70 %. Then 600 of the game's frames are played twice from the same
# entry into the island, change its state and end in the same state (a
# digest of the world's entities' positions and health and the sides' unit
# records); the second run of the program prints the same two lines.
worldline '^island memory: Ruin of worlds/Test\.ent at health 1\.00, damaged to 0\.40, left for Reef with 18\.0 s of its 30 s repair remembered, 9\.0 s of it recovered in 540 frames away, back at 0\.70 on the return$' \
  "leaving the test world's island and returning did not bring its damaged ruin back at its recovered health"
worldline '^600 frames: digest [0-9a-f]{16} \([0-9a-f]{16} at the entry\) of [1-9][0-9]* entities and 3 sides. unit records equal on two runs$' \
  "the game's frames played twice from the same entry into the test world's island did not end the same"
# The island memory's recovery over 64 islands the session is away from,
# each with two depleted force groups, a command centre on order and two
# script values: the time a frame takes is printed (a figure, not a check).
worldline '^island recovery: 64 islands away, 64 records \(2 depleted groups, a command centre on order and 2 values each\), 1000 frames at [0-9]+\.[0-9]{2} microseconds a frame$' \
  "the island memory did not recover the records of 64 islands it is away from"
for line in 'island memory:' '600 frames:'; do
  if [ "$(grep "^$line" "$home/tide_worldrun.log")" != "$(grep "^$line" "$home/tide_worldrun_again.log")" ]; then
    echo "run.sh: '$line' did not end the same on a second run of the test world" >&2
    exit 1
  fi
done
# Two drones launched as the game's scripts launch them fly under their AI
# on a Bullet world: one to its way point, one onto an enemy, where it
# destroys itself on contact.
if ! grep -Eq '^drones: 2 launched by script under their AI; one flew [0-9]+ units to its way point in [0-9]+ frames at up to [0-9]+ u/s, one met the enemy [0-9]+ units from its centre at frame [0-9]+ and destroyed itself on contact; frame mean [0-9]+\.[0-9]{3} ms$' "$home/tide_unitrun.log"; then
  echo "run.sh: the drones did not fly their AI's orders, or the one on the enemy did not destroy itself" >&2
  exit 1
fi
# The character stub's face speaks a line of the data folder through the
# lip-sync player (the line loaded in the background); the line with the
# morph targets it moved at 200 ms is printed.
toolline tide_lipsync '^lipsync sounds/hello\.anno on the character stub: length [0-9.]+, [1-9][0-9]* of 11 morph targets at 200 ms:( [a-z]+ [01]\.[0-9]{3})+$' \
  "the character stub did not speak its line"
# The engine's headless run (tools/qlr_headless.cpp) from the repository's
# data folder: scripts, worlds, animations, materials and a model loaded in
# the background and shown through a "$remap" instance, all let go again.
# It also draws the quay world through the world's render pass: its props
# with the vertex-lit material class, and a screenshot of the cleared frame.
if ! build/release/bin/qlr_headless > "$home/headless.log" 2>&1 || ! grep -q '^model models/buoy.xob: .* shows materials/harbour/water$' "$home/headless.log" ||
   ! grep -q '^quay world: [0-9]* frames drew [0-9]* props with GenericVertexlit, screen000.tga checked: ok$' "$home/headless.log"; then
  tail -n 20 "$home/headless.log" >&2
  echo "run.sh: the engine's headless run failed" >&2
  exit 1
fi
# Each scene of the same run leaves one line: a missing line fails the run
# with the log's tail and the scene's name.
require() { # require <extended pattern> <what failed>
  if ! grep -Eq "$1" "$home/headless.log"; then
    tail -n 20 "$home/headless.log" >&2
    echo "run.sh: the engine's headless $2 failed" >&2
    exit 1
  fi
}
# The game's post-process chain on the quay's camera 0, placed by name
# through the post-process manager the engine inserted, with the presets of
# data/materials; each frame raises the world's after-post-process event.
require '^quay post-process: level 2, 5 effects, stages 0 1 1 1 2, [1-9][0-9]* events: ok$' "post-process chain"
# Smart gamma alone on the quay's camera 0 with its preset: one final pass a
# frame with bloom at an eighth of the screen; the brightness measured by
# occlusion counts scripted on the device moves the camera's aperture, and
# the sun follows it.
require '^quay smart gamma: 300 final passes, aperture -?[0-9]+\.[0-9]{3} to -?[0-9]+\.[0-9]{3}, world light -?[0-9]+\.[0-9]{3}: ok$' "smart gamma"
# The chain's ambient occlusion drawn inside the scene (the group of dynamic decals)
# and its depth of field after it, every frame.
require '^quay occlusion: 300 frames, [1-9][0-9]* passes, depth of field [1-9][0-9]* passes: ok$' "ambient occlusion and depth of field"
# The quay's weather: rain from the slot 2 preset at full user power (one
# draw of 20,000 triangles and a window of 4,000 fallen drops) and film
# grain in slot 5 whose noise moves as the frames pass.
require '^quay rain: 20000 primitives in 1 draws, drops 4000; film grain: [1-9][0-9]* offset changes: ok$' "rain and film grain"
# The quay world's sea, drawn by the ocean renderer with its waves simulated
# once a frame by the headless device's pixel functions, and wakes on it
# drawn in batches.
require '^quay ocean: [1-9][0-9]* frames, [1-9][0-9]* simulations, [1-9][0-9]* decal batches: ok$' "ocean"
# The spray effect of the data folder in a quay entity: the engine's
# particle module gives its three emitters (one of each kind) their
# parameter rows and takes the entity in the world's render pass; the
# particle memory count returns to where it was once both are let go.
require '^particles: particles/spray\.ptc: 3 emitters, rows [0-9]+, [0-9]+, [0-9]+, Particles [1-9][0-9]* Kbytes, after unload 0: ok$' "particle module"
# The quay world's sky: the sky dome renderer fed from data/worlds/sky.xml
# over a simulated day, its sun going down at the preset's sunset.
require '^quay sky: [1-9][0-9]* frames, sun set at 0\.7[0-9]: ok$' "sky"
# The last frame of the quay's sky draws the dome once with the sky dome
# class, its planets, stars and lens flares with theirs.
require '^quay sky draws: dome 1, planets [0-9]+, stars [0-9]+, flares [0-9]+: ok$' "sky draws"
# A star catalogue written in the layout of stars.data, read through the
# engine's file system and placed for a fixed place and date: about half the
# stars above the horizon at midnight and at noon.
require '^quay stars: 2000 catalogue stars, [0-9]+ above the horizon: ok$' "star field"
# The spray, stepped by its script's frame event while the world plays,
# simulated for 300 frames as jobs of the particle job thread, settled at
# the end of each update and drawn; a 16 x 16 cloth pinned along
# one edge stepped 300 frames.
require '^quay particles: 300 frames, [1-9][0-9]* live, [1-9][0-9]* batches, 300 jobs settled: ok$' "particle simulation"
require '^cloth: 256 points, [1-9][0-9]* springs, bounds \(-?[0-9.]+ -?[0-9.]+ -?[0-9.]+\)-\(-?[0-9.]+ -?[0-9.]+ -?[0-9.]+\): ok$' "cloth"
# The weather manager inserted into the engine, one weather and one wind
# forecast advanced for 600 frames.
require '^weather: 600 frames, weather [01]\.[0-9]{3}, wind angle -?[0-9]+\.[0-9]{3}, speed -?[0-9]+\.[0-9]{2}$' "weather"
# A terrain built in code in the quay world, read under the camera.
require '^quay terrain: 4 blocks, height under the camera 32\.00$' "terrain"
# The quay's grass field (worlds/quayfield.ent, its files in data/worlds/quay
# written by the terrain tests' writer), loaded into the quay world and drawn
# by its render pass: every frame's clusters become grass meshes of both
# grass materials, each drawn with the grass shaders and into the depth.
require '^quay terrain: [1-9][0-9]* frames, 4 blocks, [1-9][0-9]* grass meshes: ok$' "grass field"
# The quay's lamp shows its sprite file: one instanced mesh every frame, and
# a line from the camera through the lamp meets it.
require '^quay sprites: [1-9][0-9]* frames, 1 instanced mesh a frame, trace hit at 0\.[0-9]{3}: ok$' "sprites"
# The shoal world's terrain, read by the world from its entity's keys, its
# data file and its tiles' textures in data/worlds/shoal (written by the terrain
# tests' writer), with the default material and its two layers.
require '^shoal terrain shoal: 64 x 64 quads, 4 blocks, 3 layers, 4 of 4 tiles textured, top 136\.00$' "terrain load"
# Its shared tile vertex buffer (1493 vertices a block, 16-bit positions)
# and its shadow map after the first frames: the whole-map pass done (the
# ray caster and the blur drawn once each, as the device recorded them),
# then one band a row.
require '^shoal terrain buffers: 1 blocks a tile, 1493 vertices of 16-bit positions, [1-9][0-9]* vertex buffers on the device; shadow map 64, 64 bands, 1 passes, 1 ray casts and 1 blurs drawn$' "terrain buffers"
# One frame of that terrain seen from the south: every block's level and its
# tile strips in the shared index ring; its layers grow no grass, and only an
# edited terrain's grass registers with the grass material manager.
require '^shoal terrain frame: 4 blocks at levels [1-5] [1-5] [1-5] [1-5], 4 tile strips of [1-9][0-9]* indices in the ring; 0 terrain grass managers registered$' "terrain frame"
# The widget manager builds the main layout of the data folder.
require '^layout ui/main\.layout: [1-9][0-9]* widgets, root Screen, [1-9][0-9]* live$' "main layout"
# The system font and the interface art of data/ui (the fonts written by
# tools/qlr_uiart.cpp, the skin image set, the style file) and one frame of
# widgets and text.
require '^ui art: system font system, font ui/default \(Default, 12 pixels high\), image set Skin with 10 images, styles ui/styles\.xml$' "interface art"
require '^ui frame: [1-9][0-9]* widgets drawn, [1-9][0-9]* draws from memory, [1-9][0-9]* from the font buffer, [1-9][0-9]* primitives, 0 device misuses$' "interface frame"
# The engine's console widget shown over a frame: the log lines since the
# widget manager came are its rows, each drawn with the input line and its
# cursor; its newest row is logged.
require '^console widget: shown yes, [1-9][0-9]* rows, [1-9][0-9]* text draws, last row: .+$' "console widget"
# A left click reported on the layout's Start button focuses it and reaches
# its handler as one click event.
require '^ui click: button Start at [0-9]+, [0-9]+, focus Start, 1 click event$' "button click"
# A line typed into the layout's edit box through the window's messages:
# the box takes the keyboard while focused, Return sends one change, and
# the listener before it comes back when the focus leaves.
require '^ui edit box: Name holds "Set sail at dawn", 1 change event, listener given back: yes$' "edit box"
# The layout's text list box, its columns read from the layout, filled with
# three rows and the second one selected with the mouse wheel.
require '^ui text list: Fleet has 2 columns, 3 rows, row 1 selected: Heron, Escort$' "text list box"
# The layout's render-target widget shows the first world through its camera
# with the engine's pipeline, and a black rectangle without a world.
require '^ui render target: Lookout shows [^ ]+ through camera 0 with the engine.s pipeline, 1 world frame, black without a world: yes, views and targets balanced: yes$' "render-target widget"
# The sky presets of the data folder, read by a world manager once the
# planets' materials exist.
require '^sky presets worlds/sky\.xml: 2 \(default weather, Storm\), sun 0\.25 to 0\.75, noon 0\.50, turbidity at noon 3\.31 fair, 12\.00 stormy, planets with materials 4 of 4$' "sky presets"
# The sound set definitions, then the shader file with its include, read
# into the sound system.
require '^sound shaders: 14 from 2 files, sound set definitions: 5$' "sound start-up"
# The sound system runs on the null output: a generated tone plays once and
# the mixer's peak is logged.
require '^sound output null: generated_tone played 2205 frames at 22050 Hz, mixed peak 0\.[1-9][0-9], ended: yes$' "sound output"
# The short video that tools/qlr_uiart.cpp writes (data/videos/intro.wmv)
# plays through a video widget to its end, its pictures drawn and its sound
# mixed on the null output.
require '^video videos/intro\.wmv: [1-9][0-9]* frames shown, [1-9][0-9]* audio values mixed, ended: yes$' "video"
# The skinned-model scene: a script entity plays the crew's animations on
# the writer-made skinned model, a looping slot and a play-once slot whose
# hooks and ends reach its script class in the counts the animations give,
# drawn every frame; its instance saves and reloads equal.
require '^skinned model: 300 frames, hooks [1-9][0-9]*, animation ends [1-9][0-9]*, save and reload equal: ok$' "skinned-model scene"
# A server and a client on 127.0.0.1, one object replicated to the client.
require '^network: server and client on 127\.0\.0\.1, client holds 1 replicated object \(height 12\)$' "network scene"
