/*
 * File access for the file search: a paged, read-only view of a file that
 * the matcher runs over, and wildcard iteration over the files and the
 * sub-directories of one directory.
 *
 * mapfile splits a file into pages of 4096 bytes and reads a page the first
 * time a position needs it.  Every mapfile_iterator holds one reference on
 * the page it is on (none on the end slot of a file whose length is a
 * multiple of the page size); a page whose count drops to 0 stays loaded on
 * the `condemed` list, oldest first, and its buffer is the first one reused
 * for the next page to load.  So one position walking forward needs two
 * buffers, and no more buffers are ever allocated than pages are
 * referenced at once.
 * A position moves by locking its new page before it lets go of the old
 * one: when the lock throws, the position is unchanged and still valid.
 * Files of 2 GiB or more are refused (the length is a signed 32-bit value).
 *
 * file_iterator and directory_iterator list the entries of one directory
 * whose names match the name part of a wildcard ("dir/x*.c"; only "/"
 * separates, and `*` and `?` are the only special characters, matched by
 * iswild).  Every path they build lives in a buffer of 260 characters: a
 * wildcard that does not fit raises std::overflow_error, and an entry whose
 * full path would not fit is not listed.  Whether an entry is a directory
 * is decided by stat; FIFOs, sockets, devices and entries that vanish while
 * the listing runs are not listed at all.  Copies of an iterator share one
 * listing, so an iterator is a single-pass input position.
 *
 * Views, iterators and listings belong to one thread at a time.
 *
 * Tested in tests/unit/paged_file_view.cpp,
 * tests/unit/wildcard_listing.cpp; as a client links them,
 * tests/api/file_access.cpp.
 */
#ifndef MORVIK_REGEX_V4_FILEITER_HPP
#define MORVIK_REGEX_V4_FILEITER_HPP

#include <morvik/regex/config.hpp>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <list>

namespace morvik {
namespace re_detail {

// ------------------------------------------------------------ paged view

class mapfile_iterator;

class MORVIK_REGEX_DECL mapfile {
public:
   typedef char*            pointer;  // a page: 4-byte reference count, then the bytes
   typedef mapfile_iterator iterator;

   enum sizes { buf_size = 4096 };

   explicit mapfile(const char* file);
   ~mapfile();
   mapfile(const mapfile&) = delete;
   mapfile& operator=(const mapfile&) = delete;

   void open(const char* file);
   void close();

   iterator begin() const;
   iterator end() const;

   long size() const { return _size; }
   bool valid() const { return hfile != nullptr; }

   // Adds or drops a reference on the page of slot `node`; the end slot
   // `_last` is accepted and ignored.  `lock` loads the page when needed
   // and throws std::runtime_error when it cannot be read; `unlock` never
   // throws (it is called from destructors).
   void lock(pointer* node) const;
   void unlock(pointer* node) const noexcept;

private:
   friend class mapfile_iterator;

   pointer* slot_of(long pos) const
   {
      assert(pos >= 0 && pos <= _size);
      return _first ? _first + pos / buf_size : nullptr;
   }
   bool read_into(pointer* node) const;

   std::FILE*                          hfile;          // the open file; null when closed
   std::int32_t                        _size;          // length of the file in bytes
   pointer*                            _first;         // first slot of the page table
   pointer*                            _last;          // one past the last slot
   mutable std::list<pointer*>         condemed;       // loaded slots with count 0, oldest first
   mutable std::list<pointer*>         m_spare_nodes;  // one list node per referenced page, so unlock never allocates
};

class MORVIK_REGEX_DECL mapfile_iterator {
public:
   typedef std::random_access_iterator_tag iterator_category;
   typedef char                            value_type;
   typedef long                            difference_type;
   typedef const char*                     pointer;
   typedef const char&                     reference;

   mapfile_iterator() noexcept : node(nullptr), file(nullptr), offset(0) {}
   mapfile_iterator(const mapfile* f, long position);
   mapfile_iterator(const mapfile_iterator& that);
   ~mapfile_iterator();
   mapfile_iterator& operator=(const mapfile_iterator& that);

   long position() const
   {
      return file ? static_cast<long>(node - file->_first) * mapfile::buf_size + static_cast<long>(offset) : 0;
   }
   void position(long pos);

   // The byte stays addressable while some position is on its page.
   reference operator*() const
   {
      static const char no_file = 0;
      return file ? (*node)[4 + offset] : no_file;
   }
   value_type operator[](difference_type off) const { return *(*this + off); }

