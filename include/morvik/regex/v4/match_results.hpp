/*
 * match_results: the full answer of one match.
 *
 * Entries are kept in one vector with two leading slots, so that public
 * index k lives at k + 2:
 *   [0] suffix (-2)   [1] prefix (-1)   [2] whole match (0)   [2+k] group k
 * A result is "singular" until a whole match has been recorded; reading a
 * singular result is a usage error (std::logic_error).  The matcher writes
 * through the internal setters while it runs and, under POSIX rules, keeps
 * the best of several candidates with maybe_assign (leftmost, then longest,
 * then the first group that differs decides).  Unmatched entries sit at
 * (end, end) of the searched range, which makes them rank below any entry
 * that starts earlier.
 *
 * Under match_extra every range a group captured is also kept, in order
 * (captures()); the matcher truncates that history when it backtracks.
 *
 * Tested in tests/unit/match_results.cpp.
 */
#ifndef MORVIK_REGEX_V4_MATCH_RESULTS_HPP
#define MORVIK_REGEX_V4_MATCH_RESULTS_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/regex_format.hpp>
#include <morvik/regex/v4/sub_match.hpp>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvik {

template <class BidiIterator, class Allocator = std::allocator<sub_match<BidiIterator> > >
class match_results {
private:
   typedef std::vector<sub_match<BidiIterator>, Allocator> vector_type;

public:
   typedef sub_match<BidiIterator>                                      value_type;
   typedef const value_type&                                            const_reference;
   typedef const_reference                                              reference;
   typedef typename vector_type::const_iterator                         const_iterator;
   typedef const_iterator                                               iterator;
   typedef typename std::iterator_traits<BidiIterator>::difference_type difference_type;
   typedef typename std::allocator_traits<Allocator>::size_type         size_type;
   typedef Allocator                                                    allocator_type;
   typedef typename std::iterator_traits<BidiIterator>::value_type      char_type;
   typedef std::basic_string<char_type>                                 string_type;
   typedef std::vector<value_type>                                      capture_sequence_type;

   explicit match_results(const Allocator& a = Allocator())
      : m_subs(a), m_base(), m_null(), m_last_closed_paren(0), m_is_singular(true)
   {
   }

   // Copies take the base and the null entry too, even from a singular
   // source: both are value-initialised until a search sets them, so
   // assigning fresh results really lets go of every position (a paged
   // file's position holds a reference on its page), and the matcher's
   // saved and restored results keep the base it set.
   match_results(const match_results& m)
      : m_subs(m.m_subs), m_base(m.m_base), m_null(m.m_null), m_named_subs(m.m_named_subs),
        m_captures(m.m_captures), m_last_closed_paren(m.m_last_closed_paren), m_is_singular(m.m_is_singular)
   {
   }

   match_results& operator=(const match_results& m)
   {
      m_subs = m.m_subs;
      m_base = m.m_base;
      m_null = m.m_null;
      m_named_subs = m.m_named_subs;
      m_captures = m.m_captures;
      m_last_closed_paren = m.m_last_closed_paren;
      m_is_singular = m.m_is_singular;
      return *this;
   }

   ~match_results() {}

   // ------------------------------------------------------------ size
   size_type size() const { return empty() ? 0 : m_subs.size() - 2; }
   size_type max_size() const { return m_subs.max_size(); }
   bool empty() const { return m_subs.size() < 2; }

   // ------------------------------------------------------------ access
   difference_type length(int sub = 0) const
   {
      if (m_is_singular)
         raise_logic_error();
      size_type at;
      if (slot_of(sub, 1, at))
         return m_subs[at].length();
      return 0;
   }

   // Offset of the entry's start from the start of the searched range; -1
   // for an unmatched or out-of-range entry.
   difference_type position(size_type sub = 0) const
   {
      if (m_is_singular)
         raise_logic_error();
      sub += 2;
      if (sub < m_subs.size()) {
         const value_type& s = m_subs[sub];
         if (s.matched || sub == 2)
            return std::distance(m_base, s.first);
      }
      return difference_type(-1);
   }

