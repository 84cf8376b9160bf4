/*
 * UTF-8 text: u32regex expressions searched over UTF-8 bytes.
 *
 * The matcher runs over u8_iterator (utf8_iterator.hpp), one code point at
 * a time; the answers are match_results over the caller's own byte
 * positions (u8cmatch over const char*, u8smatch over std::string), so
 * position(), length(), str(), prefix() and suffix() count and copy bytes
 * and never split a character.  The names:
 *
 *   make_u32regex(utf8 pattern [, flags])   compile a UTF-8 pattern
 *   u8regex_match, u8regex_search            as regex_match, regex_search
 *   u8regex_iterator (u8cregex_iterator, u8sregex_iterator)
 *   u8regex_replace                          as regex_replace
 *
 * A pattern's invalid bytes decode like the text's (utf8_iterator.hpp), so
 * a raw invalid byte in a pattern matches that byte in a text.  Results keep
 * the groups, their names (named_subexpression finds the ASCII ones) and the
 * last closed group; match_extra's capture histories are not carried over.
 * With match_prev_avail the byte before `first` is read as one unit: to see
 * whole characters before a start, search the whole text with the iterator.
 * The format strings of u8regex_replace are UTF-8; \u \l \U \L change the
 * case of ASCII letters only.
 */
#ifndef MORVIK_REGEX_V4_U8REGEX_HPP
#define MORVIK_REGEX_V4_U8REGEX_HPP

#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/match_results.hpp>
#include <morvik/regex/v4/regex_format.hpp>
#include <morvik/regex/v4/regex_iterator.hpp>
#include <morvik/regex/v4/regex_match.hpp>
#include <morvik/regex/v4/regex_replace.hpp>
#include <morvik/regex/v4/regex_search.hpp>
#include <morvik/regex/v4/regex_traits_defaults.hpp>
#include <morvik/regex/v4/unicode_regex_traits.hpp>
#include <morvik/regex/v4/utf8_iterator.hpp>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace morvik {

typedef match_results<const char*>                 u8cmatch;
typedef match_results<std::string::const_iterator> u8smatch;

namespace re_detail {

template <class It>
std::u32string utf8_to_u32(It first, It last)
{
   std::u32string s;
   for (u8_iterator<It> i(first, first, last), j(last, first, last); i != j; ++i)
      s.push_back(*i);
   return s;
}

// The unit positions of the results of a match over decoded text.
template <class Decoded, class It>
void u8_copy_results(const match_results<Decoded>& in, match_results<It>& out, const u32regex& e)
{
   out.set_size(in.size(), in.prefix().first.base(), in.suffix().second.base());
   out.set_base(in.base().base());
   // Results reused match after match keep the table: copying the shared
   // pointer again costs two atomic updates a match.
   if (!out.holds_named_subs(&e.get_data()))
      out.set_named_subs(e.get_named_subs());
   out.set_first(in[0].first.base());
   // A partial match is a result whose entry 0 did not match.
   out.set_second(in[0].second.base(), 0, in[0].matched);
   int last_closed = 0;
   for (std::size_t k = 1; k < in.size(); ++k) {
      const int n = static_cast<int>(k);
      if (&in.get_last_closed_paren() == &in[n])
         last_closed = n;
      if (!in[n].matched)
         continue;
      out.set_first(in[n].first.base(), k);
      out.set_second(in[n].second.base(), k);
   }
   if (last_closed > 0)
      out.set_second(in[last_closed].second.base(), static_cast<std::size_t>(last_closed), in[last_closed].matched);
}

// What the formatter asks of its traits, for UTF-8 and UTF-16 format
// strings: digits, and case changes of ASCII letters (a unit of a longer
// character is never changed).
template <class charT>
struct unit_format_traits {
   typedef charT char_type;
   static int value(charT c, int radix)
   {
      int v = -1;
      if (c >= '0' && c <= '9')
         v = c - '0';
      else if (c >= 'a' && c <= 'z')
         v = c - 'a' + 10;
      else if (c >= 'A' && c <= 'Z')
         v = c - 'A' + 10;
      return v < radix ? v : -1;
   }
   int toi(const charT*& p1, const charT* p2, int radix) const { return global_toi(p1, p2, radix, *this); }
   static charT tolower(charT c) { return (c >= 'A' && c <= 'Z') ? static_cast<charT>(c - 'A' + 'a') : c; }
   static charT toupper(charT c) { return (c >= 'a' && c <= 'z') ? static_cast<charT>(c - 'a' + 'A') : c; }
};

} // namespace re_detail

