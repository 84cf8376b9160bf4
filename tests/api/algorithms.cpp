// Iterate, replace, grep and split as a client uses them: over character
// pointers and string positions, through the C-runtime traits and the
// locale traits, with empty matches, the copy flags, and the split rules
// for leading and repeated separators.
//
// Patterns with an empty alternative (x|) give empty matches as x* does;
// both forms are run.
#include <morvik/regex.hpp>
#include <morvik/regex/v4/fileiter.hpp>

#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace morvik::regex_constants;

// The default regex goes through the C-runtime traits. Tests that use this type run the same
// algorithms through cpp_regex_traits, which is why the helpers below take the expression type as
// a template parameter.
typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > locale_regex;

// Each match as "b,e" offsets from the start of the text.
template <class It, class Regex>
std::vector<std::string> iterate(It first, It last, const Regex& e, match_flag_type flags = match_default)
{
   // Both the character type and the traits come from the expression, since an iterator type has
   // to match the expression it is given.
   typedef typename Regex::value_type charT;
   typedef typename Regex::traits_type traits;
   std::vector<std::string> out;
   // The iterator built without arguments is the end. Building i already runs the first search, so
   // the loop tests i before reading it.
   morvik::regex_iterator<It, charT, traits> i(first, last, e, flags), end;
   // The cap of 20 turns an iterator that stays on one empty match into a wrong list instead of an
   // endless loop. The expected lists in these tests are far shorter.
   for (; i != end && out.size() < 20; ++i)
      out.push_back(std::to_string(i->position(0)) + "," + std::to_string(i->position(0) + i->length(0)));
   return out;
}

// Walks the same text twice, as const char* and as string::const_iterator, and returns the pointer
// result. The caller compares that with its expected list, so both forms are checked by one line
// in a test.
template <class Regex>
std::vector<std::string> iterate_both(const std::string& text, const Regex& e, match_flag_type flags = match_default)
{
   std::vector<std::string> by_pointer = iterate(text.c_str(), text.c_str() + text.size(), e, flags);
   // A non-fatal check is needed here: the fatal ASSERT forms of GoogleTest return without a value
   // and do not compile in a function that returns one.
   EXPECT_EQ(by_pointer, iterate(text.cbegin(), text.cend(), e, flags)) << "string positions disagree on " << text;
   return by_pointer;
}

// Each entry is a half-open range written as text: "1,3" covers the characters at 1 and 2, and
// "2,2" is an empty match before the character at 2.
typedef std::vector<std::string> spans;

TEST(RegexIterator, WalksEveryMatch)
{
   // The parentheses around a braced list keep the preprocessor from taking its commas as
   // separators between macro arguments.
   EXPECT_EQ(iterate_both("abcabca", morvik::regex("a")), (spans{"0,1", "3,4", "6,7"}));
   // The matches touch: bc ends at 3 and the next a starts at 3. A search that resumed one
   // character past the end of the last match would lose it.
   EXPECT_EQ(iterate_both("abcabca", locale_regex("bc|a")), (spans{"0,1", "1,3", "3,4", "4,6", "6,7"}));
   EXPECT_EQ(iterate_both("xyz", morvik::regex("a")), spans{});
   EXPECT_EQ(iterate_both("", morvik::regex("a")), spans{});
}

TEST(RegexIterator, EmptyMatchesMoveOn)
{
   // At 0 the x fails and the empty alternative matches. The next search may not give the same
   // empty match again, so it moves to 1 and then to 2, the end of the text: three matches for two
   // characters.
   EXPECT_EQ(iterate_both("ab", morvik::regex("x|")), (spans{"0,0", "1,1", "2,2"}));
   EXPECT_EQ(iterate_both("", morvik::regex("x|")), (spans{"0,0"}));
   // After aa at 0, the empty match at 2 is allowed, then the one at 3.
   EXPECT_EQ(iterate_both("aab", morvik::regex("aa|a|")), (spans{"0,2", "2,2", "3,3"}));
   // The empty first choice at 0 is not found again, the a after it is.
   EXPECT_EQ(iterate_both("ab", morvik::regex("|a")), (spans{"0,0", "0,1", "1,1", "2,2"}));
}

