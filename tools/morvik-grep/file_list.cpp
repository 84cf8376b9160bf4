#include "file_list.hpp"
#include "glob.hpp"

#include <morvik/regex/v4/fileiter.hpp>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/types.h>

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

using morvik::re_detail::directory_iterator;
using morvik::re_detail::file_iterator;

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

// The library's recursive listing order: each sub-directory's files (its
// own sub-directories' first), then the directory's own files.  `seen`
// counts the files listed, also those the globs leave out.
void build_file_list(std::vector<input_item>& out, const std::string& wild, bool recurse, const file_filter& filter,
                     std::size_t& seen)
{
   file_iterator files(wild.c_str());
   const file_iterator end;
   if (recurse) {
      std::string dirs = *files.root() ? files.root() : ".";
      if (dirs[dirs.size() - 1] != '/')
         dirs += directory_iterator::separator();
      dirs += "*";
      const std::string::size_type slash = wild.rfind('/');
      const std::string mask = slash == std::string::npos ? wild : wild.substr(slash + 1);
      const directory_iterator no_more;
      for (directory_iterator d(dirs.c_str()); d != no_more; ++d) {
         if (is_symbolic_link(*d) || filter.skip_directory(*d, false))
            continue;
         const std::string sub = std::string(*d) + directory_iterator::separator() + mask;
         try {
            build_file_list(out, sub, true, filter, seen);
         } catch (const std::overflow_error& e) {
            out.push_back(problem_item(*d, e.what()));
         }
      }
   }
   for (; files != end; ++files, ++seen)
      if (!filter.skip_file(*files, false))
         out.push_back(file_item(*files));
}

void add_listing(input_list& list, const std::string& wild, const std::string& shown_as, bool recurse,
                 const file_filter& filter)
{
   const std::size_t before = list.items.size();
   std::size_t seen = 0;
   try {
      build_file_list(list.items, wild, recurse, filter, seen);
   } catch (const std::overflow_error& e) {
      list.items.push_back(problem_item(shown_as, e.what()));
   }
   list.expanded = true;
   if (list.items.size() == before && seen == 0 && is_wildcard(shown_as))
      list.items.push_back(problem_item(shown_as, std::strerror(ENOENT)));
   // A wildcard without a directory is listed from "." and its paths come
   // back as "./name"; they are printed as the shell would name them.
   if (wild.find('/') == std::string::npos)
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
         in.name           = "(standard input)";
         in.standard_input = true;
         list.items.push_back(in);
         return list;
      }
      add_listing(list, "*", ".", true, filter);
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
         in.name           = "(standard input)";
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
         } else {
            std::string dir = operand;
            while (dir.size() > 1 && dir[dir.size() - 1] == '/')
               dir.erase(dir.size() - 1);
            if (!filter.skip_directory(operand, true))
               add_listing(list, dir == "/" ? "/*" : dir + "/*", operand, true, filter);
         }
         continue;
      }
      const int error = errno;
      if (is_wildcard(operand))
         add_listing(list, operand, operand, opt.recursive, filter);
      else
         list.items.push_back(problem_item(operand, std::strerror(error)));
   }
   return list;
}

} // namespace morvik_grep
