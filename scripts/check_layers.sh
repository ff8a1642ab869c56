#!/usr/bin/env bash
# The layer rule (ARCHITECTURE.md): a file includes only headers of its own
# folder and of folders on lower rungs, and declares ahead no class that
# lives on a higher rung or in another folder of its own rung.
#
#   bash scripts/check_layers.sh [tree]
#
# Checks every C and C++ file (.h .hh .hpp .inl .ipp .c .cc .cpp .cxx) under
# platform/, engine/ and src/ of the tree (the repository by default) in one
# pass, rule by rule:
#   - placement: every file lies in a folder with a rung; a game folder that
#     is not listed takes no rung from the folder above it where that
#     folder's subfolders have rungs of their own (src/ itself, src/ZeveDed,
#     src/AILib, src/ZeveDed/Entities, ...);
#   - includes: quoted and angled alike, each resolved to the file the
#     compiler would open (the includer's own folder first for quoted ones,
#     then engine/include, platform/include and src); an include that names
#     no file of the tree but starts with a layer's folder
#     ("datalib/generated/...") counts for that layer;
#   - declarations ahead: a class, struct or union declared at namespace
#     scope in a header or a source file, named by a header of a higher rung
#     (or of another folder of the same rung) and by none of the file's own
#     rung or below.
# Fails, naming file, line and both layers, on each breach that
# scripts/layer_exceptions.txt does not list; prints nothing when the tree is
# clean, and notes exceptions that no longer occur.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The rungs, lowest first. Engine folders are named as under engine/include
# and engine/src; the game's folders by their path. A file belongs to the
# longest listed folder that holds it; an engine or game folder that is not
# listed is an error: a new layer takes its place here and in ARCHITECTURE.md.
# A rung written "low-high" is a folder that stands beside the rungs from low
# to high: a file on any of them (or above) may include it, and it may
# include any of them (or below).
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
src/AILib/Pathfinding 17.3
src/AILib/UnitAI 17.4
src/AILib 17.5
src/ZeveDed/Impacts 17.9
src/database 18
src/ZeveDed/Shell 18
src/standins 19
src/ZeveDed/Entities 20
src/ZeveDed/Entities/Impacts 20.05
src/ZeveDed/Entities/Projectiles 20.08
src/ZeveDed/Entities/Parts 20.1
src/ZeveDed/Entities/Items 20.12
src/ZeveDed/Entities/Interactive 20.15
src/ZeveDed/Entities/Interactive/Units 20.2
src/ZeveDed/Entities/Interactive/Units/Naval 20.22
src/ZeveDed/Entities/Interactive/Units/Characters 20.25
src/ZeveDed/Entities/Buildings 20.3
src/ZeveDed/Entities/Actions 20.35
src/ZeveDed/Entities/StandIns 20-20.35
src/ZeveDed/Entities/Records 20-20.35
src/ZeveDed/IslandAI 20.38
src/ZeveDed/AI 20.4
src/ZeveDed/World 20.5
src/ZeveDed/StrategyMap 20.6
src/ZeveDed/Strategy 20.7
src/ZeveDed/GUI 20.72
src/ZeveDed/Interface 20.73
src/ZeveDed/Control 20.74
src/ZeveDed/Cutscene 20.8
src/ZeveDed/HUD 20.85
src/ZeveDed/Bridge 21
src/ZeveDed/Session 22
src/ZeveDed/Multiplayer 22.5
src/ZeveDed/FrontEnd 23
src/ZeveDed 24
'

exceptions=scripts/layer_exceptions.txt
[[ -f $exceptions ]] || exceptions=/dev/null

