// RegEx::GrepFiles and RegEx::FindFiles on small trees made in a scratch
// folder: counts, order and early stops, the accessors inside the
// callbacks and after the search, page boundaries, recursion (with a loop
// of links), paths at the edge of the path buffers, and searches that end
// in an exception.  Run under AddressSanitizer, the copies and the
// released results also show that no file position outlives its view.
#include <morvik/cregex.hpp>
#include <morvik/regex/v4/fileiter.hpp>

#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#  include <sys/stat.h>
#  include <unistd.h>
#endif

using morvik::RegEx;
using morvik_test::temp_tree;

namespace {

const std::size_t npos = RegEx::npos;
const char* const released = "Attempt to access an uninitialzed morvik::match_results<> class.";

// The callbacks are plain function pointers; each test says what they do.
std::function<bool(const char*, const RegEx&)> on_grep;
std::function<bool(const char*)>               on_find;

bool grep_callback(const char* file, const RegEx& r)
{
   return on_grep(file, r);
}

bool find_callback(const char* file)
{
   return on_find(file);
}

struct hit {
   std::string file;
   std::size_t position;
   std::size_t length;
   std::string what;
};

bool operator==(const hit& a, const hit& b)
{
   return a.file == b.file && a.position == b.position && a.length == b.length && a.what == b.what;
}

std::ostream& operator<<(std::ostream& os, const hit& h)
{
   return os << "{" << h.file << " @" << static_cast<long long>(h.position) << "+"
             << static_cast<long long>(h.length) << " \"" << h.what << "\"}";
}

// Every accessor of group 0 raises the logic error of released results.
void expect_released(const RegEx& r, const char* why)
{
   const std::vector<std::function<void()>> reads = {
      [&] { (void)r.Position(0); }, [&] { (void)r.Length(0); }, [&] { (void)r.Matched(0); },
      [&] { (void)r.What(0); },     [&] { (void)r.What(3); },
   };
   for (std::size_t k = 0; k < reads.size(); ++k) {
      try {
         reads[k]();
         ADD_FAILURE() << why << ": accessor " << k << " did not raise";
      } catch (const std::logic_error& e) {
         EXPECT_STREQ(e.what(), released) << why;
      }
   }
}

// The files a wildcard lists, in listing order.
std::vector<std::string> listed(const char* wild)
{
   std::vector<std::string> names;
   for (morvik::re_detail::file_iterator i(wild), end; i != end; ++i)
      names.push_back(*i);
   return names;
}

class FileSearch : public ::testing::Test {
protected:
   void SetUp() override
   {
      hits.clear();
      files.clear();
      on_grep = [this](const char* file, const RegEx& r) {
         hits.push_back(hit{file, r.Position(0), r.Length(0), r.What(0)});
         return true;
      };
      on_find = [this](const char* file) {
         files.push_back(file);
         return true;
      };
   }
   void TearDown() override
   {
      on_grep = nullptr;
      on_find = nullptr;
   }

