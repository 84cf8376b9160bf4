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
 * Most lines of a search hold no character that can begin a match: each
 * search's start map (search_start_map) says which bytes can, and a line without one of
 * them is answered "no" by a byte scan, without a matcher.  The scan asks
 * exactly what the engine's own search loop would ask before it gives up,
 * so it is used only for expressions whose search runs that loop (restart
 * kind "any"), or that start with ^ and so match from a line's first byte
 * only (kind "line"), and that cannot match the empty string.
 *
 * -x is a whole-text match (regex_match) of the line.  -w follows GNU grep:
 * a match counts only when the characters on both sides of it are not word
 * characters (letters, digits, underscore) or are the line's ends; a match
 * that fails the test is retried shorter at the same start, then the search
 * goes on one character further.  Perl patterns instead get the test built
 * in as look-arounds, (?<!\w)(?:...)(?!\w), so that the matcher's own
 * backtracking picks an alternative that fits.
 *
 * Whole buffers: the scanner may search a buffer of many lines with one
 * call per match (buffer_candidate) and verify only the lines where a
 * match starts.  That is exact when no part of any pattern can match a
 * line feed and none tests the text's ends (\A \z \Z \` \' \G, and \B,
 * which fails there but may hold next to a line feed) or
 * moves the match start (\K): then a match of a line on its own is a
 * match at the same place in the buffer (^ and $ also match at each line
 * feed there, look-behind and look-ahead see a line feed where the line
 * ended, which none of their parts can match), so the buffer search never
 * misses a line, and the verification removes what it finds too many
 * (matches at a carriage return or form feed, which end lines for the
 * engine but not here).  A dot that follows match_not_dot_newline (the
 * usual one) is searched with that flag, which also keeps it off carriage
 * returns and form feeds: that is exact only in a buffer without them,
 * which the scanner checks.  Everything else is searched line by line.
 *
 * Lists of patterns go through a literal_set, so that a line is not run
 * past every pattern.  A -F list of two or more (non-empty) strings is
 * answered by the automaton alone, with the same choice as above: the
 * leftmost match, the longest at a tie, -w taking the leftmost that is
 * bounded by non-word characters.  A list of expressions keeps one
 * expression per pattern, and the automaton holds the literal text each
 * pattern's match must begin with (required_prefix): a line runs only the
 * patterns whose prefix it holds, and those that have none.
 *
 * In a UTF-8 locale (options::utf8) every pattern is compiled over UTF-8
 * text too (wide_patterns, unicode_text.hpp).  A line of ASCII bytes only
 * is still answered by the byte-wise expressions when each pattern's two
 * expressions are known to agree there (ascii_equivalent); every other
 * line goes to the Unicode expressions, and so does every line when some
 * pattern's do not.  The whole-buffer search then covers runs of ASCII
 * lines only (the scanner splits its buffers at the other lines).  When
 * every pattern is byte_exact (ASCII literals, sets and anchors: most
 * searches), the byte-wise expressions answer every line and buffer, under
 * -i all but those with a character that folds to an ASCII letter.
 */
#ifndef MORVIK_GREP_LINE_MATCHER_HPP
#define MORVIK_GREP_LINE_MATCHER_HPP

#include "literal_set.hpp"
#include "options.hpp"
#include "unicode_text.hpp"

#include <morvik/regex.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace morvik_grep {

// The expression options of a dialect.
morvik::regex_constants::syntax_option_type syntax_of(dialect d);

// The literal text every match of `pattern` (in dialect d) begins with, as
// far as a simple reading can tell; empty when it cannot tell.
std::string required_prefix(const std::string& pattern, dialect d);

class line_matcher {
public:
   // Compiles every pattern; a bad one throws morvik::regex_error, whose
   // what() carries the library's message with its >>>HERE>>> marker for
   // the pattern as the user wrote it.
   line_matcher(const std::vector<std::string>& patterns, const options& opt);

   // Whether [b, e) holds a match (before -v is applied).  `scratch` is
   // the caller's, reused from line to line so that a search allocates
   // nothing.  Where the lazy DFA serves an expression, its answer is
   // taken without a backtracker.
   // `byte_wise`: the caller knows [b, e) lies before byte_wise_end (UTF-8
   // mode), so the line need not be looked at for the choice of path.
   bool matches(const char* b, const char* e, morvik::cmatch& scratch, bool byte_wise = false) const;

   // The next match in [b, e) that starts at `from` or later; when
   // `after_empty`, the previous match was empty and ended at `from`, and
   // an empty match there is not wanted again.  `which` names the pattern
   // that matched, whose expression formats a replacement.
   bool next(const char* b, const char* e, const char* from, bool after_empty, morvik::cmatch& what,
             std::size_t& which) const;

   // The expression of pattern `which`, for formatting a replacement.  A
   // -F list searched by its automaton compiles its expressions only when
   // --replace asks for them.
   const morvik::regex& expression(std::size_t which) const { return m_patterns[which].re; }
   std::size_t          expressions() const { return m_patterns.size(); }
   bool empty() const { return m_patterns.empty() && !m_literals; }

