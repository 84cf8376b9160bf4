// Repeat operators as the parser reads them: which atom a repeat wraps,
// the bounds, the lazy and possessive suffixes in every dialect, the
// kinds the builder then gives single-node repeats, and every repeat
// error with its code, position and message.
#include <morvik/regex.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/cpp_regex_traits.hpp>
#include <morvik/regex/v4/regex_traits.hpp>

#include "ascii_traits.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace morvik;
using namespace morvik::re_detail;

namespace {

// The main instantiation for the layout rows and the one whose programs `describe` spells out. Its
// traits saturate an oversized number instead of failing, so rows that need an overflow error have
// to leave it out.
typedef basic_regex<char, ascii_traits<char> >                    narrow_regex;
typedef basic_regex<char, regex_traits<char, cpp_regex_traits<char> > > locale_regex;

// The characters sit directly behind the `re_literal` header, so `lit + 1` is the address of the
// first one. `length` bounds the copy, not a terminator.
std::string text_of(const re_literal* lit)
{
   const char* p = reinterpret_cast<const char*>(lit + 1);
   return std::string(p, p + lit->length);
}

// Both bounds are always written out, so `a{2}` reads `{2,2}`. An unbounded maximum leaves the
// place after the comma empty, and a lazy repeat gets a trailing `?`: `a+?` gives `{1,}?`.
std::string bounds_of(const re_repeat* r)
{
   std::string s = "{" + std::to_string(r->min) + ",";
   if (r->max != repeat_unbounded)
      s += std::to_string(r->max);
   s += "}";
   if (!r->greedy)
      s += "?";
   return s;
}

// One word per node in `next` order; repeats show their kind and bounds,
// groups their index, literals their text.
std::string describe(const re_syntax_base* s)
{
   std::string out;
   // Only `next` is followed, never `alt`, so both branches of an alternation show up in a row.
   // For `(a|b)*c` the words between the marks are `ALT 'a' JMP 'b'`, where the jump is the one
   // that leaves the first branch.
   for (; s; s = s->next.p) {
      if (!out.empty())
         out += ' ';
      switch (s->type) {
      case syntax_element_startmark:
         out += "SM" + std::to_string(static_cast<const re_brace*>(s)->index);
         break;
      case syntax_element_endmark:
         out += "EM" + std::to_string(static_cast<const re_brace*>(s)->index);
         break;
      case syntax_element_literal:
         out += "'" + text_of(static_cast<const re_literal*>(s)) + "'";
         break;
      case syntax_element_wild:
         out += "DOT";
         break;
      case syntax_element_jump:
         out += "JMP";
         break;
      case syntax_element_alt:
         out += "ALT";
         break;
      case syntax_element_match:
         out += "MATCH";
         break;
      case syntax_element_start_line:
         out += "BOL";
         break;
      case syntax_element_rep:
         out += "rep" + bounds_of(static_cast<const re_repeat*>(s));
         break;
      case syntax_element_dot_rep:
         out += "dot_rep" + bounds_of(static_cast<const re_repeat*>(s));
         break;
      case syntax_element_char_rep:
         out += "char_rep" + bounds_of(static_cast<const re_repeat*>(s));
         break;
      case syntax_element_short_set_rep:
         out += "set_rep" + bounds_of(static_cast<const re_repeat*>(s));
         break;
      case syntax_element_long_set_rep:
         out += "long_set_rep" + bounds_of(static_cast<const re_repeat*>(s));
         break;
      default:
         // Node types without a word of their own print as their number. The set nodes end up
         // here, which is why the tests below expect `#15` and `#14`.
         out += "#" + std::to_string(static_cast<int>(s->type));
         break;
      }
   }
   return out;
}

// These five kinds are the ones this file casts to `re_repeat`. A new repeat kind has to be added
// both here and in `describe`, or its links go unchecked and it prints as a bare number.
bool is_repeat_kind(syntax_element_type t)
{
   return t == syntax_element_rep || t == syntax_element_dot_rep || t == syntax_element_char_rep ||
          t == syntax_element_short_set_rep || t == syntax_element_long_set_rep;
}

// Every repeat's body ends in a jump back to it, and the repeat exits to
// the node after that jump; every independent wrapper's jump designates
// its end mark.
void expect_links_sound(const re_syntax_base* first, const std::string& pattern)
{
   // The walk visits nested repeats too, because the body of a repeat lies on the same `next`
   // chain. Each repeat then starts its own search for the jump that belongs to it.
   for (const re_syntax_base* s = first; s; s = s->next.p) {
      if (is_repeat_kind(s->type)) {
         const re_repeat* rep = static_cast<const re_repeat*>(s);
         const re_syntax_base* j = rep->next.p;
         // The first jump found need not be the right one. In `(a|b)*` the jump that ends the
         // first branch comes earlier, and an inner repeat has a loop-back jump of its own, so
         // only a jump whose `alt` is this very repeat ends the search.
         while (j && !(j->type == syntax_element_jump && static_cast<const re_jump*>(j)->alt.p == rep))
            j = j->next.p;
         // A fatal assertion returns from this helper only, so the calling test carries on. It has
         // to come before the next check, which reads through `j`.
         ASSERT_NE(j, nullptr) << pattern << ": no jump back to the repeat";
         EXPECT_EQ(j->next.p, rep->alt.p) << pattern << ": the repeat does not exit after its jump";
      } else if (s->type == syntax_element_startmark && static_cast<const re_brace*>(s)->index == -3) {
         // Index -3 marks the independent group that a possessive suffix creates. The node right
         // behind its start mark is taken to be the jump: `a*+` gives `SM-3 JMP char_rep{0,} 'a'
         // JMP EM-3`, and the first `JMP` must lead to `EM-3`.
         const re_syntax_base* end = static_cast<const re_jump*>(s->next.p)->alt.p;
         ASSERT_EQ(end->type, syntax_element_endmark) << pattern;
         EXPECT_EQ(static_cast<const re_brace*>(end)->index, -3) << pattern;
      }
   }
}

// `program` is the exact text `describe` must return. An empty string means that the pattern must
// be refused, and such a row needs `no_except` in its flags.
struct layout_case {
   const char*   pattern;
   std::uint32_t flags;
   const char*   program;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name the parameter in
// its output, so a failing row shows its pattern, quoted and escaped, instead of the raw bytes of
// the struct.
void PrintTo(const layout_case& c, std::ostream* os)
{
   *os << ::testing::PrintToString(std::string(c.pattern));
}

// A repeat node stands in front of what it repeats, so `abc*` becomes `'ab'`, then the repeat,
// then the split-off `'c'` and the jump back. The perl rows begin with `SM0`, while the basic,
// grep, sed and emacs rows have no such mark. In `a*+{2}` the suffix first wraps `a*` in the -3
// group, and the `rep{2,2}` then goes in front of that whole group.
const layout_case layout_cases[] = {
   // Only the last character of a literal run is repeated.
   {"abc*", regex_constants::perl, "SM0 'ab' char_rep{0,} 'c' JMP MATCH"},
   {"ab+c", regex_constants::perl, "SM0 'a' char_rep{1,} 'b' JMP 'c' MATCH"},
   {"a?", regex_constants::perl, "SM0 char_rep{0,1} 'a' JMP MATCH"},
   {"(abc)*", regex_constants::perl, "SM0 rep{0,} SM1 'abc' EM1 JMP MATCH"},
   {"x(ab)*", regex_constants::perl, "SM0 'x' rep{0,} SM1 'ab' EM1 JMP MATCH"},
   {".*", regex_constants::perl, "SM0 dot_rep{0,} DOT JMP MATCH"},
   {"(a|b)*c", regex_constants::perl, "SM0 rep{0,} SM1 ALT 'a' JMP 'b' EM1 JMP 'c' MATCH"},
   // Bounds.
   {"a{2,3}", regex_constants::perl, "SM0 char_rep{2,3} 'a' JMP MATCH"},
   {"a{ 2 , 3 }", regex_constants::perl, "SM0 char_rep{2,3} 'a' JMP MATCH"},
   {"a{2,}", regex_constants::perl, "SM0 char_rep{2,} 'a' JMP MATCH"},
   {"a{2}", regex_constants::perl, "SM0 char_rep{2,2} 'a' JMP MATCH"},
   {"a{0}", regex_constants::perl, "SM0 char_rep{0,0} 'a' JMP MATCH"},
   {"a{0,0}", regex_constants::perl, "SM0 char_rep{0,0} 'a' JMP MATCH"},
   {"a{2147483647}", regex_constants::perl, "SM0 char_rep{2147483647,2147483647} 'a' JMP MATCH"},
   // Lazy and possessive suffixes, and both: lazy inside the wrapper.
   {"a*?", regex_constants::perl, "SM0 char_rep{0,}? 'a' JMP MATCH"},
   {"a+?b", regex_constants::perl, "SM0 char_rep{1,}? 'a' JMP 'b' MATCH"},
   {"a{2,3}?", regex_constants::perl, "SM0 char_rep{2,3}? 'a' JMP MATCH"},
   {"a*+", regex_constants::perl, "SM0 SM-3 JMP char_rep{0,} 'a' JMP EM-3 MATCH"},
   {"xa?+y", regex_constants::perl, "SM0 'x' SM-3 JMP char_rep{0,1} 'a' JMP EM-3 'y' MATCH"},
   {"a*?+", regex_constants::perl, "SM0 SM-3 JMP char_rep{0,}? 'a' JMP EM-3 MATCH"},
   {"(ab)++", regex_constants::perl, "SM0 SM-3 JMP rep{1,} SM1 'ab' EM1 JMP EM-3 MATCH"},
   // A brace repeat after a possessive one repeats the whole wrapper.
   {"a*+{2}", regex_constants::perl, "SM0 rep{2,2} SM-3 JMP char_rep{0,} 'a' JMP EM-3 JMP MATCH"},
   {"(a)|b*+{2}", regex_constants::perl,
    "SM0 ALT SM1 'a' EM1 JMP rep{2,2} SM-3 JMP char_rep{0,} 'b' JMP EM-3 JMP MATCH"},
   // Other dialects.
   {"a*?", regex_constants::extended | regex_constants::no_except, ""},
   {"ab*", regex_constants::basic, "'a' char_rep{0,} 'b' JMP MATCH"},
   {"a+", regex_constants::basic, "'a+' MATCH"},
   {"*a", regex_constants::basic, "'*a' MATCH"},
   {"^*a", regex_constants::basic, "BOL '*a' MATCH"},
   {"a\\{2,3\\}", regex_constants::basic, "char_rep{2,3} 'a' JMP MATCH"},
   {"a\\{2\\}", regex_constants::grep, "char_rep{2,2} 'a' JMP MATCH"},
   {"a\\{2\\}", regex_constants::basic | regex_constants::no_intervals, "'a{2}' MATCH"},
   {"a\\+b\\?", regex_constants::basic | regex_constants::bk_plus_qm,
    "char_rep{1,} 'a' JMP char_rep{0,1} 'b' JMP MATCH"},
   {"\\(ab\\)*", regex_constants::sed, "rep{0,} SM1 'ab' EM1 JMP MATCH"},
   {"a+?b??", regex_constants::emacs, "char_rep{1,}? 'a' JMP char_rep{0,1}? 'b' JMP MATCH"},
   {"a*?", regex_constants::basic, "char_rep{0,} 'a' JMP '?' MATCH"},
};

// Carries the parameter type for `TEST_P`. The macros below refer to it by name.
class RepeatLayout : public ::testing::TestWithParam<layout_case> {};

} // namespace

TEST_P(RepeatLayout, NodesAndBounds)
{
   const layout_case& c = GetParam();
   // Nothing here catches an exception, so a row that is meant to fail must report through
   // `status()`, which is what `no_except` in its flags is for.
   const narrow_regex n(c.pattern, c.flags);
   if (*c.program == '\0') {
      EXPECT_NE(n.status(), 0) << c.pattern << " should not compile";
      // There is no program to walk after a failed compile, so the row ends before
      // `get_first_state()` is called.
      return;
   }
   // Fatal on purpose: the checks below walk the compiled nodes.
   ASSERT_EQ(n.status(), 0) << c.pattern;
   EXPECT_EQ(describe(n.get_first_state()), c.program) << c.pattern;
   // The text from `describe` shows the order of the nodes but not where the jumps lead, so the
   // links need this separate check.
   expect_links_sound(n.get_first_state(), c.pattern);
   // Wide programs have the same shape, through the C-runtime traits too.
   const std::wstring w = morvik_test::widen(c.pattern);
   // The same flags go to the wide expression, so any difference in shape comes from the character
   // type or the traits.
   const morvik::wregex cw(w.c_str(), w.c_str() + w.size(), c.flags);
   std::vector<int> expected, wide;
   for (const re_syntax_base* s = n.get_first_state(); s; s = s->next.p)
      expected.push_back(static_cast<int>(s->type));
   for (const re_syntax_base* s = cw.get_first_state(); s; s = s->next.p)
      wide.push_back(static_cast<int>(s->type));
   // Only the node types are compared, not text or bounds. This works because no layout row
   // contains a set: narrow and wide programs use different node types for sets, so such a row
   // would fail here and belongs in the separate set tests.
   EXPECT_EQ(wide, expected) << c.pattern;
}

// The prefix makes the suite `Dialects/RepeatLayout`, with one test for each row. The plain
// `TEST(RepeatLayout, ...)` cases therefore form a suite of their own and do not clash with the
// fixture of the same name.
INSTANTIATE_TEST_SUITE_P(Dialects, RepeatLayout, ::testing::ValuesIn(layout_cases));

// The split-off character is the translated one: under icase the run and
// the repeated character both hold lower case.
TEST(RepeatLayout, SplitLiteralKeepsItsTranslation)
{
   // `icase` on its own still selects the perl syntax, as the `SM0` in the result shows, so the
   // program must equal that of the `abc*` row.
   const narrow_regex e("ABC*", regex_constants::icase);
   EXPECT_EQ(describe(e.get_first_state()), "SM0 'ab' char_rep{0,} 'c' JMP MATCH");
}

// A repeat of one set gets a set kind: a map set for narrow text, a long
// set of single characters for wide text.
TEST(RepeatLayout, SetRepeatsGetTheirFastKinds)
{
   // The emacs syntax accepts `\w` and the lazy suffix but adds no `SM0`, so the repeat is the
   // very first node of the program.
   const morvik::regex narrow("\\w*x", regex_constants::emacs);
   EXPECT_EQ(describe(narrow.get_first_state()), "set_rep{0,} #15 JMP 'x' MATCH");
   const morvik::wregex wide(L"\\W+?x", regex_constants::emacs);
   EXPECT_EQ(describe(wide.get_first_state()), "long_set_rep{1,}? #14 JMP 'x' MATCH");
}

TEST(RepeatLayout, LongPatternsOfRepeatsKeepEveryLinkSound)
{
   // Storage grows many times while repeats are inserted behind atoms.
   std::string p;
   // The four shapes take turns, 75 of each: a possessive group, a lazy bounded repeat that splits
   // a literal, a repeated alternation, and a brace repeat around a possessive one. Together they
   // put repeats and wrappers in front of atoms of every size used above.
   for (int i = 0; i < 300; ++i)
      p += (i % 4 == 0) ? "(ab)*+" : (i % 4 == 1) ? "xy{2,5}?" : (i % 4 == 2) ? "(c|d){1,2}" : "e*+{3}";
   const narrow_regex e(p);
   ASSERT_EQ(e.status(), 0);
   expect_links_sound(e.get_first_state(), "long pattern");
}

// ------------------------------------------------------------ errors

namespace {

// `position` is an offset into `pattern`. `message` is compared as a prefix, because `what()` goes
// on to quote the pattern around the error. Rows that leave out the last field get `false`.
struct error_case {
   std::string    pattern;
   std::uint32_t  flags;
   int            code;
   std::ptrdiff_t position;
   std::string    message;              // up to the context
   bool           needs_strict_toi = false; // the test traits saturate instead of failing
};

// These strings must stay above `error_cases`. Objects in one source file are initialized in the
// order of their definitions, and the table copies the strings while it is being built.
const std::string bad_repeat = "Invalid preceding regular expression prior to repetition operator.";
const std::string bad_brace = "Invalid content of repeat range.";
const std::string missing_brace = "Missing } in quantified repetition.";

// Positions follow what the parser has read. In `a**` the second operator is already consumed,
// giving 3, and in `a{2}{3}` the whole brace is, giving 7. After a possessive repeat, `a*+*` stops
// at the offending character, also 3. A bad bound is reported where its number starts: `a{3, 2 }`
// gives 5, past the space. A missing brace is reported where it was expected, so `a{2x}` gives 3.
const error_case error_cases[] = {
   // A repeat after a repeat (its last node is the loop-back jump).
   {"a**", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a+*", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a{2}{3}", regex_constants::perl, regex_constants::error_badrepeat, 7, bad_repeat},
   {"a*{2}", regex_constants::perl, regex_constants::error_badrepeat, 5, bad_repeat},
   // Another operator right after a possessive repeat: at that character.
   {"a*+*", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a*++", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a?+?", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   // Nothing repeatable before the operator.
   {"(*a)", regex_constants::perl, regex_constants::error_badrepeat, 2, bad_repeat},
   {"(|*a)", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"^*", regex_constants::perl, regex_constants::error_badrepeat, 2, bad_repeat},
   {"a|*", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"{2}", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a$?", regex_constants::perl, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a*?", regex_constants::extended, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a++", regex_constants::awk, regex_constants::error_badrepeat, 3, bad_repeat},
   {"a*+", regex_constants::emacs, regex_constants::error_badrepeat, 3, bad_repeat},
   // An option switch matches nothing.  Repeated, it could be skipped (a
   // lazy or zero repeat) while what follows was compiled in its case mode,
   // so (?i)??A would not match A.
   {"(?i)*a", regex_constants::perl, regex_constants::error_badrepeat, 5, bad_repeat},
   {"(?i)??A", regex_constants::perl, regex_constants::error_badrepeat, 6, bad_repeat},
   {"(?i){0}A", regex_constants::perl, regex_constants::error_badrepeat, 7, bad_repeat},
   {"a(?-i)+", regex_constants::perl | regex_constants::icase, regex_constants::error_badrepeat, 7, bad_repeat},
   {"(?s)*", regex_constants::perl, regex_constants::error_badrepeat, 5, bad_repeat},
   {"(?i:*a)", regex_constants::perl, regex_constants::error_badrepeat, 5, bad_repeat},
   {"x(?i)|*A", regex_constants::perl, regex_constants::error_badrepeat, 7, bad_repeat},
   {"\\{2\\}", regex_constants::basic, regex_constants::error_badrepeat, 5, "Nothing to repeat."},
   {"\\+a", regex_constants::basic | regex_constants::bk_plus_qm, regex_constants::error_badrepeat, 2,
    "Nothing to repeat."},
   {"\\?", regex_constants::basic | regex_constants::bk_plus_qm, regex_constants::error_badrepeat, 2,
    "Nothing to repeat."},
   // Brace contents.
   {"a{,3}", regex_constants::perl, regex_constants::error_badbrace, 2, bad_brace},
   {"a{x}", regex_constants::perl, regex_constants::error_badbrace, 2, bad_brace},
   {"a{3,2}", regex_constants::perl, regex_constants::error_badbrace, 4, bad_brace},
   {"a{3, 2 }", regex_constants::perl, regex_constants::error_badbrace, 5, bad_brace},
   {"a\\{3,2\\}", regex_constants::basic, regex_constants::error_badbrace, 5, bad_brace},
   {"a{99999999999}", regex_constants::perl, regex_constants::error_badbrace, 2, bad_brace, true},
   {"a{0,99999999999}", regex_constants::perl, regex_constants::error_badbrace, 4, bad_brace, true},
   {"a\\{1,99999999999\\}", regex_constants::basic, regex_constants::error_badbrace, 5, bad_brace, true},
   {"a{", regex_constants::perl, regex_constants::error_brace, 2, missing_brace},
   {"a{ ", regex_constants::perl, regex_constants::error_brace, 3, missing_brace},
   {"a{2", regex_constants::perl, regex_constants::error_brace, 3, missing_brace},
   {"a{2,", regex_constants::perl, regex_constants::error_brace, 4, missing_brace},
   {"a{2, ", regex_constants::perl, regex_constants::error_brace, 5, missing_brace},
   {"a{2,3", regex_constants::perl, regex_constants::error_brace, 5, missing_brace},
   {"a{2x}", regex_constants::perl, regex_constants::error_brace, 3, missing_brace},
   {"a{2,x}", regex_constants::perl, regex_constants::error_brace, 4, missing_brace},
   {"a\\{2}", regex_constants::basic, regex_constants::error_brace, 4, missing_brace},
   {"a\\{2\\", regex_constants::basic, regex_constants::error_brace, 5, missing_brace},
   {"a\\{2\\x", regex_constants::basic, regex_constants::error_brace, 5, missing_brace},
};

void PrintTo(const error_case& c, std::ostream* os)
{
   *os << ::testing::PrintToString(c.pattern);
}

class RepeatErrors : public ::testing::TestWithParam<error_case> {};

// Compiles the pattern twice, once for each way of reporting an error: by exception, with code,
// position and message, and then with `no_except`, where only the status is checked.
template <class Regex>
void expect_error(const error_case& c, const char* traits_name)
{
   try {
      Regex e(c.pattern, c.flags);
      // A non-fatal failure, so the `no_except` half still runs and shows whether both ways accept
      // the pattern.
      ADD_FAILURE() << c.pattern << " compiled through " << traits_name;
   } catch (const regex_error& ex) {
      EXPECT_EQ(ex.code(), c.code) << c.pattern << " through " << traits_name;
      EXPECT_EQ(ex.position(), c.position) << c.pattern << " through " << traits_name;
      // Cutting `what()` to the length of the expected message drops the quoted context, which
      // differs from row to row.
      EXPECT_EQ(std::string(ex.what()).substr(0, c.message.size()), c.message)
         << c.pattern << " through " << traits_name;
   }
   // This stands outside the `try` block because the constructor must not throw with `no_except`
   // set.
   Regex quiet(c.pattern, c.flags | regex_constants::no_except);
   EXPECT_EQ(quiet.status(), static_cast<unsigned>(c.code)) << c.pattern << " through " << traits_name;
}

} // namespace

TEST_P(RepeatErrors, CodePositionAndMessage)
{
   const error_case& c = GetParam();
   // Three rows hold a number too large for an `int`. The test traits saturate it, so the expected
   // error would not arise there. The two instantiations below run every row.
   if (!c.needs_strict_toi)
      expect_error<narrow_regex>(c, "the test traits");
   expect_error<morvik::regex>(c, "the C-runtime traits");
   expect_error<locale_regex>(c, "the locale traits");
}

INSTANTIATE_TEST_SUITE_P(Dialects, RepeatErrors, ::testing::ValuesIn(error_cases));

TEST(RepeatErrors, MessageQuotesTheContext)
{
   try {
      morvik::regex e("a{2x}");
      ADD_FAILURE() << "compiled";
   } catch (const regex_error& ex) {
      // The table checks only the start of a message, so this covers the rest, letter by letter.
      // The error position is 3, hence the marker falls between `a{2` and `x}`.
      EXPECT_STREQ(ex.what(), "Missing } in quantified repetition.  The error occured while parsing the regular "
                              "expression: 'a{2>>>HERE>>>x}'.");
   }
   try {
      morvik::regex e("(*a)");
      ADD_FAILURE() << "compiled";
   } catch (const regex_error& ex) {
      // Here the operator has been consumed, so the position is 2 and the marker comes after the
      // `*`, not before it.
      EXPECT_STREQ(ex.what(), "Invalid preceding regular expression prior to repetition operator.  The error "
                              "occured while parsing the regular expression: '(*>>>HERE>>>a)'.");
   }
}

// Repeats of constructs that other parts of the parser read.
TEST(RepeatErrors, AssertionsCannotBeRepeated)
{
   // With `no_except` the errors arrive as a status, so one loop can go through all the patterns
   // without a `try` block.
   for (const char* p : {"\\b*", "\\A*", "\\K*", "\\z+", "\\G?"}) {
      morvik::regex e(p, regex_constants::perl | regex_constants::no_except);
      EXPECT_EQ(e.status(), static_cast<unsigned>(regex_constants::error_badrepeat)) << p;
   }
}

TEST(RepeatLayout, LookAheadGroupIsRepeatedWhole)
{
   const narrow_regex e("(?=a)*");
   ASSERT_EQ(e.status(), 0);
   // The first ten characters are exactly `SM0 rep{0,`. That is enough to show a general repeat in
   // front of the whole group, and it leaves the nodes of the look-ahead itself open.
   EXPECT_EQ(describe(e.get_first_state()).substr(0, 10), "SM0 rep{0,");
   expect_links_sound(e.get_first_state(), "(?=a)*");
}

TEST(RepeatLayout, SetsGetTheirFastKinds)
{
   // Unlike `\w` above, the set is spelled out in brackets, yet it must end in the same node
   // types. The default syntax is perl, so `SM0` comes first.
   const morvik::regex narrow("[ab]*");
   EXPECT_EQ(describe(narrow.get_first_state()), "SM0 set_rep{0,} #15 JMP MATCH");
   const morvik::wregex wide(L"[ab]*");
   EXPECT_EQ(describe(wide.get_first_state()), "SM0 long_set_rep{0,} #14 JMP MATCH");
   // The quoted run is an ordinary literal by the time the operator is read, so `*` takes only the
   // `c`, just as in `abc*`.
   const morvik::regex literal_run("\\Qabc\\E*");
   EXPECT_EQ(describe(literal_run.get_first_state()), "SM0 'ab' char_rep{0,} 'c' JMP MATCH");
}

// Forty nullable alternatives in a loop: every start-map walk that reaches
// the first one could take 2^40 paths through the rest.
TEST(RepeatStartMaps, NullableAlternativesInALoopCompileInLinearTime)
{
   std::string p = "(";
   // Each `(|)` can match only the empty string, through either of two branches, and the loop can
   // return to the first of them after the last. No timer is involved: an exponential walk would
   // show as a test that does not finish.
   for (int i = 0; i < 40; ++i)
      p += "(|)";
   p += "a?)*";
   const morvik::regex e(p);
   ASSERT_EQ(e.status(), 0);
   morvik::smatch m;
   const std::string text = "aaab";
   ASSERT_TRUE(morvik::regex_search(text, m, e));
   // Each round of the outer loop takes one `a`, so the match covers `aaa` and stops before the
   // `b`.
   EXPECT_EQ(m.length(0), 3);
   const morvik::regex x(p + "x");
   const std::string hit = "aax";
   ASSERT_TRUE(morvik::regex_search(hit, m, x));
   EXPECT_EQ(m.length(0), 3);
}
