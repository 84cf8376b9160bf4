// The tool's own units, linked directly: the command-line reader, the file
// name globs, the literal-set search, the UTF-8 units and the byte count.
#include "byte_count.hpp"
#include "glob.hpp"
#include "line_matcher.hpp"
#include "list_reference.hpp"
#include "literal_set.hpp"
#include "options.hpp"
#include "unicode_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <fnmatch.h>
#endif

namespace mg = morvik_grep;
using mg::testing::found;
using mg::testing::one_by_one;
using mg::testing::walk;

namespace {

// The result of one command-line parse, kept together so that a test can check the outcome first,
// then the options or the message.
struct parsed {
   mg::parse_outcome outcome;
   mg::options       opt;
   std::string       message;
};

// Parses the words as main would receive them. The vector is taken by value because a program name
// is put in front, and the test tables must stay as they are. The array ends with its last word
// and no null pointer follows, so the count passed along is its sole bound.
parsed parse(std::vector<const char*> words)
{
   words.insert(words.begin(), "morvik-grep");
   parsed p;
   p.outcome = mg::parse_command_line(static_cast<int>(words.size()), words.data(), p.opt, p.message);
   return p;
}

} // namespace

// Checks that each spelling of a context length lands in the two fields, and that the option's
// value and the pattern are told apart.
TEST(ToolOptions, ContextForms)
{
   // The numbers stand in the order after, before, so "-B3" reads 0, 3. With "-A 1 -C 3" the
   // result is 1, 3: -C fills just the side that no -A or -B has set. A leading blank and plus
   // sign are accepted, leading zeros do not count towards the size, and a value too large for
   // long becomes LONG_MAX instead of an error.
   struct {
      std::vector<const char*> words;
      long                     after, before;
   } const cases[] = {
      {{"-A", "2", "x"}, 2, 0},
      {{"-B3", "x"}, 0, 3},
      {{"-C", "4", "x"}, 4, 4},
      {{"--context=5", "x"}, 5, 5},
      {{"-7", "x"}, 7, 7},
      {{"-12", "x"}, 12, 12},
      {{"-1n2", "x"}, 12, 12},      // the digits run on through the word
      {{"-1", "-2", "x"}, 2, 2},    // a new word starts a new number
      {{"-A", "1", "-C", "3", "x"}, 1, 3}, // -A wins over -C in any order
      {{"-C", "3", "-B", "0", "x"}, 3, 0},
      {{"-A", " +6", "x"}, 6, 0},
      {{"-0000000000000000000000000009", "x"}, 9, 9},
      {{"-C", "99999999999999999999", "x"}, LONG_MAX, LONG_MAX},
   };
   for (const auto& c : cases) {
      const parsed p = parse(c.words);
      // The assertion stops here on a refused command line, since the fields below would then say
      // nothing about the case.
      ASSERT_EQ(p.outcome, mg::parse_outcome::run) << c.words[0] << " " << p.message;
      EXPECT_EQ(p.opt.after_context, c.after) << c.words[0];
      EXPECT_EQ(p.opt.before_context, c.before) << c.words[0];
      // Exactly one pattern, "x": an option that failed to take its value would leave that value
      // as the pattern, and one that took too much would swallow the "x".
      EXPECT_EQ(p.opt.patterns, std::vector<std::string>{"x"});
   }
}

TEST(ToolOptions, BadValuesAreRefusedWithGnuMessages)
{
   // The message quotes the value as typed. A digit option too long to show is cut: of the 22
   // digits in "-1234567890123456789012" the first 21 are kept, followed by three dots. "-B -1"
   // shows that the next word is the value even when it starts with a dash. An abbreviated long
   // option is reported under its full name, as "--null-d" is under "--null-data", unless the
   // prefix fits several options.
   struct {
      std::vector<const char*> words;
      const char*              message;
   } const cases[] = {
      {{"-A", "x", "p"}, "x: invalid context length argument"},
      {{"-B", "-1", "p"}, "-1: invalid context length argument"},
      {{"-C1x", "p"}, "1x: invalid context length argument"},
      {{"-A", "0x1", "p"}, "0x1: invalid context length argument"},
      {{"--context=", "p"}, ": invalid context length argument"},
      {{"-1234567890123456789012", "p"}, "123456789012345678901...: invalid context length argument"},
      {{"--binary-files=foo", "p"}, "unknown binary-files type"},
      {{"-m", "3x", "p"}, "invalid max count '3x'"},
      {{"-m", "", "p"}, "invalid max count ''"},
      {{"--no-group-separator=x", "p"}, "option '--no-group-separator' doesn't allow an argument"},
      {{"--include"}, "option '--include' requires an argument"},
      {{"--null-d=1", "p"}, "option '--null-data' doesn't allow an argument"},
      {{"--no-", "p"}, "option '--no-' is ambiguous"},
   };
   // Expectations rather than assertions, so one wrong message does not hide the cases after it.
   for (const auto& c : cases) {
      const parsed p = parse(c.words);
      EXPECT_EQ(p.outcome, mg::parse_outcome::error) << c.words[0];
      EXPECT_EQ(p.message, c.message) << c.words[0];
   }
}

