/*
 * Harness: arbitrary bytes as a UTF-8 pattern and a UTF-8 text (neither
 * need be well-formed), compiled as a u32regex under arbitrary syntax
 * options and searched through the UTF-8 algorithms with arbitrary match
 * flags.
 *
 * Header (fuzz_input.hpp): word0 is the syntax options, word1 the match
 * flags; mode bit 0 searches a std::string instead of an exact-size heap
 * buffer.  The units are the bytes of the pattern and the text.
 *
 * Checked on every answer: results lie inside the text, run forwards and
 * fall on the boundaries of the units forward decoding finds (never inside
 * a character); the search over the bytes answers exactly what the same
 * search over the decoded code points answers (unless either hits the
 * matcher's limit); every match of the iterator
 * starts at or after the end of the one before; replacing every match by
 * itself ($&) gives back the text (partial matches aside).
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

#include <morvik/regex/v4/u8regex.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

template <class It>
void check_boundaries(const morvik::match_results<It>& m, It begin, const std::vector<std::size_t>& starts)
{
   for (std::size_t i = 0; i < m.size(); ++i) {
      const auto& s = m[static_cast<int>(i)];
      if (!s.matched)
         continue;
      for (It p : {s.first, s.second}) {
         const std::size_t off = static_cast<std::size_t>(p - begin);
         if (!std::binary_search(starts.begin(), starts.end(), off))
            morvik_fuzz::finding("result inside a character");
      }
   }
}

template <class It>
void run_text(const morvik::u32regex& e, It begin, It end, rc::match_flag_type flags)
{
   // Where each unit starts, and the end; and the decoded text.
   std::vector<std::size_t> starts;
   std::u32string units;
   for (morvik::u8_iterator<It> i(begin, begin, end), j(end, begin, end); i != j; ++i) {
      starts.push_back(static_cast<std::size_t>(i.base() - begin));
      units.push_back(*i);
   }
   starts.push_back(static_cast<std::size_t>(end - begin));

   morvik::match_results<It> m;
   bool found = false;
   bool limit = false;
   try {
      found = morvik::u8regex_search(begin, end, m, e, flags);
   } catch (const std::runtime_error&) {
      limit = true;
   } catch (const std::logic_error&) {
      return;
   }
   if (found) {
      morvik_fuzz::check_results(m, e, begin, end);
      check_boundaries(m, begin, starts);
   }

   // The same search over the code points.  The matcher's state limit
   // grows with the text's length, which differs in bytes and in code
   // points, so a limit on either side leaves nothing to compare.
   morvik::u32cmatch w;
   bool wide_found = false;
   try {
      const char32_t* const u = units.data();
      wide_found = morvik::regex_search(u, u + units.size(), w, e, flags);
   } catch (const std::runtime_error&) {
      return;
   }
   if (limit)
      return;
   if (wide_found != found)
      morvik_fuzz::finding("byte and code point searches disagree");
   if (found) {
      for (std::size_t i = 0; i < m.size(); ++i) {
         const int k = static_cast<int>(i);
         if (m[k].matched != w[k].matched)
            morvik_fuzz::finding("a group took part in one search only");
         if (m[k].matched && (static_cast<std::size_t>(m[k].first - begin) !=
                                 starts[static_cast<std::size_t>(w[k].first - w.base())] ||
                              static_cast<std::size_t>(m[k].second - begin) !=
                                 starts[static_cast<std::size_t>(w[k].second - w.base())]))
            morvik_fuzz::finding("byte and code point positions disagree");
      }
   }

   // Every match, and the identity replacement.
   try {
      It last_end = begin;
      for (morvik::u8regex_iterator<It> i(begin, end, e, flags), j; i != j; ++i) {
         check_boundaries(*i, begin, starts);
         if ((*i)[0].first < last_end)
            morvik_fuzz::finding("iterator went backwards");
         last_end = (*i)[0].second;
      }
      const std::string text(begin, end);
      // A partial match has no text to give back ($& is empty).
      const rc::match_flag_type f = flags & ~(rc::format_no_copy | rc::format_first_only | rc::format_sed |
                                              rc::format_all | rc::format_literal | rc::match_partial);
      if (morvik::u8regex_replace(text, e, "$&", f) != text)
         morvik_fuzz::finding("identity replacement changed the text");
   } catch (const std::runtime_error&) {
   } catch (const std::logic_error&) {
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
   // Each search runs twice and once per match: the repeated budget.
   morvik_fuzz::fit_to_budget(pattern, text, morvik_fuzz::repeated_search_budget, true);
   const morvik_fuzz::exact_buffer<char> p(pattern);

   morvik::u32regex e;
   try {
      e = morvik::make_u32regex(p.begin(), p.end(), in.word0);
   } catch (const morvik::regex_error&) {
      return 0;
   }
   if (e.status() != 0)
      return 0;
   // A fresh search has not searched before, and has nothing before its start.
   const rc::match_flag_type flags =
      in.word1 & ~static_cast<rc::match_flag_type>(rc::match_init | rc::match_prev_avail);
   if (in.mode & 1) {
      const std::string s(text.begin(), text.end());
      run_text(e, s.begin(), s.end(), flags);
   } else {
      const morvik_fuzz::exact_buffer<char> t(text);
      run_text(e, t.begin(), t.end(), flags);
   }
   return 0;
}
