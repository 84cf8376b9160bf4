// The file-access classes as a client of the shared library sees them:
// a paged view searched with a standard algorithm, and the two listings.
#include <morvik/regex/v4/fileiter.hpp>

#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

using morvik::re_detail::directory_iterator;
using morvik::re_detail::file_iterator;
using morvik::re_detail::mapfile;
using morvik::re_detail::mapfile_iterator;
using morvik_test::temp_tree;

TEST(FileAccess, AViewOfAFileOfSeveralPages)
{
   temp_tree tree;
   std::string text(10000, '-');
   text.replace(4090, 12, "across pages");
   temp_tree::write("t.txt", text);
   mapfile m("t.txt");
   EXPECT_EQ(m.size(), 10000);
   const std::string needle = "across pages";
   const mapfile_iterator hit = std::search(m.begin(), m.end(), needle.begin(), needle.end());
   EXPECT_EQ(hit.position(), 4090);
   EXPECT_EQ(std::string(m.begin(), m.end()), text);
   EXPECT_THROW(mapfile("missing.txt"), std::runtime_error);
}

TEST(FileAccess, ListingsOfFilesAndFolders)
{
   temp_tree tree;
   temp_tree::write("one.txt", "1");
   temp_tree::mkdir("sub.txt");
   file_iterator f("*.txt");
   ASSERT_TRUE(f != file_iterator());
   EXPECT_STREQ(*f, "./one.txt");
   EXPECT_TRUE(++f == file_iterator());
   directory_iterator d("*.txt");
   ASSERT_TRUE(d != directory_iterator());
   EXPECT_STREQ(d.path(), "./sub.txt");
   EXPECT_STREQ(directory_iterator::separator(), morvik::re_detail::_fi_sep);
   EXPECT_THROW(file_iterator(std::string(300, 'x').c_str()), std::overflow_error);
}
