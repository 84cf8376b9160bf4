/*
 * sub_match: one captured range of the subject.
 *
 * A pair of positions into the caller's text plus a flag saying whether
 * the sub-expression took part in the match.  The matcher keeps unmatched
 * entries at (end, end) of the searched range; the leftmost-longest merge
 * of match_results relies on that, so an unmatched entry is never read for
 * its positions by clients, only for `matched`.
 *
 * A range can run backwards: \K inside a look-ahead moves a match's start
 * past the position where it ends (the matcher refuses such a match, but
 * results are also built by other means).  A reversed range reads as empty
 * (length 0, no characters), so nothing ever walks from its start to its
 * end.
 *
 * Tested in tests/unit/match_results.cpp, tests/unit/reversed_matches.cpp.
 */
#ifndef MORVIK_REGEX_V4_SUB_MATCH_HPP
#define MORVIK_REGEX_V4_SUB_MATCH_HPP

#include <morvik/regex/v4/range_checks.hpp>

#include <iterator>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace morvik {
namespace re_detail {

// Whether an iterator type jumps in constant time.  The matcher also runs
// over bidirectional positions (the UTF-8 decoding iterator), where every
// distance is a walk: those must stay short and never leave the text.
template <class It>
struct is_random_access
   : std::is_base_of<std::random_access_iterator_tag, typename std::iterator_traits<It>::iterator_category> {};

// Decoding iterators (UTF-8) offer units_to(last): how many code units of
// the underlying text lie ahead, at least the number of characters, in
// constant time.
template <class It, class = void>
struct has_units_to : std::false_type {};
template <class It>
struct has_units_to<It, std::void_t<decltype(std::declval<const It&>().units_to(std::declval<const It&>()))> >
   : std::true_type {};

// std::distance(first, second) where both lie in [.., end], negative when
// second comes first: for a bidirectional iterator, walks that stop at end,
// so neither direction runs off the text.
template <class It>
typename std::iterator_traits<It>::difference_type bounded_distance(const It& first, const It& second, const It& end)
{
   if constexpr (is_random_access<It>::value) {
      (void)end;
      return std::distance(first, second);
   } else {
      typedef typename std::iterator_traits<It>::difference_type difference_type;
      difference_type n = 0;
      for (It p = first; p != end; ++p, ++n)
         if (p == second)
            return n;
      if (second == end)
         return n;
      n = 0;
      for (It p = second; p != end; ++p, ++n)
         if (p == first)
            return -n;
      return 0;
   }
}

} // namespace re_detail

template <class BidiIterator>
class sub_match : public std::pair<BidiIterator, BidiIterator> {
public:
   typedef typename std::iterator_traits<BidiIterator>::value_type      value_type;
   typedef typename std::iterator_traits<BidiIterator>::difference_type difference_type;
   typedef BidiIterator                                                 iterator;
   typedef BidiIterator                                                 iterator_type;
   typedef std::basic_string<value_type>                                string_type;

   bool matched; // the sub-expression took part in the match

   sub_match() : std::pair<BidiIterator, BidiIterator>(), matched(false) {}
   explicit sub_match(BidiIterator i) : std::pair<BidiIterator, BidiIterator>(i, i), matched(false) {}
   // The flag is accepted for callers that ask for a deep copy; the copy is
   // always the same.
   sub_match(const sub_match& that, bool)
      : std::pair<BidiIterator, BidiIterator>(that), matched(that.matched)
   {
   }
   sub_match(const sub_match& that) = default;
   sub_match& operator=(const sub_match& that) = default;

   difference_type length() const
   {
      return has_text() ? std::distance(this->first, this->second) : difference_type(0);
   }

   string_type str() const
   {
      string_type result;
      if (has_text()) {
         result.reserve(static_cast<typename string_type::size_type>(std::distance(this->first, this->second)));
         for (BidiIterator i = this->first; i != this->second; ++i)
            result.append(1, *i);
      }
      return result;
   }

   operator string_type() const { return str(); }

   int compare(const sub_match& s) const
   {
      if (matched != s.matched)
         return static_cast<int>(matched) - static_cast<int>(s.matched);
      return str().compare(s.str());
   }
   int compare(const string_type& s) const { return str().compare(s); }
   int compare(const value_type* p) const { return str().compare(p); }

private:
   bool has_text() const { return matched && !re_detail::is_reversed_range(this->first, this->second); }
};

template <class It>
inline bool operator==(const sub_match<It>& a, const sub_match<It>& b) { return a.compare(b) == 0; }
template <class It>
inline bool operator!=(const sub_match<It>& a, const sub_match<It>& b) { return a.compare(b) != 0; }
template <class It>
inline bool operator<(const sub_match<It>& a, const sub_match<It>& b) { return a.compare(b) < 0; }

template <class It>
inline bool operator==(const sub_match<It>& a, const typename sub_match<It>::string_type& s)
{
   return a.compare(s) == 0;
}
template <class It>
inline bool operator!=(const sub_match<It>& a, const typename sub_match<It>::string_type& s)
{
   return a.compare(s) != 0;
}
template <class It>
inline bool operator==(const typename sub_match<It>::string_type& s, const sub_match<It>& a)
{
   return a.compare(s) == 0;
}
template <class It>
inline bool operator!=(const typename sub_match<It>::string_type& s, const sub_match<It>& a)
{
   return a.compare(s) != 0;
}
template <class It>
inline bool operator==(const sub_match<It>& a, const typename sub_match<It>::value_type* p)
{
   return a.compare(p) == 0;
}
template <class It>
inline bool operator!=(const sub_match<It>& a, const typename sub_match<It>::value_type* p)
{
   return a.compare(p) != 0;
}
template <class It>
inline bool operator==(const typename sub_match<It>::value_type* p, const sub_match<It>& a)
{
   return a.compare(p) == 0;
}
template <class It>
inline bool operator!=(const typename sub_match<It>::value_type* p, const sub_match<It>& a)
{
   return a.compare(p) != 0;
}

template <class charT, class ST, class It>
inline std::basic_ostream<charT, ST>& operator<<(std::basic_ostream<charT, ST>& os, const sub_match<It>& s)
{
   return os << s.str();
}

typedef sub_match<const char*>                  csub_match;
typedef sub_match<std::string::const_iterator>  ssub_match;
typedef sub_match<const wchar_t*>               wcsub_match;
typedef sub_match<std::wstring::const_iterator> wssub_match;

} // namespace morvik

#endif
