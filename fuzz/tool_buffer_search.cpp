/*
 * tool_buffer_search: morvik-grep's scanner, searching whole buffers as
 * the patterns allow, against its line-by-line search, on any pattern,
 * text and options.  The two must print the same bytes; a part of the
 * file cut anywhere, followed by the rest, must print what the whole does.
 *
 * Header word 0 picks the options (dialect, -v -i -w -x -o -c, context,
 * -b, UTF-8 mode); the pattern may hold line feeds (several patterns, as
 * the tool splits them).  In UTF-8 mode each ASCII line of the text is
 * also asked of the byte-wise expressions alone and of the Unicode ones
 * alone, which must agree wherever the patterns allow the ASCII fast
 * path (ascii_equivalent).  Inputs whose line search meets the matcher's limits are
 * not compared: the buffer search may then decide lines the line search
 * gives up on.  Outside UTF-8 mode each line's answer is also asked with
 * the lazy DFA switched off, which must not change it.
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

#include "line_matcher.hpp"
#include "options.hpp"
#include "reader.hpp"
#include "scanner.hpp"
#include "unicode_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace mg = morvik_grep;

struct result {
   std::string out, err;
   long        count = 0;
};

result run(const std::string& path, const mg::options& opt, const mg::line_matcher& m, mg::search_mode mode,
           mg::file_part part = mg::file_part())
{
   mg::file_report report;
   mg::report_sink sink{report, nullptr, nullptr, std::string()};
   mg::input_file in(path.c_str());
   mg::scan(in, "f", opt, true, m, mg::palette(), sink, nullptr, mode, part);
   return {report.out, report.err, report.count};
}

mg::options options_of(std::uint32_t bits)
{
   static const mg::dialect dialects[] = {mg::dialect::perl,  mg::dialect::extended, mg::dialect::basic,
                                          mg::dialect::egrep, mg::dialect::awk,      mg::dialect::literal,
                                          mg::dialect::emacs, mg::dialect::perl};
   mg::options opt;
   opt.syntax        = dialects[bits & 7];
   opt.invert        = bits & 8;
   opt.icase         = bits & 16;
   opt.word          = bits & 32;
   opt.whole_line    = bits & 64;
   opt.only_matching = bits & 128;
   opt.count         = bits & 256;
   opt.line_numbers  = bits & 512;
   opt.byte_offset   = bits & 1024;
   if (bits & 2048) {
      opt.context_asked  = true;
      opt.before_context = (bits >> 12) & 3;
      opt.after_context  = (bits >> 14) & 3;
   }
   opt.max_count = (bits & 65536) ? static_cast<long>((bits >> 17) & 3) : -1;
   opt.utf8      = bits & (1u << 19);
   return opt;
}

// Every match of a line as -o walks it: start, end and pattern of each.
template <class Matcher>
std::vector<std::size_t> all_matches(const Matcher& m, const char* b, const char* e)
{
   std::vector<std::size_t> out;
   const char* from = b;
   bool after_empty = false;
   morvik::cmatch what;
   std::size_t which = 0;
   while (m.next(b, e, from, after_empty, what, which)) {
      out.push_back(static_cast<std::size_t>(what[0].first - b));
      out.push_back(static_cast<std::size_t>(what[0].second - b));
      out.push_back(which);
      after_empty = what[0].first == what[0].second;
      from = what[0].second;
      if (from == e && after_empty)
         break;
   }
   return out;
}

// The fast path's claim on each ASCII line of `text`.
void check_ascii_path(const std::vector<std::string>& patterns, mg::options opt, const std::vector<char>& text)
{
   for (const std::string& p : patterns)
      if (!mg::ascii_equivalent(p, opt.syntax, opt.icase))
         return;
   opt.utf8 = false;
   std::unique_ptr<mg::line_matcher> narrow;
   mg::wide_patterns wide(opt);
   try {
      narrow.reset(new mg::line_matcher(patterns, opt));
      for (const std::string& p : patterns)
         wide.add(p);
   } catch (const std::exception&) {
      return;
   }
   const char* const end = text.data() + text.size();
   for (const char* b = text.data(); b < end;) {
      const char* e = std::find(b, end, '\n');
      if (mg::all_ascii(b, e)) {
         try {
            morvik::cmatch what;
            if (narrow->matches(b, e, what) != wide.matches(b, e) ||
                all_matches(*narrow, b, e) != all_matches(wide, b, e))
               morvik_fuzz::finding("an ASCII line answered differently by the byte-wise and the Unicode expressions");
         } catch (const std::runtime_error&) {
            // the matcher's limits, met by one of the two
         }
      }
      b = e + 1;
   }
}

// Each line's answer, taken from the lazy DFA where it serves, against the
// backtracker's (the DFA switched off for the second asking).
void check_line_answers(const mg::line_matcher& m, const std::vector<char>& text)
{
   const char* const end = text.data() + text.size();
   morvik::cmatch scratch;
   const auto dfa = [&](bool on) {
      for (std::size_t i = 0; i < m.expressions(); ++i)
         morvik::re_detail::lazy_dfa_disable(m.expression(i), !on);
   };
   for (const char* b = text.data(); b < end;) {
      const char* e = std::find(b, end, '\n');
      try {
         const bool by_dfa = m.matches(b, e, scratch);
         dfa(false);
         const bool by_backtracker = m.matches(b, e, scratch);
         dfa(true);
         if (by_dfa != by_backtracker)
            morvik_fuzz::finding("a line answered differently by the lazy DFA and the backtracker");
      } catch (const std::runtime_error&) {
         dfa(true); // the backtracker's limits
      }
      b = e + 1;
   }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   morvik_fuzz::raw_input in;
   if (!morvik_fuzz::split_input(data, size, in))
      return 0;
   std::vector<char> pattern = morvik_fuzz::decode_units<char>(in.pattern);
   std::vector<char> text = morvik_fuzz::decode_units<char>(in.text);
   morvik_fuzz::fit_to_budget(pattern, text, morvik_fuzz::single_search_budget, true);

   const mg::options opt = options_of(in.word0);
   std::vector<std::string> patterns;
   std::string one;
   for (char c : pattern) {
      if (c == '\n') {
         patterns.push_back(one);
         one.clear();
      } else {
         one += c;
      }
   }
   patterns.push_back(one);
   std::unique_ptr<mg::line_matcher> m;
   try {
      m.reset(new mg::line_matcher(patterns, opt));
   } catch (const std::exception&) {
      return 0;
   }

   static const std::string path = "tool_buffer_search." + std::to_string(::getpid()) + ".txt";
   std::FILE* f = std::fopen(path.c_str(), "wb");
   if (!f)
      return 0;
   std::fwrite(text.data(), 1, text.size(), f);
   std::fclose(f);

   const result lines = run(path, opt, *m, mg::search_mode::line_by_line);
   if (!lines.err.empty())
      return 0;
   const result whole = run(path, opt, *m, mg::search_mode::automatic);
   if (whole.out != lines.out || whole.err != lines.err) {
      std::fprintf(stderr, "options %#x, pattern \"%s\"\nline search: \"%s\"\nbuffer search: \"%s\"\n",
                   static_cast<unsigned>(in.word0), std::string(pattern.begin(), pattern.end()).c_str(),
                   (lines.out + lines.err).c_str(), (whole.out + whole.err).c_str());
      morvik_fuzz::finding("the buffer search printed what the line search does not");
   }
   if (opt.utf8)
      check_ascii_path(patterns, opt, text);
   else
      check_line_answers(*m, text);
   // Binary input is searched again whole when a part meets it.
   const bool has_nul = std::find(text.begin(), text.end(), '\0') != text.end();
   if (!opt.line_numbers && !opt.context_asked && opt.max_count < 0 && !has_nul) {
      const long long cut = text.empty() ? 0 : static_cast<long long>(in.word1 % (text.size() + 1));
      mg::file_part first, second;
      first.end    = cut;
      second.begin = cut;
      second.end   = static_cast<long long>(text.size());
      const result a = run(path, opt, *m, mg::search_mode::automatic, first);
      const result b = run(path, opt, *m, mg::search_mode::automatic, second);
      if (!opt.count && a.out + b.out != whole.out)
         morvik_fuzz::finding("two parts of a file printed what the whole does not");
      if (a.count + b.count != whole.count)
         morvik_fuzz::finding("two parts of a file counted what the whole does not");
   }
   return 0;
}
