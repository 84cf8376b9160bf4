// The paged file view: pages read on demand and recycled oldest first,
// the position type as a random-access iterator, and what happens when a
// file cannot be opened, measured or read.  Every test builds its files in
// a scratch folder; buffers are counted with the process-wide counter.
#include <morvik/regex/v4/fileiter.hpp>

#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

#if !defined(_WIN32)
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace rd = morvik::re_detail;
using morvik::re_detail::mapfile;
using morvik::re_detail::mapfile_iterator;
using morvik_test::pattern_byte;
using morvik_test::pattern_bytes;
using morvik_test::temp_tree;

namespace {

const long page = mapfile::buf_size;

template <class F>
void expect_runtime_error(F f, const char* what)
{
   try {
      f();
      ADD_FAILURE() << "expected std::runtime_error \"" << what << "\"";
   } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), what);
   }
}

// Overwrites the file in place with other bytes of the same length: a page
// still cached shows the old bytes, a page read again shows the new ones.
void overwrite_inverted(const std::string& name, std::size_t n)
{
   std::string s = pattern_bytes(n);
   for (char& c : s)
      c = static_cast<char>(~c);
   std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
   f.write(s.data(), static_cast<std::streamsize>(s.size()));
   ASSERT_TRUE(f.good());
}

char inverted(std::size_t i)
{
   return static_cast<char>(~pattern_byte(i));
}

class PagedFileView : public ::testing::Test {
protected:
   temp_tree tree;
};

} // namespace

TEST_F(PagedFileView, WalksFilesOfEveryShapeBothWays)
{
   const std::size_t sizes[] = {0, 1, 4095, 4096, 4097, 8192, 8193, 3 * 4096 + 5};
   for (std::size_t n : sizes) {
      SCOPED_TRACE("file of " + std::to_string(n) + " bytes");
      const std::string expected = pattern_bytes(n);
      temp_tree::write("f", expected);
      mapfile m("f");
      EXPECT_TRUE(m.valid());
      EXPECT_EQ(m.size(), static_cast<long>(n));
      EXPECT_EQ(m.begin() == m.end(), n == 0);
      EXPECT_EQ(m.end().position(), static_cast<long>(n));

      mapfile_iterator i = m.begin();
      for (std::size_t k = 0; k < n; ++k, ++i) {
         ASSERT_EQ(i.position(), static_cast<long>(k));
         ASSERT_EQ(*i, expected[k]) << "at " << k;
      }
      EXPECT_TRUE(i == m.end());

      mapfile_iterator j = m.end();
      for (std::size_t k = n; k-- > 0;) {
         --j;
         ASSERT_EQ(*j, expected[k]) << "at " << k;
      }
      EXPECT_TRUE(j == m.begin());
      EXPECT_EQ(std::string(m.begin(), m.end()), expected);
   }
}

TEST_F(PagedFileView, EndHoldsThePageItIsInsideOnly)
{
   struct {
      std::size_t size;
      long        buffers; // held by end() alone
   } const cases[] = {{0, 0}, {4096, 0}, {4097, 1}, {8192, 0}, {8193, 1}};
   for (const auto& c : cases) {
      SCOPED_TRACE("file of " + std::to_string(c.size) + " bytes");
      temp_tree::write("f", pattern_bytes(c.size));
      const long before = rd::mapfile_live_buffers();
      {
         mapfile m("f");
         const mapfile_iterator e = m.end();
         EXPECT_EQ(rd::mapfile_live_buffers() - before, c.buffers);
         if (c.size % page) { // the last page was read with the bytes that remain
            EXPECT_EQ(*(e - 1), pattern_byte(c.size - 1));
         }
      }
      EXPECT_EQ(rd::mapfile_live_buffers(), before) << "closing frees every buffer";
   }
}

TEST_F(PagedFileView, StepsAcrossTheLastByteOfAFullPage)
{
   temp_tree::write("f", pattern_bytes(4096));
   mapfile m("f");
   mapfile_iterator i = m.begin() + 4095;
   EXPECT_EQ(*i, pattern_byte(4095));
   mapfile_iterator old = i++;
   EXPECT_TRUE(i == m.end());
   EXPECT_EQ(old.position(), 4095);
   --i;
   EXPECT_EQ(*i, pattern_byte(4095));
}

