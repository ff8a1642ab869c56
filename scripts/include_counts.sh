#!/usr/bin/env bash
# Counts the includes between engine folders: "from -> to  count", one line a pair.
cd "$(dirname "$0")/.." && git grep -E '^\s*#\s*include\s*"[a-z]+/qlr_' -- 'engine/*.h' 'engine/*.cpp' | awk -F'"' '{split($1,p,"/"); split($2,q,"/"); if (p[3] != q[1]) n[p[3]" -> "q[1]]++} END {for (k in n) print k"  "n[k]}' | sort
