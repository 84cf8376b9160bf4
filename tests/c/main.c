/*
 * A C99 client of the POSIX-style functions: compiles, searches, reports an
 * error and frees, narrow and wide, through the library's C header only.
 * Exits non-zero, naming each failed check, when anything is wrong.
 */
#include <morvik/cregex.hpp>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

/* Failed checks only add to this one count, so a run goes on to the end and main turns the total
   into the exit status. narrow and wide each take a single record through clearing, compiling,
   searching and freeing, and then look at it again afterwards, so the order of the calls is itself
   part of what is tested. */
static int failures = 0;

static void check(int ok, const char* what)
{
   if (!ok) {
      printf("failed: %s\n", what);
      ++failures;
   }
}

static void narrow(void)
{
   regex_tA e;
   regmatch_t m[3];
   char text[128];
   size_t needed;

   /* check does not stop after a failed compile, so without this re_nsub could be read with no
      known value. */
   memset(&e, 0, sizeof e);
   check(regcompA(&e, "a(b)c", REG_EXTENDED) == REG_NOERROR, "regcompA compiles a(b)c");
   check(e.re_nsub == 1, "re_nsub counts one group");
   check(regexecA(&e, "xabcx", 3, m, 0) == 0, "regexecA finds a(b)c");
   /* Offsets are half-open: in "xabcx" the match abc starts at 1 and ends before 4, and the
      group's b is 2 to 3. */
   check(m[0].rm_so == 1 && m[0].rm_eo == 4, "whole match at 1..4");
   check(m[1].rm_so == 2 && m[1].rm_eo == 3, "group 1 at 2..3");
   check(m[2].rm_so == -1 && m[2].rm_eo == -1, "unused entry is -1");
   check(regexecA(&e, "xyz", 3, m, 0) == REG_NOMATCH, "regexecA reports no match");
   regfreeA(&e);
   check(e.re_magic == 0, "regfreeA releases the record");

   check(regcompA(&e, "a(b", REG_EXTENDED) == REG_EPAREN, "regcompA reports an open paren");
   check(e.re_magic == 0, "a failed compile leaves the record uncompiled");
   needed = regerrorA(REG_EPAREN, &e, text, sizeof text);
   check(strcmp(text, "Unmatched marking parenthesis ( or \\(.") == 0, "regerrorA message");
   check(needed == strlen(text) + 1, "regerrorA returns the size it needs");
   /* With REG_ITOA the symbolic name is expected instead of the message, and no record is passed. */
   regerrorA(REG_ITOA | REG_EPAREN, NULL, text, sizeof text);
   check(strcmp(text, "REG_EPAREN") == 0, "regerrorA symbolic name");
   regfreeA(&e);
}

static void wide(void)
{
   regex_tW e;
   regmatch_t m[1];
   wchar_t text[64];

   memset(&e, 0, sizeof e);
   check(regcompW(&e, L"b.", REG_BASIC | REG_ICASE) == REG_NOERROR, "regcompW compiles b.");
   check(regexecW(&e, L"aBc", 1, m, 0) == 0, "regexecW finds b. ignoring case");
   check(m[0].rm_so == 1 && m[0].rm_eo == 3, "wide match at 1..3");
   /* "No match" has eight characters and the terminator makes nine. The buffer size 64 counts wide
      characters, not bytes. */
   check(regerrorW(REG_NOMATCH, &e, text, 64) == 9, "regerrorW size");
   check(wcscmp(text, L"No match") == 0, "regerrorW message");
   regfreeW(&e);
   check(regexecW(&e, L"abc", 1, m, 0) == REG_BADPAT, "a freed record is not searched");
}

int main(void)
{
   narrow();
   wide();
   printf("c program: %s\n", failures ? "FAILED" : "ok");
   return failures ? 1 : 0;
}
