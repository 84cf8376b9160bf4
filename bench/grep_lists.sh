#!/usr/bin/env bash
# Whole-process timings of morvik-grep against GNU grep on long pattern
# lists: 50,000 words taken from the benchmark texts (with joined pairs of
# words when the texts hold fewer distinct ones), searched with -f over
# sherlock.txt, as -F lists and as -E lists of expressions built on them.
# Output goes to a pipe, not /dev/null (where GNU grep stops at the first
# match).  Prints a Markdown table: the median of RUNS runs, milliseconds.
#
#   bench/grep_lists.sh [TOOL [TEXT_DIR [RUNS]]]
set -euo pipefail

cd "$(dirname "$0")/.."
tool=${1:-build/tools/morvik-grep/morvik-grep}
texts=${2:-${MORVIK_BENCH_DATA_DIR:-bench/data}}
runs=${3:-5}
export LC_ALL=C

[ -x "$tool" ] || { echo "no morvik-grep at $tool: build it first (cmake --build build)" >&2; exit 1; }
grep --version 2>/dev/null | grep -q 'GNU grep' || { echo "GNU grep is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$texts"/*.txt | tr -cs 'A-Za-z0-9_' '\n' | awk 'length >= 2' | sort -u > "$work/distinct"
awk -v want=50000 '{ w[NR] = $0 } END {
   n = NR; for (i = 1; i <= n && i <= want; i++) print w[i]
   for (i = 1; n + i <= want; i++) print w[i] "_" w[i % n + 1]
}' "$work/distinct" > "$work/words"
# Expressions: one word in four as it is, the others with a repeat, a
# line anchor or an optional letter after them.
awk '{ r = NR % 4; if (r == 0) print; else if (r == 1) print $0 "[a-z]*s"; else if (r == 2) print "^" $0 " "; else print $0 "e?d" }' \
   "$work/words" > "$work/expressions"
text=$texts/sherlock.txt

# Median milliseconds of RUNS runs of the command given as words.
median_ms() {
   local times=() start end
   for ((i = 0; i < runs; i++)); do
      start=$(date +%s%N)
      "$@" | cat >/dev/null || true
      end=$(date +%s%N)
      times+=($(((end - start) / 1000)))
   done
   printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.0f", t[int((NR + 1) / 2)] / 1000 }'
}

echo "| list | options | morvik-grep ms | GNU grep ms |"
echo "|---|---|---:|---:|"
for c in "-F words|-c" "-F words|-ci" "-F words|-cw" "-F words|-o" "-E expressions|-c" "-E expressions|-o"; do
   list=${c%%|*} opts=${c#*|}
   dialect=${list% *} file=$work/${list#* }
   ours=$(median_ms "$tool" "$dialect" $opts -f "$file" "$text")
   theirs=$(median_ms grep "$dialect" $opts -f "$file" "$text")
   printf '| `%s` 50,000 | `%s` | %s | %s |\n' "$dialect" "$opts" "$ours" "$theirs"
done
