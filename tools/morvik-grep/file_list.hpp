// Turning the operands into the ordered list of inputs to search, before
// any is opened.
//
// An operand is standard input ("-"), an existing path, or a wildcard
// ("src/*.cpp": `*` and `?` in the name part only) listed by the library's
// file_iterator.  With -r a wildcard is listed recursively the way the
// library's file search does it: every sub-directory first, depth first,
// each in the platform's listing order, and the directory's own files
// last; a directory operand with -r stands for "DIR/*", every file under
// it; no operand with -r stands for "*", the working directory.  The
// listing names the files of a wildcard without a directory "./name";
// they are printed without that prefix, as the shell (and so grep) would
// name them.  While recursing, symbolic links to directories (on Windows,
// reparse points) are not followed, as with grep -r, which also keeps a
// link loop from being walked until the paths overflow.
//
// Problems found here (a missing file, a directory without -r, a wildcard
// that names nothing, a path too long for the listing's buffers) become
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
};

struct input_list {
   std::vector<input_item> items;    // in search order
   bool                    expanded; // some operand stood for several files (directory, wildcard)
};

input_list collect_inputs(const options& opt);

} // namespace morvik_grep

#endif
