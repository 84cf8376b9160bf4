// Format strings over real match results: every dialect and sequence, the
// malformed forms that degrade to text, format strings cut off inside a
// sequence (read from exactly sized heap buffers, so a read past the end
// is an AddressSanitizer error), nesting far beyond any real format, and
// results whose ranges run backwards.
//
// The main table runs through three engines that must agree: narrow text
// over the C-runtime traits, narrow text over the locale traits, and wide
// text over the C-runtime traits.
#include <morvik/regex.hpp>

#include "widen.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace morvik::regex_constants;

typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > locale_regex;

// Formats [fmt, fmt + n) from a heap block of exactly n characters: no
// terminator follows, so any look past the end is caught.
template <class charT, class Results, class Regex>
std::basic_string<charT> format_exact(const Results& m, const std::basic_string<charT>& fmt, match_flag_type flags,
                                      const Regex& e)
{
   std::unique_ptr<charT[]> block(new charT[fmt.size() ? fmt.size() : 1]);
   std::copy(fmt.begin(), fmt.end(), block.get());
   std::basic_string<charT> out;
   morvik::re_detail::regex_format_imp(morvik::string_out_iterator<std::basic_string<charT> >(out), m, block.get(),
                                       block.get() + fmt.size(), flags, e.get_traits());
   return out;
}

// The match of `pattern` over "xay" through one engine; the patterns used
// give group 1 = a, group 2 unmatched, prefix x, suffix y.
template <class Regex, class charT>
struct xay_engine {
   typedef morvik::match_results<const charT*> results_type;

   std::basic_string<charT> text;
   Regex                    e;
   results_type             m;

   explicit xay_engine(const std::string& pattern)
      : text(morvik_test::widen<charT>("xay")), e(morvik_test::widen<charT>(pattern))
   {
      const bool found = morvik::regex_search(text.c_str(), text.c_str() + text.size(), m, e);
      EXPECT_TRUE(found) << pattern;
   }

   std::string run(const std::string& fmt, match_flag_type flags) const
   {
      const std::basic_string<charT> f = morvik_test::widen<charT>(fmt);
      std::basic_string<charT> through_results = m.format(f.c_str(), flags, e);
      std::basic_string<charT> exact = format_exact<charT>(m, f, flags, e);
      EXPECT_EQ(through_results, exact) << "NUL-terminated and exact ranges disagree on " << fmt;
      return std::string(exact.begin(), exact.end());
   }
};

struct format_case {
   const char*     fmt;
   match_flag_type flags;
   const char*     expected;
};

