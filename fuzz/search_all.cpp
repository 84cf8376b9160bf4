/*
 * Harness: every match in the text, found by the iterating algorithms,
 * narrow or wide: regex_grep, regex_iterator, regex_replace (with the
 * input's format string, and with two formats whose output is known) and
 * regex_split.
 *
 * Header (fuzz_input.hpp): word0 is the syntax options, word1 the match
 * and format flags, mode bit 0 picks wchar_t and bits 1-4 the field count
 * for regex_split (0: no limit); `start` picks where in the text the walks
 * begin (the text before it stays visible through match_prev_avail).  The
 * text is cut at its first separator: what follows is the format string.
 *
 * What must hold:
 *  - every match lies in the text and ends at or after the previous one,
 *    and there are at most two per position (an empty and a non-empty
 *    one): a walk that stalls is a finding;
 *  - regex_grep and regex_iterator report the same matches, but for two
 *    differences of design: grep stops at a match that reaches the end,
 *    where the iterator may still find an empty match there; under
 *    match_continuous grep steps past an empty match where the anchored
 *    iterator stops; and after an empty match grep looks for a non-empty
 *    one at the same place (match_not_null), which refuses a match that
 *    \K leaves empty further on, where the iterator (refusing only an
 *    empty match at its start) takes it; and under match_partial any
 *    attempt that fails at the end of the text reports a partial match,
 *    while the two walks begin their attempts at different places (grep
 *    one past an empty match, the iterator where the search loop's start
 *    map lets it): patterns with \K and those two flags are not compared;
 *  - replacing every match by itself ("$&", "&" under format_sed) gives
 *    the text back, and with format_no_copy the matches end to end (not
 *    under match_partial: a partial match counts as not matched, and "$&"
 *    writes nothing for it);
 *  - the input's format string, formatted for the first matches out of an
 *    exact buffer without a terminator, and used whole by regex_replace,
 *    reads nothing outside itself;
 *  - regex_split writes as many fields as it counts and no more than
 *    allowed, and what it leaves of the string is a suffix of it; without
 *    groups or a limit it leaves nothing.
 * A search may run once per position and there are several walks, so the
 * budget counts L*L*N per position; the format string is cut so that the
 * replacement text stays within a few megabytes.
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

#include <morvik/regex.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

typedef std::pair<std::ptrdiff_t, std::ptrdiff_t> span; // offsets from the start of the text

enum : std::size_t {
   formatted_matches = 8,                     // matches formatted one by one
   max_format_units  = 256,                   // the format string's cap
   output_budget     = std::size_t(1) << 21   // units a replacement may write
};

template <class charT>
class walks {
public:
   typedef const charT*                    iterator;
   typedef morvik::match_results<iterator> results;
   typedef std::basic_string<charT>        string_type;

   walks(const morvik::basic_regex<charT>& e, iterator begin, iterator first, iterator end, rc::match_flag_type flags)
      : m_e(e), m_begin(begin), m_first(first), m_end(end), m_flags(flags),
        m_limit(2 * (static_cast<std::size_t>(end - first) + 1))
   {
   }

   // One more match: inside the text, not ending before the last one.
   void step(const results& m, std::vector<span>& seen) const
   {
      morvik_fuzz::check_results(m, m_e, m_begin, m_end);
      const span s(m[0].first - m_begin, m[0].second - m_begin);
      if (!seen.empty() && s.second < seen.back().second)
         morvik_fuzz::finding("a match ends before the previous one");
      seen.push_back(s);
      if (seen.size() > m_limit)
         morvik_fuzz::finding("the walk does not progress");
   }

   // regex_grep's matches, and copies of the first few results.
   bool grep(std::vector<span>& seen, std::vector<results>& kept) const
   {
      try {
         const walks* self = this;
         morvik::regex_grep(
            [self, &seen, &kept](const results& m) {
               self->step(m, seen);
               if (kept.size() < formatted_matches)
                  kept.push_back(m);
               return true;
            },
            m_first, m_end, m_e, m_flags);
         return true;
      } catch (const std::runtime_error&) {
      } catch (const std::logic_error&) {
      }
      return false;
   }

   bool iterate(std::vector<span>& seen) const
   {
      try {
         const morvik::regex_iterator<iterator> done;
         for (morvik::regex_iterator<iterator> i(m_first, m_end, m_e, m_flags); i != done; ++i)
            step(*i, seen);
         return true;
      } catch (const std::runtime_error&) {
      } catch (const std::logic_error&) {
      }
      return false;
   }

   // Replacing each match by itself, copying the rest or not.
   void replace_by_itself(const std::vector<span>& matches) const
   {
      static const charT sed[] = {charT('&'), charT(0)};
      static const charT perl[] = {charT('$'), charT('&'), charT(0)};
      if (m_flags & rc::match_partial)
         return;
      const charT* fmt = (m_flags & rc::format_sed) ? sed : perl;
      const rc::match_flag_type flags = m_flags & ~static_cast<rc::match_flag_type>(rc::format_no_copy | rc::format_literal);
      try {
         string_type out;
         morvik::regex_replace(std::back_inserter(out), m_first, m_end, m_e, fmt, flags);
         if (out != string_type(m_first, m_end))
            morvik_fuzz::finding("replacing each match by itself changed the text");
         out.clear();
         morvik::regex_replace(std::back_inserter(out), m_first, m_end, m_e, fmt, flags | rc::format_no_copy);
         string_type expected;
         for (const span& s : matches) {
            expected.append(m_begin + s.first, m_begin + s.second);
            if (flags & rc::format_first_only)
               break;
         }
         if (out != expected)
            morvik_fuzz::finding("the matches end to end differ from the iterator's");
      } catch (const std::runtime_error&) {
      } catch (const std::logic_error&) {
      }
   }

   // The input's format: for each kept result out of an unterminated
   // buffer, then through regex_replace from a terminated one.
   void format(const std::vector<results>& kept, const std::vector<charT>& fmt) const
   {
      const morvik_fuzz::exact_buffer<charT> bare(fmt);
      std::vector<charT> z(fmt);
      z.push_back(charT(0));
      const morvik_fuzz::exact_buffer<charT> terminated(z);
      try {
         for (const results& m : kept) {
            string_type out;
            morvik::re_detail::regex_format_imp(std::back_inserter(out), m, bare.begin(), bare.end(), m_flags,
                                                m_e.get_traits());
         }
         string_type out;
         morvik::regex_replace(std::back_inserter(out), m_first, m_end, m_e, terminated.begin(), m_flags);
      } catch (const std::runtime_error&) {
      } catch (const std::logic_error&) {
      }
   }

   void split(std::size_t max_fields) const
   {
      string_type s(m_first, m_end);
      const string_type original = s;
      std::vector<string_type> fields;
      const std::size_t allowed = max_fields ? max_fields : std::numeric_limits<std::size_t>::max();
      // The string is a text of its own: nothing before it to look at.
      const rc::match_flag_type flags = m_flags & ~static_cast<rc::match_flag_type>(rc::match_prev_avail);
      try {
         const std::size_t n = morvik::regex_split(std::back_inserter(fields), s, m_e, flags, allowed);
         if (n != fields.size() || n > allowed)
            morvik_fuzz::finding("split counts other fields than it writes");
         if (s.size() > original.size() || original.compare(original.size() - s.size(), s.size(), s) != 0)
            morvik_fuzz::finding("split leaves what is not a suffix");
         if (max_fields == 0 && m_e.mark_count() == 1 && !s.empty())
            morvik_fuzz::finding("split without groups or limit leaves text");
      } catch (const std::runtime_error&) {
      } catch (const std::logic_error&) {
      }
   }

   // Grep stops at a match that reaches the end; the iterator may find one
   // more there, an empty one.
   void compare(const std::vector<span>& grep, std::vector<span> iterated, bool keeps) const
   {
      if ((m_flags & (rc::match_continuous | rc::match_partial)) || keeps)
         return;
      const std::ptrdiff_t end = m_end - m_begin;
      if (iterated.size() == grep.size() + 1 && iterated.size() >= 2 && iterated.back() == span(end, end) &&
          iterated[iterated.size() - 2].second == end)
         iterated.pop_back();
      if (iterated != grep)
         morvik_fuzz::finding("grep and the iterator report different matches");
   }

private:
   const morvik::basic_regex<charT>& m_e;     // the expression
   iterator                          m_begin; // start of the text
   iterator                          m_first; // where the walks start
   iterator                          m_end;   // end of the text
   rc::match_flag_type               m_flags; // the input's match and format flags
   std::size_t                       m_limit; // most matches a walk may report
};

// Whether the pattern may hold \K (or only an escaped backslash before a
// K: the test errs on the side of leaving a comparison out).
template <class charT>
bool mentions_keep(const std::vector<charT>& pattern)
{
   for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
      if (pattern[i] == charT('\\') && pattern[i + 1] == charT('K'))
         return true;
   return false;
}

template <class charT>
void run(const morvik_fuzz::raw_input& in)
{
   std::vector<unsigned char> text_bytes = in.text;
   std::vector<unsigned char> format_bytes;
   morvik_fuzz::split_units(text_bytes, format_bytes);
   std::vector<charT> pattern = morvik_fuzz::decode_units<charT>(in.pattern);
   std::vector<charT> text = morvik_fuzz::decode_units<charT>(text_bytes);
   std::vector<charT> fmt = morvik_fuzz::decode_units<charT>(format_bytes);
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
   const walks<charT> w(e, t.begin(), t.begin() + start, t.end(), flags);

   std::vector<span> grepped, iterated;
   std::vector<typename walks<charT>::results> kept;
   const bool grep_done = w.grep(grepped, kept);
   const bool iterate_done = w.iterate(iterated);
   if (grep_done && iterate_done)
      w.compare(grepped, iterated, mentions_keep(pattern));
   if (iterate_done)
      w.replace_by_itself(iterated);

   // Each format unit writes at most the whole text, once per match.
   const std::size_t per_unit = (iterated.size() + 1) * (text.size() + 1);
   std::size_t units = output_budget / per_unit;
   if (units > max_format_units)
      units = max_format_units;
   if (fmt.size() > units)
      fmt.resize(units);
   w.format(kept, fmt);
   w.split((in.mode >> 1) & 0x0F);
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
