// Escape sequences end to end: each pattern is compiled and searched, and
// the answer is every group's offsets.  Narrow cases also run as wide
// patterns over wide text, which must agree.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include "match_text.hpp"

#include <ostream>
#include <string>

namespace rc = morvik::regex_constants;

namespace {

using morvik_test::describe;
using morvik_test::widen;

// Compiles the pattern, searches the text once and gives the outcome in the form of the table's
// expected column, with offsets counted from the start of the text. A pattern that does not
// compile throws out of here.
template <class charT>
std::string search(const std::basic_string<charT>& pattern, rc::syntax_option_type syntax,
                   const std::basic_string<charT>& text, rc::match_flag_type flags = rc::match_default)
{
   const morvik::basic_regex<charT> e(pattern, syntax);
   morvik::match_results<const charT*> m;
   const charT* p = text.c_str();
   // The end comes from size() and not from a terminator, so a NUL inside the text is searched
   // like any other character: the row with a, NUL, b expects 0,3.
   return describe(morvik::regex_search(p, p + text.size(), m, e, flags), m, p);
}

// One table row. The expected string is none, or one item per group with group 0 first: 0,4 3,4 is
// a whole match over [0, 4) with group 1 at [3, 4), and a dash stands for a group that took no
// part. A text holding a NUL needs an explicit length, since conversion from a literal stops
// there.
struct match_case {
   std::string            pattern;
   rc::syntax_option_type syntax;
   std::string            text;
   rc::match_flag_type    flags;
   const char*            expected;
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing row. Syntax and
// flags are left out, so the two rows for (a)|b\1 on b, which differ only in their flags, read
// alike.
std::ostream& operator<<(std::ostream& os, const match_case& c)
{
   return os << "/" << c.pattern << "/ on \"" << c.text << "\"";
}

const rc::syntax_option_type perl = rc::perl;
// As a flag, none asks for default matching; the string "none" in the expected column means no
// match.
const rc::match_flag_type    none = rc::match_default;

// Several rows show where an escape ends. \x414 takes two hex digits, 0x41, and leaves a literal
// 4, so it matches A4; \08 is a NUL and then 8, which is no octal digit. \c keeps the character
// modulo 32: ? is 0x3F and gives 0x1F. (a)\10 with one group is \1 and then 0. In (a)|(b)\g{-1}
// the count runs back from the two groups opened so far, so it names group 2.
const match_case match_cases[] = {
   // Class escapes, in and out of sets.
   {"\\d\\d", perl, "a12", none, "1,3"},
   {"\\D", perl, "12a", none, "2,3"},
   {"\\w", perl, "-_", none, "1,2"},
   {"\\W", perl, "a_-", none, "2,3"},
   {"\\s", perl, "a\tb", none, "1,2"},
   {"\\S", perl, " \ta", none, "2,3"},
   {"[\\d]", perl, "a1", none, "1,2"},
   {"[\\D]", perl, "1a", none, "1,2"},
   {"[^\\d]", perl, "12a", none, "2,3"},
   {"[\\s\\d]", perl, "a 1", none, "1,2"},
   {"[\\w-]", perl, "%-", none, "1,2"},
   {"[^\\W]", perl, "-x", none, "1,2"},
   {"\\p{digit}", perl, "a7", none, "1,2"},
   {"\\Pd", perl, "7a", none, "1,2"},
   {"\\p{alpha}\\pw", perl, "1a_", none, "1,3"},
   {"\\v", perl, "a\n", none, "1,2"},        // the vertical-space class
   {"\\v", rc::extended, "a\n\v", none, "2,3"}, // without Perl extensions, the vertical tab
   // Letters with no class of their name, and escaped metacharacters.
   {"\\y", perl, "xy", none, "1,2"},
   {"\\.\\*", perl, "a.*", none, "1,3"},
   {"\\\\", perl, "a\\", none, "1,2"},
   {"\\E", perl, "E", none, "0,1"},
   {"\\[\\]", perl, "[]", none, "0,2"},
   // Character escapes.
   {"\\t\\n\\r\\f\\v\\a\\e", rc::extended, "x\t\n\r\f\v\a\x1b", none, "1,8"},
   {"\\x41\\x{42}", perl, "AB", none, "0,2"},
   {"\\x4", perl, "\x04", none, "0,1"},
   {"\\x414", perl, "A4", none, "0,2"},
   {"\\x{7F}", perl, "a\x7f", none, "1,2"},
   {"\\xFF", perl, "a\xff", none, "1,2"},
   {"\\cA\\ca\\c?", perl, "\x01\x01\x1f", none, "0,3"},
   {"a\\0b", perl, std::string("a\0b", 3), none, "0,3"},
   {"\\012", perl, "a\n", none, "1,2"},
   {"\\0101", perl, "A", none, "0,1"},
   {"\\08", perl, std::string("\0" "8", 2), none, "0,2"},
   {"\\N{space}\\N{tab}", perl, "a \t", none, "1,3"},
   // \Q...\E.
   {"\\Qa.b*\\E", perl, "xa.b*", none, "1,5"},
   {"\\Qa.b*\\E", perl, "xaxbb", none, "none"},
   {"\\Qa.b", perl, "a.b", none, "0,3"},
   {"\\Qa.b", perl, "axb", none, "none"},
   {"\\Q(a)\\E(b)", perl, "(a)b", none, "0,4 3,4"},
   {"\\Qa\\b\\E", perl, "a\\b", none, "0,3"},
   {"\\Q a \\E", perl | rc::mod_x, "x a ", none, "1,4"},
   // Assertions.
   {"\\bb", perl, "ab b", none, "3,4"},
   {"\\Bb", perl, "b ab", none, "3,4"},
   {"\\<a", perl, "ba a", none, "3,4"},
   {"a\\>", perl, "ab a", none, "3,4"},
   {"\\Aa", perl, "aa", none, "0,1"},
   {"\\`a", perl, "ba", none, "none"},
   {"a\\z", perl, "aa\n", none, "none"},
   {"a\\'", perl, "aa", none, "1,2"},
   {"a\\Z", perl, "aa\n\n", none, "1,2"},
   {"\\Ga", perl, "ba", none, "none"},
   {"a\\Cc", perl, "abc", none, "0,3"},
   {"a\\Kb", perl, "aab", none, "2,3"},
   // Back-references, under Perl and POSIX rules.
   {"(a)\\1", perl, "aaa", none, "0,2 0,1"},
   {"(a)(b)\\2\\1", perl, "abba", none, "0,4 0,1 1,2"},
   {"(a)\\1", perl | rc::icase, "aA", none, "0,2 0,1"},
   {"(a)|b\\1", perl, "b", none, "none"},
   {"(a)|b\\1", perl, "b", rc::match_posix, "0,1 -"},
   {"\\(a\\)\\1", rc::basic, "xaa", none, "1,3 1,2"},
   {"\\(a\\)\nb\\1", rc::grep, "b", none, "0,1 -"},
   {"\\(a\\)\\|b\\1", rc::emacs, "b", none, "none"},
   {"(a)\\10", perl, "aa0", none, "0,3 0,1"},
   {"(a)(b)\\g{-1}", perl, "abb", none, "0,3 0,1 1,2"},
   {"(a)(b)\\g-2", perl, "aba", none, "0,3 0,1 1,2"},
   {"(a)\\g1\\g{1}\\g<1>\\k1\\k{1}\\k<1>\\k'1'", perl, "aaaaaaaa", none, "0,8 0,1"},
   {"(a)\\g{1}0", perl, "aa0", none, "0,3 0,1"},
   {"(a)|(b)\\g{-1}", perl, "bb", none, "0,2 - 0,1"},
   // Bracket expressions.
   {"[]a]", perl, "x]", none, "1,2"},
   {"[]a]", perl, "xa", none, "1,2"},
   {"[^]a]", perl, "]ab", none, "2,3"},
   {"[a-]", perl, "x-", none, "1,2"},
   {"[-a]", perl, "x-", none, "1,2"},
   {"[--z]", perl, " -", none, "1,2"},
   {"[--z]", perl, " q", none, "1,2"},
   {"[--z]", perl, " {", none, "none"},
   {"[a^]", perl, "x^", none, "1,2"},
   {"[^a]", perl, "ab", none, "1,2"},
   {"[a-c-]", perl, "d-", none, "1,2"},
   {"[\\x7F-\\x80]", perl, "a\x80", none, "1,2"},
   {"[[:alpha:]]", perl, "1a", none, "1,2"},
   {"[[:^alpha:]]", perl, "a1", none, "1,2"},
   {"[[:alpha:][:digit:]]", perl, "-9", none, "1,2"},
   {"[[:ALPHA:]]", perl, "1a", none, "1,2"},
   {"[[.a.]]", perl, "xa", none, "1,2"},
   {"[[.space.]]", perl, "a ", none, "1,2"},
   {"[[.hyphen.]-0]", perl, "a.", none, "1,2"},
   {"[[=a=]]", perl, "ba", none, "1,2"},
   {"[[=a=]]", perl, "A", none, "0,1"}, // the "C" locale's primary keys ignore case
   {"[[a]", perl, "x[", none, "1,2"},
   {"[a[]", perl, "x[", none, "1,2"},
   {"[[:<:]]a", perl, "ba a", none, "3,4"},
   {"a[[:>:]]", perl, "ab a", none, "3,4"},
   {"[[:alpha:]]", rc::basic | rc::no_char_classes, "a]", none, "0,2"},
   {"[[:alpha:]]", rc::basic | rc::no_char_classes, "b]", none, "none"},
   {"[\\n]", perl, "a\n", none, "1,2"},
   {"[\\n]", rc::extended, "a\n", none, "none"},
   {"[\\n]", rc::extended, "an", none, "1,2"},
   {"[\\n]", rc::extended, "a\\", none, "1,2"},
   {"[\\d]", rc::extended, "a5", none, "1,2"},
   {"[\\d]", rc::basic, "a5", none, "1,2"},
   {"[\\b]", perl, "a\b", none, "1,2"},
   {"[\\]]", perl, "a]", none, "1,2"},
   {"[\\x{41}-\\x43]", perl, "aB", none, "1,2"},
   {"[a-c]", perl | rc::icase, "B", none, "0,1"},
   {"[[:lower:]]", perl | rc::icase, "B", none, "0,1"},
   {"[^[:upper:]]", perl | rc::icase, "B", none, "none"},
};

class EscapesEndToEnd : public ::testing::TestWithParam<match_case> {};

} // namespace

TEST_P(EscapesEndToEnd, NarrowAndWide)
{
   const match_case& c = GetParam();
   const std::string narrow = search<char>(c.pattern, c.syntax, c.text, c.flags);
   EXPECT_EQ(narrow, c.expected);
   // The wide run is held against the narrow result, not the expected column, so a wrong answer
   // common to both widths can be told from a difference between them.
   EXPECT_EQ(search<wchar_t>(widen<wchar_t>(c.pattern), c.syntax, widen<wchar_t>(c.text), c.flags), narrow);
}

// Each row becomes its own test, numbered by its position in the table, so a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, EscapesEndToEnd, ::testing::ValuesIn(match_cases));

// \x{7F} is the largest braced value of a narrow pattern; wide patterns
// go on.
TEST(HexEscapes, NarrowAndWideLimits)
{
   EXPECT_EQ(search<char>("\\x{7F}", perl, "\x7f"), "0,1");
   // The limit holds for the braced form only: the table's \xFF row matches the byte 0xFF in a
   // narrow pattern.
   EXPECT_THROW(morvik::regex("\\x{80}"), morvik::regex_error);
   EXPECT_EQ(search<wchar_t>(L"\\x{80}", perl, L"a\x80"), "1,2");
   EXPECT_EQ(search<wchar_t>(L"\\x{263A}", perl, L"a\x263A"), "1,2");
   // 0x263A at offset 1 lies above 0x2FF and is passed over; 0x1FF at offset 2 is inside the
   // range.
   EXPECT_EQ(search<wchar_t>(L"[\\x{100}-\\x{2FF}]", perl, L"a\x263A\x1FF"), "2,3");
   // 0xFFFF still fits where wchar_t has 16 bits, so this holds for either width.
   EXPECT_EQ(search<wchar_t>(L"\\x{FFFF}", perl, L"\xFFFF"), "0,1");
   EXPECT_EQ(search<wchar_t>(L"\\N{space}", perl, L"\x263A "), "1,2");
}

// References to groups above 31, which the 31-bit closed-group set cannot
// tell: accepted once the group has closed, refused before.
TEST(BackReferences, GroupsAboveThirtyOne)
{
   std::string groups;
   std::string text;
   // Builds (a)(b)...(z)(a)...(n), 40 groups of exactly three pattern characters each, and the 40
   // letters they match in turn.
   for (int i = 0; i < 40; ++i) {
      groups += "(" + std::string(1, static_cast<char>('a' + i % 26)) + ")";
      text += static_cast<char>('a' + i % 26);
   }
   const morvik::regex e(groups + "\\g{35}\\g{-1}\\k<40>", perl);
   morvik::smatch m;
   // Group 35 matched the letter at index 34, an i. Both \g{-1} and \k<40> name group 40, whose
   // letter is the n at index 39. The subject is thus 40 + 3 = 43 characters long.
   const std::string subject = text + text.substr(34, 1) + text.substr(39, 1) + text.substr(39, 1);
   ASSERT_TRUE(morvik::regex_search(subject, m, e));
   EXPECT_EQ(m.length(0), 43);

   EXPECT_THROW(morvik::regex(groups + "\\g{41}", perl), morvik::regex_error);
   EXPECT_THROW(morvik::regex(groups + "(x\\g{41})", perl), morvik::regex_error); // group 41 is still open
   // At three characters a group, the first 105 characters are groups 1 to 35, so the new group is
   // number 36 and refers to itself while open.
   EXPECT_THROW(morvik::regex(groups.substr(0, 35 * 3) + "(x\\g{36})", perl), morvik::regex_error);
   // Group 33's bit, taken modulo 32, would be group 1's.
   EXPECT_THROW(morvik::regex("(a)\\g{33}", perl), morvik::regex_error);
   // EXPECT_THROW checks only the type and reports a missing throw; this second compile reads the
   // error's contents.
   try {
      morvik::regex("(a)\\g{33}", perl);
   } catch (const morvik::regex_error& err) {
      EXPECT_EQ(err.code(), rc::error_backref);
      // Counting from 0, (a)\g{ fills offsets 0 to 5, so 6 is the first digit of the group number.
      EXPECT_EQ(err.position(), 6);
   }
}