// Against a match of a pattern like (a)|(b) over xay.
const format_case k_format_table[] = {
   // whole match, prefix, suffix, dollars
   {"$&", format_default, "a"},
   {"$0", format_default, "a"},
   {"$`", format_default, "x"},
   {"$'", format_default, "y"},
   {"$$", format_default, "$"},
   {"a$", format_default, "a$"},
   {"$x", format_default, "$x"},
   // numbers have no digit limit; a group beyond the last writes nothing
   {"$10", format_default, ""},
   {"${1}0", format_default, "a0"},
   {"$1$2!", format_default, "a!"},
   {"$2147483647", format_default, ""},
   {"${2147483647}", format_default, ""},
   {"$2147483648", format_default, "$2147483648"},
   {"${1", format_default, "${1"},
   {"${x}", format_default, "${x}"},
   // the highest group, whether or not it matched
   {"$+", format_default, ""},
   {"[$+{]", format_default, "[{]"},
   // verbs: no word-boundary test, the brace form needs its }
   {"${^MATCH}", format_default, "a"},
   {"${MATCH}", format_default, "a"},
   {"$MATCH", format_default, "a"},
   {"$MATCHED", format_default, "aED"},
   {"${MATCHED}", format_default, "${MATCHED}"},
   {"$PREMATCH|$POSTMATCH", format_default, "x|y"},
   {"${PREMATCH}${^POSTMATCH}", format_default, "xy"},
   {"[$LAST_PAREN_MATCH]", format_default, "[]"},
   {"$LAST_SUBMATCH_RESULT", format_default, "a"},
   {"$^N", format_default, "a"},
   {"${^N}", format_default, "${^N}"},
   // escapes
   {"\\a\\f\\n\\r\\t\\v\\e", format_default, "\a\f\n\r\t\v\x1b"},
   {"\\x41\\x{41}", format_default, "AA"},
   {"\\x414", format_default, "A4"},
   {"\\xZ", format_default, "xZ"},
   {"\\x{}", format_default, "x{}"},
   {"\\x{41", format_default, "x{41"},
   {"\\x{4G}", format_default, "x{4G}"},
   {"\\cA\\ca", format_default, "\x01\x01"},
   {"\\0101", format_default, "A"},
   {"\\01012", format_default, "A2"},
   {"\\1\\2|", format_default, "a|"},
   {"\\\\\\$\\q", format_default, "\\$q"},
   {"\\", format_default, "\\"},
   // case conversion
   {"\\u$1", format_default, "A"},
   {"\\U$1x\\E!", format_default, "AX!"},
   {"\\Uab\\lCDe", format_default, "ABcDE"},
   {"\\LAB\\uxY", format_default, "abXy"},
   // sed
   {"&", format_sed, "a"},
   {"&", format_default, "&"},
   {"\\0", format_sed, "a"},
   {"\\1", format_sed, "a"},
   {"$1", format_sed, "$1"},
   {"\\u&", format_sed, "ua"},
   // extended: scopes and conditionals
   {"(?1Y:N)", format_all, "Y"},
   {"(?2Y:N)", format_all, "N"},
   {"?2Y", format_all, ""},
   {"?1Y", format_all, "Y"},
   {"?{1}Y:N", format_all, "Y"},
   {"?{2}Y:N", format_all, "N"},
   {"?{x}Y", format_all, "?{x}Y"},
   {"?x", format_all, "?x"},
   {"(?1(?2a:b):c)", format_all, "b"},
   {"(?2Y:N:M)", format_all, "N:M"},
   {"(?1Y:N:M)", format_all, "Y"},
   {"(a:b)", format_all, "a:b"},
   {"(&)", format_all | format_sed, "a"},
   {"(?1Y:N)", format_default, "(?1Y:N)"},
   {"?{2147483647}Y:N", format_all, "N"},
   // literal
   {"$1\\n(?1a)", format_literal, "$1\\n(?1a)"},
   // a case escape in a branch not taken changes nothing
   {"(?2\\Uyes:no)", format_all, "no"},
   {"(?2\\lYES:no)", format_all, "no"},
   {"(?1yes:\\Uno)x", format_all, "yesx"},
   {"(?2\\Eyes:no)\\Ux(?2\\Lyes:no)", format_all, "noXNO"},
   // a ) with no scope open is text
   {":-)", format_all, ":-)"},
   {"a)b)c", format_all, "a)b)c"},
   {"(a))b", format_all, "a)b"},
   {"?1a)b:c", format_all, "a)b:c"},
};

template <class Engine>
void run_table(const Engine& engine, const char* name)
{
   for (const format_case& c : k_format_table)
      EXPECT_EQ(engine.run(c.fmt, c.flags), std::string(c.expected)) << name << ": " << c.fmt << " flags " << c.flags;
}

TEST(FormatStrings, TableThroughEveryEngine)
{
   run_table(xay_engine<morvik::regex, char>("(a)|(b)"), "C-runtime traits");
   run_table(xay_engine<locale_regex, char>("(a)|(b)"), "locale traits");
   run_table(xay_engine<morvik::wregex, wchar_t>("(a)|(b)"), "wide text");
}

// An optional group that does not take part: the same answers.
TEST(FormatStrings, TableWithAnOptionalGroup)
{
   run_table(xay_engine<morvik::regex, char>("(a)(b)?"), "C-runtime traits");
   run_table(xay_engine<locale_regex, char>("(a)(b)?"), "locale traits");
   run_table(xay_engine<morvik::wregex, wchar_t>("(a)(b)?"), "wide text");
}

TEST(FormatStrings, NamedGroups)
{
   xay_engine<morvik::regex, char> engine("(?<one>a)|(?<two>b)");
   EXPECT_EQ(engine.run("[$+{one}][$+{two}][$+{none}]", format_default), "[a][][]");
   EXPECT_EQ(engine.run("(?{one}Y:N)|(?{two}Y:N)|?{none}Y", format_all), "Y|N|?{none}Y");
}

