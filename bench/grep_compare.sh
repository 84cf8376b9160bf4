#!/usr/bin/env bash
# Whole-process timings of morvik-grep against GNU grep, pcre2grep and
# ripgrep: the same search over the same text, on the benchmark texts and on
# a large text built from them at run time in a temporary folder.  Literal
# (-F), basic (-G) and extended (-E) cases are measured against GNU grep,
# Perl-syntax (-P) cases against pcre2grep (GNU grep -P is shown too); rg
# runs each case in its own syntax.  Output goes to a pipe: GNU grep stops at
# the first match when its output is /dev/null, which would flatter it.
#
# Needs hyperfine (medians of its runs).  Prints a Markdown table, ready for
# the README, on standard output; progress on standard error.
#
#   bench/grep_compare.sh [TOOL]
#
# TOOL defaults to build/tools/morvik-grep/morvik-grep (build it in Release
# for figures worth recording).  Environment: TEXTS (directory of the texts,
# default bench/data), RUNS (runs per small text, default 10), BIG_MB (size
# of the large text in MiB, default 200; 0 leaves it out), BIG_RUNS (default
# 3), LOCALE (the LC_ALL every tool runs under, default C; C.UTF-8 times the
# UTF-8 modes).
set -euo pipefail

cd "$(dirname "$0")/.."
tool=${1:-build/tools/morvik-grep/morvik-grep}
texts=${TEXTS:-bench/data}
runs=${RUNS:-10}
big_mb=${BIG_MB:-200}
big_runs=${BIG_RUNS:-3}
export LC_ALL=${LOCALE:-C}

[ -x "$tool" ] || { echo "no morvik-grep at $tool: build it first (cmake --build build)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
have_grep=0 have_pcre2=0 have_rg=0
grep --version 2>/dev/null | grep -q 'GNU grep' && have_grep=1
command -v pcre2grep >/dev/null && have_pcre2=1
command -v rg >/dev/null && have_rg=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=()
for text in "$texts"/*.txt; do
   [ -f "$text" ] && inputs+=("$text")
done
[ ${#inputs[@]} -gt 0 ] || { echo "no texts in $texts" >&2; exit 1; }
if [ "$big_mb" -gt 0 ]; then
   big="$work/all-${big_mb}MB.txt"
   while [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" -lt $((big_mb * 1024 * 1024)) ]; do
      cat "${inputs[@]}" >>"$big"
   done
   inputs+=("$big")
fi

# Median seconds of a command (its words), output through a pipe.
median_s() {
   local n=$1
   shift
   local json="$work/run.json"
   hyperfine -N --style none --warmup 1 --runs "$n" --output=pipe --ignore-failure \
      --export-json "$json" -- "$(printf '%q ' "$@")" >/dev/null 2>&1
   sed -n 's/^ *"median": *\([0-9.e+-]*\).*/\1/p' "$json" | head -1
}

# What a command found: its count for -c, else the lines it printed.
found() {
   local counting=$1
   shift
   if [ "$counting" = 1 ]; then
      local c
      c=$("$@" 2>/dev/null || true)
      echo "${c:-0}"
   else
      { "$@" 2>/dev/null || true; } | wc -l
   fi
}

ms() { awk -v s="$1" 'BEGIN { v = s * 1000; printf(v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v) }'; }

# mode <tab> options <tab> pattern <tab> rg's pattern when it differs.
# Modes F, G, E compare with GNU grep, P with pcre2grep.
cases=(
   $'F\t-c\tHolmes'
   $'F\t-c -i\tholmes'
   $'F\t-c\tzqj'
   $'G\t-c\t[A-Z][a-z]\\{7,\\}\t[A-Z][a-z]{7,}'
   $'G\t-c\t^[A-Z][a-z]* [A-Z]'
   $'E\t-c\t[a-z]+ing'
   $'E\t-c\tSherlock Holmes|John Watson|Irene Adler|Inspector Lestrade|Professor Moriarty'
   $'E\t-c -i\tSherlock Holmes|John Watson|Irene Adler|Inspector Lestrade|Professor Moriarty'
   $'E\t-c\t^[A-Z][a-z]+ [A-Z][a-z]+'
   $'E\t-c\t[A-Za-z]{8,13}'
   $'E\t-n\t[a-z]+ing'
   $'P\t-c\t\\b\\w+ly\\b'
   $'P\t-c\t(?i)the\\s+\\w+'
   $'P\t-c\t\\d{2,}'
   $'P\t-c\t\\b(\\w+)\\s+\\1\\b'
)