   // Whether patterns and text are UTF-8 (see above).
   bool utf8() const { return m_wide != nullptr; }
   // UTF-8 mode: where in [b, e) the byte-wise expressions may stop
   // answering for the Unicode ones (e: nowhere); the whole-buffer search
   // covers the lines before it.  The first byte beyond ASCII, or for
   // byte_exact patterns nothing, or under -i the first character that
   // folds to an ASCII letter.
   const char* byte_wise_end(const char* b, const char* e) const
   {
      if (!m_wide)
         return e;
      if (!m_narrow_ascii)
         return b;
      if (!m_narrow_everywhere)
         return first_non_ascii(b, e);
      return m_fold_sensitive ? first_folding_to_ascii(b, e) : e;
   }

   // Whether whole buffers may be searched (see above), and whether only
   // buffers without carriage returns and form feeds may.
   bool buffer_searchable() const { return m_buffer_search; }
   bool buffer_needs_plain_separators() const { return m_plain_separators; }
   // Whether, in a buffer without carriage returns and form feeds (where
   // only line feeds end lines for the engine too), the line a buffer
   // match starts in is known to match without asking again: so unless -x
   // or a hand-checked -w adds a test of its own.
   bool buffer_match_decides() const { return m_buffer_decides; }
   // Whether carriage returns and form feeds change what the buffer search
   // finds: only through ^, $ and a dot that follows match_not_dot_newline.
   bool buffer_separators_matter() const { return m_separators_matter; }

   // A position in [from, end) inside the first line that holds a match
   // of some pattern (from is a line start), searching [base, end) as one
   // text of whole lines, or end when there is none.  `next_at` is the
   // caller's, one entry per pattern kept from call to call over the same
   // buffer (empty it for a new one): a pattern's earlier answer still
   // holds while it is not before `from`.
   // Throws std::runtime_error when a search exceeds the matcher's limits.
   const char* buffer_candidate(const char* base, const char* from, const char* end,
                                std::vector<const char*>& next_at, morvik::cmatch& scratch) const;

   // Whether every pattern's match holds a literal of two bytes or more
   // (regex_data::m_required): then a line without any of them cannot
   // match, whatever the patterns.
   // Not in UTF-8 mode: the byte-wise programs' literals need not be in
   // what the Unicode expressions match (case folding beyond ASCII).
   bool literal_filterable() const { return m_literal_filter && !m_wide; }
   // The first position in [from, end) where some pattern's literal
   // starts, or end; `next_at` as for buffer_candidate (the two are not
   // used on one buffer together).
   const char* literal_candidate(const char* from, const char* end, std::vector<const char*>& next_at) const;

private:
   struct pattern {
      morvik::regex re;         // the compiled pattern (with the -w look-arounds when built in)
      bool          word_check; // -w is checked by hand around each match
   };

   bool next_of(const pattern& p, const char* b, const char* e, const char* from, bool after_empty,
                morvik::cmatch& what) const;
   bool next_word(const pattern& p, const char* b, const char* e, const char* from, bool after_empty,
                  morvik::cmatch& what) const;

   bool matches_one(const pattern& p, const char* b, const char* e, morvik::cmatch& what) const;

   const char* first_line_of(const morvik::regex& re, const char* base, const char* from, const char* end,
                             morvik::regex_constants::match_flag_type flags, morvik::cmatch& scratch) const;
   const char* first_match_in(const morvik::regex& re, const char* base, const char* from, const char* end,
                              morvik::regex_constants::match_flag_type flags, morvik::cmatch& scratch) const;

   // Whether some byte of [b, e) can begin a match of some pattern.
   bool may_start(const char* b, const char* e) const;

   // The patterns that may match in [b, e), in ascending order: those
   // whose prefix occurs there and those without one.
   void candidates(const char* b, const char* e, std::vector<std::size_t>& out) const;

   bool literal_matches(const char* b, const char* e) const;
   bool literal_next(const char* b, const char* e, const char* from, morvik::cmatch& what, std::size_t& which) const;

   std::vector<pattern> m_patterns;   // in the order given
   bool                 m_whole_line; // -x
   bool                 m_word;       // -w without -x
   std::shared_ptr<const literal_set> m_literals;     // a -F list, searched without expressions
   std::shared_ptr<const literal_set> m_prefixes;     // the prefixes of an expression list
   std::vector<std::size_t>           m_prefix_owner; // prefix (word) index -> pattern index
   std::vector<std::size_t>           m_unprefixed;   // patterns without a prefix, always run
   bool                 m_filtered;   // m_starts rules lines out
   bool                 m_starts[256]; // bytes that can begin a match of some pattern, anywhere
   bool                 m_first[256];  // bytes that can begin a line's match of some ^ pattern
   bool                 m_buffer_search = false;    // buffer_candidate is exact
   bool                 m_plain_separators = false; // ... only without \r and \f in the buffer
   bool                 m_buffer_decides = false;   // see buffer_match_decides
   bool                 m_separators_matter = false; // see buffer_separators_matter
   bool                 m_literal_filter = false;    // see literal_filterable
   std::shared_ptr<wide_patterns> m_wide;       // UTF-8 mode: the Unicode expressions
   bool                 m_narrow_ascii = true;  // ... and ASCII lines may be asked of the byte-wise ones
   bool                 m_narrow_everywhere = true; // ... and every line may (byte_exact)
   bool                 m_fold_sensitive = false;   // ... unless it holds a character that folds to ASCII (-i)

   // Whether [b, e) is asked of the Unicode expressions.
   bool wide_line(const char* b, const char* e) const
   {
      return m_wide && (!m_narrow_ascii || byte_wise_end(b, e) != e);
   }
};

} // namespace morvik_grep

#endif
