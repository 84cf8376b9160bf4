/*
 * Harness: arbitrary bytes as a UTF-8 pattern and a UTF-8 text (neither
 * need be well-formed), compiled as a u32regex under arbitrary syntax
 * options and searched through the UTF-8 algorithms with arbitrary match
 * flags.
 *
 * Header (fuzz_input.hpp): word0 is the syntax options, word1 the match
 * flags; mode bit 0 searches a std::string instead of an exact-size heap
 * buffer; the other mode bits pick a unit where a second search starts.
 * The units are the bytes of the pattern and the text.
 *
 * Checked on every answer: results lie inside the text, run forwards and
 * fall on the boundaries of the units forward decoding finds (never inside
 * a character); the search over the bytes answers exactly what the same
 * search over the decoded code points answers (unless either hits the
 * matcher's limit); every match of the iterator
 * starts at or after the end of the one before; replacing every match by
 * itself ($&) gives back the text (partial matches aside).  The byte-level
 * search over contiguous bytes (u8_prefilter.hpp) answers exactly what the
 * decoding search over a plain bidirectional iterator answers: the search,
 * a search from the chosen unit with the text before it readable, and
 * every match of the iterator, groups and partial flag included.
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"
#include "../tests/support/plain_bytes.hpp"

#include <morvik/regex/v4/u8regex.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

using morvik_test::plain_bytes;

const char* address(const char* p)
{
   return p;
}
const char* address(plain_bytes p)
{
   return p.get();
}
template <class It>
const char* address(morvik::u8_iterator<It> i)
{
   return address(i.base());
}

// The answer of a search as byte offsets: found, partial, every entry.
template <class Results>
std::vector<std::ptrdiff_t> offsets(bool found, const Results& m, const char* base)
{
   std::vector<std::ptrdiff_t> v(1, found ? 1 : 0);
   if (!found)
      return v;
   v.push_back(m[0].matched ? 1 : 0);
   for (std::size_t i = 0; i < m.size(); ++i) {
      const auto& s = m[static_cast<int>(i)];
      v.push_back(s.matched || i == 0 ? address(s.first) - base : -1);
      v.push_back(s.matched || i == 0 ? address(s.second) - base : -1);
   }
   return v;
}

// One search from byte `from` of [begin, end), the text before readable
// with match_prev_avail, over the iterator It.  Empty on the matcher's
// limit, -3 alone when the flags are refused.
template <class It>
std::vector<std::ptrdiff_t> search_from(const morvik::u32regex& e, const char* begin, const char* end,
                                        std::size_t from, rc::match_flag_type flags)
{
   typedef morvik::u8_iterator<It> unit;
   const It b(begin), l(end);
   morvik::match_results<unit> m;
   try {
      const bool found = morvik::regex_search(unit(It(begin + from), b, l), unit(l, b, l), m, e, flags, unit(b, b, l));
      return offsets(found, m, begin);
   } catch (const std::runtime_error&) {
      return std::vector<std::ptrdiff_t>();
   } catch (const std::logic_error&) {
      return std::vector<std::ptrdiff_t>(1, -3); // flags the expression refuses
   }
}

template <class It>
std::vector<std::ptrdiff_t> every_match(const morvik::u32regex& e, const char* begin, const char* end,
                                        rc::match_flag_type flags)
{
   std::vector<std::ptrdiff_t> v;
   try {
      for (morvik::u8regex_iterator<It> i(It(begin), It(end), e, flags), j; i != j; ++i) {
         const std::vector<std::ptrdiff_t> one = offsets(true, *i, begin);
         v.insert(v.end(), one.begin(), one.end());
      }
   } catch (const std::runtime_error&) {
      v.assign(1, -2);
   } catch (const std::logic_error&) {
      v.assign(1, -3);
   }
   return v;
}

// The byte-level path (const char*) against the decoding one.  The fast
// path may skip attempts that would have failed, so it can stay under
// the matcher's limit where the other reaches it; never the reverse.
void compare_paths(const morvik::u32regex& e, const char* begin, const char* end, std::size_t from,
                   rc::match_flag_type flags)
{
   for (std::size_t start : {std::size_t(0), from}) {
      const rc::match_flag_type f = start ? flags | rc::match_prev_avail : flags;
      const std::vector<std::ptrdiff_t> slow = search_from<plain_bytes>(e, begin, end, start, f);
      if (slow.empty())
         continue;
      if (search_from<const char*>(e, begin, end, start, f) != slow)
         morvik_fuzz::finding("the byte-level search and the decoding one disagree");
   }
   const std::vector<std::ptrdiff_t> slow = every_match<plain_bytes>(e, begin, end, flags);
   if (slow.size() == 1 && slow[0] == -2)
      return;
   if (every_match<const char*>(e, begin, end, flags) != slow)
      morvik_fuzz::finding("the byte-level walk and the decoding one disagree");
}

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
      // A search starts on a unit boundary: the iterator's backward steps
      // agree with its forward ones only there.
      const std::size_t want = text.empty() ? 0 : static_cast<std::size_t>(in.mode >> 1) % (text.size() + 1);
      morvik::u8_iterator<const char*> at(t.begin(), t.begin(), t.end());
      while (at.base() != t.end() && static_cast<std::size_t>(at.base() - t.begin()) < want)
         ++at;
      compare_paths(e, t.begin(), t.end(), static_cast<std::size_t>(at.base() - t.begin()), flags);
   }
   return 0;
}