// Sets many options in one command line and reads each back from its field, then does the same for
// the opposite or alternative spellings.
TEST(ToolOptions, EveryNewOptionLandsInItsField)
{
   // "-sbZz" is four flags in one word, --include appears with its value both attached and as the
   // next word, and "-m" takes "-1" as its value. The first word that is no option, "pat", is the
   // pattern; "f1" and "f2" after it are the operands.
   const parsed p = parse({"--group-separator=::", "--include=*.c", "--include", "*.h", "--exclude=a*",
                           "--exclude-dir=.git", "-sbZz", "--label=in", "-I", "--line-buffered", "-m", "-1",
                           "pat", "f1", "f2"});
   ASSERT_EQ(p.outcome, mg::parse_outcome::run) << p.message;
   EXPECT_EQ(p.opt.group_separator, "::");
   EXPECT_TRUE(p.opt.group_separators);
   // The size is asserted first because the lines below index up to element 2. Includes and
   // excludes share one list in command-line order, which file_filter needs: there the last
   // matching glob decides.
   ASSERT_EQ(p.opt.file_globs.size(), 3u);
   EXPECT_EQ(p.opt.file_globs[0].pattern, "*.c");
   EXPECT_EQ(p.opt.file_globs[1].pattern, "*.h");
   EXPECT_EQ(p.opt.file_globs[2].pattern, "a*");
   EXPECT_TRUE(p.opt.file_globs[0].include && p.opt.file_globs[1].include && !p.opt.file_globs[2].include);
   EXPECT_EQ(p.opt.exclude_dir, std::vector<std::string>{".git"});
   EXPECT_TRUE(p.opt.no_messages && p.opt.byte_offset && p.opt.null_after_name && p.opt.null_data);
   EXPECT_EQ(p.opt.label, "in");
   EXPECT_EQ(p.opt.binary_files, mg::binary_mode::without_match);
   EXPECT_TRUE(p.opt.line_buffered);
   EXPECT_EQ(p.opt.max_count, -1);
   EXPECT_EQ(p.opt.operands, (std::vector<std::string>{"f1", "f2"}));

   const parsed q = parse({"--no-group-separator", "-a", "--max-count=-9", "--null", "x"});
   ASSERT_EQ(q.outcome, mg::parse_outcome::run) << q.message;
   EXPECT_FALSE(q.opt.group_separators);
   EXPECT_EQ(q.opt.binary_files, mg::binary_mode::text);
   // Negative counts are stored as -1 whatever their size: -9 here and -1 above give the same
   // field.
   EXPECT_EQ(q.opt.max_count, -1);
   // "--null" is also the beginning of "--null-data", so an exact name has to win over an
   // abbreviation; the next line checks that the longer option was not set as well.
   EXPECT_TRUE(q.opt.null_after_name);
   EXPECT_FALSE(q.opt.null_data);
   EXPECT_EQ(q.opt.label, "(standard input)");
   // When an option is repeated, the later value replaces the earlier one.
   EXPECT_EQ(parse({"--binary-files=without-match", "--binary-files", "text", "x"}).opt.binary_files,
             mg::binary_mode::text);
   // A count too large for long is held at LONG_MAX, as a context length is, and not refused.
   EXPECT_EQ(parse({"-m", "99999999999999999999", "x"}).opt.max_count, LONG_MAX);
}

// Reads colour lists into colour_caps, whose defaults stay wherever the list sets nothing.
TEST(ToolOptions, GrepColoursCapabilities)
{
   mg::colour_caps caps;
   // A semicolon belongs to the value, so "fn=1;2" gives "1;2"; the colon is what parts the
   // entries. "se=" sets an empty value, which differs from leaving the default "36". The unknown
   // "xx=9" is passed over, and "rv" and "ne" after it are still read.
   mg::read_grep_colours("ms=4:mc=5:sl=1:cx=2:fn=1;2:ln=33:bn=34:se=:xx=9:rv:ne", caps);
   EXPECT_EQ(caps.selected_match, "4");
   EXPECT_EQ(caps.context_match, "5");
   EXPECT_EQ(caps.selected_line, "1");
   EXPECT_EQ(caps.context_line, "2");
   EXPECT_EQ(caps.file_name, "1;2");
   EXPECT_EQ(caps.line_number, "33");
   EXPECT_EQ(caps.byte_offset, "34");
   EXPECT_EQ(caps.separator, "");
   EXPECT_TRUE(caps.reverse);
   EXPECT_TRUE(caps.no_erase);

   mg::colour_caps mt;
   // "mt" sets the match colour for selected and for context lines at once, where "ms" and "mc"
   // set one each.
   mg::read_grep_colours("mt=7", mt);
   EXPECT_EQ(mt.selected_match, "7");
   EXPECT_EQ(mt.context_match, "7");

   // A bad entry ends the reading; what came before it stays.
   mg::colour_caps bad;
   // "fn=1" is stored before "ln=3x" is found bad. From there on nothing is taken, so the line
   // number keeps its default "32" and the well-formed "bn=4" is not reached.
   mg::read_grep_colours("fn=1:ln=3x:bn=4", bad);
   EXPECT_EQ(bad.file_name, "1");
   EXPECT_EQ(bad.line_number, "32");
   EXPECT_EQ(bad.byte_offset, "32");
   mg::colour_caps twice;
   // A second equals sign spoils the entry as a whole: the file name keeps its default "35"
   // instead of becoming "1", and reading ends before "ln=3".
   mg::read_grep_colours("fn=1=2:ln=3", twice);
   EXPECT_EQ(twice.file_name, "35");
   EXPECT_EQ(twice.line_number, "32");
   mg::colour_caps defaults;
   EXPECT_EQ(defaults.selected_match, "01;31");
   EXPECT_EQ(defaults.separator, "36");
   EXPECT_FALSE(defaults.reverse || defaults.no_erase);
}

// ------------------------------------------------------------ pattern lists

