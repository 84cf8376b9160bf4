// The (?...) forms as compiled: the node layouts they produce, group
// numbering and names, the errors of the parser and of sealing with their
// codes, positions and messages on both failure paths, the nesting bound,
// and the emacs syntax codes.
#include <morvik/regex.hpp>

#include "program_builder.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace morvik::regex_constants;
using namespace morvik::re_detail;
using morvik::regex_error;

// ------------------------------------------------------------ layouts

struct layout_case {
   const char*      pattern;
   std::vector<int> kinds;   // node kinds in `next` order
   std::vector<int> indexes; // index of each start or end mark, in order
};

// Googletest prints a parameter through this operator when a row fails, so the report shows the
// pattern instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const layout_case& c)
{
   return os << "/" << c.pattern << "/";
}

// Follows only the `next` links, so the nodes come in layout order and a jump's or alternative's
// `alt` target is never taken. Besides the marks it collects the group number of a condition and
// the width of a step back: "(?<=ab)c" gives 0, -1, 2, -1, where the 2 is the length of "ab". The
// cast relies on all four kinds being laid out as `re_brace`; a kind without an index must not be
// added to the test.
std::vector<int> mark_indexes(const re_syntax_base* s)
{
   std::vector<int> v;
   for (; s; s = s->next.p)
      if (s->type == syntax_element_startmark || s->type == syntax_element_endmark ||
          s->type == syntax_element_assert_backref || s->type == syntax_element_backstep)
         v.push_back(static_cast<const re_brace*>(s)->index);
   return v;
}

// Plain ints, so that the tables can list them in `std::vector<int>` and compare them with what
// `kinds_of` returns.
constexpr int SM = syntax_element_startmark, EM = syntax_element_endmark, LIT = syntax_element_literal,
              JMP = syntax_element_jump, ALT = syntax_element_alt, MATCH = syntax_element_match,
              BACK = syntax_element_backstep, COND = syntax_element_assert_backref,
              CASE = syntax_element_toggle_case, REC = syntax_element_recurse;

// Each row starts with the start mark of the whole pattern, index 0, which has no end mark of its
// own: the match node ends the chain. Index 0 also marks non-capturing groups, and negative
// indexes tell the other kinds apart: -1 for positive look-arounds, -2 for negative ones, -3 for
// independent groups, -4 for conditionals. A condition stores its group number, 0 for R, 9999 for
// DEFINE, and -(n+1) for Rn, so R2 gives -3. That -3 belongs to the condition node and does not
// mean an independent group.
const layout_case layout_cases[] = {
   {"(?:a)", {SM, SM, LIT, EM, MATCH}, {0, 0, 0}},
   {"(?=a)", {SM, SM, JMP, LIT, EM, MATCH}, {0, -1, -1}},
   {"(?!a)", {SM, SM, JMP, LIT, EM, MATCH}, {0, -2, -2}},
   {"(?>a)", {SM, SM, JMP, LIT, EM, MATCH}, {0, -3, -3}},
   {"(?<=ab)c", {SM, SM, JMP, BACK, LIT, EM, LIT, MATCH}, {0, -1, 2, -1}},
   {"(?<!a|b)c", {SM, SM, JMP, BACK, ALT, LIT, JMP, LIT, EM, LIT, MATCH}, {0, -2, 1, -2}},
   {"(?<n>a)", {SM, SM, LIT, EM, MATCH}, {0, 1, 1}},
   {"(?'n'a)", {SM, SM, LIT, EM, MATCH}, {0, 1, 1}},
   {"(a)(?1)", {SM, SM, LIT, EM, SM, REC, CASE, EM, MATCH}, {0, 1, 1, 0, 0}},
   {"a(?R)", {SM, LIT, SM, REC, CASE, EM, MATCH}, {0, 0, 0}},
   {"(?(1)a|b)(x)", {SM, SM, ALT, COND, LIT, JMP, LIT, EM, SM, LIT, EM, MATCH}, {0, -4, 1, -4, 1, 1}},
   {"(?(1)a)(x)", {SM, SM, ALT, COND, LIT, EM, SM, LIT, EM, MATCH}, {0, -4, 1, -4, 1, 1}},
   {"(?(R)a)", {SM, SM, ALT, COND, LIT, EM, MATCH}, {0, -4, 0, -4}},
   {"(?(R2)a)", {SM, SM, ALT, COND, LIT, EM, MATCH}, {0, -4, -3, -4}},
   {"(?(DEFINE)a)", {SM, SM, ALT, COND, LIT, EM, MATCH}, {0, -4, 9999, -4}},
   {"(?(?=x)a|b)", {SM, SM, ALT, SM, JMP, LIT, EM, LIT, JMP, LIT, EM, MATCH}, {0, -4, -1, -1, -4}},
   {"(?(?<!x)a)", {SM, SM, ALT, SM, JMP, BACK, LIT, EM, LIT, EM, MATCH}, {0, -4, -2, 1, -2, -4}},
   // Options: a toggle where the case mode changes, and one where the
   // enclosing group restores it.
   {"(?i)a", {SM, SM, CASE, EM, LIT, MATCH}, {0, 0, 0}},
   {"(?m)a", {SM, SM, EM, LIT, MATCH}, {0, 0, 0}},
   {"a(?i:b)c", {SM, LIT, SM, CASE, LIT, CASE, EM, LIT, MATCH}, {0, 0, 0}},
   {"((?i)a)b", {SM, SM, SM, CASE, EM, LIT, CASE, EM, LIT, MATCH}, {0, 1, 0, 0, 1}},
   {"(?i)a|b", {SM, ALT, SM, CASE, EM, LIT, JMP, CASE, LIT, MATCH}, {0, 0, 0}},
   {"(?#comment)a", {SM, LIT, MATCH}, {0}},
   {"(?#unterminated", {SM, MATCH}, {0}},
};

