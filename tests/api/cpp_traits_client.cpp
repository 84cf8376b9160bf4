// A client of the shared libraries compiles expressions over the locale
// traits and sets the process-wide catalog name: everything that needs the
// library's single cache must be reachable from outside.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <string>

typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > locale_regex;

TEST(CppTraitsClient, CompilesOverTheLocaleTraits)
{
   locale_regex e("a(b)c|(d)");
   EXPECT_EQ(e.status(), 0);
   EXPECT_EQ(e.mark_count(), 3u);
   morvik::cpp_regex_traits<char> t;
   const char alpha[] = "alpha";
   EXPECT_NE(t.lookup_classname(alpha, alpha + 5), 0u);
   EXPECT_EQ(t.error_string(morvik::regex_constants::error_brack),
             "Unmatched [ or [^ in character class declaration.");
}

TEST(CppTraitsClient, CatalogNameIsOnePerProcess)
{
   const std::string before = morvik::cpp_regex_traits<char>::get_catalog_name();
   EXPECT_EQ(morvik::cpp_regex_traits<char>::catalog_name("morvik_client_test"), before);
   EXPECT_EQ(morvik::cpp_regex_traits<char>::get_catalog_name(), "morvik_client_test");
   EXPECT_EQ(morvik::cpp_regex_traits<char>::catalog_name(before), "morvik_client_test");
}