namespace {

// Names a failing case by its line, its patterns and the options that change a search. The tests
// stream it into assertions, so the string is built just when one fails.
std::string describe(const std::vector<std::string>& patterns, const std::string& line, const mg::options& opt)
{
   std::string s = "line '" + line + "' patterns";
   for (const std::string& p : patterns)
      s += " '" + p + "'";
   s += opt.icase ? " -i" : "";
   s += opt.word ? " -w" : "";
   s += opt.whole_line ? " -x" : "";
   return s;
}

// Compares a line_matcher holding a whole list of patterns with a reference that tries them one by
// one, over random lists, options and lines. The pieces are joined without regard to grammar, so
// lists that do not compile are skipped. A failed assertion leaves this function but not the
// calling test, whose later calls still run.
void compare_lists(mg::dialect d, const std::vector<std::string>& pieces, unsigned seed, int rounds)
{
   // A fixed seed makes a failing round come back on the same C library; another library's rand
   // may give other rounds.
   std::srand(seed);
   // Eight characters; the index below is taken modulo sizeof minus one, so the closing NUL is not
   // drawn.
   const char text_chars[] = "aAbB_ -.";
   for (int round = 0; round < rounds; ++round) {
      mg::options opt;
      opt.syntax     = d;
      // The three options are drawn independently, so -w and -x can both be set in one round.
      opt.icase      = std::rand() % 3 == 0;
      opt.word       = std::rand() % 3 == 0;
      opt.whole_line = std::rand() % 5 == 0;
      // Two to seven patterns of one to three pieces each, so that a list has at least two members
      // to compete for a match.
      std::vector<std::string> patterns(2 + static_cast<std::size_t>(std::rand() % 6));
      for (std::string& p : patterns) {
         const int n = 1 + std::rand() % 3;
         for (int k = 0; k < n; ++k)
            p += pieces[static_cast<std::size_t>(std::rand()) % pieces.size()];
      }
      // Held by pointer because the constructor may throw inside the try block while the matcher
      // is needed after it.
      std::unique_ptr<mg::line_matcher> compiled;
      try {
         compiled.reset(new mg::line_matcher(patterns, opt));
      } catch (const morvik::regex_error&) {
         // Skips just what the regex compiler refuses; another kind of exception still fails the
         // test. The reference is built after this point, so it must accept each list that the
         // matcher accepted.
         continue; // the grammar makes bad patterns too
      }
      const mg::line_matcher& list = *compiled;
      const one_by_one reference(patterns, opt);
      for (int l = 0; l < 8; ++l) {
         std::string line;
         // Lengths run from 0 to 13, so empty lines are tried too.
         const int n = std::rand() % 14;
         for (int k = 0; k < n; ++k)
            line += text_chars[std::rand() % (sizeof text_chars - 1)];
         morvik::cmatch what;
         // First the plain question whether the line matches. The walk below then compares the
         // successive matches, since two matchers can agree on yes or no and still differ in where
         // they match.
         ASSERT_EQ(list.matches(line.data(), line.data() + line.size(), what), reference.matches(line))
            << describe(patterns, line, opt);
         ASSERT_TRUE(walk(list, line) == reference.walk(line)) << describe(patterns, line, opt);
      }
   }
}

} // namespace

TEST(ToolPatternLists, FixedStringsAgreeWithOnePatternAtATime)
{
   // Short strings over few letters overlap, nest and share ends, and
   // the space, dash and dot decide -w.
   compare_lists(mg::dialect::literal, {"a", "b", "A", "ab", "ba", "_", " ", "-", "."}, 1, 3000);
}

// Does the same for lists of real expressions, in three dialects with a seed each.
TEST(ToolPatternLists, ExpressionListsAgreeWithOnePatternAtATime)
{
   // Lone "(", ")" and "|" let groups and alternations form across pieces, as "(" "a" ")" does, or
   // stay broken and be skipped. "[|]" and "[(]" hold the same characters where they mean
   // themselves. The "\1" must keep referring to its own pattern's group whatever patterns stand
   // around it.
   compare_lists(mg::dialect::extended,
                 {"a", "b", "ab", "B", " ", "-", "a*", "b+", "a?", "[ab]", ".", "^", "$", "(a|b)", "a{2}", "\\w",
                  "\\<", "\\>", "|", "(ab)\\1", "(", ")", "[|]", "[(]"},
                 2, 3000);
   // "(?i)a" and "\Q|" change how the rest of a pattern is read; that effect has to end with the
   // pattern and not reach the next one in the list.
   compare_lists(mg::dialect::perl,
                 {"a", "b", "ab", "B", " ", "a*?", "b+", "a?", "[ab]", ".", "^", "$", "(a|b)", "\\b", "\\w+",
                  "(?i)a", "(?=b)", "\\K", "|", "a{1,2}", "(", ")", "[\\]|]", "\\Q|"},
                 3, 3000);
   // In this dialect the operators carry the backslash, so "+", "?" and "|" appear both with it
   // and without.
   compare_lists(mg::dialect::basic,
                 {"a", "b", "ab", "B", " ", "a*", "b\\+", "a\\?", "[ab]", ".", "^", "$", "\\(a\\)", "\\|", "a\\{2\\}",
                  "*", "+", "?", "\\(", "\\)", "[|]"},
                 4, 3000);
}

