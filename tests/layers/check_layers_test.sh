#!/usr/bin/env bash
# The layer check on a small scratch tree: the tree passes as it is; each
# planted breach, in every form an include, a declaration ahead or a folder
# without a rung can take, fails the check with a line naming the planted
# file; forms that keep to the rule, and breaches listed as known exceptions,
# pass. Last, the repository's own tree passes, and the time the check takes
# over it is printed.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

put() { # put <path> <text>
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" > "$tree/$1"
}

put engine/include/qlr_api.h '#pragma once'
put engine/include/core/qlr_a.h '#pragma once
#include "qlr_api.h"
namespace qlr {
class QLR_API Base {};
} // namespace qlr'
put engine/src/core/qlr_a.cpp '#include "core/qlr_a.h"'
put engine/include/math/qlr_vec.h '#pragma once'
put engine/include/files/qlr_file.h '#pragma once'
put engine/include/models/qlr_skeleton.h '#pragma once
namespace qlr {
class Skeleton {
    struct Node {
        int bone;
    };
};
} // namespace qlr'
put engine/include/world/qlr_world.h '#pragma once
#include <core/qlr_a.h>
#include "../core/qlr_a.h"
namespace qlr {
class QLR_API World : public Base {
};
} // namespace qlr'
put engine/src/world/qlr_world.cpp '#include "world/qlr_world.h"
#include "core/qlr_a.h"
#include <vector>'
put platform/include/plat_heap.h '#pragma once'
put platform/src/plat_heap.cpp '#include "plat_heap.h"'
put src/ZeveDed/Core/Helpers.h '#pragma once
#include "core/qlr_a.h"'
put src/ZeveDed/Shell/Framework.h '#pragma once
#include "ZeveDed/Core/Helpers.h"'
put src/datalib/Store.h '#pragma once
#include "ZeveDed/Core/Helpers.h"
#include "datalib/generated/TemplateLists.h"'
put src/ZeveDed/main.cpp '#include "ZeveDed/Shell/Framework.h"'
put src/AILib/Pathfinding/AStar.h '#pragma once
#include "datalib/Store.h"
#include "ZeveDed/Core/Helpers.h"'
put src/AILib/AIManager.h '#pragma once
#include "AILib/Pathfinding/AStar.h"'
put src/ZeveDed/Entities/GameEntity.h '#pragma once
#include "ZeveDed/Shell/Framework.h"
#include "AILib/AIManager.h"
namespace game {
class GameEntity {};
} // namespace game'
put src/ZeveDed/Entities/Interactive/InteractiveEntity.h '#pragma once
#include "ZeveDed/Entities/GameEntity.h"
namespace game {
class InteractiveEntity : public GameEntity {};
} // namespace game'
put src/ZeveDed/Entities/Interactive/Units/Unit.h '#pragma once
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
namespace game {
class Unit : public InteractiveEntity {};
} // namespace game'
put src/ZeveDed/Entities/Interactive/Units/Characters/Character.h '#pragma once
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
namespace game {
class Character : public Unit {};
} // namespace game'
put src/ZeveDed/Entities/Buildings/Building.h '#pragma once
#include "ZeveDed/Entities/Interactive/Units/Unit.h"'
put src/ZeveDed/Entities/StandIns/StandInUnit.h '#pragma once
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"'
put src/ZeveDed/Entities/StandIns/StandInEntities.h '#pragma once
#include "ZeveDed/Entities/StandIns/StandInUnit.h"'
put src/ZeveDed/Entities/Interactive/UsesStandIn.cpp '#include "ZeveDed/Entities/StandIns/StandInEntities.h"'
put src/ZeveDed/Strategy/StandIns/Storage.h '#pragma once
#include "ZeveDed/Entities/Buildings/Building.h"'
put src/ZeveDed/Session/CGame.h '#pragma once
#include "ZeveDed/Strategy/StandIns/Storage.h"
namespace game {
class CGame {};
} // namespace game'
put src/ZeveDed/Multiplayer/Network.h '#pragma once
#include "ZeveDed/Session/CGame.h"'
put src/ZeveDed/FrontEnd/Menu.h '#pragma once
#include "ZeveDed/Multiplayer/Network.h"'
mkdir -p "$tree/scripts"
: > "$tree/scripts/layer_exceptions.txt"

