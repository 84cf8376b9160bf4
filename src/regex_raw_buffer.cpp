/*
 * Out-of-line members of raw_storage: growth and insertion.  Both keep the
 * offsets of the bytes in use, so the relative links of a program under
 * construction stay valid when the block moves.
 */
#include <morvik/regex/v4/regex_raw_buffer.hpp>

#include <cstring>
#include <limits>
#include <new>

namespace morvik {
namespace re_detail {

raw_storage::~raw_storage()
{
   ::operator delete(start);
}

void raw_storage::resize(size_type n)
{
   size_type newsize = start ? static_cast<size_type>(last - start) : 1024;
   // Doubling past half the address space cannot succeed; say so instead
   // of looping on a wrapped size.
   const size_type limit = (std::numeric_limits<size_type>::max)() / 2;
   while (newsize < n) {
      if (newsize > limit)
         throw std::bad_alloc();
      newsize *= 2;
   }
   newsize = (newsize + padding_mask) & ~static_cast<size_type>(padding_mask);

   pointer block = static_cast<pointer>(::operator new(newsize));
   const size_type used = size();
   if (used)
      std::memcpy(block, start, used);
   ::operator delete(start);
   start = block;
   end = start + used;
   last = start + newsize;
}

void* raw_storage::insert(size_type pos, size_type n)
{
   if (static_cast<size_type>(last - end) < n)
      resize(n + size());
   pointer result = start + pos;
   const size_type tail = size() - pos;
   if (tail)
      std::memmove(result + n, result, tail);
   end += n;
   return result;
}

} // namespace re_detail
} // namespace morvik