// Buffers are counted rather than pages: a page that nobody references
// keeps its buffer until a page load takes it, so the buffer count shows
// which pages are still referenced.
TEST_F(PagedFileView, AFarPositionHoldsOnlyItsOwnPage)
{
   temp_tree::write("f", pattern_bytes(3 * 4096));
   mapfile m("f");
   const long before = rd::mapfile_live_buffers();
   {
      mapfile_iterator p = m.begin() + 5000;
      EXPECT_EQ(*p, pattern_byte(5000));
      EXPECT_EQ(rd::mapfile_live_buffers() - before, 2) << "page 0 (cached) and page 1";
      const mapfile_iterator q(&m, 9000); // page 2 takes page 0's buffer: page 0 held nothing
      EXPECT_EQ(rd::mapfile_live_buffers() - before, 2);
      EXPECT_EQ(*q, pattern_byte(9000));
   }
   const mapfile_iterator r(&m, 10); // page 0 again, in a released buffer
   EXPECT_EQ(rd::mapfile_live_buffers() - before, 2);
   EXPECT_EQ(*r, pattern_byte(10));
}

TEST_F(PagedFileView, ReusesTheBufferReleasedFirst)
{
   const std::size_t n = 5 * 4096;
   temp_tree::write("f", pattern_bytes(n));
   mapfile m("f");
   const long before = rd::mapfile_live_buffers();
   mapfile_iterator* a = new mapfile_iterator(&m, 0 * page + 1);
   mapfile_iterator* b = new mapfile_iterator(&m, 1 * page + 1);
   const mapfile_iterator c(&m, 2 * page + 1);
   EXPECT_EQ(rd::mapfile_live_buffers() - before, 3);
   delete a; // page 0 released first
   delete b;
   const mapfile_iterator d(&m, 3 * page + 1);
   EXPECT_EQ(rd::mapfile_live_buffers() - before, 3) << "page 3 must reuse a released buffer";
   EXPECT_EQ(*d, pattern_byte(3 * page + 1));

   overwrite_inverted("f", n);
   const mapfile_iterator e(&m, 1 * page + 1);
   EXPECT_EQ(*e, pattern_byte(1 * page + 1)) << "page 1 was still cached";
   EXPECT_EQ(rd::mapfile_live_buffers() - before, 3);
   const mapfile_iterator f(&m, 0 * page + 1);
   EXPECT_EQ(*f, inverted(0 * page + 1)) << "page 0 gave its buffer away and was read again";
   EXPECT_EQ(rd::mapfile_live_buffers() - before, 4);
}

TEST_F(PagedFileView, ScansKeepAFewBuffers)
{
   const std::size_t n = 64 * 4096 + 100;
   temp_tree::write("f", pattern_bytes(n));
   mapfile m("f");
   const long before = rd::mapfile_live_buffers();
   rd::mapfile_reset_peak_buffers();
   {
      const mapfile_iterator e = m.end(); // holds the last page
      std::size_t k = 0;
      for (mapfile_iterator i = m.begin(); i != e; ++i, ++k)
         ASSERT_EQ(*i, pattern_byte(k));
      for (mapfile_iterator i = e; i != m.begin();) {
         --i;
         ASSERT_EQ(*i, pattern_byte(--k));
      }
   }
   EXPECT_LE(rd::mapfile_peak_buffers() - before, 3);
}

TEST_F(PagedFileView, PositionsAreRandomAccessIterators)
{
   static_assert(std::is_same<std::iterator_traits<mapfile_iterator>::iterator_category,
                              std::random_access_iterator_tag>::value,
                 "the matcher needs random access");
   static_assert(std::is_same<std::iterator_traits<mapfile_iterator>::value_type, char>::value, "");

   const std::size_t n = 3 * 4096;
   temp_tree::write("f", pattern_bytes(n));
   mapfile m("f");
   const mapfile_iterator b = m.begin();
   const mapfile_iterator e = m.end();
   EXPECT_EQ(e - b, static_cast<long>(n));
   EXPECT_EQ(std::distance(b, e), static_cast<long>(n));
   EXPECT_EQ(*(b + 5000), pattern_byte(5000));
   EXPECT_EQ(*(5000 + b), pattern_byte(5000));
   EXPECT_EQ(*(e - 1), pattern_byte(n - 1));
   EXPECT_EQ(b[8191], pattern_byte(8191));
   EXPECT_EQ((b + 4096) - (b + 4095), 1);
   EXPECT_TRUE(b < b + 1 && b + 4096 > b + 4095 && b <= b && e >= b);
   EXPECT_FALSE(b + 1 < b);

   mapfile_iterator i = b;
   i += 8200;
   EXPECT_EQ(*i, pattern_byte(8200));
   i -= 8199;
   EXPECT_EQ(*i, pattern_byte(1));
   std::advance(i, 4095);
   EXPECT_EQ(i.position(), 4096);
   i.position(12287);
   EXPECT_EQ(*i, pattern_byte(12287));

   const std::string reversed{std::reverse_iterator<mapfile_iterator>(e), std::reverse_iterator<mapfile_iterator>(b)};
   std::string expected = pattern_bytes(n);
   std::reverse(expected.begin(), expected.end());
   EXPECT_EQ(reversed, expected);
}

