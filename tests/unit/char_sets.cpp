// Character sets built directly as basic_char_set: which node form they
// compile to, the long form's body, and membership (the map for re_set,
// re_is_set_member for re_set_long) for narrow and wide characters.
#include <morvik/regex/v4/basic_regex.hpp>

#include "ascii_traits.hpp"
#include "program_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace morvik;
using namespace morvik::re_detail;
using test_support::program_builder;

namespace {

// Compiles one set into a small program and then asks questions of the node it became. The
// constructor settles the outcome in off; node, long_set, consumed and members all read the
// program at that offset, so they are meaningful only for an accepted set. Tests that expect a
// refusal therefore look at ok() and nothing else.
template <class charT, class traits = ascii_traits<charT> >
struct compiled_set {
   typedef basic_char_set<charT, traits> set_type;

   explicit compiled_set(const set_type& s, std::uint32_t flags = 0) : b(flags)
   {
      // A refused set yields a negative offset, and the program is then left unfinished. The set
      // itself is only read, so a test can compile the same one again under other flags.
      off = b.set(s);
      if (off >= 0)
         b.finish();
   }
   bool ok() const { return off >= 0; }
   const re_syntax_base* node() { return b.at(off); }
   const re_set_long<std::uint32_t>* long_set()
   {
      // The cast is unchecked, so the node must already be a syntax_element_long_set. The pointer
      // leads into the program held by b and must not outlive this object.
      return static_cast<const re_set_long<std::uint32_t>*>(node());
   }
   // Characters the set consumes at the start of `subject`: 0 when it
   // does not match there.
   std::ptrdiff_t consumed(const std::basic_string<charT>& subject, bool icase = false)
   {
      const charT* first = subject.data();
      const charT* last = first + subject.size();
      // The two node forms are matched differently: the short form is a table lookup on one
      // character, while the long form needs the matcher function because an element may span two.
      if (node()->type == syntax_element_set) {
         if (first == last)
            return 0;
         // The icase argument folds only the subject. The set is folded separately by the icase
         // flag given at construction, so a caseless test normally passes both.
         const charT t = b.data().m_ptraits->translate(*first, icase);
         // Going through the unsigned type keeps a negative char from indexing before the map:
         // where char is signed, '\xFF' is -1 and becomes 255. The bound on the next line matters
         // for wide characters, whose codes can exceed the 256 entries.
         const auto u = static_cast<typename std::make_unsigned<charT>::type>(t);
         return (u < 256 && static_cast<const re_set*>(node())->_map[u]) ? 1 : 0;
      }
      // re_is_set_member returns the position after the matched element, or first itself when
      // nothing matched, so the difference is the length consumed: 2 for a digraph, 1 for a single
      // character, 0 for a failure.
      return re_is_set_member(first, last, long_set(), b.data(), icase) - first;
   }
   // Lists the codes present in the map, valid for the short form only. The scan runs upwards, so
   // expected vectors must be in ascending code order, capitals before small letters.
   std::vector<int> members()
   {
      std::vector<int> v;
      for (int i = 0; i < 256; ++i)
         if (static_cast<const re_set*>(node())->_map[i])
            v.push_back(i);
      return v;
   }

   program_builder<charT, traits> b;
   std::ptrdiff_t                 off;
};

typedef basic_char_set<char, ascii_traits<char> >       narrow_set;
typedef basic_char_set<wchar_t, ascii_traits<wchar_t> > wide_set;

} // namespace

TEST(ShortSets, SinglesRangesAndNegation)
{
   narrow_set s;
   s.add_range(digraph<char>('a'), digraph<char>('c'));
   s.add_single(digraph<char>('x'));
   compiled_set<char> c(s);
   ASSERT_TRUE(c.ok());
   EXPECT_EQ(c.node()->type, syntax_element_set);
   EXPECT_EQ(c.members(), (std::vector<int>{'a', 'b', 'c', 'x'}));

   // Negation flips the whole map: one member out of 256 leaves 255, and codes above 127 are among
   // them.
   narrow_set n;
   n.add_single(digraph<char>('a'));
   n.negate();
   compiled_set<char> cn(n);
   EXPECT_EQ(cn.members().size(), 255u);
   EXPECT_EQ(cn.consumed("a"), 0);
   EXPECT_EQ(cn.consumed("\xFF"), 1);
}

