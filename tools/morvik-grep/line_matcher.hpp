/*
 * The patterns of one run, compiled once and shared read-only by every
 * search thread, and the two questions the scanner asks of a line: does it
 * match, and where is its next match.
 *
 * Several patterns (-e, -f, or one pattern with line feeds) are kept as
 * separate expressions rather than joined with "|": the dialects spell
 * alternation differently and a join would renumber back-references.  The
 * next match of a line is the leftmost one of all patterns, the longest at
 * a tie.  Lines never contain their line feed, and are searched with ^
 * and $ tied to their two ends (a carriage return is no line break here).
 *
 * -x is a whole-text match (regex_match) of the line.  -w follows GNU grep:
 * a match counts only when the characters on both sides of it are not word
 * characters (letters, digits, underscore) or are the line's ends; a match
 * that fails the test is retried shorter at the same start, then the search
 * goes on one character further.  Perl patterns instead get the test built
 * in as look-arounds, (?<!\w)(?:...)(?!\w), so that the matcher's own
 * backtracking picks an alternative that fits.
 */
#ifndef MORVIK_GREP_LINE_MATCHER_HPP
#define MORVIK_GREP_LINE_MATCHER_HPP

#include "options.hpp"

#include <morvik/regex.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace morvik_grep {

// The expression options of a dialect.
morvik::regex_constants::syntax_option_type syntax_of(dialect d);

class line_matcher {
public:
   // Compiles every pattern; a bad one throws morvik::regex_error, whose
   // what() carries the library's message with its >>>HERE>>> marker for
   // the pattern as the user wrote it.
   line_matcher(const std::vector<std::string>& patterns, const options& opt);

   // Whether [b, e) holds a match (before -v is applied).
   bool matches(const char* b, const char* e) const;

   // The next match in [b, e) that starts at `from` or later; when
   // `after_empty`, the previous match was empty and ended at `from`, and
   // an empty match there is not wanted again.  `which` names the pattern
   // that matched, whose expression formats a replacement.
   bool next(const char* b, const char* e, const char* from, bool after_empty, morvik::cmatch& what,
             std::size_t& which) const;

   const morvik::regex& expression(std::size_t which) const { return m_patterns[which].re; }
   bool empty() const { return m_patterns.empty(); }

private:
   struct pattern {
      morvik::regex re;         // the compiled pattern (with the -w look-arounds when built in)
      bool          word_check; // -w is checked by hand around each match
   };

   bool next_of(const pattern& p, const char* b, const char* e, const char* from, bool after_empty,
                morvik::cmatch& what) const;
   bool next_word(const pattern& p, const char* b, const char* e, const char* from, bool after_empty,
                  morvik::cmatch& what) const;

   std::vector<pattern> m_patterns;   // in the order given
   bool                 m_whole_line; // -x
};

} // namespace morvik_grep

#endif
