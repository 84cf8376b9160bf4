// Sealing a program: node insertion, links, repeat ids and kinds,
// recursion targets, look-behind widths, leading repeats, and the three
// builder errors on both failure paths.  Programs are assembled node by
// node, since the parser cannot produce repeats, look-behinds or
// recursions yet.
#include <morvik/regex/v4/basic_regex.hpp>

#include "ascii_traits.hpp"
#include "program_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace morvik;
using namespace morvik::re_detail;
using test_support::kinds_from;
using test_support::program_builder;

typedef program_builder<char>    narrow_builder;
typedef program_builder<wchar_t> wide_builder;
typedef narrow_builder::offset   offset;

TEST(BuilderNodes, AppendLinksAndInsertKeepsTheLastNode)
{
   narrow_builder b;
   const offset a = b.lit("a");
   const offset x = b.lit("x");
   // Insert in front of x: the inserted node leads to x, and appending
   // still links from x (now moved).
   re_syntax_base* ins = b.insert_state(x, syntax_element_start_line);
   // Before finish() a link is a byte distance from its own node, which survives a move of the
   // storage. The inserted node has the size of a bare re_syntax_base, so its successor starts
   // that many bytes further on.
   EXPECT_EQ(ins->next.i, static_cast<std::ptrdiff_t>(sizeof(re_syntax_base)));
   // Appending right after the insertion shows which node counts as the last one. Linked from the
   // inserted node instead of x, the end-line node would cut x out of the chain.
   b.node(syntax_element_end_line);
   b.finish("ax");
   EXPECT_EQ(kinds_from(b.first()), (std::vector<int>{syntax_element_literal, syntax_element_start_line,
                                                      syntax_element_literal, syntax_element_end_line,
                                                      syntax_element_match}));
   EXPECT_EQ(a, 0);
   EXPECT_EQ(b.data().m_first_state, b.data().m_data.data());
   // The match node is last, its successor null; the text copy follows.
   const re_syntax_base* last = b.first();
   // After finish() the links are real pointers, and the null successor of the match node ends the
   // walk.
   while (last->next.p)
      last = last->next.p;
   EXPECT_EQ(last->type, syntax_element_match);
   EXPECT_EQ(std::string(b.data().m_expression), "ax");
   EXPECT_EQ(b.data().m_expression_len, 2);
}

TEST(BuilderNodes, LiteralsMergeUntilAnotherNodeIntervenes)
{
   // With icase on, literals are stored folded, so 'A' and 'b' become one node holding "ab".
   // Switching case off appends a node of its own, which ends the run, and 'C' then starts a new
   // literal and keeps its case.
   narrow_builder b(regex_constants::icase);
   b.append_literal('A');
   b.append_literal('b');
   b.toggle_case(false);
   b.append_literal('C');
   b.finish();
   const re_literal* first = static_cast<const re_literal*>(b.first());
   ASSERT_EQ(first->length, 2u);
   // The characters lie directly behind the re_literal header, so first + 1 is their address. The
   // length is given explicitly instead of relying on a terminator.
   EXPECT_EQ(std::string(reinterpret_cast<const char*>(first + 1), 2), "ab");
   // The first step reaches the case toggle, the second the literal behind it.
   const re_literal* second = static_cast<const re_literal*>(first->next.p->next.p);
   ASSERT_EQ(second->type, syntax_element_literal);
   EXPECT_EQ(*reinterpret_cast<const char*>(second + 1), 'C');
}

TEST(BuilderNodes, StorageGrowthKeepsLinksValid)
{
   narrow_builder b;
   // Literal and dot alternate so that no two literals merge: 400 pairs and the match node make
   // 801. A link damaged when the storage moved would shorten the walk or lead it astray.
   for (int i = 0; i < 400; ++i) {
      b.lit("x");
      b.dot();
   }
   b.finish();
   EXPECT_EQ(kinds_from(b.first()).size(), 801u);
}

