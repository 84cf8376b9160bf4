// The programs the parser and builder emit for literals, dots, anchors,
// groups and alternation, in every syntax group and dialect, narrow and
// wide: node kinds in storage order, and the fields the matcher relies on.
#include <morvik/regex/v4/basic_regex.hpp>

#include "ascii_traits.hpp"
#include "program_builder.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace morvik;
using namespace morvik::re_detail;
using test_support::kinds_of;
using test_support::nth_node;

// These use the test traits. The C-runtime traits enter only through morvik::regex and
// morvik::wregex in the first test, so a failure there that spares these two points at the traits
// and not at the parser.
typedef basic_regex<char, ascii_traits<char> >       narrow_regex;
typedef basic_regex<wchar_t, ascii_traits<wchar_t> > wide_regex;

namespace {

// Unscoped with an int base, so the names convert implicitly to the elements of the
// std::vector<int> lists below.
enum : int {
   SM = syntax_element_startmark,
   EM = syntax_element_endmark,
   LIT = syntax_element_literal,
   BOL = syntax_element_start_line,
   EOL = syntax_element_end_line,
   DOT = syntax_element_wild,
   MATCH = syntax_element_match,
   WB = syntax_element_word_boundary,
   WE = syntax_element_word_end,
   BOB = syntax_element_buffer_start,
   EOB = syntax_element_buffer_end,
   JMP = syntax_element_jump,
   ALT = syntax_element_alt
};

// The kinds list is compared whole, so a missing, extra or reordered node fails the row. The
// pattern is a NUL-terminated string and cannot hold an embedded NUL.
struct layout_case {
   const char*              pattern;
   std::uint32_t            flags;
   std::vector<int>         kinds;
};

using morvik_test::widen;

// Each alternative but the last has an ALT before it and a JMP after it: a|b|c gives ALT a JMP,
// ALT b JMP, c. An empty alternative adds no node of its own, so in (a|)|b the inner JMP is
// followed directly by EM.
const layout_case layout_cases[] = {
   // Perl group: the implicit startmark(0), never closed.
   {"abc", regex_constants::perl, {SM, LIT, MATCH}},
   {"a(b)c", regex_constants::perl, {SM, LIT, SM, LIT, EM, LIT, MATCH}},
   {"a|b|c", regex_constants::perl, {SM, ALT, LIT, JMP, ALT, LIT, JMP, LIT, MATCH}},
   {"x(a|b)y", regex_constants::perl, {SM, LIT, SM, ALT, LIT, JMP, LIT, EM, LIT, MATCH}},
   {"(a|)|b", regex_constants::perl, {SM, ALT, SM, ALT, LIT, JMP, EM, JMP, LIT, MATCH}},
   {"|a", regex_constants::perl, {SM, ALT, JMP, LIT, MATCH}},
   {"", regex_constants::perl, {SM, MATCH}},
   {"^a$", regex_constants::perl, {SM, BOL, LIT, EOL, MATCH}},
   {"^a$", regex_constants::perl | regex_constants::no_mod_m, {SM, BOB, LIT, EOB, MATCH}},
   {"a^b$", regex_constants::extended, {SM, LIT, BOL, LIT, EOL, MATCH}},
   {"(a)|b", regex_constants::awk, {SM, ALT, SM, LIT, EM, JMP, LIT, MATCH}},
   {"a|b", regex_constants::egrep, {SM, ALT, LIT, JMP, LIT, MATCH}},
   {"a\nb", regex_constants::egrep, {SM, ALT, LIT, JMP, LIT, MATCH}},
   {"a\nb", regex_constants::extended, {SM, LIT, MATCH}},
   {".", regex_constants::perl, {SM, DOT, MATCH}},
   // Basic group: no implicit group; anchors anywhere; | and ( are text.
   {"a|(b)", regex_constants::basic, {LIT, MATCH}},
   {"\\(a\\)b", regex_constants::basic, {SM, LIT, EM, LIT, MATCH}},
   {"a^b$c", regex_constants::sed, {LIT, BOL, LIT, EOL, LIT, MATCH}},
   {"^*a", regex_constants::basic, {BOL, LIT, MATCH}},
   {"a\nb", regex_constants::grep, {ALT, LIT, JMP, LIT, MATCH}},
   {"a\\|b", regex_constants::basic, {LIT, MATCH}},
   {"a\\|\\(b\\)", regex_constants::emacs, {ALT, LIT, JMP, SM, LIT, EM, MATCH}},
   {"\\bab\\>", regex_constants::emacs, {WB, LIT, WE, MATCH}},
   {"\\bab", regex_constants::basic, {LIT, MATCH}},
   // Literal group: one literal node, then the match node.
   {"a(b|c)^$.", regex_constants::literal, {LIT, MATCH}},
};

// Names the case by its pattern in test listings.
void PrintTo(const layout_case& c, std::ostream* os)
{
   *os << ::testing::PrintToString(std::string(c.pattern));
}

// Instances of this fixture are registered as Dialects/Layout. The plain TEST(Layout, ...) cases
// further down do not use it and form a separate suite.
class Layout : public ::testing::TestWithParam<layout_case> {};

} // namespace

