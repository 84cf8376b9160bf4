/*
 * File name globs for --include, --exclude and --exclude-dir, matched as
 * GNU grep matches them: fnmatch(3) without flags, our own matcher so that
 * Windows matches alike.  '*' and '?' match any characters, '/' included,
 * and a leading '.' is not special; [...] is a bracket expression ('!' or
 * '^' negates; ranges; the [:name:] classes of the C locale) and a
 * backslash takes the next character literally.  A '[' that is not closed
 * is an ordinary character.
 */
#ifndef MORVIK_GREP_GLOB_HPP
#define MORVIK_GREP_GLOB_HPP

#include "options.hpp"

#include <string>
#include <vector>

namespace morvik_grep {

// Whether all of `name` matches `glob`.
bool glob_match(const char* glob, const char* name);

// Which files and directories the --include, --exclude and --exclude-dir
// globs leave out.  A name met while recursing is matched by its last
// component; a name given on the command line matches when the whole of
// it or any part after a '/' does (so --exclude=s/y.c skips tree/s/y.c
// given as an operand).  Among --include and --exclude the last one that
// matches decides; when none matches, the file is searched unless the
// first of them is an --include.
class file_filter {
public:
   explicit file_filter(const options& opt);

   bool active() const { return !m_files.empty() || !m_directories.empty(); }
   bool skip_file(const std::string& path, bool command_line) const;
   bool skip_directory(const std::string& path, bool command_line) const;

private:
   std::vector<name_glob>   m_files;
   std::vector<std::string> m_directories;
};

} // namespace morvik_grep

#endif
