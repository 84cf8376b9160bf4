/*
 * raw_storage: the growable byte buffer that holds a compiled program.
 *
 * Nodes are laid end to end, each starting at a multiple of padding_size
 * from the start of the block.  Growth doubles the capacity (starting at
 * 1024 bytes), so appending is amortised constant time.  While a program is
 * being built its links are byte offsets, which survive both growth (the
 * block may move) and insertion (bytes after the insertion point move up).
 *
 * Tested in tests/unit/raw_storage.cpp, tests/unit/platform.cpp.
 */
#ifndef MORVIK_REGEX_V4_REGEX_RAW_BUFFER_HPP
#define MORVIK_REGEX_V4_REGEX_RAW_BUFFER_HPP

#include <morvik/regex/config.hpp>

#include <cstddef>

namespace morvik {
namespace re_detail {

// Alignment of every node record.  Nodes hold pointer links, so the unit is
// the alignment of a pointer on the target: 4 on 32-bit Windows, 8 on
// 64-bit Linux.  The node header checks that no record needs more.
enum {
   padding_size = alignof(void*) > alignof(std::ptrdiff_t) ? alignof(void*) : alignof(std::ptrdiff_t),
   padding_mask = padding_size - 1
};

class MORVIK_REGEX_DECL raw_storage {
public:
   typedef std::size_t    size_type;
   typedef unsigned char* pointer;

   raw_storage() noexcept : last(nullptr), start(nullptr), end(nullptr) {}
   ~raw_storage();
   raw_storage(const raw_storage&) = delete;
   raw_storage& operator=(const raw_storage&) = delete;

   // Grows the block so that it holds at least n bytes.
   void resize(size_type n);

   // Makes room for n more bytes and returns the address of the first one.
   void* extend(size_type n)
   {
      if (static_cast<size_type>(last - end) < n)
         resize(n + static_cast<size_type>(end - start));
      pointer result = end;
      end += n;
      return result;
   }

   // Opens a gap of n bytes at offset pos and returns its address.
   void* insert(size_type pos, size_type n);

   size_type size() const noexcept { return static_cast<size_type>(end - start); }
   size_type capacity() const noexcept { return static_cast<size_type>(last - start); }
   void* data() const noexcept { return start; }
   size_type index(void* ptr) const noexcept
   {
      return static_cast<size_type>(static_cast<pointer>(ptr) - start);
   }
   void clear() noexcept { end = start; }

   // Rounds the size up to a multiple of padding_size.  The padding bytes
   // are not written: nothing ever reads them.
   void align() noexcept
   {
      end = start + ((size() + padding_mask) & ~static_cast<size_type>(padding_mask));
   }

   void swap(raw_storage& that) noexcept
   {
      pointer t;
      t = start; start = that.start; that.start = t;
      t = end;   end = that.end;     that.end = t;
      t = last;  last = that.last;   that.last = t;
   }

private:
   pointer last;  // one past the end of the block (capacity end)
   pointer start; // start of the block, null before the first allocation
   pointer end;   // one past the last byte in use
};

} // namespace re_detail
} // namespace morvik

#endif
