// Wildcard listings: the name test, the listing helpers and the file and
// directory iterators over a small tree made in a scratch folder (the
// working folder during each test, so wildcards are relative as a user
// would type them).  Listing order is the platform's, so lists are sorted
// before they are compared.
#include <morvik/regex/v4/fileiter.hpp>
#include <morvik/regex/v4/regex_workaround.hpp>

#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#  include <sys/stat.h>
#endif

namespace fs = std::filesystem;
namespace rd = morvik::re_detail;
using morvik::re_detail::directory_iterator;
using morvik::re_detail::file_iterator;
using morvik_test::temp_tree;

namespace {

typedef std::vector<std::string> names;

// A default-constructed iterator marks the end, so the loop runs until the listing has no more
// entries. Each path is copied into a std::string before the iterator moves on, so the result does
// not rest on text the iterator holds.
template <class It>
names list(const char* wild)
{
   names out;
   for (It i(wild), end; i != end; ++i)
      out.push_back(*i);
   std::sort(out.begin(), out.end());
   return out;
}

// Checks the message as well as the type. An exception of another type is not caught here and
// leaves the function, so it fails the calling test in its own way.
template <class F>
void expect_overflow(F f)
{
   try {
      f();
      ADD_FAILURE() << "expected std::overflow_error";
   } catch (const std::overflow_error& e) {
      EXPECT_STREQ(e.what(), "String buffer too small");
   }
}

// The wildcard test exactly as first written: plain backtracking.  Used
// only on short inputs, as the reference the memoised one must agree with.
bool reference_wild(const char* mask, const char* name)
{
   // Stops as soon as either string runs out; inside the loop there is at least one character of
   // the name left, which the star cases below rely on.
   while (*mask && *name) {
      if (*mask == '*') {
         // A star that ends the mask takes all that is left, and that is at least one character
         // here. For "a*" on "a" the name runs out first, the loop ends and the star is left over,
         // so the answer is false.
         if (!mask[1])
            return true;
         // An inner star tries the rest of the mask at each remaining position, beginning with the
         // current one, where it takes nothing. The empty end of the name is not tried: "a**" on
         // "ab" matches because the second star still has the "b" to take.
         for (const char* k = name; *k; ++k)
            if (reference_wild(mask + 1, k))
               return true;
         // The recursion has tried each way of placing the rest of the mask, so there is nothing
         // to go on with in this loop.
         return false;
      }
      if (*mask != '?' && *mask != *name)
         return false;
      ++mask;
      ++name;
   }
   // Both strings must be used up together: "?" on "ab" leaves a character of the name, "?" on ""
   // leaves the mask, and "" on "" leaves nothing and matches.
   return !*mask && !*name;
}

// Fills out with each string over the alphabet up to max_length, shortest first, beginning with
// the empty one. The list is its own work queue: each string short enough appends its one-letter
// extensions, which the same loop reaches later. The walk must use an index, because push_back may
// move the elements and would invalidate an iterator or a range-for.
void all_strings(const std::string& alphabet, std::size_t max_length, names& out)
{
   out.assign(1, std::string());
   for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i].size() < max_length)
         for (char c : alphabet)
            out.push_back(out[i] + c);
}

// The test framework builds a new fixture object for each test, so no test sees entries made by
// another. The helpers are called as static members with relative names, so they depend on this
// member having set the working folder first.
class WildcardListing : public ::testing::Test {
protected:
   temp_tree tree;
};

} // namespace

// ------------------------------------------------------------------ iswild