   // Inside a page a step is a plain offset change; only a crossing calls
   // out to lock the neighbouring page.
   mapfile_iterator& operator++()
   {
      if (file && offset + 1 == mapfile::buf_size)
         step_to_next_page();
      else
         ++offset;
      return *this;
   }
   mapfile_iterator operator++(int)
   {
      mapfile_iterator old(*this);
      ++*this;
      return old;
   }
   mapfile_iterator& operator--()
   {
      if (file && offset == 0)
         step_to_previous_page();
      else
         --offset;
      return *this;
   }
   mapfile_iterator operator--(int)
   {
      mapfile_iterator old(*this);
      --*this;
      return old;
   }

   mapfile_iterator& operator+=(difference_type off)
   {
      position(position() + off);
      return *this;
   }
   mapfile_iterator& operator-=(difference_type off)
   {
      position(position() - off);
      return *this;
   }
   friend mapfile_iterator operator+(const mapfile_iterator& i, difference_type off)
   {
      mapfile_iterator r(i);
      r += off;
      return r;
   }
   friend mapfile_iterator operator+(difference_type off, const mapfile_iterator& i) { return i + off; }
   friend mapfile_iterator operator-(const mapfile_iterator& i, difference_type off)
   {
      mapfile_iterator r(i);
      r -= off;
      return r;
   }
   friend difference_type operator-(const mapfile_iterator& a, const mapfile_iterator& b)
   {
      return a.position() - b.position();
   }

   friend bool operator==(const mapfile_iterator& a, const mapfile_iterator& b)
   {
      return a.file == b.file && a.node == b.node && a.offset == b.offset;
   }
   friend bool operator!=(const mapfile_iterator& a, const mapfile_iterator& b) { return !(a == b); }
   friend bool operator<(const mapfile_iterator& a, const mapfile_iterator& b) { return a.position() < b.position(); }
   friend bool operator>(const mapfile_iterator& a, const mapfile_iterator& b) { return b < a; }
   friend bool operator<=(const mapfile_iterator& a, const mapfile_iterator& b) { return !(b < a); }
   friend bool operator>=(const mapfile_iterator& a, const mapfile_iterator& b) { return !(a < b); }

private:
   void step_to_next_page();
   void step_to_previous_page();

