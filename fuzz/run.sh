#!/usr/bin/env bash
# Builds the fuzz harnesses, writes their seed corpus and runs each one for
# a bounded time, all at once.  Any crash, sanitizer report, leak, memory
# blow-up or single input slower than the per-input limit fails the run;
# the reproducer is printed (its file, what it decodes to, and the command
# that replays it).
#
#   fuzz/run.sh            from the repository root; FUZZ_SECONDS overrides
#                          the time per harness
#
# The working corpora (fuzz/corpus-<harness>/) are kept between local runs,
# so each run starts where the last one stopped; CI starts from the seeds.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)

# How long each harness runs, and how long one input may take.  The
# harnesses cap their inputs so that an input at the engine's own limits
# takes well under a second; five seconds leave room for a busy machine.
seconds=${FUZZ_SECONDS:-60}
per_input=5
harnesses=(compile_match c_functions search_all lazy_dfa utf8_search pattern_lists tool_buffer_search tool_byte_count)

build="$root/build-fuzz"
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

# The seed corpus: the unit tests' cases, the public suites and the
# pathological patterns.
tables=(fuzz/seeds.tsv)
tables+=("$root"/tests/data/conformance/*.tsv)
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "${harnesses[@]/#/$seeds/}"
"$build/fuzz_corpus" seeds "$seeds" "${tables[@]}"

logs="$build/logs"
artifacts="$build/artifacts"
rm -rf "$logs" "$artifacts"
mkdir -p "$logs" "$artifacts"

pids=()
for h in "${harnesses[@]}"; do
  mkdir -p "fuzz/corpus-$h" "$artifacts/$h"
  "$build/fuzz_$h" "fuzz/corpus-$h" "$seeds/$h" \
    -max_total_time="$seconds" -timeout="$per_input" -rss_limit_mb=2048 -max_len=4096 \
    -dict=fuzz/regex.dict -artifact_prefix="$artifacts/$h/" -print_final_stats=1 \
    >"$logs/$h.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!harnesses[@]}"; do
  h=${harnesses[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  found=$(find "$artifacts/$h" -type f | sort)
  if [ "$status" -eq 0 ] && [ -z "$found" ] && ! grep -q '^==[0-9]*==ERROR' "$logs/$h.log"; then
    echo "fuzz_$h: nothing found ($(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$logs/$h.log" | grep -Eo '[0-9]+$') inputs)"
    continue
  fi
  failed=1
  echo "==== fuzz_$h failed (exit $status)"
  grep -E -A40 '^==[0-9]+==ERROR|runtime error:|fuzz check failed|ALARM|SUMMARY|out-of-memory' "$logs/$h.log" | head -80 || true
  for f in $found; do
    echo "---- reproducer $f"
    "$build/fuzz_corpus" show "$f"
    od -An -tx1 -v "$f" | head -20
    echo "replay: $build/fuzz_$h $f"
  done
done
exit $failed