// Compiles each row four times, for two character types and two traits classes, against one
// expected list. The checks are EXPECT, so one failing combination does not hide the others.
TEST_P(Layout, NodeKindsInStorageOrder)
{
   const layout_case& c = GetParam();
   const narrow_regex n(c.pattern, c.flags);
   EXPECT_EQ(kinds_of(n), c.kinds) << c.pattern;
   const std::wstring w = widen(c.pattern);
   const wide_regex wide(w.c_str(), w.c_str() + w.size(), c.flags);
   EXPECT_EQ(kinds_of(wide), c.kinds) << c.pattern;
   // The same through the C-runtime traits.
   const morvik::regex cn(c.pattern, c.flags);
   EXPECT_EQ(kinds_of(cn), c.kinds) << c.pattern;
   const morvik::wregex cw(w.c_str(), w.c_str() + w.size(), c.flags);
   EXPECT_EQ(kinds_of(cw), c.kinds) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Dialects, Layout, ::testing::ValuesIn(layout_cases));

// Storage positions for a|b|c are 0 SM, 1 ALT, 2 a, 3 JMP, 4 ALT, 5 b, 6 JMP, 7 c, 8 MATCH; the
// numbers below index into this list.
TEST(Layout, AlternativesAndJumpsDesignateTheRightNodes)
{
   const narrow_regex e("a|b|c");
   const re_syntax_base* first = e.get_first_state();
   const re_alt* alt1 = nth_node<re_alt>(first, 1);
   const re_jump* jump1 = nth_node<re_jump>(first, 3);
   const re_alt* alt2 = nth_node<re_alt>(first, 4);
   const re_jump* jump2 = nth_node<re_jump>(first, 6);
   const re_syntax_base* c = nth_node(first, 7);
   const re_syntax_base* match = nth_node(first, 8);
   // An ALT's second link leads to the next ALT while more than one alternative remains, and to
   // the last alternative itself otherwise.
   EXPECT_EQ(alt1->alt.p, alt2);
   EXPECT_EQ(alt2->alt.p, c);
   // Both jumps land directly behind the whole alternation, not on the next alternative or on each
   // other.
   EXPECT_EQ(jump1->alt.p, match);
   EXPECT_EQ(jump2->alt.p, match);
   // The ALT is stored ahead of the literal a although | comes later in the pattern, so the
   // startmark's link has to lead to the ALT.
   EXPECT_EQ(nth_node(first, 0)->next.p, alt1);
}

// The implicit startmark of a Perl-group pattern encloses the top-level
// alternation, so entering the program at its first node (as a
// whole-pattern recursion does) reaches every alternative.
TEST(Layout, ImplicitGroupEnclosesTopLevelAlternatives)
{
   for (const char* p : {"x|y", "(x)|y", "x|y|y"}) {
      const narrow_regex e(p);
      const re_brace* sm = nth_node<re_brace>(e.get_first_state(), 0);
      ASSERT_EQ(sm->type, syntax_element_startmark) << p;
      EXPECT_EQ(sm->index, 0);
      // Must be an ASSERT: the cast to re_alt on the next line is valid only for an ALT node.
      ASSERT_EQ(sm->next.p->type, syntax_element_alt) << p;
      const re_syntax_base* second = static_cast<const re_alt*>(sm->next.p)->alt.p;
      // For x|y and (x)|y the link already designates the literal y. For x|y|y it designates the
      // second ALT, and one step along next reaches y. The loop has no null test, so a pattern
      // added here needs a literal in that branch.
      while (second->type != syntax_element_literal)
         second = second->next.p;
      // A literal's characters are stored immediately after its re_literal header, hence the + 1.
      EXPECT_EQ(*reinterpret_cast<const char*>(static_cast<const re_literal*>(second) + 1), 'y') << p;
   }
}

TEST(Layout, GroupBracesCarryIndexAndCaseMode)
{
   const narrow_regex e("(a)(b)", regex_constants::icase);
   const re_syntax_base* s = e.get_first_state();
   // The program is SM SM a EM SM b EM MATCH; positions 2 and 5 are the literals and are skipped.
   // Both braces of a group carry the same index, and the implicit group has 0.
   const int positions[] = {0, 1, 3, 4, 6};
   const int indexes[] = {0, 1, 1, 2, 2};
   for (int i = 0; i < 5; ++i) {
      const re_brace* b = nth_node<re_brace>(s, positions[i]);
      ASSERT_TRUE(b->type == syntax_element_startmark || b->type == syntax_element_endmark);
      EXPECT_EQ(b->index, indexes[i]);
      EXPECT_TRUE(b->icase);
   }
   // The count includes the whole match: two groups plus one.
   EXPECT_EQ(e.mark_count(), 3u);
}

