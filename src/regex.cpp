/*
 * The compiled part of the error vocabulary (default messages, regex_error,
 * the raise helpers and the option check) and of the memory block cache
 * (the global instance and its two exported entry points).
 */
#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/match_flags.hpp>
#include <morvik/regex/v4/mem_block_cache.hpp>
#include <morvik/regex/v4/protected_call.hpp>

#include <stdexcept>

namespace morvik {

namespace re_detail {

// The numeric value of n is the array index, so the order of the strings has to follow the values
// of error_type. Adjacent literals join into one entry: the four pieces of the complexity message
// are entry 18 of 22.
const char* get_default_error_string(regex_constants::error_type n)
{
   static const char* const s_default_error_messages[] = {
      "Success",
      "No match",
      "Invalid regular expression.",
      "Invalid collation character.",
      "Invalid character class name, collating name, or character range.",
      "Invalid or unterminated escape sequence.",
      "Invalid back reference: specified capturing group does not exist.",
      "Unmatched [ or [^ in character class declaration.",
      "Unmatched marking parenthesis ( or \\(.",
      "Unmatched quantified repeat operator { or \\{.",
      "Invalid content of repeat range.",
      "Invalid range end in character class",
      "Out of memory.",
      "Invalid preceding regular expression prior to repetition operator.",
      "Premature end of regular expression",
      "Regular expression is too large.",
      "Unmatched ) or \\)",
      "Empty regular expression.",
      "The complexity of matching the regular expression exceeded predefined bounds.  "
      "Try refactoring the regular expression to make each choice made by the state machine unambiguous.  "
      "This exception is thrown to prevent \"eternal\" matches that take an "
      "indefinite period time to locate.",
      "Ran out of stack space trying to match the regular expression.",
      "Invalid or unterminated Perl (?...) sequence.",
      "Unknown error.",
   };
   const int count = static_cast<int>(sizeof(s_default_error_messages) / sizeof(s_default_error_messages[0]));
   const int i = static_cast<int>(n);
   // The last string doubles as the fallback, so it must stay last: -1 or 22 both yield "Unknown
   // error." instead of reading outside the array.
   return (i >= 0 && i < count) ? s_default_error_messages[i] : s_default_error_messages[count - 1];
}

void raise_runtime_error(const std::runtime_error& e)
{
   // Throws a copy of the static type std::runtime_error. A handler sees the message, but nothing
   // that a derived class added; regex_error::raise() keeps those fields.
   throw e;
}

void verify_options(std::uint32_t, std::uint32_t mf)
{
   // Either flag alone passes; only the combination throws. The first parameter is unnamed and
   // plays no part in the check.
   if ((mf & regex_constants::match_extra) && (mf & regex_constants::match_posix))
      throw std::logic_error("Usage Error: Can't mix regular expression captures with POSIX matching rules");
}

// Constant-initialised: empty list, count 0, mutex free.
mem_block_cache block_cache = {nullptr, 0, MORVIK_STATIC_MUTEX_INIT};

void* get_mem_block()
{
   return block_cache.get();
}

void put_mem_block(void* p)
{
   block_cache.put(p);
}

// The destructor of a derived class calls this one, so it needs a body even though it has nothing
// to do.
abstract_protected_call::~abstract_protected_call() {}

} // namespace re_detail

regex_error::regex_error(const std::string& s, regex_constants::error_type err, std::ptrdiff_t pos)
   : std::runtime_error(s), m_error_code(err), m_position(pos)
{
}

// Takes its text from the default table and reports position 0, whereas the other constructor
// stores the caller's text and position.
regex_error::regex_error(regex_constants::error_type err)
   : std::runtime_error(re_detail::get_default_error_string(err)), m_error_code(err), m_position(0)
{
}

regex_error::~regex_error() noexcept {}

void regex_error::raise() const
{
   // The static type here is regex_error, so the thrown copy keeps the error code and position.
   throw *this;
}

} // namespace morvik
