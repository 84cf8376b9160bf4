/*
 * The scan for a set of alternative literals (v4/literal_set_scan.hpp).
 *
 * A plain loop and, on x86 with GCC or clang, SSSE3 and AVX2 versions
 * compiled with target attributes and chosen once at run time from what
 * the CPU reports (the nibble lookups need a byte shuffle, which SSE2
 * lacks).  A vector block of candidates at p reads p[0] up to
 * p[lanes - 1 + width - 1]: the wide loops run while that lies before
 * `last`, and the plain loop finishes the rest, so no load reaches past it.
 */
#include <morvik/regex/v4/literal_set_scan.hpp>

#include <cstddef>

#include "cpu_features.hpp"

namespace morvik {
namespace re_detail {

namespace {

// Whether a literal among `bits` starts at q and fits before last.
inline bool verify(const unsigned char* q, const unsigned char* last, const literal_set& s, unsigned bits)
{
   for (; bits; bits &= bits - 1) {
      const unsigned i = lowest_bit(bits);
      const unsigned n = s.length[i];
      if (static_cast<std::size_t>(last - q) < n)
         continue;
      unsigned j = 0;
      while (j < n && (q[j] == s.lo[i][j] || q[j] == s.hi[i][j]))
         ++j;
      if (j == n)
         return true;
   }
   return false;
}

const unsigned char* set_plain(const unsigned char* p, const unsigned char* last, const literal_set& s)
{
   const unsigned all = (1u << s.count) - 1u;
   for (; static_cast<std::size_t>(last - p) >= s.shortest; ++p) {
      unsigned bits = all;
      for (unsigned k = 0; k < s.width && bits; ++k)
         bits &= static_cast<unsigned>(s.low[k][p[k] & 15u] & s.high[k][p[k] >> 4]);
      if (bits && verify(p, last, s, bits))
         return p;
   }
   return last;
}

#if defined(MORVIK_REGEX_X86_SIMD)

template <unsigned W>
__attribute__((target("ssse3"))) const unsigned char* set_ssse3(const unsigned char* p, const unsigned char* last,
                                                               const literal_set& s)
{
   const __m128i nibble = _mm_set1_epi8(0x0F);
   const __m128i zero = _mm_setzero_si128();
   __m128i low[W], high[W];
   for (unsigned k = 0; k < W; ++k) {
      low[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.low[k]));
      high[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.high[k]));
   }
   while (last - p >= static_cast<std::ptrdiff_t>(16 + W - 1)) {
      __m128i m = _mm_set1_epi8(-1);
      for (unsigned k = 0; k < W; ++k) {
         const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
         const __m128i l = _mm_shuffle_epi8(low[k], _mm_and_si128(v, nibble));
         const __m128i h = _mm_shuffle_epi8(high[k], _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
         m = _mm_and_si128(m, _mm_and_si128(l, h));
      }
      unsigned lanes = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(m, zero))) & 0xFFFFu;
      if (lanes) {
         unsigned char bits[16];
         _mm_storeu_si128(reinterpret_cast<__m128i*>(bits), m);
         for (; lanes; lanes &= lanes - 1) {
            const unsigned k = lowest_bit(lanes);
            if (verify(p + k, last, s, bits[k]))
               return p + k;
         }
      }
      p += 16;
   }
   return set_plain(p, last, s);
}

template <unsigned W>
__attribute__((target("avx2"))) const unsigned char* set_avx2(const unsigned char* p, const unsigned char* last,
                                                             const literal_set& s)
{
   const __m256i nibble = _mm256_set1_epi8(0x0F);
   const __m256i zero = _mm256_setzero_si256();
   __m256i low[W], high[W];
   for (unsigned k = 0; k < W; ++k) {
      // The shuffle looks up within each 128-bit half: both halves hold
      // the table.
      low[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.low[k])));
      high[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.high[k])));
   }
   while (last - p >= static_cast<std::ptrdiff_t>(32 + W - 1)) {
      __m256i m = _mm256_set1_epi8(-1);
      for (unsigned k = 0; k < W; ++k) {
         const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
         const __m256i l = _mm256_shuffle_epi8(low[k], _mm256_and_si256(v, nibble));
         const __m256i h = _mm256_shuffle_epi8(high[k], _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
         m = _mm256_and_si256(m, _mm256_and_si256(l, h));
      }
      unsigned lanes = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(m, zero)));
      if (lanes) {
         // An unaligned store: 32-bit Windows builds do not promise the
         // stack a 32-byte alignment.
         unsigned char bits[32];
         _mm256_storeu_si256(reinterpret_cast<__m256i*>(bits), m);
         for (; lanes; lanes &= lanes - 1) {
            const unsigned k = lowest_bit(lanes);
            if (verify(p + k, last, s, bits[k])) {
               _mm256_zeroupper();
               return p + k;
            }
         }
      }
      p += 32;
   }
   // The tail runs in SSE code: clean upper halves spare it the state
   // transition.
   _mm256_zeroupper();
   return set_ssse3<W>(p, last, s);
}


