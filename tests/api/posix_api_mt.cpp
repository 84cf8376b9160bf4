// One compiled record searched and asked for messages from several threads
// at once: the C functions keep no shared state of their own, so every
// thread must see the same answers as a single one.
#include <gtest/gtest.h>

#include "system_regex_names.hpp"

#include <morvik/cregex.hpp>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace morvik {
namespace {

TEST(CApiThreads, OneRecordServesManyThreads)
{
   regex_tA a = {};
   regex_tW w = {};
   ASSERT_EQ(regcompA(&a, "a(b|c)d", REG_EXTENDED), 0);
   ASSERT_EQ(regcompW(&w, L"x(y)z|q", REG_EXTENDED), 0);

   std::atomic<int> wrong(0);
   std::vector<std::thread> threads;
   for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
         for (int i = 0; i < 2000; ++i) {
            regmatch_t m[2];
            if (regexecA(&a, "zzacdzz", 2, m, 0) != 0 || m[0].rm_so != 2 || m[1].rm_eo != 4)
               ++wrong;
            if (regexecW(&w, L"--xyz", 2, m, 0) != 0 || m[0].rm_so != 2 || m[1].rm_so != 3)
               ++wrong;
            char text[64];
            if (regerrorA(REG_NOMATCH, &a, text, sizeof(text)) != 9 || std::strcmp(text, "No match") != 0)
               ++wrong;
         }
      });
   }
   for (std::thread& t : threads)
      t.join();
   EXPECT_EQ(wrong.load(), 0);
   regfreeA(&a);
   regfreeW(&w);
}

} // namespace
} // namespace morvik
