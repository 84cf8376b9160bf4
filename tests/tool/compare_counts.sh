#!/usr/bin/env bash
# Compares `morvik-grep -c` with GNU grep (basic and extended syntax) and
# pcre2grep (Perl syntax) on the benchmark texts, for patterns on which the
# dialects agree.  Both references run on bytes (LC_ALL=C), as morvik-grep
# does.  Exits 77 (skipped) when a reference tool or the texts are missing.
#
#   compare_counts.sh TOOL TEXT_DIR
set -uo pipefail

tool=$1 texts=$2
export LC_ALL=C

missing=()
grep --version 2>/dev/null | grep -q 'GNU grep' || missing+=("GNU grep")
command -v pcre2grep >/dev/null || missing+=("pcre2grep (Debian's pcre2-utils)")
if [ ${#missing[@]} -gt 0 ]; then
   echo "skipped: ${missing[*]} not installed"
   exit 77
fi
files=()
for f in "$texts"/*.txt; do
   [ -f "$f" ] && files+=("$f")
done
if [ ${#files[@]} -eq 0 ]; then
   echo "skipped: no benchmark texts in '$texts'"
   exit 77
fi

# dialect, extra options ("-" for none), pattern; one a line, tab-separated.
table=$(cat <<'TABLE'
-G	-	Holmes
-G	-	Sherlock Holmes
-G	-	^The 
-G	-	ing$
-G	-	[0-9][0-9]*
-G	-	\(ab\)*c
-G	-	a.*b.*c
-G	-	[[:upper:]][[:lower:]]*[[:digit:]]
-G	-	s\{2,\}
-G	-	\(the\) \1
-G	-i	watson
-G	-v	e
-G	-w	the
-G	-x	
-G	-x	.*[.!?]
-E	-	Holmes|Watson
-E	-	(ab)+
-E	-	[0-9]+
-E	-	colou?r
-E	-	^[A-Z][a-z]+$
-E	-	e{3}
-E	-	[[:punct:]]{2,}
-E	-i	SHERLOCK|LESTRADE
-E	-w	a|an|the
-E	-vi	[aeiou]
-P	-	\bHolmes\b
-P	-	\d{2,}
-P	-	(?i)watson
-P	-	Mr\.|Mrs\.
-P	-	\w+ing\b
-P	-	(?<=Mr\. )\w+
-P	-	\s{3,}
-P	-	(\w)\1\1
-P	-	[aeiou]{4}
-P	-	^(?:(?!the).)*$
-P	-	(?i)\bthe\b.*\bthe\b
-P	-w	[a-z]+ly
-P	-x	\S+
TABLE
)

passed=0 failed=0
while IFS=$'\t' read -r dialect extra pattern; do
   opts=()
   [ "$extra" = "-" ] || opts=("$extra")
   for f in "${files[@]}"; do
      ours=$("$tool" -c "$dialect" "${opts[@]}" -e "$pattern" "$f")
      case $dialect in
      -P) theirs=$(pcre2grep -c "${opts[@]}" -e "$pattern" "$f") ;;
      *) theirs=$(grep -c "$dialect" "${opts[@]}" -e "$pattern" "$f") ;;
      esac
      if [ "$ours" = "$theirs" ]; then
         passed=$((passed + 1))
      else
         failed=$((failed + 1))
         echo "FAIL $dialect ${opts[*]} '$pattern' on $(basename "$f"): morvik-grep $ours, reference $theirs"
      fi
   done
done <<< "$table"

echo "count comparison: $passed passed, $failed failed"
[ $failed -eq 0 ]