template <unsigned W>
const unsigned char* set_simd(const unsigned char* first, const unsigned char* last, const literal_set& s)
{
   switch (cpu_simd()) {
   case simd_avx2:
      return set_avx2<W>(first, last, s);
   case simd_ssse3:
      return set_ssse3<W>(first, last, s);
   default:
      return set_plain(first, last, s);
   }
}

#endif

// Whether every position of the first `n` bytes of b accepts no byte that
// the same position of a refuses.
bool covers(const unsigned char* a_lo, const unsigned char* a_hi, const unsigned char* b_lo, const unsigned char* b_hi,
            unsigned n)
{
   for (unsigned j = 0; j < n; ++j) {
      const bool lo_in = b_lo[j] == a_lo[j] || b_lo[j] == a_hi[j];
      const bool hi_in = b_hi[j] == a_lo[j] || b_hi[j] == a_hi[j];
      if (!lo_in || !hi_in)
         return false;
   }
   return true;
}

} // namespace

bool add_set_literal(literal_set& s, const unsigned char* lo, const unsigned char* hi, unsigned n)
{
   if (n == 0 || n > literal_set::max_length)
      return false;
   for (unsigned i = 0; i < s.count; ++i)
      if (s.length[i] <= n && covers(s.lo[i], s.hi[i], lo, hi, s.length[i]))
         return true;
   // Drop those the new one starts.
   unsigned kept = 0;
   for (unsigned i = 0; i < s.count; ++i) {
      if (n <= s.length[i] && covers(lo, hi, s.lo[i], s.hi[i], n))
         continue;
      if (kept != i) {
         s.length[kept] = s.length[i];
         for (unsigned j = 0; j < literal_set::max_length; ++j) {
            s.lo[kept][j] = s.lo[i][j];
            s.hi[kept][j] = s.hi[i][j];
         }
      }
      ++kept;
   }
   s.count = static_cast<std::uint8_t>(kept);
   if (s.count == literal_set::max_literals)
      return false;
   const unsigned k = s.count++;
   s.length[k] = static_cast<std::uint8_t>(n);
   for (unsigned j = 0; j < literal_set::max_length; ++j) {
      s.lo[k][j] = j < n ? lo[j] : 0;
      s.hi[k][j] = j < n ? hi[j] : 0;
   }
   return true;
}

void plan_literal_set_scan(literal_set& s)
{
   unsigned shortest = literal_set::max_length;
   for (unsigned i = 0; i < s.count; ++i)
      shortest = s.length[i] < shortest ? s.length[i] : shortest;
   s.shortest = static_cast<std::uint8_t>(shortest);
   s.width = static_cast<std::uint8_t>(shortest < literal_set::max_width ? shortest : literal_set::max_width);
   for (unsigned k = 0; k < literal_set::max_width; ++k)
      for (unsigned n = 0; n < 16; ++n)
         s.low[k][n] = s.high[k][n] = 0;
   for (unsigned i = 0; i < s.count; ++i) {
      const unsigned char bit = static_cast<unsigned char>(1u << i);
      for (unsigned k = 0; k < s.width; ++k) {
         s.low[k][s.lo[i][k] & 15u] |= bit;
         s.low[k][s.hi[i][k] & 15u] |= bit;
         s.high[k][s.lo[i][k] >> 4] |= bit;
         s.high[k][s.hi[i][k] >> 4] |= bit;
      }
   }
}

const unsigned char* scan_literal_set(const unsigned char* first, const unsigned char* last, const literal_set& s)
{
   if (s.count == 0)
      return last;
#if defined(MORVIK_REGEX_X86_SIMD)
   switch (s.width) {
   case 1:
      return set_simd<1>(first, last, s);
   case 2:
      return set_simd<2>(first, last, s);
   default:
      return set_simd<3>(first, last, s);
   }
#else
   return set_plain(first, last, s);
#endif
}

} // namespace re_detail
} // namespace morvik