// Checks the literal text that a match must begin with. A prefix that is too short is still
// correct, while one that is too long would rule out real matches, so the expected answers give up
// early: "(foo)" yields nothing although each match starts with foo.
TEST(ToolPatternLists, RequiredPrefixes)
{
   // A character before a repeat is dropped: "fo+" and "fo?x" both leave "f". An alternation at
   // the top level leaves nothing, so much depends on which bars count. In extended "ab[\]|c" the
   // backslash is an ordinary member, the set ends at "]" and the bar splits the pattern. In perl
   // "ab[\]|]c" the "]" is escaped, the bar lies inside the set and "ab" stays.
   struct {
      mg::dialect d;
      const char* pattern;
      // Empty when no text can be promised, which is also the answer for patterns with an unclosed
      // group or set.
      const char* prefix;
   } const cases[] = {
      {mg::dialect::extended, "foo[0-9]", "foo"},  {mg::dialect::extended, "^foo", "foo"},
      {mg::dialect::extended, "fo+", "f"},         {mg::dialect::extended, "fo?x", "f"},
      {mg::dialect::extended, "fo{2}", "f"},       {mg::dialect::extended, "foo|bar", ""},
      {mg::dialect::extended, "(foo)", ""},        {mg::dialect::extended, "a.b", "a"},
      {mg::dialect::basic, "ab\\{2\\}", "a"},      {mg::dialect::basic, "ab+", "ab"},
      {mg::dialect::basic, "ab\\+", "a"},          {mg::dialect::basic, "a\\|b", ""},
      {mg::dialect::basic, "*ab", ""},             {mg::dialect::emacs, "ab+", "a"},
      {mg::dialect::perl, "ab*c", "a"},            {mg::dialect::perl, "(?i)ab", ""},
      {mg::dialect::perl, "ab\\d", "ab"},          {mg::dialect::perl, "a b#c", "a b"},
      {mg::dialect::literal, "a|b*", "a|b*"},
      // Alternations inside groups and brackets leave the prefix alone.
      {mg::dialect::extended, "foo(bar|baz)", "foo"}, {mg::dialect::extended, "a[|]b", "a"},
      {mg::dialect::extended, "a(b|c))|d", ""},       {mg::dialect::extended, "a(b|c", ""},
      {mg::dialect::extended, "ab[\\]|c", ""},        {mg::dialect::extended, "a[]|]|c", ""},
      {mg::dialect::extended, "a[^]|(]b", "a"},       {mg::dialect::basic, "a\\(b\\|c\\)", "a"},
      {mg::dialect::basic, "ab(c|d)", "ab"},          {mg::dialect::basic, "ab\\|c", ""},
      {mg::dialect::perl, "ab[\\](]|c[\\])]", ""},    {mg::dialect::perl, "ab[\\]|]c", "ab"},
      {mg::dialect::perl, "x\\Q(\\E|a", ""},          {mg::dialect::perl, "x(?#()|a", ""},
      {mg::dialect::perl, "x(?:a|b)", "x"},           {mg::dialect::perl, "x\\(|a", ""},
      {mg::dialect::perl, "a[b", ""},
      // Assertions in front match nothing themselves.
      {mg::dialect::extended, "\\bfoo\\b", "foo"},     {mg::dialect::extended, "^\\<foo", "foo"},
      {mg::dialect::perl, "\\A\\Bab+", "a"},          {mg::dialect::perl, "\\b\\w", ""},
      {mg::dialect::basic, "\\bfoo", ""},             {mg::dialect::extended, "\\", ""},
   };
   for (const auto& c : cases)
      EXPECT_EQ(mg::required_prefix(c.pattern, c.d), c.prefix) << c.pattern;
}

// ------------------------------------------------------------ globs

TEST(ToolGlobs, FixedCases)
{
   // A slash and a leading dot are ordinary characters here: "*.c" takes "dir/x.c" and "*" takes
   // ".hidden". A "]" that comes first in a set, also after "!", is a member, and so is a dash at
   // the end. A "[" that is not closed stands for itself, so "[ab" matches the name "[ab".
   struct {
      const char* glob;
      const char* name;
      bool        match;
   } const cases[] = {
      {"*.c", "x.c", true},         {"*.c", "dir/x.c", true},     {"*.c", "x.h", false},
      {"x?c", "x.c", true},         {"x?c", "x/c", true},         {"?", "", false},
      {"*", ".hidden", true},       {"a*b*c", "abxbc", true},     {"a*b*c", "abxbcx", false},
      {"[xy].c", "y.c", true},      {"[!x].c", "x.c", false},     {"[^x].c", "z.c", true},
      {"[a-c]", "b", true},         {"[a-c]", "d", false},        {"[]a]", "]", true},
      {"[!]a]", "b", true},         {"[a-]", "-", true},          {"[[:digit:]]x", "7x", true},
      {"[[:alpha:]]", "7", false},  {"[[:upper:][:digit:]]", "Q", true},
      {"\\*", "*", true},           {"\\*", "a", false},          {"[ab", "[ab", true},
      {"[ab", "a", false},          {"", "", true},               {"", "a", false},
      {"**a", "bba", true},         {"*?", "", false},            {"[\\]]", "]", true},
   };
   for (const auto& c : cases)
      EXPECT_EQ(mg::glob_match(c.glob, c.name), c.match) << c.glob << " on " << c.name;
}

#if !defined(_WIN32)
// Uses the system's fnmatch as the reference, so it is built just where that function exists.
TEST(ToolGlobs, AgreeWithFnmatch)
{
   // fnmatch(3) without flags is what GNU grep asks; random globs over a
   // small alphabet reach every form.
   const char* pieces[] = {"a", "b", ".", "/", "*", "?", "[ab]", "[!a]", "[a-b]", "[]a]", "[[:alpha:]]", "\\*", "\\a", "["};
   // The brackets are here so that globs with an unclosed "[" also meet names that can match them.
   const char name_chars[] = "ab./*[]";
   std::srand(5);
   for (int round = 0; round < 20000; ++round) {
      std::string glob, name;
      // Up to four pieces, possibly none. Neighbours can fuse: the lone "[" followed by "[ab]"
      // gives "[[ab]", a set of "[", "a" and "b".
      for (int k = std::rand() % 5; k > 0; --k)
         glob += pieces[static_cast<std::size_t>(std::rand()) % (sizeof pieces / sizeof pieces[0])];
      for (int k = std::rand() % 7; k > 0; --k)
         name += name_chars[std::rand() % (sizeof name_chars - 1)];
      // fnmatch returns 0 for a match, hence the comparison with 0 before the two answers are
      // compared.
      ASSERT_EQ(mg::glob_match(glob.c_str(), name.c_str()), fnmatch(glob.c_str(), name.c_str(), 0) == 0)
         << "glob '" << glob << "' name '" << name << "'";
   }
}
#endif