class PerlLayout : public ::testing::TestWithParam<layout_case> {};

// The two lists are checked separately and without stopping, so a wrong index is still reported
// when the kinds differ as well.
TEST_P(PerlLayout, Nodes)
{
   const layout_case& c = GetParam();
   const morvik::regex e(c.pattern);
   EXPECT_EQ(test_support::kinds_of(e), c.kinds);
   EXPECT_EQ(mark_indexes(e.get_first_state()), c.indexes);
}

INSTANTIATE_TEST_SUITE_P(Compiled, PerlLayout, ::testing::ValuesIn(layout_cases));

// The jump after a look-around's startmark designates its end mark; a
// recursion's target is the group's startmark.
TEST(PerlLayoutLinks, JumpsAndRecursionsDesignateTheirMarks)
{
   // Nodes are counted from zero: start mark 0, look-ahead start 1, jump 2, the literal "ab" as
   // one node 3, end mark 4. A change in the layout shifts these numbers and must be followed here
   // as well as in the table.
   const morvik::regex look("(?=ab)c");
   const re_jump* j = test_support::nth_node<re_jump>(look.get_first_state(), 2);
   EXPECT_EQ(j->alt.p, test_support::nth_node(look.get_first_state(), 4));

   // The chain is start mark, "x", start of group 1 at place 2, "a", its end mark, then the
   // recursion's own start mark at 5 and the recursion at 6.
   const morvik::regex rec("x(a)(?1)");
   const re_recurse* r = test_support::nth_node<re_recurse>(rec.get_first_state(), 6);
   // An assertion that ends the test, because reading `alt` below makes sense only if place 6
   // really holds a recursion.
   ASSERT_EQ(r->type, syntax_element_recurse);
   EXPECT_EQ(r->alt.p, test_support::nth_node(rec.get_first_state(), 2));

   // The no-branch of a conditional without one is its end mark.
   const morvik::regex cond("(?(1)a)");
   // Place 2 is the alternative inside the conditional and place 5 its end mark, after the
   // condition at 3 and the literal at 4.
   const re_alt* a = test_support::nth_node<re_alt>(cond.get_first_state(), 2);
   EXPECT_EQ(a->alt.p, test_support::nth_node(cond.get_first_state(), 5));
}

// The first repeat inside a recursion's target decides the counter the
// matcher heads the chain with: one below it, -1 when it is repeat 0.
TEST(PerlLayoutLinks, RecursionCounterNumbers)
{
   // Builds by hand the nodes of roughly "(r?)(?1)(?R)". As in the parsed layouts, each recursion
   // stands between marks of index 0 and is followed by a case toggle.
   test_support::program_builder<char> b;
   b.brace(syntax_element_startmark, 0);
   // The values kept from `brace` and `recurse` are handles; they are turned into nodes with `at`
   // only after `finish`, once the whole program is there.
   const auto g1 = b.brace(syntax_element_startmark, 1);
   b.repeat(0, 1, [&] { b.lit("r"); });
   b.brace(syntax_element_endmark, 1);
   b.brace(syntax_element_startmark, 0);
   const auto rec1 = b.recurse(1);
   b.toggle_case(false);
   b.brace(syntax_element_endmark, 0);
   b.brace(syntax_element_startmark, 0);
   const auto rec0 = b.recurse(0);
   b.toggle_case(false);
   b.brace(syntax_element_endmark, 0);
   b.finish();
   EXPECT_EQ(b.at<re_recurse>(rec1)->alt.p, b.at(g1));
   // Group 1 holds repeat 0 as its first repeat, so the counter is 0 - 1 = -1.
   EXPECT_EQ(b.at<re_recurse>(rec1)->state_id, -1);
   EXPECT_EQ(b.at<re_recurse>(rec0)->state_id, -1) << "the whole pattern holds repeat 0";
}

