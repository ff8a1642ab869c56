#!/usr/bin/env bash
# The layer rule (ARCHITECTURE.md): a file includes only headers of its own
# folder and of folders on lower rungs, and a header declares ahead no class
# that lives on a higher rung or in another folder of its own rung.
#
#   bash scripts/check_layers.sh [tree]
#
# Checks every C and C++ file (.h .hh .hpp .inl .ipp .c .cc .cpp .cxx) under
# platform/, engine/ and src/ of the tree (the repository by default) in one
# pass: quoted and angled includes alike, each resolved to the file the
# compiler would open (the includer's own folder first for quoted ones, then
# engine/include, platform/include and src); an include that names no file of
# the tree but starts with a layer's folder ("datalib/generated/...") counts
# for that layer. Fails, naming file, line and both layers, on each breach
# that scripts/layer_exceptions.txt does not list; prints nothing when the
# tree is clean, and notes exceptions that no longer occur.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The rungs, lowest first. Engine folders are named as under engine/include
# and engine/src; the game's folders by their path. A file belongs to the
# longest listed folder that holds it; an engine or game folder that is not
# listed is an error: a new layer takes its place here and in ARCHITECTURE.md.
rungs='
platform 0
common 1
core 2
math 3
files 3
resources 4
input 4
script 4
net 4
render 5
materials 6
physicsapi 6
sound 6
terrain 7
world 8
particles 9
scriptapi 10
widgets 11
environment 11
models 12
physics 13
standins 14
shell 15
src/ZeveDed/Core 16
src/datalib 17
src/database 18
src/ZeveDed/Shell 18
src/standins 19
src/ZeveDed/Entities 20
src/ZeveDed/World 20.5
src/ZeveDed/StrategyMap 20.5
src/ZeveDed/Interface 20.5
src/ZeveDed/Strategy 20.7
src/ZeveDed/Cutscene 20.8
src/ZeveDed/Bridge 21
src/ZeveDed/Session 22
src/ZeveDed/Multiplayer 22.5
src/ZeveDed/HUD 22.7
src/ZeveDed/FrontEnd 23
src/ZeveDed 24
'

exceptions=scripts/layer_exceptions.txt
[[ -f $exceptions ]] || exceptions=/dev/null

files=()
for dir in platform engine src; do
  [[ -d $dir ]] || continue
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find "$dir" -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.inl' -o -name '*.ipp' \
                          -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \) -print0)
