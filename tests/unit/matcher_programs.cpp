// The matcher driven by hand-built programs: every node kind the matcher
// handles here, the search drivers and their flags, the stack and its
// limits.  Programs are laid out as the builder lays them out (states.hpp);
// the maps allow every branch everywhere unless a case narrows them, which
// is what the matcher must cope with anyway.  Each search case runs over
// const char*, std::string::const_iterator and const wchar_t*, which must
// agree.
#include <morvik/regex/v4/basic_regex.hpp>


#include "hand_program.hpp"

#include <morvik/regex/v4/perl_matcher.hpp>
#include <morvik/regex/v4/regex_match.hpp>
#include <morvik/regex/v4/regex_search.hpp>

#include <gtest/gtest.h>

#include "match_text.hpp"

#include <pthread.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using morvik_test::widen;
using morvik_test::describe;

using namespace morvik::regex_constants;
using morvik::re_detail::syntax_element_buffer_end;
using morvik::re_detail::syntax_element_buffer_start;
using morvik::re_detail::syntax_element_end_line;
using morvik::re_detail::syntax_element_restart_continue;
using morvik::re_detail::syntax_element_soft_buffer_end;
using morvik::re_detail::syntax_element_start_line;
using morvik::re_detail::syntax_element_within_word;
using morvik::re_detail::syntax_element_word_boundary;
using morvik::re_detail::syntax_element_word_end;
using morvik::re_detail::syntax_element_word_start;
using morvik::regbase;

// A generic lambda has no single type that could be stored or converted for both characters.
// Wrapping it in one of these instantiates its body for that builder, so one description yields a
// narrow program and a wide one.
typedef std::function<void(program_builder<char>&)>    narrow_build;
typedef std::function<void(program_builder<wchar_t>&)> wide_build;

// A program usable as narrow and wide: a generic lambda over the builder.
template <class F>
std::string search_all(F build, const std::string& text, match_flag_type flags = match_default,
                       const std::string& pattern = "x")
{
   // The description runs twice, once for each character type, so it must not change state that it
   // captures. The same expected string then holds for both programs.
   hand_regex e = make_hand_regex(narrow_build(build), pattern);
   hand_wregex we = make_hand_wregex(wide_build(build), widen(pattern));

   morvik::cmatch cm;
   const char* p = text.c_str();
   // The last argument of describe() is the origin that positions are counted from. The result is
   // "none" for a failed search, otherwise one "begin,end" for each entry, with "-" for an entry
   // that did not match: "0,2 - 0,1" is a match of 0 to 2 in which group 1 took no part.
   const std::string narrow = describe(morvik::regex_search(p, p + text.size(), cm, e, flags), cm, p);

   morvik::smatch sm;
   const std::string str = describe(morvik::regex_search(text, sm, e, flags), sm, text.begin());

   const std::wstring wtext = widen(text);
   // The wide results refer into wtext, so it is a named local that outlives the call to
   // describe().
   morvik::wcmatch wm;
   const wchar_t* wp = wtext.c_str();
   const std::string wide = describe(morvik::regex_search(wp, wp + wtext.size(), wm, we, flags), wm, wp);

   // The narrow result is the reference for both comparisons. These are EXPECT, not ASSERT, since
   // the function returns a value and its caller still has to compare the result with what it
   // wants.
   EXPECT_EQ(narrow, str) << "std::string iterators disagree on \"" << text << "\"";
   EXPECT_EQ(narrow, wide) << "wide text disagrees on \"" << text << "\"";
   return narrow;
}

// Counterpart of search_all for regex_match, where the match has to span the whole text. It
// compares pointers with string iterators and builds no wide program.
template <class F>
std::string match_all(F build, const std::string& text, match_flag_type flags = match_default)
{
   hand_regex e = make_hand_regex(narrow_build(build));
   morvik::cmatch cm;
   const char* p = text.c_str();
   const std::string narrow = describe(morvik::regex_match(p, p + text.size(), cm, e, flags), cm, p);
   morvik::smatch sm;
   EXPECT_EQ(narrow, describe(morvik::regex_match(text, sm, e, flags), sm, text.begin()));
   return narrow;
}

// Every find() of one matcher over the text, as "b,e" of entry 0.
template <class F>
std::vector<std::string> find_each(F build, const std::string& text, match_flag_type flags = match_default)
{
   // The program, the results and the text all have to outlive the matcher, which is handed them
   // here and goes on using them in each find().
   hand_regex e = make_hand_regex(narrow_build(build));
   morvik::cmatch m;
   const char* p = text.c_str();
   // The final argument is the base, the earliest position that assertions may look back to. Here
   // it equals the start of the range, so nothing lies before the text.
   morvik::re_detail::perl_matcher<const char*, morvik::cmatch::allocator_type, ascii_test_traits<char> > matcher(
      p, p + text.size(), m, e, flags, p);
   std::vector<std::string> out;
   // The bound of ten ends the loop if find() were to return the same empty match again and again;
   // a wrong list then fails the test instead of hanging it. Each find() writes over m, so the
   // offsets are turned into a string at once.
   for (int i = 0; i < 10 && matcher.find(); ++i)
      out.push_back(std::to_string(m[0].first - p) + "," + std::to_string(m[0].second - p));
   return out;
}

// Lets an expected list be written in place. The uses put it in an extra pair of parentheses
// because the preprocessor would otherwise split the macro argument at the commas between the
// braces.
typedef std::vector<std::string> spans;

// ------------------------------------------------------------ programs

// (a)x|(a)y: alt, (a) x, jump, (a) y
auto alt_captures = [](auto& b) {
   // Builder calls return the index of the node they add. Targets that lie further on are not
   // known yet, so the index is kept and set_alt() fills the target in later.
   int a = b.alt();
   b.startmark(1);
   b.lit("a");
   b.endmark(1);
   b.lit("x");
   int j = b.jump();
   int second = b.startmark(2);
   b.lit("a");
   b.endmark(2);
   b.lit("y");
   // The alternative falls through to its first branch and goes to this target when that branch
   // fails.
   b.set_alt(a, second);
   // Taken before finish(), b.size() is the index just past the last node, so the jump leaves the
   // alternation altogether and skips the second branch.
   b.set_alt(j, b.size());
   // The text has nine characters, as many as (a)x|(a)y. The count of 3 is the whole match plus
   // two groups, and it has to grow with each group a program gains.
   b.finish(std::string(9, 'x'), 3, regbase::restart_any);
};

// a|ab, Perl options or POSIX (extended) options.
auto a_or_ab(std::uint32_t options)
{
   // The options are captured by value because the returned lambda runs after this function has
   // ended.
   return [options](auto& b) {
      int a = b.alt();
      b.lit("a");
      int j = b.jump();
      int second = b.lit("ab");
      b.set_alt(a, second);
      b.set_alt(j, b.size());
      b.finish("a|ab", 1, regbase::restart_any, options);
   };
}

