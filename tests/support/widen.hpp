// Test text written as bytes, in any character type.  Each byte becomes the
// code unit of its unsigned value, so a byte above 0x7F is U+0080..U+00FF in
// wide text, never the negative wchar_t that converting a signed char would
// give on Linux; embedded NULs are kept.  widen(s) makes wide text,
// widen<charT>(s) text of charT.
#ifndef MORVIK_TEST_WIDEN_HPP
#define MORVIK_TEST_WIDEN_HPP

#include <string>

namespace morvik_test {

template <class charT = wchar_t>
std::basic_string<charT> widen(const std::string& s)
{
   std::basic_string<charT> r;
   r.reserve(s.size());
   for (const unsigned char c : s)
      r.push_back(static_cast<charT>(c));
   return r;
}

} // namespace morvik_test

#endif
