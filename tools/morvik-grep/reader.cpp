/*
 * Keeps a descriptor together with a running position, m_offset, which reads, seeks and hole jumps
 * all update. Both constructors end in inspect, which takes type and size from the open descriptor
 * and leaves the hole question open only for a regular file whose position is known. has_hole
 * settles that question once, and skip_hole consults its answer before looking for data. The two
 * path functions work by name alone and share no state with an open input.
 */
#include "reader.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace morvik_grep {

namespace {

[[noreturn]] void fail(int error)
{
   throw std::runtime_error(std::strerror(error));
}

#if defined(_WIN32)
// The 64-bit forms: the plain ones of a 32-bit runtime refuse sizes of
// 2 GiB and more.
typedef struct _stati64 stat_type;
int stat_path(const char* path, stat_type* st) { return ::_stati64(path, st); }
int stat_fd(int fd, stat_type* st) { return ::_fstati64(fd, st); }
#else
typedef struct stat stat_type;
int stat_path(const char* path, stat_type* st) { return ::stat(path, st); }
int stat_fd(int fd, stat_type* st) { return ::fstat(fd, st); }
#endif

} // namespace

path_kind classify_path(const char* path, int& error)
{
   stat_type st;
   if (stat_path(path, &st) != 0) {
      error = errno;
      return path_kind::missing;
   }
   return (st.st_mode & S_IFMT) == S_IFDIR ? path_kind::directory : path_kind::other;
}

long long regular_file_size(const char* path)
{
   stat_type st;
   // An empty regular file gives 0, so only -1 means that there is no size to use.
   if (stat_path(path, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG)
      return -1;
   return static_cast<long long>(st.st_size);
}

input_file::input_file(const char* path) : m_fd(-1), m_owned(true)
{
#if defined(_WIN32)
   m_fd = ::_open(path, _O_RDONLY | _O_BINARY);
#else
   m_fd = ::open(path, O_RDONLY);
#endif
   if (m_fd < 0)
      fail(errno);
   inspect(true);
}

input_file::input_file() : m_fd(0), m_owned(false)
{
   inspect(false);
}

input_file::~input_file()
{
   if (m_owned) {
#if defined(_WIN32)
      ::_close(m_fd);
#else
      ::close(m_fd);
#endif
   }
}

// `at_start`: the file was just opened, at offset 0.
void input_file::inspect(bool at_start)
{
   stat_type st;
   // On failure the defaults stand: not regular, size 0, no holes; read still works.
   if (stat_fd(m_fd, &st) != 0)
      return;
   m_directory = (st.st_mode & S_IFMT) == S_IFDIR;
   if ((st.st_mode & S_IFMT) != S_IFREG)
      return;
   m_regular = true;
   m_size    = static_cast<long long>(st.st_size);
#if defined(SEEK_HOLE) && !defined(_WIN32)
   // Standard input may be a regular file opened at some offset: reading,
   // and the look for holes, start there.
   if (!at_start) {
      const off_t start = ::lseek(m_fd, 0, SEEK_CUR);
      if (start < 0)
         return;
      m_offset = static_cast<long long>(start);
   }
   m_hole = hole_answer::unknown;
#else
   (void)at_start;
#endif
}

bool input_file::has_hole()
{
#if defined(SEEK_HOLE) && !defined(_WIN32)
   if (m_hole == hole_answer::unknown) {
      // Set before asking, so that a failed lseek counts as no and is not repeated.
      m_hole = hole_answer::no;
      if (m_offset < m_size) {
         const off_t here = static_cast<off_t>(m_offset);
         const off_t hole = ::lseek(m_fd, here, SEEK_HOLE);
         // A file without holes reports one at its very end: for 4096 bytes lseek returns 4096,
         // which is not below m_size.
         if (hole >= 0 && static_cast<long long>(hole) < m_size)
            m_hole = hole_answer::yes;
         ::lseek(m_fd, here, SEEK_SET);
      }
   }
#endif
   return m_hole == hole_answer::yes;
}

void input_file::seek(long long offset)
{
#if defined(_WIN32)
   const bool moved = ::_lseeki64(m_fd, offset, SEEK_SET) == offset;
#else
   const bool moved = ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
#endif
   if (!moved)
      fail(errno);
   // Changed only after the move succeeded, since consumed() and the hole calls rely on it.
   m_offset = offset;
}

std::size_t input_file::read(char* dst, std::size_t n)
{
   // One call reads at most 1 GiB: the Windows call counts in unsigned int.
   if (n > (1u << 30))
      n = 1u << 30;
   for (;;) {
#if defined(_WIN32)
      const int got = ::_read(m_fd, dst, static_cast<unsigned>(n));
#else
      const ssize_t got = ::read(m_fd, dst, n);
#endif
      if (got >= 0) {
         m_offset += got;
         return static_cast<std::size_t>(got);
      }
      // A signal that interrupts the call before any byte arrives only repeats it.
      if (errno != EINTR)
         fail(errno);
   }
}

long long input_file::skip_hole()
{
#if defined(SEEK_DATA) && !defined(_WIN32)
   // A yes stays after the hole is passed, so the position is still checked below.
   if (!has_hole())
      return 0;
   const off_t here = static_cast<off_t>(m_offset);
   off_t data = ::lseek(m_fd, here, SEEK_DATA);
   if (data < 0) {
      // ENXIO means no data follows this position.
      if (errno != ENXIO)
         return 0; // no answer: read the zeros
      // Only a hole from here to the end: jump to the end.
      data = ::lseek(m_fd, 0, SEEK_END);
      if (data < 0)
         return 0;
   }
   if (data <= here) {
      ::lseek(m_fd, here, SEEK_SET);
      return 0;
   }
   // The descriptor already stands at the data: from 4096 to data at 65536, 61440 bytes are
   // skipped.
   m_offset = static_cast<long long>(data);
   return static_cast<long long>(data - here);
#else
   return 0;
#endif
}

} // namespace morvik_grep
