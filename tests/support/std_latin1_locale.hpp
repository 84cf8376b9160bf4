// A named std::locale for ISO-8859-1 text (Linux: en_US.ISO-8859-1, which
// CI generates).  The mingw runtime builds no named std::locale at all, so
// there the answer is always "unavailable".  A locale whose ctype facet
// does not classify 0xE9 and 0xC9 as lower- and upper-case e with acute
// accent does not count.
#ifndef MORVIK_TEST_STD_LATIN1_LOCALE_HPP
#define MORVIK_TEST_STD_LATIN1_LOCALE_HPP

#include <locale>
#include <stdexcept>
#include <string>

// Sets `out` and returns true when one of the usual names gives a Latin-1
// locale.
inline bool make_std_latin1_locale(std::locale& out)
{
   static const char* const names[] = {"en_US.ISO-8859-1", "en_US.iso88591", "en_US.ISO8859-1",
                                       "de_DE.ISO-8859-1", "fr_FR.ISO-8859-1", "en_GB.ISO-8859-1"};
   for (const char* name : names) {
      try {
         std::locale l(name);
         const std::ctype<char>& ct = std::use_facet<std::ctype<char> >(l);
         if (ct.is(std::ctype_base::lower, '\xE9') && ct.is(std::ctype_base::upper, '\xC9') &&
             ct.tolower('\xC9') == '\xE9') {
            out = l;
            return true;
         }
      } catch (const std::runtime_error&) {
      }
   }
   return false;
}

#define MORVIK_REQUIRE_STD_LATIN1(loc)                                                             \
   if (!make_std_latin1_locale(loc))                                                              \
   GTEST_SKIP() << "no named Latin-1 std::locale here (en_US.ISO-8859-1 on Linux; the mingw runtime has none)"

#endif
