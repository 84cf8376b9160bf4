# Builds the small trees the tool cases run on, in the current directory.
# Sourced by run_cases.sh; everything is made here so that no fixture with
# odd bytes (NUL, no final line feed, dangling links) lives in the tree.

printf 'alpha beta\nGamma delta\nepsilon alphabet\nbeta_alpha x\n' > words.txt
printf 'one\ntwo\n' > two.txt
printf 'cat 42\ndog 7\na+b\n(x)\nab|cd\ncatalog\nab-cd\n' > mixed.txt
printf 'Gamma\ntwo\n' > patterns.txt
: > empty.txt
: > no-patterns.txt
printf 'no line feed at the end alpha' > nolf.txt
printf 'text\0with a nul\nalpha\n' > binary.bin

# 512 lines of 8 bytes: exactly one 4096-byte page.
for i in $(seq 1 512); do printf 'line%03d\n' $((i % 1000)); done > page.txt
# A line that starts on the first page and ends on the second.
{ head -c 4090 /dev/zero | tr '\0' 'x'; printf '\nneedle across the page edge\nafter\n'; } > straddle.txt
# A NUL byte only after the first 32 KiB: still a text file.
{ for i in $(seq 1 5000); do printf 'filler%d\n' "$i"; done; printf 'late\0nul\nmarker\n'; } > late-nul.txt

mkdir -p tree/s/t
printf 'x alpha\n' > tree/x.c
printf 'h alpha\n' > tree/x.h
printf 'y alpha\n' > tree/s/y.c
printf 'z alpha\n' > tree/s/t/z.c

mkdir -p deep/a
printf 'top alpha\n' > deep/top.txt
printf 'inner alpha\n' > deep/a/inner.txt
ln -s .. deep/a/loop

mkdir -p dir.txt
ln -s no-such-target dangling.txt

for i in 01 02 03 04 05 06 07 08 09 10 11 12; do printf 'line %s\nother\n' "$i" > "f$i"; done

# Context, offsets and binary input.
printf 'a1\nb\nc\na2\nd\ne\nf\na3\n' > ctx.txt
printf 'a\0b\na\n' > nul-line.bin
printf 'one\0two a\0three\0' > records.dat
printf 'ka\r\nkb\n' > crlf.txt
# A NUL only after the first megabyte: the lines before it are text.
{ seq 1 150000 | sed 's/^/filler /'; printf 'late\0nul\nmarker\n'; } > far-nul.bin

# UTF-8 text, and invalid UTF-8 at the start, in the middle and at the end
# of a file (an encoding error makes a line binary in a UTF-8 locale).
printf '\303\251\nh\303\251llo\n\303\211COLE\n\303\251cole\nKr\303\274ger z\303\244hlt\nKr x\nStra\303\237e\nSTRASSE\n\342\204\252elvin\n' > utf8.txt
printf '\377a0\na1\na2\n' > bad-start.txt
printf 'a1\na2 \377\na3\n' > bad-middle.txt
printf 'a1\na2\na3 \342\202' > bad-end.txt
printf 'a1\nx\377\nb\nc\na2\nd\n' > bad-context.txt
printf 'a\377b\nx\377ab \303\251\377\303\251\n' > bad-dot.txt