// Every sequence that can be cut short, cut at every place.  The formats
// come from exactly sized blocks; each must give its text and read nothing
// beyond its end.
TEST(FormatStrings, CutOffFormatsStayInsideTheirRange)
{
   const format_case cut[] = {
      {"$", format_default, "$"},
      {"$+", format_default, ""},
      {"$+{", format_default, "{"},
      {"$+{ab", format_default, "{ab"},
      {"${", format_default, "${"},
      {"${1", format_default, "${1"},
      {"${^", format_default, "${^"},
      {"${^MATC", format_default, "${^MATC"},
      {"${MATCH", format_default, "${MATCH"},
      {"$MATC", format_default, "$MATC"},
      {"$POSTMATC", format_default, "$POSTMATC"},
      {"$LAST_SUBMATCH_RESUL", format_default, "$LAST_SUBMATCH_RESUL"},
      {"$^", format_default, "$^"},
      {"\\", format_default, "\\"},
      {"\\x", format_default, "x"},
      {"\\x{", format_default, "x{"},
      {"\\x{4", format_default, "x{4"},
      {"\\x4", format_default, "\x04"},
      {"\\c", format_default, "c"},
      {"\\01", format_default, "\x01"},
      {"\\010", format_default, "\x08"},
      {"?", format_all, "?"},
      {"?{", format_all, "?{"},
      {"?{1", format_all, "?{1"},
      {"?{na", format_all, "?{na"},
      {"?1", format_all, ""},
      {"?1a:", format_all, "a"},
      {"?2a:", format_all, ""},
      {"(?1a:b", format_all, "a"},
      {"(", format_all, ""},
      {"((", format_all, ""},
      {"(?", format_all, "?"},
   };
   xay_engine<morvik::regex, char> c_engine("(a)|(b)");
   xay_engine<locale_regex, char> locale_engine("(a)|(b)");
   xay_engine<morvik::wregex, wchar_t> wide_engine("(a)|(b)");
   for (const format_case& c : cut) {
      const std::string expected(c.expected, std::strlen(c.expected));
      EXPECT_EQ(c_engine.run(c.fmt, c.flags), expected) << c.fmt;
      EXPECT_EQ(locale_engine.run(c.fmt, c.flags), expected) << c.fmt;
      EXPECT_EQ(wide_engine.run(c.fmt, c.flags), expected) << c.fmt;
   }
   // \0 alone is the character 0.
   EXPECT_EQ(c_engine.run("\\0", format_default), std::string(1, '\0'));
   EXPECT_EQ(locale_engine.run("\\0", format_default), std::string(1, '\0'));
   // Every prefix of a long mixed format, too.
   const std::string all = "$+{n}${^MATCH}\\x{41}\\x41\\0101\\cA?{1}a:b(?1x:y)\\U$1\\E";
   for (std::size_t n = 0; n <= all.size(); ++n) {
      const match_flag_type dialects[] = {format_default, format_all, format_sed, format_all | format_sed};
      for (match_flag_type f : dialects) {
         const std::string cut_fmt = all.substr(0, n);
         EXPECT_EQ(c_engine.run(cut_fmt, f), locale_engine.run(cut_fmt, f)) << cut_fmt;
         EXPECT_EQ(c_engine.run(cut_fmt, f), wide_engine.run(cut_fmt, f)) << cut_fmt;
      }
   }
}

// Scopes and conditionals recurse; far past any real format they turn into
// text instead of exhausting the machine stack.
TEST(FormatStrings, DeepNestingIsBounded)
{
   const std::size_t depth = 100000;
   const std::size_t limit = static_cast<std::size_t>(morvik::re_detail::max_format_nesting);
   xay_engine<morvik::regex, char> engine("(a)|(b)");

   const std::string scopes = std::string(depth, '(') + "$1" + std::string(depth, ')');
   EXPECT_EQ(engine.run(scopes, format_all), std::string(depth - limit, '(') + "a" + std::string(depth - limit, ')'));

   std::string conditionals;
   for (std::size_t i = 0; i < depth; ++i)
      conditionals += "?1";
   conditionals += "x";
   std::string expected;
   for (std::size_t i = limit; i < depth; ++i)
      expected += "?1";
   expected += "x";
   EXPECT_EQ(engine.run(conditionals, format_all), expected);

   // At the limit itself everything is still a scope.
   const std::string at_limit = std::string(limit, '(') + "$1" + std::string(limit, ')');
   EXPECT_EQ(engine.run(at_limit, format_all), "a");
}