TEST(RepeatKinds, SingleNodeBodiesGetSpecialisedKinds)
{
   basic_char_set<char, ascii_traits<char> > narrow_set;
   narrow_set.add_single(digraph<char>('a'));
   basic_char_set<wchar_t, ascii_traits<wchar_t> > wide_set;
   wide_set.add_single(digraph<wchar_t>(L'a'));

   narrow_builder b;
   const offset r1 = b.repeat(0, repeat_unbounded, [&] { b.lit("a"); });
   const offset r2 = b.repeat(0, repeat_unbounded, [&] { b.dot(); });
   const offset r3 = b.repeat(0, repeat_unbounded, [&] { b.set(narrow_set); });
   // The group marks make the body more than one node, so this repeat keeps the general kind
   // although its text is as simple as the others.
   const offset r4 = b.repeat(0, repeat_unbounded, [&] {
      b.brace(syntax_element_startmark, 1);
      b.lit("ab");
      b.brace(syntax_element_endmark, 1);
   });
   b.finish();
   EXPECT_EQ(b.at<re_repeat>(r1)->type, syntax_element_char_rep);
   EXPECT_EQ(b.at<re_repeat>(r2)->type, syntax_element_dot_rep);
   EXPECT_EQ(b.at<re_repeat>(r3)->type, syntax_element_short_set_rep);
   EXPECT_EQ(b.at<re_repeat>(r4)->type, syntax_element_rep);
   // Ids in program order.
   EXPECT_EQ(b.at<re_repeat>(r1)->state_id, 0);
   EXPECT_EQ(b.at<re_repeat>(r4)->state_id, 3);

   wide_builder w;
   // The same one-character set gives the short kind for char and the long kind for wchar_t, so
   // the character type alone decides here.
   const offset wr = w.repeat(0, repeat_unbounded, [&] { w.set(wide_set); });
   w.finish();
   EXPECT_EQ(w.at<re_repeat>(wr)->type, syntax_element_long_set_rep);
}

TEST(RepeatKinds, LeadingSingleNodeRepeatIsMarkedUnlessBackrefsExist)
{
   narrow_builder b;
   // The opening mark of group 0 stands in front of the repeat but consumes no text, so the repeat
   // still counts as leading.
   b.brace(syntax_element_startmark, 0);
   const offset r = b.repeat(0, repeat_unbounded, [&] { b.dot(); });
   b.lit("foo");
   b.finish();
   EXPECT_TRUE(b.at<re_repeat>(r)->leading);

   narrow_builder with_backref;
   // This repeat does come first; the back-reference after it is what withholds the mark. The
   // whole program therefore has to be known before leading can be set.
   const offset r2 = with_backref.repeat(0, repeat_unbounded, [&] { with_backref.dot(); });
   with_backref.brace(syntax_element_backref, 1);
   with_backref.finish();
   EXPECT_FALSE(with_backref.at<re_repeat>(r2)->leading);

   narrow_builder not_first;
   not_first.lit("x");
   const offset r3 = not_first.repeat(0, repeat_unbounded, [&] { not_first.dot(); });
   not_first.finish();
   EXPECT_FALSE(not_first.at<re_repeat>(r3)->leading);
}

namespace {

// (?<=...) around `body`, followed by x; returns the backstep's width, or
// the error message.
template <class F>
std::string lookbehind_width(F body)
{
   // Built without no_except, so a refused body arrives as an exception. The helper then returns
   // its message, and callers compare one string for success and failure alike.
   narrow_builder b;
   const offset lb = b.lookbehind([&] { body(b); });
   b.lit("x");
   try {
      b.finish();
   } catch (const regex_error& e) {
      // Checked here for every refused body, so the callers need to look at the message alone.
      EXPECT_EQ(e.code(), regex_constants::error_bad_pattern);
      EXPECT_EQ(e.position(), 0);
      return e.what();
   }
   // The node at lb leads to a jump, and the jump to the backstep, whose index field holds the
   // computed width.
   const re_syntax_base* jump = b.at(lb)->next.p;
   return std::to_string(static_cast<const re_brace*>(jump->next.p)->index);
}

// Alternatives A|B|... each appended by one function, all rejoining.
template <class Builder>
void alternation(Builder& b, const std::vector<std::function<void()> >& branches)
{
   // For A|B the nodes are: alternative, A, jump, B. Each branch but the last has an alternative
   // in front and a jump behind it. The list of branches must not be empty, since the last one is
   // called unconditionally.
   std::vector<offset> jumps;
   for (std::size_t i = 0; i + 1 < branches.size(); ++i) {
      const offset a = b.alt();
      branches[i]();
      jumps.push_back(b.jump());
      // Linked after the jump has been appended, so the other way out of the alternative leads to
      // the start of the next branch and not into that jump.
      b.link(a, b.here());
   }
   branches.back()();
   // The common end is known only once the last branch has been appended, which is why the jumps
   // were collected and are linked now.
   const offset end = b.here();
   for (offset j : jumps)
      b.link(j, end);
}

const char* const bad_lookbehind = "Invalid lookbehind assertion encountered in the regular expression.";

} // namespace

