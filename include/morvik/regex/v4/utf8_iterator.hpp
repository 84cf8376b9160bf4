/*
 * u8_iterator: reads a range of UTF-8 bytes as code points, in both
 * directions, for u32regex to run over; base() is the byte position.
 *
 * Invalid UTF-8 never stops a search and is never read past: every byte
 * that does not begin a well-formed sequence (RFC 3629: no overlong forms,
 * no surrogates, nothing above U+10FFFF, no truncated sequence) is one unit
 * of its own, read as U+DC00 + the byte (U+DC80..U+DCFF, lone surrogates
 * that well-formed UTF-8 cannot yield).  Such a unit is matched by `.`, by
 * negated classes (\W, \S, \P{L}, [^a]) and by \p{Cs}, never by a letter or
 * class of real characters.  Decoding backwards finds the same units as
 * decoding forwards, so the matcher's look-behinds and backtracking agree
 * with its forward steps.
 *
 * The iterator knows the whole range [begin, end) and never looks outside
 * it; dereferencing at end reads 0.
 */
#ifndef MORVIK_REGEX_V4_UTF8_ITERATOR_HPP
#define MORVIK_REGEX_V4_UTF8_ITERATOR_HPP

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace morvik {
namespace re_detail {

// The unit an invalid byte stands for.
inline char32_t utf8_invalid_unit(unsigned char b)
{
   return static_cast<char32_t>(0xDC00u + b);
}

// Length of the well-formed sequence led by b0, and the range its second
// byte must fall in; 0 when b0 leads none.
inline unsigned utf8_sequence_length(unsigned char b0, unsigned char& lo, unsigned char& hi)
{
   lo = 0x80;
   hi = 0xBF;
   if (b0 < 0x80)
      return 1;
   if (b0 < 0xC2)
      return 0;
   if (b0 < 0xE0)
      return 2;
   if (b0 < 0xF0) {
      if (b0 == 0xE0)
         lo = 0xA0;
      else if (b0 == 0xED)
         hi = 0x9F;
      return 3;
   }
   if (b0 < 0xF5) {
      if (b0 == 0xF0)
         lo = 0x90;
      else if (b0 == 0xF4)
         hi = 0x8F;
      return 4;
   }
   return 0;
}

// Decodes the unit at p (p != end); `length` is its length in bytes.
template <class It>
char32_t utf8_decode(It p, It end, unsigned& length)
{
   const unsigned char b0 = static_cast<unsigned char>(*p);
   length = 1;
   if (b0 < 0x80)
      return b0;
   unsigned char lo, hi;
   const unsigned n = utf8_sequence_length(b0, lo, hi);
   if (n == 0)
      return utf8_invalid_unit(b0);
   std::uint32_t cp = b0 & (0x7Fu >> n);
   It q = p;
   for (unsigned i = 1; i < n; ++i) {
      if (++q == end)
         return utf8_invalid_unit(b0);
      const unsigned char b = static_cast<unsigned char>(*q);
      if (b < lo || b > hi)
         return utf8_invalid_unit(b0);
      lo = 0x80;
      hi = 0xBF;
      cp = (cp << 6) | (b & 0x3Fu);
   }
   length = n;
   return static_cast<char32_t>(cp);
}

} // namespace re_detail

template <class BaseIterator>
class u8_iterator {
public:
   typedef std::bidirectional_iterator_tag iterator_category;
   typedef char32_t                        value_type;
   typedef std::ptrdiff_t                  difference_type;
   typedef const char32_t*                 pointer;
   typedef char32_t                        reference;

   u8_iterator() : m_pos(), m_begin(), m_end() {}
   // At `pos` in the range [begin, end).
   u8_iterator(BaseIterator pos, BaseIterator begin, BaseIterator end) : m_pos(pos), m_begin(begin), m_end(end) {}

   BaseIterator base() const { return m_pos; }
   // The range it decodes in.
   BaseIterator range_begin() const { return m_begin; }
   BaseIterator range_end() const { return m_end; }

   // Bytes from here to `last` (no fewer than the characters); the matcher
   // sizes its work limit by it.
   std::ptrdiff_t units_to(const u8_iterator& last) const
   {
      if constexpr (std::is_base_of<std::random_access_iterator_tag,
                                    typename std::iterator_traits<BaseIterator>::iterator_category>::value)
         return static_cast<std::ptrdiff_t>(last.m_pos - m_pos);
      else
         return static_cast<std::ptrdiff_t>(std::distance(m_pos, last.m_pos));
   }

   char32_t operator*() const
   {
      if (m_pos == m_end)
         return U'\0';
      // Most text is ASCII: its bytes are read here, without the call.
      const unsigned char b = static_cast<unsigned char>(*m_pos);
      if (b < 0x80)
         return b;
      unsigned n;
      return re_detail::utf8_decode(m_pos, m_end, n);
   }

   // The ASCII step stays small enough to be inlined into every loop.
   u8_iterator& operator++()
   {
      if (static_cast<unsigned char>(*m_pos) < 0x80)
         ++m_pos;
      else
         step_over_sequence();
      return *this;
   }
   u8_iterator operator++(int)
   {
      u8_iterator r(*this);
      ++*this;
      return r;
   }

   // The unit that ends here: a well-formed sequence of two to four bytes
   // when one ends here, else the last byte alone.
   u8_iterator& operator--()
   {
      --m_pos;
      // Only a continuation byte can end a longer sequence.
      const unsigned char last = static_cast<unsigned char>(*m_pos);
      if (last < 0x80 || last > 0xBF)
         return *this;
      BaseIterator lead = m_pos;
      for (unsigned k = 2; k <= 4 && lead != m_begin; ++k) {
         --lead;
         const unsigned char b = static_cast<unsigned char>(*lead);
         if (b >= 0x80 && b <= 0xBF)
            continue; // another continuation byte
         unsigned n;
         re_detail::utf8_decode(lead, m_end, n);
         if (n == k)
            m_pos = lead;
         break;
      }
      return *this;
   }
   u8_iterator operator--(int)
   {
      u8_iterator r(*this);
      --*this;
      return r;
   }

   friend bool operator==(const u8_iterator& a, const u8_iterator& b) { return a.m_pos == b.m_pos; }
   friend bool operator!=(const u8_iterator& a, const u8_iterator& b) { return a.m_pos != b.m_pos; }

private:
   void step_over_sequence()
   {
      unsigned n;
      re_detail::utf8_decode(m_pos, m_end, n);
      std::advance(m_pos, static_cast<difference_type>(n));
   }

   BaseIterator m_pos;   // first byte of the current unit
   BaseIterator m_begin; // the range, never read outside
   BaseIterator m_end;
};

} // namespace morvik

#endif
