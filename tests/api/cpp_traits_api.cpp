// The exported part of the locale traits, as a client of the shared
// libraries sees it: the char layer builds its syntax map from a locale.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <locale>

namespace rc = morvik::regex_constants;
namespace rd = morvik::re_detail;

TEST(CppTraitsApi, TheCharLayerLinksAndBuildsItsSyntaxMap)
{
   const rd::cpp_regex_traits_base<char> key(std::locale::classic());
   const rd::cpp_regex_traits_char_layer<char> layer(key);
   EXPECT_EQ(layer.syntax_type('('), rc::syntax_open_mark);
   EXPECT_EQ(layer.syntax_type('q'), rc::escape_type_class);
   EXPECT_EQ(layer.syntax_type('Q'), rc::escape_type_Q);
   EXPECT_EQ(layer.escape_syntax_type('D'), rc::escape_type_not_class);
   EXPECT_EQ(layer.escape_syntax_type('$'), rc::syntax_dollar);
   EXPECT_TRUE(layer == key) << "the layer is its own cache key";
}
