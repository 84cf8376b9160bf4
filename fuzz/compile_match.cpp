/*
 * Harness: compile an arbitrary pattern under arbitrary syntax options, then
 * search and match an arbitrary text with arbitrary match flags, narrow or
 * wide, over pointers or string iterators.
 *
 * Header (fuzz_input.hpp): word0 is the syntax options, word1 the match
 * flags, mode bit 0 picks wchar_t, bit 1 string iterators, bit 2 the
 * locale traits for narrow text (the traits behind RegEx) instead of the C
 * runtime's; `start` picks where in the text the search begins (the text
 * before it is still there to be looked at through the base position).
 *
 * A compile error, a matcher limit (runtime_error) and a usage error the
 * flags provoke (logic_error) are all clean outcomes.  What must not happen:
 * a crash, a sanitizer report, a leak, a result that points outside the
 * text, or an input that runs for seconds.  The engine bounds its own work
 * by pattern and text length (the state limit grows with L*L*N), so the
 * harness caps both lengths: within the caps every input must finish
 * quickly, and the caps leave room for deep nesting, long alternations and
 * long texts, one at a time.
 */
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

#include <morvik/regex.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace rc = morvik::regex_constants;

typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > locale_regex;

template <class Iterator, class Regex>
void search_and_match(const Regex& e, Iterator text_begin, Iterator text_end, std::size_t start,
                      rc::match_flag_type flags)
{
   const Iterator first = text_begin + static_cast<std::ptrdiff_t>(start);
   // The character before `first` may be read only where there is one.
   if (start == 0)
      flags &= ~rc::match_prev_avail;
   morvik::match_results<Iterator> m;
   try {
      if (morvik::regex_search(first, text_end, m, e, flags, text_begin))
         morvik_fuzz::check_results(m, e, text_begin, text_end);
   } catch (const std::runtime_error&) {
   } catch (const std::logic_error&) {
   }
   try {
      if (morvik::regex_match(first, text_end, m, e, flags))
         morvik_fuzz::check_whole_match(m, e, first, text_begin, text_end);
   } catch (const std::runtime_error&) {
   } catch (const std::logic_error&) {
   }
}

template <class charT, class Regex>
void run(const morvik_fuzz::raw_input& in)
{
   std::vector<charT> pattern = morvik_fuzz::decode_units<charT>(in.pattern);
   std::vector<charT> text = morvik_fuzz::decode_units<charT>(in.text);
   morvik_fuzz::fit_to_budget(pattern, text, morvik_fuzz::single_search_budget);
   const morvik_fuzz::exact_buffer<charT> p(pattern);

   Regex e;
   try {
      e.assign(p.begin(), p.end(), in.word0);
   } catch (const morvik::regex_error&) {
      return;
   }
   if (e.status() != 0)
      return morvik_fuzz::check_failed_expression(e, text);

   const std::size_t start = in.start % (text.size() + 1);
   // match_init says that a matcher has searched before; a fresh one never has.
   const rc::match_flag_type flags = in.word1 & ~static_cast<rc::match_flag_type>(rc::match_init);
   if (in.mode & 2) {
      const std::basic_string<charT> s(text.begin(), text.end());
      search_and_match(e, s.begin(), s.end(), start, flags);
   } else {
      const morvik_fuzz::exact_buffer<charT> t(text);
      search_and_match(e, t.begin(), t.end(), start, flags);
   }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   morvik_fuzz::raw_input in;
   if (!morvik_fuzz::split_input(data, size, in))
      return 0;
   if (in.mode & 1)
      run<wchar_t, morvik::wregex>(in);
   else if (in.mode & 4)
      run<char, locale_regex>(in);
   else
      run<char, morvik::regex>(in);
   return 0;
}
