// Lookups over the generated tables of src/unicode_data.cpp.
#include <morvik/regex/v4/unicode_data.hpp>

#include "unicode_data_tables.hpp"

#include <algorithm>

namespace morvik {
namespace unicode {
namespace {

// Two-stage lookup: the high bits of the code point pick a block number in stage1, and the block
// number with the low bits picks a record index in stage2. A record packs the category in bits 0
// to 4, the script in bits 5 to 12 and the properties from bit 13 up, which the accessors below
// unpack.
std::uint32_t record(char32_t c)
{
   std::uint32_t u = static_cast<std::uint32_t>(c);
   // Beyond the code points: read as U+10FFFF, unassigned and of no script.
   if (u >= 0x110000u)
      u = 0x10FFFFu;
   const std::uint32_t block = tables::stage1[u >> tables::block_shift];
   const std::uint32_t mask = (1u << tables::block_shift) - 1u;
   return tables::records[tables::stage2[(block << tables::block_shift) | (u & mask)]];
}

// Binary search, so the pairs must be sorted by ascending source. A character without a pair maps
// to itself.
char32_t map_case(const tables::case_pair* pairs, std::size_t n, char32_t c)
{
   const std::uint32_t u = static_cast<std::uint32_t>(c);
   const tables::case_pair* end = pairs + n;
   const tables::case_pair* p =
      std::lower_bound(pairs, end, u, [](const tables::case_pair& e, std::uint32_t v) { return e.from < v; });
   return (p != end && p->from == u) ? static_cast<char32_t>(p->to) : c;
}

} // namespace

const char* version()
{
   return tables::version;
}

general_category category(char32_t c)
{
   return static_cast<general_category>(record(c) & 0x1Fu);
}

unsigned script(char32_t c)
{
   return (record(c) >> 5) & 0xFFu;
}

std::uint32_t properties(char32_t c)
{
   return record(c) >> 13;
}

unsigned script_count()
{
   return tables::script_count;
}

const char* script_name(unsigned index)
{
   // Column 0 holds the name returned here and column 1 the short one; an index past the end gives
   // a null pointer.
   return index < tables::script_count ? tables::script_names[index][0] : nullptr;
}

const char* script_short_name(unsigned index)
{
   return index < tables::script_count ? tables::script_names[index][1] : nullptr;
}

char32_t simple_fold(char32_t c)
{
   // ASCII is answered without the table: 'A' (0x41) becomes 0x61.
   if (static_cast<std::uint32_t>(c) < 0x80u)
      return (c >= U'A' && c <= U'Z') ? static_cast<char32_t>(c + 0x20u) : c;
   return map_case(tables::fold_pairs, tables::fold_count, c);
}

char32_t simple_lower(char32_t c)
{
   if (static_cast<std::uint32_t>(c) < 0x80u)
      return (c >= U'A' && c <= U'Z') ? static_cast<char32_t>(c + 0x20u) : c;
   return map_case(tables::lower_pairs, tables::lower_count, c);
}

char32_t simple_upper(char32_t c)
{
   if (static_cast<std::uint32_t>(c) < 0x80u)
      return (c >= U'a' && c <= U'z') ? static_cast<char32_t>(c - 0x20u) : c;
   return map_case(tables::upper_pairs, tables::upper_count, c);
}

// Returns the number found, which may exceed capacity; only the first capacity entries are
// written.
unsigned simple_fold_sources(char32_t folded, char32_t* out, unsigned capacity)
{
   // The pairs are sorted by source, not by target: a pass over all of
   // them, which only the builder's analysis asks for.
   char32_t found[8];
   unsigned n = 0;
   const std::uint32_t target = static_cast<std::uint32_t>(folded);
   bool self = simple_fold(folded) == folded;
   // Entering with at most 6 found and adding at most 2 keeps n within the 8 slots; stopping at 7
   // leaves room for the character itself.
   for (std::size_t i = 0; i < tables::fold_count && n < 7; ++i) {
      const tables::case_pair& p = tables::fold_pairs[i];
      if (p.to != target)
         continue;
      // Slips the folded character in at its sorted place. With pairs from U+004B and U+212A to
      // U+006B, the result is U+004B, U+006B, U+212A.
      if (self && p.from > target) {
         found[n++] = folded;
         self = false;
      }
      found[n++] = static_cast<char32_t>(p.from);
   }
   if (self)
      found[n++] = folded;
   for (unsigned i = 0; i < n && i < capacity; ++i)
      out[i] = found[i];
   return n;
}

} // namespace unicode
} // namespace morvik
