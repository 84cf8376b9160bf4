// The generated Unicode tables (src/unicode_data.cpp) as the lookups in
// src/unicode_data_lookup.cpp read them.  Private to the library.
#ifndef MORVIK_REGEX_SRC_UNICODE_DATA_TABLES_HPP
#define MORVIK_REGEX_SRC_UNICODE_DATA_TABLES_HPP

#include <cstddef>
#include <cstdint>

namespace morvik {
namespace unicode {
namespace tables {

struct case_pair {
   std::uint32_t from;
   std::uint32_t to;
};

// kind 0: one general category (value is its index); kind 1: a group of
// categories (value is their bit set); kind 2: a script (value is its index).
struct property_name {
   const char*   name; // lower case, without space, hyphen or underscore
   unsigned char kind;
   std::uint32_t value;
};

extern const char          version[];
extern const unsigned      block_shift;
extern const std::uint32_t records[];
extern const std::uint16_t stage1[];
extern const std::uint16_t stage2[];
extern const case_pair     fold_pairs[];
extern const std::size_t   fold_count;
extern const case_pair     lower_pairs[];
extern const std::size_t   lower_count;
extern const case_pair     upper_pairs[];
extern const std::size_t   upper_count;
extern const char* const   script_names[][2];
extern const unsigned      script_count;
extern const property_name property_names[];
extern const std::size_t   property_name_count;

} // namespace tables
} // namespace unicode
} // namespace morvik

#endif
