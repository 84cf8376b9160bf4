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
 * Narrow searches over contiguous text jump to literal candidates with
 * vector scans; the same search through a deque's iterators, which cannot
 * be scanned, takes the start-map loop, and both must give the same answer
 * down to every group.  Alternations of literals, rare among arbitrary
 * patterns, are also made from pieces of the text (the pattern's bytes
 * pick them) and compared in the same way.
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
#include <cstring>
#include <deque>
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

// Entry i as offsets from the text's start, or -1 when unmatched; "none"
// or the error's text when there is no result.
template <class Iterator, class Regex>
std::vector<long> search_answer(const Regex& e, Iterator text_begin, Iterator text_end, std::size_t start,
                                rc::match_flag_type flags)
{
   if (start == 0)
      flags &= ~rc::match_prev_avail;
   morvik::match_results<Iterator> m;
   std::vector<long> answer;
   try {
      if (!morvik::regex_search(text_begin + static_cast<std::ptrdiff_t>(start), text_end, m, e, flags, text_begin))
         return std::vector<long>(1, -2);
   } catch (const std::exception&) {
      return std::vector<long>(1, -3);
   }
   for (std::size_t i = 0; i < m.size(); ++i) {
      const int k = static_cast<int>(i);
      answer.push_back(m[k].matched ? static_cast<long>(m[k].first - text_begin) : -1);
      answer.push_back(m[k].matched ? static_cast<long>(m[k].second - text_begin) : -1);
   }
   // A partial match is reported unmatched with its range.
   answer.push_back(static_cast<long>(m[0].first - text_begin));
   answer.push_back(static_cast<long>(m[0].second - text_begin));
   return answer;
}

template <class Regex>
void compare_scanned(const Regex& e, const std::vector<char>& text, std::size_t start, rc::match_flag_type flags)
{
   const morvik_fuzz::exact_buffer<char> t(text);
   const std::deque<char> d(text.begin(), text.end());
   const std::vector<long> scanned = search_answer(e, t.begin(), t.end(), start, flags);
   const std::vector<long> looped = search_answer(e, d.begin(), d.end(), start, flags);
   // A limit may be reached on one path and not on the other: the scans
   // skip attempts that would have failed.
   if (scanned.size() == 1 && scanned[0] == -3)
      return;
   if (looped.size() == 1 && looped[0] == -3)
      return;
   if (scanned != looped)
      morvik_fuzz::finding("scanned search differs from the start-map loop");
}

// A single run (one single-character repeat, then the match) is searched
// without attempts; inside a capture group the same repeat takes the
// general path, and the whole match must be the same.
template <class Regex>
void compare_single_run(const Regex& e, const std::vector<char>& pattern, const std::vector<char>& text,
                        std::size_t start, rc::match_flag_type flags)
{
   if (!e.get_data().m_single_run)
      return;
   std::vector<char> wrapped(1, '(');
   wrapped.insert(wrapped.end(), pattern.begin(), pattern.end());
   wrapped.push_back(')');
   const morvik_fuzz::exact_buffer<char> w(wrapped);
   Regex g;
   if (g.set_expression(w.begin(), w.end(), e.flags() & ~rc::no_except) != 0 || g.mark_count() != 2)
      return; // no group in this syntax
   const morvik_fuzz::exact_buffer<char> t(text);
   const std::vector<long> fast = search_answer(e, t.begin(), t.end(), start, flags);
   const std::vector<long> slow = search_answer(g, t.begin(), t.end(), start, flags);
   if ((fast.size() == 1 && fast[0] == -3) || (slow.size() == 1 && slow[0] == -3))
      return;
   const auto whole = [](const std::vector<long>& a) {
      return a.size() == 1 ? a : std::vector<long>(a.begin(), a.begin() + 2);
   };
   if (whole(fast) != whole(slow))
      morvik_fuzz::finding("single run differs from the same repeat in a group");
}

// An alternation of two to eight pieces of the text, each byte written as
// \xHH, under the input's case option; a head the literal-set walk passes
// over, or a group around a branch, as the first byte says.
template <class Regex>
void compare_literal_set(const std::vector<char>& pattern, const std::vector<char>& text, std::size_t start,
                         rc::match_flag_type flags, rc::syntax_option_type options)
{
   if (text.size() < 2 || pattern.size() < 2)
      return;
   static const char* const heads[] = {"", "\\b", "(?i)", "(", "(?=[^\\n])", "(?:", "^"};
   static const char digits[] = "0123456789abcdef";
   const unsigned char control = static_cast<unsigned char>(pattern[0]);
   const unsigned count = 2 + control % 7;
   std::string p;
   for (unsigned i = 0; i < count; ++i) {
      const unsigned char b = static_cast<unsigned char>(pattern[1 + i % (pattern.size() - 1)]);
      const std::size_t from = (static_cast<std::size_t>(b) * 7 + i) % text.size();
      const std::size_t length = 1 + (b >> 5) + (i & 1);
      if (i)
         p += '|';
      const char* head = heads[(control / 7 + i) % (sizeof(heads) / sizeof(heads[0]))];
      p += head;
      for (std::size_t k = from; k < text.size() && k < from + length; ++k) {
         const unsigned char c = static_cast<unsigned char>(text[k]);
         p += "\\x";
         p += digits[c >> 4];
         p += digits[c & 15u];
      }
      if (std::strcmp(head, "(") == 0 || std::strcmp(head, "(?:") == 0)
         p += ')';
   }
   Regex e;
   try {
      e.assign(p.data(), p.data() + p.size(), rc::perl | (options & rc::icase));
   } catch (const morvik::regex_error&) {
      return;
   }
   compare_scanned(e, text, start, flags);
}

template <class Regex>
void compare_paths(const Regex&, const std::vector<wchar_t>&, const std::vector<wchar_t>&, std::size_t,
                   rc::match_flag_type)
{
}
template <class Regex>
void compare_paths(const Regex& e, const std::vector<char>& pattern, const std::vector<char>& text,
                   std::size_t start, rc::match_flag_type flags)
{
   compare_scanned(e, text, start, flags);
   compare_single_run(e, pattern, text, start, flags);
   compare_literal_set<Regex>(pattern, text, start, flags, e.flags());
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
      compare_paths(e, pattern, text, start, flags);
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
