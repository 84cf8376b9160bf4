/*
 * UTF-8 text, in a UTF-8 locale.
 *
 * The locale is decided as GNU grep decides it: setlocale(LC_ALL, "")
 * reads LC_ALL, LC_CTYPE and LANG, and a codeset of UTF-8 makes patterns
 * and text UTF-8.  Anything else (the C locale, a locale that is not
 * installed, any other codeset) leaves the tool byte-wise, as it always
 * was.  Either way the process goes back to the C locale afterwards: the
 * byte-wise expressions keep ASCII's classes and case, and messages stay
 * as they are.  On Windows the tool stays byte-wise: its C runtime has no
 * codeset query, and its consoles and files rarely agree on one.
 *
 * In UTF-8 mode each pattern is also compiled as a u32regex over decoded
 * text (wide_patterns), which gives `.` a whole character, -i Unicode case
 * folding, \w and -w Unicode letters and \p{..} its properties.  The
 * byte-wise expression stays, and answers every line (and buffer) that
 * holds ASCII bytes only, where its answers are those of the Unicode one:
 * ascii_equivalent says for which patterns that holds (see there), and
 * tests/tool/buffer_search.cpp checks it on random patterns and texts.
 *
 * Invalid UTF-8 in the text: the library's decoder reads each invalid
 * byte as one unit, which GNU grep matches with nothing, not even `.` or
 * [^a].  So a line is searched stretch by stretch between its invalid
 * units, each stretch with the rest of the line still in view (look-behind
 * and \b see the unit before, which is no letter, and ^ fails there), and
 * no match crosses one; unless a pattern holds an invalid byte itself,
 * which then matches the same byte.  What is printed follows GNU grep 3.8
 * (see scanner.cpp): a line with an encoding error (has_encoding_error)
 * is not printed, and the input then ends with "binary file matches".
 */
#ifndef MORVIK_GREP_UNICODE_TEXT_HPP
#define MORVIK_GREP_UNICODE_TEXT_HPP

#include "options.hpp"

#include <morvik/regex.hpp>
#include <morvik/regex/v4/u8regex.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace morvik_grep {

// Whether the user's locale is a UTF-8 one (see above).  Sets the C
// locale again before it returns; call it before any thread starts.
bool utf8_locale();

// The first byte of [b, e) that is not ASCII (0x80 or above), or e.
const char* first_non_ascii(const char* b, const char* e);
inline bool all_ascii(const char* b, const char* e)
{
   return first_non_ascii(b, e) == e;
}

// Whether [b, e) holds an encoding error as the C library's UTF-8 locales
// (and so GNU grep) see one: a byte that begins no complete sequence.  That
// decoder takes the old forms of up to six bytes (code points up to
// 0x7FFFFFFF) and refuses overlong forms and surrogates.
bool has_encoding_error(const char* b, const char* e);

// Whether the byte-wise expression of `pattern` (dialect d, -i as given)
// finds exactly what its Unicode expression finds, in every text of ASCII
// bytes.  True only when that is clear from the pattern's text: it is
// ASCII, and names no property (\p \P: the byte-wise traits read them as
// their own class names), no [[:blank:]] (the byte-wise class also holds
// the vertical tab), and no named character, equivalence class or
// collating element (\N [= [.), whose names the two traits' tables may
// spell differently.  Everything else agrees: tests/tool/grep_units.cpp
// compares the two on random patterns (classes, ranges, -i, word tests)
// and checks every shared class on every ASCII character.
bool ascii_equivalent(const std::string& pattern, dialect d, bool icase);

// Whether the byte-wise expression of `pattern` finds exactly what its
// Unicode expression finds in any text at all, valid UTF-8 or not: when
// every part of it that consumes a character can take ASCII characters
// only, and it cannot match the empty string (`nullable`, which an empty
// match could do inside a character).  An ASCII byte is always a unit of
// its own in UTF-8, so both then see the same matches.  True for ASCII
// letters, digits and punctuation, escaped punctuation, bracket
// expressions that name no class and are not negated, anchors, groups,
// alternatives and repeats; false for a dot, class escapes, word tests,
// (? forms and -w.  Under -i it holds in text without the two characters
// that fold to ASCII letters (first_folding_to_ascii).
bool byte_exact(const std::string& pattern, dialect d, bool word, bool nullable);

// The first of [b, e) that begins the Kelvin sign (U+212A) or the long s
// (U+017F), the only characters beyond ASCII whose simple case folding
// is ASCII (k and s), or e.
const char* first_folding_to_ascii(const char* b, const char* e);

// The patterns of a run compiled over UTF-8 text, asked as line_matcher
// asks its byte-wise expressions: the same rules for -x, -w, several
// patterns and the leftmost-longest choice among them, with positions in
// bytes that never split a character.
class wide_patterns {
public:
   explicit wide_patterns(const options& opt);

   // Compiles one more pattern; throws morvik::regex_error.
   void add(const std::string& text);

   bool matches(const char* b, const char* e) const;
   bool next(const char* b, const char* e, const char* from, bool after_empty, morvik::cmatch& what,
             std::size_t& which) const;

private:
   struct pattern {
      morvik::u32regex re;
      bool             word_check; // -w checked by hand around each match
   };

   // The next match in [from, t) of the line [b, e), t being its end or
   // an invalid unit.
   bool next_of(const pattern& p, const char* b, const char* e, const char* from, const char* t,
                bool after_empty, morvik::cmatch& what) const;
   bool next_word(const pattern& p, const char* b, const char* e, const char* from, const char* t,
                  bool after_empty, morvik::cmatch& what) const;

   morvik::regex_constants::syntax_option_type m_flags; // of every pattern but the empty one
   bool                 m_perl;       // -P: -w is built in as look-arounds
   bool                 m_word;       // -w
   bool                 m_whole_line; // -x
   std::vector<pattern> m_patterns;
   bool                 m_split = true; // lines are searched between invalid units (no pattern holds one)
};

} // namespace morvik_grep

#endif
