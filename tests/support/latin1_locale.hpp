// Switches the C runtime to a Latin-1 locale for the life of the object and
// back to the previous locale afterwards.  Linux spells the locale
// en_US.ISO-8859-1 (CI generates it); the Windows runtime has its own names,
// and its code page 1252 agrees with Latin-1 on the letters used in tests.
// A locale that is missing, or that does not classify 0xE9 and 0xC9 as the
// lower- and upper-case e with acute accent, counts as unavailable.
#ifndef MORVIK_TEST_LATIN1_LOCALE_HPP
#define MORVIK_TEST_LATIN1_LOCALE_HPP

#include <cctype>
#include <clocale>
#include <string>

class scoped_latin1_locale {
public:
   scoped_latin1_locale()
   {
      const char* old = std::setlocale(LC_ALL, nullptr);
      m_previous = old ? old : "C";
      static const char* const names[] = {
         "en_US.ISO-8859-1", "en_US.iso88591", "en_US.ISO8859-1", "de_DE.ISO-8859-1", "fr_FR.ISO-8859-1",
         "en_GB.ISO-8859-1", "English_United States.1252", "English_United States.28591", ".1252",
      };
      for (const char* name : names) {
         if (std::setlocale(LC_ALL, name) && classifies_latin1()) {
            m_name = name;
            return;
         }
      }
      std::setlocale(LC_ALL, m_previous.c_str());
   }
   ~scoped_latin1_locale() { std::setlocale(LC_ALL, m_previous.c_str()); }

   scoped_latin1_locale(const scoped_latin1_locale&) = delete;
   scoped_latin1_locale& operator=(const scoped_latin1_locale&) = delete;

   bool available() const { return !m_name.empty(); }
   const std::string& name() const { return m_name; }

private:
   // The codes are read through volatiles: the compiler may otherwise fold
   // the calls as if the "C" locale were in force.
   static bool classifies_latin1()
   {
      volatile int lower = 0xE9;
      volatile int upper = 0xC9;
      return std::islower(lower) && std::isupper(upper) && std::tolower(upper) == lower;
   }

   std::string m_previous; // the locale to restore
   std::string m_name;     // the Latin-1 locale in force, empty if none
};

#define MORVIK_REQUIRE_LATIN1(loc)                                                                 \
   if (!(loc).available())                                                                        \
   GTEST_SKIP() << "no Latin-1 C locale on this machine (en_US.ISO-8859-1 or a code page 1252 locale)"

#endif
