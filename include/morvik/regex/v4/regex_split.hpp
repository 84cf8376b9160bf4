/*
 * regex_split: cuts a string into fields at the matches of an expression.
 *
 * A regex_grep over the string hands each match to split_pred.  Without
 * groups, the text between the previous match and this one is a field
 * (except an empty one at the very start, so a leading separator makes no
 * empty field, while two separators in a row later on do); with groups,
 * each group's text is a field and the text between matches is dropped.
 * After the scan, without groups, whatever follows the last match is the
 * final field.  The string keeps only what was not consumed: everything up
 * to the end of the last match used, or nothing once the final field is
 * written.  At most max_split fields are written; a count of 0 writes
 * nothing and leaves the string as it was.
 *
 * Tested in tests/api/algorithms.cpp, tests/unit/reversed_matches.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_SPLIT_HPP
#define MORVIK_REGEX_V4_REGEX_SPLIT_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/regex_grep.hpp>

#include <cstddef>
#include <iterator>
#include <limits>
#include <string>

namespace morvik {
namespace re_detail {

template <class OutputIterator, class charT, class Traits1, class Alloc1>
class split_pred {
   typedef std::basic_string<charT, Traits1, Alloc1> string_type;
   typedef typename string_type::const_iterator      iterator_type;

public:
   split_pred(iterator_type* a, OutputIterator* b, std::size_t* c)
      : p_last(a), p_out(b), p_max(c), initial_max(*c)
   {
   }

   // False once the count is used up: the scan stops there.
   bool operator()(const match_results<iterator_type>& what)
   {
      *p_last = what[0].second;
      if (what.size() > 1) {
         for (std::size_t i = 1; i < what.size(); ++i) {
            write(what.str(static_cast<int>(i)));
            if (*p_max == 0)
               return false;
         }
         return true;
      }
      const sub_match<iterator_type>& field = what[-1];
      if ((field.length() > 0) || (*p_max != initial_max)) {
         write(field.str());
         return *p_max != 0;
      }
      return true;
   }

private:
   void write(const string_type& s)
   {
      **p_out = s;
      ++(*p_out);
      --(*p_max);
   }

   iterator_type*  p_last;      // end of the input consumed so far
   OutputIterator* p_out;       // where fields go
   std::size_t*    p_max;       // fields still allowed
   std::size_t     initial_max; // the count when the scan began
};

} // namespace re_detail

template <class OutputIterator, class charT, class Traits1, class Alloc1, class Traits2>
std::size_t regex_split(OutputIterator out, std::basic_string<charT, Traits1, Alloc1>& s,
                        const basic_regex<charT, Traits2>& e,
                        regex_constants::match_flag_type flags = regex_constants::match_default,
                        std::size_t max_split = std::numeric_limits<std::size_t>::max())
{
   typedef typename std::basic_string<charT, Traits1, Alloc1>::const_iterator ci_t;
   // The predicate decrements before it tests: a count of 0 would wrap.
   if (max_split == 0)
      return 0;
   const std::size_t init_size = max_split;
   ci_t last = s.cbegin();
   re_detail::split_pred<OutputIterator, charT, Traits1, Alloc1> pred(&last, &out, &max_split);
   regex_grep(pred, s.cbegin(), s.cend(), e, flags);
   if (max_split && (last != s.cend()) && (e.mark_count() == 1)) {
      *out = std::basic_string<charT, Traits1, Alloc1>(last, s.cend());
      ++out;
      last = s.cend();
      --max_split;
   }
   s.erase(0, static_cast<std::size_t>(std::distance(s.cbegin(), last)));
   return init_size - max_split;
}

} // namespace morvik

#endif
