// How each dialect composite reads escapes and bracket expressions: one
// table, one column per composite.  A cell is the whole match ("b,e"),
// "none", or "error N" when the pattern does not compile (N the code).
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace rc = morvik::regex_constants;

namespace {

struct dialect {
   const char*            name;
   rc::syntax_option_type flags;
};

const dialect dialects[] = {
   {"perl", rc::perl},   {"extended", rc::extended}, {"egrep", rc::egrep}, {"awk", rc::awk},
   {"basic", rc::basic}, {"sed", rc::sed},           {"grep", rc::grep},   {"emacs", rc::emacs},
};
const std::size_t dialect_count = sizeof(dialects) / sizeof(dialects[0]);

struct dialect_row {
   const char* perl_pattern;  // for the Perl-group composites
   const char* basic_pattern; // for the basic-group ones; null: the same
   std::string text;
   const char* expected[dialect_count]; // perl extended egrep awk basic sed grep emacs
};

std::ostream& operator<<(std::ostream& os, const dialect_row& r)
{
   return os << "/" << r.perl_pattern << "/";
}

const dialect_row rows[] = {
   // Class escapes: everywhere but the basic group; emacs knows \w \W \s \S only.
   {"\\d", nullptr, "d1", {"1,2", "1,2", "1,2", "1,2", "0,1", "0,1", "0,1", "0,1"}},
   {"\\w", nullptr, "-_w", {"1,2", "1,2", "1,2", "1,2", "2,3", "2,3", "2,3", "1,2"}},
   {"\\W", nullptr, "a-W", {"1,2", "1,2", "1,2", "1,2", "2,3", "2,3", "2,3", "1,2"}},
   {"[\\d]", nullptr, "x5", {"1,2", "1,2", "1,2", "1,2", "1,2", "1,2", "1,2", "1,2"}},
   {"[[:alpha:]]", nullptr, "1a", {"1,2", "1,2", "1,2", "1,2", "1,2", "1,2", "1,2", "1,2"}},
   // Character escapes: not in the basic group nor in emacs.
   {"\\n", nullptr, "\nn", {"0,1", "0,1", "0,1", "0,1", "1,2", "1,2", "1,2", "1,2"}},
   {"\\e", nullptr, "\x1b" "e", {"0,1", "0,1", "0,1", "0,1", "1,2", "1,2", "1,2", "1,2"}},
   {"\\x41", nullptr, "Ax41", {"0,1", "0,1", "0,1", "0,1", "1,4", "1,4", "1,4", "1,4"}},
   {"\\cA", nullptr, "\x01" "cA",
    {"0,1", "0,1", "0,1", "0,1", "1,3", "1,3", "1,3", "error 5"}},
   {"\\Q.\\E", nullptr, "x.Q-E", {"1,2", "1,2", "1,2", "1,2", "2,5", "2,5", "2,5", "2,5"}},
   // \v: the vertical-space class with Perl extensions, else the vertical tab.
   {"\\v", nullptr, "\n\vv", {"0,1", "1,2", "1,2", "1,2", "2,3", "2,3", "2,3", "2,3"}},
   // Escapes inside sets: not under no_escape_in_lists (extended, basic).
   {"[\\n]", nullptr, "\n\\n", {"0,1", "1,2", "1,2", "0,1", "1,2", "1,2", "1,2", "0,1"}},
   // Assertions: not in the basic group.
   {"a\\b", nullptr, "ab a", {"3,4", "3,4", "3,4", "3,4", "0,2", "0,2", "0,2", "3,4"}},
   {"\\<a", nullptr, "ba a <a", {"3,4", "3,4", "3,4", "3,4", "5,7", "5,7", "5,7", "3,4"}},
   {"a\\'", nullptr, "a' a", {"3,4", "3,4", "3,4", "3,4", "0,2", "0,2", "0,2", "3,4"}},
   // Back-references: an octal error under no_bk_refs.
   {"(a)\\1", "\\(a\\)\\1", "aa",
    {"0,2", "error 5", "error 5", "error 5", "0,2", "0,2", "0,2", "0,2"}},
   // \g, \k and \K only with Perl extensions.
   {"(a)\\g1", "\\(a\\)\\g1", "aa ag1", {"0,2", "3,6", "3,6", "3,6", "3,6", "3,6", "3,6", "3,6"}},
   {"a\\Kb", nullptr, "ab aKb", {"1,2", "3,6", "3,6", "3,6", "3,6", "3,6", "3,6", "3,6"}},
   // Alternation in the basic group only as \| under bk_vbar.
   {"a|b", "a\\|b", "b", {"0,1", "0,1", "0,1", "0,1", "none", "none", "none", "0,1"}},
};

std::string outcome(const char* pattern, rc::syntax_option_type flags, const std::string& text)
{
   morvik::regex e;
   try {
      e.assign(pattern, flags);
   } catch (const morvik::regex_error& err) {
      return "error " + std::to_string(err.code());
   }
   morvik::smatch m;
   if (!morvik::regex_search(text, m, e))
      return "none";
   return std::to_string(m.position(0)) + "," + std::to_string(m.position(0) + m.length(0));
}

class DialectTable : public ::testing::TestWithParam<dialect_row> {};

} // namespace

TEST_P(DialectTable, EachCompositeReadsTheRowAsItsDialectSays)
{
   const dialect_row& r = GetParam();
   for (std::size_t i = 0; i < dialect_count; ++i) {
      const bool basic_group = (dialects[i].flags & morvik::regbase::main_option_type) != 0;
      const char* pattern = (basic_group && r.basic_pattern) ? r.basic_pattern : r.perl_pattern;
      EXPECT_EQ(outcome(pattern, dialects[i].flags, r.text), r.expected[i]) << dialects[i].name;
   }
}

INSTANTIATE_TEST_SUITE_P(Rows, DialectTable, ::testing::ValuesIn(rows));