// Checks which of several globs decides, what happens when none matches, and which parts of a path
// are compared.
TEST(ToolGlobs, IncludeExcludeOrderAndNameParts)
{
   // Adds a pattern word so that the parser finds a complete command line. The parsed options are
   // a temporary that ends with the return statement, so the filter must keep what it needs
   // itself.
   const auto filter = [](std::vector<const char*> words) {
      words.push_back("pattern");
      return mg::file_filter(parse(words).opt);
   };
   // "d/x.c" matches all three globs and the last, an include, keeps it. "d/y.c" matches the first
   // two, so the exclude decides.
   const mg::file_filter last_wins = filter({"--include=*.c", "--exclude=*.c", "--include=x.c"});
   EXPECT_FALSE(last_wins.skip_file("d/x.c", false));
   EXPECT_TRUE(last_wins.skip_file("d/y.c", false));
   EXPECT_TRUE(last_wins.skip_file("d/y.h", false)); // none matches; the first is an --include
   // With the order reversed, "x.h" matches both globs and the later include keeps it, while "x.c"
   // matches just the exclude.
   const mg::file_filter exclude_first = filter({"--exclude=x.*", "--include=*.h"});
   EXPECT_FALSE(exclude_first.skip_file("y.c", false)); // none matches; the first is an --exclude
   EXPECT_TRUE(exclude_first.skip_file("x.c", false));
   EXPECT_FALSE(exclude_first.skip_file("x.h", false));
   // While recursing only the last part counts; on the command line any
   // part after a slash does.
   const mg::file_filter parts = filter({"--exclude=s/y.c", "--exclude-dir=t"});
   // The second argument says whether the name came from the command line. Here it did not, so the
   // glob "s/y.c" is compared with "y.c" alone and fails.
   EXPECT_FALSE(parts.skip_file("tree/s/y.c", false));
   EXPECT_TRUE(parts.skip_file("tree/s/y.c", true));
   // The tails tried begin after a slash: "ss/y.c" and "y.c". The "s/y.c" inside "ss/y.c" starts
   // in the middle of a part and does not count.
   EXPECT_FALSE(parts.skip_file("tree/ss/y.c", true));
   EXPECT_TRUE(parts.skip_directory("tree/s/t", false));
   EXPECT_TRUE(parts.skip_directory("t", true));
   // The final slash stays in the compared text, so the tails are "s/t/", "t/" and an empty one,
   // none of which is "t".
   EXPECT_FALSE(parts.skip_directory("tree/s/t/", true));
   EXPECT_FALSE(filter({}).active());
}

// ------------------------------------------------------------ UTF-8 mode

namespace {

// Every match a line yields in turn, as -o walks it, with the pattern
// that found each: [first, second) in bytes.
template <class Matcher>
std::vector<std::size_t> all_matches(const Matcher& m, const std::string& line)
{
   // Three numbers for each match: start, end and pattern index. The pattern "a" over "aba" gives
   // 0, 1, 0, 2, 3, 0.
   std::vector<std::size_t> out;
   const char* b = line.data();
   const char* e = b + line.size();
   const char* from = b;
   // Tells next() that the previous match was empty and ended at `from`. An empty match leaves
   // `from` where it was, so without this flag the same match would be found again and the loop
   // would not advance.
   bool after_empty = false;
   morvik::cmatch what;
   std::size_t which = 0;
   // `from` may equal `e`, because an empty match such as that of "$" can lie at the very end.
   while (from <= e && m.next(b, e, from, after_empty, what, which)) {
      out.push_back(static_cast<std::size_t>(what[0].first - b));
      out.push_back(static_cast<std::size_t>(what[0].second - b));
      out.push_back(which);
      after_empty = what[0].first == what[0].second;
      from = what[0].second;
      // After an empty match at the end nothing can follow. A non-empty match that ends there
      // still gets one more call, which leaves it to the matcher whether an empty match comes
      // after it.
      if (from == e && after_empty)
         break;
   }
   return out;
}

// Random patterns of each dialect over the constructs whose meaning could
// differ between the byte-wise and the Unicode traits on ASCII text:
// classes, ranges, case, word tests, escapes.
std::string random_pattern(std::mt19937& r, mg::dialect d)
{
   const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(r); };
   static const char* const common[] = {
      "a", "b", "A", "Z", "z", "0", "_", " ", "-", ".", "\\.", "[a-c]", "[^a]", "[A-z]", "[Z-a]", "[]a]", "[a-]",
      "k", "S", "[j-t]", "ks",
      "[[:alpha:]]", "[[:punct:]]", "[[:upper:]]", "[[:lower:]]", "[[:space:]]", "[[:digit:]]", "[[:xdigit:]]",
      "[[:cntrl:]]", "[[:print:]]", "[[:graph:]]", "[[:alnum:]]", "[[:blank:]]", "[^[:punct:]]", "[[:upper:]a]",
      "[[=a=]]", "[[.hyphen.]]", "\\w", "\\W", "\\b", "\\B", "\\<", "\\>", "^", "$", "[!-/]", "[^ -~]"};
   static const char* const perl[] = {"\\s", "\\S", "\\d", "\\D", "\\h", "\\v", "\\l", "\\u", "(?i)", "(?=a)",
                                      "(?<=b)", "(?<!\\w)", "\\x41", "\\p{L}", "\\pL", "\\X", "\\R", "\\N{space}",
                                      "[\\w-]", "[\\d_]", "(?i:[a-z])"};
   // One to three plain characters. The other dialects call this branch for the inside of a group,
   // where ".", "[" and the backslash regain their special meaning; a group around a lone "[" may
   // then be refused, and the caller skips it.
   if (d == mg::dialect::literal) {
      static const char chars[] = "aAbBkS_ -.[\\";
      std::string s;
      for (int n = 1 + pick(3); n > 0; --n)
         s += chars[pick(sizeof chars - 1)];
      return s;
   }
   const bool basic = d == mg::dialect::basic;
   std::string s;
   const int n = 1 + pick(4);
   for (int k = 0; k < n; ++k) {
      // Out of ten: six draw a common piece, two a perl piece (another common one in other
      // dialects), and two a group.
      const int kind = pick(10);
      std::string atom;
      if (kind < 6)
         atom = common[pick(sizeof common / sizeof *common)];
      else if (kind < 8)
         atom = d == mg::dialect::perl ? perl[pick(sizeof perl / sizeof *perl)]
                                       : common[pick(sizeof common / sizeof *common)];
      else
         atom = basic ? "\\(" + random_pattern(r, mg::dialect::literal) + "\\)"
                      : "(" + random_pattern(r, mg::dialect::literal) + ")";
      // One atom in six gets a star, one in six a plus or, in the basic dialect, its bounded form;
      // the rest stay single.
      switch (pick(6)) {
      case 0: atom += "*"; break;
      case 1: atom += basic ? "\\{1,2\\}" : "+"; break;
      default: break;
      }
      s += atom;
   }
   // One pattern in five ends in a bar, whose empty last branch can match nothing at all.
   if (pick(5) == 0)
      s += basic ? "\\|" : "|";
   return s;
}

} // namespace

