/*
 * A process-wide free list of fixed-size memory blocks.
 *
 * The matcher builds its backtracking stack out of 4096-byte blocks; taking
 * them from this list spares a heap allocation and release per search.  The
 * list is last-in first-out, threaded through the first word of each free
 * block, holds at most 16 blocks (64 KiB idle) and is guarded by a
 * static_mutex, so it needs no run-time construction.
 *
 * Tested in tests/unit/block_cache.cpp; under eight threads,
 * tests/api/block_cache_mt.cpp.
 */
#ifndef MORVIK_REGEX_V4_MEM_BLOCK_CACHE_HPP
#define MORVIK_REGEX_V4_MEM_BLOCK_CACHE_HPP

#include <morvik/regex/config.hpp>
#include <morvik/regex/pending/static_mutex.hpp>

#include <cstddef>
#include <cstdint>
#include <new>

namespace morvik {
namespace re_detail {

enum {
   mem_block_size    = 4096, // bytes in every block handed out
   max_cached_blocks = 16    // blocks kept on the list at most
};

// The view of a free block: its first word links to the next free block.
struct mem_block_node {
   mem_block_node* next;
};

// An aggregate so that the global instance is constant-initialised; its
// destructor runs at library unload and frees what is still cached.
struct mem_block_cache {
   mem_block_node* next;          // head of the free list, null when empty
   std::uint32_t   cached_blocks; // length of the list, 0..max_cached_blocks
   static_mutex    mut;           // guards both fields above

   ~mem_block_cache()
   {
      while (next) {
         mem_block_node* old = next;
         next = next->next;
         ::operator delete(old);
      }
   }

   // Takes a block from the list, or a fresh one from the heap.  The heap
   // allocation may throw; the lock is released on that path too.
   mem_block_node* get()
   {
      scoped_static_mutex_lock g(mut, true);
      if (next) {
         mem_block_node* result = next;
         next = next->next;
         --cached_blocks;
         return result;
      }
      return static_cast<mem_block_node*>(::operator new(mem_block_size));
   }

   // Gives a block back, or frees it when the list is full.
   void put(void* p)
   {
      scoped_static_mutex_lock g(mut, true);
      if (cached_blocks >= max_cached_blocks) {
         ::operator delete(p);
         return;
      }
      mem_block_node* old = static_cast<mem_block_node*>(p);
      old->next = next;
      next = old;
      ++cached_blocks;
   }
};

// The library's one cache; not exported (use the two functions below).
extern mem_block_cache block_cache;

MORVIK_REGEX_DECL void* get_mem_block();
MORVIK_REGEX_DECL void put_mem_block(void* p);

} // namespace re_detail
} // namespace morvik

#endif