// ------------------------------------------------------------ numbering

TEST(PerlGroupNumbers, BranchResetAndNonCapturing)
{
   // The count includes the whole match, so a pattern without capturing groups has 1 and not 0.
   EXPECT_EQ(morvik::regex("(?:a)").mark_count(), 1u);
   EXPECT_EQ(morvik::regex("(?|(a)|(b))").mark_count(), 2u);
   // Each alternative of a branch reset starts again from the same number, and the longest one
   // decides the total: one group against two gives 2, plus the whole match makes 3. The next line
   // has the longer alternative first, so the highest number must be remembered and not just the
   // last.
   EXPECT_EQ(morvik::regex("(?|(a)|(b)(c))").mark_count(), 3u);
   EXPECT_EQ(morvik::regex("(?|(a)(b)|(c))").mark_count(), 3u);
   // Numbering goes on after the highest number used in the reset group: (a) and (b) are both 1,
   // so (c) is 2.
   EXPECT_EQ(morvik::regex("(?|(a)|(b))(c)").mark_count(), 3u);
   // In the second alternative (b), (c) and (d) become 1, 2 and 3, because the inner alternation
   // belongs to a plain group. With an inner reset, as in the next line, (b) and (c) are both 1
   // and (d) is 2.
   EXPECT_EQ(morvik::regex("(?|(a)|(?:(b)|(c)(d)))").mark_count(), 4u) << "a nested group does not reset";
   EXPECT_EQ(morvik::regex("(?|(a)|(?|(b)|(c)(d)))").mark_count(), 3u);
   // A group inside a look-ahead counts and so does a named one, while the conditional takes no
   // number: 2 groups and the whole match.
   EXPECT_EQ(morvik::regex("(?=(a))(?<n>b)(?(1)c)").mark_count(), 3u);
   // With `nosubs` a named group captures no more than an unnamed one.
   EXPECT_EQ(morvik::regex("(?<n>a)", perl | nosubs).mark_count(), 1u);
}

// Names are looked up by hash, so the tests must go through the library's own function. The string
// supplies the length, and an empty name becomes an empty range.
int hash_of(const char* name)
{
   const std::string s(name);
   return hash_value_from_capture_name(s.data(), s.data() + s.size());
}

TEST(PerlGroupNumbers, NamesAreRecorded)
{
   const morvik::regex e("(?<n>a)(?'m'b)(?<n>c)");
   // Two groups are called n, numbers 1 and 3. The single lookup gives the lower one, while the
   // range checked below holds both.
   EXPECT_EQ(e.get_data().get_id(hash_of("n")), 1);
   EXPECT_EQ(e.get_data().get_id(hash_of("m")), 2);
   EXPECT_EQ(std::distance(e.get_data().equal_range(hash_of("n")).first,
                           e.get_data().equal_range(hash_of("n")).second),
             2);
   const morvik::regex nosub("(?<n>a)", perl | nosubs);
   // An unknown name gives 0, which no named group can have since groups are numbered from 1.
   // Under `nosubs` the name is not recorded at all.
   EXPECT_EQ(nosub.get_data().get_id(hash_of("n")), 0);
   // Any characters form a name, the empty name too.
   const morvik::regex odd("(?<>a)(?<a b)c>b)(?&)");
   // The second name runs up to its ">" and contains a closing parenthesis, which does not end the
   // group there. The recursion at the end of the pattern refers to the empty name.
   EXPECT_EQ(odd.get_data().get_id(hash_of("")), 1);
   EXPECT_EQ(odd.get_data().get_id(hash_of("a b)c")), 2);
}

// One pair per capturing group: the offset of its opening parenthesis and that of its closing one,
// not one past it. Entry 0 belongs to group 1, as the whole pattern has no entry.
typedef std::vector<std::pair<std::size_t, std::size_t> > locations;