// The claims the fast paths of UTF-8 mode rest on: a line_matcher in UTF-8
// mode, which asks its byte-wise expressions wherever ascii_equivalent and
// byte_exact allow it, finds what the Unicode expressions alone find, on
// ASCII lines and on lines with other characters (among them those that
// fold to ASCII letters) and invalid bytes, with every option that changes
// a search.
TEST(ToolUnicode, ByteWiseAnswersAreTheUnicodeOnes)
{
   // The generator gives the same numbers everywhere, but the distributions are left to the
   // standard library, so the rounds can differ between platforms.
   std::mt19937 r(2027);
   // The index is drawn from 0 to sizeof minus two, both ends included, which stops just before
   // the closing NUL.
   static const char text_chars[] = "aAbBzZkKsS09_ -.,;:!?[]()^$\\\t\r\f\v\x01\x7f~`'\"{}|+*#@%&/<=>";
   // Accented letters, an invalid byte, a lead byte cut short, an Arabic-Indic digit, and the
   // Kelvin sign and long s, which fold to k and s. Seven entries: the draw from 0 to 6 below has
   // to change with the list.
   static const char* const others[] = {"\xc3\xa9", "\xff", "\xc3", "\xe2\x84\xaa", "\xc5\xbf", "\xd9\xa3",
                                        "\xc3\x84"};
   const mg::dialect dialects[] = {mg::dialect::perl, mg::dialect::extended, mg::dialect::basic,
                                   mg::dialect::literal};
   int compared = 0, on_ascii = 0, everywhere = 0;
   for (int round = 0; round < 6000; ++round) {
      mg::options opt;
      opt.utf8       = true;
      opt.syntax     = dialects[std::uniform_int_distribution<int>(0, 3)(r)];
      opt.icase      = std::uniform_int_distribution<int>(0, 2)(r) == 0;
      opt.word       = std::uniform_int_distribution<int>(0, 3)(r) == 0;
      opt.whole_line = std::uniform_int_distribution<int>(0, 6)(r) == 0;
      std::vector<std::string> patterns{random_pattern(r, opt.syntax)};
      if (std::uniform_int_distribution<int>(0, 3)(r) == 0)
         patterns.push_back(random_pattern(r, opt.syntax));
      std::unique_ptr<mg::line_matcher> m;
      try {
         m.reset(new mg::line_matcher(patterns, opt));
      } catch (const morvik::regex_error&) {
         // Skipped rounds are not counted in `compared`, so the limits at the end speak of
         // patterns that really ran.
         continue; // the grammar makes bad patterns too
      }
      // The reference: the Unicode expressions alone, with the same options. A pattern that the
      // matcher accepted must compile here as well, so a throw is a failure and no reason to skip.
      mg::wide_patterns wide(opt);
      for (const std::string& p : patterns)
         ASSERT_NO_THROW(wide.add(p)) << p;
      ++compared;
      // A one-letter ASCII line as a probe. If byte_wise_end returns its very start, the byte-wise
      // expressions take none of it.
      const char ascii[] = "a";
      on_ascii += m->byte_wise_end(ascii, ascii + 1) != ascii; // the byte-wise expressions answer ASCII lines
      // The list counts as byte-exact just when each of its patterns is, since one that is not
      // would need the Unicode expressions.
      bool all_exact = true;
      for (const std::string& p : patterns) {
         morvik::regex_constants::syntax_option_type f = mg::syntax_of(opt.syntax);
         // byte_exact has to be told whether the pattern can match nothing. The test for an empty
         // pattern comes first, so such a pattern is not compiled to find out.
         const bool nullable = p.empty() || morvik::regex(p, f).can_be_null();
         all_exact = all_exact && mg::byte_exact(p, opt.syntax, opt.word, nullable);
      }
      everywhere += all_exact;
      // Lines with an even number stay pure ASCII; in the others about one place in four gets an
      // entry of `others`. Both kinds of line thus meet the same patterns.
      for (int l = 0; l < 10; ++l) {
         std::string line;
         for (int k = std::uniform_int_distribution<int>(0, 12)(r); k > 0; --k) {
            if (l % 2 == 1 && std::uniform_int_distribution<int>(0, 3)(r) == 0)
               line += others[std::uniform_int_distribution<int>(0, 6)(r)];
            else
               line += text_chars[std::uniform_int_distribution<std::size_t>(0, sizeof text_chars - 2)(r)];
         }
         morvik::cmatch what;
         const char* b = line.data();
         ASSERT_EQ(m->matches(b, b + line.size(), what), wide.matches(b, b + line.size()))
            << describe(patterns, line, opt);
         // Compares the positions and the index of the pattern that matched, not just whether
         // something did.
         ASSERT_TRUE(all_matches(*m, line) == all_matches(wide, line)) << describe(patterns, line, opt);
      }
   }
   // Both fast paths, and the Unicode one, ran often.
   EXPECT_GT(compared, 3000);
   // Lower limits show that each fast path was used often enough to be tested; the upper limit
   // below shows that some rounds had to do without it.
   EXPECT_GT(on_ascii, compared / 4);
   EXPECT_GT(everywhere, compared / 20);
   EXPECT_LT(on_ascii, compared);
}