// Widths add up along the chain: a literal counts its length, a dot 1, and an exact repeat its
// count times the body, 3 * 1 here. Group marks count nothing, so a dot and a captured "ab" give 1
// + 2 = 3. Alternatives of equal width count once.
TEST(LookbehindWidth, FixedWidthsAreComputed)
{
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) { b.lit("abc"); }), "3");
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) {
                alternation(b, {[&] { b.lit("a"); }, [&] { b.lit("b"); }});
             }),
             "1");
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) { b.repeat(3, 3, [&] { b.lit("x"); }); }), "3");
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) {
                b.dot();
                b.brace(syntax_element_startmark, 1);
                b.lit("ab");
                b.brace(syntax_element_endmark, 1);
             }),
             "3");
}

// Each body can match texts of more than one length: branches of 1 and 2, a repeat without an
// upper bound, a repeat of 2 to 3, and a back-reference, whose length depends on what the group
// captured.
TEST(LookbehindWidth, VariableWidthsFail)
{
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) {
                alternation(b, {[&] { b.lit("a"); }, [&] { b.lit("bc"); }});
             }),
             bad_lookbehind);
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) { b.repeat(1, repeat_unbounded, [&] { b.lit("a"); }); }),
             bad_lookbehind);
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) { b.repeat(2, 3, [&] { b.lit("x"); }); }), bad_lookbehind);
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) { b.brace(syntax_element_backref, 1); }), bad_lookbehind);
}

// A width beyond int used to overflow the sum (undefined behaviour); it
// is reported as a look-behind without a usable fixed width.
TEST(LookbehindWidth, WidthsBeyondIntAreRefusedWithoutOverflow)
{
   // One repeat of 2000000000 still fits a 32-bit int, whose maximum is 2147483647. Two in a row
   // would need 4000000000, so it is the sum and not either part that is refused.
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) { b.repeat(2000000000, 2000000000, [&] { b.lit("a"); }); }),
             "2000000000");
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) {
                b.repeat(2000000000, 2000000000, [&] { b.lit("a"); });
                b.repeat(2000000000, 2000000000, [&] { b.lit("b"); });
             }),
             bad_lookbehind);
}

// Each branch width is computed once: forty alternations in a row would
// otherwise cost 2^40 walks.
TEST(LookbehindWidth, SequentialAlternationsCostLinearTime)
{
   // Every alternation has width 1 whichever branch is taken, so forty of them sum to 40.
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) {
                for (int i = 0; i < 40; ++i)
                   alternation(b, {[&] { b.lit("a"); }, [&] { b.lit("b"); }});
             }),
             "40");
   // Far past the analysis depth: refused, not a stack overflow.
   EXPECT_EQ(lookbehind_width([](narrow_builder& b) {
                for (int i = 0; i < 20000; ++i)
                   alternation(b, {[&] { b.lit("a"); }, [&] { b.lit("b"); }});
             }),
             bad_lookbehind);
}

// With no_except, finish() returns normally and the failure shows in the data alone: the status
// carries the code, and the expression text is null with length 0 even though a text was passed
// in.
TEST(LookbehindWidth, NoExceptRecordsTheErrorAndFinishes)
{
   narrow_builder b(regex_constants::no_except);
   b.lookbehind([&] { b.repeat(1, 2, [&] { b.lit("a"); }); });
   b.finish("(?<=a{1,2})");
   EXPECT_EQ(b.data().m_status, regex_constants::error_bad_pattern);
   EXPECT_EQ(b.data().m_expression, nullptr);
   EXPECT_EQ(b.data().m_expression_len, 0);
}

TEST(Recursions, TargetsAndRepeatCountersAreResolved)
{
   narrow_builder b;
   b.brace(syntax_element_startmark, 0);
   // Repeat ids follow program order: p is 0, q is 1 and r, inside group 1, is 2. The two repeats
   // in front of the group make its first id differ from 0, so a recursion that ignored the offset
   // would show.
   b.repeat(0, 1, [&] { b.lit("p"); });
   b.repeat(0, 1, [&] { b.lit("q"); });
   const offset g1 = b.brace(syntax_element_startmark, 1);
   b.repeat(0, repeat_unbounded, [&] { b.lit("r"); });
   b.brace(syntax_element_endmark, 1);
   b.brace(syntax_element_startmark, 0);
   const offset rec = b.recurse(1);
   b.toggle_case(false);
   b.brace(syntax_element_endmark, 0);
   const offset rec0 = b.recurse(0);
   b.finish();
   EXPECT_TRUE(b.data().m_has_recursions);
   EXPECT_EQ(b.at<re_recurse>(rec)->alt.p, b.at(g1));
   EXPECT_EQ(b.at<re_recurse>(rec)->state_id, 1); // first repeat inside group 1 is id 2
   // Recursing to 0 means the whole program, so the target is the very first node, here the
   // opening mark of group 0.
   EXPECT_EQ(b.at<re_recurse>(rec0)->alt.p, b.first());
}

