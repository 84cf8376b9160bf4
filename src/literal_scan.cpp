/*
 * The literal scans behind the narrow search loops (v4/literal_scan.hpp).
 *
 * Each scan has a plain loop and, on x86 with GCC or clang, SSE2 and AVX2
 * versions compiled with target attributes and chosen once at run time
 * from what the CPU reports; on 32-bit x86 SSE2 is therefore used only
 * where the CPU has it.  Vector loads never reach past `last`: the wide
 * loops stop a vector short of it and the plain loop finishes.
 */
#include <morvik/regex/v4/literal_scan.hpp>

#include <cstring>

#include "cpu_features.hpp"

namespace morvik {
namespace re_detail {

namespace {

// How common each byte is in text, 0 (rare) to 255: English letters by
// their usual frequency, space above all, then digits and punctuation;
// control and high bytes rarely occur.
struct byte_rank_table {
   unsigned char rank[256];
   byte_rank_table()
   {
      for (unsigned i = 0; i < 256; ++i)
         rank[i] = 8;
      for (unsigned i = 0x21; i < 0x7f; ++i)
         rank[i] = 60;
      for (unsigned c = '0'; c <= '9'; ++c)
         rank[c] = 90;
      const char* by_frequency = "etaoinshrdlcumwfgypbvkjxqz";
      for (unsigned k = 0; by_frequency[k]; ++k) {
         const unsigned char lower = static_cast<unsigned char>(by_frequency[k]);
         rank[lower] = static_cast<unsigned char>(250 - 6 * k);
         rank[lower - 'a' + 'A'] = static_cast<unsigned char>(120 - 3 * k);
      }
      rank[static_cast<unsigned char>(' ')] = 255;
      rank[static_cast<unsigned char>('\n')] = 150;
      rank[static_cast<unsigned char>(',')] = 140;
      rank[static_cast<unsigned char>('.')] = 140;
      rank[static_cast<unsigned char>('\t')] = 100;
      rank[static_cast<unsigned char>('\r')] = 80;
      rank[0] = 40;
      rank[0xff] = 30;
   }
};

const byte_rank_table& byte_ranks()
{
   static const byte_rank_table table;
   return table;
}

inline bool prefix_at(const unsigned char* p, const literal_prefilter& f)
{
   for (unsigned j = 0; j < f.length; ++j)
      if (p[j] != f.lo[j] && p[j] != f.hi[j])
         return false;
   return true;
}

const unsigned char* any_byte_plain(const unsigned char* p, const unsigned char* last, const unsigned char* bytes,
                                    unsigned n)
{
   const unsigned char a = bytes[0], b = bytes[n > 1 ? 1 : 0], c = bytes[n > 2 ? 2 : 0];
   for (; p != last; ++p)
      if (*p == a || *p == b || *p == c)
         return p;
   return last;
}

inline bool in_nibble_set(unsigned char b, const literal_prefilter& f)
{
   return (f.nibbles[(b & 0x80u ? 16u : 0u) + (b & 15u)] >> ((b >> 4) & 7u)) & 1u;
}

const unsigned char* byte_set_plain(const unsigned char* p, const unsigned char* last, const literal_prefilter& f)
{
   for (; p != last; ++p)
      if (in_nibble_set(*p, f))
         return p;
   return last;
}

// Candidates p < end; every p + length - 1 lies before last.
const unsigned char* prefix_plain(const unsigned char* p, const unsigned char* end, const literal_prefilter& f)
{
   const unsigned r0 = f.rare[0], r1 = f.rare[1];
   for (; p != end; ++p)
      if ((p[r0] == f.lo[r0] || p[r0] == f.hi[r0]) && (p[r1] == f.lo[r1] || p[r1] == f.hi[r1]) &&
          prefix_at(p, f))
         return p;
   return end;
}

#if defined(MORVIK_REGEX_X86_SIMD)

// Each scan takes `floor`, the start of the whole range: a tail shorter
// than a vector is read as the last full vector of the range, which may
// reach back before `p` (its lanes there were rejected already and are
// masked off), so only ranges shorter than one vector end in a plain loop.
// `skip` is then the count of lanes to mask; the loops below step to that
// last vector once and stop after it.
inline bool step_to_tail(const unsigned char*& p, const unsigned char* end, const unsigned char* floor,
                         std::ptrdiff_t width, unsigned& skip)
{
   skip = 0;
   if (end - p >= width)
      return true;
   if (p == end || end - floor < width)
      return false;
   skip = static_cast<unsigned>(width - (end - p));
   p = end - width;
   return true;
}

// Whether two bytes differ in exactly one bit.
inline bool one_bit_apart(unsigned char a, unsigned char b)
{
   const unsigned d = static_cast<unsigned>(a ^ b);
   return d != 0 && (d & (d - 1)) == 0;
}

inline unsigned lanes_from(unsigned bits, unsigned skip)
{
   return skip ? bits & ~((1u << skip) - 1u) : bits;
}

__attribute__((target("sse2"))) const unsigned char* any_byte_sse2(const unsigned char* p, const unsigned char* last,
                                                                  const unsigned char* bytes, unsigned n,
                                                                  const unsigned char* floor)
{
   const __m128i a = _mm_set1_epi8(static_cast<char>(bytes[0]));
   const __m128i b = _mm_set1_epi8(static_cast<char>(bytes[n > 1 ? 1 : 0]));
   const __m128i c = _mm_set1_epi8(static_cast<char>(bytes[n > 2 ? 2 : 0]));
   unsigned skip;
   while (step_to_tail(p, last, floor, 16, skip)) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hit =
         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)), _mm_cmpeq_epi8(v, c));
      const unsigned bits = lanes_from(static_cast<unsigned>(_mm_movemask_epi8(hit)), skip);
      if (bits)
         return p + lowest_bit(bits);
      if (skip)
         return last;
      p += 16;
   }
   return any_byte_plain(p, last, bytes, n);
}

