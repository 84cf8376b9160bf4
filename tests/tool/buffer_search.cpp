// The whole-buffer search of morvik-grep's scanner against the line-by-line
// search it stands in for: random patterns, texts and options (UTF-8 mode
// too), and the two must print the same bytes.  Also the line search's
// answers, taken from the lazy DFA where it serves, against the
// backtracker's.
#include "line_matcher.hpp"
#include "options.hpp"
#include "reader.hpp"
#include "scanner.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace mg = morvik_grep;

namespace {

// Patterns over a small alphabet, with the constructs that make a buffer
// search differ from a line search: classes that hold a line feed, dots,
// anchors, look-around, atomic repeats, back-references, text ends.
class pattern_maker {
public:
   explicit pattern_maker(std::mt19937& r, bool perl) : m_r(r), m_perl(perl) {}

   std::string make() { return alternation(2); }

private:
   int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_r); }

   std::string atom(int depth)
   {
      static const char* const common[] = {"a", "b", "c", " ", ".", "[ab]", "[^a]", "[a-c ]", "^", "$", "\\w", "\\W"};
      static const char* const perl[] = {"\\s", "\\S", "\\b", "\\B", "(?=a)", "(?!b)", "(?<=a)", "(?<!b)", "(?<! )",
                                         "\\d", "\\A", "\\z", "\\Z", "\\G", "\\K", "(?!.)", "(?<=\\s)", "\\n", "\\r",
                                         "(?s:.)", "[\\r]", "\\R", "(?m)", "(?!.)", "(?>.?)", "(?<!.)"};
      const int n_common = static_cast<int>(sizeof common / sizeof *common);
      const int n_perl = static_cast<int>(sizeof perl / sizeof *perl);
      const int k = pick(depth > 0 ? 10 : 8);
      if (k < 5)
         return common[pick(n_common)];
      if (k < 7)
         return m_perl ? perl[pick(n_perl)] : common[pick(n_common)];
      if (k == 7)
         return m_groups > 0 && m_perl ? "\\1" : "a";
      ++m_groups;
      return "(" + alternation(depth - 1) + ")";
   }

   std::string repeated(int depth)
   {
      std::string a = atom(depth);
      static const char* const plain[] = {"*", "+", "?", "{1,2}", "{2}"};
      static const char* const perl[] = {"*+", "++", "*?", "+?"};
      switch (pick(6)) {
      case 0: return a + plain[pick(5)];
      case 1: return a + (m_perl ? perl[pick(4)] : plain[pick(5)]);
      default: return a;
      }
   }

   std::string sequence(int depth)
   {
      std::string s;
      for (int n = 1 + pick(3); n > 0; --n)
         s += repeated(depth);
      return s;
   }

   std::string alternation(int depth)
   {
      std::string s = sequence(depth);
      if (pick(4) == 0)
         s += "|" + sequence(depth);
      return s;
   }

   std::mt19937& m_r;
   bool          m_perl;
   int           m_groups = 0;
};

std::string make_text(std::mt19937& r)
{
   // Half the texts hold no carriage return or form feed, the only other
   // line separators of the engine: the buffer search trusts its matches
   // there.
   static const char mixed[] = "aabbc  \r\f\t";
   const bool plain = std::uniform_int_distribution<int>(0, 1)(r) == 0;
   const char* alphabet = plain ? "aabbc  \t" : mixed;
   const int letters = plain ? 8 : static_cast<int>(sizeof mixed - 1);
   std::string t;
   const int lines = std::uniform_int_distribution<int>(0, 12)(r);
   for (int i = 0; i < lines; ++i) {
      const int n = std::uniform_int_distribution<int>(0, 7)(r);
      for (int j = 0; j < n; ++j)
         t += alphabet[std::uniform_int_distribution<int>(0, letters - 1)(r)];
      t += '\n';
   }
   if (std::uniform_int_distribution<int>(0, 3)(r) == 0)
      t += "ab"; // no line feed at the end
   return t;
}

struct result {
   std::string out, err;
   bool        selected;
};

result run(const std::string& path, const mg::options& opt, const mg::line_matcher& m, mg::search_mode mode,
           mg::file_part part = mg::file_part(), long* count = nullptr)
{
   mg::file_report report;
   mg::report_sink sink{report, nullptr, nullptr, std::string()};
   mg::input_file in(path.c_str());
   mg::scan(in, "f", opt, true, m, mg::palette(), sink, nullptr, mode, part);
   if (count)
      *count = report.count;
   return {report.out, report.err, report.selected};
}

} // namespace