TEST(RegexIterator, EmptyMatchesOfARepeat)
{
   EXPECT_EQ(iterate_both("ab", morvik::regex("x*")), (spans{"0,0", "1,1", "2,2"}));
   // The greedy repeat takes both a's as 0,2. The empty match at 2 touches the end of that one and
   // still counts, and after the b there is one more at 3.
   EXPECT_EQ(iterate_both("aab", morvik::regex("a*")), (spans{"0,2", "2,2", "3,3"}));
}

// A later search still sees the text before its start: ^ matches only
// after a line break, never in the middle of a line.
TEST(RegexIterator, LaterSearchesSeeTheEarlierText)
{
   // The a at 1 is where the second search starts, but an a stands before it, so ^ fails there.
   // The a at 3 follows the line break at 2 and matches.
   EXPECT_EQ(iterate_both("aa\naa", morvik::regex("^a")), (spans{"0,1", "3,4"}));
   EXPECT_EQ(iterate_both("aa\naa", morvik::regex("a$")), (spans{"1,2", "4,5"}));
   // Positions 1 and 2 each have a letter before them, so the empty match at 0 has no successor.
   EXPECT_EQ(iterate_both("ab", morvik::regex("^")), (spans{"0,0"}));
   // The second ab starts at 2 right after a b, with no word boundary between them. The one at 5
   // follows a space. The next line asks for the opposite and gets just the one at 2.
   EXPECT_EQ(iterate_both("abab ab", morvik::regex("\\bab")), (spans{"0,2", "5,7"}));
   EXPECT_EQ(iterate_both("abab ab", morvik::regex("\\Bab")), (spans{"2,4"}));
   EXPECT_EQ(iterate_both("ab", morvik::regex("a|(?<=a)b")), (spans{"0,1", "1,2"})) << "look-behind past the start";
   // The a at 1 is refused because of the a at 0, which the previous match has already consumed. A
   // search blind to earlier text would report 1,2 as well.
   EXPECT_EQ(iterate_both("aab", morvik::regex("(?<!a)a")), (spans{"0,1"}));
}

TEST(RegexIterator, PositionsCountFromTheWholeText)
{
   const std::string text = "xaxa";
   morvik::regex e("a");
   morvik::sregex_iterator i(text.begin(), text.end(), e);
   ++i;
   // The second a of xaxa is at 3 in the whole text. Counted from the end of the first match, at
   // 2, it would be 1.
   EXPECT_EQ(i->position(0), 3);
   EXPECT_EQ((*i)[0].first - text.begin(), 3);
   EXPECT_EQ(i->prefix().str(), "x") << "the prefix starts where the previous match ended";
   EXPECT_EQ(i->suffix().str(), "");
}

TEST(RegexIterator, CopiesMoveIndependently)
{
   // The three matches have different texts, so the text alone tells at which match a copy stands.
   const std::string text = "a1a2a3";
   morvik::regex e("a.");
   morvik::sregex_iterator a(text.begin(), text.end(), e), end;
   morvik::sregex_iterator b = a;
   EXPECT_TRUE(a == b);
   ++a;
   EXPECT_EQ((*b)[0].str(), "a1") << "advancing a copy leaves the other where it was";
   EXPECT_EQ((*a)[0].str(), "a2");
   EXPECT_TRUE(a != b);
   ++b;
   EXPECT_TRUE(a == b) << "two copies at the same match compare equal";
   // Postfix ++ returns the iterator as it was before the step: c stays at a2 while b goes on to
   // a3.
   morvik::sregex_iterator c = b++;
   EXPECT_EQ((*c)[0].str(), "a2");
   EXPECT_EQ((*b)[0].str(), "a3");
   // Two steps take a from a2 past a3 to the end, and one step takes b there from a3. The last
   // line reads c again to show that neither step reached into it.
   ++a;
   ++a;
   ++b;
   EXPECT_TRUE(a == end);
   EXPECT_TRUE(b == end);
   EXPECT_EQ((*c)[0].str(), "a2");
}

