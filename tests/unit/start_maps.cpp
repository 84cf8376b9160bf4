// Start maps, can-be-null flags and restart kinds: of whole expressions
// compiled by the parser, and of programs assembled node by node for the
// constructs the parser cannot produce yet (repeats, escapes,
// recursions).
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/perl_matcher.hpp>

#include "ascii_traits.hpp"
#include "program_builder.hpp"
#include "widen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

using namespace morvik;
using namespace morvik::re_detail;
using test_support::program_builder;

typedef basic_regex<char, ascii_traits<char> >       narrow_regex;
typedef basic_regex<wchar_t, ascii_traits<wchar_t> > wide_regex;
typedef program_builder<char>                        narrow_builder;
typedef narrow_builder::offset                       offset;

namespace {

// The codes whose entries carry any of `mask`.
std::vector<int> entries(const unsigned char* map, unsigned mask = mask_any)
{
   std::vector<int> v;
   for (int i = 0; i < 256; ++i)
      if (map[i] & mask)
         v.push_back(i);
   return v;
}

bool all_entries(const unsigned char* map, unsigned mask = mask_any)
{
   return entries(map, mask).size() == 256u;
}

} // namespace

TEST(StartMaps, LiteralsAndAlternatives)
{
   const narrow_regex abc("abc");
   EXPECT_EQ(entries(abc.get_map()), (std::vector<int>{'a'}));
   EXPECT_FALSE(abc.can_be_null());
   EXPECT_EQ(abc.get_restart_type(), static_cast<unsigned>(regbase::restart_any));
   EXPECT_TRUE(abc.get_map()[0] & mask_init);

   const narrow_regex folded("abc", regex_constants::icase);
   EXPECT_EQ(entries(folded.get_map()), (std::vector<int>{'A', 'a'}));

   const narrow_regex ab("a|b");
   EXPECT_EQ(entries(ab.get_map()), (std::vector<int>{'a', 'b'}));
   const re_alt* alt = static_cast<const re_alt*>(ab.get_first_state()->next.p);
   EXPECT_EQ(entries(alt->_map, mask_take), (std::vector<int>{'a'}));
   EXPECT_EQ(entries(alt->_map, mask_skip), (std::vector<int>{'b'}));
   EXPECT_EQ(alt->can_be_null, 0u);

   const narrow_regex empty_branch("a|");
   EXPECT_EQ(static_cast<const re_alt*>(empty_branch.get_first_state()->next.p)->can_be_null,
             static_cast<unsigned>(mask_skip));
   EXPECT_EQ(empty_branch.get_data().m_can_be_null, static_cast<unsigned>(mask_all));
}

TEST(StartMaps, AnchorsAndRestartKinds)
{
   const narrow_regex x_dollar("x$");
   EXPECT_EQ(entries(x_dollar.get_map()), (std::vector<int>{'x'}));
   const narrow_regex dollar("$");
   EXPECT_EQ(entries(dollar.get_map()), (std::vector<int>{'\n', '\f', '\r', 0x85}));
   EXPECT_EQ(dollar.get_data().m_can_be_null, static_cast<unsigned>(mask_all));
   const narrow_regex buffer_end("$", regex_constants::no_mod_m);
   EXPECT_TRUE(entries(buffer_end.get_map()).empty());
   EXPECT_TRUE(buffer_end.can_be_null());

   struct {
      const char*   pattern;
      std::uint32_t flags;
      unsigned      restart;
   } cases[] = {
      {"^abc", regex_constants::perl, regbase::restart_line},
      {"(^abc)", regex_constants::perl, regbase::restart_line},
      {"^abc", regex_constants::no_mod_m, regbase::restart_buf},
      {"a^", regex_constants::basic, regbase::restart_any},
      {"\\<abc", regex_constants::emacs, regbase::restart_word},
      {"\\`abc", regex_constants::emacs, regbase::restart_buf},
      {"x|^a", regex_constants::perl, regbase::restart_any},
   };
   for (const auto& c : cases)
      EXPECT_EQ(narrow_regex(c.pattern, c.flags).get_restart_type(), c.restart) << c.pattern;

   narrow_builder g;
   g.node(syntax_element_restart_continue);
   g.lit("abc");
   g.finish();
   EXPECT_EQ(g.data().m_restart_type, static_cast<unsigned>(regbase::restart_continue));
}

