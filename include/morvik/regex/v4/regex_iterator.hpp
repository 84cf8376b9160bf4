/*
 * regex_iterator: the successive matches of an expression in a range.
 *
 * The iterator holds one shared pointer to an implementation that keeps a
 * copy of the expression (sharing its compiled program), the text's bounds,
 * the flags and the current match; a null pointer is the end iterator.
 * Copies share one implementation until one of them is advanced, which
 * first takes a private copy (copy on write).
 *
 * Each step is a fresh search from the end of the current match to the end
 * of the text, with the start of the whole text as the limit for the tests
 * that look behind (line and word anchors, look-behind), so they see the
 * text before the new start.  Progress: after an empty match the next
 * search refuses an empty match at its own start (match_not_initial_null).
 * A match whose end is not after its start counts as empty, also a
 * reversed one (the matcher refuses those \K inside a look-around would
 * make): no match ends before the position its attempt began at, so the
 * search that goes on from its end cannot find it again.
 *
 * The searches of one walk share one step allowance, for the whole text:
 * a walk of N searches cannot take N times what one search may.  Past it
 * the step that would exceed it throws, as a single search does.
 *
 * Tested in tests/api/algorithms.cpp, tests/unit/reversed_matches.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_ITERATOR_HPP
#define MORVIK_REGEX_V4_REGEX_ITERATOR_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/regex_search.hpp>

#include <cstddef>
#include <iterator>
#include <memory>

namespace morvik {

template <class BidirectionalIterator, class charT, class traits>
class regex_iterator_implementation {
public:
   typedef basic_regex<charT, traits> regex_type;

   regex_iterator_implementation(const regex_type* p, BidirectionalIterator last, regex_constants::match_flag_type f)
      : what(), base(), end(last), re(*p), flags(f)
   {
   }

   bool init(BidirectionalIterator first)
   {
      base = first;
      return re_detail::search_in_walk(first, end, what, re, flags, base, steps);
   }

   // Both at the same match of the same compiled expression over the same
   // text.
   bool compare(const regex_iterator_implementation& that) const
   {
      if (this == &that)
         return true;
      return (&re.get_data() == &that.re.get_data()) && (end == that.end) && (flags == that.flags) &&
             (what[0].first == that.what[0].first) && (what[0].second == that.what[0].second);
   }

   const match_results<BidirectionalIterator>& get() const { return what; }

   bool next()
   {
      const BidirectionalIterator next_start = what[0].second;
      regex_constants::match_flag_type f = flags;
      if (what.length() == 0)
         f |= regex_constants::match_not_initial_null;
      const bool found = re_detail::search_in_walk(next_start, end, what, re, f, base, steps);
      if (found)
         what.set_base(base);
      return found;
   }

private:
   match_results<BidirectionalIterator> what;  // the current match
   BidirectionalIterator                base;  // start of the whole text
   BidirectionalIterator                end;   // end of the text
   const regex_type                     re;    // the expression, sharing its program
   regex_constants::match_flag_type     flags; // the flags given at construction
   re_detail::walk_steps                steps; // what the searches so far have spent
};

template <class BidirectionalIterator,
          class charT = typename std::iterator_traits<BidirectionalIterator>::value_type,
          class traits = c_regex_traits<charT> >
class regex_iterator {
   typedef regex_iterator_implementation<BidirectionalIterator, charT, traits> impl;

public:
   typedef basic_regex<charT, traits>                                                 regex_type;
   typedef match_results<BidirectionalIterator>                                       value_type;
   typedef typename std::iterator_traits<BidirectionalIterator>::difference_type      difference_type;
   typedef const value_type*                                                          pointer;
   typedef const value_type&                                                          reference;
   typedef std::forward_iterator_tag                                                  iterator_category;

   regex_iterator() {}

   regex_iterator(BidirectionalIterator a, BidirectionalIterator b, const regex_type& re,
                  regex_constants::match_flag_type m = regex_constants::match_default)
      : pdata(new impl(&re, b, m))
   {
      re_detail::require_range(a, b, "morvik::regex_iterator: the text range runs backwards or has one null end");
      if (!pdata->init(a))
         pdata.reset();
   }

   bool operator==(const regex_iterator& that) const
   {
      if ((pdata.get() == nullptr) || (that.pdata.get() == nullptr))
         return pdata.get() == that.pdata.get();
      return pdata->compare(*(that.pdata.get()));
   }
   bool operator!=(const regex_iterator& that) const { return !(*this == that); }

   const value_type& operator*() const { return pdata->get(); }
   const value_type* operator->() const { return &(pdata->get()); }

   regex_iterator& operator++()
   {
      cow();
      if (!pdata->next())
         pdata.reset();
      return *this;
   }
   regex_iterator operator++(int)
   {
      regex_iterator result(*this);
      ++(*this);
      return result;
   }

private:
   // A copy that is about to move stops sharing with the others.
   void cow()
   {
      if (pdata.get() && (pdata.use_count() > 1))
         pdata.reset(new impl(*(pdata.get())));
   }

   std::shared_ptr<impl> pdata; // null at the end
};

typedef regex_iterator<const char*>                  cregex_iterator;
typedef regex_iterator<std::string::const_iterator>  sregex_iterator;
typedef regex_iterator<const wchar_t*>               wcregex_iterator;
typedef regex_iterator<std::wstring::const_iterator> wsregex_iterator;

} // namespace morvik

#endif