TEST(RegexIterator, Equality)
{
   const char* text = "abab";
   const char* stop = text + 4;
   morvik::regex e("b");
   morvik::regex same_pattern("b");
   morvik::cregex_iterator end, other_end;
   EXPECT_TRUE(end == other_end);
   morvik::cregex_iterator i(text, stop, e);
   EXPECT_TRUE(i != end);
   EXPECT_TRUE(end != i);
   EXPECT_TRUE(i == morvik::cregex_iterator(text, stop, e)) << "same expression, text, flags and match";
   morvik::regex copy = e;
   EXPECT_TRUE(i == morvik::cregex_iterator(text, stop, copy)) << "a copy shares the compiled expression";
   EXPECT_TRUE(i != morvik::cregex_iterator(text, stop, same_pattern)) << "another compiled expression";
   // match_not_bol cannot change where a plain b matches, so the two iterators differ in their
   // flags alone.
   EXPECT_TRUE(i != morvik::cregex_iterator(text, stop, e, match_not_bol));
   // The first match is at 1 in both texts; what differs is the end of the range, one character
   // earlier here.
   EXPECT_TRUE(i != morvik::cregex_iterator(text, stop - 1, e));
   // Expression, text and flags stay the same, and j moves from the b at 1 to the b at 3, so the
   // current match has to take part in the comparison.
   morvik::cregex_iterator j(text, stop, e);
   ++j;
   EXPECT_TRUE(i != j);
}

TEST(RegexIterator, OutlivesTheCallersExpression)
{
   const std::string text = "abab";
   morvik::sregex_iterator i;
   {
      morvik::regex e("b");
      i = morvik::sregex_iterator(text.begin(), text.end(), e);
      // The expression is reassigned and then destroyed while i still stands at the b at 1. An
      // iterator that followed the change would find the a at 2 next; the expected 3 is the second
      // b. The text is declared outside the block because the iterator holds positions in it.
      e.assign("a");
   }
   ++i;
   EXPECT_EQ(i->position(0), 3);
}

TEST(RegexIterator, WideText)
{
   // The middle character, 0x0100, does not fit in a byte and its low byte is zero. The a behind
   // it must still be found, at 2, which counts wide characters and not bytes.
   const std::wstring text = L"a\u0100a";
   morvik::wregex e(L"a");
   morvik::wsregex_iterator i(text.begin(), text.end(), e), end;
   ASSERT_TRUE(i != end);
   ++i;
   ASSERT_TRUE(i != end);
   EXPECT_EQ(i->position(0), 2);
   ++i;
   EXPECT_TRUE(i == end);
}

TEST(RegexIterator, RefusedExpressions)
{
   const char* text = "aaa";
   // Built with failbit, the expression finds nothing although the text holds its pattern three
   // times, so the iterator equals the end from the start.
   morvik::regex failing("a", failbit);
   EXPECT_TRUE(morvik::cregex_iterator(text, text + 3, failing) == morvik::cregex_iterator());
   morvik::regex empty;
   // The exception comes from building the iterator, because that is when the first search runs.
   // No step is needed to provoke it.
   EXPECT_THROW(morvik::cregex_iterator(text, text + 3, empty), std::invalid_argument);
}

// ------------------------------------------------------------ replace

template <class Regex>
std::string replace_both(const std::string& text, const Regex& e, const char* fmt,
                         match_flag_type flags = match_default)
{
   // Four ways to replace have to agree: output through string_out_iterator over pointers, through
   // back_inserter over string positions, and two calls that return a new string, one taking the
   // format as a character pointer and one as std::string. The pointer result is the reference the
   // others are compared with.
   std::string by_pointer;
   morvik::regex_replace(morvik::string_out_iterator<std::string>(by_pointer), text.c_str(),
                         text.c_str() + text.size(), e, fmt, flags);
   std::string by_position;
   morvik::regex_replace(std::back_inserter(by_position), text.cbegin(), text.cend(), e, fmt, flags);
   EXPECT_EQ(by_pointer, by_position) << "string positions disagree on " << text;
   EXPECT_EQ(by_pointer, morvik::regex_replace(text, e, fmt, flags));
   EXPECT_EQ(by_pointer, morvik::regex_replace(text, e, std::string(fmt), flags));
   return by_pointer;
}

TEST(RegexReplace, CopyFlags)
{
   morvik::regex a("a");
   EXPECT_EQ(replace_both("bab", a, "X"), "bXb");
   // After the first replacement the search stops, but the rest of the text is still copied, so
   // the second a survives.
   EXPECT_EQ(replace_both("aa", a, "X", format_first_only), "Xa");
   // format_no_copy drops the text between matches. What remains is the replacements alone, and
   // with no match, as in the next line, nothing at all.
   EXPECT_EQ(replace_both("bab", a, "X", format_no_copy), "X");
   EXPECT_EQ(replace_both("bbb", a, "X", format_no_copy), "");
   EXPECT_EQ(replace_both("bbb", a, "X"), "bbb");
   EXPECT_EQ(replace_both("", a, "X"), "");
   // Together the two flags leave one replacement: the later a's are not replaced, and the text
   // after the first match is not copied.
   EXPECT_EQ(replace_both("abaca", a, "X", format_first_only | format_no_copy), "X");
   EXPECT_EQ(replace_both("abaca", a, ""), "bc");
}

