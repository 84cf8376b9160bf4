/*
 * The node records of a compiled program.
 *
 * A program is a run of variable-sized records in one raw_storage, each
 * starting at a multiple of padding_size.  Every record starts with a
 * re_syntax_base: its kind and its successor.  While the program is built,
 * links (`next`, and `alt` of the jump-derived records) hold byte offsets
 * relative to the record that holds them (0 in `next`: no successor yet);
 * the builder's fix-up turns them into pointers once the storage stops
 * moving, a null `next` marking the end.
 *
 * Layouts, in storage order:
 *   capturing group n      startmark(n) body endmark(n)
 *   non-capturing group    startmark(0) body endmark(0)
 *   look-ahead/behind      startmark(-1|-2) jump [backstep] body endmark(-1|-2)
 *   independent group      startmark(-3) jump body endmark(-3)
 *   conditional            startmark(-4) alt condition yes [jump no] endmark(-4)
 *   \K                     startmark(-5)
 *   A|B|C                  alt A jump alt B jump C
 *   repeat of X            rep X jump            (the jump goes back to rep)
 *   possessive repeat      startmark(-3) jump rep X jump endmark(-3)
 *   recursion              startmark(0) recurse toggle_case endmark(0)
 * The jump after a look-around or independent startmark is never executed:
 * it tells the matcher where the group ends.
 *
 * Tested in tests/unit/raw_storage.cpp (records in storage),
 * tests/unit/compiler_layout.cpp and tests/unit/builder_sealing.cpp (the
 * layouts).
 */
#ifndef MORVIK_REGEX_V4_STATES_HPP
#define MORVIK_REGEX_V4_STATES_HPP