TEST(Iswild, MatchesNamesAsUsersExpect)
{
   // Take "?*?": on "ab" the first mark takes "a", the star nothing and the last mark "b". On "a"
   // the name is used up after the first mark and "*?" is left over, so there is no match.
   struct {
      const char* mask;
      const char* name;
      bool        match;
   } const cases[] = {
      {"a*", "ab", true},     {"a*", "a", false},       // a final star takes one character or more
      {"*", "x", true},       {"*", "", false},         {"?", "a", true},
      {"?", "", false},       {"?", "ab", false},       {"A*", "ab", false},     // case matters
      {"*.c", "a.c", true},   {"*.c", "a.h", false},    {"*.c", ".c", true},     // an inner star may take nothing
      {"*.*", "a.", false},   {"*.*", "a.b", true},     {"a**", "a", false},
      {"a**", "ab", true},    {"", "", true},           {"", "a", false},
      {"a.c", "abc", false},  {"a\\b", "a\\b", true},   {"*b*b", "abab", true},  // dot and backslash are plain
      {"?*?", "a", false},    {"?*?", "ab", true},     {"*a", "bba", true},
   };
   for (const auto& c : cases)
      EXPECT_EQ(rd::iswild(c.mask, c.name), c.match) << c.mask << " on \"" << c.name << '"';
}

// Four mask characters up to length 5 give 1 + 4 + 16 + 64 + 256 + 1024 = 1365 masks, and two
// letters up to length 6 give 127 names, about 173,000 pairs. The fatal assertion stops at the
// first disagreement instead of printing thousands.
TEST(Iswild, AgreesWithPlainBacktrackingOnEverySmallCase)
{
   names masks, words;
   all_strings("ab?*", 5, masks);
   all_strings("ab", 6, words);
   for (const std::string& m : masks)
      for (const std::string& w : words)
         ASSERT_EQ(rd::iswild(m.c_str(), w.c_str()), reference_wild(m.c_str(), w.c_str()))
            << "mask \"" << m << "\" on \"" << w << '"';
}

// Plain backtracking takes about C(250, 11) steps here; remembering the
// failed attempts makes it a few thousand.
TEST(Iswild, ManyStarsDoNotBacktrackExponentially)
{
   const std::string mask = "*a*a*a*a*a*a*a*a*a*a*a*b";
   const std::string many(250, 'a');
   // With no "b" in the name, a search must rule out every placing of the eleven "a"s before it
   // can say no. The next line adds the "b", so a shortcut that simply gave up would be caught.
   EXPECT_FALSE(rd::iswild(mask.c_str(), many.c_str()));
   EXPECT_TRUE(rd::iswild(mask.c_str(), (many + "b").c_str()));
   EXPECT_FALSE(rd::iswild("*?*?*?*?*?*?*?*?*?*?*?*?*b", many.c_str()));
}

// ---------------------------------------------------------- listing helpers

TEST(ListingHelpers, BoundedCopiesWriteNothingThatDoesNotFit)
{
   // The size passed counts the terminator: "hello" takes exactly the 6 bytes, "hello!" would take
   // 7.
   char buf[6] = "zzzzz";
   EXPECT_EQ(rd::strcpy_s(buf, sizeof buf, "hello"), 0u);
   EXPECT_STREQ(buf, "hello");
   EXPECT_EQ(rd::strcpy_s(buf, sizeof buf, "hello!"), 1u);
   EXPECT_STREQ(buf, "hello") << "a copy that does not fit writes nothing";
   EXPECT_EQ(rd::strcpy_s(buf, sizeof buf, "ab"), 0u);
   // Two characters already there plus four and the terminator make 7 bytes, one too many, and the
   // old text must survive. The three-character "cde" below makes exactly 6.
   EXPECT_EQ(rd::strcat_s(buf, sizeof buf, "cdef"), 1u);
   EXPECT_STREQ(buf, "ab");
   EXPECT_EQ(rd::strcat_s(buf, sizeof buf, "cde"), 0u);
   EXPECT_STREQ(buf, "abcde");

   EXPECT_NO_THROW(rd::overflow_error_if_not_zero(0));
   expect_overflow([] { rd::overflow_error_if_not_zero(1); });

   rd::_fi_find_data data;
   std::strcpy(data.cFileName, "name.c");
   // "dir/" uses 4 of the 11 bytes and leaves 7, just enough for "name.c" and its terminator.
   // Passing 6 as the room further down must therefore raise the error.
   char path[11] = "dir/";
   rd::copy_find_file_result_with_overflow_check(data, path + 4, 7);
   EXPECT_STREQ(path, "dir/name.c");
   expect_overflow([&] { rd::copy_find_file_result_with_overflow_check(data, path + 4, 6); });

   // Only the exact names "." and ".." are refused; a test of the first character alone would
   // wrongly lose "..." and ".a".
   const char* const names_[] = {".", "..", "...", ".a", "a"};
   const bool expected[] = {false, false, true, true, true};
   for (int i = 0; i < 5; ++i) {
      std::strcpy(data.cFileName, names_[i]);
      EXPECT_EQ(rd::is_not_current_or_parent_path_string(data), expected[i]) << names_[i];
   }
   // These checks stand outside any platform guard, so a forward slash is expected under Windows
   // too.
   EXPECT_STREQ(rd::_fi_sep, "/");
   EXPECT_STREQ(rd::_fi_sep_alt, "/");
   EXPECT_STREQ(directory_iterator::separator(), "/");
}