// Folding at compile time turns A-C into a-c, and the map then holds small letters only. The
// subject has to be folded as well: "B" is looked up as 'b' and found, "D" as 'd' and not.
TEST(ShortSets, IcaseFoldsEndpointsAndTheSubject)
{
   narrow_set s;
   s.add_range(digraph<char>('A'), digraph<char>('C'));
   compiled_set<char> c(s, regex_constants::icase);
   EXPECT_EQ(c.members(), (std::vector<int>{'a', 'b', 'c'}));
   EXPECT_EQ(c.consumed("B", true), 1);
   EXPECT_EQ(c.consumed("D", true), 0);
}

TEST(ShortSets, RangesCompareAsUnsignedCodes)
{
   narrow_set s;
   // As signed chars these endpoints would be 127 and -128, a reversed range that gets refused.
   // Compared as codes they are 127 and 128, two neighbours.
   s.add_range(digraph<char>('\x7F'), digraph<char>('\x80'));
   compiled_set<char> c(s);
   ASSERT_TRUE(c.ok());
   EXPECT_EQ(c.members(), (std::vector<int>{0x7F, 0x80}));

   narrow_set reversed;
   reversed.add_range(digraph<char>('z'), digraph<char>('a'));
   EXPECT_FALSE(compiled_set<char>(reversed).ok());
}

TEST(ShortSets, ClassesWidenUnderIcase)
{
   const ascii_traits<char> t;
   const char upper[] = "upper";
   narrow_set s;
   // lookup_classname takes a half-open range, so the + 5 stops before the terminating null of the
   // array.
   s.add_class(t.lookup_classname(upper, upper + 5));
   compiled_set<char> plain(s);
   EXPECT_EQ(plain.consumed("q"), 0);
   compiled_set<char> folded(s, regex_constants::icase);
   // No folding of the subject is asked for here, so the match shows that the class itself was
   // widened to take in small letters.
   EXPECT_EQ(folded.consumed("q"), 1);
   EXPECT_EQ(folded.consumed("Q", true), 1);
   EXPECT_EQ(folded.consumed("1"), 0);

   const char digit[] = "digit";
   narrow_set nd;
   nd.add_negated_class(t.lookup_classname(digit, digit + 5));
   compiled_set<char> c(nd);
   EXPECT_EQ(c.consumed("7"), 0);
   EXPECT_EQ(c.consumed("x"), 1);
}

TEST(ShortSets, EquivalencesUsePrimaryKeys)
{
   narrow_set s;
   s.add_equivalent(digraph<char>('a'));
   compiled_set<char> c(s);
   EXPECT_EQ(c.members(), (std::vector<int>{'A', 'a'}));
}

// The dictionary order puts both cases of a letter together, A, a, B, b, so a-b picks up 'B' but
// not 'A'. Without the collate flag the same set goes by code, 97 to 98, and 'B' (66) drops out.
TEST(ShortSets, CollationOrdersRanges)
{
   typedef basic_char_set<char, dictionary_traits<char> > dict_set;
   dict_set s;
   s.add_range(digraph<char>('a'), digraph<char>('b'));
   compiled_set<char, dictionary_traits<char> > c(s, regex_constants::collate);
   ASSERT_TRUE(c.ok());
   EXPECT_EQ(c.members(), (std::vector<int>{'B', 'a', 'b'}));
   compiled_set<char, dictionary_traits<char> > by_code(s);
   EXPECT_EQ(by_code.members(), (std::vector<int>{'a', 'b'}));

   dict_set reversed;
   reversed.add_range(digraph<char>('b'), digraph<char>('B'));
   EXPECT_FALSE((compiled_set<char, dictionary_traits<char> >(reversed, regex_constants::collate).ok()));
}

TEST(LongSets, DigraphsForceTheLongFormAndMatchTwoCharacters)
{
   narrow_set s;
   s.add_single(digraph<char>('c', 'h'));
   s.add_single(digraph<char>('x'));
   compiled_set<char> c(s);
   ASSERT_TRUE(c.ok());
   EXPECT_EQ(c.node()->type, syntax_element_long_set);
   EXPECT_FALSE(c.long_set()->singleton);
   EXPECT_EQ(c.consumed("ch"), 2);
   EXPECT_EQ(c.consumed("c"), 0);
   EXPECT_EQ(c.consumed("x"), 1);

   s.negate();
   compiled_set<char> n(s);
   // A negated set refuses any position where an element matches, so "ch" fails as a pair. "cx"
   // starts with no element and gives up one character, and an empty subject has none to give.
   EXPECT_EQ(n.consumed("ch"), 0);
   EXPECT_EQ(n.consumed("cx"), 1);
   EXPECT_EQ(n.consumed("x"), 0);
   EXPECT_EQ(n.consumed(""), 0);
}

