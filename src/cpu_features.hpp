/*
 * What the CPU offers the vector scans (src/literal_scan.cpp,
 * src/literal_set_scan.cpp): asked once, on x86 with GCC or clang, where
 * those files compile their SSE2, SSSE3 and AVX2 code with target
 * attributes.  Elsewhere MORVIK_REGEX_X86_SIMD stays undefined and the
 * scans keep their plain loops.
 */
#ifndef MORVIK_REGEX_SRC_CPU_FEATURES_HPP
#define MORVIK_REGEX_SRC_CPU_FEATURES_HPP

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
#  define MORVIK_REGEX_X86_SIMD 1
#  include <immintrin.h>
#endif

namespace morvik {
namespace re_detail {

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