summary=""
echo "| text | options | pattern | found | morvik-grep ms | GNU grep ms | pcre2grep ms | rg ms | morvik-grep ÷ reference | note |"
echo "|---|---|---|---:|---:|---:|---:|---:|---:|---|"
for text in "${inputs[@]}"; do
   ratios=()
   n=$runs
   name=$(basename "$text")
   if [ "$text" = "${big:-}" ]; then
      n=$big_runs
      name="all texts, ${big_mb} MiB"
   fi
   for c in "${cases[@]}"; do
      IFS=$'\t' read -r mode opts pattern rg_pattern <<<"$c"
      rg_pattern=${rg_pattern:-$pattern}
      read -r -a o <<<"$opts"
      counting=0
      [ "${o[0]}" = "-c" ] && counting=1
      echo "$name: -$mode $opts $pattern" >&2

      ours_cmd=("$tool" "${o[@]}" "-$mode" -e "$pattern" "$text")
      grep_cmd=()
      [ $have_grep -eq 1 ] && grep_cmd=(grep "${o[@]}" "-$mode" -e "$pattern" "$text")
      pcre2_cmd=()
      [ "$mode" = P ] && [ $have_pcre2 -eq 1 ] && pcre2_cmd=(pcre2grep "${o[@]}" -e "$pattern" "$text")
      rg_cmd=()
      if [ $have_rg -eq 1 ]; then
         rg_mode=()
         [ "$mode" = F ] && rg_mode=(-F)
         # Back-references need rg's PCRE2 engine; the rest runs on its own.
         [[ "$mode" = P && "$pattern" == *'\1'* ]] && rg_mode=(-P)
         rg_cmd=(rg --no-config "${o[@]}" "${rg_mode[@]}" -e "$rg_pattern" "$text")
      fi

      ours_found=$(found $counting "${ours_cmd[@]}")
      note=""
      t_ours=$(ms "$(median_s "$n" "${ours_cmd[@]}")")
      cells=()
      t_ref=""
      for tool_name in grep pcre2 rg; do
         case $tool_name in
            grep) cmd=("${grep_cmd[@]}") ;;
            pcre2) cmd=("${pcre2_cmd[@]}") ;;
            rg) cmd=("${rg_cmd[@]}") ;;
         esac
         if [ ${#cmd[@]} -eq 0 ]; then
            cells+=("–")
            continue
         fi
         theirs=$(found $counting "${cmd[@]}")
         if [ "$theirs" != "$ours_found" ]; then
            note+="${note:+, }${cmd[0]} found $theirs"
         fi
         t=$(ms "$(median_s "$n" "${cmd[@]}")")
         cells+=("$t")
         if { [ "$mode" = P ] && [ $tool_name = pcre2 ]; } || { [ "$mode" != P ] && [ $tool_name = grep ]; }; then
            t_ref=$t
         fi
      done
      ratio="–"
      if [ -n "$t_ref" ]; then
         ratio=$(awk -v a="$t_ours" -v b="$t_ref" 'BEGIN { printf("%.2f", a / b) }')
         ratios+=("$ratio")
      fi
      [ -n "$note" ] && note="⚠ $note"
      shown=${pattern//|/\\|} # a bar would end the table cell
      printf '| %s | `-%s %s` | `%s` | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$mode" "$opts" "$shown" \
         "$ours_found" "$t_ours" "${cells[0]}" "${cells[1]}" "${cells[2]}" "$ratio" "$note"
   done
   if [ ${#ratios[@]} -gt 0 ]; then
      summary+="${summary:+; }$name $(printf '%s\n' "${ratios[@]}" | awk '
         { s += log($1); n++; if ($1 <= 1) k++ }
         END { printf("%.2f (%d of %d at or below 1)", exp(s / n), k, n) }')"
   fi
done
echo
echo "morvik-grep ÷ reference, geometric mean by text: $summary."
big_note=""
[ "$big_mb" -gt 0 ] && big_note=" ($big_runs on the large text)"
echo "LC_ALL=$LC_ALL. Medians of $runs runs$big_note after a warm-up run, output to a pipe;" \
   "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
echo "Versions: $(grep --version | head -1), $(pcre2grep --version 2>/dev/null | head -1), $(rg --version 2>/dev/null | head -1)."
