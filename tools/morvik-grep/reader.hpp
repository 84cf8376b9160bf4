/*
 * One input opened for reading with the system's read call: a file, a
 * device, a pipe or standard input, of any size (offsets are 64 bits on
 * every platform, so files of 2 GiB and more are read like any other).
 *
 * Sparse files: where the platform reports holes (SEEK_DATA/SEEK_HOLE), a
 * file with a hole ahead is known to hold NUL bytes before those bytes are
 * read, and the scanner may ask to jump over a hole instead of reading its
 * zeros.  The question is put to the system only when it is first asked
 * and bytes of the file remain: a small file read whole shows its holes as
 * the zeros read, without the two extra seeks.
 */
#ifndef MORVIK_GREP_READER_HPP
#define MORVIK_GREP_READER_HPP

#include <cstddef>
#include <string>

namespace morvik_grep {

// What a path names, without opening it.
enum class path_kind { missing, directory, other };

// stat() of `path`, with a 64-bit size everywhere; on failure `error`
// holds errno.
path_kind classify_path(const char* path, int& error);

// The size of the regular file `path`, or -1 for anything else.
long long regular_file_size(const char* path);

class input_file {
public:
   // Opens `path`; throws std::runtime_error with the system's message.
   explicit input_file(const char* path);
   // Standard input, which is not closed.
   input_file();
   ~input_file();
   input_file(const input_file&) = delete;
   input_file& operator=(const input_file&) = delete;

   // Reads up to `n` bytes into `dst`; 0 at the end of the input.  A read
   // error throws std::runtime_error with the system's message.
   std::size_t read(char* dst, std::size_t n);

   // Moves past the hole the next read would start in, if the platform
   // can tell; returns the number of bytes skipped (all NUL).  At a hole
   // that runs to the end of the file, the next read returns 0.
   long long skip_hole();

   // Moves to `offset` (a regular file only); throws std::runtime_error.
   void seek(long long offset);

   // The part of the file (as long as it was when opened) not read yet
   // holds a hole.  A hole in what was read came back as NUL bytes.
   bool has_hole();

   // What was opened is a directory (which POSIX systems let one open).
   bool directory() const { return m_directory; }

   // For a regular file: its size when opened and the bytes consumed so
   // far (read or skipped), so that a file that shrank can be told.
   bool      regular() const { return m_regular; }
   long long size_at_open() const { return m_size; }
   long long consumed() const { return m_offset; }

private:
   void inspect(bool at_start);

   enum class hole_answer { unknown, yes, no };

   int         m_fd;
   bool        m_owned;
   bool        m_regular   = false;
   bool        m_directory = false;
   hole_answer m_hole      = hole_answer::no; // unknown: not asked yet
   long long   m_size      = 0;
   long long   m_offset    = 0;
};

} // namespace morvik_grep

#endif
