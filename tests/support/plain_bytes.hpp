// A bidirectional iterator over bytes that no byte scan knows: searches
// over it take the decoding path, which the byte-level UTF-8 searches are
// compared against (tests/unit/u8_prefilter.cpp, fuzz/utf8_search.cpp).
#ifndef MORVIK_TEST_PLAIN_BYTES_HPP
#define MORVIK_TEST_PLAIN_BYTES_HPP

#include <cstddef>
#include <iterator>

namespace morvik_test {

class plain_bytes {
public:
   typedef std::bidirectional_iterator_tag iterator_category;
   typedef char                            value_type;
   typedef std::ptrdiff_t                  difference_type;
   typedef const char*                     pointer;
   typedef const char&                     reference;

   plain_bytes() : m_p(nullptr) {}
   explicit plain_bytes(const char* p) : m_p(p) {}
   reference operator*() const { return *m_p; }
   plain_bytes& operator++()
   {
      ++m_p;
      return *this;
   }
   plain_bytes operator++(int)
   {
      plain_bytes r(*this);
      ++m_p;
      return r;
   }
   plain_bytes& operator--()
   {
      --m_p;
      return *this;
   }
   plain_bytes operator--(int)
   {
      plain_bytes r(*this);
      --m_p;
      return r;
   }
   friend bool operator==(const plain_bytes& a, const plain_bytes& b) { return a.m_p == b.m_p; }
   friend bool operator!=(const plain_bytes& a, const plain_bytes& b) { return a.m_p != b.m_p; }
   const char* get() const { return m_p; }

private:
   const char* m_p;
};

} // namespace morvik_test

#endif
