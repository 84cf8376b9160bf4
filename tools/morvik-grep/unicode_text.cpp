#include "unicode_text.hpp"

#include "line_matcher.hpp"

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstring>

#if !defined(_WIN32)
#  include <langinfo.h>
#  include <strings.h>
#endif
#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace morvik_grep {

namespace rc = morvik::regex_constants;

bool utf8_locale()
{
#if defined(_WIN32)
   return false; // byte-wise: see the header
#else
   bool utf8 = false;
   if (std::setlocale(LC_ALL, "")) {
      const char* codeset = nl_langinfo(CODESET);
      utf8 = codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
   }
   std::setlocale(LC_ALL, "C");
   return utf8;
#endif
}

const char* first_non_ascii(const char* b, const char* e)
{
#if defined(__SSE2__)
   while (e - b >= 16) {
      const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
      if (high != 0) {
         int i = 0;
         while (!(high & (1 << i)))
            ++i;
         return b + i;
      }
      b += 16;
   }
#endif
   for (; e - b >= 8; b += 8) {
      std::uint64_t w;
      std::memcpy(&w, b, 8);
      if (w & 0x8080808080808080u)
         break;
   }
   for (; b != e; ++b)
      if (static_cast<unsigned char>(*b) >= 0x80)
         return b;
   return e;
}

bool has_encoding_error(const char* b, const char* e)
{
   for (const char* p = first_non_ascii(b, e); p != e; p = first_non_ascii(p, e)) {
      const unsigned char b0 = static_cast<unsigned char>(*p);
      // The length the lead byte announces, and the range of the second
      // byte that keeps the form shortest (and off the surrogates).
      unsigned n = 0;
      unsigned char lo = 0x80, hi = 0xBF;
      if (b0 >= 0xC2 && b0 <= 0xDF)
         n = 2;
      else if (b0 >= 0xE0 && b0 <= 0xEF)
         n = 3, lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
      else if (b0 >= 0xF0 && b0 <= 0xF7)
         n = 4, lo = b0 == 0xF0 ? 0x90 : 0x80;
      else if (b0 >= 0xF8 && b0 <= 0xFB)
         n = 5, lo = b0 == 0xF8 ? 0x88 : 0x80;
      else if (b0 >= 0xFC && b0 <= 0xFD)
         n = 6, lo = b0 == 0xFC ? 0x84 : 0x80;
      if (n == 0 || e - p < static_cast<std::ptrdiff_t>(n))
         return true;
      for (unsigned i = 1; i < n; ++i) {
         const unsigned char c = static_cast<unsigned char>(p[i]);
         if (c < lo || c > hi)
            return true;
         lo = 0x80;
         hi = 0xBF;
      }
      p += n;
   }
   return false;
}

bool ascii_equivalent(const std::string& pattern, dialect d, bool icase)
{
   (void)icase; // -i folds ASCII letters alike in both traits, classes and ranges too
   if (!all_ascii(pattern.data(), pattern.data() + pattern.size()))
      return false;
   if (d == dialect::literal)
      return true; // no syntax
   for (const char* s : {"\\p", "\\P", "\\N", "[=", "[.", "[:blank:]"})
      if (pattern.find(s) != std::string::npos)
         return false;
   return true;
}

const char* first_folding_to_ascii(const char* b, const char* e)
{
   for (const char* p = first_non_ascii(b, e); p != e; p = first_non_ascii(p + 1, e)) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c == 0xE2 && e - p >= 3 && static_cast<unsigned char>(p[1]) == 0x84 &&
          static_cast<unsigned char>(p[2]) == 0xAA)
         return p;
      if (c == 0xC5 && e - p >= 2 && static_cast<unsigned char>(p[1]) == 0xBF)
         return p;
   }
   return e;
}

