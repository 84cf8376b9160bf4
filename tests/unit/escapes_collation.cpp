// Ranges in bracket expressions under the collate option, in the "C"
// locale: the collation order there is the code order, so a collated
// range holds what an uncollated one holds.  Both traits classes.  (The
// Latin-1 locale has a test program of its own: the C-runtime traits fix
// their sort-key syntax on first use.)
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace rc = morvik::regex_constants;

namespace {

typedef morvik::basic_regex<char, morvik::c_regex_traits<char> >                                 c_regex;
typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > cpp_regex;

// The codes 1..255 that the one-set pattern matches, as a string.
template <class Regex>
std::string members(const char* pattern, rc::syntax_option_type flags)
{
   const Regex e(pattern, flags);
   std::string in;
   for (int i = 1; i < 256; ++i) {
      const char c = static_cast<char>(i);
      if (morvik::regex_match(&c, &c + 1, e))
         in += c;
   }
   return in;
}

template <class Regex>
class CLocaleCollation : public ::testing::Test {
protected:
   CLocaleCollation() { std::setlocale(LC_ALL, "C"); }
};

typedef ::testing::Types<c_regex, cpp_regex> regex_types;

class regex_type_names {
public:
   template <class T>
   static std::string GetName(int)
   {
      return std::is_same<T, c_regex>::value ? "c_traits" : "cpp_traits";
   }
};

TYPED_TEST_SUITE(CLocaleCollation, regex_types, regex_type_names);

} // namespace

TYPED_TEST(CLocaleCollation, RangesFollowTheCodeOrder)
{
   for (rc::syntax_option_type f : {rc::perl | rc::collate, static_cast<rc::syntax_option_type>(rc::perl)}) {
      EXPECT_EQ(members<TypeParam>("[a-c]", f), "abc") << f;
      EXPECT_EQ(members<TypeParam>("[X-b]", f), "XYZ[\\]^_`ab") << f;
      EXPECT_EQ(members<TypeParam>("[^\\x01-y]", f), std::string("z{|}~\x7f") + members<TypeParam>("[\\x80-\\xFF]", f))
         << f;
   }
   EXPECT_EQ(members<TypeParam>("[a-c]", rc::perl | rc::collate | rc::icase), "ABCabc");
   EXPECT_THROW(TypeParam("[c-a]", rc::perl | rc::collate), morvik::regex_error);
}

// The POSIX-syntax composites collate by default.
TYPED_TEST(CLocaleCollation, CompositesCollate)
{
   EXPECT_EQ(members<TypeParam>("[a-c]", rc::extended), "abc");
   EXPECT_EQ(members<TypeParam>("[a-c]", rc::basic), "abc");
   EXPECT_EQ(members<TypeParam>("[[.a.]-[.c.]]", rc::awk), "abc");
}
