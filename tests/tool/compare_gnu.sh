#!/usr/bin/env bash
# Runs GNU grep and morvik-grep with the same arguments on the fixture trees
# of the tool cases and asserts the same standard output, byte for byte
# (--color=always rows included), and the same exit status.  Both run on
# bytes (LC_ALL=C, unless a row sets another locale) with no colour
# settings from the environment.  Exits 77
# (skipped) when GNU grep is not installed.
#
#   compare_gnu.sh TOOL TABLE WORK_DIR
#
# TABLE: one comparison a line, three fields separated by tabs:
#   name  environment  arguments
# The environment ("-" for none) is a list of assignments put in front of
# both commands; the arguments are bash words, redirections allowed.  Only
# a row named error-... may end in trouble (status 2), so that a broken
# fixture cannot make both tools agree by failing alike.
set -uo pipefail

tool=$1 table=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
case $table in /*) ;; *) table=$PWD/$table ;; esac
export LC_ALL=C
unset GREP_COLORS GREP_COLOR

gnu=$(command -v grep)
if [ -z "$gnu" ] || ! "$gnu" --version 2>/dev/null | "$gnu" -q 'GNU grep'; then
   echo "skipped: GNU grep not installed"
   exit 77
fi

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
# shellcheck source=fixtures.sh
. "$here/fixtures.sh" || exit 1

reference() { "$gnu" "$@"; }
ours() { "$tool" "$@"; }

# Runs `runner` with a row; leaves its output (final line feeds kept) and status.
run_row() {
   local runner=$1 environment=$2 arguments=$3 text
   [ "$environment" = "-" ] && environment=
   text=$( (eval "$environment $runner $arguments") </dev/null 2>/dev/null; echo "x$?")
   status=${text##*x}
   output=${text%x*}
}

passed=0 failed=0
while IFS=$'\t' read -r name environment arguments; do
   [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
   run_row reference "$environment" "$arguments"
   want_status=$status want_output=$output
   run_row ours "$environment" "$arguments"
   if [ "$want_status" -gt 1 ] && [ "${name#error-}" = "$name" ]; then
      failed=$((failed + 1))
      echo "TROUBLE $name: GNU grep ended with status $want_status"
   elif [ "$status" = "$want_status" ] && [ "$output" = "$want_output" ]; then
      passed=$((passed + 1))
   else
      failed=$((failed + 1))
      echo "DIFFERS $name: $environment grep $arguments"
      echo "  GNU grep:    status $want_status, $(printf '%q' "$want_output")"
      echo "  morvik-grep: status $status, $(printf '%q' "$output")"
   fi
done < "$table"

echo "compare_gnu: $passed agree, $failed differ"
[ $((passed + failed)) -gt 0 ] || { echo "no comparison in $table" >&2; exit 1; }
[ $failed -eq 0 ]