TEST_F(WildcardListing, AttributesComeFromStat)
{
   temp_tree::mkdir("d.c");
   temp_tree::write("a.c", "x");
   EXPECT_EQ(rd::_fi_attributes(".", "d.c"), unsigned(rd::fi_directory));
   EXPECT_EQ(rd::_fi_attributes(".", "a.c"), unsigned(rd::fi_regular_file));
   EXPECT_EQ(rd::_fi_attributes(".", "gone"), unsigned(rd::fi_unlisted));
   const std::string long_name(300, 'n');
   // A name too long for a path buffer must be reported as unlisted, like a missing one, and not
   // raise the overflow error.
   EXPECT_EQ(rd::_fi_attributes(".", long_name.c_str()), unsigned(rd::fi_unlisted));
   EXPECT_EQ(rd::_fi_attributes("d.c", ".."), unsigned(rd::fi_directory));
}

TEST_F(WildcardListing, TheRawListingReportsDotEntriesLikeAnyOther)
{
   temp_tree::write("f", "x");
   temp_tree::mkdir("g");
   rd::_fi_find_data data;
   rd::_fi_find_handle h = rd::_fi_FindFirstFile("*", &data);
   ASSERT_NE(h, nullptr);
   names seen;
   // The first call has already stored an entry in data, so it must be used before the listing is
   // moved on; a plain while loop would lose it.
   do {
      // The slash added to directories lets one sorted list check names and types together.
      seen.push_back(std::string(data.cFileName) + (data.dwFileAttributes == rd::fi_directory ? "/" : ""));
   } while (rd::_fi_FindNextFile(h, &data));
   EXPECT_TRUE(rd::_fi_FindClose(h));
   std::sort(seen.begin(), seen.end());
   // "../" sorts before "./" because the second characters differ and a dot comes before a slash
   // in ASCII.
   EXPECT_EQ(seen, (names{"../", "./", "f", "g/"}));
   EXPECT_EQ(rd::_fi_FindFirstFile("nowhere/*", &data), nullptr);
   EXPECT_EQ(rd::_fi_FindFirstFile("*.none", &data), nullptr);
}

// --------------------------------------------------------------- iterators

TEST_F(WildcardListing, FilesAreTheEntriesThatAreNotDirectories)
{
   temp_tree::write("a.c", "");
   temp_tree::write("b.c", "int b;");
   temp_tree::write("e.h", "");
   // This folder matches "*.c" as well as the files do, so only its type can keep it out of the
   // file list.
   temp_tree::mkdir("d.c");
   EXPECT_EQ(list<file_iterator>("*.c"), (names{"./a.c", "./b.c"}));
   EXPECT_EQ(list<file_iterator>("*"), (names{"./a.c", "./b.c", "./e.h"}));
   EXPECT_EQ(list<directory_iterator>("*.c"), (names{"./d.c"}));
   // A directory typed as "./" gives the same paths as none at all; the prefix is not doubled.
   EXPECT_EQ(list<file_iterator>("./*.h"), (names{"./e.h"}));
}

