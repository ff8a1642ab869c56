#!/usr/bin/env bash
# The layer check on a small scratch tree: the tree passes as it is; each
# planted breach, in every form an include or a declaration ahead can take,
# fails the check with a line naming the planted file; forms that keep to the
# rule, and breaches listed as known exceptions, pass.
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

# Known exceptions pass; a new breach beside them still fails.
put engine/src/core/qlr_b.cpp '#include "world/qlr_world.h"'
put engine/include/core/qlr_d.h 'class World;'
printf '%s\n' '# known' 'engine/src/core/qlr_b.cpp engine/include/world/qlr_world.h' \
       'engine/include/core/qlr_d.h class World' > "$tree/scripts/layer_exceptions.txt"
expect pass "breaches listed as known exceptions"
put engine/include/core/qlr_e.h 'class World;'
expect fail "a new breach beside the known exceptions" engine/include/core/qlr_e.h

if (( failures )); then
  echo "$failures case(s) of the layer check failed"
  exit 1
fi
echo "layer check: every planted form caught"