TEST(RegexReplace, EmptyMatchesAreReplacedToo)
{
   // A dash goes in at each of the positions 0, 1 and 2, and the letters between them are copied
   // as unmatched text.
   EXPECT_EQ(replace_both("ab", morvik::regex("x|"), "-"), "-a-b-");
   EXPECT_EQ(replace_both("", morvik::regex("x|"), "-"), "-");
   // aa becomes <aa>, the empty match at 2 adds <>, b is copied, and the empty match at the end
   // adds the last <>. $& stands for the whole match, which may be empty.
   EXPECT_EQ(replace_both("aab", morvik::regex("aa|a|"), "<$&>"), "<aa><>b<>");
   EXPECT_EQ(replace_both("ab", morvik::regex("x|"), "-", format_first_only), "-ab");
}

TEST(RegexReplace, EmptyMatchesOfARepeat)
{
   EXPECT_EQ(replace_both("ab", morvik::regex("x*"), "-"), "-a-b-");
}

TEST(RegexReplace, EachDialectReachesTheFormatter)
{
   morvik::regex e("(a)|(b)");
   // a takes part in group 1 and b in group 2. The group that took no part expands to nothing, so
   // the bar moves from one side to the other.
   EXPECT_EQ(replace_both("abc", e, "[$1|$2]"), "[a|][|b]c");
   // Under format_all the text is a condition: A when group 1 matched, B otherwise. The next line
   // gives the same text without the flag, and there it is copied as it stands.
   EXPECT_EQ(replace_both("abc", e, "(?1A:B)", format_all), "ABc");
   EXPECT_EQ(replace_both("abc", e, "(?1A:B)"), "(?1A:B)(?1A:B)c");
   EXPECT_EQ(replace_both("abc", e, "<&>", format_sed), "<a><b>c");
   EXPECT_EQ(replace_both("abc", e, "$&", format_literal), "$&$&c");
   // For the b at 3 the prefix is y, the text since the match that ended at 2, and not xay. The
   // brackets replace the match, while the prefix itself is also copied as unmatched text.
   EXPECT_EQ(replace_both("xaybz", e, "[$`]"), "x[x]y[y]z") << "the prefix runs from the previous match";
   EXPECT_EQ(replace_both("abc", locale_regex("(a)|(b)"), "\\u$&"), "ABc");
}

TEST(RegexReplace, ResetStartKeepsTheTextBefore)
{
   // \K moves the start of the match behind the a. The a must be there for a match, yet it counts
   // as text before it, so it is copied and not replaced.
   morvik::regex e("a\\Kb");
   EXPECT_EQ(replace_both("abab", e, "X"), "aXaX");
   // The first match ends at 2 and the second starts at 3 after \K, so the second prefix is the
   // single a between them.
   EXPECT_EQ(replace_both("abab", e, "[$`]"), "a[a]a[a]") << "the prefix ends where \\K put the start";
   EXPECT_EQ(replace_both("a b  c", morvik::regex("\\s+"), "_"), "a_b_c");
   EXPECT_EQ(replace_both("Hello", morvik::regex("[aeiou]"), "\\u$&"), "HEllO");
}

TEST(RegexReplace, OutputTargets)
{
   morvik::regex e("o");
   std::ostringstream os;
   const std::string text = "foo";
   // The result goes through an output iterator one character at a time, so a stream or a vector
   // serves as well as a string.
   morvik::regex_replace(std::ostream_iterator<char>(os), text.begin(), text.end(), e, "0");
   EXPECT_EQ(os.str(), "f00");
   std::vector<char> v;
   morvik::regex_replace(std::back_inserter(v), text.begin(), text.end(), e, std::string("[$&]"));
   EXPECT_EQ(std::string(v.begin(), v.end()), "f[o][o]");
   const std::wstring wide = L"foo";
   EXPECT_EQ(morvik::regex_replace(wide, morvik::wregex(L"o"), L"\\U$&"), L"fOO");
}

