/*
 * What the vector scans (src/literal_scan.cpp, src/literal_set_scan.cpp)
 * share: the CPU's vector level, asked once on x86 with GCC or clang, where
 * those files compile their SSE2, SSSE3 and AVX2 code with target
 * attributes (elsewhere MORVIK_REGEX_X86_SIMD stays undefined and the
 * scans keep their plain loops), and the lane-mask helper.
 */
#ifndef MORVIK_REGEX_SRC_CPU_FEATURES_HPP
#define MORVIK_REGEX_SRC_CPU_FEATURES_HPP

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
#  define MORVIK_REGEX_X86_SIMD 1
#  include <immintrin.h>
#endif

namespace morvik {
namespace re_detail {

// The index of the lowest set bit of a non-zero mask of vector lanes.
inline unsigned lowest_bit(unsigned bits)
{
#if defined(__GNUC__) || defined(__clang__)
   return static_cast<unsigned>(__builtin_ctz(bits));
#else
   unsigned k = 0;
   while (!(bits & 1u)) {
      bits >>= 1;
      ++k;
   }
   return k;
#endif
}

#if defined(MORVIK_REGEX_X86_SIMD)

// The best vector level the CPU has, in order.
enum simd_level { simd_none, simd_sse2, simd_ssse3, simd_avx2 };

inline simd_level detect_simd()
{
   __builtin_cpu_init();
   if (__builtin_cpu_supports("avx2"))
      return simd_avx2;
   if (__builtin_cpu_supports("ssse3"))
      return simd_ssse3;
   if (__builtin_cpu_supports("sse2"))
      return simd_sse2;
   return simd_none;
}

inline simd_level cpu_simd()
{
   static const simd_level level = detect_simd();
   return level;
}

#endif

} // namespace re_detail
} // namespace morvik

#endif
