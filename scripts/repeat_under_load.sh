#!/usr/bin/env bash
# Runs the headless fight of the test world and the test world tool again
# and again on a loaded machine and compares what must not change between
# runs: the fight's hit, kill, shield and summary lines, and the tool's
# lines that run.sh compares between two of its runs.
#
#   scripts/repeat_under_load.sh [runs] [cores] [busy loops] [at once]
#
# runs:       runs of each program (default 8)
# cores:      the cores everything is pinned to (default 2-3)
# busy loops: spinning shells on those cores besides the runs (default 4)
# at once:    runs started together (default 4)
#
# Uses the optimised tree as it stands (build/release). Exits 1 when a run
# differs from the first one, 0 when all agree.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-8}
cores=${2:-2-3}
busy=${3:-4}
together=${4:-4}
root=$PWD
out=$(mktemp -d)
game="$root/build/release/tidegame"
tool="$root/build/release/bin/tide_worldrun"
[[ -x "$game/Tidegame" && -x "$tool" ]] || { echo "repeat_under_load: build Tidegame and tide_worldrun in build/release first" >&2; exit 2; }

spinners=()
for ((i = 0; i < busy; ++i)); do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  spinners+=($!)
done
stop_spinners() { for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null; done; wait 2>/dev/null; }
trap stop_spinners EXIT

fightlines() { grep -E '^(Hit [^:]+: [0-9]+\.[0-9]{2} from .*|Killed .* by .*|Shield of .*|Fight: .*|AI weapons: .*|AI targeting: .*)$' "$1" || true; }
toollines() { grep -E '^(roridu course:|rizir lift:|ruin stage|ruin run:|spawn point:|island memory:|600 frames:)' "$1" || true; }

run_fight() {
  mkdir -p "$out/fight$1"
  (cd "$game" && HOME="$out/fight$1" taskset -c "$cores" ./Tidegame Test.ent -nosplash -nowaitres 1 -autoexit \
     -seed 7 -timeslice 16.667 -aisync) > "$out/fight$1/run.log" 2>&1
  fightlines "$out/fight$1/run.log" > "$out/fight$1.lines"
}
run_tool() {
  mkdir -p "$out/tool$1"
  HOME="$out/tool$1" taskset -c "$cores" "$tool" > "$out/tool$1/run.log" 2>&1
  toollines "$out/tool$1/run.log" > "$out/tool$1.lines"
}

compare() {
  local kind=$1 differ=0
  for ((i = 2; i <= runs; ++i)); do
    if ! cmp -s "$out/${kind}1.lines" "$out/$kind$i.lines"; then
      echo "$kind run $i differs from run 1:"
      diff "$out/${kind}1.lines" "$out/$kind$i.lines" | head -n 10
      differ=$((differ + 1))
    fi
  done
  [[ -s "$out/${kind}1.lines" ]] || { echo "$kind run 1 printed none of the lines compared"; differ=$((differ + 1)); }
  echo "$kind: $runs runs on cores $cores with $busy busy loops, $together at once: $((runs - differ)) of them as the first"
  return $((differ != 0))
}

failed=0
for kind in fight tool; do
  for ((i = 1; i <= runs; ++i)); do
    "run_$kind" "$i" &
    while (( $(jobs -rp | wc -l) - busy >= together )); do wait -n; done
  done
  while (( $(jobs -rp | wc -l) > busy )); do wait -n; done
  compare "$kind" || failed=1
done
echo "logs in $out"
exit $failed