   string_type str(int sub = 0) const
   {
      if (m_is_singular)
         raise_logic_error();
      string_type result;
      size_type at;
      if (slot_of(sub, 1, at)) {
         const value_type& s = m_subs[at];
         if (s.matched)
            result = s.str();
      }
      return result;
   }

   const_reference operator[](int sub) const
   {
      if (m_is_singular && m_subs.empty())
         raise_logic_error();
      size_type at;
      if (slot_of(sub, 0, at))
         return m_subs[at];
      return m_null;
   }

   // The first group of that name that matched, else the unmatched entry.
   const_reference named_subexpression(const char_type* i, const char_type* j) const
   {
      if (m_is_singular)
         raise_logic_error();
      re_detail::require_range(i, j, "morvik::match_results: the group name runs backwards or has one null end");
      if (!m_named_subs)
         return m_null;
      re_detail::named_subexpressions::range_type r = m_named_subs->equal_range(i, j);
      for (; r.first != r.second; ++r.first) {
         const_reference s = (*this)[r.first->index];
         if (s.matched)
            return s;
      }
      return m_null;
   }
   const_reference named_subexpression(const char_type* name) const
   {
      const char_type* end = re_detail::require_string(name, "morvik::match_results: the group name is a null pointer");
      while (*end)
         ++end;
      return named_subexpression(name, end);
   }
   const_reference named_subexpression(const string_type& name) const
   {
      return named_subexpression(name.data(), name.data() + name.size());
   }
   const_reference operator[](const char_type* name) const { return named_subexpression(name); }
   const_reference operator[](const string_type& name) const { return named_subexpression(name); }

   // The number of the first group of that name that matched, else of the
   // first group of that name; -20 when no group bears it.
   int named_subexpression_index(const char_type* i, const char_type* j) const
   {
      if (m_is_singular)
         raise_logic_error();
      re_detail::require_range(i, j, "morvik::match_results: the group name runs backwards or has one null end");
      if (!m_named_subs)
         return -20;
      re_detail::named_subexpressions::range_type r = m_named_subs->equal_range(i, j);
      if (r.first == r.second)
         return -20;
      for (re_detail::named_subexpressions::const_iterator p = r.first; p != r.second; ++p) {
         if ((*this)[p->index].matched)
            return p->index;
      }
      return r.first->index;
   }
   int named_subexpression_index(const string_type& name) const
   {
      return named_subexpression_index(name.data(), name.data() + name.size());
   }

   const_reference prefix() const
   {
      if (m_is_singular)
         raise_logic_error();
      return (*this)[-1];
   }

   const_reference suffix() const
   {
      if (m_is_singular)
         raise_logic_error();
      return (*this)[-2];
   }

   const_iterator begin() const { return (m_subs.size() > 2) ? (m_subs.begin() + 2) : m_subs.end(); }
   const_iterator end() const { return m_subs.end(); }

   const_reference get_last_closed_paren() const
   {
      if (m_is_singular)
         raise_logic_error();
      return m_last_closed_paren == 0 ? m_null : (*this)[m_last_closed_paren];
   }

   // Every range group `sub` captured, in order, when the search ran with
   // match_extra; empty otherwise (and for the whole match).
   const capture_sequence_type& captures(int sub) const
   {
      if (m_is_singular)
         raise_logic_error();
      if (sub > 0 && static_cast<size_type>(sub) < m_captures.size())
         return m_captures[static_cast<size_type>(sub)];
      static const capture_sequence_type none;
      return none;
   }

   // Writes the replacement text the NUL-terminated format string fmt
   // describes for this match, in the dialect flags select, with the
   // expression's traits doing digits and case conversion.
   template <class OutputIterator, class RegexT>
   OutputIterator format(OutputIterator out, const char_type* fmt,
                         regex_constants::match_flag_type flags, const RegexT& e) const
   {
      if (m_is_singular)
         raise_logic_error();
      re_detail::require_string(fmt, "morvik::match_results::format: the format is a null pointer");
      const re_detail::format_functor_c_string<char_type> f(fmt);
      return f(*this, out, flags, e.get_traits());
   }

