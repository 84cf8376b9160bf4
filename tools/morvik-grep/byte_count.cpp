#include "byte_count.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
#  define MORVIK_GREP_X86_SIMD 1
#  include <immintrin.h>
#endif

namespace morvik_grep {

namespace {

// Eight bytes at a time, then one: where no vector way applies, and for
// the tails of the vector ways.
long count_plain(const char* b, const char* e, char c)
{
   long n = 0;
   const std::uint64_t ones = 0x0101010101010101u;
   const std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
   const std::uint64_t pattern = ones * static_cast<unsigned char>(c);
   for (; e - b >= 8; b += 8) {
      std::uint64_t w;
      std::memcpy(&w, b, 8);
      w ^= pattern; // a zero byte where the byte was c
      // The high bit of each byte is set exactly where the byte is zero;
      // shifted down to ones, the multiplication sums them in the top byte.
      const std::uint64_t zero = ~(((w & low7) + low7) | w | low7);
      n += static_cast<long>((((zero >> 7) * ones) >> 56));
   }
   for (; b != e; ++b)
      n += *b == c;
   return n;
}

// Eight bytes at a time from the end, by the same zero-byte test as
// count_plain; the eight that hold one are looked at one by one, which
// keeps the answer free of the byte order.
const char* find_last_plain(const char* b, const char* e, char c)
{
   const std::uint64_t ones = 0x0101010101010101u;
   const std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
   const std::uint64_t pattern = ones * static_cast<unsigned char>(c);
   for (; e - b >= 8; e -= 8) {
      std::uint64_t w;
      std::memcpy(&w, e - 8, 8);
      w ^= pattern;
      if (~(((w & low7) + low7) | w | low7) != 0)
         break;
   }
   while (e != b)
      if (*--e == c)
         return e;
   return nullptr;
}

#if defined(MORVIK_GREP_X86_SIMD)

// Each byte lane counts its matches (a compare gives -1, subtracted) for
// at most 255 rounds before the lanes are summed into 64-bit totals.
__attribute__((target("sse2"))) long count_sse2(const char* b, const char* e, char c)
{
   long n = 0;
   const __m128i needle = _mm_set1_epi8(c);
   const __m128i zero = _mm_setzero_si128();
   while (e - b >= 16) {
      std::size_t rounds = static_cast<std::size_t>(e - b) / 16;
      if (rounds > 255)
         rounds = 255;
      __m128i lanes = zero;
      for (; rounds != 0; --rounds, b += 16)
         lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), needle));
      const __m128i sums = _mm_sad_epu8(lanes, zero);
      n += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
   }
   return n + count_plain(b, e, c);
}

// The matches of `needle` among 32 bytes, as -1 in their lanes.
__attribute__((target("avx2"))) inline __m256i hits32(const char* p, __m256i needle)
{
   return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), needle);
}

// The sum of 32 byte lanes.
__attribute__((target("avx2"))) inline long total32(__m256i lanes)
{
   const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
   const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
   return static_cast<long>(_mm_cvtsi128_si32(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
}

// 128 bytes a round in four independent counters, so that the compares
// do not wait on one another; then 32 at a time.
__attribute__((target("avx2"))) long count_avx2(const char* b, const char* e, char c)
{
   long n = 0;
   const __m256i needle = _mm256_set1_epi8(c);
   const __m256i zero = _mm256_setzero_si256();
   while (e - b >= 128) {
      std::size_t rounds = static_cast<std::size_t>(e - b) / 128;
      if (rounds > 255)
         rounds = 255;
      __m256i l0 = zero, l1 = zero, l2 = zero, l3 = zero;
      for (; rounds != 0; --rounds, b += 128) {
         l0 = _mm256_sub_epi8(l0, hits32(b, needle));
         l1 = _mm256_sub_epi8(l1, hits32(b + 32, needle));
         l2 = _mm256_sub_epi8(l2, hits32(b + 64, needle));
         l3 = _mm256_sub_epi8(l3, hits32(b + 96, needle));
      }
      n += total32(l0) + total32(l1) + total32(l2) + total32(l3);
   }
   __m256i lanes = zero; // at most three rounds: no lane overflows
   for (; e - b >= 32; b += 32)
      lanes = _mm256_sub_epi8(lanes, hits32(b, needle));
   return n + total32(lanes) + count_plain(b, e, c);
}

// 32 bytes at a time from the end; the highest bit of the compare's mask
// is the last match among them.
__attribute__((target("avx2"))) const char* find_last_avx2(const char* b, const char* e, char c)
{
   const __m256i needle = _mm256_set1_epi8(c);
   for (; e - b >= 32; e -= 32) {
      const unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(hits32(e - 32, needle)));
      if (bits != 0)
         return e - 32 + (31 - __builtin_clz(bits));
   }
   return find_last_plain(b, e, c);
}

#endif

using count_function = long (*)(const char*, const char*, char);

count_function function_of(count_way way)
{
#if defined(MORVIK_GREP_X86_SIMD)
   if (count_way_available(way))
      return way == count_way::avx2 ? count_avx2 : way == count_way::sse2 ? count_sse2 : count_plain;
#else
   (void)way;
#endif
   return count_plain;
}

count_function best_function()
{
   if (count_way_available(count_way::avx2))
      return function_of(count_way::avx2);
   return function_of(count_way::sse2);
}

} // namespace

bool count_way_available(count_way way)
{
#if defined(MORVIK_GREP_X86_SIMD)
   __builtin_cpu_init();
   switch (way) {
   case count_way::plain:
      return true;
   case count_way::sse2:
      return __builtin_cpu_supports("sse2");
   case count_way::avx2:
      return __builtin_cpu_supports("avx2");
   }
   return false;
#else
   return way == count_way::plain;
#endif
}

long count_bytes_by(count_way way, const char* b, const char* e, char c)
{
   return function_of(way)(b, e, c);
}

long count_bytes(const char* b, const char* e, char c)
{
   static const count_function best = best_function();
   return best(b, e, c);
}

const char* find_last(const char* b, const char* e, char c)
{
#if defined(MORVIK_GREP_X86_SIMD)
   static const bool avx2 = count_way_available(count_way::avx2);
   if (avx2)
      return find_last_avx2(b, e, c);
#endif
   return find_last_plain(b, e, c);
}

const char* find_last_by(count_way way, const char* b, const char* e, char c)
{
#if defined(MORVIK_GREP_X86_SIMD)
   if (way == count_way::avx2 && count_way_available(way))
      return find_last_avx2(b, e, c);
#else
   (void)way;
#endif
   return find_last_plain(b, e, c);
}

} // namespace morvik_grep