TEST(MatcherPrograms, LiteralAndCapturesRestoredAfterAFailedAlternative)
{
   auto lit = [](auto& b) {
      b.lit("abc");
      b.finish("abc", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(lit, "xxabcx"), "2,5");
   EXPECT_EQ(search_all(lit, "xxabx"), "none");
   // On "ay" the first branch sets group 1 to 0,1 and then fails on x. Going back must unset group
   // 1 before the second branch sets group 2, which is why the middle entry is "-".
   EXPECT_EQ(search_all(alt_captures, "ay"), "0,2 - 0,1");
   EXPECT_EQ(search_all(alt_captures, "zax"), "1,3 1,2 -");
}

// All cases use a|ab over "ab". Taking the first branch that works gives 0,1; trying them all and
// keeping the longest gives 0,2. The program's options choose between the two unless the call's
// flags say otherwise.
TEST(MatcherPrograms, PerlRulesTakeTheFirstMatchPosixTheLongest)
{
   EXPECT_EQ(search_all(a_or_ab(0), "ab"), "0,1");
   EXPECT_EQ(search_all(a_or_ab(regbase::extended), "ab"), "0,2");
   EXPECT_EQ(search_all(a_or_ab(regbase::basic), "ab"), "0,2");
   EXPECT_EQ(search_all(a_or_ab(regbase::emacs), "ab"), "0,1") << "emacs options get Perl rules";
   EXPECT_EQ(search_all(a_or_ab(0), "ab", match_posix), "0,2") << "the caller's choice wins";
   EXPECT_EQ(search_all(a_or_ab(regbase::extended), "ab", match_perl), "0,1");
   EXPECT_EQ(search_all(a_or_ab(regbase::extended), "ab", match_any), "0,1") << "match_any takes the first";
}

// (a|ab)(x|bxd)(d|) over abxd: a,bxd,"" is found first; ab,x,d wins on
// group 1 at the same whole match.
TEST(MatcherPrograms, PosixBreaksTiesOnTheFirstGroupThatDiffers)
{
   auto prog = [](auto& b) {
      // Adds one group of two alternatives: startmark, alt, l, jump, r, endmark. An empty r adds
      // no node.
      auto group = [&b](int n, const char* l, const char* r) {
         b.startmark(n);
         int a = b.alt();
         b.lit(l);
         int j = b.jump();
         // The -1 is never used as a target: with an empty r the line that sets the alternative
         // picks the endmark, so the second way runs straight to the end of the group.
         int second = *r ? b.lit(r) : -1;
         int e = b.endmark(n);
         b.set_alt(a, *r ? second : e);
         b.set_alt(j, e);
      };
      group(1, "a", "ab");
      group(2, "x", "bxd");
      group(3, "d", "");
      b.finish("(a|ab)(x|bxd)(d|)", 4, regbase::restart_any, regbase::extended);
   };
   // Both candidates cover 0,4. In the first, group 1 is 0,1; in the second it is 0,2. They start
   // together and the second is longer, so it wins, although its group 2 (2,3) is shorter than the
   // other's (1,4).
   EXPECT_EQ(search_all(prog, "abxd"), "0,4 0,2 2,3 3,4");
}

TEST(MatcherPrograms, PosixWithNosubsKeepsOneEntry)
{
   // Under the default flags the same text gives "0,2 - 0,1"; without sub-expressions just the
   // whole match is left.
   EXPECT_EQ(search_all(alt_captures, "ay", match_nosubs | match_posix), "0,2");
   // Repeated searches compare the scratch result with the caller's, so
   // both must have the same size.
   EXPECT_EQ(find_each(alt_captures, "axayax", match_nosubs | match_posix), (spans{"0,2", "2,4", "4,6"}));
   // A search that finds nothing leaves the size it was given: one entry,
   // as under Perl rules.
   hand_regex e = make_hand_regex(narrow_build(alt_captures));
   // The same object goes through both searches, so the second one starts from results that
   // already hold one entry.
   morvik::cmatch m;
   EXPECT_FALSE(morvik::regex_search("zz", m, e, match_nosubs | match_posix));
   EXPECT_EQ(m.size(), 1u);
   EXPECT_FALSE(morvik::regex_search("zz", m, e, match_nosubs | match_perl));
   EXPECT_EQ(m.size(), 1u);
}

TEST(MatcherPrograms, LookAhead)
{
   auto look = [](bool positive) {
      return [positive](auto& b) {
         b.startmark(positive ? -1 : -2);
         // The jump after the opening mark is not a way past the body for the matcher to choose.
         // It records where the assertion ends, and the body begins at the node behind it.
         int j = b.jump();
         b.lit("ab");
         int e = b.endmark(positive ? -1 : -2);
         b.lit("a");
         // The target is the closing mark itself, not the node after it.
         b.set_alt(j, e);
         b.finish("(?=ab)a", 1, regbase::restart_any);
      };
   };
   // The assertion sees "ab" but consumes nothing, so the a after it matches at 0 again and the
   // result is 0,1, not 0,2.
   EXPECT_EQ(search_all(look(true), "ab"), "0,1");
   EXPECT_EQ(search_all(look(true), "ac"), "none");
   EXPECT_EQ(search_all(look(false), "ab"), "none");
   EXPECT_EQ(search_all(look(false), "ac"), "0,1");
}

TEST(MatcherPrograms, PositiveLookAheadKeepsItsCaptures)
{
   auto prog = [](auto& b) {
      b.startmark(-1);
      int j = b.jump();
      b.startmark(1);
      b.lit("a");
      b.endmark(1);
      int e = b.endmark(-1);
      b.lit("a");
      b.set_alt(j, e);
      b.finish("(?=(a))a", 2, regbase::restart_any);
   };
   // Group 1 is closed inside the assertion. Leaving the assertion moves the position back to 0
   // but must not undo the capture.
   EXPECT_EQ(search_all(prog, "a"), "0,1 0,1");
}

TEST(MatcherPrograms, LookBehind)
{
   auto look = [](bool positive, int width, const char* body) {
      return [=](auto& b) {
         b.startmark(positive ? -1 : -2);
         int j = b.jump();
         // Moves the position back by a fixed number of characters before the body runs. The width
         // has to equal the length of the body, so that a body that matches ends exactly where the
         // assertion was entered.
         b.backstep(width);
         b.lit(body);
         int e = b.endmark(positive ? -1 : -2);
         b.lit("b");
         b.set_alt(j, e);
         b.finish("(?<=a)b", 1, regbase::restart_any);
      };
   };
   // At position 1 the backstep goes to 0, "a" brings the position back to 1, and b then matches
   // 1,2. The character looked behind at is not part of the match.
   EXPECT_EQ(search_all(look(true, 1, "a"), "ab"), "1,2");
   EXPECT_EQ(search_all(look(true, 1, "a"), "cb"), "none");
   EXPECT_EQ(search_all(look(false, 1, "a"), "ab"), "none");
   EXPECT_EQ(search_all(look(false, 1, "a"), "cb"), "1,2");
   EXPECT_EQ(search_all(look(false, 1, "a"), "b"), "0,1") << "nothing before the start: not a";
   // Two characters back from position 1 would leave the text.
   EXPECT_EQ(search_all(look(true, 2, "xa"), "ab"), "none");
   // At position 2 the backstep of two reaches 0 exactly, the first position at which "xa" can be
   // tried.
   EXPECT_EQ(search_all(look(true, 2, "xa"), "xab"), "2,3");
}

// (?>a|ab)c and (?:a|ab)c over abc.
TEST(MatcherPrograms, IndependentGroupCannotBeReentered)
{
   auto prog = [](bool independent) {
      return [independent](auto& b) {
         b.startmark(independent ? -3 : 0);
         // Mark -3 has the same leading jump to its end as the assertions have; the plain group 0
         // has none. The -1 stays unused for the plain group, since its target is set under the
         // same condition.
         int j0 = independent ? b.jump() : -1;
         int a = b.alt();
         b.lit("a");
         int j = b.jump();
         int second = b.lit("ab");
         int e = b.endmark(independent ? -3 : 0);
         b.lit("c");
         b.set_alt(a, second);
         b.set_alt(j, e);
         if (independent)
            b.set_alt(j0, e);
         b.finish("(?>a|ab)c", 1, regbase::restart_any);
      };
   };
   // The branch a leaves c facing b. The plain group is entered again, takes ab and ends at 3.
   EXPECT_EQ(search_all(prog(false), "abc"), "0,3");
   // Once the independent group has matched a, its other branch is gone, so c has no second chance
   // at position 0, and neither b nor c can start the pattern.
   EXPECT_EQ(search_all(prog(true), "abc"), "none");
   EXPECT_EQ(search_all(prog(true), "ac"), "0,2");
}

// (?:(a)|)(?(1)b|d), and the same with the never-true condition 9999.
auto conditional_on_group(int condition)
{
   return [condition](auto& b) {
      int a = b.alt();
      b.startmark(1);
      b.lit("a");
      b.endmark(1);
      int j = b.jump();
      // A conditional is mark -4, an alternative, the condition, the yes branch, a jump, the no
      // branch and the closing mark. The alternative's target is the no branch, taken when the
      // condition does not hold.
      int cond = b.startmark(-4);
      int alt = b.alt();
      b.assert_backref(condition);
      b.lit("b");
      int j2 = b.jump();
      int no = b.lit("d");
      int end = b.endmark(-4);
      // The empty way past group 1 has no node of its own: the target of the first alternative is
      // already the conditional.
      b.set_alt(a, cond);
      b.set_alt(j, cond);
      b.set_alt(alt, no);
      b.set_alt(j2, end);
      b.finish("(?:(a)|)(?(1)b|d)", 2, regbase::restart_any);
   };
}

TEST(MatcherPrograms, ConditionalOnAGroup)
{
   // Group 1 took part, so b is wanted and found. In the next two cases it did not, so d is
   // wanted: "d" matches and "b" does not.
   EXPECT_EQ(search_all(conditional_on_group(1), "ab"), "0,2 0,1");
   EXPECT_EQ(search_all(conditional_on_group(1), "d"), "0,1 -");
   EXPECT_EQ(search_all(conditional_on_group(1), "b"), "none");
   EXPECT_EQ(search_all(conditional_on_group(9999), "ab"), "none") << "9999 always takes the no branch";
   // Group 1 is set here, and the no branch is still the one that runs: a, then d.
   EXPECT_EQ(search_all(conditional_on_group(9999), "ad"), "0,2 0,1");
   EXPECT_EQ(search_all(conditional_on_group(0), "d"), "0,1 -") << "not inside any recursion";
}

// (?(?=a)ab|cd) and (?(?!a)cd|ab)
TEST(MatcherPrograms, ConditionalOnALookAhead)
{
   // The negated form swaps the two branches along with the assertion, so both programs accept the
   // same texts and one set of expectations serves for both.
   auto prog = [](bool negated) {
      return [negated](auto& b) {
         b.startmark(-4);
         int alt = b.alt();
         // Here the condition is a complete assertion with its own marks and jump, in the place
         // where the group condition stood in the earlier programs.
         b.startmark(negated ? -2 : -1);
         int lj = b.jump();
         b.lit("a");
         int le = b.endmark(negated ? -2 : -1);
         b.lit(negated ? "cd" : "ab");
         int j2 = b.jump();
         int no = b.lit(negated ? "ab" : "cd");
         int end = b.endmark(-4);
         b.set_alt(lj, le);
         b.set_alt(alt, no);
         b.set_alt(j2, end);
         b.finish("(?(?=a)ab|cd)", 1, regbase::restart_any);
      };
   };
   for (bool negated : {false, true}) {
      EXPECT_EQ(search_all(prog(negated), "ab"), "0,2");
      EXPECT_EQ(search_all(prog(negated), "cd"), "0,2");
      // The a selects ab, which fails on d. At position 1 there is no a, so cd is selected, and it
      // fails on d as well.
      EXPECT_EQ(search_all(prog(negated), "ad"), "none");
   }
}

TEST(MatcherPrograms, ResetStartMovesTheWholeMatch)
{
   auto prog = [](auto& b) {
      b.lit("a");
      // Mark -5 has no closing mark. Passing it moves the start of the whole match to the current
      // position, and matching goes on.
      b.startmark(-5);
      b.lit("b");
      b.finish("a\\Kb", 1, regbase::restart_any);
   };
   hand_regex e = make_hand_regex(narrow_build(prog));
   morvik::cmatch m;
   const char* t = "ab";
   ASSERT_TRUE(morvik::regex_search(t, m, e));
   EXPECT_EQ(m.position(0), 1);
   EXPECT_EQ(m.length(0), 1);
   // The prefix has to follow the moved start: it runs up to 1 and so holds the a that was matched
   // before the mark.
   EXPECT_EQ(m.prefix().str(), "a");
   EXPECT_EQ(search_all(prog, "ab"), "1,2");
   // A \K on a failed path is undone: a\Kc|ab over ab.
   auto undone = [](auto& b) {
      // The first branch matches a, moves the start to 1 and fails on c. The second branch starts
      // again from 0, and the result would be 1,2 if the moved start were not put back.
      int a = b.alt();
      b.lit("a");
      b.startmark(-5);
      b.lit("c");
      int j = b.jump();
      int second = b.lit("ab");
      b.set_alt(a, second);
      b.set_alt(j, b.size());
      b.finish("a\\Kc|ab", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(undone, "ab"), "0,2");
}

// (a(?:(?1)|)b): startmark(1) a alt [startmark(0) recurse toggle endmark(0)] jump b endmark(1)
auto group_recursion = [](auto& b) {
   b.startmark(1);
   b.lit("a");
   int a = b.alt();
   b.startmark(0);
   int r = b.recurse();
   // Follows each recursion and turns case folding off again, so that what comes after it does not
   // depend on the setting the recursion left.
   b.toggle_case(false);
   b.endmark(0);
   int j = b.jump();
   int after = b.lit("b");
   b.endmark(1);
   b.set_alt(a, after);
   b.set_alt(j, after);
   // Node 0 is the opening mark of group 1, so the recursion runs the group from there. When the
   // closing mark of the group is reached, matching returns to the node behind the recursion.
   b.set_alt(r, 0);
   b.finish("(a(?1)?b)", 2, regbase::restart_any);
};

TEST(MatcherPrograms, RecursionIntoAGroup)
{
   // The outer a is 0, the recursion takes "ab" at 1 to 3, and the outer b is 3. Group 1 has to
   // report the outer 0,4, not the 1,3 of the inner round.
   EXPECT_EQ(search_all(group_recursion, "aabb"), "0,4 0,4");
   // From 0 the recursion takes 1 to 3 and leaves no b for the outer round; without the recursion
   // b faces an a. The start at 1 then succeeds with no recursion.
   EXPECT_EQ(search_all(group_recursion, "aab"), "1,3 1,3");
   EXPECT_EQ(search_all(group_recursion, "xaaabbb"), "1,7 1,7");
}

TEST(MatcherPrograms, WholePatternRecursion)
{
   // a(?:(?R)|)b with the leading startmark(0) of a Perl program.
   auto prog = [](auto& b) {
      b.startmark(0);
      b.lit("a");
      int a = b.alt();
      b.startmark(0);
      int r = b.recurse();
      b.toggle_case(false);
      b.endmark(0);
      int j = b.jump();
      int after = b.lit("b");
      b.set_alt(a, after);
      b.set_alt(j, after);
      // Node 0 is the leading mark of the whole pattern, so this recursion runs the complete
      // program and comes back at its end, not at a closing mark.
      b.set_alt(r, 0);
      b.finish("a(?R)?b", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(prog, "aabb"), "0,4");
   // Three a's need three b's. With two b's the attempt at 0 fails, and the one at 1 finds "aabb".
   EXPECT_EQ(search_all(prog, "aaabb"), "1,5");
}

// ((a)|b)(?1) over ba: the a is captured inside the recursion only.
TEST(MatcherPrograms, CapturesInsideARecursionDoNotSurviveIt)
{
   auto prog = [](auto& b) {
      b.startmark(1);
      int a = b.alt();
      b.startmark(2);
      b.lit("a");
      b.endmark(2);
      int j = b.jump();
      int second = b.lit("b");
      int e = b.endmark(1);
      b.startmark(0);
      int r = b.recurse();
      b.toggle_case(false);
      b.endmark(0);
      b.set_alt(a, second);
      b.set_alt(j, e);
      b.set_alt(r, 0);
      b.finish("((a)|b)(?1)", 3, regbase::restart_any);
   };
   // Group 1 takes b at 0,1. The recursion matches a and sets group 2 to 1,2 on the way, but on
   // return the captures are as they were before it: group 1 is 0,1 and group 2 is unset. The
   // position is kept, so the whole match is 0,2.
   EXPECT_EQ(search_all(prog, "ba"), "0,2 0,1 -");
}

TEST(MatcherPrograms, ConditionOnRecursion)
{
   // (a(?(R1)b|c))(?1): the condition inside group 1 is met when the
   // group is entered through the recursion, not when it is entered directly.
   auto prog = [](int condition) {
      // The condition is a number: 0 asks for any recursion, and -(n+1) for a recursion into group
      // n, so -2 means group 1 and -3 means group 2.
      return [condition](auto& b) {
         b.startmark(1);
         b.lit("a");
         b.startmark(-4);
         int alt = b.alt();
         b.assert_backref(condition);
         b.lit("b");
         int j2 = b.jump();
         int no = b.lit("c");
         int end = b.endmark(-4);
         b.endmark(1);
         b.startmark(0);
         int r = b.recurse();
         b.toggle_case(false);
         b.endmark(0);
         b.set_alt(alt, no);
         b.set_alt(j2, end);
         b.set_alt(r, 0);
         b.finish("(a(?(R1)b|c))(?1)", 2, regbase::restart_any);
      };
   };
   // Entered directly, the group is not in a recursion and needs "ac"; entered by the recursion,
   // it needs "ab". Group 1 keeps the direct round, 0,2.
   EXPECT_EQ(search_all(prog(-2), "acab"), "0,4 0,2") << "inside a recursion into group 1";
   EXPECT_EQ(search_all(prog(0), "acab"), "0,4 0,2") << "inside any recursion";
   EXPECT_EQ(search_all(prog(-3), "acac"), "0,4 0,2") << "not a recursion into group 2";
   // The first round is direct and wants c after a, so "ab" cannot start a match at 0 or at 2.
   EXPECT_EQ(search_all(prog(-2), "abab"), "none");
}

TEST(MatcherPrograms, BackReferences)
{
   // (a)\1 with every mark case-insensitive.
   auto icase_ref = [](auto& b) {
      // The second argument of the marks and the icase option given to finish() go together; the
      // back reference then has to compare with folding too. In "xAa" group 1 holds A, and the a
      // that follows counts as equal.
      b.startmark(1, true);
      b.lit("a");
      b.endmark(1, true);
      b.backref(1);
      b.finish("(a)\\1", 2, regbase::restart_any, regbase::icase);
   };
   EXPECT_EQ(search_all(icase_ref, "xAa"), "1,3 1,2");
   EXPECT_EQ(search_all(icase_ref, "ab"), "none");
   // (?:(a)|)b\1 over b: the group did not take part.
   auto unset_ref = [](auto& b) {
      int a = b.alt();
      b.startmark(1);
      b.lit("a");
      b.endmark(1);
      int j = b.jump();
      int after = b.lit("b");
      b.backref(1);
      b.set_alt(a, after);
      b.set_alt(j, after);
      b.finish("(a)?b\\1", 2, regbase::restart_any);
   };
   EXPECT_EQ(search_all(unset_ref, "b"), "none") << "Perl rules: an unset group fails";
   EXPECT_EQ(search_all(unset_ref, "b", match_posix), "0,1 -") << "POSIX rules: it matches empty";
   // When the group did take part, the reference compares its text under Perl rules: a, b, and a
   // once more.
   EXPECT_EQ(search_all(unset_ref, "aba"), "0,3 0,1");
}

TEST(MatcherPrograms, NamedBackReferenceTakesTheFirstGroupThatMatched)
{
   const char name[] = "n";
   // A reference by name carries this hash in place of a group number. The matcher looks up the
   // groups that bear the name and uses one that has matched.
   const int hash = morvik::re_detail::hash_value_from_capture_name(name, name + 1);
   // (?:(?<n>a)|(?<n>b))\k<n>
   auto prog = [hash](auto& b) {
      int a = b.alt();
      b.startmark(1);
      b.lit("a");
      b.endmark(1);
      int j = b.jump();
      int second = b.startmark(2);
      b.lit("b");
      int e2 = b.endmark(2);
      b.backref(hash);
      b.set_alt(a, second);
      // The jump lands one node past the closing mark of group 2. With e2 as the target, the path
      // through group 1 would close a group it never opened.
      b.set_alt(j, e2 + 1);
      b.finish("(?:(?<n>a)|(?<n>b))\\k<n>", 3, regbase::restart_any);
   };
   auto named = [&](auto build) {
      // Capturing the array by value copies its characters into the lambda, so the pointers passed
      // on below do not depend on the test's own array.
      return [build, name](auto& b) {
         build(b);
         // Both groups get the same name, and so the same hash, which makes the reference
         // ambiguous until one of them has matched.
         b.data().set_name(name, name + 1, 1);
         b.data().set_name(name, name + 1, 2);
      };
   };
   EXPECT_EQ(search_all(named(prog), "aa"), "0,2 0,1 -");
   EXPECT_EQ(search_all(named(prog), "bb"), "0,2 - 0,1");
   // Group 1 holds a, so the reference wants a second a and finds b. The unset second group must
   // not make it match.
   EXPECT_EQ(search_all(named(prog), "ab"), "none");
}

TEST(MatcherPrograms, LineAnchors)
{
   auto caret_b = [](auto& b) {
      b.simple(syntax_element_start_line);
      b.lit("b");
      // With restart_line the driver moves from line start to line start and does not try each
      // position, so it has to agree with the start_line node on what a line start is.
      b.finish("^b", 1, regbase::restart_line);
   };
   // The text is a, CR, LF, b. The first line start after 0 is 3, past the whole pair.
   EXPECT_EQ(search_all(caret_b, "a\r\nb"), "3,4");
   EXPECT_EQ(search_all(caret_b, "b"), "0,1");
   EXPECT_EQ(search_all(caret_b, "ab"), "none");
   auto caret_at_2 = [](auto& b) {
      b.simple(syntax_element_start_line);
      b.lit("\n");
      b.finish("^\\n", 1, regbase::restart_line);
   };
   EXPECT_EQ(search_all(caret_at_2, "a\r\n"), "none") << "no line starts inside CR LF";
   auto a_dollar = [](auto& b) {
      b.lit("a");
      b.simple(syntax_element_end_line);
      b.finish("a$", 1, regbase::restart_any);
   };
   // The line ends before the CR, at 1. The separator is not part of the match.
   EXPECT_EQ(search_all(a_dollar, "a\r\n"), "0,1");
   EXPECT_EQ(search_all(a_dollar, "ab"), "none");
   EXPECT_EQ(search_all(a_dollar, "a", match_not_eol), "none");
   auto cr_dollar = [](auto& b) {
      b.lit("\r");
      b.simple(syntax_element_end_line);
      b.finish("\\r$", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(cr_dollar, "a\r\n"), "none") << "no line ends inside CR LF";
   auto caret_x = [](auto& b) {
      b.simple(syntax_element_start_line);
      b.lit("x");
      b.finish("^x", 1, regbase::restart_line);
   };
   // The flag takes away the line start at the beginning of the text. The start after a newline,
   // as in the next case, stays valid.
   EXPECT_EQ(search_all(caret_x, "x\ny", match_not_bol), "none");
   EXPECT_EQ(search_all(caret_x, "y\nx", match_not_bol), "2,3");
   EXPECT_EQ(search_all(caret_x, "y\nx", match_single_line), "none");
   // In single-line mode the end of a line is the end of the text, so the newline at 1 does not
   // count.
   EXPECT_EQ(search_all(a_dollar, "a\nb", match_single_line), "none");
   // One attempt decides a single-line search for ^: at the start, and
   // not after any separator, with or without partial matches.
   EXPECT_EQ(search_all(caret_x, "x\nx", match_single_line), "0,1");
   EXPECT_EQ(search_all(caret_x, "y\r\fx\n", match_single_line), "none");
   EXPECT_EQ(search_all(caret_x, "y\nx", match_single_line | match_partial), "none");
   EXPECT_EQ(search_all(caret_x, "x", match_single_line | match_partial), "0,1");
}

TEST(MatcherPrograms, StartOfLineWithTheCharacterBeforeTheRange)
{
   auto caret_x = [](auto& b) {
      b.simple(syntax_element_start_line);
      b.lit("x");
      b.finish("^x", 1, regbase::restart_line);
   };
   hand_regex e = make_hand_regex(narrow_build(caret_x));
   morvik::cmatch m;
   const char* after_lf = "a\nx";
   const char* after_a = "ax";
   // match_prev_avail promises that the character before the range can be read. That character
   // decides: after LF the range begins a line, after a it does not. The caller must really have
   // such a character there.
   EXPECT_TRUE(morvik::regex_search(after_lf + 2, after_lf + 3, m, e, match_prev_avail));
   EXPECT_FALSE(morvik::regex_search(after_a + 1, after_a + 2, m, e, match_prev_avail));
   // Without the flag or a base the start of the range is taken as the start of the text, so the
   // same range that was just refused now matches.
   EXPECT_TRUE(morvik::regex_search(after_a + 1, after_a + 2, m, e));
   EXPECT_FALSE(morvik::regex_search(after_a + 1, after_a + 2, m, e, match_not_bol));
   EXPECT_TRUE(morvik::regex_search(after_lf + 2, after_lf + 3, m, e, match_default, after_lf))
      << "the base reaches behind the range";
   EXPECT_FALSE(morvik::regex_search(after_lf + 2, after_lf + 3, m, e, match_single_line, after_lf))
      << "a single line starts at the base only";
   // The base makes the a before the range visible without match_prev_avail, and an a does not end
   // a line.
   EXPECT_FALSE(morvik::regex_search(after_a + 1, after_a + 2, m, e, match_default, after_a));
}

TEST(MatcherPrograms, WordAssertionsAndTheWordRestart)
{
   auto word_start = [](const char* l) {
      return [l](auto& b) {
         b.simple(syntax_element_word_start);
         b.lit(l);
         // restart_word makes the driver go from one word start to the next, so both the driver
         // and the word_start node take part in the cases below.
         b.finish("\\<x", 1, regbase::restart_word);
      };
   };
   EXPECT_EQ(search_all(word_start("x"), "ab xy"), "3,4");
   // The b at 1 stands inside the word "ab", which starts at 0.
   EXPECT_EQ(search_all(word_start("b"), "ab xy"), "none");
   EXPECT_EQ(search_all(word_start("a"), "ab xy"), "0,1");
   EXPECT_EQ(search_all(word_start("a"), "ab", match_not_bow), "none");
   auto z_boundary = [](auto& b) {
      b.lit("z");
      b.simple(syntax_element_word_boundary);
      b.finish("z\\b", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(z_boundary, "xyz"), "2,3");
   EXPECT_EQ(search_all(z_boundary, "xyz", match_not_eow), "none");
   // Here the boundary lies between z and the exclamation mark, not at the end of the text as in
   // the two cases above.
   EXPECT_EQ(search_all(z_boundary, "xyz!"), "2,3");
   auto within = [](const char* l) {
      return [l](auto& b) {
         b.simple(syntax_element_within_word);
         b.lit(l);
         b.finish("\\Bx", 1, regbase::restart_any);
      };
   };
   // Position 1 has x before it and y after it, both word characters, so it lies within a word.
   EXPECT_EQ(search_all(within("y"), "xyz"), "1,2");
   EXPECT_EQ(search_all(within("x"), "xyz"), "none") << "never at the start";
   auto end_within = [](auto& b) {
      b.lit("z");
      b.simple(syntax_element_within_word);
      b.finish("z\\B", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(end_within, "xyz"), "none") << "never at the end";
   auto word_end = [](auto& b) {
      b.lit("b");
      b.simple(syntax_element_word_end);
      b.finish("b\\>", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(word_end, "ab bc"), "1,2");
   EXPECT_EQ(search_all(word_end, "ab", match_not_eow), "none");
}

TEST(MatcherPrograms, BufferAssertions)
{
   auto buffer_a = [](auto& b) {
      b.simple(syntax_element_buffer_start);
      b.lit("a");
      b.finish("\\Aa", 1, regbase::restart_buf);
   };
   // The second find() starts at 1, which is not the start of the buffer, so the second a is not
   // reported.
   EXPECT_EQ(find_each(buffer_a, "aa"), (spans{"0,1"}));
   EXPECT_EQ(search_all(buffer_a, "aa", match_not_bob), "none");
   auto soft_end = [](auto& b) {
      b.lit("ab");
      b.simple(syntax_element_soft_buffer_end);
      b.finish("ab\\Z", 1, regbase::restart_any);
   };
   // The soft end accepts a run of newlines before the real end, and the newlines are not part of
   // the match. In the next case an x after the newline breaks the run.
   EXPECT_EQ(search_all(soft_end, "ab\n\n"), "0,2");
   EXPECT_EQ(search_all(soft_end, "ab\nx"), "none");
   EXPECT_EQ(search_all(soft_end, "ab", match_not_eob), "none");
   auto hard_end = [](auto& b) {
      b.lit("ab");
      b.simple(syntax_element_buffer_end);
      b.finish("ab\\z", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(hard_end, "ab\n\n"), "none");
   EXPECT_EQ(search_all(hard_end, "xab"), "1,3");
   auto continue_a = [](auto& b) {
      b.simple(syntax_element_restart_continue);
      b.lit("a");
      b.finish("\\Ga", 1, regbase::restart_continue);
   };
   // Each find() must match exactly where the previous one ended: 0, then 1. At 2 stands b, and
   // the driver does not search on from there, so the list ends.
   EXPECT_EQ(find_each(continue_a, "aab"), (spans{"0,1", "1,2"}));
}

TEST(MatcherPrograms, DotAndItsFlags)
{
   auto dot = [](unsigned char mask) {
      return [mask](auto& b) {
         b.lit("a");
         b.wild(mask);
         b.finish("a.", 1, regbase::restart_any);
      };
   };
   using morvik::re_detail::dont_care;
   using morvik::re_detail::force_newline;
   using morvik::re_detail::force_not_newline;
   // The mask of the node comes before the flag: dont_care leaves newlines to
   // match_not_dot_newline, force_newline accepts them in spite of it, and force_not_newline
   // refuses them even without it.
   EXPECT_EQ(search_all(dot(dont_care), "a\n"), "0,2");
   EXPECT_EQ(search_all(dot(dont_care), "a\n", match_not_dot_newline), "none");
   EXPECT_EQ(search_all(dot(force_newline), "a\n", match_not_dot_newline), "0,2");
   EXPECT_EQ(search_all(dot(force_not_newline), "a\n"), "none");
   // The length has to be given, since a string built from the literal alone would end before the
   // zero character that the dot is to match.
   EXPECT_EQ(search_all(dot(dont_care), std::string("a\0", 2)), "0,2");
   EXPECT_EQ(search_all(dot(dont_care), std::string("a\0", 2), match_not_dot_null), "none");
   EXPECT_EQ(search_all(dot(dont_care), "a"), "none");
}

TEST(MatcherPrograms, MapSetAndToggleCase)
{
   auto set = [](auto& b) {
      b.set("abc");
      b.finish("[abc]", 1, regbase::restart_any);
   };
   EXPECT_EQ(search_all(set, "xxb"), "2,3");
   EXPECT_EQ(search_all(set, "xyz"), "none");
   // a(?i)b: the toggle folds the subject from there on.
   auto toggle = [](auto& b) {
      b.lit("a");
      b.toggle_case(true);
      b.lit("b");
      b.finish("a(?i)b", 1, regbase::restart_any);
   };
   // The A at 0 fails because the toggle comes after the a and does not reach back. At 3 the a
   // matches exactly, and B is folded to b.
   EXPECT_EQ(search_all(toggle, "AB aB"), "3,5");
}

TEST(MatcherPrograms, EntryModesAndTheirFlags)
{
   // As compiled: a literal cannot match the empty string, so no attempt
   // is made at the end of the text.
   auto lit = [](const char* l) {
      return [l](auto& b) {
         b.lit(l);
         b.finish(l, 1, regbase::restart_any);
         b.data().m_can_be_null = 0;
      };
   };
   EXPECT_EQ(search_all(lit("b"), "ab", match_continuous), "none");
   EXPECT_EQ(search_all(lit("a"), "ab", match_continuous), "0,1");
   EXPECT_EQ(match_all(lit("abc"), "abc"), "0,3");
   // A match that leaves the d over does not count for regex_match, though a search would accept
   // it.
   EXPECT_EQ(match_all(lit("abc"), "abcd"), "none");
   EXPECT_EQ(match_all(lit("abc"), "ab"), "none");
   // The text runs out while the pattern still fits. The call succeeds with entry 0 marked as
   // unmatched, and describe() shows that as "-".
   EXPECT_EQ(match_all(lit("abc"), "ab", match_partial), "-");
   EXPECT_EQ(search_all(lit("abc"), "xab", match_partial), "-");
   EXPECT_EQ(search_all(lit("abc"), "xy", match_partial), "none");
   EXPECT_EQ(search_all(lit("abc"), "", match_partial), "none");

   hand_regex e = make_hand_regex(narrow_build(lit("abc")));
   morvik::cmatch m;
   const char* t = "xab";
   ASSERT_TRUE(morvik::regex_search(t, m, e, match_partial));
   EXPECT_FALSE(m[0].matched);
   // A partial match keeps its range even though matched is false: it begins where the attempt
   // began, at 1, and ends at the end of the text.
   EXPECT_EQ(m[0].first, t + 1);
   EXPECT_EQ(m[0].second, t + 3);
}

// a|"" behaves as a* does on these texts.
auto a_or_empty = [](auto& b) {
   int a = b.alt();
   b.lit("a");
   int j = b.jump();
   // Both targets are the end of the program, so the second way matches the empty string, and it
   // is tried only after a has failed.
   b.set_alt(a, b.size());
   b.set_alt(j, b.size());
   b.finish("a|", 1, regbase::restart_any);
};

TEST(MatcherPrograms, RepeatedFindStepsOverEmptyMatches)
{
   // At 0 the text has b, so the first match is empty. The next find() must not report 0,0 again
   // and reaches the a at 1. The empty match at the end, 2,2, follows a match that was not empty
   // and is reported too.
   EXPECT_EQ(find_each(a_or_empty, "ba"), (spans{"0,0", "1,2", "2,2"}));
   EXPECT_EQ(find_each(a_or_empty, ""), (spans{"0,0"}));
   EXPECT_EQ(find_each(a_or_empty, "b", match_not_null), (spans{}));
   // The flag refuses the empty match at 0 and also the one at 2, where the second find() begins.
   EXPECT_EQ(find_each(a_or_empty, "ba", match_not_initial_null), (spans{"1,2"}));
   // The prefix of the match after an empty one starts at the previous end.
   hand_regex e = make_hand_regex(narrow_build(a_or_empty));
   morvik::cmatch m;
   const char* t = "ba";
   morvik::re_detail::perl_matcher<const char*, morvik::cmatch::allocator_type, ascii_test_traits<char> > matcher(
      t, t + 2, m, e, match_default, t);
   ASSERT_TRUE(matcher.find());
   ASSERT_TRUE(matcher.find());
   EXPECT_EQ(m.prefix().first, t);
   EXPECT_EQ(m.prefix().str(), "b");
}

TEST(MatcherPrograms, MisuseIsReported)
{
   // A default-constructed expression has no program, which the entry points report by throwing,
   // not by returning false.
   hand_regex empty;
   morvik::cmatch m;
   const char* t = "a";
   try {
      // Written out as try and catch because the message is checked as well as the type. The
      // failure after the call records the case in which nothing is thrown.
      morvik::regex_search(t, m, empty);
      ADD_FAILURE() << "no exception";
   } catch (const std::invalid_argument& ex) {
      EXPECT_STREQ(ex.what(), "Invalid regular expression object");
   }
   EXPECT_THROW(morvik::regex_match(t, m, empty), std::invalid_argument);

   hand_regex e = make_hand_regex(narrow_build(a_or_empty));
   try {
      morvik::regex_search(t, m, e, match_extra | match_posix);
      ADD_FAILURE() << "no exception";
   } catch (const std::logic_error& ex) {
      EXPECT_STREQ(ex.what(), "Usage Error: Can't mix regular expression captures with POSIX matching rules");
   }
   EXPECT_THROW(morvik::regex_match(t, m, e, match_extra | match_posix), std::logic_error);

   hand_regex failing = make_hand_regex(narrow_build([](auto& b) {
      b.lit("a");
      // The text would match this literal. The failbit among the options alone makes the search
      // return false, and without an exception.
      b.finish("a", 1, regbase::restart_any, regbase::failbit);
   }));
   EXPECT_FALSE(morvik::regex_search(t, m, failing));
}

TEST(MatcherPrograms, CaptureHistoryOfMatchExtraFollowsBacktracking)
{
   hand_regex e = make_hand_regex(narrow_build(alt_captures));
   morvik::cmatch m;
   const char* t = "ay";
   ASSERT_TRUE(morvik::regex_search(t, m, e, match_extra));
   // Group 1 was closed at 0,1 before x failed on y. Restoring the group is not enough: the entry
   // added to its history has to go too.
   EXPECT_TRUE(m.captures(1).empty()) << "group 1 closed only on a failed path";
   ASSERT_EQ(m.captures(2).size(), 1u);
   EXPECT_EQ(m.captures(2)[0].str(), "a");
}

TEST(MatcherPrograms, CombiningSequence)
{
   // \X over wide text: one character and the marks that follow it.
   hand_wregex e = make_hand_wregex([](program_builder<wchar_t>& b) {
      b.simple(morvik::re_detail::syntax_element_combining);
      b.finish("\\X", 1, regbase::restart_any);
   });
   const wchar_t text[] = {L'a', 0x300, 0x301, L'b', 0};
   morvik::wcmatch m;
   ASSERT_TRUE(morvik::regex_search(text, m, e));
   EXPECT_EQ(m.position(0), 0);
   // The base letter and both marks form one match of three code units. The b ends it, as it is
   // not a mark.
   EXPECT_EQ(m.length(0), 3);
   const wchar_t lone_mark[] = {0x300, L'c', 0};
   ASSERT_TRUE(morvik::regex_search(lone_mark, m, e));
   EXPECT_EQ(m.position(0), 1) << "a mark cannot start the sequence";
   // Narrow text has no combining marks.
   EXPECT_EQ(search_all([](auto& b) {
                b.simple(morvik::re_detail::syntax_element_combining);
                b.finish("\\X", 1, regbase::restart_any);
             },
                        "ab"),
             "0,1");
}

TEST(MatcherPrograms, LongSetOfClasses)
{
   // A set decided by its classes alone: [[:w:]] and [^[:w:]].
   auto set = [](bool negated) {
      return [negated](auto& b) {
         // The set names no characters, just a class mask and whether to negate it, so the answer
         // comes from the traits' class test.
         b.long_set(ascii_test_traits<char>::word_class, negated);
         b.finish("[[:w:]]", 1, regbase::restart_any);
      };
   };
   EXPECT_EQ(search_all(set(false), "  x "), "2,3");
   EXPECT_EQ(search_all(set(true), "xy z"), "2,3");
   EXPECT_EQ(search_all(set(false), " - "), "none");
}

// ------------------------------------------------------------ limits

template <class F>
std::ptrdiff_t estimate(F build, std::size_t pattern_len, std::size_t text_len)
{
   // No search is run here. The matcher works out its limit when it is constructed, from the
   // length of the pattern and the length of the text, and the function reads it back.
   hand_regex e = make_hand_regex(narrow_build(build), std::string(pattern_len, 'p'));
   std::string text(text_len, 'a');
   morvik::cmatch m;
   morvik::re_detail::perl_matcher<const char*, morvik::cmatch::allocator_type, ascii_test_traits<char> > matcher(
      text.data(), text.data() + text.size(), m, e, match_default, text.data());
   return matcher.get_max_state_count();
}

TEST(MatcherLimits, StateCountEstimates)
{
   // The estimate reads the pattern length; only that differs here.
   auto with_len = [](std::size_t n) {
      return [n](auto& b) {
         b.lit("a");
         b.finish(std::string(n, 'p'), 1, regbase::restart_any);
      };
   };
   // With L for the pattern length, N for the text length and an empty one counted as 1, the
   // expected values are the larger of L*L*N and N*N plus 100,000. For 3 and 10 that is 90 against
   // 100, so 100,100; for 3 and 0 it is 9 against 1, so 100,009.
   EXPECT_EQ(estimate(with_len(3), 3, 10), 100100);
   EXPECT_EQ(estimate(with_len(3), 3, 0), 100009);
   EXPECT_EQ(estimate(with_len(0), 0, 0), 100001);
   EXPECT_EQ(estimate(with_len(1), 1, 3000), 9100000);
   // Past the allowance of 10,000,000 + 1,000 per character, the allowance
   // decides: the square terms no longer buy minutes.
   EXPECT_EQ(estimate(with_len(1), 1, 5000), 15000000);
   EXPECT_EQ(estimate(with_len(1), 1, 50000), 60000000);
   EXPECT_EQ(estimate(with_len(100), 100, 40000), 50000000);
   // L*L*N is 10,000,000,000 here. The product has to be handled without wrapping round, or a
   // small wrong value could slip in under the allowance.
   EXPECT_EQ(estimate(with_len(1000), 1000, 10000), 20000000) << "L*L*N out of 32-bit range";
}

// n groups (a|a) in a row: every group leaves a capture record and an
// alternative on the stack.  The pattern length given to the estimate is
// kept small so that runaway cases hit the state limit quickly.
template <class B>
void alt_groups(B& b, int first, int n)
{
   // Both branches match the same a, so n groups give 2^n paths over one text. The groups are
   // numbered from first to first + n - 1, and finish() has to be given first + n as the count.
   for (int i = first; i < first + n; ++i) {
      b.startmark(i);
      int a = b.alt();
      b.lit("a");
      int j = b.jump();
      int second = b.lit("a");
      int e = b.endmark(i);
      b.set_alt(a, second);
      b.set_alt(j, e);
   }
}

// n groups (a) in a row: one capture record each.
template <class B>
void plain_groups(B& b, int first, int n)
{
   // There is no alternative here, so the program has a single path and what grows is the stack,
   // not the number of states.
   for (int i = first; i < first + n; ++i) {
      b.startmark(i);
      b.lit("a");
      b.endmark(i);
   }
}

std::uint32_t cached_blocks()
{
   // The cache is shared by all threads. The lock is held until the function returns, so the count
   // is read under it.
   morvik::scoped_static_mutex_lock g(morvik::re_detail::block_cache.mut, true);
   return morvik::re_detail::block_cache.cached_blocks;
}

// Fills the cache so that a leaked block shows as a shortfall.
void prime_block_cache()
{
   std::vector<void*> blocks;
   // The blocks are all held at the same time before any goes back. Returning each one at once
   // would hand out the same block over and over and leave the cache no fuller.
   for (int i = 0; i < morvik::re_detail::max_cached_blocks; ++i)
      blocks.push_back(morvik::re_detail::get_mem_block());
   for (void* p : blocks)
      morvik::re_detail::put_mem_block(p);
}

// 200 captures (several stack blocks), then 2^20 ways to fail before b.
auto runaway(bool independent)
{
   return [independent](auto& b) {
      int j0 = -1;
      if (independent) {
         b.startmark(-3);
         j0 = b.jump();
      }
      plain_groups(b, 1, 200);
      // These are groups 201 to 220, which makes the count 221 together with the whole match.
      alt_groups(b, 201, 20);
      b.lit("b");
      if (independent)
         b.set_alt(j0, b.endmark(-3));
      // With a pattern text of one character and 220 characters to search, the state limit is 220
      // * 220 + 100,000 = 148,400, far below the 2^20 = 1,048,576 paths.
      b.finish("x", 221, regbase::restart_any);
   };
}

TEST(MatcherLimits, ComplexityErrorGivesBackEveryBlock)
{
   for (bool independent : {false, true}) {
      hand_regex e = make_hand_regex(narrow_build(runaway(independent)));
      // One a for each of the 220 groups, so every path gets as far as the b and fails there at
      // the end of the text.
      std::string text(220, 'a');
      // The cache is filled before the count is taken. Otherwise blocks newly allocated by the
      // search could raise the count and hide a loss.
      prime_block_cache();
      const std::uint32_t before = cached_blocks();
      morvik::smatch m;
      try {
         morvik::regex_search(text, m, e);
         ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& ex) {
         EXPECT_STREQ(ex.what(), morvik::re_detail::get_default_error_string(error_complexity));
      }
      // The exception passes through the matching of the independent group in the second round,
      // and the blocks in use at that point have to come back as well.
      EXPECT_EQ(cached_blocks(), before) << (independent ? "inside an independent group" : "");
      text.push_back('b');
      // With the b added the first path succeeds, so the same program stays below the limit. It
      // also shows that the expression and the results can be used again after the exception.
      EXPECT_TRUE(morvik::regex_search(text, m, e));
      EXPECT_EQ(cached_blocks(), before);
   }
}

TEST(MatcherLimits, StackErrorBeyondTheBlockLimit)
{
   // More capture records than 1 + 1024 blocks hold, all on one path.
   const int n = 250000;
   // The program has 250,000 groups of three nodes, 750,000 in all, while the state limit for a
   // text of this length is 260,000,000. The stack therefore has to give out first, and the error
   // is error_stack, not error_complexity.
   hand_regex e = make_hand_regex(narrow_build([n](auto& b) {
      plain_groups(b, 1, n);
      b.finish("x", static_cast<unsigned>(n) + 1, regbase::restart_any);
   }));
   std::string text(static_cast<std::size_t>(n), 'a');
   prime_block_cache();
   const std::uint32_t before = cached_blocks();
   morvik::smatch m;
   try {
      morvik::regex_search(text, m, e);
      ADD_FAILURE() << "no exception";
   } catch (const std::runtime_error& ex) {
      EXPECT_STREQ(ex.what(), morvik::re_detail::get_default_error_string(error_stack));
   }
   EXPECT_EQ(cached_blocks(), before);
}

// Each attempt needs a few blocks and gives them back; a long search makes
// thousands of attempts and must not run out of its allowance.
TEST(MatcherLimits, TheBlockLimitCountsBlocksInUseNotBlocksEverTaken)
{
   // The text has no x, so an attempt captures up to 300 groups, fails and gives everything up. Of
   // the 2,000 positions, 0 to 1,700 have enough text for all 300.
   hand_regex e = make_hand_regex(narrow_build([](auto& b) {
      plain_groups(b, 1, 300);
      b.lit("x");
      b.finish("x", 301, regbase::restart_any);
   }));
   std::string text(2000, 'a');
   morvik::smatch m;
   // The point is that the call returns at all: a limit that added up the blocks of all attempts
   // would end it with an exception.
   EXPECT_FALSE(morvik::regex_search(text, m, e));
}

TEST(MatcherLimits, ThousandsOfSearchesLoseNoBlock)
{
   hand_regex e = make_hand_regex(narrow_build([](auto& b) {
      // The first path succeeds and leaves the second branches of 200 groups on the stack, so the
      // blocks are given back after a success here, not by backtracking.
      alt_groups(b, 1, 200);
      b.finish("x", 201, regbase::restart_any);
   }));
   std::string text(200, 'a');
   prime_block_cache();
   const std::uint32_t before = cached_blocks();
   morvik::smatch m;
   for (int i = 0; i < 1000; ++i)
      ASSERT_TRUE(morvik::regex_search(text, m, e));
   // A loss of a single block in any of the searches would leave the full cache one short.
   EXPECT_EQ(cached_blocks(), before);
}

// Carries the request to the thread and the outcome back. It owns neither pointer, so the
// expression and the text have to live until the thread is joined.
struct thread_search {
   const hand_regex* e;
   const std::string* text;
   bool found;
   bool threw;
};

void* run_search(void* arg)
{
   thread_search* s = static_cast<thread_search*>(arg);
   // An exception must not leave a thread function, as that would end the whole program. It is
   // noted in the struct, and the test checks it after the join.
   try {
      morvik::smatch m;
      // A match that stopped early would not have needed the deep stack, so the length has to be
      // that of the whole text.
      s->found = morvik::regex_search(*s->text, m, *s->e) && m.length(0) == static_cast<std::ptrdiff_t>(s->text->size());
   } catch (...) {
      s->threw = true;
   }
   return nullptr;
}

// Tens of thousands of records on the backtracking stack, none on the
// machine stack: the search runs on a thread with a 256 KiB stack.
TEST(MatcherLimits, DeepSearchRunsOnASmallMachineStack)
{
   const int n = 20000;
   hand_regex e = make_hand_regex(narrow_build([n](auto& b) {
      // Every group leaves a capture record and an alternative, so the 20,000 groups put at least
      // 40,000 records on the stack. A matcher that called itself for each of them would not get
      // by with 256 KiB.
      alt_groups(b, 1, n);
      b.finish("x", static_cast<unsigned>(n) + 1, regbase::restart_any);
   }));
   std::string text(static_cast<std::size_t>(n), 'a');
   thread_search s{&e, &text, false, false};
   pthread_attr_t attr;
   ASSERT_EQ(pthread_attr_init(&attr), 0);
   // The size applies to threads created with these attributes afterwards, so it is set before
   // pthread_create().
   ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
   pthread_t th;
   ASSERT_EQ(pthread_create(&th, &attr, run_search, &s), 0);
   // The thread works on s, e and text, which are locals of this test. The join keeps them alive
   // long enough and makes the two flags readable below.
   pthread_join(th, nullptr);
   pthread_attr_destroy(&attr);
   EXPECT_FALSE(s.threw);
   EXPECT_TRUE(s.found);
}

// ------------------------------------------------------------ wide maps

// A code unit such as (wchar_t)-1 selects no map entry: maps describe
// 0..255 only, and every other code unit may start anything.
const wchar_t odd = static_cast<wchar_t>(-1);
const wchar_t high = static_cast<wchar_t>(0x161); // low byte is 'a'

TEST(MatcherPrograms, WideCodeUnitsOutsideTheMapsAreNotTruncated)
{
   hand_wregex lit = make_hand_wregex([](program_builder<wchar_t>& b) {
      b.literal(std::wstring(1, odd));
      b.finish("x", 1, regbase::restart_any);
      // Only 'q' may start a match according to the start map.
      std::memset(b.data().m_startmap, 0, sizeof(b.data().m_startmap));
      // With every other entry cleared, a driver that cut the code unit down to a byte, or took it
      // as an index, would pass over the position where the literal stands.
      b.data().m_startmap[static_cast<unsigned char>('q')] = morvik::re_detail::mask_any;
      b.data().m_can_be_null = 0;
   });
   std::wstring text = L"zz";
   text.push_back(odd);
   morvik::wcmatch m;
   ASSERT_TRUE(morvik::regex_search(text.c_str(), m, lit));
   // Both z's are ruled out by the map, and the code unit at 2 is tried although the map says
   // nothing about it.
   EXPECT_EQ(m.position(0), 2);

   // An alternative whose maps allow 'x' and 'y' only.
   hand_wregex alt = make_hand_wregex([](program_builder<wchar_t>& b) {
      // The two arguments narrow the maps, one character for each branch. Neither code unit
      // searched for below has an entry, so the matcher has to try both branches.
      int a = b.alt('x', 'y');
      b.literal(std::wstring(1, odd));
      int j = b.jump();
      int second = b.literal(std::wstring(1, high));
      b.set_alt(a, second);
      b.set_alt(j, b.size());
      b.finish("x|y", 1, regbase::restart_any);
   });
   // The string is a temporary that ends with the statement, so m refers to nothing usable
   // afterwards and just the returned value is checked.
   EXPECT_TRUE(morvik::regex_search(std::wstring(1, odd).c_str(), m, alt));
   EXPECT_TRUE(morvik::regex_search(std::wstring(1, high).c_str(), m, alt));

   hand_wregex set = make_hand_wregex([](program_builder<wchar_t>& b) {
      // A set holds entries for 0 to 255, so a code unit above that is not a member. Cut down to
      // its low byte, 0x161 would become 0x61 and match the a.
      b.set("a");
      b.finish("[a]", 1, regbase::restart_any);
   });
   EXPECT_FALSE(morvik::regex_search(std::wstring(1, high).c_str(), m, set)) << "0x161 is not 'a'";
   EXPECT_FALSE(morvik::regex_search(std::wstring(1, odd).c_str(), m, set));
   EXPECT_TRUE(morvik::regex_search(L"a", m, set));
}

} // namespace
