// The POSIX-style C functions through the exported library.  Every case
// that the narrow and the wide set share runs through both (a typed suite);
// the regerror forms that differ are tested per set.
#include <gtest/gtest.h>

#include "c_api.hpp"
#include "system_regex_names.hpp"
#include "widen.hpp"

#include <morvik/cregex.hpp>
#include <morvik/regex.hpp>

#include "char_type_names.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

namespace morvik {
namespace {

using morvik_test::c_api;

// The text in the fixture's character type (bytes widened one for one, so
// embedded NULs survive).
using morvik_test::widen;

// Cuts each character to a char, which keeps the text intact only while it is plain ASCII, as the
// messages and names compared here are.
std::string narrow_of(const std::wstring& s)
{
   std::string r;
   for (wchar_t c : s)
      r.push_back(static_cast<char>(c));
   return r;
}
// Lets the typed tests call one name for either character type.
std::string narrow_of(const std::string& s)
{
   return s;
}

// No offset in these tests can reach 77, since the longest text has 62 characters, so the value
// marks a slot that was not written.
const regoff_t untouched = 77;
// One more than the three entries exec() asks for by default, so that a write past the requested
// count shows up.
const regsize_t slots = 4;

// Fixture: one record, a regmatch_t array pre-filled with a sentinel, and
// helpers that describe what a call left in the array.
template <class charT>
class CApi : public ::testing::Test {
protected:
   typedef c_api<charT>                  api;
   typedef typename api::record          record;
   typedef std::basic_string<charT>      string_type;

   // Value-initialising the record clears it, which makes it count as not compiled. The destructor
   // frees it whether or not a test ever compiled it.
   CApi() : m_record() { reset_array(); }
   ~CApi() override { api::free(&m_record); }

   void reset_array()
   {
      for (regmatch_t& m : m_array)
         m.rm_so = m.rm_eo = untouched;
   }

   // Returns the code instead of asserting, so tests of bad patterns can use it too. Calling it
   // again recompiles the same record without a free in between, which the table tests rely on.
   int compile(const std::string& pattern, int flags)
   {
      m_pattern = widen<charT>(pattern);
      return api::comp(&m_record, m_pattern.c_str(), flags);
   }

   // Every slot as "so,eo", "u" for a slot the call left alone; or the code
   // when the call did not return 0.
   std::string describe(int rc) const
   {
      // After a failure the array is left out of the answer; tests that care about it ask
      // array_untouched() separately.
      if (rc != 0)
         return "rc " + std::to_string(rc);
      std::string r;
      for (const regmatch_t& m : m_array) {
         if (!r.empty())
            r += ' ';
         // Both offsets have to hold the sentinel: a slot with only one of them changed counts as
         // written and is shown with its numbers.
         if (m.rm_so == untouched && m.rm_eo == untouched)
            r += 'u';
         else
            r += std::to_string(m.rm_so) + "," + std::to_string(m.rm_eo);
      }
      return r;
   }

   // Resets the array first, so that offsets of an earlier call cannot pass for new ones. No
   // length is handed over, so a text with NULs inside has to go through exec_range().
   std::string exec(const std::string& text, regsize_t n = 3, int eflags = 0)
   {
      reset_array();
      m_text = widen<charT>(text);
      return describe(api::exec(&m_record, m_text.c_str(), n, m_array, eflags));
   }

   // REG_STARTEND over [so, eo) of `text`, which may hold NULs.
   std::string exec_range(const std::string& text, regoff_t so, regoff_t eo, int eflags = 0)
   {
      reset_array();
      // REG_STARTEND takes its range from slot 0, so the range is stored after the reset. Two
      // entries are asked for, which leaves slots 2 and 3 as "u".
      m_array[0].rm_so = so;
      m_array[0].rm_eo = eo;
      m_text = widen<charT>(text);
      return describe(api::exec(&m_record, m_text.c_str(), 2, m_array, eflags | REG_STARTEND));
   }

   // Passes 0 to list the slots whatever the last call returned. It does not hold after
   // exec_range(), which itself writes slot 0.
   bool array_untouched() const { return describe(0) == "u u u u"; }