# expect <pass|fail> <what> [<file the failure names>]
expect() {
  local want=$1 what=$2 names=${3:-} out rc
  out=$(bash "$script" "$tree" 2>&1)
  rc=$?
  if [[ $want == pass && ( $rc -ne 0 || -n $out ) ]]; then
    echo "FAIL: $what: the check failed (rc $rc):"; echo "$out"; failures=$((failures + 1))
  elif [[ $want == fail && $rc -eq 0 ]]; then
    echo "FAIL: $what: the check passed"; failures=$((failures + 1))
  elif [[ $want == fail && -n $names ]] && ! grep -q "^$names:" <<<"$out"; then
    echo "FAIL: $what: no line names $names:"; echo "$out"; failures=$((failures + 1))
  fi
}

expect pass "the scratch tree as it is"

# Breaches: path | text | what
breaches=(
  "engine/include/core/qlr_b.h|#include <world/qlr_world.h>|an angled include of a higher rung"
  "engine/src/core/qlr_b.cpp|#include \"../../include/world/qlr_world.h\"|a relative include that climbs"
  "engine/src/core/qlr_c.cpp|  #  include \"world/qlr_world.h\"|an indented include with blanks after the hash"
  "engine/src/world/qlr_data.cpp|#include \"datalib/Store.h\"|the engine including a game folder"
  "engine/src/world/qlr_main.cpp|#include \"ZeveDed/Core/Helpers.h\"|the engine including the game's core"
  "engine/src/core/qlr_gen.cpp|#include \"datalib/generated/TemplateLists.h\"|an include of a generated game header"
  "engine/include/core/qlr_b.inl|#include \"world/qlr_world.h\"|an .inl file"
  "engine/include/core/qlr_b.hpp|#include \"world/qlr_world.h\"|an .hpp file"
  "platform/src/plat_b.c|#include \"core/qlr_a.h\"|a .c file of the platform including the engine"
  "engine/src/math/qlr_vec.cpp|#include \"files/qlr_file.h\"|a folder including another of its own rung"
  "src/ZeveDed/Core/Helpers.cpp|#include \"ZeveDed/Shell/Framework.h\"|the game's core including its shell"
  "src/datalib/Store.cpp|#include \"../ZeveDed/Shell/Framework.h\"|a game folder climbing by a relative path"
  "engine/include/core/qlr_d.h|namespace qlr {
class World;
} // namespace qlr|a class of a higher rung declared ahead"
  "engine/include/core/qlr_e.h|namespace qlr { class QLR_API World; }|a declaration ahead inside a one-line namespace"
  "engine/include/core/qlr_f.h|struct World;|a class declared ahead as a struct"
  "engine/src/newfolder/qlr_n.cpp|#include \"core/qlr_a.h\"|a folder without a rung"
  "src/ZeveDed/Core/Angled.h|#include <ZeveDed/Shell/Framework.h>|an angled include of a higher game header"
  "src/ZeveDed/Shell/Angled.cpp|#include <ZeveDed/Session/CGame.h>|an angled include of the session from the shell"
  "engine/src/world/qlr_ai.cpp|#include <AILib/AIManager.h>|the engine including the AI library by angles"
  "src/ZeveDed/Brains/Brain.cpp|#include \"ZeveDed/FrontEnd/Menu.h\"
