#!/usr/bin/env bash
# Runs morvik-grep on the fixture trees and compares its standard output,
# standard error and exit status with the table in cases.tsv.
#
#   run_cases.sh TOOL CASES WORK_DIR GROUP [EMULATOR...]
#
# cases.tsv: one case a line, six fields separated by tabs:
#   group  name  status  stdout  stderr  command
# stdout and stderr are printf %b texts; "-" stands for nothing, and a
# leading "*" asks only that the text contain the rest.  The command is a
# bash command run in WORK_DIR in which G runs the tool.  A name ending
# in "@posix" is skipped when the tool runs under an emulator (Windows has
# no /dev), one ending in "@windows" when it does not, one ending in
# "@user" when running as root (root reads files whatever their mode), one
# ending in "@utf8" under the emulator too (the Windows build stays
# byte-wise in every locale).  Every case runs in the C locale unless its
# command sets another (LC_ALL=C.UTF-8 G ...).
set -uo pipefail
export LC_ALL=C

tool=$1 cases=$2 work=$3 group=$4
shift 4
emulator=("$@")

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
# shellcheck source=fixtures.sh
. "$(dirname "$cases")/fixtures.sh"

G() { "${emulator[@]}" "$tool" "$@"; }

passed=0 failed=0 skipped=0

# The text of a printf %b field, final line feeds kept.
render() {
   local s
   s=$(printf '%bx' "$1")
   rendered=${s%x}
}

# Whether `got` is what the field `want` describes.
agrees() {
   local want=$1 got=$2
   case $want in
   -) [ -z "$got" ] ;;
   \**) render "${want:1}"; [[ "$got" == *"$rendered"* ]] ;;
   *) render "$want"; [ "$got" = "$rendered" ] ;;
   esac
}

while IFS=$'\t' read -r g name status want_out want_err command; do
   [ -z "$g" ] || [ "${g:0:1}" = "#" ] && continue
   [ "$g" = "$group" ] || continue
   if [[ ( "$name" == *@posix || "$name" == *@utf8 ) && ${#emulator[@]} -gt 0 ]] ||
      [[ "$name" == *@windows && ${#emulator[@]} -eq 0 ]] ||
      [[ "$name" == *@user && $(id -u) -eq 0 ]]; then
      echo "skip $name"
      skipped=$((skipped + 1))
      continue
   fi
   # $(...) drops final line feeds; the x keeps them in the comparison.
   got_out=$( (eval "$command") </dev/null 2>"$work/.stderr"; echo "x$?")
   rc=${got_out##*x}
   got_out=${got_out%x*}
   got_err=$(cat "$work/.stderr"; echo x)
   got_err=${got_err%x}
   # Windows writes messages in text mode: compare them with bare line feeds.
   got_err=${got_err//$'\r\n'/$'\n'}
   ok=1
   [ "$rc" = "$status" ] || ok=0
   agrees "$want_out" "$got_out" || ok=0
   # Messages are compared without their final line feed.
   agrees "$want_err" "${got_err%$'\n'}" || ok=0
   if [ $ok -eq 1 ]; then
      passed=$((passed + 1))
   else
      failed=$((failed + 1))
      echo "FAIL $name: $command"
      echo "  status: expected $status, got $rc"
      echo "  stdout: expected $want_out"
      echo "          got      $(printf '%q' "$got_out")"
      echo "  stderr: expected $want_err"
      echo "          got      $(printf '%q' "$got_err")"
   fi
done < "$cases"

echo "$group: $passed passed, $failed failed, $skipped skipped"
[ $((passed + failed)) -gt 0 ] || { echo "no case in group $group" >&2; exit 1; }
[ $failed -eq 0 ]