   temp_tree                tree;
   std::vector<hit>         hits;  // what the default GrepFiles callback saw
   std::vector<std::string> files; // what the default FindFiles callback saw
};

TEST_F(FileSearch, FindFilesReportsMatchingFilesInListOrder)
{
   temp_tree::write("a.txt", "one match here");
   temp_tree::write("b.txt", "nothing");
   temp_tree::write("c.txt", "another match");
   temp_tree::write("d.dat", "match but not listed");
   std::vector<std::string> expected;
   for (const std::string& f : listed("*.txt"))
      if (f != "./b.txt")
         expected.push_back(f);

   RegEx r("match");
   EXPECT_EQ(r.FindFiles(&find_callback, "*.txt"), 2u);
   EXPECT_EQ(files, expected);
   expect_released(r, "after FindFiles");

   files.clear();
   on_find = [this](const char* file) {
      files.push_back(file);
      return false;
   };
   EXPECT_EQ(r.FindFiles(&find_callback, std::string("*.txt")), 1u);
   EXPECT_EQ(files, std::vector<std::string>(1, expected[0]));
}

TEST_F(FileSearch, FindFilesCallbackReadsTheFirstMatchFromTheFile)
{
   temp_tree::write("f.txt", "xx key=val; key=two");
   RegEx r("(\\w+)=(\\w+)(!)?");
   const RegEx* self = &r;
   std::vector<std::string> seen;
   on_find = [&](const char*) {
      seen.push_back(std::to_string(self->Position(0)) + " " + std::to_string(self->Length(0)) + " " +
                     self->What(0) + " " + self->What(2) + " " + std::to_string(self->Position(2)) + " " +
                     (self->Matched(3) ? "3" : "-") + " " + (self->Position(3) == npos ? "npos" : "pos") + " " +
                     (self->Position(9) == npos ? "npos" : "pos") + " [" + self->What(-1) + "]");
      return true;
   };
   EXPECT_EQ(r.FindFiles(&find_callback, "f.txt"), 1u);
   EXPECT_EQ(seen, std::vector<std::string>(1, "3 7 key=val val 7 - npos npos [xx ]"));
}

TEST_F(FileSearch, GrepFilesReportsEveryMatchWithItsOffset)
{
   temp_tree::write("g.txt", "ab\nab ab");
   RegEx r("a(b)");
   EXPECT_EQ(r.GrepFiles(&grep_callback, "g.txt"), 3u);
   const std::vector<hit> expected = {{"./g.txt", 0, 2, "ab"}, {"./g.txt", 3, 2, "ab"}, {"./g.txt", 6, 2, "ab"}};
   EXPECT_EQ(hits, expected);
   // The last file had a match: the object keeps it as copies.
   EXPECT_EQ(r.Position(1), 7u);
   EXPECT_EQ(r.What(1), "b");
   EXPECT_FALSE(r.Matched(2));

   temp_tree::write("none.txt", "zzz");
   EXPECT_EQ(r.GrepFiles(&grep_callback, std::string("none.txt")), 0u);
   expect_released(r, "after GrepFiles whose last file had no match");

   // Nothing listed: the object is left as it was, the callback never runs.
   ASSERT_TRUE(r.Search("xab"));
   hits.clear();
   EXPECT_EQ(r.GrepFiles(&grep_callback, "missing/*.txt"), 0u);
   EXPECT_EQ(r.FindFiles(&find_callback, "*.none"), 0u);
   EXPECT_TRUE(hits.empty());
   EXPECT_TRUE(files.empty());
   EXPECT_EQ(r.Position(0), 1u);
}

TEST_F(FileSearch, AnEarlyStopOpensNoFurtherFile)
{
   // With recursion the sub-directory's file comes first; the callback
   // removes the second file, which would raise if it were opened.
   temp_tree::mkdir("s");
   temp_tree::write("s/a.txt", "hit hit");
   temp_tree::write("b.txt", "hit");
   RegEx r("hit");
   on_grep = [](const char*, const RegEx&) {
      std::remove("b.txt");
      return false;
   };
   EXPECT_EQ(r.GrepFiles(&grep_callback, "*.txt", true), 1u);
   EXPECT_EQ(r.What(0), "hit");

   temp_tree::write("b.txt", "hit");
   on_find = [](const char*) {
      std::remove("b.txt");
      return false;
   };
   EXPECT_EQ(r.FindFiles(&find_callback, "*.txt", true), 1u);

   // Going on instead reaches the vanished file.
   temp_tree::write("b.txt", "hit");
   on_grep = [](const char*, const RegEx&) {
      std::remove("b.txt");
      return true;
   };
   try {
      r.GrepFiles(&grep_callback, "*.txt", true);
      ADD_FAILURE() << "the vanished file was not reported";
   } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Unable to open file.");
   }
   expect_released(r, "after a file could not be opened");
}