// The whole expression's mask is mask_all when a match can be empty, for
// every way the walk finds that out (an anchor, an empty group, an empty
// branch, a skippable repeat, an assertion), and 0 otherwise.  (A repeat
// or an assertion that cannot be empty may still answer mask_all: their
// maps are not exact about the empty string, which only costs speed.)
TEST(StartMaps, TheExpressionsNullMaskIsAllOrNothing)
{
   static_assert(std::is_same<decltype(narrow_regex().can_be_null()), unsigned>::value,
                 "can_be_null gives the mask itself");
   const unsigned all = mask_all;
   struct {
      const char* pattern;
      unsigned    mask;
   } cases[] = {
      {"$", all},      {"^", all},     {"()", all},     {"a|", all},    {"|a", all},   {"a*", all},
      {"", all},       {"\\b", all},   {"(?=a)", all},  {"\\Z", all},  {"\\z", all},  {"a?b?", all},
      {"(?:a|)", all}, {"abc", 0},     {"x$", 0},       {"(a)b", 0},    {"a|b", 0},    {"[ab]c", 0},
   };
   for (const auto& c : cases) {
      const narrow_regex narrow(c.pattern);
      const wide_regex wide(morvik_test::widen(c.pattern));
      EXPECT_EQ(narrow.can_be_null(), c.mask) << c.pattern;
      EXPECT_EQ(narrow.get_data().m_can_be_null, c.mask) << c.pattern;
      EXPECT_EQ(wide.can_be_null(), c.mask) << c.pattern;
   }
}

TEST(StartMaps, WordAssertions)
{
   const narrow_regex boundary("\\bfoo", regex_constants::emacs);
   EXPECT_EQ(entries(boundary.get_map()), (std::vector<int>{'f'}));
   const narrow_regex end_then_word("\\>x", regex_constants::emacs);
   EXPECT_TRUE(entries(end_then_word.get_map()).empty());
   const narrow_regex end_then_space("\\> ", regex_constants::emacs);
   EXPECT_EQ(entries(end_then_space.get_map()), (std::vector<int>{' '}));
   const narrow_regex start_then_dot("\\<.", regex_constants::emacs);
   EXPECT_EQ(entries(start_then_dot.get_map()).size(), 63u); // letters, digits, underscore
}

TEST(StartMaps, Repeats)
{
   // a*: the repeat may be skipped, so every entry, and the match node
   // makes it nullable.
   narrow_builder star;
   star.brace(syntax_element_startmark, 0);
   const offset r = star.repeat(0, repeat_unbounded, [&] { star.lit("a"); });
   star.finish();
   EXPECT_TRUE(all_entries(star.data().m_startmap));
   EXPECT_EQ(star.data().m_can_be_null, static_cast<unsigned>(mask_all));
   EXPECT_EQ(entries(star.at<re_repeat>(r)->_map, mask_take), (std::vector<int>{'a'}));
   EXPECT_EQ(star.at<re_repeat>(r)->can_be_null, static_cast<unsigned>(mask_skip));

   // a+b: the repeat's own map covers both branches, but entered afresh
   // it must take its body, so every match starts with a.
   narrow_builder plus;
   const offset pr = plus.repeat(1, repeat_unbounded, [&] { plus.lit("a"); });
   plus.lit("b");
   plus.finish();
   EXPECT_EQ(entries(plus.at<re_repeat>(pr)->_map, mask_any), (std::vector<int>{'a', 'b'}));
   EXPECT_EQ(entries(plus.data().m_startmap), (std::vector<int>{'a'}));
   EXPECT_EQ(plus.data().m_can_be_null, 0u);
}

// Past 64 repeats the bad-repeat set has no bit to spare: a repeat with id
// 64 or more counts as already entered, so a walk that reaches it marks
// every character.
TEST(StartMaps, RepeatIdsFromSixtyFourOnAreAlwaysBad)
{
   auto skip_map_of_inner = [](int leading_repeats) {
      narrow_builder b;
      for (int i = 0; i < leading_repeats; ++i)
         b.repeat(0, 1, [&] { b.lit("p"); });
      offset inner = 0;
      // (y(?:z)*)* then q: z* exits through the outer repeat's loop.
      b.repeat(0, repeat_unbounded, [&] {
         b.brace(syntax_element_startmark, 1);
         b.lit("y");
         inner = b.repeat(0, repeat_unbounded, [&] { b.lit("z"); });
         b.brace(syntax_element_endmark, 1);
      });
      b.lit("q");
      b.finish();
      return entries(b.at<re_repeat>(inner)->_map, mask_skip);
   };
   EXPECT_EQ(skip_map_of_inner(63), (std::vector<int>{'q', 'y'}));
   EXPECT_EQ(skip_map_of_inner(64).size(), 256u);
}