TEST_F(PagedFileView, FindsTextThatSpansAPageBoundary)
{
   std::string text(3 * 4096, '.');
   const std::string needle = "NEEDLE";
   text.replace(4093, needle.size(), needle);  // pages 0 and 1
   text.replace(12286, needle.size(), needle); // runs to the last byte
   temp_tree::write("f", text);
   mapfile m("f");
   mapfile_iterator hit = std::search(m.begin(), m.end(), needle.begin(), needle.end());
   ASSERT_TRUE(hit != m.end());
   EXPECT_EQ(hit.position(), 4093);
   hit = std::search(hit + 1, m.end(), needle.begin(), needle.end());
   ASSERT_TRUE(hit != m.end());
   EXPECT_EQ(hit.position(), 12286);
   EXPECT_EQ(std::string(hit, m.end()), needle);
}

TEST_F(PagedFileView, EqualityNeedsTheSameView)
{
   temp_tree::write("f", "abc");
   mapfile m1("f");
   mapfile m2("f");
   EXPECT_TRUE(m1.begin() == m1.begin());
   EXPECT_FALSE(m1.begin() == m2.begin());
   EXPECT_TRUE(m1.begin() != m2.begin());

   const mapfile_iterator none;
   EXPECT_EQ(none.position(), 0);
   EXPECT_EQ(*none, '\0');
   EXPECT_TRUE(none == mapfile_iterator());
   EXPECT_FALSE(none == m1.begin());
}

TEST_F(PagedFileView, CopiesAndAssignmentsKeepTheirOwnPages)
{
   temp_tree::write("f", pattern_bytes(3 * 4096));
   temp_tree::write("g", "xyz");
   mapfile m("f");
   mapfile other("g");
   {
      mapfile_iterator a = m.begin() + 5000;
      mapfile_iterator b(a);
      a = m.begin() + 9000;
      EXPECT_EQ(*a, pattern_byte(9000));
      EXPECT_EQ(*b, pattern_byte(5000));
      const mapfile_iterator& alias = a;
      a = alias; // self-assignment keeps the page
      EXPECT_EQ(*a, pattern_byte(9000));
      b = other.begin() + 1;
      EXPECT_EQ(*b, 'y');
      a = mapfile_iterator();
      EXPECT_EQ(a.position(), 0);
      a = b;
      EXPECT_EQ(*a, 'y');
   }
   EXPECT_EQ(*(m.begin() + 9000), pattern_byte(9000));
}

TEST_F(PagedFileView, CloseLeavesAnEmptyView)
{
   temp_tree::write("f", pattern_bytes(10000));
   const long before = rd::mapfile_live_buffers();
   mapfile m("f");
   {
      const mapfile_iterator i = m.begin() + 9999;
      EXPECT_EQ(*i, pattern_byte(9999));
   }
   m.close();
   EXPECT_EQ(rd::mapfile_live_buffers(), before);
   EXPECT_FALSE(m.valid());
   EXPECT_EQ(m.size(), 0);
   EXPECT_TRUE(m.begin() == m.end());
   EXPECT_EQ(m.end().position(), 0);
   m.close(); // closing twice does nothing
   EXPECT_FALSE(m.valid());
}

// Opening a view that is already open closes the first file instead of
// losing its stream and table (the sanitizer build reports a leak).
TEST_F(PagedFileView, ReopeningClosesTheFirstFile)
{
   temp_tree::write("f", pattern_bytes(5000));
   temp_tree::write("g", "second");
   mapfile m("f");
   EXPECT_EQ(*(m.begin() + 4500), pattern_byte(4500));
   m.open("g");
   EXPECT_EQ(m.size(), 6);
   EXPECT_EQ(std::string(m.begin(), m.end()), "second");
}

TEST_F(PagedFileView, AMissingFileCannotBeOpened)
{
   expect_runtime_error([] { mapfile m("no-such-file"); }, "Unable to open file.");
   expect_runtime_error([] { mapfile m("no-such-folder/f"); }, "Unable to open file.");
}

TEST_F(PagedFileView, AnUnreadableFileCannotBeOpened)
{
   temp_tree::write("locked", "secret");
   std::filesystem::permissions("locked", std::filesystem::perms::none);
   if (std::FILE* probe = std::fopen("locked", "rb")) {
      std::fclose(probe);
      GTEST_SKIP() << "permissions do not stop this user from reading (root, or no POSIX permissions)";
   }
   expect_runtime_error([] { mapfile m("locked"); }, "Unable to open file.");
}