TEST(LongSets, BodyLayout)
{
   wide_set s;
   s.add_single(digraph<wchar_t>(L'A'));
   s.add_single(digraph<wchar_t>(L'l', L'l'));
   s.add_range(digraph<wchar_t>(L'b'), digraph<wchar_t>(L'd'));
   s.add_equivalent(digraph<wchar_t>(L'E'));
   compiled_set<wchar_t> c(s, regex_constants::icase);
   const re_set_long<std::uint32_t>* n = c.long_set();
   EXPECT_EQ(n->csingles, 2u);
   EXPECT_EQ(n->cranges, 1u);
   EXPECT_EQ(n->cequivalents, 1u);
   EXPECT_FALSE(n->singleton);
   // The body follows the header directly, as null-terminated strings: singles, then range ends in
   // pairs, then primary keys. Here that is 2 + 3 + 4 + 2 = 11 characters.
   const wchar_t* body = reinterpret_cast<const wchar_t*>(n + 1);
   // Singles folded, range keys as characters, primary key unfolded input.
   const wchar_t expected[] = {L'a', 0, L'l', L'l', 0, L'b', 0, L'd', 0, L'e', 0};
   // Both strings are built from pointer pairs because the body contains nulls; a construction
   // from one pointer would stop after the first 'a'.
   EXPECT_EQ(std::wstring(body, body + 11), std::wstring(expected, expected + 11));
}

TEST(LongSets, WideMembership)
{
   wide_set s;
   s.add_range(digraph<wchar_t>(L'\x100'), digraph<wchar_t>(L'\x200'));
   s.add_single(digraph<wchar_t>(L'q'));
   compiled_set<wchar_t> c(s);
   ASSERT_EQ(c.node()->type, syntax_element_long_set);
   EXPECT_TRUE(c.long_set()->singleton);
   EXPECT_EQ(c.consumed(L"\x150"), 1);
   EXPECT_EQ(c.consumed(L"\x250"), 0);
   EXPECT_EQ(c.consumed(L"q"), 1);
   EXPECT_EQ(c.consumed(L"Q"), 0);
   EXPECT_EQ(c.consumed(L"Q", true), 1);

   wide_set reversed;
   reversed.add_range(digraph<wchar_t>(L'\x200'), digraph<wchar_t>(L'\x100'));
   EXPECT_FALSE(compiled_set<wchar_t>(reversed).ok());
}

TEST(LongSets, ClassOnlySetsHaveAnEmptyBody)
{
   const ascii_traits<wchar_t> t;
   const wchar_t w[] = L"w";
   const wchar_t unicode[] = L"unicode";
   wide_set s;
   s.add_class(t.lookup_classname(w, w + 1));
   s.add_class(t.lookup_classname(unicode, unicode + 7));
   compiled_set<wchar_t> c(s);
   // Classes add nothing to the three counted lists, so membership here rests on the class tests
   // alone: '_' comes from w, \x263A from unicode, and '-' belongs to neither.
   EXPECT_EQ(c.long_set()->csingles + c.long_set()->cranges + c.long_set()->cequivalents, 0u);
   EXPECT_EQ(c.consumed(L"_"), 1);
   EXPECT_EQ(c.consumed(L"\x263A"), 1);
   EXPECT_EQ(c.consumed(L"-"), 0);

   const wchar_t lower[] = L"lower";
   wide_set l;
   l.add_negated_class(t.lookup_classname(lower, lower + 5));
   compiled_set<wchar_t> folded(l, regex_constants::icase);
   EXPECT_EQ(folded.consumed(L"A"), 0); // widened to every letter
   EXPECT_EQ(folded.consumed(L"1"), 1);
}

TEST(LongSets, TheNullCharacterIsAnElement)
{
   wide_set s;
   s.add_single(digraph<wchar_t>(L'\0'));
   s.add_single(digraph<wchar_t>(L'z'));
   compiled_set<wchar_t> c(s);
   // The subject needs an explicit length, since a literal would convert to an empty string.
   // Elements in the body end with a null too, so a null element must be told apart from a mere
   // terminator.
   EXPECT_EQ(c.consumed(std::wstring(1, L'\0')), 1);
   EXPECT_EQ(c.consumed(L"z"), 1);
   EXPECT_EQ(c.consumed(L"y"), 0);

   wide_set r;
   r.add_range(digraph<wchar_t>(L'\0'), digraph<wchar_t>(L'\x20'));
   compiled_set<wchar_t> cr(r);
   EXPECT_EQ(cr.consumed(std::wstring(1, L'\0')), 1);
   EXPECT_EQ(cr.consumed(L" "), 1);
   EXPECT_EQ(cr.consumed(L"!"), 0);
}