inline u32regex make_u32regex(const char* p1, const char* p2,
                              regex_constants::syntax_option_type f = regex_constants::normal)
{
   return u32regex(re_detail::utf8_to_u32(p1, p2), f);
}
inline u32regex make_u32regex(const char* p, regex_constants::syntax_option_type f = regex_constants::normal)
{
   return make_u32regex(p, p + std::strlen(p), f);
}
inline u32regex make_u32regex(const std::string& s, regex_constants::syntax_option_type f = regex_constants::normal)
{
   return make_u32regex(s.data(), s.data() + s.size(), f);
}

// ------------------------------------------------------------ match, search

template <class It>
bool u8regex_match(It first, It last, match_results<It>& m, const u32regex& e,
                   regex_constants::match_flag_type flags = regex_constants::match_default)
{
   match_results<u8_iterator<It> > what;
   if (!regex_match(u8_iterator<It>(first, first, last), u8_iterator<It>(last, first, last), what, e, flags)) {
      m = match_results<It>();
      return false;
   }
   re_detail::u8_copy_results(what, m, e);
   return true;
}
template <class It>
bool u8regex_match(It first, It last, const u32regex& e,
                   regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_match(u8_iterator<It>(first, first, last), u8_iterator<It>(last, first, last), e, flags);
}
inline bool u8regex_match(const char* s, u8cmatch& m, const u32regex& e,
                          regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_match(s, s + std::strlen(s), m, e, flags);
}
inline bool u8regex_match(const std::string& s, u8smatch& m, const u32regex& e,
                          regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_match(s.begin(), s.end(), m, e, flags);
}
inline bool u8regex_match(const char* s, const u32regex& e,
                          regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_match(s, s + std::strlen(s), e, flags);
}
inline bool u8regex_match(const std::string& s, const u32regex& e,
                          regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_match(s.begin(), s.end(), e, flags);
}
// Results would point into a temporary.
bool u8regex_match(const std::string&&, u8smatch&, const u32regex&,
                   regex_constants::match_flag_type = regex_constants::match_default) = delete;

template <class It>
bool u8regex_search(It first, It last, match_results<It>& m, const u32regex& e,
                    regex_constants::match_flag_type flags = regex_constants::match_default)
{
   match_results<u8_iterator<It> > what;
   if (!regex_search(u8_iterator<It>(first, first, last), u8_iterator<It>(last, first, last), what, e, flags)) {
      m = match_results<It>();
      return false;
   }
   re_detail::u8_copy_results(what, m, e);
   return true;
}
template <class It>
bool u8regex_search(It first, It last, const u32regex& e,
                    regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return regex_search(u8_iterator<It>(first, first, last), u8_iterator<It>(last, first, last), e, flags);
}
inline bool u8regex_search(const char* s, u8cmatch& m, const u32regex& e,
                           regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_search(s, s + std::strlen(s), m, e, flags);
}
inline bool u8regex_search(const std::string& s, u8smatch& m, const u32regex& e,
                           regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_search(s.begin(), s.end(), m, e, flags);
}
inline bool u8regex_search(const char* s, const u32regex& e,
                           regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_search(s, s + std::strlen(s), e, flags);
}
inline bool u8regex_search(const std::string& s, const u32regex& e,
                           regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_search(s.begin(), s.end(), e, flags);
}
bool u8regex_search(const std::string&&, u8smatch&, const u32regex&,
                    regex_constants::match_flag_type = regex_constants::match_default) = delete;