TEST_F(WildcardListing, DirectoriesNeverIncludeDotAndDotDot)
{
   temp_tree::mkdir("s");
   temp_tree::mkdir(".hid");
   temp_tree::write(".file", "");
   EXPECT_EQ(list<directory_iterator>("*"), (names{"./.hid", "./s"}));
   // ".." does match this mask, its second dot being taken by the star, so it has to be dropped by
   // name. The "." entry already fails the mask, since a final star needs a character.
   EXPECT_EQ(list<directory_iterator>(".*"), (names{"./.hid"}));
   EXPECT_EQ(list<directory_iterator>("s/*"), names{});
   EXPECT_EQ(list<file_iterator>(".*"), (names{"./.file"}));
}

TEST_F(WildcardListing, NothingToListStartsAtTheEnd)
{
   temp_tree::write("a.c", "");
   // In turn: a missing folder, a mask nothing matches, a file used as a folder, an empty
   // wildcard, and a folder with no mask after the slash.
   const char* const wilds[] = {"nowhere/*", "*.h", "a.c/*", "", "dir/"};
   for (const char* w : wilds) {
      SCOPED_TRACE(w);
      const file_iterator f(w);
      EXPECT_TRUE(f == file_iterator());
      // An iterator at the end gives an empty string, not a null pointer; EXPECT_STREQ tells the
      // two apart.
      EXPECT_STREQ(f.path(), "");
      EXPECT_STREQ(*f, "");
      const directory_iterator d(w);
      EXPECT_TRUE(d == directory_iterator());
      EXPECT_STREQ(d.path(), "");
   }
   file_iterator end;
   end.next(); // at the end, moving on does nothing
   ++end;
   EXPECT_TRUE(end == file_iterator());
}

TEST_F(WildcardListing, PathsKeepTheDirectoryOfTheWildcard)
{
   temp_tree::mkdir("d/e/f");
   temp_tree::write("d/e/x.c", "");
   temp_tree::write("d/e/y.c", "");
   const file_iterator f("d/e/*.c");
   EXPECT_STREQ(f.root(), "d/e");
   EXPECT_EQ(list<file_iterator>("d/e/*.c"), (names{"d/e/x.c", "d/e/y.c"}));
   EXPECT_EQ(list<directory_iterator>("d/e/*"), (names{"d/e/f"}));
   // The root is the directory part as typed: it is empty here although paths listed this way
   // begin with "./", and the "/" below is kept even when no entry matches.
   EXPECT_STREQ(file_iterator("*.c").root(), "");
   EXPECT_STREQ(directory_iterator("d/*").root(), "d");
   EXPECT_STREQ(file_iterator("/no-such-name-here").root(), "/");
   EXPECT_STREQ(file_iterator().root(), "");
}

TEST_F(WildcardListing, ListsTheRootFolder)
{
   const names dirs = list<directory_iterator>("/*");
   ASSERT_FALSE(dirs.empty());
   for (const std::string& d : dirs) {
      // Must come first and be fatal, because the checks below read the second character. That
      // character shows that the root's own slash is not followed by another separator.
      ASSERT_GE(d.size(), 2u);
      EXPECT_EQ(d[0], '/');
      EXPECT_NE(d[1], '/');
      EXPECT_TRUE(fs::is_directory(d)) << d;
   }
   EXPECT_STREQ(directory_iterator("/*").root(), "/");
#if !defined(_WIN32)
   // Which drive "/" names under Windows depends on the runtime; here it
   // must hold the first folder of the scratch folder's path.
   const std::string first = fs::current_path().relative_path().begin()->string();
   EXPECT_TRUE(std::find(dirs.begin(), dirs.end(), "/" + first) != dirs.end()) << "no /" << first;
#endif
}

