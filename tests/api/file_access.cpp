// The file-access classes as a client of the shared library sees them:
// a paged view searched with a standard algorithm, the two listings, and
// the listing helpers they are made of.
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
   // Declared before the view, so it is destroyed after it and the file is no longer mapped when
   // the tree goes away.
   temp_tree tree;
   std::string text(10000, '-');
   // The needle is 12 characters long and replaces 12, so the size stays 10000. It fills offsets
   // 4090 to 4101, with six characters on each side of offset 4096.
   text.replace(4090, 12, "across pages");
   temp_tree::write("t.txt", text);
   mapfile m("t.txt");
   EXPECT_EQ(m.size(), 10000);
   const std::string needle = "across pages";
   // std::search goes back over characters after a partial match, so the iterators must allow
   // several passes over the same pages.
   const mapfile_iterator hit = std::search(m.begin(), m.end(), needle.begin(), needle.end());
   EXPECT_EQ(hit.position(), 4090);
   EXPECT_EQ(std::string(m.begin(), m.end()), text);
   EXPECT_THROW(mapfile("missing.txt"), std::runtime_error);
}

TEST(FileAccess, ListingsOfFilesAndFolders)
{
   temp_tree tree;
   temp_tree::write("one.txt", "1");
   // A folder whose name also fits "*.txt", so each listing must select by kind and not by name
   // alone.
   temp_tree::mkdir("sub.txt");
   file_iterator f("*.txt");
   ASSERT_TRUE(f != file_iterator());
   // The path starts with "./" although the wildcard named no directory.
   EXPECT_STREQ(*f, "./one.txt");
   // One step reaches the end, which shows that the folder was passed over.
   EXPECT_TRUE(++f == file_iterator());
   directory_iterator d("*.txt");
   ASSERT_TRUE(d != directory_iterator());
   EXPECT_STREQ(d.path(), "./sub.txt");
   EXPECT_STREQ(directory_iterator::separator(), morvik::re_detail::_fi_sep);
   EXPECT_THROW(file_iterator(std::string(300, 'x').c_str()), std::overflow_error);
}

// Every listing helper the header declares links from a client and works.
TEST(FileAccess, TheListingHelpersAreExported)
{
   namespace rd = morvik::re_detail;
   // Here * takes "bc" and ? takes the "x".
   EXPECT_TRUE(rd::iswild("a*.t?t", "abc.txt"));
   // A trailing * does not match an empty rest.
   EXPECT_FALSE(rd::iswild("a*", "a"));
   EXPECT_FALSE(rd::iswild("A*", "ab"));
   EXPECT_STREQ(rd::_fi_sep_alt, "/");

   temp_tree tree;
   temp_tree::write("one.txt", "1");
   temp_tree::mkdir("sub");
   EXPECT_EQ(rd::_fi_attributes(".", "one.txt"), static_cast<unsigned>(rd::fi_regular_file));
   EXPECT_EQ(rd::_fi_attributes(".", "sub"), static_cast<unsigned>(rd::fi_directory));
   EXPECT_EQ(rd::_fi_attributes(".", "missing"), static_cast<unsigned>(rd::fi_unlisted));

   rd::_fi_find_data data;
   rd::_fi_find_handle h = rd::_fi_FindFirstFile("./*.txt", &data);
   // Fatal, because data is read next and is only meaningful after a successful find.
   ASSERT_NE(h, nullptr);
   EXPECT_STREQ(data.cFileName, "one.txt");
   EXPECT_TRUE(rd::is_not_current_or_parent_path_string(data));
   // Exactly "one.txt" plus its terminator: 7 + 1 = 8. A size of 7 therefore has to be refused
   // below.
   char path[8];
   rd::copy_find_file_result_with_overflow_check(data, path, sizeof path);
   EXPECT_STREQ(path, "one.txt");
   EXPECT_THROW(rd::copy_find_file_result_with_overflow_check(data, path, 7), std::overflow_error);
   EXPECT_FALSE(rd::_fi_FindNextFile(h, &data));
   EXPECT_TRUE(rd::_fi_FindClose(h));
   // Finding nothing yields a null handle, and the next line shows that closing one is accepted.
   EXPECT_EQ(rd::_fi_FindFirstFile("./*.none", &data), nullptr);
   EXPECT_TRUE(rd::_fi_FindClose(nullptr));

   // Names the parent folder itself, giving an entry that a recursive walk must skip.
   h = rd::_fi_FindFirstFile("..", &data);
   EXPECT_TRUE(h != nullptr);
   EXPECT_FALSE(rd::is_not_current_or_parent_path_string(data));
   rd::_fi_FindClose(h);

   EXPECT_NO_THROW(rd::overflow_error_if_not_zero(0));
   EXPECT_THROW(rd::overflow_error_if_not_zero(1), std::overflow_error);
   rd::fi_file_identity a{}, b{};
   ASSERT_TRUE(rd::fi_get_file_identity("sub", a));
   // Another spelling of the same folder, so equality must come from the folder's identity and not
   // its path.
   ASSERT_TRUE(rd::fi_get_file_identity("./sub/.", b));
   EXPECT_TRUE(a == b);
}