TEST(PerlGroupNumbers, LocationsAreKeptByGroupNumber)
{
   const syntax_option_type f = perl | save_subexpression_location;
   // The locations are kept only on request, so the flag has to be passed for `m_subs` to be
   // filled.
   EXPECT_EQ(morvik::regex("(a)(?<n>bc)", f).get_data().m_subs, (locations{{0, 2}, {3, 10}}));
   // Both alternatives define group 1 and the later one overwrites the entry, so the location of
   // "(bc)", 7 to 10, remains.
   EXPECT_EQ(morvik::regex("(?|(a)|(bc))", f).get_data().m_subs, (locations{{7, 10}}));
   // Group 1 is taken over by "(b)" at 7 to 9, "(c)" adds group 2, and "(d)" after the reset
   // becomes group 3 at 14 to 16.
   EXPECT_EQ(morvik::regex("(?|(a)|(b)(c))(d)", f).get_data().m_subs, (locations{{7, 9}, {10, 12}, {14, 16}}));
   EXPECT_EQ(morvik::regex("(?:a)(?=b)", f).get_data().m_subs, locations());
}

// ------------------------------------------------------------ errors

struct error_case {
   const char*        pattern;
   syntax_option_type flags;
   error_type         code;
   // An offset in characters from the start of the pattern, so one value serves the narrow and the
   // wide run.
   std::ptrdiff_t     position;
   const char*        message; // the text before the context part
};

std::ostream& operator<<(std::ostream& os, const error_case& c)
{
   return os << "/" << c.pattern << "/";
}

const char* const dflt = "Invalid or unterminated Perl (?...) sequence.";
const char* const bad_recursion = "An invalid or unterminated recursive sub-expression.";
const char* const bad_number = "The recursive sub-expression refers to an invalid marking group, or is unterminated.";
const char* const empty_assertion = "Invalid or empty zero width assertion.";
const char* const unterminated_name = "Unterminated named capture.";
const char* const paren = "Unmatched marking parenthesis ( or \\(.";

