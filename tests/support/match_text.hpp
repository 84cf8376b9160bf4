// What the matching tests share: test text widened byte by byte (widen.hpp),
// and match results written as "b,e" offsets for comparison with a table.
#ifndef MORVIK_TEST_MATCH_TEXT_HPP
#define MORVIK_TEST_MATCH_TEXT_HPP

#include <morvik/regex/v4/match_results.hpp>

#include "widen.hpp"

#include <cstddef>
#include <string>

namespace morvik_test {

// Entries 0..size-1 as "b,e" offsets from `base`, "-" when unmatched;
// "none" when the call found nothing.
template <class It, class A>
std::string describe(bool found, const morvik::match_results<It, A>& m, It base)
{
   if (!found)
      return "none";
   std::string r;
   for (std::size_t i = 0; i < m.size(); ++i) {
      if (i)
         r += ' ';
      const int k = static_cast<int>(i);
      if (!m[k].matched)
         r += '-';
      else
         r += std::to_string(m[k].first - base) + "," + std::to_string(m[k].second - base);
   }
   return r;
}

} // namespace morvik_test

#endif