TEST_F(FileSearch, RecursionVisitsSubDirectoriesFirst)
{
   temp_tree::mkdir("s/t");
   temp_tree::write("x.c", "m");
   temp_tree::write("s/y.c", "m");
   temp_tree::write("s/t/z.c", "m");
   temp_tree::write("s/t/w.h", "m");
   const std::vector<std::string> deep = {"./s/t/z.c", "./s/y.c", "./x.c"};

   RegEx r("m");
   EXPECT_EQ(r.FindFiles(&find_callback, "*.c", true), 3u);
   EXPECT_EQ(files, deep);
   EXPECT_EQ(r.GrepFiles(&grep_callback, "*.c", true), 3u);
   ASSERT_EQ(hits.size(), 3u);
   for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(hits[k].file, deep[k]);

   files.clear();
   EXPECT_EQ(r.FindFiles(&find_callback, "*.c"), 1u);
   EXPECT_EQ(files, std::vector<std::string>(1, "./x.c"));

   // A wildcard with a directory keeps its form in every path.
   files.clear();
   EXPECT_EQ(r.FindFiles(&find_callback, "s/*.c", true), 2u);
   EXPECT_EQ(files, (std::vector<std::string>{"s/t/z.c", "s/y.c"}));
}

TEST_F(FileSearch, ALoopOfDirectoryLinksIsEnteredOnce)
{
   temp_tree::mkdir("s");
   temp_tree::write("x.c", "m");
   temp_tree::write("s/y.c", "m");
   std::error_code ec;
   std::filesystem::create_directory_symlink(".", "loop", ec);
   if (!ec)
      std::filesystem::create_directory_symlink("..", "s/up", ec);
   if (ec)
      GTEST_SKIP() << "directory links cannot be made here: " << ec.message();

   RegEx r("m");
   EXPECT_EQ(r.FindFiles(&find_callback, "*.c", true), 2u);
   EXPECT_EQ(files, (std::vector<std::string>{"./s/y.c", "./x.c"}));
   EXPECT_EQ(r.GrepFiles(&grep_callback, "*.c", true), 2u);
}

TEST_F(FileSearch, EmptyFilesAndFilesAtPageSizes)
{
   temp_tree::write("empty.txt", "");
   RegEx nonempty("a");
   EXPECT_EQ(nonempty.GrepFiles(&grep_callback, "empty.txt"), 0u);
   EXPECT_EQ(nonempty.FindFiles(&find_callback, "empty.txt"), 0u);
   RegEx anything("x*");
   EXPECT_EQ(anything.GrepFiles(&grep_callback, "empty.txt"), 1u);
   EXPECT_EQ(hits, std::vector<hit>(1, hit{"./empty.txt", 0, 0, ""}));
   EXPECT_EQ(anything.FindFiles(&find_callback, "empty.txt"), 1u);

   for (std::size_t size : {std::size_t(4095), std::size_t(4096), std::size_t(4097), std::size_t(8192)}) {
      std::string text(size, 'a');
      text[size - 1] = 'Z';
      temp_tree::write("p.txt", text);
      hits.clear();
      RegEx last("Z\\z");
      EXPECT_EQ(last.GrepFiles(&grep_callback, "p.txt"), 1u) << size;
      EXPECT_EQ(hits, std::vector<hit>(1, hit{"./p.txt", size - 1, 1, "Z"})) << size;
      RegEx each(".");
      on_grep = [](const char*, const RegEx&) { return true; };
      EXPECT_EQ(each.GrepFiles(&grep_callback, "p.txt"), size) << "every byte is read: " << size;
      SetUp();
   }
}

