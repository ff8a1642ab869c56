#!/usr/bin/env bash
# The layer rule: a file includes only headers of its own layer and of the
# layers below it (ARCHITECTURE.md). Fails, naming file, line and both
# layers, on every include of a higher rung or of another folder on the same
# rung. Run from anywhere; prints nothing when the tree is clean.
set -euo pipefail
cd "$(dirname "$0")/.."

# Rung of each folder, lowest first. A folder not listed here is an error:
# a new layer takes its place in this list and in ARCHITECTURE.md.
declare -A rung=(
  [platform]=0
  [common]=1
  [core]=2
  [math]=3 [files]=3
  [resources]=4 [input]=4 [script]=4
  [render]=5
  [materials]=6 [physicsapi]=6
  [world]=7
  [scriptapi]=8
  [models]=9
  [physics]=10
  [standins]=11
  [shell]=12
  [game]=13
)

layer_of_file() { # path of a source or header -> its layer
  case "$1" in
    platform/*) echo platform ;;
    engine/include/*/*|engine/src/*/*) local rest=${1#engine/*/}; echo "${rest%%/*}" ;;
    engine/include/*) echo common ;; # qlr_api.h
    src/*) echo game ;;
  esac
}

layer_of_include() { # include text -> the layer it names, or nothing
  case "$1" in
    plat_*) echo platform ;;
    qlr_api.h) echo common ;;
    */*) local first=${1%%/*}; if [[ -n ${rung[$first]+x} ]]; then echo "$first"; fi ;;
  esac
  return 0
}

status=0
while IFS= read -r file; do
  from=$(layer_of_file "$file")
  [[ -z $from ]] && continue
  if [[ -z ${rung[$from]+x} ]]; then
    echo "$file: folder '$from' has no place on the ladder (scripts/check_layers.sh, ARCHITECTURE.md)"
    status=1
    continue
  fi
  while IFS=: read -r line text; do
    target=${text#*\"}
    target=${target%%\"*}
    to=$(layer_of_include "$target")
    [[ -z $to || $to == "$from" ]] && continue
    if (( ${rung[$to]} >= ${rung[$from]} )); then
      echo "$file:$line: $from includes $to (\"$target\")"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files 'platform/*.h' 'platform/*.cpp' 'engine/*.h' 'engine/*.cpp' 'src/*.h' 'src/*.cpp' 2>/dev/null ||
         find platform engine src -name '*.h' -o -name '*.cpp')

if (( status )); then
  echo "Layer rule broken: see ARCHITECTURE.md"
fi
exit $status