__attribute__((target("avx2"))) const unsigned char* any_byte_avx2(const unsigned char* p, const unsigned char* last,
                                                                  const unsigned char* bytes, unsigned n)
{
   const unsigned char* floor = p;
   const __m256i a = _mm256_set1_epi8(static_cast<char>(bytes[0]));
   const __m256i b = _mm256_set1_epi8(static_cast<char>(bytes[n > 1 ? 1 : 0]));
   const __m256i c = _mm256_set1_epi8(static_cast<char>(bytes[n > 2 ? 2 : 0]));
   unsigned skip;
   while (step_to_tail(p, last, floor, 32, skip)) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i hit = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, a), _mm256_cmpeq_epi8(v, b)),
                                          _mm256_cmpeq_epi8(v, c));
      const unsigned bits = lanes_from(static_cast<unsigned>(_mm256_movemask_epi8(hit)), skip);
      if (bits)
         return p + lowest_bit(bits);
      if (skip)
         return last;
      p += 32;
   }
   // The tail runs in SSE2 code: leaving the upper halves dirty would make
   // every SSE instruction there pay for a state transition (GCC 12 drops
   // its own vzeroupper before this tail call).
   _mm256_zeroupper();
   return any_byte_sse2(p, last, bytes, n, floor);
}

// Sixteen candidates at once: the bytes at the two rare positions of each
// are compared, and only where both fit is the whole prefix checked.
__attribute__((target("sse2"))) const unsigned char* prefix_sse2(const unsigned char* p, const unsigned char* end,
                                                                const literal_prefilter& f,
                                                                const unsigned char* floor)
{
   const unsigned r0 = f.rare[0], r1 = f.rare[1];
   const __m128i lo0 = _mm_set1_epi8(static_cast<char>(f.lo[r0])), hi0 = _mm_set1_epi8(static_cast<char>(f.hi[r0]));
   const __m128i lo1 = _mm_set1_epi8(static_cast<char>(f.lo[r1])), hi1 = _mm_set1_epi8(static_cast<char>(f.hi[r1]));
   unsigned skip;
   while (step_to_tail(p, end, floor, 16, skip)) {
      const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r0));
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r1));
      const __m128i m0 = _mm_or_si128(_mm_cmpeq_epi8(v0, lo0), _mm_cmpeq_epi8(v0, hi0));
      const __m128i m1 = _mm_or_si128(_mm_cmpeq_epi8(v1, lo1), _mm_cmpeq_epi8(v1, hi1));
      unsigned bits = lanes_from(static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(m0, m1))), skip);
      for (; bits; bits &= bits - 1) {
         const unsigned k = lowest_bit(bits);
         if (prefix_at(p + k, f))
            return p + k;
      }
      if (skip)
         return end;
      p += 16;
   }
   return prefix_plain(p, end, f);
}

