/*
 * Reading one input and writing what the options ask for.
 *
 * An input is read with the system's read call in chunks of 96 KiB into
 * one buffer that holds the lines not yet searched (and the lines a
 * before-context may still print); it grows only to hold a line longer
 * than a chunk.  A regular file smaller than a chunk gets a buffer of its
 * own size.  The complete lines of the buffer are searched as one
 * text when the patterns allow it (line_matcher::buffer_candidate): one
 * call of the library finds the next line where a match starts, and only
 * that line is asked again on its own, with the exact line semantics;
 * otherwise every line is asked on its own.
 *
 * Binary input, as with GNU grep: every chunk read is looked at, and once
 * one holds a NUL byte (or the file is known to hold a hole) the input is
 * binary from there on.  Its NUL bytes then end lines, so that a line of
 * NULs (/dev/zero, a sparse file) costs no memory; its holes are skipped
 * when an empty line cannot be selected; and instead of lines, the first
 * selected line ends the search of the input with the message
 * "NAME: binary file matches" on standard error.  Lines printed before
 * the chunk that showed the NUL stay printed.  Counts and file lists go
 * on as usual.
 *
 * In a UTF-8 locale a line with an encoding error is binary too, line by
 * line as GNU grep 3.8 decides it: such a line is not printed (with -o, a
 * match with one), the search goes on, a withheld context line uses up
 * the after-context, and the input ends with "binary file matches".  The
 * whole-buffer search then covers runs of ASCII lines, unless the
 * patterns are byte_exact (unicode_text.hpp).
 */
#ifndef MORVIK_GREP_SCANNER_HPP
#define MORVIK_GREP_SCANNER_HPP

#include "line_matcher.hpp"
#include "options.hpp"
#include "reader.hpp"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace morvik_grep {

// The escape sequences that start each coloured part (empty: the part is
// not coloured) and the one that ends a part; all empty without colour.
struct palette {
   std::string selected_match; // ms
   std::string context_match;  // mc
   std::string selected_line;  // sl
   std::string context_line;   // cx
   std::string file;           // fn
   std::string line;           // ln
   std::string byte;           // bn
   std::string sep;            // se
   std::string end;
   bool        reverse = false; // rv
   bool        on      = false;

   // GREP_COLORS' capabilities as GNU grep turns them into sequences.
   static palette colours(const colour_caps& caps);
};

// What searching one input produced, kept until its turn to be printed.
struct file_report {
   std::string out;             // for standard output
   std::string err;             // for standard error
   bool        selected = false; // a line was selected
   bool        failed   = false; // an error was reported
   bool        err_first = false; // err goes out before out (an error found before any output)
   long        count     = 0;     // lines selected
   bool        saw_nul   = false; // a part of a file (file_part) held a NUL byte, or withheld a line (UTF-8 mode)
   // The output starts a group of context lines: it takes the group
   // separator first if some earlier input printed lines.
   bool        lead_separator = false;
};

// Where a report's output goes while it is made: kept whole, or written
// to `stream` whenever it grows past a threshold (a single-threaded run).
struct report_sink {
   file_report& report;
   std::FILE*   stream    = nullptr;
   bool*        printed   = nullptr; // some output was written, by this input or one before
   std::string  separator;           // the group separator's line, coloured

   void flush_if_large()
   {
      if (stream && report.out.size() >= 1 << 16)
         flush();
   }
   void flush();
   // flush() and the stream's own buffer too (--line-buffered).
   void flush_now();
};

// A write to standard output failed; `error` is errno.  Not a
// std::exception, so that no handler of a file's problems takes it: the
// run ends with one message.
struct write_failure {
   int error;
};

// Writes all of [data, data + n) to `stream`; throws write_failure.
void write_all(std::FILE* stream, const char* data, std::size_t n);

// How lines are searched: as the patterns allow, or each on its own (the
// differential test compares the two).
enum class search_mode { automatic, line_by_line };

// A part of a regular file searched on its own (-j on one large file): the
// lines that start at offsets in [begin, end).  Such a scan writes no
// count or file-list line: the parts' counts are added up by the caller
// (report_count), and a part that sees a NUL byte says so in the report,
// since what binary input yields depends on what came before it.
struct file_part {
   long long begin = 0;
   long long end   = -1; // -1: the whole input
};

// Searches `in` and appends its output to the sink.  `name` is the name
// printed for it; `cancel`, when set by another thread, ends the scan
// early (its output is then not wanted).  Read errors throw
// std::runtime_error; a line the matcher gives up on is reported in the
// report's err, once per input, and taken as not matching.
void scan(input_file& in, const std::string& name, const options& opt, bool with_names, const line_matcher& m,
          const palette& pal, report_sink& sink, const std::atomic<bool>* cancel,
          search_mode mode = search_mode::automatic, file_part part = file_part());

// Writes the count or file-list line of an input with `selected` lines
// (for scan, and for inputs that could not be read but count, such as a
// directory named without -r), and sets the report's `selected`.
void report_count(long selected, const std::string& name, const options& opt, bool with_names, const line_matcher& m,
                  const palette& pal, report_sink& sink);

// The group separator's line as printed, colour included.
std::string group_separator_line(const options& opt, const palette& pal);

} // namespace morvik_grep

#endif
