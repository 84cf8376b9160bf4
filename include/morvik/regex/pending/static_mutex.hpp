/*
 * static_mutex: a spin lock in one zero-initialised word.
 *
 * It needs no constructor, so objects of static storage duration can be
 * guarded from the very first call, even while the library's own statics
 * are still being built.  Taking it is one interlocked compare-exchange;
 * a waiter gives up its time slice and tries again.  It is not recursive:
 * a thread must never take a mutex it already holds through another holder.
 *
 * Tested in tests/unit/block_cache.cpp; under threads,
 * tests/api/block_cache_mt.cpp.
 */
#ifndef MORVIK_REGEX_PENDING_STATIC_MUTEX_HPP
#define MORVIK_REGEX_PENDING_STATIC_MUTEX_HPP

#include <morvik/regex/config.hpp>

#include <cstdint>

namespace morvik {

// An aggregate, so that `static static_mutex m = MORVIK_STATIC_MUTEX_INIT;`
// is constant-initialised.  0 = free, 1 = held; only ever changed by
// interlocked operations.
struct static_mutex {
   std::int32_t m_mutex;
};

#define MORVIK_STATIC_MUTEX_INIT { 0 }

class MORVIK_REGEX_DECL scoped_static_mutex_lock {
public:
   explicit scoped_static_mutex_lock(static_mutex& mut, bool lk = true);
   ~scoped_static_mutex_lock();

   // Acquires the mutex unless this holder already owns it.
   void lock();
   // Releases the mutex if this holder owns it.
   void unlock();

   bool locked() const { return m_have_lock; }
   // Lets callers write `if (holder)` to test whether the lock was taken.
   operator const void*() const { return locked() ? this : nullptr; }

private:
   scoped_static_mutex_lock(const scoped_static_mutex_lock&) = delete;
   scoped_static_mutex_lock& operator=(const scoped_static_mutex_lock&) = delete;

   static_mutex& m_mutex;     // the mutex this holder works on
   bool          m_have_lock; // true while this holder owns it
};

} // namespace morvik

#endif