# The files the rule covers, one array.
list_files() {
  local dir f
  files=()
  for dir in platform engine src; do
    [[ -d $dir ]] || continue
    while IFS= read -r -d '' f; do files+=("$f"); done < <(
      find "$dir" -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.inl' -o -name '*.ipp' \
                            -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \) -print0)
  done
}

# The one choice point (ARCHITECTURE.md, Stand-ins): only the game's set-up
# (src/ZeveDed/ChooseGameParts.cpp) and the stand-in folders include a
# stand-in's header. The stand-in folders are engine/include/standins,
# engine/src/standins, src/standins and every game folder named StandIns; a
# stand-in header is a header of a folder named standins, or one whose name
# begins with StandIn. The table of the entity classes not built yet
# (StandInEntities.h) is none: its classes are the entities themselves, and
# the real ones take their places in it. A file named StandIn... outside the
# stand-in folders fails as well. Prints each breach; fails on any.
check_standin_choice() {
  local breaches=0 f match file rest number target name
  is_standin_folder() { [[ $1 =~ ^(engine/(include|src)/standins|src/standins)/ || $1 == */StandIns/* ]]; }
  for f in "${files[@]}"; do
    name=${f##*/}
    if [[ $name == StandIn* ]] && ! is_standin_folder "$f"; then
      echo "$f: a stand-in outside the stand-in folders (ARCHITECTURE.md, Stand-ins)"
      breaches=1
    fi
  done
  while IFS= read -r match; do
    file=${match%%:*} rest=${match#*:}
    number=${rest%%:*} rest=${rest#*:}
    [[ $file == src/ZeveDed/ChooseGameParts.cpp ]] && continue
    is_standin_folder "$file" && continue
    target=${rest#*include} target=${target#*[<\"]} target=${target%%[>\"]*}
    name=${target##*/}
    [[ $name == StandInEntities.h ]] && continue
    if [[ $target =~ (^|/)standins/ || $name == StandIn* ]]; then
      echo "$file:$number: includes the stand-in header $target, which only src/ZeveDed/ChooseGameParts.cpp and the stand-in folders include (ARCHITECTURE.md, Stand-ins)"
      breaches=1
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]*(standins/|StandIn)' "${files[@]}" || true)
  return $breaches
}
# What the rules read, as one stream: the rungs, the files, the known
# exceptions, and one grep over every file for its includes and its lines
# that name a class, struct or union (definitions and declarations ahead).
gather() {
  printf 'RUNG %s %s\n' $rungs
  printf 'FILE %s\n' "${files[@]}"
  grep -v '^[[:space:]]*\(#\|$\)' "$exceptions" | sed 's/^/EXCEPT /' || true
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]|(^|[^[:alnum:]_])(class|struct|union)[[:space:]]+[[:alnum:]_]' \
       "${files[@]}" | sed 's/^/LINE /' || true
}

# The rules over that stream; prints the breaches and fails when there are.
judge() {
  LC_ALL=C awk '
# ---- paths ----------------------------------------------------------------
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

# ---- the ladder -----------------------------------------------------------
# A rung "n" spans n..n; a rung "low-high" spans low..high and stands beside
# the rungs it spans.
function add_rung(folder, text,    bounds) {
    if (split(text, bounds, "-") == 2) { low[folder] = bounds[1] + 0; high[folder] = bounds[2] + 0; beside[folder] = 1 }
    else { low[folder] = text + 0; high[folder] = text + 0 }
    rung[folder] = text
    if (folder ~ /^src\//) has_listed_subfolders[dirname(folder)] = 1
}
# The layer of a path in the tree, "" when it lies outside the layers, and
# "?" when it lies in an engine or game folder without a rung.
function layer(path,    rest, dir, parent) {
    if (path ~ /^platform\//) return "platform"
    if (path ~ /^engine\/(include|src)\//) {
        rest = path
        sub(/^engine\/(include|src)\//, "", rest)
        if (rest !~ /\//) return path ~ /^engine\/include\// ? "common" : "?"
        sub(/\/.*/, "", rest)
        return (rest in rung) ? rest : "?"
    }
    if (path ~ /^src\//) {
        for (dir = dirname(path); dir != "src" && dir != "."; dir = parent) {
            if (dir in rung) return dir
            parent = dirname(dir)
            if (parent == "src" || parent in has_listed_subfolders) return "?"
        }
        return "?"
    }
    return ""
}
# Whether a file of layer "from" may use layer "to": a lower rung, or a rung
# a folder beside the rungs shares.
function may_use(from, to) {
    if (from in beside || to in beside) return low[to] <= high[from]
    return high[to] < low[from]
}
function breach(key, message) {
    if (key in excepted) { used[key] = 1; return }
    print message
    status = 1
}

# ---- rule: every file has a rung -------------------------------------------
function rule_placed(file, from) {
    if (from != "?") return
    print file ": its folder has no place on the ladder (scripts/check_layers.sh, ARCHITECTURE.md)"
    status = 1
}

# ---- rule: includes go down the ladder -------------------------------------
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
function rule_include(file, number, text, from,    quoted, target, to_file, to) {
    quoted = text ~ /^[ \t]*#[ \t]*include[ \t]*"/
    target = text
    sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
    sub(/[>"].*/, "", target)
    to_file = resolve(file, target, quoted)
    if (to_file == "") return
    to = layer(to_file)
    if (to == "" || to == from) return
    if (to == "?" || !may_use(from, to))
        breach(file " " to_file, file ":" number ": " from " includes " (to == "?" ? "a folder without a rung" : to) \
               " (" to_file ")")
}

# ---- rule: no class of a higher rung is declared ahead ---------------------
# Notes the classes a line defines in a header and declares ahead anywhere;
# rule_ahead judges the declarations once every header has been read.
function rule_declaration(file, number, text, from,    rest, header, realm, decl, n, words, name, after) {
    # Not in comments or string literals, nor friends, enums or elaborated
    # types.
    if (text ~ /^[ \t]*(\*|\/\*)/ || text ~ /(^|[^[:alnum:]_])(friend|enum)[ \t]/) return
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
            # Declared ahead at namespace scope (nested declarations in a
            # class are indented), in a header or a source file alike.
            if (text !~ /^[ \t]/) {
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
}
function rule_ahead(    i, name, from, printed, n, home, k, own, above) {
    for (i = 1; i <= nahead; ++i) {
        name = ahead_name[i]; from = ahead_layer[i]
        if (!(name in homes)) continue
        split(name, printed, SUBSEP)
        n = split(homes[name], home, " ")
        own = 0; above = ""
        for (k = 1; k <= n; ++k) {
            if (home[k] == from || may_use(from, home[k])) own = 1
            else if (above == "") above = home[k]
        }
        if (own || above == "") continue
        breach(ahead_file[i] " class " printed[2],
               ahead_file[i] ":" ahead_line[i] ": " from " declares class " printed[2] " of " above " ahead")
    }
}

# ---- rule: the known exceptions still occur --------------------------------
function note_stale_exceptions(    i) {
    for (i = 1; i <= nexcept; ++i)
        if (!(order[i] in used))
            print "note: scripts/layer_exceptions.txt lists \"" order[i] "\", which no longer occurs: delete the line" > "/dev/stderr"
}

# ---- the stream -----------------------------------------------------------
$1 == "RUNG" { add_rung($2, $3); next }
$1 == "FILE" {
    exists[$2] = 1
    layer_of[$2] = layer($2)
    rule_placed($2, layer_of[$2])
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
    from = layer_of[file]
    if (from == "" || from == "?") next
    if (text ~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) rule_include(file, number, text, from)
    else rule_declaration(file, number, text, from)
    next
}
END {
    rule_ahead()
    note_stale_exceptions()
    if (status) print "Layer rule broken: see ARCHITECTURE.md; known exceptions are listed in scripts/layer_exceptions.txt"
    exit status
}'
}

list_files
(( ${#files[@]} )) || exit 0
status=0
# A folder named twice in the rungs would take one of them silently.
twice=$(printf '%s %s\n' $rungs | awk '{ print $1 }' | sort | uniq -d)
if [[ -n $twice ]]; then
  printf '%s: given two rungs in scripts/check_layers.sh\n' $twice
  status=1
fi
check_standin_choice || status=1
gather | judge || status=1
exit $status
