#!/usr/bin/env bash
# Counts the includes between folders: "from -> to  count", one line a pair.
# Engine folders are named as on the ladder (core, world, ...); the game's as
# paths (src/ZeveDed/Core, src/ZeveDed/Shell, src/standins, src/datalib, ...).
# Then names every pair of folders that include each other both ways (an
# include circle) and the folders of any longer ring, or says there is none.
cd "$(dirname "$0")/.." || exit 1
pairs=$(mktemp)
loops=$(mktemp)
trap 'rm -f "$pairs" "$loops"' EXIT
git grep -E '^\s*#\s*include\s*"' -- 'engine/*.h' 'engine/*.cpp' 'src/*.h' 'src/*.cpp' | awk -F'"' '
function folder_of_file(path,   p, n) {
    n = split(path, p, "/")
    if (p[1] == "engine") return (n >= 4 ? p[3] : "")
    if (p[2] == "ZeveDed") return (n >= 4 ? "src/ZeveDed/" p[3] : "src/ZeveDed")
    return "src/" p[2]
}
function folder_of_include(text,   q, n) {
    n = split(text, q, "/")
    if (n < 2) return ""
    if (q[1] == "ZeveDed") return (n >= 3 ? "src/ZeveDed/" q[2] : "src/ZeveDed")
    if (q[2] ~ /^qlr_/) return q[1]
    return "src/" q[1]
}
{
    file = substr($1, 1, index($1, ":") - 1)
    from = folder_of_file(file)
    to = folder_of_include($2)
    if (from != "" && to != "" && from != to) n[from " -> " to]++
}
END {
    for (k in n) print k "  " n[k]
}' | sort | tee "$pairs"
awk '{ edge[$1 " " $3] = 1 } END { for (e in edge) { split(e, f, " "); if ((f[2] " " f[1]) in edge && f[1] < f[2]) print "circle: " f[1] " <-> " f[2] } }' "$pairs" | sort >"$loops"
if [[ -s $loops ]]; then
    cat "$loops"
else
    echo "no include circles"
fi
# Rings through three folders or more (tsort names their folders).
if ! awk '{print $1, $3}' "$pairs" | tsort >/dev/null 2>"$loops"; then
    echo "ring through: $(grep -v 'input contains a loop' "$loops" | sed 's/^tsort: //' | sort -u | tr '\n' ' ')"
fi