// Most errors point at the parenthesis that opens the faulty form: "(a)(?-2)" reports 3, and fails
// because only one group precedes it. A group still open at the end reports the pattern's length,
// 4 for "(?:a", but one that ends within its option letters reports its start. In
// "(a)(?+2147483647)" the offset added to the one group already counted passes the int range, so
// the parser refuses it; one less still fits and fails later, in the sealing table.
const error_case error_cases[] = {
   {"(?", perl, error_perl_extension, 0, dflt},
   {"a(?", perl, error_perl_extension, 1, dflt},
   {"(?)", perl, error_perl_extension, 0, dflt},
   {"(?P<n>a)", perl, error_perl_extension, 0, dflt},
   {"(?P=n)", perl, error_perl_extension, 0, dflt},
   {"(?P", perl, error_perl_extension, 0, dflt},
   {"(?iq)", perl, error_perl_extension, 0, dflt},
   {"(?R", perl, error_perl_extension, 0, dflt},
   {"(?Rx)", perl, error_perl_extension, 0, dflt},
   {"(?&abc", perl, error_perl_extension, 0, dflt},
   {"(?P>abc", perl, error_perl_extension, 0, dflt},
   {"(?<", perl, error_perl_extension, 0, dflt},
   {"(?<n", perl, error_perl_extension, 0, dflt},
   {"(?'n", perl, error_perl_extension, 0, dflt},
   // Empty look-arounds and independent groups.
   {"(?=)", perl, error_perl_extension, 0, empty_assertion},
   {"(?!)", perl, error_perl_extension, 0, empty_assertion},
   {"x(?<=)", perl, error_perl_extension, 1, empty_assertion},
   {"(?<!)", perl, error_perl_extension, 0, empty_assertion},
   {"(?>)", perl, error_perl_extension, 0, empty_assertion},
   // Recursion numbers.
   {"(?+0)", perl, error_perl_extension, 0, bad_recursion},
   {"(?+)", perl, error_perl_extension, 0, bad_recursion},
   {"(?+1", perl, error_perl_extension, 0, bad_recursion},
   {"(?+1a)", perl, error_perl_extension, 0, bad_recursion},
   {"(a)(?+2147483647)", perl, error_perl_extension, 3, bad_recursion},
   {"(?-1)", perl, error_perl_extension, 0, bad_recursion},
   {"(a)(?-2)", perl, error_perl_extension, 3, bad_recursion},
   {"(?1", perl, error_perl_extension, 0, bad_number},
   {"(?1a)", perl, error_perl_extension, 0, bad_number},
   {"(?99999999999)", perl, error_perl_extension, 0, bad_number},
   // Conditions: reported at the condition's own parenthesis.
   {"(?(", perl, error_perl_extension, 2, dflt},
   {"(?(1", perl, error_perl_extension, 2, dflt},
   {"(?(1)", perl, error_perl_extension, 2, dflt},
   {"(?(1x)a)", perl, error_perl_extension, 2, dflt},
   {"(?(x)a)", perl, error_perl_extension, 2, dflt},
   {"(?(DEFIN)a)", perl, error_perl_extension, 2, dflt},
   {"(?(DEFINE", perl, error_perl_extension, 2, dflt},
   {"(?(R", perl, error_perl_extension, 2, dflt},
   {"(?(R&n", perl, error_perl_extension, 2, dflt},
   {"(?(R1x)a)", perl, error_perl_extension, 2, dflt},
   {"(?(<n", perl, error_perl_extension, 2, unterminated_name},
   {"(?(<n>", perl, error_perl_extension, 2, unterminated_name},
   {"(?('n'", perl, error_perl_extension, 2, unterminated_name},
   {"(?(<n>x)a)", perl, error_perl_extension, 2, dflt},
   {"(?(?x)a)", perl, error_perl_extension, 2, dflt},
   {"(?(?<x)a)", perl, error_perl_extension, 2, dflt},
   {"(?(?", perl, error_perl_extension, 2, dflt},
   {"(?(1)a|b|c)", perl, error_bad_pattern, 2,
    "More than one alternation operator | was encountered inside a conditional expression."},
   {"(?(DEFINE)a|b)", perl, error_bad_pattern, 2, "Alternation operators are not allowed inside a DEFINE block."},
   // The pattern ends inside the group or its option letters.
   {"(?:a", perl, error_paren, 4, paren},
   {"(?=a", perl, error_paren, 4, paren},
   {"(?(1)a", perl, error_paren, 6, paren},
   {"(?i", perl, error_paren, 0, paren},
   {"(?i-", perl, error_paren, 0, paren},
   {"(?-", perl, error_paren, 0, paren},
   {"x(?im-s", perl, error_paren, 1, paren},
   // An empty last alternative where empty ones are refused: the
   // alternation check of the group end reports it first.
   {"(?:a|)", perl | no_empty_expressions, error_empty, 5,
    "Can't terminate a sub-expression with an alternation operator |."},
   // The emacs variant.
   {"\\(?", emacs, error_perl_extension, 1, dflt},
   {"\\(?=\\)", emacs, error_perl_extension, 1, empty_assertion},
};

class PerlErrors : public ::testing::TestWithParam<error_case> {};

// The same row is compiled as a narrow and as a wide pattern, and both must report alike.
TEST_P(PerlErrors, ThrownWithCodePositionAndMessage)
{
   const error_case& c = GetParam();
   for (int wide = 0; wide < 2; ++wide) {
      try {
         if (wide) {
            morvik::wregex e(morvik_test::widen(c.pattern), c.flags);
         } else {
            morvik::regex e(c.pattern, c.flags);
         }
         // Reached only if the constructor returns; without it a pattern that wrongly compiles
         // would pass unnoticed.
         ADD_FAILURE() << "compiled";
      } catch (const regex_error& e) {
         EXPECT_EQ(e.code(), c.code);
         EXPECT_EQ(e.position(), c.position);
         // Compares the start only, since the parser adds the surrounding pattern text after the
         // message. A shorter text fails too, because `substr` then returns less than expected.
         EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message);
         if (c.code != error_empty) { // those carry no context
            EXPECT_NE(std::string(e.what()).find(">>>HERE>>>"), std::string::npos);
         }
      }
   }
}

// `set_expression` returns the error code instead of throwing, and the failed object then has a
// null expression.
TEST_P(PerlErrors, RecordedUnderNoExcept)
{
   const error_case& c = GetParam();
   morvik::regex e;
   EXPECT_EQ(e.set_expression(c.pattern, c.flags), static_cast<unsigned>(c.code));
   EXPECT_EQ(e.status(), c.code);
   EXPECT_EQ(e.expression(), nullptr);
}

// The rows run through both tests of the fixture, so a new row covers the throwing and the
// recording path at once.
INSTANTIATE_TEST_SUITE_P(Parser, PerlErrors, ::testing::ValuesIn(error_cases));