   mapfile::pointer* node;   // page slot of the position; `_last` for the end on a page boundary
   const mapfile*    file;   // the view; null for a default-constructed position
   std::uint32_t     offset; // offset inside the page, 0..4095
};

inline mapfile::iterator mapfile::begin() const
{
   return mapfile_iterator(this, 0);
}

inline mapfile::iterator mapfile::end() const
{
   return mapfile_iterator(this, _size);
}

// Page buffers alive in the process, and the most alive at once since the
// last reset: what a test of a long scan counts to see that pages recycle.
long mapfile_live_buffers() noexcept;
long mapfile_peak_buffers() noexcept;
void mapfile_reset_peak_buffers() noexcept;

// Reads `n` bytes at `offset` into `dst`; false when the seek or the read
// fails or delivers less.  Nothing is read after a failed seek.
bool mapfile_read_page(std::FILE* f, std::int64_t offset, char* dst, std::size_t n);

// ------------------------------------------------------- directory listing

enum {
   fi_max_path = 260 // characters in every path buffer, terminator included
};

// What the listing knows of an entry (`dwFileAttributes`).
enum {
   fi_regular_file = 0, // a plain file
   fi_directory    = 1, // a directory (or a link to one)
   fi_unlisted     = 2  // anything else: not listed (see _fi_attributes)
};

extern MORVIK_REGEX_DECL const char* const _fi_sep;
extern MORVIK_REGEX_DECL const char* const _fi_sep_alt;

struct _fi_find_data {
   std::uint32_t dwFileAttributes;       // fi_directory or fi_regular_file
   char          cFileName[fi_max_path]; // the entry's name
};

struct _fi_priv_data;                    // an open listing, private to the library
typedef _fi_priv_data* _fi_find_handle;  // null: no listing

struct file_iterator_ref {
   _fi_find_handle hf;    // the listing; null at the end
   _fi_find_data   _data; // the current entry
   std::int32_t    count; // iterators sharing this record
};

// The listing helpers the iterators are made of, exported for clients that
// list directories their own way.  iswild(mask, name): whether name matches
// the wildcard mask (`*` any run of characters, at least one when it ends
// the mask; `?` one character; case matters).  _fi_FindFirstFile opens
// a listing of the wildcard and returns null when nothing matches;
// _fi_FindNextFile moves to the next match (false at the end);
// _fi_FindClose frees a listing (null is accepted).  _fi_attributes tells
// fi_directory, fi_regular_file or fi_unlisted for root + "/" + name.
MORVIK_REGEX_DECL bool iswild(const char* mask, const char* name);
MORVIK_REGEX_DECL unsigned _fi_attributes(const char* root, const char* name);
MORVIK_REGEX_DECL _fi_find_handle _fi_FindFirstFile(const char* lpFileName, _fi_find_data* lpFindFileData);
MORVIK_REGEX_DECL bool _fi_FindNextFile(_fi_find_handle dat, _fi_find_data* lpFindFileData);
MORVIK_REGEX_DECL bool _fi_FindClose(_fi_find_handle dat);
MORVIK_REGEX_DECL bool is_not_current_or_parent_path_string(const _fi_find_data& data);
MORVIK_REGEX_DECL void copy_find_file_result_with_overflow_check(const _fi_find_data& data, char* path,
                                                                 std::size_t max_size);
MORVIK_REGEX_DECL void overflow_error_if_not_zero(unsigned i);

// Identity of a file or directory (device and inode, or volume and file
// index): two paths that name one directory, through links or not, give
// equal identities.  False when the path cannot be examined.
struct fi_file_identity {
   std::uint64_t device; // device or volume serial number
   std::uint64_t index;  // inode or file index on that device
};
MORVIK_REGEX_DECL bool fi_get_file_identity(const char* path, fi_file_identity& id);
inline bool operator==(const fi_file_identity& a, const fi_file_identity& b)
{
   return a.device == b.device && a.index == b.index;
}

class MORVIK_REGEX_DECL file_iterator {
public:
   typedef std::input_iterator_tag iterator_category;
   typedef const char*             value_type;
   typedef std::ptrdiff_t          difference_type;
   typedef const char* const*      pointer;
   typedef const char*             reference;

   file_iterator();
   explicit file_iterator(const char* wild);
   file_iterator(const file_iterator& other);
   ~file_iterator();
   file_iterator& operator=(const file_iterator& other);

   const char* root() const { return _root; }
   const char* path() const { return _path; }
   const char* operator*() const { return _path; }
   file_iterator& operator++()
   {
      next();
      return *this;
   }
   file_iterator operator++(int);
   void next();

   friend bool operator==(const file_iterator& a, const file_iterator& b)
   {
      return a.ref->hf == nullptr && b.ref->hf == nullptr;
   }
   friend bool operator!=(const file_iterator& a, const file_iterator& b) { return !(a == b); }

private:
   char*              _root; // directory part of the wildcard
   char*              _path; // directory, "/", then the current entry's name; empty at the end
   char*              ptr;   // where the entry's name starts in _path
   file_iterator_ref* ref;   // the shared listing
};

class MORVIK_REGEX_DECL directory_iterator {
public:
   typedef std::input_iterator_tag iterator_category;
   typedef const char*             value_type;
   typedef std::ptrdiff_t          difference_type;
   typedef const char* const*      pointer;
   typedef const char*             reference;

   directory_iterator();
   explicit directory_iterator(const char* wild);
   directory_iterator(const directory_iterator& other);
   ~directory_iterator();
   directory_iterator& operator=(const directory_iterator& other);

   const char* root() const { return _root; }
   const char* path() const { return _path; }
   const char* operator*() const { return _path; }
   directory_iterator& operator++()
   {
      next();
      return *this;
   }
   directory_iterator operator++(int);
   void next();

   static const char* separator() { return _fi_sep; }

   friend bool operator==(const directory_iterator& a, const directory_iterator& b)
   {
      return a.ref->hf == nullptr && b.ref->hf == nullptr;
   }
   friend bool operator!=(const directory_iterator& a, const directory_iterator& b) { return !(a == b); }

private:
   char*              _root; // directory part of the wildcard
   char*              _path; // directory, "/", then the current entry's name; empty at the end
   char*              ptr;   // where the entry's name starts in _path
   file_iterator_ref* ref;   // the shared listing
};

} // namespace re_detail
} // namespace morvik

#endif