TEST(StartMaps, SetsAndCaseModes)
{
   // (?i:[a-z]) over wide text: the case mode in force at the set decides.
   typedef basic_char_set<wchar_t, ascii_traits<wchar_t> > wide_set;
   program_builder<wchar_t> w;
   w.toggle_case(true);
   wide_set s;
   s.add_range(digraph<wchar_t>(L'a'), digraph<wchar_t>(L'z'));
   w.set(s);
   w.finish();
   const std::vector<int> e = entries(w.data().m_startmap);
   ASSERT_EQ(e.size(), 52u);
   EXPECT_EQ(e.front(), 'A');
   EXPECT_EQ(e.back(), 'z');

   // A multi-character long set may start anywhere.
   program_builder<char> n;
   basic_char_set<char, ascii_traits<char> > digraphs;
   digraphs.add_single(digraph<char>('c', 'h'));
   n.set(digraphs);
   n.finish();
   EXPECT_TRUE(all_entries(n.data().m_startmap));
}

TEST(StartMaps, WideLiteralsAboveTheMapSetNoEntry)
{
   const wide_regex e(L"\x263Ax");
   EXPECT_TRUE(entries(e.get_map()).empty());
   EXPECT_TRUE(e.get_map()[0] & mask_init);
   const wide_regex low(L"\xE9");
   EXPECT_EQ(entries(low.get_map()), (std::vector<int>{0xE9}));
}

TEST(StartMaps, BackrefsAndDotsMarkEverything)
{
   narrow_builder b;
   b.brace(syntax_element_backref, 1);
   b.finish();
   EXPECT_TRUE(all_entries(b.data().m_startmap));
   EXPECT_TRUE(b.data().m_can_be_null);
   const narrow_regex dot(".x");
   EXPECT_TRUE(all_entries(dot.get_map()));
   EXPECT_FALSE(dot.can_be_null());
}

TEST(Recursion, InfiniteRecursionFails)
{
   // ((?1))
   for (std::uint32_t flags : {0u, static_cast<std::uint32_t>(regex_constants::no_except)}) {
      narrow_builder b(flags);
      b.brace(syntax_element_startmark, 0);
      b.brace(syntax_element_startmark, 1);
      b.brace(syntax_element_startmark, 0);
      b.recurse(1);
      b.toggle_case(false);
      b.brace(syntax_element_endmark, 0);
      b.brace(syntax_element_endmark, 1);
      if (!flags) {
         try {
            b.finish();
            FAIL();
         } catch (const regex_error& e) {
            EXPECT_EQ(e.code(), regex_constants::error_bad_pattern);
            EXPECT_EQ(std::string(e.what()), "Encountered an infinite recursion.");
         }
      } else {
         b.finish("((?1))");
         EXPECT_EQ(b.data().m_status, regex_constants::error_bad_pattern);
         EXPECT_EQ(b.data().m_expression, nullptr);
      }
   }
}

TEST(Recursion, RecursionIntoAGroupContinuesAfterTheRecursion)
{
   // (a|(?1)b|)c: the empty third alternative ends group 1, which may have
   // been entered through the recursion, so b may follow as well as c.
   narrow_builder b;
   b.brace(syntax_element_startmark, 0);
   b.brace(syntax_element_startmark, 1);
   const offset alt1 = b.alt();
   b.lit("a");
   const offset j1 = b.jump();
   b.link(alt1, b.here());
   const offset alt2 = b.alt();
   b.brace(syntax_element_startmark, 0);
   b.recurse(1);
   b.toggle_case(false);
   b.brace(syntax_element_endmark, 0);
   b.lit("b");
   const offset j2 = b.jump();
   b.link(alt2, b.here());
   b.link(j1, b.here());
   b.link(j2, b.here());
   b.brace(syntax_element_endmark, 1);
   b.lit("c");
   b.finish();
   EXPECT_EQ(entries(b.at<re_alt>(alt2)->_map, mask_skip), (std::vector<int>{'b', 'c'}));
   EXPECT_EQ(entries(b.data().m_startmap), (std::vector<int>{'a', 'b', 'c'}));
}