// Errors found when sealing the program: code error_bad_pattern at
// position 0, the message alone.
struct sealing_case {
   const char* pattern;
   const char* message;
};

std::ostream& operator<<(std::ostream& os, const sealing_case& c)
{
   return os << "/" << c.pattern << "/";
}

const char* const no_recursion_target =
   "Encountered a forward reference to a recursive sub-expression that does not exist.";
const char* const no_condition_target =
   "Encountered a forward reference to a marked sub-expression that does not exist.";
const char* const bad_lookbehind = "Invalid lookbehind assertion encountered in the regular expression.";

// Look-behinds need one fixed width: "a|bc" could be 1 or 2, and "a(?:b|cd)" 2 or 3. The recursion
// "(a)(?+2147483646)" means group 1 + 2147483646 = 2147483647, which just fits an int and so gets
// past the parser. "((?1))" calls itself before consuming anything and could never end.
const sealing_case sealing_cases[] = {
   {"(a)(?2)", no_recursion_target},
   {"(?2)(a)", no_recursion_target},
   {"(a)(?+2147483646)", no_recursion_target}, // a target that large reads as a name
   {"(?&nosuch)", no_recursion_target},
   {"(?P>nosuch)(?<such>a)", no_recursion_target},
   // An unknown name is not resolved to the look-ahead's index -1.
   {"(?=a)(?&nosuch)", no_recursion_target},
   {"(?!a)(?&nosuch)", no_recursion_target},
   // The group a recursion condition names must exist, whether or not
   // anything recurses.
   {"(?<n>x)(?&n)(?(R&nosuch)a|b)", no_condition_target},
   {"(?<n>x)(?(R&m)a|b)", no_condition_target},
   {"(?(R&m)a|b)", no_condition_target},
   {"(?(R&m)a)(?<n>x)", no_condition_target},
   {"(?<=a|bc)", bad_lookbehind},
   {"(?<!ab|c)d", bad_lookbehind},
   {"(?<=a(?:b|cd))x", bad_lookbehind},
   // A recursion's width is not worked out; counting it as zero would test
   // the wrong place.
   {"(a)(?<=b(?1))", bad_lookbehind},
   {"(?<X>a)(?<!b(?&X))", bad_lookbehind},
   {"((?1))", "Encountered an infinite recursion."},
};

class PerlSealingErrors : public ::testing::TestWithParam<sealing_case> {};

