/*
 * tool_byte_count: morvik-grep's byte count, each way the CPU has, and its
 * search for the last occurrence of a byte, against one byte at a time.  The first input byte is the byte counted, the
 * second where the range starts; the rest is the text, copied to a heap
 * array of exactly its size so that a read past either end is reported.
 */
#include "byte_count.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   namespace mg = morvik_grep;
   if (size < 2)
      return 0;
   const char needle = static_cast<char>(data[0]);
   const std::size_t length = size - 2;
   std::unique_ptr<char[]> text(new char[length == 0 ? 1 : length]);
   std::copy(data + 2, data + size, text.get());
   const char* b = text.get() + std::min<std::size_t>(data[1] % 64, length);
   const char* e = text.get() + length;
   const long expected = static_cast<long>(std::count(b, e, needle));
   for (const mg::count_way way : {mg::count_way::plain, mg::count_way::sse2, mg::count_way::avx2})
      if (mg::count_bytes_by(way, b, e, needle) != expected)
         std::abort();
   if (mg::count_bytes(b, e, needle) != expected)
      std::abort();
   const char* last = e;
   while (last != b && *--last != needle) {
   }
   const char* expected_last = last != e && *last == needle ? last : nullptr;
   for (const mg::count_way way : {mg::count_way::plain, mg::count_way::avx2})
      if (mg::find_last_by(way, b, e, needle) != expected_last)
         std::abort();
   if (mg::find_last(b, e, needle) != expected_last)
      std::abort();
   return 0;
}