TEST(RegexReplace, RefusedExpressions)
{
   const std::string text = "aaa";
   // With a failbit expression there is no match and the text comes back unchanged. The
   // default-built expression in the next line throws instead of being treated as one that matches
   // nothing.
   EXPECT_EQ(morvik::regex_replace(text, morvik::regex("a", failbit), "X"), "aaa");
   EXPECT_THROW(morvik::regex_replace(text, morvik::regex(), "X"), std::invalid_argument);
}

// ------------------------------------------------------------ grep

template <class It>
struct span_recorder {
   // Offsets are measured from here, so it has to be a position in the same text that is searched.
   It                        base;
   // The call operator is const, so matches are recorded through a pointer. The vector belongs to
   // the caller and has to live until the search ends.
   std::vector<std::string>* seen;
   // The number of matches after which the predicate asks the search to stop.
   std::size_t               stop_after;

   // Returning true asks for the next match. The match is stored before the test, so the one that
   // stops the search is still recorded: with stop_after 1, the first call leaves one entry and
   // returns false.
   bool operator()(const morvik::match_results<It>& m) const
   {
      seen->push_back(std::to_string(m[0].first - base) + "," + std::to_string(m[0].second - base));
      return seen->size() < stop_after;
   }
};

// Runs the search once with a pair of pointers and once with the overload that takes a string,
// then compares lists and counts. A caller that needs the number of matches passes count.
template <class Regex>
spans grep_both(const std::string& text, const Regex& e, unsigned* count = nullptr, std::size_t stop_after = 100,
                match_flag_type flags = match_default)
{
   spans by_pointer, by_position;
   const char* p = text.c_str();
   const unsigned n = morvik::regex_grep(span_recorder<const char*>{p, &by_pointer, stop_after}, p,
                                         p + text.size(), e, flags);
   const unsigned n2 = morvik::regex_grep(
      span_recorder<std::string::const_iterator>{text.cbegin(), &by_position, stop_after}, text, e, flags);
   EXPECT_EQ(by_pointer, by_position) << "string positions disagree on " << text;
   EXPECT_EQ(n, n2);
   // A match on which the predicate returns false is counted too, since it was reported.
   EXPECT_EQ(n, by_pointer.size()) << "the count is the number of matches reported";
   if (count)
      *count = n;
   return by_pointer;
}

TEST(RegexGrep, ReportsEveryMatch)
{
   unsigned n = 0;
   EXPECT_EQ(grep_both("abcabc", morvik::regex("b"), &n), (spans{"1,2", "4,5"}));
   EXPECT_EQ(n, 2u);
   EXPECT_EQ(grep_both("abcabc", locale_regex("bc|a")), (spans{"0,1", "1,3", "3,4", "4,6"}));
   EXPECT_EQ(grep_both("abc", morvik::regex("x")), spans{});
}

TEST(RegexGrep, EmptyMatches)
{
   unsigned n = 0;
   EXPECT_EQ(grep_both("ab", morvik::regex("x|"), &n), (spans{"0,0", "1,1", "2,2"}));
   EXPECT_EQ(n, 3u);
   EXPECT_EQ(grep_both("ab", morvik::regex("x|"), &n, 1), (spans{"0,0"}));
   EXPECT_EQ(n, 1u) << "a predicate that stops at once";
   EXPECT_EQ(grep_both("aab", morvik::regex("aa|a|")), (spans{"0,2", "2,2", "3,3"}));
   // An empty match is followed by a non-empty one at the same place when
   // there is one.
   EXPECT_EQ(grep_both("ab", morvik::regex("|a")), (spans{"0,0", "0,1", "1,1", "2,2"}));
   // The limit of 2 falls on the a at 0, found by a second try at the place of the empty match.
   // The stop has to be obeyed there as well as in the ordinary step.
   EXPECT_EQ(grep_both("ab", morvik::regex("|a"), &n, 2), (spans{"0,0", "0,1"}));
   EXPECT_EQ(n, 2u) << "the predicate stops on the non-empty retry";
   EXPECT_EQ(grep_both("", morvik::regex("x|")), (spans{"0,0"}));
}

