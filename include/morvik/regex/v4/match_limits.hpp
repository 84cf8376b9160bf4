/*
 * The process-wide limits on work: how many steps one search, or one walk
 * of repeated searches (regex_iterator, regex_replace, regex_grep,
 * regex_split), may take, and how long a pattern may be.
 *
 * A search of N characters may take at most base + per_character * N steps
 * (and never more than the older, smaller estimate of the matcher allows
 * for short texts); a walk spends one such allowance, for its whole text,
 * across all its searches.  A step is a state run, a character given back
 * or taken by a repeat, a character a back-reference compares, or a
 * capture a recursion copies.  Past the allowance the search, or the walk,
 * ends with std::runtime_error carrying the error_complexity text.
 *
 * A pattern longer than the pattern-length limit is refused with
 * error_size before it is parsed; 0 means no limit (the default).
 *
 * The settings are atomic and read once at the start of each search or
 * compile, so they may be changed while other threads match.
 */
#ifndef MORVIK_REGEX_V4_MATCH_LIMITS_HPP
#define MORVIK_REGEX_V4_MATCH_LIMITS_HPP

#include <morvik/regex/config.hpp>

#include <cstddef>

namespace morvik {

struct match_step_limits {
   std::ptrdiff_t base;          // steps every search may take
   std::ptrdiff_t per_character; // and more for each character of its text
};

// The defaults: 10,000,000 steps plus 1,000 per character.
enum : std::ptrdiff_t { default_step_base = 10000000, default_steps_per_character = 1000 };

// Values below 1 restore the default of that part.
MORVIK_REGEX_DECL void set_match_step_limits(std::ptrdiff_t base, std::ptrdiff_t per_character);
MORVIK_REGEX_DECL match_step_limits get_match_step_limits();

// The longest pattern compiled, in characters; 0: no limit.
MORVIK_REGEX_DECL void set_max_pattern_length(std::size_t characters);
MORVIK_REGEX_DECL std::size_t get_max_pattern_length();

} // namespace morvik

#endif
