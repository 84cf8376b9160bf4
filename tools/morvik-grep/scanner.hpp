/*
 * Reading one input line by line and writing what the options ask for.
 *
 * A regular file is read through the library's paged view (mapfile): a
 * line is found page by page and copied into one reused buffer, so memory
 * holds a line and a couple of pages whatever the file's size.  Standard
 * input and other files that cannot be paged (pipes, devices) are read in
 * 32 KiB chunks.  An input is binary when its first 32 KiB hold a NUL byte;
 * a selected line of a binary input prints "Binary file NAME matches" once
 * instead of lines (counts and file lists are unaffected), and a NUL byte
 * further on is part of its line like any other byte.
 */
#ifndef MORVIK_GREP_SCANNER_HPP
#define MORVIK_GREP_SCANNER_HPP

#include "line_matcher.hpp"
#include "options.hpp"

#include <morvik/regex/v4/fileiter.hpp>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace morvik_grep {

// Escape sequences around each coloured part; all empty without colour.
struct palette {
   const char* match = "";     // before a match
   const char* file  = "";     // before a file name
   const char* line  = "";     // before a line number
   const char* sep   = "";     // before a separator
   const char* end   = "";     // after each of them
   bool        on    = false;

   static palette colours();   // GNU grep's default colours
};

// What searching one input produced, kept until its turn to be printed.
struct file_report {
   std::string out;             // for standard output
   std::string err;             // for standard error
   bool        selected = false; // a line was selected
   bool        failed   = false; // an error was reported
};

// Where a report's output goes while it is made: kept whole, or written
// to `stream` whenever it grows past a threshold (a single-threaded run).
struct report_sink {
   file_report& report;
   std::FILE*   stream = nullptr;

   void flush_if_large()
   {
      if (stream && report.out.size() >= 1 << 16)
         flush();
   }
   void flush()
   {
      if (stream && !report.out.empty()) {
         std::fwrite(report.out.data(), 1, report.out.size(), stream);
         report.out.clear();
      }
   }
};

class line_source {
public:
   virtual ~line_source() = default;
   // The next line without its line feed; false at the end of the input.
   // Read errors throw std::runtime_error.
   virtual bool next(std::string& line) = 0;
   // A NUL byte in the first 32 KiB.
   virtual bool binary() const = 0;
};

// A regular file through the paged view.  Throws std::runtime_error when
// it cannot be opened or read.
class mapped_source : public line_source {
public:
   explicit mapped_source(const char* path);
   bool next(std::string& line) override;
   bool binary() const override { return m_binary; }

private:
   morvik::re_detail::mapfile          m_view;   // the file
   morvik::re_detail::mapfile_iterator m_pos;    // start of the next line
   morvik::re_detail::mapfile_iterator m_end;    // end of the file
   bool                                m_binary; // NUL in the first 32 KiB
};

// A stream read in chunks (standard input, pipes, devices).  The stream
// is not closed.
class stream_source : public line_source {
public:
   explicit stream_source(std::FILE* f);
   bool next(std::string& line) override;
   bool binary() const override { return m_binary; }

private:
   bool refill();

   std::FILE*        m_file;   // the stream
   std::vector<char> m_buffer; // the current chunk
   std::size_t       m_pos;    // next unread byte of the chunk
   std::size_t       m_len;    // bytes in the chunk
   bool              m_binary; // NUL in the first chunk
};

// Searches `src` and appends its output to the sink.  `name` is the name
// printed for it; `cancel`, when set by another thread, ends the scan
// early (its output is then not wanted).
void scan(line_source& src, const std::string& name, const options& opt, bool with_names, const line_matcher& m,
          const palette& pal, report_sink& sink, const std::atomic<bool>* cancel);

} // namespace morvik_grep

#endif