TEST(RegexGrep, EmptyMatchesOfARepeat)
{
   EXPECT_EQ(grep_both("ab", morvik::regex("x*")), (spans{"0,0", "1,1", "2,2"}));
   EXPECT_EQ(grep_both("aab", morvik::regex("a*")), (spans{"0,2", "2,2", "3,3"}));
}

TEST(RegexGrep, CallersFlagsStay)
{
   // match_not_null from the caller stays on after the retry: no empty
   // match is ever reported.
   EXPECT_EQ(grep_both("ab", morvik::regex("|a"), nullptr, 100, match_not_null), (spans{"0,1"}));
   // The flag says that the text does not begin a line, so the a at 0 is refused. The a at 2
   // follows a real line break and still matches.
   EXPECT_EQ(grep_both("a\na", morvik::regex("^a"), nullptr, 100, match_not_bol), (spans{"2,3"}));
}

TEST(RegexGrep, RefusedExpressions)
{
   spans seen;
   const char* text = "aaa";
   // This overload takes a null-terminated text without an end. The empty list checked next shows
   // that the predicate was not called at all.
   EXPECT_EQ(morvik::regex_grep(span_recorder<const char*>{text, &seen, 100}, text, morvik::regex("a", failbit)), 0u);
   EXPECT_TRUE(seen.empty());
   EXPECT_THROW(morvik::regex_grep(span_recorder<const char*>{text, &seen, 100}, text, morvik::regex()),
                std::invalid_argument);
}

// Paged-file positions, with matches on both sides of a page boundary and
// one across it.
TEST(RegexGrep, OverAPagedFile)
{
   morvik_test::temp_tree tree;
   // The places below are computed from the page size, so the test keeps its meaning if that size
   // changes.
   const long page = morvik::re_detail::mapfile::buf_size;
   std::string content(static_cast<std::size_t>(2 * page + 10), '.');
   // 3 lies inside the first page, page - 1 puts the a in the last byte of the first page and the
   // b in the first byte of the second, and 2 * page + 5 lies in the short third page. Two
   // characters replace two, so the offsets stay valid.
   for (long at : {3L, page - 1, 2 * page + 5})
      content.replace(static_cast<std::size_t>(at), 2, "ab");
   tree.write("text.txt", content);
   morvik::re_detail::mapfile f("text.txt");
   typedef morvik::re_detail::mapfile_iterator file_it;
   std::vector<long> starts;
   const unsigned n = morvik::regex_grep(
      [&](const morvik::match_results<file_it>& m) {
         // position() is compared with plain offsets into content, so it has to count from the
         // start of the file and not from the start of a page.
         starts.push_back(m[0].first.position());
         return true;
      },
      f.begin(), f.end(), locale_regex("ab"));
   EXPECT_EQ(n, 3u);
   EXPECT_EQ(starts, (std::vector<long>{3, page - 1, 2 * page + 5}));
   std::string out;
   // The same file is read again for a replace, which also copies the long unmatched stretches
   // across the page boundaries. AB is as long as ab, so the expected text can be edited at the
   // same offsets.
   morvik::regex_replace(std::back_inserter(out), f.begin(), f.end(), morvik::regex("ab"), "AB");
   std::string expected = content;
   for (long at : {3L, page - 1, 2 * page + 5})
      expected.replace(static_cast<std::size_t>(at), 2, "AB");
   EXPECT_EQ(out, expected);
}

// ------------------------------------------------------------ split

struct split_case {
   const char* text;
   const char* pattern;
   // The largest number of fields the call may write.
   std::size_t max_split;
   // The fields expected after the entry already in the output. Their number is also the expected
   // return value.
   spans       fields;
   // What the call leaves in the string it was given.
   const char* rest;
};

// The largest std::size_t, which no field count here reaches. One row passes 0xFFFFFFFFu instead,
// a smaller number where std::size_t has 64 bits, and expects the same result.
const std::size_t k_all = static_cast<std::size_t>(-1);