__attribute__((target("avx2"))) const unsigned char* prefix_avx2(const unsigned char* p, const unsigned char* end,
                                                                const literal_prefilter& f)
{
   const unsigned char* floor = p;
   const unsigned r0 = f.rare[0], r1 = f.rare[1];
   const __m256i lo0 = _mm256_set1_epi8(static_cast<char>(f.lo[r0]));
   const __m256i hi0 = _mm256_set1_epi8(static_cast<char>(f.hi[r0]));
   const __m256i lo1 = _mm256_set1_epi8(static_cast<char>(f.lo[r1]));
   const __m256i hi1 = _mm256_set1_epi8(static_cast<char>(f.hi[r1]));
   // Two vectors a turn while neither holds a pair, with one test for
   // both; a turn that finds one leaves it to the loop below.  Without
   // case pairs one compare a byte suffices.
   if (f.lo[r0] == f.hi[r0] && f.lo[r1] == f.hi[r1]) {
      while (end - p >= 64) {
         const __m256i a = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r0)), lo0),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r1)), lo1));
         const __m256i b = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + r0)), lo0),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + r1)), lo1));
         const __m256i any = _mm256_or_si256(a, b);
         if (!_mm256_testz_si256(any, any))
            break;
         p += 64;
      }
   } else if (one_bit_apart(f.lo[r0], f.hi[r0]) && one_bit_apart(f.lo[r1], f.hi[r1])) {
      // A case pair that differs in one bit (ASCII letters) is one compare
      // after setting that bit: only the pair's two bytes then meet it.
      const __m256i bit0 = _mm256_set1_epi8(static_cast<char>(f.lo[r0] ^ f.hi[r0]));
      const __m256i bit1 = _mm256_set1_epi8(static_cast<char>(f.lo[r1] ^ f.hi[r1]));
      const __m256i want0 = _mm256_or_si256(lo0, bit0), want1 = _mm256_or_si256(lo1, bit1);
      while (end - p >= 64) {
         const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r0));
         const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r1));
         const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + r0));
         const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + r1));
         const __m256i a = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a0, bit0), want0),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(a1, bit1), want1));
         const __m256i b = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(b0, bit0), want0),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(b1, bit1), want1));
         const __m256i any = _mm256_or_si256(a, b);
         if (!_mm256_testz_si256(any, any))
            break;
         p += 64;
      }
   } else {
      while (end - p >= 64) {
         const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r0));
         const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r1));
         const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + r0));
         const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + r1));
         const __m256i a = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a0, lo0), _mm256_cmpeq_epi8(a0, hi0)),
                                            _mm256_or_si256(_mm256_cmpeq_epi8(a1, lo1), _mm256_cmpeq_epi8(a1, hi1)));
         const __m256i b = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(b0, lo0), _mm256_cmpeq_epi8(b0, hi0)),
                                            _mm256_or_si256(_mm256_cmpeq_epi8(b1, lo1), _mm256_cmpeq_epi8(b1, hi1)));
         const __m256i any = _mm256_or_si256(a, b);
         if (!_mm256_testz_si256(any, any))
            break;
         p += 64;
      }
   }
   unsigned skip;
   while (step_to_tail(p, end, floor, 32, skip)) {
      const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r0));
      const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + r1));
      const __m256i m0 = _mm256_or_si256(_mm256_cmpeq_epi8(v0, lo0), _mm256_cmpeq_epi8(v0, hi0));
      const __m256i m1 = _mm256_or_si256(_mm256_cmpeq_epi8(v1, lo1), _mm256_cmpeq_epi8(v1, hi1));
      unsigned bits = lanes_from(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(m0, m1))), skip);
      for (; bits; bits &= bits - 1) {
         const unsigned k = lowest_bit(bits);
         if (prefix_at(p + k, f))
            return p + k;
      }
      if (skip)
         return end;
      p += 32;
   }
   // The tail runs in SSE2 code: leaving the upper halves dirty would make
   // every SSE instruction there pay for a state transition (GCC 12 drops
   // its own vzeroupper before this tail call).
   _mm256_zeroupper();
   return prefix_sse2(p, end, f, floor);
}

