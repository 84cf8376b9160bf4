/*
 * u16_iterator: reads a range of UTF-16 code units (char16_t, or wchar_t
 * where it is 16 bits, as on Windows) as code points, in both directions,
 * for u32regex to run over; base() is the unit position.
 *
 * A surrogate pair is one character; a surrogate that is not half of a
 * pair is one unit of its own, read as itself (U+D800..U+DFFF, gc=Cs), so
 * that only `.`, negated classes and \p{Cs} match it.  As with UTF-8 the
 * iterator knows its range and never looks outside it; dereferencing at
 * end reads 0.
 */
#ifndef MORVIK_REGEX_V4_UTF16_ITERATOR_HPP
#define MORVIK_REGEX_V4_UTF16_ITERATOR_HPP

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace morvik {

template <class BaseIterator>
class u16_iterator {
public:
   typedef std::bidirectional_iterator_tag iterator_category;
   typedef char32_t                        value_type;
   typedef std::ptrdiff_t                  difference_type;
   typedef const char32_t*                 pointer;
   typedef char32_t                        reference;

   u16_iterator() : m_pos(), m_begin(), m_end() {}
   // At `pos` in the range [begin, end).
   u16_iterator(BaseIterator pos, BaseIterator begin, BaseIterator end) : m_pos(pos), m_begin(begin), m_end(end) {}

   BaseIterator base() const { return m_pos; }

   // Units from here to `last`; the matcher sizes its work limit by it.
   std::ptrdiff_t units_to(const u16_iterator& last) const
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
      const std::uint32_t u = unit(m_pos);
      if (is_lead(u)) {
         BaseIterator next = m_pos;
         if (++next != m_end) {
            const std::uint32_t v = unit(next);
            if (is_trail(v))
               return static_cast<char32_t>(0x10000u + ((u - 0xD800u) << 10) + (v - 0xDC00u));
         }
      }
      return static_cast<char32_t>(u);
   }

   u16_iterator& operator++()
   {
      const std::uint32_t u = unit(m_pos);
      ++m_pos;
      if (is_lead(u) && m_pos != m_end && is_trail(unit(m_pos)))
         ++m_pos;
      return *this;
   }
   u16_iterator operator++(int)
   {
      u16_iterator r(*this);
      ++*this;
      return r;
   }

   // A trail unit with a lead before it ends a pair.
   u16_iterator& operator--()
   {
      const bool at_begin = m_pos == m_begin;
      --m_pos;
      if (!at_begin && m_pos != m_begin && is_trail(unit(m_pos))) {
         BaseIterator prev = m_pos;
         --prev;
         if (is_lead(unit(prev)))
            m_pos = prev;
      }
      return *this;
   }
   u16_iterator operator--(int)
   {
      u16_iterator r(*this);
      --*this;
      return r;
   }

   friend bool operator==(const u16_iterator& a, const u16_iterator& b) { return a.m_pos == b.m_pos; }
   friend bool operator!=(const u16_iterator& a, const u16_iterator& b) { return a.m_pos != b.m_pos; }

private:
   // The unit as an unsigned 16-bit value (a wider wchar_t is cut to its
   // low 16 bits: this iterator reads UTF-16 only).
   static std::uint32_t unit(const BaseIterator& p) { return static_cast<std::uint32_t>(*p) & 0xFFFFu; }
   static bool is_lead(std::uint32_t u) { return u >= 0xD800u && u <= 0xDBFFu; }
   static bool is_trail(std::uint32_t u) { return u >= 0xDC00u && u <= 0xDFFFu; }

   BaseIterator m_pos;   // first unit of the current character
   BaseIterator m_begin; // the range, never read outside
   BaseIterator m_end;
};

} // namespace morvik

#endif