TEST(RegexSplit, FieldsCountsAndRemainder)
{
   // With (a)|(b) each match writes both groups: a gives "a" and "", b gives "" and "b". A count
   // of 3 ends inside the second match, whose text is already gone from the remainder, while a
   // count of 1 ends inside the first and leaves b.
   const split_case cases[] = {
      {"one  two", "  ", k_all, {"one", "two"}, ""},
      {"one  two", "  ", 0xFFFFFFFFu, {"one", "two"}, ""},
      {"one  two", "  ", 1, {"one"}, "two"},
      {"one  two", "  ", 2, {"one", "two"}, ""},
      // a count of 0 writes nothing and leaves the text alone
      {"one  two", "  ", 0, {}, "one  two"},
      // no empty field before the first one is written; after it,
      // separators in a row make empty fields
      {",a,,b", ",", k_all, {"a", "", "b"}, ""},
      {",,a", ",", k_all, {"a"}, ""},
      {"a,", ",", k_all, {"a"}, ""},
      {"a,b", "x", k_all, {"a,b"}, ""},
      {"", ",", k_all, {}, ""},
      // with groups, only the groups' texts, and no final field
      {"x-1-y-2-z", "-(.)-", k_all, {"1", "2"}, "z"},
      {"ab", "(a)|(b)", k_all, {"a", "", "", "b"}, ""},
      {"ab", "(a)|(b)", 3, {"a", "", ""}, ""},
      {"ab", "(a)|(b)", 1, {"a"}, "b"},
   };
   for (const split_case& c : cases) {
      std::string s = c.text;
      // The entry put in beforehand has to survive, which shows that the split appends to the
      // output, and it must not be counted in the returned number.
      spans out = {"kept"};
      // The string is passed by reference and shortened by the call, so each row works on its own
      // copy of the text.
      const std::size_t n =
         morvik::regex_split(std::back_inserter(out), s, morvik::regex(c.pattern), match_default, c.max_split);
      spans expected = {"kept"};
      expected.insert(expected.end(), c.fields.begin(), c.fields.end());
      EXPECT_EQ(out, expected) << c.text << " on " << c.pattern << " count " << c.max_split;
      EXPECT_EQ(n, c.fields.size()) << c.text << " on " << c.pattern;
      EXPECT_EQ(s, c.rest) << c.text << " on " << c.pattern;
   }
}

TEST(RegexSplit, OneOrMoreSpaces)
{
   std::string s = "one  two";
   spans out;
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, morvik::regex(" +"), match_default, 0xFFFFFFFFu), 2u);
   EXPECT_EQ(out, (spans{"one", "two"}));
   EXPECT_EQ(s, "");
   s = "one  two";
   out.clear();
   // The whole run of spaces goes with the field it ends, so the remainder starts at two and not
   // at a space.
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, morvik::regex(" +"), match_default, 1), 1u);
   EXPECT_EQ(out, (spans{"one"}));
   EXPECT_EQ(s, "two");
   s = "  a   b ";
   out.clear();
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, morvik::regex(" +")), 2u);
   EXPECT_EQ(out, (spans{"a", "b"})) << "no field before the leading run, none after the trailing one";
   s = "a,,b";
   out.clear();
   // Every match ends a field, the empty ones too: at 0 (no field yet, so
   // none is written), before the b, and at the end.
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, morvik::regex(",?")), 4u);
   // The comma at 1 ends a, the comma at 2 ends an empty field, the empty match at 3 ends another,
   // and the empty match at 4 ends b.
   EXPECT_EQ(out, (spans{"a", "", "", "b"}));
}

TEST(RegexSplit, WhiteSpace)
{
   std::string s = "\tone two\n three  ";
   spans out;
   // The line break and the space after it form one run and so one separator. The tab in front
   // gives no field, and the two spaces at the end finish three.
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, morvik::regex("\\s+")), 3u);
   EXPECT_EQ(out, (spans{"one", "two", "three"}));
   EXPECT_EQ(s, "");
   s = "k1=v1;k2=v2;rest";
   out.clear();
   // Two matches with two groups each make the four fields. The = and ; are consumed without being
   // written.
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, morvik::regex("(\\w+)=(\\w+);")), 4u);
   EXPECT_EQ(out, (spans{"k1", "v1", "k2", "v2"}));
   EXPECT_EQ(s, "rest") << "with groups the rest is not a field";
}

TEST(RegexSplit, LocaleTraitsAndDefaults)
{
   std::string s = "a;b";
   spans out;
   // Flags and count are left to their defaults here. Without groups the text after the last
   // separator is a field too, so b is written and the string ends up empty.
   EXPECT_EQ(morvik::regex_split(std::back_inserter(out), s, locale_regex(";")), 2u);
   EXPECT_EQ(out, (spans{"a", "b"}));
   EXPECT_EQ(s, "");
}

} // namespace
