// The least a traits class must provide for an expression object to be
// created and copied; used by tests of the handle itself.
#ifndef MORVIK_TEST_MINIMAL_TRAITS_HPP
#define MORVIK_TEST_MINIMAL_TRAITS_HPP

#include <cstddef>
#include <string>

template <class charT>
struct minimal_traits {
   typedef charT                    char_type;
   typedef std::size_t              size_type;
   typedef std::basic_string<charT> string_type;
   struct locale_type {};

   static size_type length(const char_type* p)
   {
      size_type n = 0;
      while (p[n])
         ++n;
      return n;
   }
};

#endif