// The length is measured in 64 bits; what does not fit the view's signed
// 32-bit length is refused, not read through a wrapped or truncated one.
// The files are sparse: no disk space is used.
TEST_F(PagedFileView, FilesOf2GiBOrMoreAreRefused)
{
   struct {
      std::uintmax_t size;
      bool           accepted;
   } const cases[] = {
      {std::uintmax_t(INT32_MAX), true},
      {std::uintmax_t(INT32_MAX) + 1, false},             // 2 GiB
      {(std::uintmax_t(1) << 32) + 10, false},            // would be seen as 10 bytes
      {(std::uintmax_t(1) << 32) + 4096 * 3 + 1, false},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE("file of " + std::to_string(c.size) + " bytes");
      temp_tree::write("big", "");
      std::error_code ec;
      std::filesystem::resize_file("big", c.size, ec);
      if (ec)
         GTEST_SKIP() << "cannot make a sparse file of " << c.size << " bytes here: " << ec.message();
      if (c.accepted) {
         mapfile m("big");
         EXPECT_EQ(m.size(), static_cast<long>(c.size));
         EXPECT_EQ(*(m.end() - 1), '\0');
         EXPECT_EQ(*m.begin(), '\0');
      } else {
         expect_runtime_error([] { mapfile m("big"); }, "Unable to read file.");
      }
      std::filesystem::remove("big");
   }
}

// A page that cannot be read (here: the file shrank after it was opened)
// makes the move throw, and the position stays where it was, on a page it
// still holds.  The failed page is left unloaded, so the view works again
// once the file can be read.
TEST_F(PagedFileView, AFailedPageReadLeavesPositionsWhereTheyWere)
{
   const std::size_t n = 3 * 4096;
   temp_tree::write("f", pattern_bytes(n));
   mapfile m("f");
   mapfile_iterator i = m.begin() + 4095;
   mapfile_iterator j = m.begin() + 8192;
   std::filesystem::resize_file("f", 100);

   expect_runtime_error([&] { ++i; }, "Unable to read file.");
   EXPECT_EQ(i.position(), 4095);
   EXPECT_EQ(*i, pattern_byte(4095));
   expect_runtime_error([&] { i += 2; }, "Unable to read file.");
   expect_runtime_error([&] { i.position(4096); }, "Unable to read file.");
   expect_runtime_error([&] { (void)(i + 1); }, "Unable to read file.");
   EXPECT_EQ(i.position(), 4095);
   expect_runtime_error([&] { --j; }, "Unable to read file.");
   EXPECT_EQ(j.position(), 8192);
   EXPECT_EQ(*j, pattern_byte(8192));
   expect_runtime_error([&] { mapfile_iterator k(&m, 5000); }, "Unable to read file.");

   temp_tree::write("f", pattern_bytes(n));
   ++i;
   EXPECT_EQ(*i, pattern_byte(4096));
   --j;
   EXPECT_EQ(*j, pattern_byte(8191));
}

#if !defined(_WIN32)

namespace {

// A FIFO with a read-write descriptor on it, so that opening its other
// end never waits for a writer.
class fifo {
public:
   fifo()
   {
      if (mkfifo("pipe", 0600) == 0)
         m_fd = ::open("pipe", O_RDWR | O_NONBLOCK);
   }
   ~fifo()
   {
      if (m_fd >= 0)
         ::close(m_fd);
   }
   fifo(const fifo&) = delete;
   fifo& operator=(const fifo&) = delete;
   int fd() const { return m_fd; }

private:
   int m_fd = -1; // read-write end, -1 when the FIFO could not be made
};

} // namespace

TEST_F(PagedFileView, AStreamWithoutALengthIsRefused)
{
   fifo p;
   if (p.fd() < 0)
      GTEST_SKIP() << "cannot make a FIFO here";
   expect_runtime_error([] { mapfile m("pipe"); }, "Unable to read file.");
}

TEST_F(PagedFileView, NothingIsReadAfterAFailedSeek)
{
   fifo p;
   if (p.fd() < 0)
      GTEST_SKIP() << "cannot make a FIFO here";
   ASSERT_EQ(::write(p.fd(), "abc", 3), 3);
   const int rfd = ::open("pipe", O_RDONLY | O_NONBLOCK);
   ASSERT_GE(rfd, 0);
   std::FILE* f = ::fdopen(rfd, "rb");
   ASSERT_NE(f, nullptr);
   char buf[4096];
   EXPECT_FALSE(rd::mapfile_read_page(f, 4096, buf, sizeof buf));
   std::fclose(f);
   char left[8] = {};
   EXPECT_EQ(::read(p.fd(), left, sizeof left), 3) << "the bytes in the pipe were left alone";
   EXPECT_STREQ(left, "abc");
}

#endif