TEST_F(WildcardListing, CopiesShareOneListing)
{
   temp_tree::write("a.c", "");
   temp_tree::write("b.c", "");
   temp_tree::write("c.c", "");
   file_iterator one("*.c");
   file_iterator two(one);
   EXPECT_STREQ(*one, *two);
   EXPECT_FALSE(one == two) << "positions not at the end never compare equal";
   const std::string first = *one;
   ++one;
   const std::string second = *one;
   EXPECT_EQ(std::string(*two), first) << "a copy keeps the path it last had";
   ++two; // the shared listing goes on from where `one` left it
   const std::string third = *two;
   // Three entries were reached by one start and two steps made through different copies. Were the
   // position not shared, the second step would repeat a name and the sorted list would differ.
   names all{first, second, third};
   std::sort(all.begin(), all.end());
   EXPECT_EQ(all, (names{"./a.c", "./b.c", "./c.c"}));
   // This step uses up the listing through one copy, and the other is then at the end as well
   // without being moved: the end state is shared, while the path text belongs to each copy.
   ++one;
   EXPECT_TRUE(one == file_iterator());
   EXPECT_TRUE(two == file_iterator());
}

TEST_F(WildcardListing, AssignmentAndPostfixStepKeepIteratorsUsable)
{
   temp_tree::mkdir("p");
   temp_tree::mkdir("q");
   temp_tree::mkdir("r");
   directory_iterator d("*");
   const directory_iterator& d_alias = d;
   // An assignment that let go of its old share before taking the new one could free the listing
   // still in use here.
   d = d_alias; // self-assignment changes nothing
   const std::string first = *d;
   const directory_iterator before = d++;
   EXPECT_EQ(std::string(*before), first);
   EXPECT_NE(std::string(*d), first);

   directory_iterator other;
   other = d; // takes a share; the end record it had is freed
   EXPECT_STREQ(*other, *d);
   ++other;
   EXPECT_NE(std::string(*other), first);
   // Gives up one share only; d must still be able to use the listing afterwards.
   other = directory_iterator();
   EXPECT_TRUE(other == directory_iterator());
   // There are three folders: d++ reached the second and ++other the third, so this one step
   // arrives at the end.
   ++d;
   EXPECT_TRUE(d == directory_iterator());

   temp_tree::write("x", "");
   file_iterator f("*");
   const file_iterator& f_alias = f;
   f = f_alias;
   EXPECT_STREQ(*f, "./x");
   // The file "x" is the only entry that is not a folder, so the copy keeps its path while f
   // itself moves to the end.
   const file_iterator g = f++;
   EXPECT_STREQ(*g, "./x");
   EXPECT_TRUE(f == file_iterator());
}

TEST_F(WildcardListing, AnUnreadableDirectoryIsStillADirectory)
{
   temp_tree::mkdir("locked.d");
   temp_tree::write("locked.d/inside", "");
   fs::permissions("locked.d", fs::perms::none);
   // The folder is found by listing its parent, so telling its type must not depend on being able
   // to open it.
   EXPECT_EQ(list<directory_iterator>("*.d"), (names{"./locked.d"}));
   EXPECT_EQ(list<file_iterator>("*.d"), names{});
   // Listing it finds nothing (or, for a user that may read anyway, its file).
   const names inside = list<file_iterator>("locked.d/*");
   EXPECT_TRUE(inside.empty() || inside == names{"locked.d/inside"});
}

