// Facts about the target the rest of the suite relies on: the width of
// wchar_t (16 bits on Windows, 32 on Linux) and the node alignment unit.
#include <morvik/regex/v4/regex_raw_buffer.hpp>

#include <gtest/gtest.h>

TEST(Platform, WideCharacterWidthOfTheTarget)
{
#if defined(_WIN32)
   EXPECT_EQ(sizeof(wchar_t), 2u);
   EXPECT_EQ(int(morvik::re_detail::padding_size), 4);
#else
   EXPECT_EQ(sizeof(wchar_t), 4u);
   EXPECT_EQ(int(morvik::re_detail::padding_size), int(sizeof(void*)));
#endif
}
