/*
 * morvik-grep's pattern lists: a list searched through the literal-set
 * automaton (a -F list on its own, an expression list by its required
 * prefixes) must answer every line as its patterns searched one at a time
 * do.  Input: one byte of options (dialect, -i, -w, -x), then up to 16
 * patterns, one a line, a NUL, and up to 8 text lines.
 */
#include "line_matcher.hpp"
#include "list_reference.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace mg = morvik_grep;

namespace {

std::vector<std::string> split_lines(const std::string& s, std::size_t most, std::size_t longest)
{
   std::vector<std::string> out;
   std::string::size_type start = 0;
   while (out.size() < most && start <= s.size()) {
      std::string::size_type lf = s.find('\n', start);
      if (lf == std::string::npos)
         lf = s.size();
      out.push_back(s.substr(start, std::min(longest, lf - start)));
      start = lf + 1;
   }
   return out;
}

[[noreturn]] void fail(const char* what, const std::string& line)
{
   std::fprintf(stderr, "fuzz check failed: %s on line '%s'\n", what, line.c_str());
   std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   if (size < 2)
      return 0;
   const mg::dialect dialects[] = {mg::dialect::literal, mg::dialect::extended, mg::dialect::perl,
                                   mg::dialect::basic};
   mg::options opt;
   opt.syntax     = dialects[data[0] & 3];
   opt.icase      = (data[0] & 4) != 0;
   opt.word       = (data[0] & 8) != 0;
   opt.whole_line = (data[0] & 16) != 0;
   const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
   const std::string::size_type nul = rest.find('\0');
   if (nul == std::string::npos)
      return 0;
   // Short patterns and lines keep the engine's state limits far away, so
   // that both sides answer instead of throwing.
   const std::vector<std::string> patterns = split_lines(rest.substr(0, nul), 16, 16);
   const std::vector<std::string> lines = split_lines(rest.substr(nul + 1), 8, 64);
   if (patterns.size() < 2)
      return 0;
   try {
      const mg::line_matcher list(patterns, opt);
      const mg::testing::one_by_one reference(patterns, opt);
      for (const std::string& line : lines) {
         morvik::cmatch what;
         if (list.matches(line.data(), line.data() + line.size(), what) != reference.matches(line))
            fail("matches", line);
         if (!(mg::testing::walk(list, line) == reference.walk(line)))
            fail("next", line);
      }
   } catch (const std::runtime_error&) {
      // A pattern that does not compile, or a search at the engine's
      // limits: nothing to compare.
   }
   return 0;
}
