// The file search keeps a file paged, not loaded: over a 20 MB file,
// GrepFiles and FindFiles hold a handful of page buffers at once (counted
// by the view's own buffer counters), find every match at its offset, and
// free every buffer when they return.
#include <morvik/cregex.hpp>
#include <morvik/regex/v4/fileiter.hpp>

#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace rd = morvik::re_detail;
using morvik::RegEx;
using morvik_test::temp_tree;

namespace {

std::vector<std::size_t> offsets;
long                     peak_during_callbacks = 0;

bool record_offset(const char*, const RegEx& r)
{
   offsets.push_back(r.Position(0));
   if (rd::mapfile_live_buffers() > peak_during_callbacks)
      peak_during_callbacks = rd::mapfile_live_buffers();
   return true;
}

bool go_on(const char*)
{
   return true;
}

} // namespace

TEST(FileSearchPages, ALargeFileIsSearchedThroughAFewPages)
{
   temp_tree tree;
   const std::size_t size = 20u << 20;
   std::string text;
   text.reserve(size);
   const std::string line = "the quick brown fox jumps over the lazy dog\n";
   while (text.size() + line.size() <= size)
      text += line;
   text.resize(size, '.');
   // Needles at the start, on page boundaries, in the middle and at the end.
   const std::vector<std::size_t> at = {0, 4096 * 7 - 3, size / 2, size - 4096 - 2, size - 6};
   for (std::size_t k : at)
      text.replace(k, 6, "needle");
   temp_tree::write("big.txt", text);
   text.clear();
   text.shrink_to_fit();

   const long before = rd::mapfile_live_buffers();
   rd::mapfile_reset_peak_buffers();
   offsets.clear();
   peak_during_callbacks = before;
   RegEx r("needle");
   EXPECT_EQ(r.GrepFiles(&record_offset, "big.txt"), at.size());
   EXPECT_EQ(offsets, at);
   const long grep_peak = rd::mapfile_peak_buffers() - before;
   // The file's start (held as the offsets' base), the scan position and
   // the page it steps onto, the match: a few pages of 5120.
   EXPECT_GE(grep_peak, 2);
   EXPECT_LE(grep_peak, 6) << "pages loaded at once";
   EXPECT_GE(peak_during_callbacks - before, 1) << "the file is open while the callback runs";
   EXPECT_EQ(rd::mapfile_live_buffers(), before) << "every buffer is freed";
   EXPECT_EQ(r.Position(0), size - 6);

   rd::mapfile_reset_peak_buffers();
   RegEx last("needle\\z");
   EXPECT_EQ(last.FindFiles(&go_on, "big.txt"), 1u);
   EXPECT_LE(rd::mapfile_peak_buffers() - before, 6);
   EXPECT_EQ(rd::mapfile_live_buffers(), before);
}
