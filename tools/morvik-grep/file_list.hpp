// Turning the operands into the ordered list of inputs to search, before
// any is opened.
//
// An operand is standard input ("-") or a path.  With -r a directory
// operand stands for "DIR/*", every file under it, no operand for "*",
// the working directory, and an operand that names nothing but holds a
// wildcard (`*` and `?` in the name part only: "src/*.cpp") says which
// files of each directory are searched; without -r a wildcard is a name
// like any other, as the shell has already expanded what it could.  The
// listing keeps the library's file search order: every sub-directory
// first, depth first, each in the platform's listing order, and the
// directory's own files last; but the tool walks the directories itself,
// with paths of any length.  The files of a wildcard without a directory
// are printed without a "./" prefix, as the shell (and so grep) would name
// them.  Symbolic links to directories (on Windows, reparse points) are
// not followed, as with grep -r, which also keeps a link loop from being
// walked until the paths overflow.
//
// Problems found here (a missing file, a directory without -r, a wildcard
// that names nothing, a directory that cannot be listed) become
// entries of their own, reported in list order when the search reaches them.
#ifndef MORVIK_GREP_FILE_LIST_HPP
#define MORVIK_GREP_FILE_LIST_HPP

#include "options.hpp"

#include <string>
#include <vector>

namespace morvik_grep {

struct input_item {
   std::string path;                   // what to open
   std::string name;                   // what to print for it
   bool        standard_input = false; // read standard input instead of a file
   std::string problem;                // not empty: report this instead of searching
   bool        counts_as_empty = false; // after the problem, count it as an input without lines
};

struct input_list {
   std::vector<input_item> items;    // in search order
   bool                    expanded; // some operand stood for several files (directory, wildcard)
};

input_list collect_inputs(const options& opt);

} // namespace morvik_grep

#endif