   // The same, returned as a string.
   template <class RegexT>
   string_type format(const char_type* fmt, regex_constants::match_flag_type flags, const RegexT& e) const
   {
      string_type result;
      format(string_out_iterator<string_type>(result), fmt, flags, e);
      return result;
   }

   allocator_type get_allocator() const { return m_subs.get_allocator(); }

   void swap(match_results& that)
   {
      std::swap(m_subs, that.m_subs);
      std::swap(m_named_subs, that.m_named_subs);
      std::swap(m_captures, that.m_captures);
      std::swap(m_last_closed_paren, that.m_last_closed_paren);
      std::swap(m_base, that.m_base);
      std::swap(m_null, that.m_null);
      std::swap(m_is_singular, that.m_is_singular);
   }

   bool operator==(const match_results& that) const
   {
      if (m_is_singular || that.m_is_singular)
         return m_is_singular && that.m_is_singular;
      return (m_subs == that.m_subs) && (m_base == that.m_base) && (m_last_closed_paren == that.m_last_closed_paren);
   }
   bool operator!=(const match_results& that) const { return !(*this == that); }

   // ------------------------------------------------------------ building
   // Used by the matcher only.

   void set_size(size_type n, BidiIterator i, BidiIterator j)
   {
      const value_type v(j);
      // Results reused for search after search keep their size: the
      // entries are only reset then.
      if (m_subs.size() == n + 2) {
         for (value_type& s : m_subs)
            s = v;
      } else {
         m_subs.assign(n + 2, v);
      }
      m_subs[1].first = i;
      m_last_closed_paren = 0;
      if (!m_captures.empty())
         m_captures.clear();
   }

   void set_base(BidiIterator pos) { m_base = pos; }
   BidiIterator base() const { return m_base; }

   void set_named_subs(const std::shared_ptr<const re_detail::named_subexpressions>& subs) { m_named_subs = subs; }
   // Whether the results hold this name table already: a held table is
   // alive, so no other one can have its address.
   bool holds_named_subs(const re_detail::named_subexpressions* subs) const { return m_named_subs.get() == subs; }

   // Start of a match attempt at i: the prefix ends there and every group
   // is reset.
   void set_first(BidiIterator i)
   {
      m_subs[1].second = i;
      m_subs[1].matched = (m_subs[1].first != i);
      m_subs[2].first = i;
      for (size_type n = 3; n < m_subs.size(); ++n) {
         m_subs[n].first = m_subs[n].second = m_subs[0].second;
         m_subs[n].matched = false;
      }
      m_captures.clear();
   }

   void set_first(BidiIterator i, size_type pos, bool escape_k = false)
   {
      if (pos || escape_k) {
         m_subs[pos + 2].first = i;
         if (escape_k) {
            m_subs[1].second = i;
            m_subs[1].matched = (m_subs[1].first != m_subs[1].second);
         }
      } else {
         set_first(i);
      }
   }

   void set_second(BidiIterator i)
   {
      m_subs[2].second = i;
      m_subs[2].matched = true;
      m_subs[0].first = i;
      m_subs[0].matched = (m_subs[0].first != m_subs[0].second);
      m_null.first = i;
      m_null.second = i;
      m_null.matched = false;
      m_is_singular = false;
   }

   void set_second(BidiIterator i, size_type pos, bool m = true, bool escape_k = false)
   {
      if (pos)
         m_last_closed_paren = static_cast<int>(pos);
      pos += 2;
      m_subs[pos].second = i;
      m_subs[pos].matched = m;
      if (pos == 2 && !escape_k) {
         m_subs[0].first = i;
         m_subs[0].matched = (m_subs[0].first != m_subs[0].second);
         m_null.first = i;
         m_null.second = i;
         m_null.matched = false;
         m_is_singular = false;
      }
   }

