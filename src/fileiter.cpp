/*
 * The paged file view and the wildcard listings.
 *
 * mapfile keeps a table of page pointers, one slot per 4096-byte page, and
 * two lists of slots: `condemed` (pages loaded but referenced by nobody,
 * oldest first) and a list of spare nodes, one for every referenced page.
 * A page that loses its last reference moves a spare node onto `condemed`,
 * so unlocking never allocates and never throws; the list nodes only move
 * between the two lists (splice) until the view is closed.  Loading a page
 * first takes the buffer of the oldest condemned page, and allocates only
 * when none is free.
 *
 * The listing is opendir/readdir over the directory part of the wildcard;
 * names are filtered by iswild, then examined with stat.  iswild is the
 * plain backtracking wildcard test with one addition: every failed attempt
 * to match the text after a `*` from a given name position is remembered,
 * so no attempt is made twice and a mask with many stars stays polynomial.
 */
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#  define _FILE_OFFSET_BITS 64 // 64-bit off_t for fseeko/ftello on 32-bit hosts
#endif

#include <morvik/regex/v4/fileiter.hpp>
#include <morvik/regex/v4/regex_workaround.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include <dirent.h>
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

namespace morvik {
namespace re_detail {

// ================================================================ mapfile

namespace {

const std::size_t page_header = sizeof(std::int32_t);          // the reference count
const std::size_t page_bytes  = page_header + mapfile::buf_size;

std::atomic<long> live_buffers(0);
std::atomic<long> peak_buffers(0);

char* new_page()
{
   char* p = static_cast<char*>(::operator new(page_bytes));
   ::new (static_cast<void*>(p)) std::int32_t(0);
   const long now = ++live_buffers;
   long peak = peak_buffers.load();
   while (now > peak && !peak_buffers.compare_exchange_weak(peak, now)) {
   }
   return p;
}

void delete_page(char* p) noexcept
{
   ::operator delete(p);
   --live_buffers;
}

std::int32_t& count_of(char* page)
{
   return *std::launder(reinterpret_cast<std::int32_t*>(page));
}

bool seek_to(std::FILE* f, std::int64_t offset, int whence)
{
#if defined(_WIN32)
   return _fseeki64(f, offset, whence) == 0;
#else
   return fseeko(f, static_cast<off_t>(offset), whence) == 0;
#endif
}

// The length in 64 bits, so that a file of 4 GiB and some bytes is not
// taken for a short one; -1 when the stream cannot tell (a pipe, say).
std::int64_t get_file_length(std::FILE* f)
{
   if (!seek_to(f, 0, SEEK_END))
      return -1;
#if defined(_WIN32)
   const std::int64_t length = _ftelli64(f);
#else
   const std::int64_t length = ftello(f);
#endif
   if (!seek_to(f, 0, SEEK_SET))
      return -1;
   return length;
}

} // namespace

long mapfile_live_buffers() noexcept
{
   return live_buffers.load();
}

long mapfile_peak_buffers() noexcept
{
   return peak_buffers.load();
}

void mapfile_reset_peak_buffers() noexcept
{
   peak_buffers.store(live_buffers.load());
}

bool mapfile_read_page(std::FILE* f, std::int64_t offset, char* dst, std::size_t n)
{
   // After a failed seek the stream stands wherever it stood: what a read
   // delivered from there would belong to some other page.
   if (!seek_to(f, offset, SEEK_SET))
      return false;
   return std::fread(dst, 1, n, f) == n && !std::ferror(f);
}

mapfile::mapfile(const char* file) : hfile(nullptr), _size(0), _first(nullptr), _last(nullptr)
{
   open(file);
}

mapfile::~mapfile()
{
   close();
}

void mapfile::open(const char* file)
{
   close();
   hfile = std::fopen(file, "rb");
   if (!hfile)
      throw std::runtime_error("Unable to open file.");
   try {
      // The length is held in a signed 32-bit value: a length that cannot
      // be measured, or one of 2 GiB or more, is refused rather than read
      // as a wrapped or truncated length.  With that bound the table has
      // at most 524288 slots; when even that cannot be allocated, the
      // bad_alloc leaves the view closed.
      const std::int64_t length = get_file_length(hfile);
      if (length < 0 || length > (std::numeric_limits<std::int32_t>::max)())
         throw std::runtime_error("Unable to read file.");
      const std::size_t pages = static_cast<std::size_t>((length + buf_size - 1) / buf_size);
      _first = new pointer[pages]();
      _last = _first + pages;
      _size = static_cast<std::int32_t>(length);
   } catch (...) {
      close();
      throw;
   }
}

void mapfile::close()
{
   if (!hfile)
      return;
   for (pointer* p = _first; p != _last; ++p)
      if (*p)
         delete_page(*p);
   delete[] _first;
   _first = _last = nullptr;
   _size = 0;
   std::fclose(hfile);
   hfile = nullptr;
   condemed.clear();
   m_spare_nodes.clear();
}

bool mapfile::read_into(pointer* node) const
{
   const std::int64_t index = node - _first;
   const std::int64_t pages = _last - _first;
   const std::size_t want = index + 1 == pages
      ? static_cast<std::size_t>(_size - static_cast<std::int64_t>(buf_size) * (pages - 1))
      : static_cast<std::size_t>(buf_size);
   return mapfile_read_page(hfile, index * buf_size, *node + page_header, want);
}

void mapfile::lock(pointer* node) const
{
   assert(node >= _first && node <= _last);
   if (node == _last)
      return;
   if (*node) {
      std::int32_t& count = count_of(*node);
      if (count == 0) {
         std::list<pointer*>::iterator i = std::find(condemed.begin(), condemed.end(), node);
         assert(i != condemed.end());
         m_spare_nodes.splice(m_spare_nodes.end(), condemed, i);
      }
      ++count;
      return;
   }

   if (condemed.empty()) {
      m_spare_nodes.push_back(nullptr);
      try {
         *node = new_page();
      } catch (...) {
         m_spare_nodes.pop_back();
         throw;
      }
   } else {
      // The page released longest ago gives up its buffer; it is read
      // again if a position comes back to it.
      pointer* victim = condemed.front();
      *node = *victim;
      *victim = nullptr;
      m_spare_nodes.splice(m_spare_nodes.end(), condemed, condemed.begin());
   }
   count_of(*node) = 1;
   if (!read_into(node)) {
      // Back to unloaded: the bytes were never read, and a later lock may
      // try again on a consistent view.
      delete_page(*node);
      *node = nullptr;
      m_spare_nodes.pop_back();
      throw std::runtime_error("Unable to read file.");
   }
}

void mapfile::unlock(pointer* node) const noexcept
{
   assert(node >= _first && node <= _last);
   if (node == _last)
      return;
   std::int32_t& count = count_of(*node);
   assert(count > 0 && !m_spare_nodes.empty());
   if (--count == 0) {
      std::list<pointer*>::iterator i = m_spare_nodes.begin();
      *i = node;
      condemed.splice(condemed.end(), m_spare_nodes, i);
   }
}

// ======================================================= mapfile_iterator

mapfile_iterator::mapfile_iterator(const mapfile* f, long pos)
   : node(f->slot_of(pos)), file(f), offset(static_cast<std::uint32_t>(pos % mapfile::buf_size))
{
   file->lock(node);
}

// Locking a page that `that` already holds only counts: it cannot throw.
mapfile_iterator::mapfile_iterator(const mapfile_iterator& that)
   : node(that.node), file(that.file), offset(that.offset)
{
   if (file)
      file->lock(node);
}

mapfile_iterator::~mapfile_iterator()
{
   if (file && node)
      file->unlock(node);
}

mapfile_iterator& mapfile_iterator::operator=(const mapfile_iterator& that)
{
   // Taking the new reference first makes self-assignment harmless.
   if (that.file)
      that.file->lock(that.node);
   if (file && node)
      file->unlock(node);
   node = that.node;
   file = that.file;
   offset = that.offset;
   return *this;
}

// Every move locks the new page before it touches the fields: when the
// lock throws, the position is where it was and still holds its page.
void mapfile_iterator::position(long pos)
{
   if (!file)
      return;
   mapfile::pointer* target = file->slot_of(pos);
   const std::uint32_t target_offset = static_cast<std::uint32_t>(pos % mapfile::buf_size);
   if (target != node) {
      file->lock(target);
      mapfile::pointer* old = node;
      node = target;
      offset = target_offset;
      file->unlock(old);
   } else {
      offset = target_offset;
   }
}

void mapfile_iterator::step_to_next_page()
{
   mapfile::pointer* old = node;
   file->lock(old + 1);
   node = old + 1;
   offset = 0;
   file->unlock(old);
}

void mapfile_iterator::step_to_previous_page()
{
   mapfile::pointer* old = node;
   file->lock(old - 1);
   node = old - 1;
   offset = mapfile::buf_size - 1;
   file->unlock(old);
}

// ================================================================ iswild

bool iswild(const char* mask, const char* name)
{
   const std::size_t m = std::strlen(mask);
   const std::size_t n = std::strlen(name);

   // One frame per `*` whose remainder is being tried: the remainder
   // (mask after `at`) is matched against the name from `from`.  Frames
   // nest in mask order, so the k-th frame is always the k-th star.
   struct star {
      std::size_t at;   // the star's index in the mask
      std::size_t from; // name position of the attempt under way or next
   };
   std::vector<star> stars;
   // Failed (star ordinal, name position) attempts; made on first failure.
   std::vector<bool> failed;
   std::size_t star_count = 0;

   const auto mark_failed = [&](std::size_t ordinal, std::size_t from) {
      if (failed.empty()) {
         star_count = static_cast<std::size_t>(std::count(mask, mask + m, '*'));
         failed.assign(star_count * n, false);
      }
      failed[ordinal * n + from] = true;
   };
   const auto has_failed = [&](std::size_t ordinal, std::size_t from) {
      return !failed.empty() && failed[ordinal * n + from];
   };
   // The attempt of the innermost frame failed: remember it and move on.
   const auto fail_innermost = [&]() {
      mark_failed(stars.size() - 1, stars.back().from);
      ++stars.back().from;
   };

   std::size_t mi = 0;
   std::size_t ni = 0;
   for (;;) {
      // A stretch without stars: `?` takes any character, others must equal.
      while (mi < m && ni < n && mask[mi] != '*' && (mask[mi] == '?' || mask[mi] == name[ni])) {
         ++mi;
         ++ni;
      }
      if (mi < m && ni < n && mask[mi] == '*') {
         if (mi + 1 == m)
            return true; // a final star takes the one or more characters left
         stars.push_back(star{mi, ni});
      } else if (mi == m && ni == n) {
         return true;
      } else if (stars.empty()) {
         return false;
      } else {
         fail_innermost();
      }
      // Resume the innermost frame at its next untried start; a frame out
      // of starts fails the attempt of the frame around it.  The remainder
      // is never tried against an empty rest of the name: it holds at
      // least one character (the star was not last), so it could not match.
      for (;;) {
         star& s = stars.back();
         while (s.from < n && has_failed(stars.size() - 1, s.from))
            ++s.from;
         if (s.from < n) {
            mi = s.at + 1;
            ni = s.from;
            break;
         }
         stars.pop_back();
         if (stars.empty())
            return false;
         fail_innermost();
      }
   }
}

// ========================================================= listing helpers

const char* const _fi_sep = "/";
const char* const _fi_sep_alt = "/";

struct _fi_priv_data {
   char  root[fi_max_path]; // directory to list, a null, then the name part of the wildcard
   char* mask;              // where the name part starts, inside root
   DIR*  d;                 // the open listing
};

void overflow_error_if_not_zero(unsigned i)
{
   if (i)
      throw std::overflow_error("String buffer too small");
}

unsigned _fi_attributes(const char* root, const char* name)
{
   // An entry whose full path does not fit in a path buffer is not listed:
   // no path the iterators hand out could name it, and one such name must
   // not end the listing of its directory (nor a whole recursive search).
   char path[fi_max_path];
   if (strcpy_s(path, fi_max_path, root))
      return fi_unlisted;
   if (std::strcmp(root, _fi_sep) != 0 && strcat_s(path, fi_max_path, _fi_sep))
      return fi_unlisted;
   if (strcat_s(path, fi_max_path, name))
      return fi_unlisted;

   // Decided by stat, not by trying to open a directory: an unreadable
   // directory is still a directory, and a FIFO, socket or device is not
   // a file to search (opening a FIFO blocks until a writer comes).  An
   // entry that vanished since it was listed is not listed either.
#if defined(_WIN32)
   struct _stat64 st;
   if (_stat64(path, &st) != 0)
      return fi_unlisted;
   const unsigned type = st.st_mode & _S_IFMT;
   if (type == _S_IFDIR)
      return fi_directory;
   return type == _S_IFREG ? fi_regular_file : fi_unlisted;
#else
   struct stat st;
   if (stat(path, &st) != 0)
      return fi_unlisted;
   if (S_ISDIR(st.st_mode))
      return fi_directory;
   return S_ISREG(st.st_mode) ? fi_regular_file : fi_unlisted;
#endif
}

bool _fi_FindNextFile(_fi_find_handle dat, _fi_find_data* lpFindFileData)
{
   while (dirent* entry = readdir(dat->d)) {
      if (!iswild(dat->mask, entry->d_name))
         continue;
      const unsigned attributes = _fi_attributes(dat->root, entry->d_name);
      // The whole path fitted a path buffer, so the name fits too.
      if (attributes == fi_unlisted || strcpy_s(lpFindFileData->cFileName, fi_max_path, entry->d_name))
         continue;
      lpFindFileData->dwFileAttributes = attributes;
      return true;
   }
   return false;
}

_fi_find_handle _fi_FindFirstFile(const char* lpFileName, _fi_find_data* lpFindFileData)
{
   std::unique_ptr<_fi_priv_data> dat(new _fi_priv_data);
   const std::size_t length = std::strlen(lpFileName);
   const char* sep = std::strrchr(lpFileName, '/');
   if (sep == lpFileName) {
      // "/", a null, then the name part: one character more than the wildcard.
      overflow_error_if_not_zero(length + 2 > fi_max_path);
      std::strcpy(dat->root, _fi_sep);
      dat->mask = dat->root + 2;
      std::strcpy(dat->mask, lpFileName + 1);
   } else if (!sep) {
      // ".", a null, then the whole wildcard: two characters more.
      overflow_error_if_not_zero(length + 3 > fi_max_path);
      std::strcpy(dat->root, ".");
      dat->mask = dat->root + 2;
      std::strcpy(dat->mask, lpFileName);
   } else {
      overflow_error_if_not_zero(strcpy_s(dat->root, fi_max_path, lpFileName));
      dat->mask = dat->root + (sep - lpFileName) + 1;
      dat->mask[-1] = 0;
   }

   dat->d = opendir(dat->root);
   if (!dat->d)
      return nullptr;
   bool found;
   try {
      found = _fi_FindNextFile(dat.get(), lpFindFileData);
   } catch (...) {
      closedir(dat->d);
      throw;
   }
   if (!found) {
      closedir(dat->d);
      return nullptr;
   }
   return dat.release();
}

bool _fi_FindClose(_fi_find_handle dat)
{
   if (dat) {
      closedir(dat->d);
      delete dat;
   }
   return true;
}

bool is_not_current_or_parent_path_string(const _fi_find_data& data)
{
   return std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0;
}

void copy_find_file_result_with_overflow_check(const _fi_find_data& data, char* path, std::size_t max_size)
{
   overflow_error_if_not_zero(strcpy_s(path, max_size, data.cFileName));
}

bool fi_get_file_identity(const char* path, fi_file_identity& id)
{
#if defined(_WIN32)
   // st_ino is always 0 here: ask the file system for the file index.
   HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
   if (h == INVALID_HANDLE_VALUE)
      return false;
   BY_HANDLE_FILE_INFORMATION info;
   const BOOL ok = GetFileInformationByHandle(h, &info);
   CloseHandle(h);
   if (!ok)
      return false;
   id.device = info.dwVolumeSerialNumber;
   id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
   return true;
#else
   struct stat st;
   if (stat(path, &st) != 0)
      return false;
   id.device = static_cast<std::uint64_t>(st.st_dev);
   id.index = static_cast<std::uint64_t>(st.st_ino);
   return true;
#endif
}

// ============================================== file and directory iterators

namespace {

// The iterator's kind: files are the entries that are not directories;
// directories are those other than "." and "..".
bool of_kind(const _fi_find_data& data, bool directories)
{
   if (directories)
      return data.dwFileAttributes == fi_directory && is_not_current_or_parent_path_string(data);
   return data.dwFileAttributes != fi_directory;
}

void release_share(file_iterator_ref* ref) noexcept
{
   if (--ref->count == 0) {
      if (ref->hf)
         _fi_FindClose(ref->hf);
      delete ref;
   }
}

// Frees a share when an exception leaves a constructor.
struct share_guard {
   file_iterator_ref* ref;
   ~share_guard()
   {
      if (ref)
         release_share(ref);
   }
};

file_iterator_ref* new_end_record()
{
   file_iterator_ref* ref = new file_iterator_ref;
   ref->hf = nullptr;
   ref->_data.dwFileAttributes = 0;
   ref->_data.cFileName[0] = 0;
   ref->count = 1;
   return ref;
}

std::size_t room_after(const char* path, const char* ptr)
{
   return fi_max_path - static_cast<std::size_t>(ptr - path);
}

void advance(char* path, char*& ptr, file_iterator_ref* ref, bool directories)
{
   if (!ref->hf)
      return;
   while (_fi_FindNextFile(ref->hf, &ref->_data)) {
      if (of_kind(ref->_data, directories)) {
         copy_find_file_result_with_overflow_check(ref->_data, ptr, room_after(path, ptr));
         return;
      }
   }
   _fi_FindClose(ref->hf);
   ref->hf = nullptr;
   path[0] = 0;
   ptr = path;
}

// Both constructors from a wildcard: the buffers, the listing and the
// first entry of the kind; nothing is kept when a step throws.
void start(const char* wild, char*& root, char*& path, char*& ptr, file_iterator_ref*& ref, bool directories)
{
   std::unique_ptr<char[]> r(new char[fi_max_path]);
   std::unique_ptr<char[]> p(new char[fi_max_path]);
   overflow_error_if_not_zero(strcpy_s(r.get(), fi_max_path, wild));
   char* sep = std::strrchr(r.get(), '/');
   if (sep == r.get()) {
      r[1] = 0;
      overflow_error_if_not_zero(strcpy_s(p.get(), fi_max_path, r.get()));
   } else {
      if (sep)
         *sep = 0;
      else
         r[0] = 0;
      overflow_error_if_not_zero(strcpy_s(p.get(), fi_max_path, r[0] ? r.get() : "."));
      overflow_error_if_not_zero(strcat_s(p.get(), fi_max_path, _fi_sep));
   }
   char* name = p.get() + std::strlen(p.get());

   share_guard guard{new_end_record()};
   guard.ref->hf = _fi_FindFirstFile(wild, &guard.ref->_data);
   if (!guard.ref->hf) {
      p[0] = 0;
      name = p.get();
   } else {
      copy_find_file_result_with_overflow_check(guard.ref->_data, name, room_after(p.get(), name));
      if (!of_kind(guard.ref->_data, directories))
         advance(p.get(), name, guard.ref, directories);
   }
   root = r.release();
   path = p.release();
   ptr = name;
   ref = guard.ref;
   guard.ref = nullptr;
}

void start_at_end(char*& root, char*& path, char*& ptr, file_iterator_ref*& ref)
{
   std::unique_ptr<char[]> r(new char[fi_max_path]);
   std::unique_ptr<char[]> p(new char[fi_max_path]);
   ref = new_end_record();
   r[0] = 0;
   p[0] = 0;
   root = r.release();
   path = p.release();
   ptr = path;
}

void copy_from(const char* other_root, const char* other_path, const char* other_ptr, file_iterator_ref* other_ref,
               char*& root, char*& path, char*& ptr, file_iterator_ref*& ref)
{
   std::unique_ptr<char[]> r(new char[fi_max_path]);
   std::unique_ptr<char[]> p(new char[fi_max_path]);
   // The source buffers are of the same size: these copies always fit.
   strcpy_s(r.get(), fi_max_path, other_root);
   strcpy_s(p.get(), fi_max_path, other_path);
   root = r.release();
   path = p.release();
   ptr = path + (other_ptr - other_path);
   ref = other_ref;
   ++ref->count;
}

void assign_from(const char* other_root, const char* other_path, const char* other_ptr, file_iterator_ref* other_ref,
                 char* root, char* path, char*& ptr, file_iterator_ref*& ref)
{
   if (root == other_root)
      return;
   strcpy_s(root, fi_max_path, other_root);
   strcpy_s(path, fi_max_path, other_path);
   ptr = path + (other_ptr - other_path);
   ++other_ref->count;
   release_share(ref);
   ref = other_ref;
}

void finish(char* root, char* path, file_iterator_ref* ref) noexcept
{
   delete[] root;
   delete[] path;
   release_share(ref);
}

} // namespace

file_iterator::file_iterator() : _root(nullptr), _path(nullptr), ptr(nullptr), ref(nullptr)
{
   start_at_end(_root, _path, ptr, ref);
}

file_iterator::file_iterator(const char* wild) : _root(nullptr), _path(nullptr), ptr(nullptr), ref(nullptr)
{
   start(wild, _root, _path, ptr, ref, false);
}

file_iterator::file_iterator(const file_iterator& other) : _root(nullptr), _path(nullptr), ptr(nullptr), ref(nullptr)
{
   copy_from(other._root, other._path, other.ptr, other.ref, _root, _path, ptr, ref);
}

file_iterator::~file_iterator()
{
   finish(_root, _path, ref);
}

file_iterator& file_iterator::operator=(const file_iterator& other)
{
   assign_from(other._root, other._path, other.ptr, other.ref, _root, _path, ptr, ref);
   return *this;
}

file_iterator file_iterator::operator++(int)
{
   file_iterator old(*this);
   next();
   return old;
}

void file_iterator::next()
{
   advance(_path, ptr, ref, false);
}

directory_iterator::directory_iterator() : _root(nullptr), _path(nullptr), ptr(nullptr), ref(nullptr)
{
   start_at_end(_root, _path, ptr, ref);
}

directory_iterator::directory_iterator(const char* wild) : _root(nullptr), _path(nullptr), ptr(nullptr), ref(nullptr)
{
   start(wild, _root, _path, ptr, ref, true);
}

directory_iterator::directory_iterator(const directory_iterator& other)
   : _root(nullptr), _path(nullptr), ptr(nullptr), ref(nullptr)
{
   copy_from(other._root, other._path, other.ptr, other.ref, _root, _path, ptr, ref);
}

directory_iterator::~directory_iterator()
{
   finish(_root, _path, ref);
}

directory_iterator& directory_iterator::operator=(const directory_iterator& other)
{
   assign_from(other._root, other._path, other.ptr, other.ref, _root, _path, ptr, ref);
   return *this;
}

directory_iterator directory_iterator::operator++(int)
{
   directory_iterator old(*this);
   next();
   return old;
}

void directory_iterator::next()
{
   advance(_path, ptr, ref, true);
}

} // namespace re_detail
} // namespace morvik