done
(( ${#files[@]} )) || exit 0

# One grep over every file: its includes, and its lines that name a class,
# struct or union (definitions and declarations ahead).
{
  printf 'RUNG %s %s\n' $rungs
  printf 'FILE %s\n' "${files[@]}"
  grep -v '^[[:space:]]*\(#\|$\)' "$exceptions" | sed 's/^/EXCEPT /' || true
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]|(^|[^[:alnum:]_])(class|struct|union)[[:space:]]+[[:alnum:]_]' \
       "${files[@]}" | sed 's/^/LINE /' || true
} | LC_ALL=C awk '
function normalise(path,    parts, n, i, out, k, j) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; ++i) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && k > 0 && out[k] != "..") { --k; continue }
        out[++k] = parts[i]
    }
    path = ""
    for (j = 1; j <= k; ++j) path = path (j > 1 ? "/" : "") out[j]
    return path
}
function dirname(path) { return sub(/\/[^\/]*$/, "", path) ? path : "." }
# The layer of a path in the tree, "" when it lies outside the layers, and
# "?" when it lies in an engine or game folder without a rung.
function layer(path,    rest, dir) {
    if (path ~ /^platform\//) return "platform"
    if (path ~ /^engine\/(include|src)\//) {
        rest = path
        sub(/^engine\/(include|src)\//, "", rest)
        if (rest !~ /\//) return path ~ /^engine\/include\// ? "common" : "?"
        sub(/\/.*/, "", rest)
        return (rest in rung) ? rest : "?"
    }
    if (path ~ /^src\//) {
        for (dir = dirname(path); dir != "src" && dir != "."; dir = dirname(dir))
            if (dir in rung) return dir
        return "?"
    }
    return ""
}
# The file of the tree an include names, or "" for one outside the tree.
function resolve(from, text, quoted,    p, first) {
    if (quoted) {
        p = normalise(dirname(from) "/" text)
        if (p in exists) return p
    }
    p = normalise(text)
    if (("engine/include/" p) in exists) return "engine/include/" p
    if (("platform/include/" p) in exists) return "platform/include/" p
    if (("src/" p) in exists) return "src/" p
    # Generated headers and files not written yet: by their first folder.
    first = p
    if (sub(/\/.*/, "", first)) {
        if (first in rung) return "engine/include/" p
        if ((("src/" first) in rung) || ("src/" first) in srcdirs) return "src/" p
    }
    return ""
}
function breach(key, message) {
    if (key in excepted) { used[key] = 1; return }
    print message
    status = 1
}
$1 == "RUNG" { rung[$2] = $3; next }
$1 == "FILE" {
    exists[$2] = 1
    d = $2
    if (d ~ /^src\/[^\/]+\//) { sub(/^src\//, "", d); sub(/\/.*/, "", d); srcdirs["src/" d] = 1 }
    next
}
$1 == "EXCEPT" { key = $2 " " $3 " " $4; sub(/ +$/, "", key); excepted[key] = 1; order[++nexcept] = key; next }
$1 == "LINE" {
    line = substr($0, 6)
    # file:line:text
    colon = index(line, ":"); file = substr(line, 1, colon - 1); line = substr(line, colon + 1)
    colon = index(line, ":"); number = substr(line, 1, colon - 1); text = substr(line, colon + 1)
    from = layer(file)
    if (from == "") next
    if (from == "?") {
        if (!(file in unplaced)) {
            unplaced[file] = 1
            print file ": its folder has no place on the ladder (scripts/check_layers.sh, ARCHITECTURE.md)"
            status = 1
        }
        next
    }
    if (text ~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) {
        quoted = text ~ /^[ \t]*#[ \t]*include[ \t]*"/
        target = text
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
        sub(/[>"].*/, "", target)
        to_file = resolve(file, target, quoted)
        if (to_file == "") next
        to = layer(to_file)
        if (to == "" || to == from) next
        if (to == "?" || rung[to] >= rung[from])
            breach(file " " to_file, file ":" number ": " from " includes " (to == "?" ? "a folder without a rung" : to) \
                   " (" to_file ")")
        next
    }
    # Class names: definitions anywhere, declarations ahead in headers. Not
    # in comments or string literals, nor friends, enums or elaborated types.
    if (text ~ /^[ \t]*(\*|\/\*)/ || text ~ /(^|[^[:alnum:]_])(friend|enum)[ \t]/) next
    gsub(/"([^"\\]|\\.)*"/, "\"\"", text)
    sub(/\/\/.*/, "", text)
    sub(/\/\*.*/, "", text)
    rest = text
    header = file ~ /\.(h|hh|hpp|inl|ipp)$/
    # The platform layer names its classes in a namespace of its own.
    realm = from == "platform" ? "plat" : "qlr"
    while (match(rest, /(^|[^[:alnum:]_])(class|struct|union)[ \t]+([A-Z][A-Z0-9_]*_API[ \t]+)?[[:alnum:]_]+(::[[:alnum:]_]+)*/)) {
        decl = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, RSTART + RLENGTH)
        n = split(decl, words, /[ \t]+|::/)
        name = realm SUBSEP words[n]
        after = rest
        sub(/^[ \t]+/, "", after)
        sub(/^final([^[:alnum:]_]|$)[ \t]*/, "", after)
        if (after ~ /^;/) {
            # Declared ahead at namespace scope (nested
            # declarations in a class are indented).
            if (header && text !~ /^[ \t]/) {
                nahead++
                ahead_file[nahead] = file; ahead_line[nahead] = number; ahead_name[nahead] = name; ahead_layer[nahead] = from
            }
        } else if (header && text !~ /^[ \t]/ && (after == "" || after ~ /^\{/ || (after ~ /^:/ && after !~ /^::/))) {
            # Defined in a header at namespace scope: a class of one source
            # file is for that file alone, and a nested one for its class.
            if (!((name SUBSEP from) in defined)) {
                defined[name SUBSEP from] = 1
                homes[name] = homes[name] " " from
            }
        }
    }
    next
}
END {
    for (i = 1; i <= nahead; ++i) {
        name = ahead_name[i]; from = ahead_layer[i]
        if (!(name in homes)) continue
        split(name, printed, SUBSEP)
        n = split(homes[name], home, " ")
        own = 0; above = ""
        for (k = 1; k <= n; ++k) {
            if (home[k] == from || rung[home[k]] < rung[from]) own = 1
            else if (above == "") above = home[k]
        }
        if (own || above == "") continue
        breach(ahead_file[i] " class " printed[2],
               ahead_file[i] ":" ahead_line[i] ": " from " declares class " printed[2] " of " above " ahead")
    }
    for (i = 1; i <= nexcept; ++i)
        if (!(order[i] in used))
            print "note: scripts/layer_exceptions.txt lists \"" order[i] "\", which no longer occurs: delete the line" > "/dev/stderr"
    if (status) print "Layer rule broken: see ARCHITECTURE.md; known exceptions are listed in scripts/layer_exceptions.txt"
    exit status
}'
