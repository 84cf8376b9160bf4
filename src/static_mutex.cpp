/*
 * scoped_static_mutex_lock: takes a static_mutex by spinning on one
 * interlocked compare-exchange, yielding the time slice between attempts.
 * There is no bound and no back-off beyond the yield: critical sections
 * guarded this way are a handful of pointer moves.
 */
#include <morvik/regex/pending/static_mutex.hpp>

#include "platform.hpp"

namespace morvik {

scoped_static_mutex_lock::scoped_static_mutex_lock(static_mutex& mut, bool lk)
   : m_mutex(mut), m_have_lock(false)
{
   if (lk)
      lock();
}

scoped_static_mutex_lock::~scoped_static_mutex_lock()
{
   if (m_have_lock)
      unlock();
}

void scoped_static_mutex_lock::lock()
{
   if (m_have_lock)
      return;
   while (re_detail::platform::interlocked_compare_exchange(&m_mutex.m_mutex, 1, 0) != 0)
      re_detail::platform::yield_timeslice();
   m_have_lock = true;
}

void scoped_static_mutex_lock::unlock()
{
   if (!m_have_lock)
      return;
   re_detail::platform::interlocked_exchange(&m_mutex.m_mutex, 0);
   m_have_lock = false;
}

} // namespace morvik