TEST(ToolBufferSearch, SameOutputAsLineByLine)
{
   std::mt19937 r(20261231);
   const std::string path = "buffer_search_case.txt";
   int compared = 0, by_buffer = 0, by_literal = 0;
   for (int round = 0; round < 6000; ++round) {
      mg::options opt;
      const int d = std::uniform_int_distribution<int>(0, 2)(r);
      opt.syntax = d == 0 ? mg::dialect::perl : d == 1 ? mg::dialect::extended : mg::dialect::egrep;
      pattern_maker maker(r, opt.syntax == mg::dialect::perl);
      std::vector<std::string> patterns{maker.make()};
      if (std::uniform_int_distribution<int>(0, 4)(r) == 0)
         patterns.push_back(pattern_maker(r, opt.syntax == mg::dialect::perl).make());
      const unsigned bits = std::uniform_int_distribution<unsigned>(0, 255)(r);
      opt.invert        = bits & 1;
      opt.line_numbers  = bits & 2;
      opt.only_matching = (bits & 12) == 4;
      opt.count         = (bits & 12) == 8;
      opt.icase         = bits & 16;
      opt.word          = (bits & 96) == 32;
      opt.whole_line    = (bits & 96) == 64;
      opt.max_count     = (bits & 128) ? 2 : -1;
      if (std::uniform_int_distribution<int>(0, 3)(r) == 0) {
         opt.before_context = std::uniform_int_distribution<long>(0, 2)(r);
         opt.after_context  = std::uniform_int_distribution<long>(0, 2)(r);
         opt.context_asked  = true;
      }

      opt.utf8 = round % 2 == 1;
      std::unique_ptr<mg::line_matcher> m;
      try {
         m.reset(new mg::line_matcher(patterns, opt));
      } catch (const std::exception&) {
         continue; // a pattern the dialect refuses
      }
      // Half the rounds in UTF-8 mode, where the buffer search covers
      // the runs of ASCII lines only: some lines then get a character or
      // an invalid byte.
      std::string text = make_text(r);
      if (opt.utf8 && !text.empty()) {
         static const char* const others[] = {"\xc3\xa9", "\xff", "\xe2\x82\xac", "\xc3"};
         for (int k = std::uniform_int_distribution<int>(0, 3)(r); k > 0; --k)
            text.insert(std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(r),
                        others[std::uniform_int_distribution<int>(0, 3)(r)]);
      }
      {
         std::FILE* f = std::fopen(path.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fwrite(text.data(), 1, text.size(), f);
         std::fclose(f);
      }
      const result lines = run(path, opt, *m, mg::search_mode::line_by_line);
      const result whole = run(path, opt, *m, mg::search_mode::automatic);
      ++compared;
      by_buffer += m->buffer_searchable();
      // Lines scanned for the literals every match holds, whichever way
      // the buffer is searched.
      by_literal += m->literal_filterable();
      std::string shown;
      for (const std::string& p : patterns)
         shown += "[" + p + "] ";
      ASSERT_EQ(whole.out, lines.out) << shown << "over \"" << text << "\" options " << bits;
      ASSERT_EQ(whole.err, lines.err) << shown;
      ASSERT_EQ(whole.selected, lines.selected) << shown;

      // -j's parts of a file: two parts split anywhere print what the
      // whole does, when their outputs follow one another.
      if (!opt.line_numbers && !opt.context_asked && opt.max_count < 0 && !opt.count) {
         const long long cut = std::uniform_int_distribution<long long>(0, static_cast<long long>(text.size()))(r);
         long first_count = 0, second_count = 0;
         mg::file_part first, second;
         first.end    = cut;
         second.begin = cut;
         second.end   = static_cast<long long>(text.size());
         const result a = run(path, opt, *m, mg::search_mode::automatic, first, &first_count);
         const result b = run(path, opt, *m, mg::search_mode::automatic, second, &second_count);
         long whole_count = 0;
         run(path, opt, *m, mg::search_mode::automatic, mg::file_part{0, second.end}, &whole_count);
         ASSERT_EQ(a.out + b.out, whole.out) << shown << "cut at " << cut << " of \"" << text << "\"";
         ASSERT_EQ(first_count + second_count, whole_count) << shown << "cut at " << cut;
      }
   }
   std::remove(path.c_str());
   // The comparison means something only if both paths ran often.
   EXPECT_GT(compared, 3000);
   EXPECT_GT(by_buffer, compared / 5);
   EXPECT_LT(by_buffer, compared);
   EXPECT_GT(by_literal, compared / 80); // byte-wise rounds only
}

// Cases the fuzz harness found, each once printing differently.
TEST(ToolBufferSearch, FoundByFuzzing)
{
   struct {
      const char* pattern;
      std::string text;
   } const cases[] = {
      // \B fails at a line's ends on its own, but holds beside a line feed.
      {"\\B.", std::string("\0\0@\0)\0\0@\0)", 10)},
      {"\\B.", "@\n)\n"},
      {".\\B", "a@\n"},
   };
   const std::string path = "buffer_search_found.txt";
   for (const auto& c : cases) {
      mg::options opt;
      const mg::line_matcher m(std::vector<std::string>{c.pattern}, opt);
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(c.text.data(), 1, c.text.size(), f);
      std::fclose(f);
      const result lines = run(path, opt, m, mg::search_mode::line_by_line);
      const result whole = run(path, opt, m, mg::search_mode::automatic);
      EXPECT_EQ(whole.out, lines.out) << c.pattern;
      EXPECT_EQ(whole.err, lines.err) << c.pattern;
   }
   std::remove(path.c_str());
}

// line_matcher::matches takes the lazy DFA's answer where it serves the
// expression; with the DFA switched off, regex_search's backtracker
// answers.  Random patterns and options, short lines and lines past the
// 256 bytes below which an expression that backtracks little is left to
// the backtracker.
TEST(ToolLineSearch, DfaAnswersAsTheBacktracker)
{
   std::mt19937 r(20270101);
   int compared = 0, served = 0;
   for (int round = 0; round < 3000; ++round) {
      mg::options opt;
      const int d = std::uniform_int_distribution<int>(0, 2)(r);
      opt.syntax = d == 0 ? mg::dialect::perl : d == 1 ? mg::dialect::extended : mg::dialect::egrep;
      std::vector<std::string> patterns{pattern_maker(r, opt.syntax == mg::dialect::perl).make()};
      if (std::uniform_int_distribution<int>(0, 4)(r) == 0)
         patterns.push_back(pattern_maker(r, opt.syntax == mg::dialect::perl).make());
      const unsigned bits = std::uniform_int_distribution<unsigned>(0, 7)(r);
      opt.icase      = bits & 1;
      opt.word       = (bits & 6) == 2;
      opt.whole_line = (bits & 6) == 4;
      std::unique_ptr<mg::line_matcher> m;
      try {
         m.reset(new mg::line_matcher(patterns, opt));
      } catch (const std::exception&) {
         continue; // a pattern the dialect refuses
      }
      bool serves = false;
      for (std::size_t i = 0; i < m->expressions(); ++i)
         serves = serves || morvik::re_detail::lazy_dfa_serves(m->expression(i));
      served += serves;
      const std::string text = make_text(r);
      std::vector<std::string> lines;
      for (std::size_t b = 0, e; b < text.size(); b = e + 1) {
         e = text.find('\n', b);
         if (e == std::string::npos)
            e = text.size();
         lines.push_back(text.substr(b, e - b));
      }
      // A long line: many copies of a short one, with its end changed.
      if (!lines.empty()) {
         std::string long_line;
         while (long_line.size() < 300)
            long_line += lines[std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(r)] + " ";
         lines.push_back(long_line);
         lines.push_back(long_line + "ab");
      }
      morvik::cmatch scratch;
      for (const std::string& line : lines) {
         const char* b = line.data();
         const char* e = b + line.size();
         bool by_dfa = false, by_backtracker = false;
         try {
            by_dfa = m->matches(b, e, scratch);
            for (std::size_t i = 0; i < m->expressions(); ++i)
               morvik::re_detail::lazy_dfa_disable(m->expression(i), true);
            by_backtracker = m->matches(b, e, scratch);
         } catch (const std::runtime_error&) {
            for (std::size_t i = 0; i < m->expressions(); ++i)
               morvik::re_detail::lazy_dfa_disable(m->expression(i), false);
            continue; // beyond the backtracker's limits
         }
         for (std::size_t i = 0; i < m->expressions(); ++i)
            morvik::re_detail::lazy_dfa_disable(m->expression(i), false);
         ASSERT_EQ(by_dfa, by_backtracker) << "[" << patterns[0] << "]" << (patterns.size() > 1 ? " and more" : "")
                                           << " options " << bits << " over \"" << line << "\"";
         ++compared;
      }
   }
   EXPECT_GT(compared, 10000);
   EXPECT_GT(served, 1000);
}