TEST_F(FileSearch, AMatchAcrossAPageBoundary)
{
   std::string text = morvik_test::pattern_bytes(3 * 4096);
   for (char& c : text)
      if (c == '<' || c == '>' || c == '\n')
         c = '.';
   text.replace(4093, 8, "<needle>");
   text.replace(8190, 5, "<pin>");
   temp_tree::write("big.bin", text);

   RegEx r("<(\\w+)>");
   EXPECT_EQ(r.GrepFiles(&grep_callback, "big.bin"), 2u);
   const std::vector<hit> expected = {{"./big.bin", 4093, 8, "<needle>"}, {"./big.bin", 8190, 5, "<pin>"}};
   EXPECT_EQ(hits, expected);

   const RegEx* self = &r;
   std::string inside;
   on_find = [&](const char*) {
      inside = self->What(1) + "@" + std::to_string(self->Position(1));
      return true;
   };
   EXPECT_EQ(r.FindFiles(&find_callback, "big.bin"), 1u);
   EXPECT_EQ(inside, "needle@4094");
}

TEST_F(FileSearch, CopiesTakenInCallbacksOutliveTheFile)
{
   temp_tree::write("a.txt", "-- alpha beta");
   temp_tree::write("b.txt", "gamma");
   static std::vector<RegEx> kept;
   kept.clear();
   RegEx r("(\\w)(\\w+)");
   const RegEx* self = &r;
   on_find = [&](const char*) {
      kept.push_back(*self); // live file results
      RegEx assigned;
      assigned = *self;
      kept.push_back(assigned);
      return true;
   };
   EXPECT_EQ(r.FindFiles(&find_callback, "a.txt"), 1u);
   on_grep = [](const char*, const RegEx& now) {
      kept.push_back(now);
      return true;
   };
   EXPECT_EQ(r.GrepFiles(&grep_callback, "b.txt"), 1u);
   // Both files are closed now.
   ASSERT_EQ(kept.size(), 3u);
   for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(kept[k].What(0), "alpha");
      EXPECT_EQ(kept[k].Position(0), 3u);
      EXPECT_EQ(kept[k].What(2), "lpha");
      EXPECT_EQ(kept[k].Position(2), 4u);
      EXPECT_FALSE(kept[k].Matched(3));
      EXPECT_EQ(kept[k].Position(3), npos);
   }
   EXPECT_EQ(kept[2].What(1), "g");
   EXPECT_EQ(kept[2].Length(2), 4u);

   // A copy of released results is released too; its own search works.
   RegEx after_find(r);
   ASSERT_EQ(r.FindFiles(&find_callback, "a.txt"), 1u);
   RegEx released_copy(r);
   expect_released(released_copy, "copy of released results");
   EXPECT_TRUE(released_copy.Search("xy"));
   EXPECT_EQ(released_copy.What(0), "xy");
   kept.clear();
}

TEST_F(FileSearch, AnExceptionLeavesReleasedResults)
{
   temp_tree::mkdir("s");
   temp_tree::write("s/a.txt", "xxy");
   temp_tree::write("b.txt", std::string(40, 'x'));
   // Nested repeats without a final y: the state limit is hit.
   // An empty iteration keeps this one away from the lazy DFA, so the
   // backtracker runs into its limit.
   RegEx r("(x*x*)*y");
   EXPECT_THROW(r.GrepFiles(&grep_callback, "*.txt", true), std::runtime_error);
   ASSERT_EQ(hits.size(), 1u) << "the first file's match was reported";
   EXPECT_EQ(hits[0].file, "./s/a.txt");
   expect_released(r, "after the matcher gave up in GrepFiles");
   const RegEx copy(r);
   expect_released(copy, "copy after the exception");

   EXPECT_THROW(r.FindFiles(&find_callback, "*.txt", true), std::runtime_error);
   expect_released(r, "after the matcher gave up in FindFiles");

   // So does an exception from the callback itself.
   on_grep = [](const char*, const RegEx&) -> bool { throw std::domain_error("stop"); };
   RegEx s("y");
   EXPECT_THROW(s.GrepFiles(&grep_callback, "*.txt", true), std::domain_error);
   expect_released(s, "after the callback threw");
}