#include <morvik/regex/v4/regex_raw_buffer.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace morvik {
namespace re_detail {

enum syntax_element_type : std::uint32_t {
   syntax_element_startmark         = 0,
   syntax_element_endmark           = 1,
   syntax_element_literal           = 2,
   syntax_element_start_line        = 3,
   syntax_element_end_line          = 4,
   syntax_element_wild              = 5,
   syntax_element_match             = 6,
   syntax_element_word_boundary     = 7,
   syntax_element_within_word       = 8,
   syntax_element_word_start        = 9,
   syntax_element_word_end          = 10,
   syntax_element_buffer_start      = 11,
   syntax_element_buffer_end        = 12,
   syntax_element_backref           = 13,
   syntax_element_long_set          = 14,
   syntax_element_set               = 15,
   syntax_element_jump              = 16,
   syntax_element_alt               = 17,
   syntax_element_rep               = 18,
   syntax_element_combining         = 19,
   syntax_element_soft_buffer_end   = 20,
   syntax_element_restart_continue  = 21,
   syntax_element_dot_rep           = 22,
   syntax_element_char_rep          = 23,
   syntax_element_short_set_rep     = 24,
   syntax_element_long_set_rep      = 25,
   syntax_element_backstep          = 26,
   syntax_element_assert_backref    = 27,
   syntax_element_toggle_case       = 28,
   syntax_element_recurse           = 29
};

// The `index` of a startmark/endmark pair says what kind of group it is;
// positive values are capturing groups.
enum group_index : int {
   group_non_capturing   = 0,
   group_assert_positive = -1, // (?=...) and (?<=...)
   group_assert_negative = -2, // (?!...) and (?<!...)
   group_independent     = -3, // (?>...) and possessive repeats
   group_conditional     = -4, // (?(cond)yes|no)
   group_reset_start     = -5  // \K
};

// Group numbers lie below first_name_hash and capture-name hashes
// (hash_value_from_capture_name) from it on, so one int field holds either:
// the `index` of a back-reference or condition node, a recursion's target.
constexpr int first_name_hash = 10000;

// Special `index` values of a syntax_element_assert_backref node besides a
// group number, a name hash, or -1 - n / -1 - hash for "inside a recursion
// into group n".
enum assert_backref_index : int {
   assert_in_any_recursion = 0,
   assert_never            = first_name_hash - 1 // a (?(DEFINE)...) block
};

// Bits of the first-character maps of alternative and repeat nodes, and of
// the expression's start map.
enum mask_type {
   mask_take = 1, // the first branch (or the expression) can start here
   mask_skip = 2, // the second branch can start here
   mask_init = 4, // entry 0 only: the map has been computed
   mask_any  = mask_skip | mask_take,
   mask_all  = mask_any
};

// re_dot::mask values, and the two values the matcher tests them against:
// a dot matches a line separator when the two share a bit.
enum {
   force_not_newline = 0, // never matches a line separator
   dont_care         = 1, // follows match_not_dot_newline
   force_newline     = 2, // always matches one
   test_not_newline  = 2, // under match_not_dot_newline
   test_newline      = 3  // otherwise
};

struct re_syntax_base;

// A link: a byte offset while the program is built, a pointer afterwards.
union offset_type {
   re_syntax_base* p;
   std::ptrdiff_t  i;
};

struct re_syntax_base {
   syntax_element_type type; // what this node does
   offset_type         next; // the successor
};

// startmark, endmark, backref, backstep and assert_backref.
struct re_brace : public re_syntax_base {
   int  index; // group kind or number (see group_index), or a name hash
   bool icase; // case mode inside the group, or of the back-reference
};

// A dot.
struct re_dot : public re_syntax_base {
   unsigned char mask; // force_not_newline, dont_care or force_newline
};

// A run of literal characters; `length` characters of the pattern's
// character type follow the record directly.
struct re_literal : public re_syntax_base {
   std::uint32_t length;
};

// Switches the case mode from here on.
struct re_case : public re_syntax_base {
   bool icase;
};

// A bracket expression decided by a table of the 256 narrow codes.
struct re_set : public re_syntax_base {
   unsigned char _map[1 << 8]; // non-zero: member
};

// A bracket expression that needs the general membership test; the body
// that follows the record lists singles, ranges, equivalents and classes.
template <class mask_t>
struct re_set_long : public re_syntax_base {
   std::uint32_t csingles, cranges, cequivalents;
   mask_t        cclasses;   // classes the character may be in
   mask_t        cnclasses;  // classes the character must not be in
   bool          isnot;      // negated set
   bool          singleton;  // matches exactly one character
   // The answers for the code units below 0x80, bit u of ascii[icase],
   // when they were worked out at build time (traits whose answers do not
   // change after it): one table look-up instead of the general test.
   bool          ascii_known;
   std::uint32_t ascii[2][4];
};

// A long set's answer for c from its table of the units below 0x80:
// 1 member, 0 not, -1 not known there (the general test decides).
template <class mask_t, class charT>
inline int ascii_set_answer(const re_set_long<mask_t>* set, charT c, bool icase)
{
   const std::uint32_t u = static_cast<std::uint32_t>(static_cast<typename std::make_unsigned<charT>::type>(c));
   if (!set->ascii_known || u >= 0x80)
      return -1;
   return static_cast<int>((set->ascii[icase ? 1 : 0][u >> 5] >> (u & 31u)) & 1u);
}

// Jump to `alt`.
struct re_jump : public re_syntax_base {
   offset_type alt;
};

// A choice: try `next`, then `alt`.
struct re_alt : public re_jump {
   unsigned char _map[1 << 8];  // which branches can start with each code
   std::uint32_t can_be_null;   // which branches can match the empty string
};

// A repeat: `next` is the body, `alt` the continuation.
struct re_repeat : public re_alt {
   std::uint32_t min, max;  // max == repeat_unbounded: no upper bound
   int           state_id;  // index of this repeat, assigned by the fix-up
   bool          leading;   // leads the expression: the search may skip ahead
   bool          greedy;    // greedy or lazy
};

enum : std::uint32_t { repeat_unbounded = 0xFFFFFFFFu };

// The node after a look-around group: the jump behind its startmark
// points at the group's endmark.
inline re_syntax_base* node_after_assertion(re_syntax_base* startmark)
{
   return static_cast<re_jump*>(startmark->next.p)->alt.p->next.p;
}
inline const re_syntax_base* node_after_assertion(const re_syntax_base* startmark)
{
   return static_cast<const re_jump*>(startmark->next.p)->alt.p->next.p;
}

// The repeat that begins every match of a program: the first node that
// takes a character, past the group opens and the word and line tests that
// lead it, when that node is a repeat that must run at least once.  Its
// body's map then decides where a match can start.  Null otherwise.
inline const re_repeat* leading_required_repeat(const re_syntax_base* s)
{
   for (; s; s = s->next.p) {
      switch (s->type) {
      case syntax_element_startmark:
         if (static_cast<const re_brace*>(s)->index < 0)
            return nullptr;
         continue;
      case syntax_element_word_boundary:
      case syntax_element_within_word:
      case syntax_element_word_start:
      case syntax_element_word_end:
      case syntax_element_start_line:
      case syntax_element_buffer_start:
         continue;
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep: {
         const re_repeat* rep = static_cast<const re_repeat*>(s);
         return rep->min != 0 ? rep : nullptr;
      }
      default:
         return nullptr;
      }
   }
   return nullptr;
}

// A recursion into a group; `alt` designates the group's startmark.
struct re_recurse : public re_jump {
   int state_id; // the first repeat inside the target group
};

// Sizes the parser uses to compute where nodes land after an insertion.
enum re_jump_size_type {
   re_jump_size     = (sizeof(re_jump) + padding_mask) & ~std::size_t(padding_mask),
   re_repeater_size = (sizeof(re_repeat) + padding_mask) & ~std::size_t(padding_mask),
   re_alt_size      = (sizeof(re_alt) + padding_mask) & ~std::size_t(padding_mask)
};

static_assert(alignof(re_syntax_base) <= padding_size, "node records need more alignment than padding_size");
static_assert(alignof(re_repeat) <= padding_size, "node records need more alignment than padding_size");
static_assert(alignof(re_set_long<std::uint32_t>) <= padding_size, "node records need more alignment than padding_size");
static_assert(sizeof(syntax_element_type) == 4, "node kinds are 32-bit");

} // namespace re_detail
} // namespace morvik

#endif