// A return path that leads back to the end of the same group used to be
// walked again and again until the stack overflowed, as in (a(?1)(?:\b|)).
TEST(Recursion, ReturnPathsThatLoopAreCut)
{
   narrow_builder b;
   b.brace(syntax_element_startmark, 0);
   b.brace(syntax_element_startmark, 1);
   b.lit("a");
   b.brace(syntax_element_startmark, 0);
   b.recurse(1);
   b.toggle_case(false);
   b.brace(syntax_element_endmark, 0);
   b.brace(syntax_element_startmark, 0);
   const offset alt = b.alt();
   b.node(syntax_element_word_boundary);
   const offset j = b.jump();
   b.link(alt, b.here());
   b.link(j, b.here());
   b.brace(syntax_element_endmark, 0);
   b.brace(syntax_element_endmark, 1);
   b.finish();
   EXPECT_EQ(b.data().m_status, 0);
   EXPECT_EQ(entries(b.data().m_startmap), (std::vector<int>{'a'}));
   const re_alt* n = b.at<re_alt>(alt);
   EXPECT_TRUE(n->_map[0] & mask_init);
   EXPECT_TRUE(all_entries(n->_map, mask_take)); // undecidable: everything
}

// A repeat around thousands of alternations: the walk that leaves the last
// one loops back through all the others.  Past the analysis depth it gives
// up (every character possible) instead of exhausting the stack.
TEST(StartMaps, DeepWalksAreBounded)
{
   narrow_builder b;
   b.repeat(0, repeat_unbounded, [&] {
      for (int i = 0; i < 30000; ++i) {
         b.brace(syntax_element_startmark, 0);
         const offset a = b.alt();
         b.lit("b");
         const offset j = b.jump();
         b.link(a, b.here());
         b.link(j, b.here());
         b.brace(syntax_element_endmark, 0);
      }
   });
   b.lit("q");
   b.finish();
   EXPECT_EQ(b.data().m_status, 0);
   const std::vector<int> e = entries(b.data().m_startmap);
   EXPECT_TRUE(std::find(e.begin(), e.end(), 'b') != e.end());
   EXPECT_TRUE(std::find(e.begin(), e.end(), 'q') != e.end());
}

// The map a search tests start positions against: a leading repeat that
// must run once narrows it to its body's first characters, past group
// marks; anything else leaves the expression's own map.
TEST(StartMaps, SearchMapOfALeadingRepeat)
{
   struct search_map_case {
      const char*      pattern;
      std::vector<int> starts;    // entries with the returned mask
      bool             narrowed;  // the repeat's map, not the expression's
      bool             empty;     // a match may be empty
   };
   const search_map_case cases[] = {
      {"a+", {'a'}, true, false},
      {"a{2,}b", {'a'}, true, false},
      {"(a+)b", {'a'}, true, false},
      {"(?:ab)+", {'a'}, true, false},
      {"(a?)+b", {'a', 'b'}, true, false},
      {"(a?)+", {}, true, true},
      {"a*b", {}, false, false},
      {"ba+", {'b'}, false, false},
      {"(?=x)a+", {}, false, false},
   };
   for (const search_map_case& c : cases) {
      SCOPED_TRACE(c.pattern);
      const narrow_regex e(c.pattern);
      unsigned char mask = 0;
      bool empty = false;
      const unsigned char* map = search_start_map(e, mask, empty);
      EXPECT_EQ(map != e.get_map(), c.narrowed);
      EXPECT_EQ(mask, c.narrowed ? static_cast<unsigned char>(mask_take) : static_cast<unsigned char>(mask_any));
      EXPECT_EQ(empty, c.narrowed ? c.empty : e.can_be_null() != 0);
      if (!c.starts.empty()) {
         EXPECT_EQ(entries(map, mask), c.starts);
      }
   }
   // \d+ alone: neither map admits anything but digits, and neither the
   // expression nor the search map may be empty.
   const narrow_regex digits("\\d+");
   EXPECT_FALSE(digits.can_be_null());
   EXPECT_EQ(entries(digits.get_map(), static_cast<unsigned char>(mask_any)),
             (std::vector<int>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
   unsigned char mask = 0;
   bool empty = true;
   const unsigned char* map = search_start_map(digits, mask, empty);
   EXPECT_EQ(entries(map, mask), (std::vector<int>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
   EXPECT_FALSE(empty);
}
