// The tool's own units, linked directly: the command-line reader, the file
// name globs and the literal-set search.
#include "options.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace mg = morvik_grep;

namespace {

struct parsed {
   mg::parse_outcome outcome;
   mg::options       opt;
   std::string       message;
};

parsed parse(std::vector<const char*> words)
{
   words.insert(words.begin(), "morvik-grep");
   parsed p;
   p.outcome = mg::parse_command_line(static_cast<int>(words.size()), words.data(), p.opt, p.message);
   return p;
}

} // namespace

TEST(ToolOptions, ContextForms)
{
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
      ASSERT_EQ(p.outcome, mg::parse_outcome::run) << c.words[0] << " " << p.message;
      EXPECT_EQ(p.opt.after_context, c.after) << c.words[0];
      EXPECT_EQ(p.opt.before_context, c.before) << c.words[0];
      EXPECT_EQ(p.opt.patterns, std::vector<std::string>{"x"});
   }
}

TEST(ToolOptions, BadValuesAreRefusedWithGnuMessages)
{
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
   for (const auto& c : cases) {
      const parsed p = parse(c.words);
      EXPECT_EQ(p.outcome, mg::parse_outcome::error) << c.words[0];
      EXPECT_EQ(p.message, c.message) << c.words[0];
   }
}

TEST(ToolOptions, EveryNewOptionLandsInItsField)
{
   const parsed p = parse({"--group-separator=::", "--include=*.c", "--include", "*.h", "--exclude=a*",
                           "--exclude-dir=.git", "-sbZz", "--label=in", "-I", "--line-buffered", "-m", "-1",
                           "pat", "f1", "f2"});
   ASSERT_EQ(p.outcome, mg::parse_outcome::run) << p.message;
   EXPECT_EQ(p.opt.group_separator, "::");
   EXPECT_TRUE(p.opt.group_separators);
   EXPECT_EQ(p.opt.include, (std::vector<std::string>{"*.c", "*.h"}));
   EXPECT_EQ(p.opt.exclude, std::vector<std::string>{"a*"});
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
   EXPECT_EQ(q.opt.max_count, -1);
   EXPECT_TRUE(q.opt.null_after_name);
   EXPECT_FALSE(q.opt.null_data);
   EXPECT_EQ(q.opt.label, "(standard input)");
   EXPECT_EQ(parse({"--binary-files=without-match", "--binary-files", "text", "x"}).opt.binary_files,
             mg::binary_mode::text);
   EXPECT_EQ(parse({"-m", "99999999999999999999", "x"}).opt.max_count, LONG_MAX);
}

TEST(ToolOptions, GrepColoursCapabilities)
{
   mg::colour_caps caps;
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
   mg::read_grep_colours("mt=7", mt);
   EXPECT_EQ(mt.selected_match, "7");
   EXPECT_EQ(mt.context_match, "7");

   // A bad entry ends the reading; what came before it stays.
   mg::colour_caps bad;
   mg::read_grep_colours("fn=1:ln=3x:bn=4", bad);
   EXPECT_EQ(bad.file_name, "1");
   EXPECT_EQ(bad.line_number, "32");
   EXPECT_EQ(bad.byte_offset, "32");
   mg::colour_caps twice;
   mg::read_grep_colours("fn=1=2:ln=3", twice);
   EXPECT_EQ(twice.file_name, "35");
   EXPECT_EQ(twice.line_number, "32");
   mg::colour_caps defaults;
   EXPECT_EQ(defaults.selected_match, "01;31");
   EXPECT_EQ(defaults.separator, "36");
   EXPECT_FALSE(defaults.reverse || defaults.no_erase);
}