TEST_P(PerlSealingErrors, ThrownAndRecorded)
{
   const sealing_case& c = GetParam();
   try {
      morvik::regex e(c.pattern);
      ADD_FAILURE() << "compiled";
   } catch (const regex_error& e) {
      EXPECT_EQ(e.code(), error_bad_pattern);
      EXPECT_EQ(e.position(), 0);
      // The whole text is compared here, not just its start, as no context is added to these
      // messages.
      EXPECT_EQ(std::string(e.what()), c.message);
   }
   morvik::regex e;
   EXPECT_EQ(e.set_expression(c.pattern), static_cast<unsigned>(error_bad_pattern));
   EXPECT_EQ(e.status(), error_bad_pattern);
   EXPECT_EQ(e.expression(), nullptr);
   // A failed expression does not give back the pattern text either.
   EXPECT_EQ(e.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Sealing, PerlSealingErrors, ::testing::ValuesIn(sealing_cases));

TEST(PerlSealing, ValidFormsCompile)
{
   // Several of these are near neighbours of refused forms. In "(?<!a(?=b)|c)" the look-ahead adds
   // no width, so both alternatives are 1 wide. "(a(?1)|)" recurses only after consuming an "a"
   // and has an empty way out. "(?+1)(a)" refers forward to a group that exists by the time of
   // sealing. An unknown name in a plain condition is accepted, while one in a recursion condition
   // is an error.
   for (const char* p : {"(?<=abc)", "(?<=a|b)", "(?<=ab|cd)x", "(?<!a(?=b)|c)", "(?<=(?>ab)c)",
                         "(?(1)a|b)", "(?(<n>)a|b)", "(?(?=x)a|b)", "(?(?<!x)a|b)", "(?(R)a|b)", "(?(R1)a|b)",
                         "(?<n>x)(?(R&n)a|b)", "(?(DEFINE)(?<n>a))", "(a)(?R)", "(a)(?0)", "(a)(?1)", "(?+1)(a)",
                         "(a)(?-1)", "(?<n>a)(?&n)", "(?<n>a)(?P>n)", "(a(?1)|)", "(a)(?-1b)", "(?(<nosuch>)a|b)"}) {
      morvik::regex e;
      // The pattern is added to the message because all of them share this one line.
      EXPECT_EQ(e.set_expression(p), 0u) << p;
   }
}

// Forty alternations in a row inside a look-behind: each alternation's
// width is computed once, not once per path through the ones before.
TEST(PerlSealing, LongLookBehindsCompile)
{
   std::string p = "(?<=";
   std::string text;
   for (int i = 0; i < 40; ++i) {
      p += "(?:a|b)";
      // Gives "baabaa...", so both branches of the alternations are needed for the match.
      text += (i % 3) ? 'a' : 'b';
   }
   p += ")x";
   const morvik::regex e(p);
   morvik::smatch m;
   const std::string t = text + "x";
   ASSERT_TRUE(morvik::regex_search(t, m, e));
   // The look-behind consumes nothing, so the match starts at the "x", the only place with 40
   // characters before it.
   EXPECT_EQ(m.position(0), 40);
}

// ------------------------------------------------------------ nesting

// Every (?...) opener counts against the nesting bound like a plain group,
// and nesting within the bound compiles and matches without exhausting the
// machine stack, also where the matcher runs nested loops.
TEST(PerlNesting, DeepGroupsAreRefusedAndShallowerOnesRun)
{
   // The last opener contains a complete look-ahead as its condition. It enters two groups but
   // leaves only one open, so every opener still needs just one closing parenthesis.
   const struct {
      const char* open;
      int         levels; // groups entered per opener
   } openers[] = {{"(?:", 1}, {"(?=", 1}, {"(?>", 1}, {"(?<=", 1}, {"(?i:", 1}, {"(?|", 1}, {"(?<n>", 1},
                  {"(?(?=a)", 2}};
   for (const auto& o : openers) {
      std::string deep;
      for (int i = 0; i < 600; ++i)
         deep += o.open;
      // 600 is meant to lie above the bound and the 480 levels used below within it; the exact
      // bound is not fixed by this test.
      deep += "a" + std::string(600, ')');
      try {
         morvik::regex e(deep);
         ADD_FAILURE() << o.open << " nested 600 deep compiled";
      } catch (const regex_error& e) {
         EXPECT_EQ(e.code(), error_size) << o.open;
      }

      // The conditional opener gets 480 / 2 = 240 repetitions, so that its groups add up to the
      // same number of levels.
      const int n = 480 / o.levels;
      std::string ok;
      for (int i = 0; i < n; ++i)
         ok += o.open;
      ok += "a" + std::string(static_cast<std::size_t>(n), ')');
      const morvik::regex e(ok);
      morvik::smatch m;
      const std::string text = "a";
      // Only success is checked, because the place differs: nested look-behinds match after the
      // "a", at 1, the other forms at 0.
      EXPECT_TRUE(morvik::regex_search(text, m, e)) << o.open;
   }
}

// ------------------------------------------------------------ emacs codes

struct emacs_case {
   const char* pattern;
   const char* text;
   int         at; // where the first match starts, -1 for none
};

// Prints the text as well, since several rows share a pattern and differ only in what they search.
std::ostream& operator<<(std::ostream& os, const emacs_case& c)
{
   return os << "/" << c.pattern << "/ on \"" << c.text << "\"";
}

// A capital S negates the class: "\\S " on a space, a tab and "x" first matches at 2. The rows
// with -1 fix what a class leaves out, such as "%" for "\\s_" or the carriage return for "\\s>",
// which does take a form feed.
const emacs_case emacs_cases[] = {
   {"\\sw", "-a", 1},        {"\\Sw", "a-", 1},     {"\\s ", "a b", 1},    {"\\ss", "a\tb", 1},
   {"\\S ", " \tx", 2},      {"\\s_", "a$", 1},     {"\\s_", "a%", -1},    {"\\s_", "x>", 1},
   {"\\s.", "a!", 1},        {"\\s.", "ab", -1},    {"\\s(", "a[", 1},     {"\\S(", "({a", 2},
   {"\\S(", "([{", -1},      {"\\s)", "a}", 1},     {"\\s\"", "a`", 1},    {"\\s'", "a#", 1},
   {"\\s'", "a\"", -1},      {"\\s<", "a;", 1},     {"\\s>", "a\f", 1},    {"\\s>", "a\r", -1},
   {"\\(?:\\sw\\)\\s.", "a.", 0},
};

class EmacsCodes : public ::testing::TestWithParam<emacs_case> {};

TEST_P(EmacsCodes, Search)
{
   const emacs_case& c = GetParam();
   const morvik::regex e(c.pattern, emacs);
   const std::string text(c.text);
   morvik::smatch m;
   const bool found = morvik::regex_search(text, m, e);
   // The position is read only after a successful search; otherwise -1 stands for no match, as in
   // the table.
   EXPECT_EQ(found ? static_cast<int>(m.position(0)) : -1, c.at);

   const morvik::wregex we(morvik_test::widen(c.pattern), emacs);
   const std::wstring wtext = morvik_test::widen(text);
   morvik::wsmatch wm;
   const bool wfound = morvik::regex_search(wtext, wm, we);
   EXPECT_EQ(wfound ? static_cast<int>(wm.position(0)) : -1, c.at);
}

INSTANTIATE_TEST_SUITE_P(Emacs, EmacsCodes, ::testing::ValuesIn(emacs_cases));

TEST(EmacsCodeErrors, UnknownCodesAndMissingCodes)
{
   const struct {
      const char*    pattern;
      error_type     code;
      // An unknown code is reported at the code character, offset 2 in "\\s-". When the pattern
      // ends before the code, the error has another code and points at the backslash, offset 1 in
      // "a\\S".
      std::ptrdiff_t position;
   } cases[] = {{"\\s-", error_ctype, 2}, {"\\sq", error_ctype, 2}, {"a\\S", error_escape, 1},
                {"\\s", error_escape, 0}};
   for (const auto& c : cases) {
      try {
         morvik::regex e(c.pattern, emacs);
         ADD_FAILURE() << c.pattern << " compiled";
      } catch (const regex_error& e) {
         EXPECT_EQ(e.code(), c.code) << c.pattern;
         EXPECT_EQ(e.position(), c.position) << c.pattern;
      }
   }
   // Outside the emacs variant \s is not a syntax code.
   morvik::regex basic;
   // The flag is written with its full namespace because the local variable `basic` hides the
   // short name.
   EXPECT_EQ(basic.set_expression("\\s-", morvik::regex_constants::basic), 0u);
}

} // namespace

