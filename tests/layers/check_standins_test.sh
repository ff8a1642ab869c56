#!/usr/bin/env bash
# The layer check's rule of the one choice point, on a small scratch tree:
# the game's set-up and the stand-in folders include stand-in headers and
# the tree passes; each planted include of a stand-in header from anywhere
# else, in every form an include can take, and a stand-in put outside the
# stand-in folders, fail the check with a line naming the planted file.
set -uo pipefail
source "$(dirname "$0")/scratch_tree.sh"

put engine/include/shell/qlr_engine.h '#pragma once'
put engine/include/standins/qlr_standindecals.h '#pragma once'
put engine/src/standins/qlr_standindecals.cpp '#include "standins/qlr_standindecals.h"'
put src/ZeveDed/Shell/Hud.h '#pragma once'
put src/standins/GameStandIns.h '#pragma once'
put src/standins/StandInHud.h '#pragma once
#include "ZeveDed/Shell/Hud.h"'
put src/standins/StandInHud.cpp '#include "standins/StandInHud.h"
#include "standins/GameStandIns.h"'
put src/ZeveDed/Entities/UnitServices.h '#pragma once'
put src/ZeveDed/Entities/UnitServices.cpp '#include "ZeveDed/Entities/UnitServices.h"'
put src/ZeveDed/Entities/StandIns/StandInUnitServices.h '#pragma once
#include "ZeveDed/Entities/UnitServices.h"'
put src/ZeveDed/Entities/StandIns/StandInUnitServices.cpp '#include "StandInUnitServices.h"
#include "standins/GameStandIns.h"'
put src/ZeveDed/Entities/StandIns/EntityBasic.h '#pragma once'
put src/ZeveDed/Entities/StandIns/StandInEntities.h '#pragma once
#include "ZeveDed/Entities/StandIns/EntityBasic.h"'
put src/ZeveDed/Entities/Door.h '#pragma once
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Entities/StandIns/EntityBasic.h"
// What answers it is chosen with standins/StandInHud.h and StandInUnitServices.h.'
put src/ZeveDed/Session/CGame.cpp '#include "ZeveDed/Entities/Door.h"
#include "ZeveDed/Shell/Hud.h"'
put src/ZeveDed/ChooseGameParts.h '#pragma once'
put src/ZeveDed/ChooseGameParts.cpp '#include "ZeveDed/ChooseGameParts.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "standins/StandInHud.h"'
mkdir -p "$tree/scripts"
: > "$tree/scripts/layer_exceptions.txt"


expect pass "the set-up and the stand-in folders including stand-ins, the entity table and comments"

# Breaches: path | text | what
breaches=(
  "src/ZeveDed/Session/CGameViews.cpp|#include \"standins/StandInHud.h\"|a stand-in of the game's stand-in folder"
  "src/ZeveDed/Session/CGameFrame.cpp|#include \"standins/GameStandIns.h\"|another header of the game's stand-in folder"
  "src/ZeveDed/Session/CGameNet.cpp|#include <standins/StandInHud.h>|an angled include of a stand-in"
  "src/ZeveDed/Session/CGameSave.cpp|  #  include \"standins/StandInHud.h\"|an indented include with blanks after the hash"
  "src/ZeveDed/Entities/Units.cpp|#include \"ZeveDed/Entities/StandIns/StandInUnitServices.h\"|a stand-in of a StandIns folder from its own rung"
  "src/ZeveDed/Entities/Bays/Bay.cpp|#include \"../StandIns/StandInUnitServices.h\"|a stand-in by a relative path"
  "src/ZeveDed/Session/Parts.h|#include \"ZeveDed/Entities/StandIns/StandInUnitServices.h\"|a header including a stand-in"
  "src/ZeveDed/ChooseGameParts.h|#include \"standins/StandInHud.h\"|the set-up's header including a stand-in"
  "engine/src/shell/qlr_engine.cpp|#include \"standins/qlr_standindecals.h\"|the engine including its own stand-in"
  "src/ZeveDed/Session/StandInEvaluation.h|#pragma once|a stand-in outside the stand-in folders"
)
for entry in "${breaches[@]}"; do
  path=${entry%%|*} what=${entry##*|}
  text=${entry#*|} text=${text%|*}
  saved=
  [[ -f $tree/$path ]] && saved=$(cat "$tree/$path")
  put "$path" "$text"
  expect fail "$what" "$path"
  if [[ -n $saved ]]; then put "$path" "$saved"; else rm "$tree/$path"; fi
done
expect pass "the scratch tree after the planted files went"

if (( failures )); then
  echo "$failures case(s) of the stand-in rule failed"
  exit 1
fi
echo "stand-in rule: every planted form caught"