// ------------------------------------------------------------ iterator

namespace re_detail {

// Every match over the text a decoding iterator reads, as results over
// its underlying positions.
template <class Decoder>
class decoding_regex_iterator {
   typedef decltype(std::declval<const Decoder&>().base()) It;
   typedef regex_iterator<Decoder, char32_t, unicode_regex_traits> inner_type;

public:
   typedef match_results<It>       value_type;
   typedef std::ptrdiff_t          difference_type;
   typedef const value_type*       pointer;
   typedef const value_type&       reference;
   typedef std::forward_iterator_tag iterator_category;

   decoding_regex_iterator() : m_re(nullptr) {}
   decoding_regex_iterator(It first, It last, const u32regex& re,
                    regex_constants::match_flag_type flags = regex_constants::match_default)
      : m_inner(Decoder(first, first, last), Decoder(last, first, last), re, flags), m_re(&re)
   {
      update();
   }

   bool operator==(const decoding_regex_iterator& that) const { return m_inner == that.m_inner; }
   bool operator!=(const decoding_regex_iterator& that) const { return m_inner != that.m_inner; }

   const value_type& operator*() const { return m_what; }
   const value_type* operator->() const { return &m_what; }

   decoding_regex_iterator& operator++()
   {
      ++m_inner;
      update();
      return *this;
   }
   decoding_regex_iterator operator++(int)
   {
      decoding_regex_iterator r(*this);
      ++*this;
      return r;
   }

private:
   void update()
   {
      if (m_inner != inner_type())
         u8_copy_results(*m_inner, m_what, *m_re);
      else
         m_what = value_type();
   }

   inner_type      m_inner; // the search over decoded text
   value_type      m_what;  // its current match in byte positions
   const u32regex* m_re;    // for the group names
};

} // namespace re_detail

template <class It>
using u8regex_iterator = re_detail::decoding_regex_iterator<u8_iterator<It> >;

typedef u8regex_iterator<const char*>                 u8cregex_iterator;
typedef u8regex_iterator<std::string::const_iterator> u8sregex_iterator;

// ------------------------------------------------------------ replace

namespace re_detail {

template <class Decoder, class OutputIterator, class It, class charT>
OutputIterator decoding_replace(OutputIterator out, It first, It last, const u32regex& e, const charT* fmt,
                                regex_constants::match_flag_type flags)
{
   decoding_regex_iterator<Decoder> i(first, last, e, flags);
   const decoding_regex_iterator<Decoder> j;
   const bool copy = (flags & regex_constants::format_no_copy) == 0;
   const format_functor_c_string<charT> f(fmt);
   const unit_format_traits<charT> traits;
   It last_m = first;
   for (; i != j; ++i) {
      if (copy)
         out = copy_forward_range(last_m, (*i)[0].first, out);
      out = f(*i, out, flags, traits);
      last_m = (*i)[0].second;
      if (flags & regex_constants::format_first_only)
         break;
   }
   if (copy)
      out = copy_forward_range(last_m, last, out);
   return out;
}

} // namespace re_detail

template <class OutputIterator, class It>
OutputIterator u8regex_replace(OutputIterator out, It first, It last, const u32regex& e, const char* fmt,
                               regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return re_detail::decoding_replace<u8_iterator<It> >(out, first, last, e, fmt, flags);
}

inline std::string u8regex_replace(const std::string& s, const u32regex& e, const char* fmt,
                                   regex_constants::match_flag_type flags = regex_constants::match_default)
{
   std::string result;
   u8regex_replace(string_out_iterator<std::string>(result), s.begin(), s.end(), e, fmt, flags);
   return result;
}
inline std::string u8regex_replace(const std::string& s, const u32regex& e, const std::string& fmt,
                                   regex_constants::match_flag_type flags = regex_constants::match_default)
{
   return u8regex_replace(s, e, fmt.c_str(), flags);
}

} // namespace morvik

#endif