// What ascii_equivalent refuses, and why: each of these finds differently
// in an ASCII line, so the fast path would change the answer.
TEST(ToolUnicode, RefusedPatternsDoDiffer)
{
   // Each entry must be refused and must also give different answers, so a refusal that is no
   // longer needed fails the test too.
   const struct {
      const char* pattern;
      bool        icase;
      const char* line;
   } cases[] = {
      {"[[:blank:]]", false, "\v"}, // the byte-wise class holds the vertical tab
      {"\\pL", false, "B"},         // a property is a class name to the byte-wise traits (l: lower)
      {"\\p{L}", false, "Q"},
   };
   for (const auto& c : cases) {
      mg::options opt;
      opt.icase = c.icase;
      EXPECT_FALSE(mg::ascii_equivalent(c.pattern, opt.syntax, opt.icase)) << c.pattern;
      const mg::line_matcher narrow(std::vector<std::string>{c.pattern}, opt);
      mg::wide_patterns wide(opt);
      wide.add(c.pattern);
      const std::string line = c.line;
      morvik::cmatch what;
      // For "\v" the byte-wise side matches and the Unicode side does not. For "B" and "Q" it is
      // the other way round, because the byte-wise side looks for a lower-case letter.
      EXPECT_NE(narrow.matches(line.data(), line.data() + line.size(), what),
                wide.matches(line.data(), line.data() + line.size()))
         << c.pattern << " over " << c.line;
   }
}

// Every class both traits know but [[:blank:]] (see above) has the same
// ASCII members in both: the C locale's and the Unicode tables'.
TEST(ToolUnicode, SharedClassesHaveTheSameAsciiMembers)
{
   const char* const classes[] = {"[[:alnum:]]", "[[:alpha:]]", "[[:cntrl:]]", "[[:digit:]]",
                                  "[[:graph:]]", "[[:lower:]]", "[[:print:]]", "[[:punct:]]", "[[:space:]]",
                                  "[[:upper:]]", "[[:xdigit:]]", "[[:word:]]", "[[:unicode:]]", "\\w", "\\s",
                                  "\\d", "\\h", "\\v", "\\l", "\\u", "\\W", "\\S", "\\D", "."};
   for (const char* c : classes) {
      const morvik::regex narrow(c, morvik::regex_constants::perl);
      const morvik::u32regex wide = morvik::make_u32regex(c, morvik::regex_constants::perl);
      // Below 128 a character is a single byte in UTF-8 as well, so the same one-byte text can be
      // given to both expressions.
      for (int ch = 0; ch < 128; ++ch) {
         // An array of one without a closing NUL, passed as a pointer pair, so that character 0 is
         // tested like the others.
         const char s[1] = {static_cast<char>(ch)};
         EXPECT_EQ(morvik::regex_match(s, s + 1, narrow), morvik::u8regex_match(s, s + 1, wide))
            << c << " and character " << ch;
      }
   }
}

TEST(ToolUnicode, EncodingErrorsAsTheCLibrarySeesThem)
{
   // Pairs of cases mark the limits. F8 88 80 80 80 is 0x200000, the smallest value that needs
   // five bytes; F8 87 BF BF BF is 0x1FFFFF, which fits in four and is refused as overlong. ED 9F
   // BF is U+D7FF, and ED A0 80 is U+D800, the first surrogate.
   const struct {
      const char* bytes;
      bool        error;
   } cases[] = {
      {"plain", false},           {"caf\xc3\xa9", false},       {"\xe2\x82\xac", false},
      {"\xf0\x9f\x98\x80", false}, {"\xf4\x90\x80\x80", false}, // above U+10FFFF: taken
      {"\xf8\x88\x80\x80\x80", false}, {"\xfd\xbf\xbf\xbf\xbf\xbf", false}, // five and six bytes: taken
      {"\xff", true},             {"\xfe", true},              {"\x80", true},
      {"\xc0\x80", true},         {"\xc1\xbf", true},          {"\xe0\x9f\xbf", true}, // overlong
      {"\xf0\x8f\xbf\xbf", true}, {"\xf8\x87\xbf\xbf\xbf", true}, {"\xfc\x83\xbf\xbf\xbf\xbf", true},
      {"\xed\xa0\x80", true},     {"\xed\x9f\xbf", false},     // surrogates refused, U+D7FF taken
      {"a\xc3", true},            {"\xe2\x82", true},          {"\xc3\xa9\xa9", true}, // cut short, extra
   };
   for (const auto& c : cases) {
      // The string is built up to the first NUL, so a case in this table cannot contain one.
      const std::string s = c.bytes;
      EXPECT_EQ(mg::has_encoding_error(s.data(), s.data() + s.size()), c.error) << testing::PrintToString(s);
   }
   // The ASCII scan, across its block sizes.
   std::string s(40, 'a');
   // Puts one lead byte at each of the 40 places in turn. It must be found exactly there, and the
   // text before it must count as ASCII, which at place 0 is an empty range.
   for (std::size_t i = 0; i < s.size(); ++i) {
      std::string t = s;
      t[i] = '\xc3';
      EXPECT_EQ(mg::first_non_ascii(t.data(), t.data() + t.size()), t.data() + i);
      EXPECT_TRUE(mg::all_ascii(t.data(), t.data() + i));
   }
}

// -i leaves the byte-wise path only for text with a character beyond
// ASCII whose simple case folding (what the Unicode traits compare under
// -i) is ASCII: there are two, and first_folding_to_ascii finds them.
TEST(ToolUnicode, TwoCharactersFoldToAscii)
{
   std::vector<char32_t> folding;
   // Tries each value from 0x80 to the last code point in rising order, which is why the expected
   // list is sorted.
   for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
      if (morvik::unicode::simple_fold(c) < 0x80)
         folding.push_back(c);
   EXPECT_EQ(folding, (std::vector<char32_t>{0x017F, 0x212A}));
   // By offset: "sk " at 0, U+017E at 3, U+212B at 6, U+017F at 10, U+212A at 13, 16 bytes in all.
   // The first two are neighbours of the folding characters and differ from them just in the last
   // byte, so a check of the lead bytes alone would stop too early.
   const std::string text = "sk \xc5\xbe \xe2\x84\xab \xc5\xbf \xe2\x84\xaa";
   const char* b = text.data();
   const char* e = b + text.size();
   EXPECT_EQ(mg::first_folding_to_ascii(b, e), b + 10);
   // Starts on the second byte of U+017F; that stray byte is passed over and U+212A is found at
   // 13.
   EXPECT_EQ(mg::first_folding_to_ascii(b + 11, e), b + 13);
   EXPECT_EQ(mg::first_folding_to_ascii(b, b + 11), b + 11); // a sequence cut short is none
   // The range ends one byte before U+212A is complete, so the answer is the end of the range.
   EXPECT_EQ(mg::first_folding_to_ascii(b + 13, e - 1), e - 1);
}