   record      m_record;        // the record under test
   regmatch_t  m_array[slots];  // offsets written by regexec
   string_type m_pattern;       // the pattern last compiled
   string_type m_text;          // the text last searched
};

typedef ::testing::Types<char, wchar_t> char_types;
TYPED_TEST_SUITE(CApi, char_types, char_type_names);

// expected covers all four slots. With three entries asked, "1,4 2,3 -1,-1 u" reads: whole match,
// group 1, an entry without a group, and a slot beyond the count.
struct exec_case {
   const char* pattern;
   int         cflags;
   const char* text;
   int         eflags;
   const char* expected;
};

// The dialects also differ in what separates alternatives. In REG_BASIC both the bar and the
// newline are ordinary characters, so a|ab is found literally at 1,5 of "xa|ab". REG_GREP and
// REG_EGREP split at a newline, while REG_EXTENDED takes it literally.
const exec_case exec_cases[] = {
   // offsets of groups that did and did not take part; unused slots -1
   {"a(b)c", REG_EXTENDED, "xabcx", 0, "1,4 2,3 -1,-1 u"},
   {"(a)|b", REG_EXTENDED, "b", 0, "0,1 -1,-1 -1,-1 u"},
   {"(a)(b)(c)", REG_EXTENDED, "abc", 0, "0,3 0,1 1,2 u"},
   {"abc", REG_EXTENDED, "abx", 0, "rc 1"},
   {"ABC", REG_EXTENDED | REG_ICASE, "xabcx", 0, "1,4 -1,-1 -1,-1 u"},
   // REG_NOSUB: a match is reported, the array is not written
   {"a(b)c", REG_EXTENDED | REG_NOSUB, "abc", 0, "u u u u"},
   {"a(b)c", REG_EXTENDED | REG_NOSUB, "abd", 0, "rc 1"},
   // REG_NOSPEC: the whole pattern is literal, in either base syntax
   {"a.c", REG_EXTENDED | REG_NOSPEC, "abc", 0, "rc 1"},
   {"a.c", REG_EXTENDED | REG_NOSPEC, "xa.c", 0, "1,4 -1,-1 -1,-1 u"},
   {"a.c", REG_BASIC | REG_NOSPEC, "abc", 0, "rc 1"},
   {"a.c", REG_BASIC | REG_NOSPEC, "xa.c", 0, "1,4 -1,-1 -1,-1 u"},
   {"(a", REG_BASIC | REG_NOSPEC, "x(a", 0, "1,3 -1,-1 -1,-1 u"},
   // REG_NEWLINE keeps the dot off line breaks in every search
   {"a.c", REG_EXTENDED, "a\nc", 0, "0,3 -1,-1 -1,-1 u"},
   {"a.c", REG_EXTENDED | REG_NEWLINE, "a\nc", 0, "rc 1"},
   {"a.c", REG_EXTENDED | REG_NEWLINE, "abc", 0, "0,3 -1,-1 -1,-1 u"},
   // execution flags
   {"^a", REG_EXTENDED, "a", REG_NOTBOL, "rc 1"},
   {"a$", REG_EXTENDED, "a", REG_NOTEOL, "rc 1"},
   {"^a", REG_EXTENDED, "a", REG_NOTEOL, "0,1 -1,-1 -1,-1 u"},
   // the dialects: POSIX rules take the longest alternative, Perl the first
   {"a|ab", REG_EXTENDED, "ab", 0, "0,2 -1,-1 -1,-1 u"},
   {"a|ab", REG_AWK, "ab", 0, "0,2 -1,-1 -1,-1 u"},
   {"a|ab", REG_EGREP, "ab", 0, "0,2 -1,-1 -1,-1 u"},
   {"a\nab", REG_EGREP, "ab", 0, "0,2 -1,-1 -1,-1 u"},
   {"a\nab", REG_GREP, "ab", 0, "0,2 -1,-1 -1,-1 u"},
   {"a|ab", REG_PERL, "ab", 0, "0,1 -1,-1 -1,-1 u"},
   {"a|ab", REG_PERLEX, "ab", 0, "0,1 -1,-1 -1,-1 u"},
   {"a|ab", REG_BASIC, "xa|ab", 0, "1,5 -1,-1 -1,-1 u"},
   {"a\nab", REG_BASIC, "ab", 0, "rc 1"},
   {"a\nab", REG_EXTENDED, "a\nab", 0, "0,4 -1,-1 -1,-1 u"},
};

TYPED_TEST(CApi, SearchesAndReportsOffsets)
{
   for (const exec_case& c : exec_cases) {
      SCOPED_TRACE(std::string("/") + c.pattern + "/ on \"" + c.text + "\"");
      // The rows share one record, so each one is also a recompile over the previous expression. A
      // compile that fails ends the test, whereas a wrong search result lets the remaining rows
      // run.
      ASSERT_EQ(this->compile(c.pattern, c.cflags), 0);
      EXPECT_EQ(this->exec(c.text, 3, c.eflags), c.expected);
   }
}

// Cases that need repeats: under POSIX rules the longest match from the
// leftmost start wins, under Perl rules the first one found.
const exec_case repeat_cases[] = {
   {"\\(a*\\)\\(ab\\)*b", REG_BASIC, "aabb", 0, "0,4 0,1 1,3 u"},
   {"\\(a*\\)\\(ab\\)*b", REG_GREP, "aabb", 0, "0,4 0,1 1,3 u"},
   {"(a*)(ab)*b", REG_EXTENDED, "aabb", 0, "0,4 0,1 1,3 u"},
   {"(a*)(ab)*b", REG_AWK, "aabb", 0, "0,4 0,1 1,3 u"},
   {"(a*)(ab)*b", REG_EGREP, "aabb", 0, "0,4 0,1 1,3 u"},
   {"(a*)(ab)*b", REG_PERL, "aabb", 0, "0,3 0,2 -1,-1 u"},
   {"a.*", REG_EXTENDED | REG_NEWLINE, "ab\ncd", 0, "0,2 -1,-1 -1,-1 u"},
   {"a.*", REG_EXTENDED, "ab\ncd", 0, "0,5 -1,-1 -1,-1 u"},
};

// On "aabb" the POSIX dialects let a* keep one a, so that ab takes 1,3 and the last b ends the
// match at 4. Perl rules let a* take both a's, repeat ab zero times and stop at the first b, which
// gives 0,3 and no group 2.
TYPED_TEST(CApi, RepeatsFollowTheDialectsRules)
{
   for (const exec_case& c : repeat_cases) {
      SCOPED_TRACE(std::string("/") + c.pattern + "/ on \"" + c.text + "\"");
      ASSERT_EQ(this->compile(c.pattern, c.cflags), 0);
      EXPECT_EQ(this->exec(c.text, 3, c.eflags), c.expected);
   }
}

// The Perl and awk dialects read a backslash in a list as an escape, the
// others as itself; a back-reference to a group that did not take part
// matches empty under POSIX rules and fails under Perl rules.
TYPED_TEST(CApi, ListsAndBackReferencesFollowTheDialects)
{
   // The pattern reads [\]] once C++ has removed its own escapes. Taken as itself, the backslash
   // is the only member of the list and a literal ] follows, so the match is the pair at 2,4.
   // Taken as an escape, the list holds just the ], and one character matches at 1,2.
   const exec_case cases[] = {
      {"[\\]]", REG_EXTENDED, "x]\\]", 0, "2,4 -1,-1 -1,-1 u"},
      {"[\\]]", REG_BASIC, "x]\\]", 0, "2,4 -1,-1 -1,-1 u"},
      {"[\\]]", REG_AWK, "x]", 0, "1,2 -1,-1 -1,-1 u"},
      {"[\\]]", REG_PERL, "x]", 0, "1,2 -1,-1 -1,-1 u"},
      {"[\\]]", REG_EXTENDED | REG_ESCAPE_IN_LISTS, "x]", 0, "1,2 -1,-1 -1,-1 u"},
      {"[B-D]", REG_EXTENDED | REG_ICASE, "xc", 0, "1,2 -1,-1 -1,-1 u"},
      {"\\(a\\)*b\\1", REG_BASIC, "b", 0, "0,1 -1,-1 -1,-1 u"},
      {"\\(a\\)*b\\1", REG_GREP, "b", 0, "0,1 -1,-1 -1,-1 u"},
      {"(a)*b\\1", REG_PERL, "b", 0, "rc 1"},
      {"(a)*b\\1", REG_PERL, "aba", 0, "0,3 0,1 -1,-1 u"},
   };
   for (const exec_case& c : cases) {
      SCOPED_TRACE(std::string("/") + c.pattern + "/ on \"" + c.text + "\"");
      ASSERT_EQ(this->compile(c.pattern, c.cflags), 0);
      EXPECT_EQ(this->exec(c.text, 3, c.eflags), c.expected);
   }
}

TYPED_TEST(CApi, ExceptionsWhileSearchingBecomeAnUnknownError)
{
   ASSERT_EQ(this->compile("a(b)c", REG_EXTENDED), 0);
   // eflags reach every search; capture histories cannot be kept under
   // POSIX rules, so the matcher throws.
   this->m_record.eflags |= regex_constants::match_extra;
   // The exception must not cross the C interface: it comes back as 21, REG_E_UNKNOWN, with no
   // slot written.
   EXPECT_EQ(this->exec("abc"), "rc 21");
   EXPECT_TRUE(this->array_untouched());
}

// Exponential backtracking hits the matcher's state limit, which the search
// reports as an unknown error.
TYPED_TEST(CApi, SearchLimitIsAnUnknownError)
{
   // (a|aa)*c is decided by the lazy DFA; an empty alternative keeps the
   // search on the backtracker, which gives up.
   // The c occurs, out of reach, so that the required literal does not
   // end the search.
   ASSERT_EQ(this->compile("(a|aa|)*c", REG_EXTENDED), 0);
   // Sixty a's split into ones and twos in over two trillion ways, and all of them fail at the
   // "!". The c at 61 would match by itself, but the search gives up on the first start before it
   // gets there, so the answer is an error and not a match.
   EXPECT_EQ(this->exec(std::string(60, 'a') + "!c"), "rc 21");
   EXPECT_TRUE(this->array_untouched());
   // The same search under Perl rules has to hit the limit as well.
   ASSERT_EQ(this->compile("(a|aa|)*c", REG_PERL), 0);
   EXPECT_EQ(this->exec(std::string(60, 'a') + "!c"), "rc 21");
   EXPECT_TRUE(this->array_untouched());
}

TYPED_TEST(CApi, NoEntriesAskedIsAnsweredWithoutTheBacktracker)
{
   // Under POSIX rules the backtracker tries every way of taking the a's
   // to find the longest and gives up; asked for no offsets, the search
   // only needs to know that there is a match.
   ASSERT_EQ(this->compile("(a|aa)*b", REG_EXTENDED), 0);
   const std::string text = std::string(60, 'a') + "b";
   // The same pattern and text give an error when one offset is asked for and a match when none
   // is, so the return code can depend on n.
   EXPECT_EQ(this->exec(text, 1), "rc 21");
   EXPECT_EQ(this->exec(text, 0), "u u u u");
   // Without the b the answer is a definite "no match", not the limit error.
   EXPECT_EQ(this->exec(std::string(60, 'a'), 0), "rc 1");
}

TYPED_TEST(CApi, FillsOnlyTheEntriesAsked)
{
   ASSERT_EQ(this->compile("a(b)(c)", REG_EXTENDED), 0);
   // re_nsub counts the groups without the whole match, so three entries hold everything and the
   // fourth gets -1,-1.
   EXPECT_EQ(this->m_record.re_nsub, 2u);
   EXPECT_EQ(this->exec("abc", 1), "0,3 u u u");
   EXPECT_EQ(this->exec("abc", 4), "0,3 1,2 2,3 -1,-1");
   EXPECT_EQ(this->exec("abc", 0), "u u u u");
   // Kept in a local so that the pointer from c_str() stays valid during the call.
   const auto text = widen<TypeParam>("abc");
   EXPECT_EQ(TestFixture::api::exec(&this->m_record, text.c_str(), 0, nullptr, 0), 0)
      << "with no entries asked the array is never touched";
   EXPECT_EQ(this->exec("abx", 4), "rc 1");
   EXPECT_TRUE(this->array_untouched()) << "no match leaves the array alone";
}

TYPED_TEST(CApi, StartEndSearchesAPartOfTheBuffer)
{
   ASSERT_EQ(this->compile("abc", REG_EXTENDED), 0);
   // The range is half open: [2,5) just holds abc, [2,4) cuts off its c and [3,7) begins after its
   // a.
   EXPECT_EQ(this->exec_range("xxabcxx", 2, 5), "2,5 -1,-1 u u") << "offsets stay measured from buf";
   EXPECT_EQ(this->exec_range("xxabcxx", 2, 4), "rc 1");
   EXPECT_EQ(this->exec_range("xxabcxx", 3, 7), "rc 1");
   // The length is given because a string built from the bare literal would end at the NUL. The
   // first "ab" runs into that NUL, so the match is the second one, at 3,6.
   EXPECT_EQ(this->exec_range(std::string("ab\0abc", 6), 0, 6), "3,6 -1,-1 u u") << "NULs inside the range";

   ASSERT_EQ(this->compile("^abc$", REG_EXTENDED), 0);
   EXPECT_EQ(this->exec_range("xxabcxx", 2, 5), "2,5 -1,-1 u u") << "the range's ends are the text's ends";
   EXPECT_EQ(this->exec_range("xxabcxx", 2, 5, REG_NOTBOL), "rc 1");
}

TYPED_TEST(CApi, StartEndRejectsARangeOutsideTheBuffer)
{
   ASSERT_EQ(this->compile("a", REG_EXTENDED), 0);
   EXPECT_EQ(this->exec_range("aaa", -1, 2), "rc 16");
   // A refused call leaves the caller's range in slot 0 as it was and does not touch slot 1.
   EXPECT_EQ(this->m_array[0].rm_so, -1);
   EXPECT_EQ(this->m_array[0].rm_eo, 2);
   EXPECT_EQ(this->exec_range("aaa", 2, 1), "rc 16");
   EXPECT_EQ(this->m_array[0].rm_so, 2);
   EXPECT_EQ(this->m_array[0].rm_eo, 1);
   EXPECT_EQ(this->m_array[1].rm_so, untouched);
   // Ties the literal 16 in the expected strings to its constant.
   EXPECT_EQ(REG_INVARG, 16);
   EXPECT_EQ(this->exec_range("aaa", 1, 1), "rc 1") << "an empty range is valid";
}

TYPED_TEST(CApi, PendEndsThePatternAtReEndp)
{
   const auto pattern = widen<TypeParam>("abcdef");
   // re_endp points one past the last pattern character and has to be set before the compile. It
   // must point into the very buffer that is passed, so compile(), which makes its own copy,
   // cannot be used here.
   this->m_record.re_endp = pattern.c_str() + 3;
   ASSERT_EQ(TestFixture::api::comp(&this->m_record, pattern.c_str(), REG_EXTENDED | REG_PEND), 0);
   EXPECT_EQ(this->exec("xabcx"), "1,4 -1,-1 -1,-1 u");

   // Three characters with a NUL in the middle. The end pointer alone sets the length, so the NUL
   // becomes a character that the text has to contain.
   const auto with_nul = widen<TypeParam>(std::string("a\0b", 3));
   this->m_record.re_endp = with_nul.c_str() + 3;
   ASSERT_EQ(TestFixture::api::comp(&this->m_record, with_nul.c_str(), REG_EXTENDED | REG_PEND), 0);
   EXPECT_EQ(this->exec_range(std::string("xa\0b", 4), 0, 4), "1,4 -1,-1 u u") << "a NUL in the pattern";
   EXPECT_EQ(this->exec_range("xab", 0, 3), "rc 1");
}

TYPED_TEST(CApi, PendRejectsAnEndBeforeThePattern)
{
   const auto pattern = widen<TypeParam>("abc");
   // The end is the start of the buffer and the pattern begins one character later, so the end
   // lies before the beginning.
   this->m_record.re_endp = pattern.c_str();
   ASSERT_EQ(TestFixture::api::comp(&this->m_record, pattern.c_str() + 1, REG_EXTENDED | REG_PEND), REG_INVARG);
   EXPECT_EQ(this->m_record.re_magic, 0u);
   // A null end is refused with the same code instead of being taken for "no end given".
   this->m_record.re_endp = nullptr;
   EXPECT_EQ(TestFixture::api::comp(&this->m_record, pattern.c_str(), REG_EXTENDED | REG_PEND), REG_INVARG);
   EXPECT_EQ(this->m_record.re_magic, 0u);
}

TYPED_TEST(CApi, UncompiledRecordIsNotSearched)
{
   // 2 is REG_BADPAT, the answer for a record that holds no compiled expression.
   EXPECT_EQ(this->exec("abc"), "rc 2") << "never compiled";
   EXPECT_TRUE(this->array_untouched());
   // The record is refused even with a valid range, and slot 0 keeps the start that was passed in.
   EXPECT_EQ(this->exec_range("abc", 0, 3), "rc 2");
   EXPECT_EQ(this->m_array[0].rm_so, 0);

   ASSERT_EQ(this->compile("abc", REG_EXTENDED), 0);
   EXPECT_EQ(this->exec("abc"), "0,3 -1,-1 -1,-1 u");
   // Freeing clears re_magic, and the later search and the second free both depend on that mark.
   TestFixture::api::free(&this->m_record);
   EXPECT_EQ(this->m_record.re_magic, 0u);
   EXPECT_EQ(this->exec("abc"), "rc 2") << "freed";
   EXPECT_TRUE(this->array_untouched());
   TestFixture::api::free(&this->m_record);
   EXPECT_EQ(this->m_record.re_magic, 0u) << "freeing twice is harmless";
}

TYPED_TEST(CApi, FailedCompileLeavesTheRecordUncompiled)
{
   EXPECT_EQ(this->compile("a(b", REG_EXTENDED), REG_EPAREN);
   EXPECT_EQ(this->m_record.re_magic, 0u);
   // A record whose compile failed may still be freed, so callers need no special case for it.
   TestFixture::api::free(&this->m_record);
   EXPECT_EQ(this->exec("ab"), "rc 2");

   ASSERT_EQ(this->compile("abc", REG_EXTENDED), 0);
   // A non-zero re_magic marks a compiled record; the failed recompile below has to clear it, so
   // that the old pattern can no longer be searched.
   EXPECT_NE(this->m_record.re_magic, 0u);
   EXPECT_EQ(this->compile("(a", REG_PERL), REG_EPAREN);
   EXPECT_EQ(this->m_record.re_magic, 0u) << "a failed recompile releases the old expression too";
   EXPECT_EQ(this->exec("abc"), "rc 2");
}

TYPED_TEST(CApi, CompileErrorsReturnTheirCodes)
{
   const struct {
      const char* pattern;
      int         flags;
      int         code;
   } cases[] = {
      {"a[b", REG_EXTENDED, REG_EBRACK},     {"a(b", REG_EXTENDED, REG_EPAREN},
      {"a{1", REG_EXTENDED, REG_EBRACE},     {"*a", REG_EXTENDED, REG_BADRPT},
      {"\\(a\\)\\2", REG_BASIC, REG_ESUBREG}, {"[[:nosuch:]]", REG_EXTENDED, REG_ECTYPE},
      {"a\\", REG_EXTENDED, REG_EESCAPE},   {"(?<", REG_PERL, REG_E_PERL},
   };
   for (const auto& c : cases) {
      // The rows share the record, so every compile after the first starts from one that has just
      // failed.
      EXPECT_EQ(this->compile(c.pattern, c.flags), c.code) << c.pattern;
      EXPECT_EQ(this->m_record.re_magic, 0u) << c.pattern;
   }
}

TYPED_TEST(CApi, CompilingTwiceReusesTheExpressionObject)
{
   ASSERT_EQ(this->compile("a.c", REG_EXTENDED | REG_NEWLINE), 0);
   // Saved before the second compile, to show that the record keeps its expression object and only
   // the contents change.
   void* const guts = this->m_record.guts;
   EXPECT_EQ(this->exec("a\nc"), "rc 1");
   ASSERT_EQ(this->compile("x(.)z", REG_EXTENDED), 0);
   EXPECT_EQ(this->m_record.guts, guts);
   EXPECT_EQ(this->m_record.re_nsub, 1u);
   EXPECT_EQ(this->exec("x\nz"), "0,3 1,2 -1,-1 u") << "REG_NEWLINE is not carried over";
}

TYPED_TEST(CApi, MessagesOfEveryCode)
{
   TypeParam buf[400];
   // Covers every code from 0 to 21. The size returned includes the terminator, hence the + 1.
   for (int code = 0; code <= 21; ++code) {
      const std::string expected =
         re_detail::get_default_error_string(static_cast<regex_constants::error_type>(code));
      EXPECT_EQ(TestFixture::api::error(code, nullptr, buf, 400), expected.size() + 1) << code;
      EXPECT_EQ(narrow_of(std::basic_string<TypeParam>(buf)), expected) << code;
   }
   ASSERT_EQ(this->compile("abc", REG_EXTENDED), 0);
   const std::string brack = "Unmatched [ or [^ in character class declaration.";
   // Passing a compiled record takes the message from that expression, where the loop above passes
   // none.
   EXPECT_EQ(TestFixture::api::error(REG_EBRACK, &this->m_record, buf, 400), brack.size() + 1);
   EXPECT_EQ(narrow_of(std::basic_string<TypeParam>(buf)), brack) << "through the compiled expression's traits";
}

// A text too long for the buffer is cut: as much as fits, then a NUL, so a
// caller printing the buffer reads a string; the full size is returned.
TYPED_TEST(CApi, ErrorTextIsCutToTheBuffer)
{
   TypeParam buf[16];
   // Refilled with marks before the calls whose unwritten characters are checked, so that
   // leftovers of an earlier text cannot hide a missing or an extra write.
   std::fill(buf, buf + 16, TypeParam('#'));
   // "No match" needs 8 characters and a NUL, so 9 is returned whatever the buffer holds. A size
   // of 8 leaves room for 7 characters, "No matc", and the terminator.
   EXPECT_EQ(TestFixture::api::error(REG_NOMATCH, nullptr, buf, 8), 9u);
   EXPECT_EQ(narrow_of(std::basic_string<TypeParam>(buf)), "No matc");
   EXPECT_EQ(buf[8], TypeParam('#')) << "nothing past the buffer's size";
   std::fill(buf, buf + 16, TypeParam('#'));
   EXPECT_EQ(TestFixture::api::error(REG_NOMATCH, nullptr, buf, 1), 9u);
   EXPECT_EQ(buf[0], TypeParam(0)) << "one character: the empty string";
   EXPECT_EQ(buf[1], TypeParam('#'));
   std::fill(buf, buf + 16, TypeParam('#'));
   EXPECT_EQ(TestFixture::api::error(REG_NOMATCH, nullptr, buf, 0), 9u);
   EXPECT_EQ(buf[0], TypeParam('#')) << "size 0: nothing written";
   EXPECT_EQ(TestFixture::api::error(REG_NOMATCH, nullptr, buf, 9), 9u);
   EXPECT_EQ(narrow_of(std::basic_string<TypeParam>(buf)), "No match");
   EXPECT_EQ(TestFixture::api::error(REG_NOMATCH, nullptr, nullptr, 0), 9u) << "size query";

   // REG_ITOA asks for the name of a code instead of its message. The code is written as 16
   // because the constant REG_ERPAREN has the value 8. The name has 11 characters, so 12 is
   // returned.
   EXPECT_EQ(TestFixture::api::error(REG_ITOA | 16, nullptr, buf, 16), 12u);
   EXPECT_EQ(narrow_of(std::basic_string<TypeParam>(buf)), "REG_ERPAREN");
   std::fill(buf, buf + 16, TypeParam('#'));
   EXPECT_EQ(TestFixture::api::error(REG_ITOA | 16, nullptr, buf, 5), 12u);
   EXPECT_EQ(narrow_of(std::basic_string<TypeParam>(buf)), "REG_");
   EXPECT_EQ(TestFixture::api::error(REG_ITOA | REG_NOERROR, nullptr, buf, 16), 12u);
   EXPECT_EQ(narrow_of(std::basic_string<TypeParam>(buf)), "REG_NOERROR");
   std::fill(buf, buf + 16, TypeParam('#'));
   // 22 is one past the last code. The result is 0 because there is no name, but the buffer still
   // gets its terminator.
   EXPECT_EQ(TestFixture::api::error(REG_ITOA | 22, nullptr, buf, 16), 0u);
   EXPECT_EQ(buf[0], TypeParam(0)) << "no name: an empty string";

   // 254 lies just below REG_ATOI, and -2000 has the REG_ITOA bit clear, so both are looked up as
   // ordinary codes and not found.
   for (int code : {22, 99, 254, -2000}) {
      std::fill(buf, buf + 16, TypeParam('#'));
      EXPECT_EQ(TestFixture::api::error(code, nullptr, buf, 10), 0u) << code;
      EXPECT_EQ(buf[0], TypeParam(0)) << code;
      EXPECT_EQ(buf[1], TypeParam('#')) << code;
   }
   EXPECT_EQ(TestFixture::api::error(99, nullptr, nullptr, 0), 0u) << "nothing written into no buffer";
   std::fill(buf, buf + 16, TypeParam('#'));
   EXPECT_EQ(TestFixture::api::error(-1, nullptr, buf, 10), 0u);
   EXPECT_EQ(buf[0], TypeParam(0)) << "-1 carries the REG_ITOA bit, and -257 names nothing";
}

TEST(RegErrorA, AtoiLooksUpSymbolicNames)
{
   // For REG_ATOI the record serves only as input: re_endp points at the name to look up and no
   // pattern is compiled.
   regex_tA e = {};
   char buf[8];
   const struct {
      const char* name;
      const char* number;
   } cases[] = {{"REG_EBRACK", "7"}, {"REG_NOERROR", "0"}, {"REG_E_UNKNOWN", "21"}, {"REG_ERPAREN", "16"},
                {"REG_NOSUCH", "0"}, {"", "0"},           {"reg_ebrack", "0"}};
   // The number comes back as decimal text. An unknown, empty or lower-case name gives "0", the
   // same as REG_NOERROR, so the answer alone cannot tell them apart.
   for (const auto& c : cases) {
      e.re_endp = c.name;
      std::memset(buf, '#', sizeof(buf));
      EXPECT_EQ(regerrorA(REG_ATOI, &e, buf, sizeof(buf)), std::strlen(c.number) + 1) << c.name;
      EXPECT_STREQ(buf, c.number) << c.name;
   }
   e.re_endp = "REG_E_UNKNOWN";
   std::memset(buf, '#', sizeof(buf));
   // The cut text "2" is itself a valid code. Only the returned 3, larger than the buffer size of
   // 2, tells the caller that the number is incomplete.
   EXPECT_EQ(regerrorA(REG_ATOI, &e, buf, 2), 3u);
   EXPECT_STREQ(buf, "2") << "too small for 21 and its terminator: cut";
   std::memset(buf, '#', sizeof(buf));
   // Without a record there is no name to look up: the result is 0 and the buffer holds an empty
   // string.
   EXPECT_EQ(regerrorA(REG_ATOI, nullptr, buf, sizeof(buf)), 0u);
   EXPECT_EQ(buf[0], '\0');
   // No name at re_endp: refused, not read.
   e.re_endp = nullptr;
   std::memset(buf, '#', sizeof(buf));
   EXPECT_EQ(regerrorA(REG_ATOI, &e, buf, sizeof(buf)), 0u);
   EXPECT_EQ(buf[0], '\0');
}

TEST(RegErrorA, ItoaAndAtoiRoundTrip)
{
   char name[32];
   char number[8];
   // Every code has to come back from its own name, so two codes sharing one name would fail here.
   for (int code = 0; code <= 21; ++code) {
      // A result above 1 means that there is text besides the terminator.
      ASSERT_GT(regerrorA(REG_ITOA | code, nullptr, name, sizeof(name)), 1u);
      regex_tA e = {};
      // Borrows the name buffer, which has to stay unchanged until the lookup is done.
      e.re_endp = name;
      ASSERT_GT(regerrorA(REG_ATOI, &e, number, sizeof(number)), 1u);
      EXPECT_EQ(std::to_string(code), number) << name;
   }
}

TEST(RegErrorW, HasNoAtoiForm)
{
   regex_tW e = {};
   e.re_endp = L"REG_EBRACK";
   wchar_t buf[8] = L"#######";
   // The same request that yields "7" in the narrow set is answered here like an unknown code:
   // result 0 and only the terminator written, which the remaining marks show.
   EXPECT_EQ(regerrorW(REG_ATOI, &e, buf, 8), 0u);
   EXPECT_EQ(buf[0], L'\0');
   EXPECT_EQ(buf[1], L'#');
}

TEST(RegErrorW, LongestMessageIsWidenedWhole)
{
   wchar_t buf[400];
   const std::string expected = re_detail::get_default_error_string(regex_constants::error_complexity);
   ASSERT_EQ(regerrorW(REG_ECOMPLEXITY, nullptr, buf, 400), expected.size() + 1);
   EXPECT_EQ(std::wstring(buf), widen(expected));
   // The size equals the message length without its terminator, so the last character has to give
   // way to the NUL. The full size is still returned.
   EXPECT_EQ(regerrorW(REG_ECOMPLEXITY, nullptr, buf, static_cast<regsize_t>(expected.size())),
             expected.size() + 1);
   EXPECT_EQ(std::wstring(buf), widen(expected.substr(0, expected.size() - 1))) << "cut by one character";
}

// Callers have these numbers compiled in, so a changed value breaks binaries that are already
// built. The combined dialects are sums of flags: REG_PERL is 1 + 256 + 512 + 2048 = 2817 and
// REG_AWK is 1 + 512 = 513. Compile flags, execution flags and error codes reuse the same small
// numbers and must not be mixed.
TEST(Constants, HaveTheirInterfaceValues)
{
   const struct {
      const char* name;
      int         value;
      int         expected;
   } table[] = {
      {"REG_BASIC", REG_BASIC, 0},
      {"REG_EXTENDED", REG_EXTENDED, 1},
      {"REG_ICASE", REG_ICASE, 2},
      {"REG_NOSUB", REG_NOSUB, 4},
      {"REG_NEWLINE", REG_NEWLINE, 8},
      {"REG_NOSPEC", REG_NOSPEC, 16},
      {"REG_PEND", REG_PEND, 32},
      {"REG_DUMP", REG_DUMP, 128},
      {"REG_NOCOLLATE", REG_NOCOLLATE, 256},
      {"REG_ESCAPE_IN_LISTS", REG_ESCAPE_IN_LISTS, 512},
      {"REG_NEWLINE_ALT", REG_NEWLINE_ALT, 1024},
      {"REG_PERLEX", REG_PERLEX, 2048},
      {"REG_PERL", REG_PERL, 2817},
      {"REG_AWK", REG_AWK, 513},
      {"REG_GREP", REG_GREP, 1024},
      {"REG_EGREP", REG_EGREP, 1025},
      {"REG_ASSERT", REG_ASSERT, 15},
      {"REG_INVARG", REG_INVARG, 16},
      {"REG_ATOI", REG_ATOI, 255},
      {"REG_ITOA", REG_ITOA, 256},
      {"REG_NOTBOL", REG_NOTBOL, 1},
      {"REG_NOTEOL", REG_NOTEOL, 2},
      {"REG_STARTEND", REG_STARTEND, 4},
      {"REG_NOERROR", REG_NOERROR, 0},
      {"REG_NOMATCH", REG_NOMATCH, 1},
      {"REG_BADPAT", REG_BADPAT, 2},
      {"REG_ECOLLATE", REG_ECOLLATE, 3},
      {"REG_ECTYPE", REG_ECTYPE, 4},
      {"REG_EESCAPE", REG_EESCAPE, 5},
      {"REG_ESUBREG", REG_ESUBREG, 6},
      {"REG_EBRACK", REG_EBRACK, 7},
      {"REG_EPAREN", REG_EPAREN, 8},
      {"REG_EBRACE", REG_EBRACE, 9},
      {"REG_BADBR", REG_BADBR, 10},
      {"REG_ERANGE", REG_ERANGE, 11},
      {"REG_ESPACE", REG_ESPACE, 12},
      {"REG_BADRPT", REG_BADRPT, 13},
      {"REG_EEND", REG_EEND, 14},
      {"REG_ESIZE", REG_ESIZE, 15},
      {"REG_ERPAREN", REG_ERPAREN, 8},
      {"REG_EMPTY", REG_EMPTY, 17},
      {"REG_E_MEMORY", REG_E_MEMORY, 15},
      {"REG_ECOMPLEXITY", REG_ECOMPLEXITY, 18},
      {"REG_ESTACK", REG_ESTACK, 19},
      {"REG_E_PERL", REG_E_PERL, 20},
      {"REG_E_UNKNOWN", REG_E_UNKNOWN, 21},
      {"REG_ENOSYS", REG_ENOSYS, 21},
   };
   for (const auto& c : table)
      EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(Records, LayoutIsFixed)
{
   // Checked while compiling, so a platform with other widths fails to build instead of failing a
   // test.
   static_assert(std::is_signed<regoff_t>::value && sizeof(regoff_t) == sizeof(void*),
                 "offsets are pointer-width and signed");
   static_assert(sizeof(regsize_t) == 4 && sizeof(reg_error_t) == 4, "sizes and codes are 32-bit");
   // Callers allocate these records themselves, so the order of the fields is part of the binary
   // interface. re_magic comes first, and the others are checked by order only, because padding
   // and pointer size move their offsets.
   EXPECT_EQ(offsetof(regex_tA, re_magic), 0u);
   EXPECT_LT(offsetof(regex_tA, re_magic), offsetof(regex_tA, re_nsub));
   EXPECT_LT(offsetof(regex_tA, re_nsub), offsetof(regex_tA, re_endp));
   EXPECT_LT(offsetof(regex_tA, re_endp), offsetof(regex_tA, guts));
   EXPECT_LT(offsetof(regex_tA, guts), offsetof(regex_tA, eflags));
   EXPECT_EQ(offsetof(regmatch_t, rm_so), 0u);
   // rm_eo follows rm_so directly, without padding.
   EXPECT_EQ(offsetof(regmatch_t, rm_eo), sizeof(regoff_t));
   // With 4-byte pointers the five fields take 4 bytes each, which makes 20, and the two offsets
   // make 8. Exact record sizes are checked for such builds only.
   if (sizeof(void*) == 4) {
      EXPECT_EQ(sizeof(regex_tA), 20u);
      EXPECT_EQ(sizeof(regex_tW), 20u);
      EXPECT_EQ(sizeof(regmatch_t), 8u);
   }
}

} // namespace
} // namespace morvik