#include \"ZeveDed/Multiplayer/Network.h\"|a game folder without a rung"
  "src/ZeveDed/Brains/Notes.h|// nothing but a comment|a file without includes in a game folder without a rung"
  "src/Tools2/Tool.cpp|#include \"ZeveDed/Core/Helpers.h\"|a folder under src without a rung"
  "src/ZeveDed/Entities/Weapons/Gun.h|#include \"ZeveDed/Entities/GameEntity.h\"|an Entities subfolder without a rung"
  "src/ZeveDed/Entities/Interactive/Units/Pilots/Pilot.h|#pragma once|a folder without a rung under a folder with listed subfolders"
  "src/AILib/Steering/Seek.h|#include \"AILib/AIManager.h\"|an AI library subfolder without a rung"
  "src/ZeveDed/Shell/Session.cpp|class CGame;|a source file declaring a class of a higher rung ahead"
  "src/ZeveDed/Entities/Interactive/Notes.cpp|namespace game { class Unit; }|a source file declaring a class of a higher Entities subfolder ahead"
  "src/ZeveDed/Entities/Interactive/Probe.cpp|#include \"ZeveDed/Entities/Interactive/Units/Unit.h\"|Interactive including Units"
  "src/ZeveDed/Entities/Probe.h|#include \"ZeveDed/Entities/Interactive/InteractiveEntity.h\"|the entity base including Interactive"
  "src/ZeveDed/Entities/Interactive/Units/Probe.cpp|#include \"ZeveDed/Entities/Interactive/Units/Characters/Character.h\"|Units including Characters"
  "src/ZeveDed/Entities/Interactive/Units/Characters/Probe.cpp|#include \"ZeveDed/Entities/Buildings/Building.h\"|Characters including the buildings"
  "src/AILib/Pathfinding/Graph.cpp|#include \"ZeveDed/Shell/Framework.h\"|the AI library including the shell"
  "src/AILib/Probe.cpp|#include \"ZeveDed/Entities/GameEntity.h\"|the AI library including the entities"
  "src/AILib/Pathfinding/Probe.h|#include \"AILib/AIManager.h\"|path search including the AI manager"
  "src/ZeveDed/Entities/StandIns/Probe.cpp|#include \"ZeveDed/Session/CGame.h\"|the entity stand-ins including the session"
  "src/ZeveDed/Shell/Probe.cpp|#include \"ZeveDed/Entities/StandIns/StandInUnit.h\"|the shell including the entity stand-ins"
)
for entry in "${breaches[@]}"; do
  path=${entry%%|*} what=${entry##*|}
  text=${entry#*|} text=${text%|*}
  put "$path" "$text"
  expect fail "$what" "$path"
  rm "$tree/$path"
done
expect pass "the scratch tree after the planted files went"

# Forms that keep to the rule.
put engine/include/core/qlr_g.h '#pragma once
// class World is drawn through the interface below.
namespace qlr {
class Node;
class Base;
class Unknown;
class Holder {
    struct World;
    friend class World;
};
const char* Name() { return "class World;"; }
} // namespace qlr'
put engine/include/models/qlr_h.h '#include "world/qlr_world.h"
namespace qlr {
class World;
} // namespace qlr'
expect pass "lower includes, nested and own declarations, comments and strings"
rm "$tree/engine/include/core/qlr_g.h" "$tree/engine/include/models/qlr_h.h"
put src/ZeveDed/Session/CGameFrame.cpp '#include "ZeveDed/Session/CGame.h"
namespace game {
class CGame;
class Unit;
class Local;
class Local {
    class Nested;
};
} // namespace game'
put src/ZeveDed/Entities/StandIns/Notes.cpp 'namespace game {
class Character;
} // namespace game'
expect pass "source files declaring their own and lower classes ahead, the stand-ins beside the entity rungs"
rm "$tree/src/ZeveDed/Session/CGameFrame.cpp" "$tree/src/ZeveDed/Entities/StandIns/Notes.cpp"

# Known exceptions pass; a new breach beside them still fails.
put engine/src/core/qlr_b.cpp '#include "world/qlr_world.h"'
put engine/include/core/qlr_d.h 'class World;'
printf '%s\n' '# known' 'engine/src/core/qlr_b.cpp engine/include/world/qlr_world.h' \
       'engine/include/core/qlr_d.h class World' > "$tree/scripts/layer_exceptions.txt"
expect pass "breaches listed as known exceptions"
put engine/include/core/qlr_e.h 'class World;'
expect fail "a new breach beside the known exceptions" engine/include/core/qlr_e.h

# A folder given two rungs fails the check, which would otherwise take one
# of them silently.
twice=$(mktemp)
sed 's#^src/ZeveDed/Bridge 21$#src/ZeveDed/Bridge 21\nsrc/ZeveDed/HUD 22.7#' "$script" > "$twice"
out=$(bash "$twice" "$tree" 2>&1)
rc=$?
rm -f "$twice"
if (( rc == 0 )) || ! grep -q '^src/ZeveDed/HUD: given two rungs' <<<"$out"; then
  echo "FAIL: a folder given two rungs: rc $rc:"; echo "$out"; failures=$((failures + 1))
fi

# The repository's own tree keeps to the rule; the time the check takes
# over it is printed.
repo="$(cd "$(dirname "$0")/../.." && pwd)"
start=$(date +%s%N)
out=$(bash "$script" "$repo" 2>&1)
rc=$?
end=$(date +%s%N)
if (( rc != 0 )) || [[ -n $out ]]; then
  echo "FAIL: the repository's tree: the check failed (rc $rc):"; echo "$out"; failures=$((failures + 1))
fi
printf 'layer check over the repository: %d ms\n' $(( (end - start) / 1000000 ))

if (( failures )); then
  echo "$failures case(s) of the layer check failed"
  exit 1
fi
echo "layer check: every planted form caught"