TEST(LongSets, EquivalencesAndCollatedRanges)
{
   typedef basic_char_set<wchar_t, dictionary_traits<wchar_t> > dict_set;
   dict_set s;
   s.add_range(digraph<wchar_t>(L'a'), digraph<wchar_t>(L'b'));
   s.add_equivalent(digraph<wchar_t>(L'x'));
   // The same order as in the narrow test, now applied by the long-form matcher: 'B' sorts between
   // 'a' and 'b', 'A' before both. 'X' matches through the primary key it shares with 'x'.
   compiled_set<wchar_t, dictionary_traits<wchar_t> > c(s, regex_constants::collate);
   ASSERT_TRUE(c.ok());
   EXPECT_EQ(c.consumed(L"B"), 1);
   EXPECT_EQ(c.consumed(L"A"), 0);
   EXPECT_EQ(c.consumed(L"X"), 1);
   EXPECT_EQ(c.consumed(L"y"), 0);
}

// A refused set returns null after its body has grown the storage; the
// builder must still link the next node from the set, not from its old
// address.
TEST(LongSets, RefusedSetLeavesTheBuilderUsable)
{
   wide_set s;
   // The singles cycle through 'a' to 't', 150 times each, to give the body its bulk. Singles are
   // laid out ahead of ranges, so the reversed range is met only after they have been written.
   for (int i = 0; i < 3000; ++i)
      s.add_single(digraph<wchar_t>(static_cast<wchar_t>(L'a' + i % 20)));
   s.add_range(digraph<wchar_t>(L'z'), digraph<wchar_t>(L'a'));
   // The builder is used directly because compiled_set would not finish a program whose set was
   // refused.
   program_builder<wchar_t> b;
   b.lit("x");
   EXPECT_EQ(b.set(s), -1);
   b.lit("y");
   b.finish();
   const re_syntax_base* p = b.first();
   // The refused node stays in the chain between the two literals; a link written through a stale
   // address would leave this walk broken.
   EXPECT_EQ(p->next.p->type, syntax_element_long_set);
   EXPECT_EQ(p->next.p->next.p->type, syntax_element_literal);
}

// The same compilation through the C-runtime traits of the "C" locale.
TEST(CRuntimeTraitsSets, NarrowAndWide)
{
   typedef morvik::c_regex_traits<char>    ct;
   typedef morvik::c_regex_traits<wchar_t> wt;
   const char upper[] = "upper";
   basic_char_set<char, ct> s;
   s.add_class(ct::lookup_classname(upper, upper + 5));
   s.add_range(digraph<char>('0'), digraph<char>('2'));
   compiled_set<char, ct> c(s, regex_constants::icase);
   ASSERT_EQ(c.node()->type, syntax_element_set);
   EXPECT_EQ(c.consumed("q"), 1);
   EXPECT_EQ(c.consumed("1"), 1);
   EXPECT_EQ(c.consumed("3"), 0);

   basic_char_set<char, ct> ch;
   ch.add_single(digraph<char>('c', 'h'));
   compiled_set<char, ct> cc(ch);
   ASSERT_EQ(cc.node()->type, syntax_element_long_set);
   EXPECT_EQ(cc.consumed("ch"), 2);
   EXPECT_EQ(cc.consumed("cx"), 0);

   const wchar_t alpha[] = L"alpha";
   basic_char_set<wchar_t, wt> w;
   w.add_class(wt::lookup_classname(alpha, alpha + 5));
   w.add_single(digraph<wchar_t>(L'\x263A'));
   // Negation covers classes and singles together, so both the letter and \x263A are excluded
   // while a digit passes.
   w.negate();
   compiled_set<wchar_t, wt> cw(w);
   ASSERT_EQ(cw.node()->type, syntax_element_long_set);
   EXPECT_EQ(cw.consumed(L"a"), 0);
   EXPECT_EQ(cw.consumed(L"\x263A"), 0);
   EXPECT_EQ(cw.consumed(L"5"), 1);
}
