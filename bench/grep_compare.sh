#!/usr/bin/env bash
# Whole-process timings of morvik-grep against GNU grep and pcre2grep: the
# same count (-c) of the same pattern over the same benchmark text, the
# extended-syntax cases against grep -E and the Perl-syntax ones against
# pcre2grep.  Prints a Markdown table of milliseconds per run.  Uses
# hyperfine when it is installed, else the mean of a loop of runs.
#
#   bench/grep_compare.sh [TOOL [TEXT_DIR [RUNS]]]
#
# TOOL defaults to build/tools/morvik-grep/morvik-grep, TEXT_DIR to
# $MORVIK_BENCH_DATA_DIR or bench/data, RUNS to 20.
set -euo pipefail

cd "$(dirname "$0")/.."
tool=${1:-build/tools/morvik-grep/morvik-grep}
texts=${2:-${MORVIK_BENCH_DATA_DIR:-bench/data}}
runs=${3:-20}
export LC_ALL=C

[ -x "$tool" ] || { echo "no morvik-grep at $tool: build it first (cmake --build build)" >&2; exit 1; }
have_grep=0 have_pcre2=0
grep --version 2>/dev/null | grep -q 'GNU grep' && have_grep=1
command -v pcre2grep >/dev/null && have_pcre2=1

# Milliseconds per run of the command given as words.
time_ms() {
   if command -v hyperfine >/dev/null; then
      local json
      json=$(mktemp)
      hyperfine --style none --warmup 2 --runs "$runs" --export-json "$json" -- "$(printf '%q ' "$@")" >/dev/null 2>&1
      sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' "$json" | head -1 | awk '{ printf "%.1f", $1 * 1000 }'
      rm -f "$json"
      return
   fi
   "$@" >/dev/null 2>&1 || true # warm the page cache
   local start end
   start=$(date +%s%N)
   for ((i = 0; i < runs; i++)); do
      "$@" >/dev/null 2>&1 || true
   done
   end=$(date +%s%N)
   awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.1f", ns / n / 1e6 }'
}

# dialect, pattern: -E cases compare with grep -E, -P cases with pcre2grep.
cases=(
   "-E|Holmes"
   "-E|[a-z]+ing"
   "-E|(Sherlock|Watson|Lestrade)"
   "-E|^[A-Z][a-z]+ [A-Z][a-z]+"
   "-P|\\b\\w+ly\\b"
   "-P|(?i)the\\s+\\w+"
   "-P|\\d{2,}"
)

echo "| text | pattern | morvik-grep ms | reference | reference ms |"
echo "|---|---|---:|---|---:|"
for text in "$texts"/*.txt; do
   [ -f "$text" ] || continue
   for c in "${cases[@]}"; do
      dialect=${c%%|*} pattern=${c#*|}
      ours=$(time_ms "$tool" -c "$dialect" -e "$pattern" "$text")
      if [ "$dialect" = "-P" ]; then
         ref="pcre2grep"
         if [ $have_pcre2 -eq 1 ]; then theirs=$(time_ms pcre2grep -c -e "$pattern" "$text"); else theirs="n/a"; fi
      else
         ref="grep -E"
         if [ $have_grep -eq 1 ]; then theirs=$(time_ms grep -c -E -e "$pattern" "$text"); else theirs="n/a"; fi
      fi
      shown=${pattern//|/\\|} # a bar would end the table cell
      printf '| %s | `%s %s` | %s | %s | %s |\n' "$(basename "$text")" "$dialect" "$shown" "$ours" "$ref" "$theirs"
   done
done