TEST(Recursions, NamedTargetsAreLookedUp)
{
   const std::string name = "n";
   const int hash = hash_value_from_capture_name(name.data(), name.data() + name.size());
   narrow_builder b;
   // Binds the name to group 2 while group 1 also exists, so resolving to the first group found
   // would be noticed.
   b.data().set_name(name.data(), name.data() + name.size(), 2);
   b.brace(syntax_element_startmark, 1);
   b.brace(syntax_element_endmark, 1);
   const offset g2 = b.brace(syntax_element_startmark, 2);
   b.lit("a");
   b.brace(syntax_element_endmark, 2);
   // The recursion carries the hash of the name where a numbered one carries the group index;
   // finish() has to translate it.
   const offset rec = b.recurse(hash);
   b.finish();
   EXPECT_EQ(b.at<re_recurse>(rec)->alt.p, b.at(g2));
}

TEST(Recursions, MissingTargetsFailOnBothPaths)
{
   const char* const missing = "Encountered a forward reference to a recursive sub-expression that does not exist.";
   {
      narrow_builder b;
      b.lit("a");
      b.recurse(3);
      try {
         b.finish();
         // Reached only if finish() did not throw. FAIL also returns from the test, so the
         // remaining blocks are then skipped.
         FAIL();
      } catch (const regex_error& e) {
         EXPECT_EQ(e.code(), regex_constants::error_bad_pattern);
         EXPECT_EQ(std::string(e.what()), missing);
      }
   }
   {
      narrow_builder b(regex_constants::no_except);
      b.recurse(3);
      b.finish("(?3)");
      EXPECT_EQ(b.data().m_status, regex_constants::error_bad_pattern);
      EXPECT_EQ(b.data().m_expression, nullptr);
      EXPECT_EQ(b.data().m_expression_len, 0);
   }
   // A name no group bears looks up as -1; it must not resolve to the
   // startmark of a look-ahead, whose index is -1 too.
   {
      const std::string name = "nosuch";
      narrow_builder b;
      // Builds the shape of a look-ahead by hand: an opening mark of index -1, a jump past the
      // body, the body, and the closing mark. It gives a lookup result of -1 something to match by
      // mistake.
      b.brace(syntax_element_startmark, -1);
      const offset j = b.jump();
      b.lit("a");
      b.link(j, b.here());
      b.brace(syntax_element_endmark, -1);
      b.recurse(hash_value_from_capture_name(name.data(), name.data() + name.size()));
      try {
         b.finish();
         FAIL();
      } catch (const regex_error& e) {
         EXPECT_EQ(std::string(e.what()), missing);
      }
   }
}

// Checked whether or not the program recurses anywhere.
TEST(Recursions, ConditionOnAMissingNamedRecursionFails)
{
   const std::string name = "nosuch";
   for (const bool recurses : {true, false}) {
      SCOPED_TRACE(recurses);
      narrow_builder b;
      b.brace(syntax_element_startmark, 0);
      re_brace* cond = static_cast<re_brace*>(b.append_state(syntax_element_assert_backref, sizeof(re_brace)));
      // A condition on a named recursion stores the hash h as -h - 1, which is negative for every
      // h from 0 up and can be turned back: 5 would be stored as -6.
      cond->index = -hash_value_from_capture_name(name.data(), name.data() + name.size()) - 1;
      // The second pass leaves the recursion out, so the condition is the one thing that can make
      // finish() fail there. The same message is expected in both passes.
      if (recurses)
         b.recurse(0);
      try {
         b.finish();
         FAIL();
      } catch (const regex_error& e) {
         EXPECT_EQ(e.code(), regex_constants::error_bad_pattern);
         EXPECT_EQ(std::string(e.what()),
                   "Encountered a forward reference to a marked sub-expression that does not exist.");
      }
      // The flag reports whether a recursion node exists and keeps that value although sealing
      // failed; the condition by itself does not set it.
      EXPECT_EQ(b.data().m_has_recursions, recurses);
   }
}