TEST(Layout, LiteralsAreFoldedUnderIcaseAndRunTogether)
{
   // The literal group has no implicit startmark, so the literal is node 0, not node 1 as in Perl
   // patterns.
   const narrow_regex e("ABC", regex_constants::literal | regex_constants::icase);
   const re_literal* l = nth_node<re_literal>(e.get_first_state(), 0);
   ASSERT_EQ(l->type, syntax_element_literal);
   ASSERT_EQ(l->length, 3u);
   // Built from a pointer and a length, so the check does not depend on a terminator after the
   // characters.
   EXPECT_EQ(std::string(reinterpret_cast<const char*>(l + 1), 3), "abc");

   // The string is split because a hex escape takes every hex digit that follows, and b is one.
   const wide_regex w(L"a\x263A" L"b", regex_constants::literal);
   const re_literal* wl = nth_node<re_literal>(w.get_first_state(), 0);
   ASSERT_EQ(wl->length, 3u);
   EXPECT_EQ(reinterpret_cast<const wchar_t*>(wl + 1)[1], L'\x263A');
}

TEST(Layout, DotMaskFollowsTheOptions)
{
   struct {
      const char*   pattern;
      std::uint32_t flags;
      int           mask;
   } cases[] = {
      {".", regex_constants::perl, dont_care},
      {".", regex_constants::perl | regex_constants::mod_s, force_newline},
      {".", regex_constants::perl | regex_constants::no_mod_s, force_not_newline},
      {".", regex_constants::extended, dont_care},
      {".", regex_constants::basic, dont_care},
      {".", regex_constants::emacs, force_newline},
   };
   // The dot is node 1 in the Perl group and node 0 in the basic group, so it is searched for by
   // type.
   for (const auto& c : cases) {
      const narrow_regex e(c.pattern, c.flags);
      const re_syntax_base* s = e.get_first_state();
      while (s->type != syntax_element_wild)
         s = s->next.p;
      EXPECT_EQ(static_cast<const re_dot*>(s)->mask, c.mask) << c.flags;
   }
}

TEST(Layout, FreeSpacingDropsWhiteSpaceAndComments)
{
   // The line feed ends the comment, so c is kept and joins a and b in one literal of three
   // characters.
   const narrow_regex x("a b # comment\nc", regex_constants::perl | regex_constants::mod_x);
   const re_literal* l = nth_node<re_literal>(x.get_first_state(), 1);
   ASSERT_EQ(l->length, 3u);
   EXPECT_EQ(std::string(reinterpret_cast<const char*>(l + 1), 3), "abc");

   // With no_perl_ex, mod_x drops nothing: the spaces and the # stay, making six characters.
   const narrow_regex plain("a b #c", regex_constants::perl | regex_constants::mod_x | regbase::no_perl_ex);
   EXPECT_EQ(nth_node<re_literal>(plain.get_first_state(), 1)->length, 6u);
}

TEST(Layout, PatternCopyIsTerminatedAndCountedInCharacters)
{
   const wide_regex w(L"a(b)(c)");
   EXPECT_EQ(w.size(), 7u);
   EXPECT_EQ(w.mark_count(), 3u);
   // Reading the copy without a length relies on the terminator, which the next check looks at
   // directly, at index 7.
   EXPECT_EQ(std::wstring(w.expression()), L"a(b)(c)");
   EXPECT_EQ(w.expression()[7], L'\0');

   // With nosubs the groups still emit their brace nodes; only the count falls to 1, the whole
   // match.
   const narrow_regex n("(a)(b)", regex_constants::perl | regex_constants::nosubs);
   EXPECT_EQ(n.mark_count(), 1u);
   EXPECT_EQ(kinds_of(n), (std::vector<int>{SM, SM, LIT, EM, SM, LIT, EM, MATCH}));
}

TEST(Layout, SubexpressionLocationsAreRecorded)
{
   // Offsets are a 0, ( 1, b 2, ( 3, c 4, ) 5, ) 6. Each pair holds a group's opening and closing
   // parenthesis, ordered by the opening one although the inner group closes first; the whole
   // match has no entry.
   const narrow_regex e("a(b(c))", regex_constants::perl | regex_constants::save_subexpression_location);
   const auto& subs = e.get_data().m_subs;
   ASSERT_EQ(subs.size(), 2u);
   EXPECT_EQ(subs[0], (std::pair<std::size_t, std::size_t>(1, 6)));
   EXPECT_EQ(subs[1], (std::pair<std::size_t, std::size_t>(3, 5)));
}

TEST(Layout, NodesAreAlignedToPointerSize)
{
   // Literals of one and two characters are mixed on purpose: their text lies between nodes, so
   // the node after it is aligned only if the length is padded.
   const narrow_regex e("ab(c|de)f|g.h");
   for (const re_syntax_base* s = e.get_first_state(); s; s = s->next.p)
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s) % alignof(void*), 0u);
   EXPECT_EQ(static_cast<std::size_t>(padding_size), alignof(void*));
}
