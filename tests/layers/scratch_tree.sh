# Sourced by the layer check's tests: a scratch tree to plant files in, and
# the check run over it with the outcome a case expects.
script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

put() { # put <path> <text>
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" > "$tree/$1"
}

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
