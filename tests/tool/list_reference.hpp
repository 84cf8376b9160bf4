// What a list of patterns must answer, for the tests and the fuzz harness
// that check line_matcher's list paths: every pattern on its own (a single
// pattern never takes a list path), combined as the tool combines several:
// the leftmost match first, the longest at a tie, the earlier pattern at a
// full tie.
#ifndef MORVIK_GREP_LIST_REFERENCE_HPP
#define MORVIK_GREP_LIST_REFERENCE_HPP

#include "line_matcher.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace morvik_grep {
namespace testing {

struct found {
   std::ptrdiff_t first, last;
   std::size_t    which;
   bool operator==(const found& o) const { return first == o.first && last == o.last && which == o.which; }
};

// Every match of a line the way the scanner walks them (-o, colour).
inline std::vector<found> walk(const line_matcher& m, const std::string& line)
{
   std::vector<found> out;
   const char* b = line.data();
   const char* e = b + line.size();
   const char* from = b;
   bool after_empty = false;
   morvik::cmatch what;
   std::size_t which = 0;
   while (from <= e && m.next(b, e, from, after_empty, what, which)) {
      out.push_back({what[0].first - b, what[0].second - b, which});
      after_empty = what[0].first == what[0].second;
      from = what[0].second;
      if (after_empty && from == e)
         break;
   }
   return out;
}

// The patterns compiled one by one, answering for the list.
struct one_by_one {
   std::vector<std::unique_ptr<line_matcher>> singles;

   one_by_one(const std::vector<std::string>& patterns, const options& opt)
   {
      for (const std::string& p : patterns)
         singles.emplace_back(new line_matcher(std::vector<std::string>{p}, opt));
   }
   bool matches(const std::string& line) const
   {
      morvik::cmatch what;
      for (const auto& s : singles)
         if (s->matches(line.data(), line.data() + line.size(), what))
            return true;
      return false;
   }
   std::vector<found> walk(const std::string& line) const
   {
      std::vector<found> out;
      const char* b = line.data();
      const char* e = b + line.size();
      const char* from = b;
      bool after_empty = false;
      for (;;) {
         bool any = false;
         found best{0, 0, 0};
         for (std::size_t i = 0; i < singles.size(); ++i) {
            morvik::cmatch what;
            std::size_t which = 0;
            if (!singles[i]->next(b, e, from, after_empty, what, which))
               continue;
            const found f{what[0].first - b, what[0].second - b, i};
            if (!any || f.first < best.first || (f.first == best.first && f.last > best.last)) {
               best = f;
               any = true;
            }
         }
         if (!any)
            break;
         out.push_back(best);
         after_empty = best.first == best.last;
         from = b + best.last;
         if (after_empty && from == e)
            break;
      }
      return out;
   }
};

} // namespace testing
} // namespace morvik_grep

#endif