// Thirty-two bytes at once against any set of byte values: one table
// lookup by the low nibble gives the high nibbles that complete a member
// (one table for bytes below 0x80, one above, each lookup zero for the
// other half), a second lookup turns the byte's high nibble into its bit.
__attribute__((target("avx2"))) const unsigned char* byte_set_avx2(const unsigned char* p, const unsigned char* last,
                                                                  const literal_prefilter& f)
{
   const unsigned char* floor = p;
   const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f.nibbles)));
   const __m256i high =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f.nibbles + 16)));
   const __m256i bit_of = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                           32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
   const __m256i nibble = _mm256_set1_epi8(0x0F);
   const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
   const __m256i zero = _mm256_setzero_si256();
   unsigned skip;
   while (step_to_tail(p, last, floor, 32, skip)) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i wanted = _mm256_or_si256(_mm256_shuffle_epi8(low, v),
                                             _mm256_shuffle_epi8(high, _mm256_xor_si256(v, top)));
      const __m256i bit = _mm256_shuffle_epi8(bit_of, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
      const __m256i miss = _mm256_cmpeq_epi8(_mm256_and_si256(wanted, bit), zero);
      const unsigned bits = lanes_from(~static_cast<unsigned>(_mm256_movemask_epi8(miss)), skip);
      if (bits)
         return p + lowest_bit(bits);
      if (skip)
         return last;
      p += 32;
   }
   _mm256_zeroupper();
   return byte_set_plain(p, last, f);
}


#endif

} // namespace

const unsigned char* scan_any_byte(const unsigned char* first, const unsigned char* last, const unsigned char* bytes,
                                   unsigned n)
{
   if (n == 1) {
      const void* hit = std::memchr(first, bytes[0], static_cast<std::size_t>(last - first));
      return hit ? static_cast<const unsigned char*>(hit) : last;
   }
#if defined(MORVIK_REGEX_X86_SIMD)
   switch (cpu_simd()) {
   case simd_avx2:
      return any_byte_avx2(first, last, bytes, n);
   case simd_ssse3:
   case simd_sse2:
      return any_byte_sse2(first, last, bytes, n, first);
   default:
      break;
   }
#endif
   return any_byte_plain(first, last, bytes, n);
}

const unsigned char* scan_byte_set(const unsigned char* first, const unsigned char* last, const literal_prefilter& f)
{
#if defined(MORVIK_REGEX_X86_SIMD)
   if (cpu_simd() == simd_avx2)
      return byte_set_avx2(first, last, f);
#endif
   return byte_set_plain(first, last, f);
}

const unsigned char* scan_prefix(const unsigned char* first, const unsigned char* last, const literal_prefilter& f)
{
   if (last - first < static_cast<std::ptrdiff_t>(f.length))
      return last;
   const unsigned char* end = last - f.length + 1;
   const unsigned char* hit;
   if (f.length == 1 || f.rare[0] == f.rare[1]) {
      // One position to look for: a byte scan finds its candidates.
      const unsigned r = f.rare[0];
      const unsigned char bytes[2] = {f.lo[r], f.hi[r]};
      const unsigned char* p = first + r;
      for (;;) {
         p = scan_any_byte(p, end + r, bytes, bytes[0] == bytes[1] ? 1u : 2u);
         if (p == end + r)
            return last;
         if (prefix_at(p - r, f))
            return p - r;
         ++p;
      }
   }
#if defined(MORVIK_REGEX_X86_SIMD)
   switch (cpu_simd()) {
   case simd_avx2:
      hit = prefix_avx2(first, end, f);
      break;
   case simd_ssse3:
   case simd_sse2:
      hit = prefix_sse2(first, end, f, first);
      break;
   default:
      hit = prefix_plain(first, end, f);
      break;
   }
#else
   hit = prefix_plain(first, end, f);
#endif
   return hit == end ? last : hit;
}

void plan_prefix_scan(literal_prefilter& f)
{
   const byte_rank_table& t = byte_ranks();
   // A folded position counts as common as both its bytes together.
   unsigned best[2] = {0, 0};
   unsigned score[2] = {~0u, ~0u};
   for (unsigned i = 0; i < f.length; ++i) {
      const unsigned s = t.rank[f.lo[i]] + (f.hi[i] != f.lo[i] ? t.rank[f.hi[i]] : 0u);
      if (s < score[0]) {
         best[1] = best[0];
         score[1] = score[0];
         best[0] = i;
         score[0] = s;
      } else if (s < score[1]) {
         best[1] = i;
         score[1] = s;
      }
   }
   if (f.length < 2)
      best[1] = best[0];
   f.rare[0] = static_cast<std::uint8_t>(best[0] < best[1] ? best[0] : best[1]);
   f.rare[1] = static_cast<std::uint8_t>(best[0] < best[1] ? best[1] : best[0]);
}

} // namespace re_detail
} // namespace morvik