TEST_F(WildcardListing, EntriesThatVanishAreSkipped)
{
   temp_tree::mkdir("v/sub");
   for (int i = 0; i < 50; ++i)
      temp_tree::write("v/f" + std::to_string(i), "");
   // Both listings are opened before the folder is removed, so each already stands on an entry
   // when the rest disappears.
   file_iterator f("v/*");
   directory_iterator d("v/*");
   ASSERT_FALSE(f == file_iterator());
   std::error_code ec;
   fs::remove_all("v", ec); // may fail while the listing is open on some systems
   // One count serves both loops. Fifty files and one folder need at most 51 steps, so the limit
   // of 60 turns an endless walk into a failure instead of a hang.
   int steps = 0;
   for (; f != file_iterator(); ++f)
      ASSERT_LT(++steps, 60);
   for (; d != directory_iterator(); ++d)
      ASSERT_LT(++steps, 60);
   if (!ec) {
      EXPECT_TRUE(file_iterator("v/*") == file_iterator());
   }
}

#if !defined(_WIN32)
TEST_F(WildcardListing, OnlyFilesAndDirectoriesAreListed)
{
   temp_tree::write("plain.c", "");
   temp_tree::mkdir("dir.c");
   // All five names match "*.c", so only the type of each entry sorts them: the pipe and the link
   // with no target belong to neither list, and the link to a folder counts as a folder.
   ASSERT_EQ(mkfifo("pipe.c", 0600), 0);
   std::error_code ec;
   fs::create_symlink("missing", "dangling.c", ec);
   fs::create_directory_symlink("dir.c", "linked.c", ec);
   if (ec)
      GTEST_SKIP() << "cannot make symbolic links here: " << ec.message();
   EXPECT_EQ(list<file_iterator>("*.c"), (names{"./plain.c"}));
   EXPECT_EQ(list<directory_iterator>("*.c"), (names{"./dir.c", "./linked.c"}));
   // A device exists and is named exactly, yet it is not a regular file, so the listing is empty.
   EXPECT_TRUE(file_iterator("/dev/null") == file_iterator());
   for (const std::string& p : list<file_iterator>("/dev/*")) {
      struct stat st;
      // stat follows links, so a link to a regular file passes this check.
      ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << p << " is not a plain file";
   }
}

TEST_F(WildcardListing, ALinkBackToItsFolderHasThatFoldersIdentity)
{
   temp_tree::mkdir("s");
   std::error_code ec;
   // A relative target is resolved from the folder that holds the link, so "." here means "s" and
   // not the working folder. That is why loop must equal s and differ from here.
   fs::create_directory_symlink(".", "s/loop", ec);
   if (ec)
      GTEST_SKIP() << "cannot make symbolic links here: " << ec.message();
   rd::fi_file_identity s{}, loop{}, here{};
   ASSERT_TRUE(rd::fi_get_file_identity("s", s));
   ASSERT_TRUE(rd::fi_get_file_identity("s/loop", loop));
   ASSERT_TRUE(rd::fi_get_file_identity(".", here));
   EXPECT_TRUE(s == loop);
   EXPECT_FALSE(s == here);
}
#endif

TEST_F(WildcardListing, IdentitiesTellFoldersApart)
{
   temp_tree::mkdir("s/t");
   rd::fi_file_identity a{}, b{}, c{};
   ASSERT_TRUE(rd::fi_get_file_identity("s", a));
   // The text differs from "s" but leads to the same folder, so comparing identities must not come
   // down to comparing paths.
   ASSERT_TRUE(rd::fi_get_file_identity("s/t/..", b));
   ASSERT_TRUE(rd::fi_get_file_identity("s/t", c));
   EXPECT_TRUE(a == b);
   EXPECT_FALSE(a == c);
   EXPECT_FALSE(rd::fi_get_file_identity("gone", a));
}

// ------------------------------------------------------------- path lengths