   // Capture history of match_extra: append group pos's current range, and
   // the length to truncate back to when backtracking over it.
   void push_capture(size_type pos)
   {
      if (m_captures.size() <= pos)
         m_captures.resize(pos + 1);
      m_captures[pos].push_back(m_subs[pos + 2]);
   }
   std::size_t capture_count(size_type pos) const
   {
      return pos < m_captures.size() ? m_captures[pos].size() : 0;
   }
   void truncate_captures(size_type pos, std::size_t n)
   {
      if (pos < m_captures.size() && m_captures[pos].size() > n)
         m_captures[pos].resize(n);
   }

   // Keeps the better of this result and the candidate m under POSIX rules:
   // leftmost first, then longest, entry by entry from the whole match on.
   void maybe_assign(const match_results& m)
   {
      if (m_is_singular) {
         *this = m;
         return;
      }
      const_iterator p1 = begin();
      const_iterator p2 = m.begin();
      const BidiIterator l_end = this->suffix().second;
      const BidiIterator l_base = (p1->first == l_end) ? this->prefix().first : (*this)[0].first;
      // Both come from one expression and one set of flags: the matcher
      // sizes them alike.
      assert(m.size() == size());
      for (size_type i = 0; i < size(); ++i, ++p1, ++p2) {
         const int verdict = compare_entries(*p1, *p2, l_base, l_end);
         if (verdict < 0)
            return;
         if (verdict > 0) {
            *this = m;
            return;
         }
      }
   }

   [[noreturn]] static void raise_logic_error()
   {
      std::logic_error e("Attempt to access an uninitialzed morvik::match_results<> class.");
      throw e;
   }

private:
   // The slot of public index sub when it lies in [lowest - 2, entries - 2).
   // Computed wide: a format's $2147483647 reaches here, and sub + 2 would
   // overflow an int.
   bool slot_of(int sub, int lowest, size_type& at) const
   {
      const long long k = static_cast<long long>(sub) + 2;
      if (k < lowest || static_cast<unsigned long long>(k) >= static_cast<unsigned long long>(m_subs.size()))
         return false;
      at = static_cast<size_type>(k);
      return true;
   }

   // -1: the current entry wins, 1: the candidate wins, 0: tie.
   static int compare_entries(const value_type& cur, const value_type& cand, BidiIterator l_base, BidiIterator l_end)
   {
      if (cur.first == l_end) {
         if (cand.first != l_end)
            return 1;
         return matched_verdict(cur, cand);
      }
      if (cand.first == l_end)
         return -1;
      const difference_type base1 = re_detail::bounded_distance(l_base, cur.first, l_end);
      const difference_type base2 = re_detail::bounded_distance(l_base, cand.first, l_end);
      if (base1 != base2)
         return base1 < base2 ? -1 : 1;
      const difference_type len1 = re_detail::bounded_distance(cur.first, cur.second, l_end);
      const difference_type len2 = re_detail::bounded_distance(cand.first, cand.second, l_end);
      if (len1 != len2)
         return (len1 < len2 || (!cur.matched && cand.matched)) ? 1 : -1;
      return matched_verdict(cur, cand);
   }
   static int matched_verdict(const value_type& cur, const value_type& cand)
   {
      if (!cur.matched && cand.matched)
         return 1;
      if (cur.matched && !cand.matched)
         return -1;
      return 0;
   }

   vector_type                                            m_subs;       // suffix, prefix, whole match, groups
   BidiIterator                                           m_base;       // start of the searched range
   value_type                                             m_null;       // returned for out-of-range requests
   std::shared_ptr<const re_detail::named_subexpressions> m_named_subs; // the expression's name table
   std::vector<capture_sequence_type>                     m_captures;   // match_extra history, by group
   int                                                    m_last_closed_paren; // group closed last, 0 if none
   bool                                                   m_is_singular; // no whole match recorded yet
};

template <class BidiIterator, class Allocator>
inline void swap(match_results<BidiIterator, Allocator>& a, match_results<BidiIterator, Allocator>& b)
{
   a.swap(b);
}

typedef match_results<const char*>                  cmatch;
typedef match_results<std::string::const_iterator>  smatch;
typedef match_results<const wchar_t*>               wcmatch;
typedef match_results<std::wstring::const_iterator> wsmatch;

} // namespace morvik

#endif
