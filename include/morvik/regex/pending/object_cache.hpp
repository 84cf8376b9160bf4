/*
 * object_cache: a small process-wide cache of immutable objects built from
 * a key, shared through shared_ptr.
 *
 * The record is a list of (object, key) pairs ordered from least to most
 * recently used, plus an ordered map from key to list position.  A hit
 * moves its pair to the back; a miss builds the object, appends it and then
 * trims the list from the front, dropping only objects that nobody but the
 * cache holds.  The bound is therefore soft: while callers hold objects the
 * cache may stay above it, and an object a caller still holds is never
 * dropped (dropping it would only cost a rebuild, but it would also break
 * the sharing callers rely on).
 *
 * Every access runs under one static_mutex, objects are built while it is
 * held.  The record is created on first use and destroyed at exit; the
 * mutex and the "destroyed" flag are constant-initialised and outlive it,
 * so a call made after the record is gone (from a static destructor, or on
 * a thread still running at exit) gets a freshly built object that is not
 * cached instead of touching a destroyed map.
 *
 * Tested in tests/unit/object_cache.cpp; under threads,
 * tests/unit/cpp_traits_threads.cpp.
 */
#ifndef MORVIK_REGEX_PENDING_OBJECT_CACHE_HPP
#define MORVIK_REGEX_PENDING_OBJECT_CACHE_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/pending/static_mutex.hpp>

#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace morvik {

template <class Key, class Object>
class object_cache {
public:
   typedef std::pair<std::shared_ptr<const Object>, const Key*> value_type;
   typedef std::list<value_type>                                 list_type;
   typedef typename list_type::iterator                          list_iterator;
   typedef std::map<Key, list_iterator>                          map_type;
   typedef typename map_type::iterator                           map_iterator;
   typedef typename list_type::size_type                         size_type;

   // The object for k, built from k when it is not cached.
   static std::shared_ptr<const Object> get(const Key& k, size_type l_max_cache_size);

private:
   struct data {
      list_type cont;  // least recently used first
      map_type  index; // key -> its pair in cont

      data() {}
      ~data();
      data(const data&) = delete;
      data& operator=(const data&) = delete;
   };

   static data& get_data();
   static std::shared_ptr<const Object> do_get(const Key& k, size_type l_max_cache_size);

   static static_mutex s_mutex;     // guards the record and s_destroyed
   static bool         s_destroyed; // the record's destructor has run
};

template <class Key, class Object>
static_mutex object_cache<Key, Object>::s_mutex = MORVIK_STATIC_MUTEX_INIT;

template <class Key, class Object>
bool object_cache<Key, Object>::s_destroyed = false;

template <class Key, class Object>
object_cache<Key, Object>::data::~data()
{
   scoped_static_mutex_lock lk(s_mutex);
   s_destroyed = true;
   // Emptied under the lock: the members' own destructors then have
   // nothing left to free, and a late caller never sees them half done.
   index.clear();
   cont.clear();
}

template <class Key, class Object>
typename object_cache<Key, Object>::data& object_cache<Key, Object>::get_data()
{
   static data s_data;
   return s_data;
}

template <class Key, class Object>
std::shared_ptr<const Object> object_cache<Key, Object>::get(const Key& k, size_type l_max_cache_size)
{
   scoped_static_mutex_lock lk(s_mutex);
   if (!lk)
      re_detail::raise_runtime_error(std::runtime_error("Error in thread safety code: could not acquire a lock"));
   if (s_destroyed)
      return std::make_shared<Object>(k);
   return do_get(k, l_max_cache_size);
}

template <class Key, class Object>
std::shared_ptr<const Object> object_cache<Key, Object>::do_get(const Key& k, size_type l_max_cache_size)
{
   data& d = get_data();

   map_iterator mpos = d.index.find(k);
   if (mpos != d.index.end()) {
      if (std::next(mpos->second) != d.cont.end())
         d.cont.splice(d.cont.end(), d.cont, mpos->second);
      return mpos->second->first;
   }

   // Built before anything is inserted: a constructor that throws leaves
   // the record as it was.
   std::shared_ptr<const Object> result = std::make_shared<Object>(k);
   d.cont.push_back(value_type(result, nullptr));
   const list_iterator last = std::prev(d.cont.end());
   try {
      mpos = d.index.insert(std::make_pair(k, last)).first;
   } catch (...) {
      d.cont.pop_back();
      throw;
   }
   last->second = &mpos->first;

   // use_count() == 1 is stable here: no other holder exists to copy from,
   // and new copies are only handed out under the lock we hold.
   size_type s = d.index.size();
   list_iterator pos = d.cont.begin();
   while (s > l_max_cache_size && pos != d.cont.end()) {
      if (pos->first.use_count() == 1) {
         d.index.erase(d.index.find(*pos->second));
         pos = d.cont.erase(pos);
         --s;
      } else {
         ++pos;
      }
   }
   return result;
}

} // namespace morvik

#endif
