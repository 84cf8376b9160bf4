#include "file_list.hpp"
#include "glob.hpp"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#if !defined(_WIN32)
#  include <unistd.h>
#endif

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#endif

namespace morvik_grep {

namespace {

bool is_wildcard(const std::string& s)
{
   return s.find_first_of("*?") != std::string::npos;
}

bool is_symbolic_link(const char* path)
{
#if defined(_WIN32)
   // Symbolic links and junctions are both reparse points.
   const DWORD a = ::GetFileAttributesA(path);
   return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
   struct stat st;
   return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
#endif
}

// `*` matches any run of characters, `?` any one.  The usual greedy scan
// with one resumption point: each star only ever moves forward, so the
// test is linear in the name for each star.
bool wild_match(const char* mask, const char* name)
{
   const char* star = nullptr; // the last star seen
   const char* resume = nullptr; // where the name resumes after it
   while (*name) {
      if (*mask == '*') {
         star = mask++;
         resume = name;
      } else if (*mask == '?' || *mask == *name) {
         ++mask;
         ++name;
      } else if (star) {
         mask = star + 1;
         name = ++resume;
      } else {
         return false;
      }
   }
   while (*mask == '*')
      ++mask;
   return *mask == '\0';
}

enum class entry_kind { directory, regular, other };

entry_kind kind_of(const std::string& path)
{
   struct stat st;
   if (::stat(path.c_str(), &st) != 0)
      return entry_kind::other;
   if (S_ISDIR(st.st_mode))
      return entry_kind::directory;
   return S_ISREG(st.st_mode) ? entry_kind::regular : entry_kind::other;
}

input_item file_item(const std::string& path)
{
   input_item item;
   item.path = item.name = path;
   return item;
}

input_item problem_item(const std::string& name, const std::string& problem)
{
   input_item item;
   item.name    = name;
   item.problem = problem;
   return item;
}

// A directory entry and, where the listing said, what it is.  A kind the
// listing does not give (no d_type on the platform, DT_UNKNOWN from the
// file system, or a symbolic link, which is taken as what it points to) is
// asked of stat() once, when first wanted.
struct dir_entry {
   std::string name;
   bool        known  = false; // `kind` is set (from the listing or stat)
   bool        listed = false; // ... and came from the listing: not a link
   bool        link   = false; // the listing said: a symbolic link
   entry_kind  kind   = entry_kind::other;
};

entry_kind kind_of(dir_entry& e, const std::string& path)
{
   if (!e.known) {
      e.kind  = kind_of(path);
      e.known = true;
   }
   return e.kind;
}

// Not a symbolic link: the listing says so, or lstat() does.
bool not_a_link(const dir_entry& e, const std::string& path)
{
   if (e.link)
      return false;
   if (e.listed)
      return true;
   return !is_symbolic_link(path.c_str());
}

// The entries of `dir` besides "." and "..", in the platform's order.
bool list_directory(const std::string& dir, std::vector<dir_entry>& entries)
{
   DIR* d = ::opendir(dir.c_str());
   if (!d)
      return false;
#if defined(DT_UNKNOWN) && defined(DT_LNK) && defined(DT_DIR) && defined(DT_REG)
   // In a directory that can be read but not searched, stat() fails for
   // every entry, which then counts as neither file nor directory: the
   // listing's kinds are not used there, so that nothing changes.
   const bool use_types = ::access(dir.c_str(), X_OK) == 0;
#endif
   while (const dirent* entry = ::readdir(d)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
         continue;
      dir_entry e;
      e.name = entry->d_name;
#if defined(DT_UNKNOWN) && defined(DT_LNK) && defined(DT_DIR) && defined(DT_REG)
      // Saves a stat() (and for a directory an lstat()) of each entry.
      switch (use_types ? static_cast<int>(entry->d_type) : static_cast<int>(DT_UNKNOWN)) {
      case DT_UNKNOWN: break;
      case DT_LNK: e.link = true; break;
      case DT_DIR: e.kind = entry_kind::directory; break;
      case DT_REG: e.kind = entry_kind::regular; break;
      default: e.kind = entry_kind::other; break;
      }
      e.known = e.listed = use_types && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK;
#endif
      entries.push_back(e);
   }
   ::closedir(d);
   return true;
}

// The library's recursive listing order: each sub-directory's files (its
// own sub-directories' first), then the directory's own files that `mask`
// names; but with paths of any length.  A directory that cannot be read
// is reported where its files would be.  `seen` counts the files listed,
// also those the globs leave out.
void walk(std::vector<input_item>& out, const std::string& dir, const std::string& mask, const file_filter& filter,
          std::size_t& seen)
{
   std::vector<dir_entry> entries;
   if (!list_directory(dir, entries)) {
      out.push_back(problem_item(dir, std::strerror(errno)));
      return;
   }
   const std::string prefix = dir == "/" ? dir : dir + "/";
   for (dir_entry& e : entries) {
      const std::string path = prefix + e.name;
      if (kind_of(e, path) == entry_kind::directory && not_a_link(e, path) && !filter.skip_directory(path, false))
         walk(out, path, mask, filter, seen);
   }
   for (dir_entry& e : entries) {
      if (!wild_match(mask.c_str(), e.name.c_str()))
         continue;
      const std::string path = prefix + e.name;
      if (kind_of(e, path) != entry_kind::regular)
         continue;
      ++seen;
      if (!filter.skip_file(path, false))
         out.push_back(file_item(path));
   }
}

void add_listing(input_list& list, const std::string& wild, const std::string& shown_as, const file_filter& filter)
{
   const std::size_t before = list.items.size();
   std::size_t seen = 0;
   const std::string::size_type slash = wild.rfind('/');
   const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : wild.substr(0, slash);
   const std::string mask = slash == std::string::npos ? wild : wild.substr(slash + 1);
   walk(list.items, dir, mask, filter, seen);
   list.expanded = true;
   if (list.items.size() == before && seen == 0 && is_wildcard(shown_as))
      list.items.push_back(problem_item(shown_as, std::strerror(ENOENT)));
   // A wildcard without a directory is listed from "." and its paths come
   // back as "./name"; they are printed as the shell would name them.
   if (slash == std::string::npos)
      for (std::size_t i = before; i < list.items.size(); ++i)
         if (list.items[i].name.compare(0, 2, "./") == 0)
            list.items[i].name.erase(0, 2);
}

} // namespace

input_list collect_inputs(const options& opt)
{
   input_list list;
   list.expanded = false;
   const file_filter filter(opt);
   if (opt.operands.empty()) {
      if (!opt.recursive) {
         input_item in;
         in.name           = opt.label;
         in.standard_input = true;
         list.items.push_back(in);
         return list;
      }
      add_listing(list, "*", ".", filter);
      return list;
   }
   for (const std::string& given : opt.operands) {
      std::string operand = given;
#if defined(_WIN32)
      // The listing splits wildcards at "/" only; a backslash cannot be
      // part of a Windows file name, so it is a separator here too.
      if (is_wildcard(operand))
         for (char& c : operand)
            if (c == '\\')
               c = '/';
#endif
      if (operand == "-") {
         input_item in;
         in.name           = opt.label;
         in.standard_input = true;
         list.items.push_back(in);
         continue;
      }
      struct stat st;
      if (::stat(operand.c_str(), &st) == 0) {
         if (!S_ISDIR(st.st_mode)) {
            if (!filter.skip_file(operand, true))
               list.items.push_back(file_item(operand));
         } else if (!opt.recursive) {
            list.items.push_back(problem_item(operand, "Is a directory"));
            list.items.back().counts_as_empty = true;
         } else {
            std::string dir = operand;
            while (dir.size() > 1 && dir[dir.size() - 1] == '/')
               dir.erase(dir.size() - 1);
            if (!filter.skip_directory(operand, true))
               add_listing(list, dir == "/" ? "/*" : dir + "/*", operand, filter);
         }
         continue;
      }
      // A wildcard is a file name of its own except while recursing,
      // where it says which files of each directory are searched.
      const int error = errno;
      if (opt.recursive && is_wildcard(operand))
         add_listing(list, operand, operand, filter);
      else
         list.items.push_back(problem_item(operand, std::strerror(error)));
   }
   return list;
}

} // namespace morvik_grep