// A wildcard must fit a 260-character buffer with its terminator; without a
// directory part the listing also stores "." and a null before it, under
// the root "/" and a null: those leave less room.
TEST_F(WildcardListing, WildcardsThatDoNotFitRaiseTheOverflowError)
{
   temp_tree::mkdir("dd");
   // Each limit is a sum of 260 bytes: 3 + 256 + 1 for "dd/", 2 + 257 + 1 with no directory part,
   // and 2 + 257 + 1 under the root. One more "x" makes 261 and must fail.
   struct {
      std::string wild;
      bool        fits;
   } const cases[] = {
      {"dd/" + std::string(256, 'x'), true},  // 259 characters
      {"dd/" + std::string(257, 'x'), false}, // 260
      {"dd/" + std::string(297, 'x'), false}, // 300
      {std::string(257, 'x'), true},
      {std::string(258, 'x'), false},
      {std::string(259, 'x'), false},
      {"/" + std::string(257, 'x'), true},
      {"/" + std::string(258, 'x'), false},   // 261 bytes in the listing's buffer
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.wild.size()) + " characters, starting " + c.wild.substr(0, 4));
      if (c.fits) {
         // No entry has such a name, so a wildcard that fits shows up as an empty listing, not as
         // an exception.
         EXPECT_TRUE(file_iterator(c.wild.c_str()) == file_iterator());
         EXPECT_TRUE(directory_iterator(c.wild.c_str()) == directory_iterator());
      } else {
         expect_overflow([&] { file_iterator f(c.wild.c_str()); });
         expect_overflow([&] { directory_iterator d(c.wild.c_str()); });
      }
   }
   rd::_fi_find_data data;
   // The raw call must raise the error itself, not only the iterators. The temporary string lives
   // until the full expression ends, so the pointer stays valid during the call.
   expect_overflow([&] { rd::_fi_FindFirstFile(("/" + std::string(258, 'x')).c_str(), &data); });
}

// An entry whose full path would not fit is left out of the listing; the
// rest of its directory is still listed.
TEST_F(WildcardListing, EntriesWhosePathsDoNotFitAreLeftOut)
{
   const std::string dir(10, 'd');
   temp_tree::mkdir(dir);
   // The variable names give the full length: 10 + 1 + 247 = 258. With its terminator a path of
   // 259 just fills 260 bytes, while 260 needs 261, so only the two longest are expected to be
   // missing below.
   const std::string f258 = dir + "/" + std::string(247, 'a');
   const std::string f259 = dir + "/" + std::string(248, 'b');
   const std::string f260 = dir + "/" + std::string(249, 'c');
   const std::string d259 = dir + "/" + std::string(248, 'e');
   const std::string d260 = dir + "/" + std::string(249, 'f');
   try {
      temp_tree::write(f258, "");
      temp_tree::write(f259, "");
      temp_tree::write(f260, "");
      temp_tree::mkdir(d259);
      temp_tree::mkdir(d260);
   } catch (const std::exception& e) {
      GTEST_SKIP() << "cannot make names this long here: " << e.what();
   }
   const std::string wild = dir + "/*";
   EXPECT_EQ(list<file_iterator>(wild.c_str()), (names{f258, f259}));
   EXPECT_EQ(list<directory_iterator>(wild.c_str()), (names{d259}));
}

// The folder is kept short: the Windows runtime refuses to list a folder
// whose absolute path is longer than 260 characters.
TEST_F(WildcardListing, APathOf300CharactersIsLeftOut)
{
   const std::string dir = std::string(25, 'p') + "/" + std::string(24, 'q');
   // The folder part is 25 + 1 + 24 = 50 characters and the slash makes 51, which leaves 249 for
   // the name.
   const std::string deep = dir + "/" + std::string(300 - 51, 'r');
   ASSERT_EQ(deep.size(), 300u);
   try {
      temp_tree::mkdir(dir);
      temp_tree::write(deep, "");
      // A short neighbour proves that the listing goes on past the entry it leaves out.
      temp_tree::write(dir + "/x", "");
   } catch (const std::exception& e) {
      GTEST_SKIP() << "cannot make paths this long here: " << e.what();
   }
   const std::string wild = dir + "/*";
   EXPECT_EQ(list<file_iterator>(wild.c_str()), (names{dir + "/x"}));
}
