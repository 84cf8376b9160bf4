/*
 * The process-wide work limits of match_limits.hpp.  Relaxed atomics: each
 * value stands alone, and a search reads them once when it starts.
 */
#include <morvik/regex/v4/match_limits.hpp>

#include <atomic>

namespace morvik {

namespace {

std::atomic<std::ptrdiff_t> s_step_base{default_step_base};
std::atomic<std::ptrdiff_t> s_steps_per_character{default_steps_per_character};
std::atomic<std::size_t>    s_max_pattern_length{0};

} // namespace

void set_match_step_limits(std::ptrdiff_t base, std::ptrdiff_t per_character)
{
   s_step_base.store(base > 0 ? base : default_step_base, std::memory_order_relaxed);
   s_steps_per_character.store(per_character > 0 ? per_character : default_steps_per_character,
                               std::memory_order_relaxed);
}

match_step_limits get_match_step_limits()
{
   match_step_limits l = {s_step_base.load(std::memory_order_relaxed),
                          s_steps_per_character.load(std::memory_order_relaxed)};
   return l;
}

void set_max_pattern_length(std::size_t characters)
{
   s_max_pattern_length.store(characters, std::memory_order_relaxed);
}

std::size_t get_max_pattern_length()
{
   return s_max_pattern_length.load(std::memory_order_relaxed);
}

} // namespace morvik