TEST_F(FileSearch, MissingExpressionIsReportedWhenAFileIsSearched)
{
   temp_tree::write("a.txt", "a");
   RegEx never;
   RegEx failed("a(");
   for (RegEx* r : {&never, &failed}) {
      EXPECT_EQ(r->GrepFiles(&grep_callback, "*.none"), 0u) << "nothing to search, nothing refused";
      try {
         r->GrepFiles(&grep_callback, "a.txt");
         ADD_FAILURE() << "GrepFiles accepted an invalid expression";
      } catch (const std::invalid_argument& e) {
         EXPECT_STREQ(e.what(), "Invalid regular expression object");
      }
      EXPECT_THROW(r->FindFiles(&find_callback, "a.txt"), std::invalid_argument);
   }
   EXPECT_TRUE(hits.empty());
   EXPECT_TRUE(files.empty());
}

TEST_F(FileSearch, AnUnreadableFileEndsTheSearch)
{
#if defined(_WIN32)
   GTEST_SKIP() << "permissions do not block reading here";
#else
   if (geteuid() == 0)
      GTEST_SKIP() << "running as root: permissions do not block reading";
   temp_tree::write("locked.txt", "a");
   ASSERT_EQ(chmod("locked.txt", 0), 0);
   RegEx r("a");
   try {
      r.FindFiles(&find_callback, "locked.txt");
      ADD_FAILURE() << "an unreadable file was searched";
   } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Unable to open file.");
   }
   expect_released(r, "after an unreadable file");
#endif
}

TEST_F(FileSearch, PathsAtTheEdgeOfThePathBuffer)
{
   RegEx r("a");
   // A wildcard of 260 or more characters does not fit with its terminator.
   for (std::size_t length : {std::size_t(260), std::size_t(300)}) {
      const std::string wild(length, 'w');
      for (bool recurse : {false, true}) {
         try {
            r.GrepFiles(&grep_callback, wild.c_str(), recurse);
            ADD_FAILURE() << length << " characters accepted";
         } catch (const std::overflow_error& e) {
            EXPECT_STREQ(e.what(), "String buffer too small");
         }
         EXPECT_THROW(r.FindFiles(&find_callback, wild.c_str(), recurse), std::overflow_error) << length;
      }
   }
   EXPECT_TRUE(hits.empty());
   EXPECT_TRUE(files.empty());

#if defined(_WIN32)
   GTEST_SKIP() << "files under paths this long cannot be opened here";
#else
   // d: a folder whose path is 257 characters, so "d/*" (259) just fits,
   // as does its file "d/a"; its sub-folder "d/s" does too, but "d/s/*"
   // does not: it is skipped, not overrun.
   const std::string d = std::string(200, 'd') + "/" + std::string(56, 'e');
   ASSERT_EQ(d.size(), 257u);
   temp_tree::mkdir(d + "/s");
   temp_tree::write(d + "/a", "a");
   temp_tree::write(d + "/s/b", "a");
   EXPECT_EQ(r.FindFiles(&find_callback, (d + "/*").c_str()), 1u);
   EXPECT_EQ(r.FindFiles(&find_callback, (d + "/*").c_str(), true), 1u);
   EXPECT_EQ(files, std::vector<std::string>(2, d + "/a"));

   // A wildcard of 259 characters with an empty name part: it fits, but
   // the directory wildcard made from it ("e/*", 260) does not.
   const std::string e = std::string(200, 'f') + "/" + std::string(57, 'g');
   ASSERT_EQ(e.size(), 258u);
   temp_tree::mkdir(e);
   EXPECT_EQ(r.FindFiles(&find_callback, (e + "/").c_str()), 0u) << "an empty name part lists nothing";
   EXPECT_THROW(r.FindFiles(&find_callback, (e + "/").c_str(), true), std::overflow_error);
#endif
}

} // namespace
