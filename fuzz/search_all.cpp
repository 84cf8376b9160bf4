/*
 * Harness: every match in the text, found the two ways the iterating
 * algorithms find them, narrow or wide.
 *
 *  - grep-style: one matcher, find() again and again; after an empty match
 *    one more find() with match_not_null and match_continuous looks for a
 *    non-empty match at the same place, and the results are put back when
 *    there is none;
 *  - iterator-style: a fresh search from the end of each match, with the
 *    whole text as base and match_not_initial_null after an empty match.
 *
 * Header (fuzz_input.hpp): word0 is the syntax options, word1 the match
 * flags, mode bit 0 picks wchar_t; `start` picks where the search begins.
 *
 * Both walks must make progress: every match ends at or after the previous
 * one, and there are at most two per text position (an empty one and a
 * non-empty one).  A walk that stalls is a finding, and so is any answer
 * outside the text.  A search may run once per position, so the budget
 * counts L*L*N per position.
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

#include <morvik/regex.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

template <class charT>
struct walk {
   typedef const charT*                                                     iterator;
   typedef morvik::match_results<iterator>                                  results;
   typedef morvik::re_detail::perl_matcher<iterator, typename results::allocator_type,
                                           morvik::c_regex_traits<charT> > matcher_type;

   const morvik::basic_regex<charT>& m_e;     // the expression
   iterator                          m_begin; // start of the text
   iterator                          m_first; // where the walk starts
   iterator                          m_end;   // end of the text
   rc::match_flag_type               m_flags; // the caller's flags
   std::size_t                       m_limit; // most matches a walk may report

   // One more match; it must lie in the text and not end before the last.
   void step(const results& m, iterator& last_end, std::size_t& count) const
   {
      morvik_fuzz::check_results(m, m_e, m_begin, m_end);
      if (m[0].second < last_end)
         morvik_fuzz::finding("a match ends before the previous one");
      last_end = m[0].second;
      if (++count > m_limit)
         morvik_fuzz::finding("the walk does not progress");
   }

   void grep_style() const
   {
      const rc::match_flag_type retry = rc::match_not_null | rc::match_continuous;
      results m;
      iterator last_end = m_first;
      std::size_t count = 0;
      try {
         matcher_type matcher(m_first, m_end, m, m_e, m_flags, m_begin);
         while (matcher.find()) {
            step(m, last_end, count);
            if (m[0].second == m_end)
               break;
            if (m[0].length() != 0)
               continue;
            const results before = m;
            matcher.setf(retry);
            if (matcher.find())
               step(m, last_end, count);
            else
               m = before;
            matcher.unsetf(retry & ~m_flags);
         }
      } catch (const std::runtime_error&) {
      } catch (const std::logic_error&) {
      }
   }

   void iterator_style() const
   {
      results m;
      iterator last_end = m_first;
      std::size_t count = 0;
      try {
         rc::match_flag_type flags = m_flags;
         iterator from = m_first;
         while (morvik::regex_search(from, m_end, m, m_e, flags, m_begin)) {
            step(m, last_end, count);
            from = m[0].second;
            flags = m_flags;
            if (m[0].length() == 0)
               flags |= rc::match_not_initial_null;
            // From here on there is always a character before the start.
            if (from != m_begin)
               flags |= m_flags & rc::match_prev_avail;
         }
      } catch (const std::runtime_error&) {
      } catch (const std::logic_error&) {
      }
   }
};

template <class charT>
void run(const morvik_fuzz::raw_input& in)
{
   std::vector<charT> pattern = morvik_fuzz::decode_units<charT>(in.pattern);
   std::vector<charT> text = morvik_fuzz::decode_units<charT>(in.text);
   morvik_fuzz::fit_to_budget(pattern, text, morvik_fuzz::repeated_search_budget, true);
   const morvik_fuzz::exact_buffer<charT> p(pattern);
   const morvik_fuzz::exact_buffer<charT> t(text);

   morvik::basic_regex<charT> e;
   try {
      e.assign(p.begin(), p.end(), in.word0 & ~static_cast<rc::syntax_option_type>(rc::no_except));
   } catch (const morvik::regex_error&) {
      return;
   }

   const std::size_t start = in.start % (text.size() + 1);
   rc::match_flag_type flags = in.word1 & ~static_cast<rc::match_flag_type>(rc::match_init);
   if (start == 0)
      flags &= ~rc::match_prev_avail;
   const walk<charT> w = {e, t.begin(), t.begin() + start, t.end(), flags, 2 * (text.size() - start + 1)};
   w.grep_style();
   w.iterator_style();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   morvik_fuzz::raw_input in;
   if (!morvik_fuzz::split_input(data, size, in))
      return 0;
   if (in.mode & 1)
      run<wchar_t>(in);
   else
      run<char>(in);
   return 0;
}
