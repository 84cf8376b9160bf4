/*
 * The few kernel services the library needs, behind one small interface:
 * a 32-bit interlocked compare-exchange and exchange, and giving up the
 * rest of the thread's time slice.  Windows builds use the real kernel
 * calls; elsewhere the compiler's atomic built-ins (sequentially
 * consistent, hence full barriers like their Windows counterparts) and the
 * scheduler's yield stand in.
 */
#ifndef MORVIK_REGEX_SRC_PLATFORM_HPP
#define MORVIK_REGEX_SRC_PLATFORM_HPP

#include <cstdint>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#else
#  include <sched.h>
#endif

namespace morvik {
namespace re_detail {
namespace platform {

// Stores `exchange` in *dest if it holds `comparand`; returns the old value.
inline std::int32_t interlocked_compare_exchange(volatile std::int32_t* dest, std::int32_t exchange,
                                                 std::int32_t comparand)
{
#if defined(_WIN32)
   static_assert(sizeof(LONG) == sizeof(std::int32_t), "LONG is 32 bits on Windows");
   return InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(dest), exchange, comparand);
#else
   std::int32_t expected = comparand;
   __atomic_compare_exchange_n(dest, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
   return expected;
#endif
}

// Stores `value` in *dest; returns the old value.
inline std::int32_t interlocked_exchange(volatile std::int32_t* dest, std::int32_t value)
{
#if defined(_WIN32)
   return InterlockedExchange(reinterpret_cast<volatile LONG*>(dest), value);
#else
   return __atomic_exchange_n(dest, value, __ATOMIC_SEQ_CST);
#endif
}

// Sleep(0): lets another ready thread run.
inline void yield_timeslice()
{
#if defined(_WIN32)
   Sleep(0);
#else
   sched_yield();
#endif
}

} // namespace platform
} // namespace re_detail
} // namespace morvik

#endif