TEST(FormatStrings, LiteralFormatsNeedNoFormatter)
{
   xay_engine<morvik::regex, char> engine("(a)|(b)");
   EXPECT_EQ(engine.run("", format_default), "");
   EXPECT_EQ(engine.run("", format_literal), "");
   EXPECT_EQ(engine.run("(?1$&\\", format_literal | format_all), "(?1$&\\");
}

TEST(FormatStrings, SingularResultsAreRefused)
{
   morvik::cmatch m;
   morvik::regex e("a");
   std::string out;
   try {
      m.format(morvik::string_out_iterator<std::string>(out), "$&", format_default, e);
      ADD_FAILURE() << "no exception";
   } catch (const std::logic_error& x) {
      EXPECT_STREQ(x.what(), "Attempt to access an uninitialzed morvik::match_results<> class.");
   }
}

TEST(FormatStrings, StringOutIteratorAppends)
{
   std::string s = "ab";
   morvik::string_out_iterator<std::string> out(s);
   *out = 'c';
   ++out;
   *out++ = 'd';
   EXPECT_EQ(s, "abcd");
}

// The case escapes use the traits' own mappings: the locale traits follow
// their locale, the C-runtime traits the C runtime's.
TEST(FormatStrings, CaseConversionThroughEachTraits)
{
   const char text[] = "hello World";
   morvik::regex c_e("hello World");
   locale_regex l_e("hello World");
   morvik::cmatch m;
   ASSERT_TRUE(morvik::regex_search(text, m, c_e));
   EXPECT_EQ(m.format("\\U$&\\E|\\L$&|\\u$&", format_default, c_e), "HELLO WORLD|hello world|Hello world");
   ASSERT_TRUE(morvik::regex_search(text, m, l_e));
   EXPECT_EQ(m.format("\\U$&\\E|\\u$&|\\L\\u$&", format_default, l_e), "HELLO WORLD|Hello World|Hello world");
}

// A whole match can end before it starts (\K inside a look-ahead).  The
// results are recorded here as the matcher records such a match: the range
// reads as empty everywhere, and nothing walks from its start to its end.
TEST(FormatStrings, ReversedRangesReadAsEmpty)
{
   const char text[] = "abcd";
   morvik::cmatch m;
   m.set_size(2, text, text + 4);
   m.set_base(text);
   m.set_first(text + 3);          // \K moved the start to 3...
   m.set_first(text + 1, 1);
   m.set_second(text + 2, 1);
   m.set_second(text + 2);         // ...past the end of the match at 2
   ASSERT_TRUE(m[0].matched);
   EXPECT_EQ(m[0].length(), 0);
   EXPECT_EQ(m[0].str(), "");
   EXPECT_EQ(m.length(0), 0);
   EXPECT_EQ(m.str(0), "");
   EXPECT_EQ(m[1].str(), "b");
   morvik::regex e("x");
   EXPECT_EQ(m.format("[$&][\\U$0\\E][$MATCH][$1]", format_default, e), "[][][][b]");
   EXPECT_EQ(m.format("[&][\\0]", format_sed, e), "[][]");
   EXPECT_EQ(m.format("$`|$'", format_default, e), "abc|cd");
}

// Indexes at the ends of the int range are no error and no overflow.
TEST(FormatStrings, ExtremeGroupIndexes)
{
   const char text[] = "ab";
   morvik::regex e("(a)");
   morvik::cmatch m;
   ASSERT_TRUE(morvik::regex_search(text, m, e));
   for (int k : {INT_MAX, INT_MAX - 1, INT_MAX - 2, INT_MIN, INT_MIN + 2, -3}) {
      EXPECT_FALSE(m[k].matched) << k;
      EXPECT_EQ(m.length(k), 0) << k;
      EXPECT_EQ(m.str(k), "") << k;
   }
   EXPECT_EQ(m.str(-1), "");
   EXPECT_EQ(m.str(-2), "") << "the suffix reads as empty by number";
   EXPECT_EQ(m.length(-2), 0);
   EXPECT_EQ(m[-2].str(), "b");
}

} // namespace
