// Eight threads constructing locale traits at once, over more locales than
// the cache keeps, while the catalog name is read and written: every
// object they get answers correctly, and objects made under one locale
// while another thread holds one are the same object.  Linked against the
// thread-aware static build; CI also runs this file under ThreadSanitizer
// (.ci/run), which is what makes a data race here fail.
#include <morvik/regex/v4/cpp_regex_traits.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <locale>
#include <memory>
#include <thread>
#include <vector>

namespace rc = morvik::regex_constants;
namespace rd = morvik::re_detail;

namespace {

typedef morvik::cpp_regex_traits<char>            traits;
typedef rd::cpp_regex_traits_implementation<char> implementation;

bool answers_correctly(const implementation& t)
{
   static const char w[] = "w";
   const implementation::char_class_type word = t.lookup_classname(w, w + 1);
   return t.syntax_type('(') == rc::syntax_open_mark && t.syntax_type('q') == rc::escape_type_class &&
          t.isctype('_', word) && !t.isctype('-', word) &&
          t.error_string(rc::error_paren) == rd::get_default_error_string(rc::error_paren);
}

} // namespace

TEST(CppTraitsThreads, ConcurrentConstructionIsSafeAndShares)
{
   // Nine locales: more than the cache keeps, so threads evict and rebuild
   // each other's entries.
   std::vector<std::locale> locales;
   for (int i = 0; i < 9; ++i)
      locales.push_back(std::locale(std::locale::classic(), new std::ctype<char>()));
   const std::shared_ptr<const implementation> pinned = rd::create_cpp_regex_traits(locales[0]);

   std::atomic<int> wrong(0);
   std::atomic<int> unshared(0);
   std::vector<std::thread> threads;
   for (int id = 0; id < 8; ++id) {
      threads.emplace_back([&, id] {
         std::shared_ptr<const implementation> held;
         for (int round = 0; round < 2000; ++round) {
            const std::locale& l = locales[static_cast<std::size_t>((id + round) % 9)];
            std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(l);
            if (!answers_correctly(*t))
               ++wrong;
            if (rd::create_cpp_regex_traits(locales[0]) != pinned)
               ++unshared;
            const traits global_traits;
            const char* p = " 12";
            if (global_traits.toi(p, p + 3, 10) != 12 || global_traits.syntax_type('|') != rc::syntax_or)
               ++wrong;
            if (round % 7 == id)
               held = t; // keep one alive for a while
            if (round % 50 == 0)
               traits::catalog_name(traits::get_catalog_name());
         }
      });
   }
   for (std::thread& t : threads)
      t.join();
   EXPECT_EQ(wrong.load(), 0);
   EXPECT_EQ(unshared.load(), 0) << "a held implementation must stay the cached one";
}