// Each way of counting a byte against one byte at a time: random texts of
// every density of the byte (so that lanes near their 255 limit are summed
// in time), from every alignment, at lengths around the vector blocks, and
// a run of the byte long enough to fill each lane many times over.
TEST(ToolByteCount, EveryWayCountsAsOneByteAtATime)
{
   const mg::count_way ways[] = {mg::count_way::plain, mg::count_way::sse2, mg::count_way::avx2};
   std::mt19937 rng(20270101);
   std::vector<std::string> texts;
   // Out of 256. At 0 a line feed still turns up now and then among the random bytes; at 256 the
   // text is nothing but line feeds, the fastest way to fill a lane.
   for (int density : {0, 1, 16, 128, 255, 256}) {
      std::string t(70000, 'x');
      for (char& ch : t)
         ch = static_cast<int>(rng() % 256) < density ? '\n' : static_cast<char>(rng() % 256);
      texts.push_back(std::move(t));
   }
   // Lengths just below, at and above the block sizes, then around 255 blocks of 16 and of 128
   // bytes. An 8-bit lane holds at most 255, so a sum taken one block too late would show there.
   const std::size_t lengths[] = {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 127, 128, 129, 160, 255, 4096,
                                  255 * 16 + 5, 255 * 128 - 1, 255 * 128, 255 * 128 + 33, 69000};
   int compared = 0;
   for (const mg::count_way way : ways) {
      // A way that this processor cannot run is left out; the check on `compared` below makes sure
      // that not all of them were.
      if (!mg::count_way_available(way))
         continue;
      for (const std::string& t : texts)
         for (std::size_t offset = 0; offset < 64; offset += (offset < 8 ? 1 : 7))
            for (const std::size_t length : lengths) {
               const char* b = t.data() + offset;
               // The last offset is 57 and the texts are 70000 bytes long, so even 69000 fits and
               // the minimum is just a guard for changed numbers.
               const char* e = b + std::min(length, t.size() - offset);
               const long expected = static_cast<long>(std::count(b, e, '\n'));
               ASSERT_EQ(mg::count_bytes_by(way, b, e, '\n'), expected)
                  << "way " << static_cast<int>(way) << " offset " << offset << " length " << length;
               ++compared;
            }
   }
   EXPECT_GT(compared, 0);
   // Another byte than the line feed, and bytes above 0x7F (signed char).
   const std::string mixed = std::string(300, '\xff') + std::string(200, '\0') + "a\xff";
   for (const mg::count_way way : ways) {
      // The 300 at the front and the one after the "a". As a signed char this byte is negative, so
      // it must be compared as a byte and not by its sign.
      EXPECT_EQ(mg::count_bytes_by(way, mixed.data(), mixed.data() + mixed.size(), '\xff'), 301);
      EXPECT_EQ(mg::count_bytes_by(way, mixed.data(), mixed.data() + mixed.size(), '\0'), 200);
   }
   EXPECT_EQ(mg::count_bytes(mixed.data(), mixed.data() + mixed.size(), 'a'), 1);
}

// The last line feed before a position, each way, against a loop from the
// end: the line feed at every place of the blocks, none at all, and random
// texts of every density from every alignment.
TEST(ToolByteCount, FindLastAsALoopFromTheEnd)
{
   // The reference: steps back from the end, which is itself outside the range, and returns null
   // for an empty range or when the byte is absent.
   const auto by_loop = [](const char* b, const char* e, char c) -> const char* {
      while (e != b)
         if (*--e == c)
            return e;
      return nullptr;
   };
   std::mt19937 rng(7);
   // The two extremes: no line feed at all, where the answer is null, and nothing but line feeds,
   // where it is the last byte of the range.
   std::vector<std::string> texts{std::string(40, 'a'), std::string(40, '\n')};
   for (std::size_t at = 0; at < 40; ++at) {
      std::string t(40, 'a');
      t[at] = '\n';
      texts.push_back(t);
   }
   for (int density : {1, 16, 128}) {
      std::string t(300, 'x');
      for (char& ch : t)
         ch = static_cast<int>(rng() % 256) < density ? '\n' : static_cast<char>(rng() % 256);
      texts.push_back(t);
   }
   for (const mg::count_way way : {mg::count_way::plain, mg::count_way::avx2})
      for (const std::string& t : texts)
         for (std::size_t from = 0; from < 9 && from <= t.size(); ++from)
            for (std::size_t to = from; to <= t.size(); ++to) {
               // Tries each end from `from` up to the size of the text, so the empty range and
               // ranges shorter than a vector block are included.
               const char* b = t.data() + from;
               const char* e = t.data() + to;
               ASSERT_EQ(mg::find_last_by(way, b, e, '\n'), by_loop(b, e, '\n'))
                  << "way " << static_cast<int>(way) << " [" << from << ", " << to << ") of " << t.size();
            }
   const std::string high = "a\xff" + std::string(40, 'b');
   EXPECT_EQ(mg::find_last(high.data(), high.data() + high.size(), '\xff'), high.data() + 1);
   // The byte sits directly before this range, so a search that looks at a whole block must not
   // report what lies in front of the beginning.
   EXPECT_EQ(mg::find_last(high.data() + 2, high.data() + high.size(), '\xff'), nullptr);
}