namespace {

// ------------------------------------------------ next to repeats and escapes

void expect_compile_error(const char* pattern, error_type code, const char* message)
{
   // Compiles with the default syntax and checks the code and the start of the message, but not
   // the position. The pattern goes into each report because failures from all callers point at
   // these lines.
   try {
      morvik::regex e(pattern);
      ADD_FAILURE() << pattern << " compiled";
   } catch (const regex_error& e) {
      EXPECT_EQ(e.code(), code) << pattern;
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(message).size()), message) << pattern;
   }
}

// A repeated condition, and look-behinds over repeats.
TEST(PerlGroupsWithRepeats, CompileErrorsAndForms)
{
   // The star follows the condition itself, which consumes nothing and so cannot be repeated.
   expect_compile_error("(?(1)*a)", error_badrepeat,
                        "A repetition operator cannot be applied to a zero-width assertion.");
   // "a+" has no upper width and "x{2,3}" may be 2 or 3 wide, so both break the fixed-width rule.
   // "x{3}" below is always 3 wide and compiles.
   expect_compile_error("(?<=a+)", error_bad_pattern, bad_lookbehind);
   expect_compile_error("(?<=x{2,3})", error_bad_pattern, bad_lookbehind);
   morvik::regex e;
   EXPECT_EQ(e.set_expression("(?<=x{3})"), 0u);
   // A recursion, unlike a condition, may be repeated, and being optional here it gives the
   // pattern a way to end.
   EXPECT_EQ(e.set_expression("(?R)?"), 0u);
}

// Back-references in look-behinds, names in back-references.
TEST(PerlGroupsWithEscapes, CompileErrorsAndForms)
{
   // Refused although group 1 can only hold one "a": a back-reference is not given a width in a
   // look-behind.
   expect_compile_error("(a)(?<=\\1)", error_bad_pattern, bad_lookbehind);
   morvik::regex e;
   // The name in the back-reference may stand in angle brackets or in quotes, like the name of the
   // group itself.
   EXPECT_EQ(e.set_expression("(?<n>a)\\k<n>"), 0u);
   EXPECT_EQ(e.set_expression("(?'n'a)\\k'n'"), 0u);
   EXPECT_EQ(e.set_expression("a\\K(?=b)"), 0u);
}

} // namespace
