// Names the narrow and wide instances of a typed test suite "narrow" and
// "wide" instead of 0 and 1.
#ifndef MORVIK_TEST_CHAR_TYPE_NAMES_HPP
#define MORVIK_TEST_CHAR_TYPE_NAMES_HPP

#include <string>
#include <type_traits>

struct char_type_names {
   template <class T>
   static std::string GetName(int)
   {
      return std::is_same<T, char>::value ? "narrow" : "wide";
   }
};

#endif