bool byte_exact(const std::string& pattern, dialect d, bool word, bool nullable)
{
   if (word || nullable || !all_ascii(pattern.data(), pattern.data() + pattern.size()))
      return false;
   if (d == dialect::literal)
      return true;
   for (std::string::size_type i = 0; i < pattern.size(); ++i) {
      const char c = pattern[i];
      if (c == '.')
         return false;
      if (c == '\\') {
         // Escaped punctuation stands for itself (or, in basic syntax, is
         // a group, an interval or an alternative); not the word tests.
         const char n = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
         if (n == '\0' || std::isalnum(static_cast<unsigned char>(n)) || std::strchr("<>`'", n))
            return false;
         ++i;
         continue;
      }
      if (c == '[' && i + 1 < pattern.size() && (pattern[i + 1] == '^' || pattern[i + 1] == ':' ||
                                                  pattern[i + 1] == '=' || pattern[i + 1] == '.'))
         return false;
      if (c == '(' && i + 1 < pattern.size() && pattern[i + 1] == '?')
         return false;
   }
   // A class inside brackets ([a[:digit:]]) shows as "[:" after the first.
   return pattern.find("[:") == std::string::npos && pattern.find("[=") == std::string::npos &&
          pattern.find("[.") == std::string::npos;
}

// ------------------------------------------------------------ wide_patterns

namespace {

typedef morvik::u8_iterator<const char*> u8_it;
typedef morvik::match_results<u8_it>     u8_results;

// A line is searched on its own: ^ and $ at its two ends only (as in
// line_matcher).
const rc::match_flag_type line_flags = rc::match_single_line;

// Letters, digits and the underscore, as -w sees them.
bool is_word_char(char32_t c)
{
   static const morvik::unicode_class_mask alnum = [] {
      const char32_t name[] = U"alnum";
      return morvik::unicode_regex_traits::lookup_classname(name, name + 5);
   }();
   return c == U'_' || morvik::unicode_regex_traits::isctype(c, alnum);
}

// Whether [first, last) of the line [b, e) has no word character on
// either side; characters are decoded, an invalid byte being none.
bool word_bounded(const char* b, const char* e, const char* first, const char* last)
{
   if (first != b) {
      u8_it before(first, b, e);
      --before;
      if (is_word_char(*before))
         return false;
   }
   return last == e || !is_word_char(*u8_it(last, b, e));
}

u8_results& scratch()
{
   thread_local u8_results results;
   return results;
}

// A search of [from, t) in the line [b, e): t is the line's end or an
// invalid unit, which no part of a pattern matches (so $ and \z do not
// hold there, and \b sees a character that is no letter).
bool search(const morvik::u32regex& re, const char* b, const char* e, const char* from, const char* t,
            rc::match_flag_type f, morvik::cmatch& what)
{
   if (t != e)
      f |= rc::match_not_eol | rc::match_not_eob;
   u8_results& m = scratch();
   if (!morvik::regex_search(u8_it(from, b, e), u8_it(t, b, e), m, re, f, u8_it(b, b, e)))
      return false;
   morvik::re_detail::u8_copy_results(m, what, re);
   return true;
}

// A match of all of [first, last) in the line [b, e).
bool match(const morvik::u32regex& re, const char* b, const char* e, const char* first, const char* last,
           rc::match_flag_type f, morvik::cmatch& what)
{
   u8_results& m = scratch();
   if (!morvik::regex_match(u8_it(first, b, e), u8_it(last, b, e), m, re, f))
      return false;
   morvik::re_detail::u8_copy_results(m, what, re);
   return true;
}

bool better(const morvik::cmatch& candidate, const morvik::cmatch& best)
{
   if (candidate[0].first != best[0].first)
      return candidate[0].first < best[0].first;
   return candidate[0].second > best[0].second;
}

// Where the stretch of [p, e) without invalid units ends: at the next
// byte the library's decoder reads as one (U+DC80..U+DCFF), or at e.
const char* stretch_end(const char* p, const char* e)
{
   for (p = first_non_ascii(p, e); p != e; p = first_non_ascii(p, e)) {
      unsigned n = 0;
      const char32_t c = morvik::re_detail::utf8_decode(p, e, n);
      if (c >= 0xDC80 && c <= 0xDCFF)
         return p;
      p += n;
   }
   return e;
}

} // namespace

wide_patterns::wide_patterns(const options& opt)
   : m_flags(syntax_of(opt.syntax) | (opt.icase ? rc::icase : rc::normal)), m_perl(opt.syntax == dialect::perl),
     m_word(opt.word && !opt.whole_line), m_whole_line(opt.whole_line)
{
}

void wide_patterns::add(const std::string& text)
{
   pattern p;
   // As line_matcher compiles it: the empty pattern as the empty Perl
   // one, -w in Perl syntax as look-arounds unless they do not compile.
   if (text.empty())
      p.re = morvik::make_u32regex(text, rc::perl);
   else
      p.re = morvik::make_u32regex(text, m_flags);
   p.word_check = m_word;
   if (p.word_check && m_perl) {
      const std::u32string wrapped =
         U"(?<!\\w)(?:" + morvik::re_detail::utf8_to_u32(text.begin(), text.end()) + U")(?!\\w)";
      morvik::u32regex w;
      if (w.set_expression(wrapped.data(), wrapped.data() + wrapped.size(), m_flags) == 0) {
         p.re         = w;
         p.word_check = false;
      }
   }
   m_patterns.push_back(p);
   m_split = m_split && stretch_end(text.data(), text.data() + text.size()) == text.data() + text.size();
}

bool wide_patterns::matches(const char* b, const char* e) const
{
   const rc::match_flag_type quick = line_flags | rc::match_any | rc::match_nosubs;
   thread_local morvik::cmatch what;
   for (const char* s = b;;) {
      const char* t = m_split ? stretch_end(s, e) : e;
      for (const pattern& p : m_patterns) {
         bool found;
         if (m_whole_line)
            found = s == b && t == e && match(p.re, b, e, b, e, quick, what);
         else if (p.word_check)
            found = next_word(p, b, e, s, t, false, what);
         else
            found = search(p.re, b, e, s, t, quick, what);
         if (found)
            return true;
      }
      if (t == e)
         return false;
      s = t + 1;
   }
}

bool wide_patterns::next(const char* b, const char* e, const char* from, bool after_empty, morvik::cmatch& what,
                         std::size_t& which) const
{
   thread_local morvik::cmatch candidate;
   for (const char* s = from;;) {
      const char* t = m_split ? stretch_end(s, e) : e;
      bool found = false;
      for (std::size_t i = 0; i < m_patterns.size(); ++i) {
         if (!next_of(m_patterns[i], b, e, s, t, after_empty && s == from, candidate))
            continue;
         if (!found || better(candidate, what)) {
            what  = candidate;
            which = i;
            found = true;
         }
      }
      if (found || t == e)
         return found;
      s = t + 1;
   }
}

bool wide_patterns::next_of(const pattern& p, const char* b, const char* e, const char* from, const char* t,
                            bool after_empty, morvik::cmatch& what) const
{
   if (m_whole_line)
      return from == b && t == e && !(after_empty && b == e) && match(p.re, b, e, b, e, line_flags, what);
   if (p.word_check)
      return next_word(p, b, e, from, t, after_empty, what);
   return search(p.re, b, e, from, t,
                 line_flags | (after_empty ? rc::match_not_initial_null : rc::match_default), what);
}

bool wide_patterns::next_word(const pattern& p, const char* b, const char* e, const char* from, const char* t,
                              bool after_empty, morvik::cmatch& what) const
{
   for (const char* start = from; start <= t;) {
      const rc::match_flag_type f =
         line_flags | (after_empty && start == from ? rc::match_not_initial_null : rc::match_default);
      if (!search(p.re, b, e, start, t, f, what))
         return false;
      const char* first = what[0].first;
      const char* last  = what[0].second;
      if (word_bounded(b, e, first, last))
         return true;
      // Shorter matches at the same start, one character shorter each
      // time, the text before the start still visible.
      const bool empty_allowed = !(after_empty && first == from);
      for (u8_it end(last, b, e); end.base() != first;) {
         --end;
         if (end.base() == first && !empty_allowed)
            break;
         if (!word_bounded(b, e, first, end.base()))
            continue;
         rc::match_flag_type g = line_flags | rc::match_not_eol | rc::match_not_eob;
         if (first != b)
            g |= rc::match_prev_avail;
         if (match(p.re, b, e, first, end.base(), g, what))
            return true;
      }
      if (first == t)
         return false;
      start = (++u8_it(first, b, e)).base();
   }
   return false;
}

} // namespace morvik_grep
