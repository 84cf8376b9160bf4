// Compiling through the locale traits, compared with the C-runtime traits
// on what the compiler produces (cpp_traits_versus_c_traits.cpp compares
// matches): status, group count, start map, restart kind and the empty-match
// mask must be the same for one table of patterns compiled with either
// traits.  A catalog that redefines syntax characters
// changes how the compiler reads a pattern.
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/cpp_regex_traits.hpp>

#include "latin1_locale.hpp"
#include "std_latin1_locale.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <map>
#include <string>

namespace rc = morvik::regex_constants;

namespace {

// Both types share one compiler and differ only in their traits, so a difference between their
// outcomes comes from how the traits classify, translate or describe characters.
typedef morvik::basic_regex<char, morvik::c_regex_traits<char> >                                 c_regex;
typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > cpp_regex;

struct compile_case {
   const char*            pattern;
   rc::syntax_option_type options;
};

// Patterns that fail to compile belong here too, since their status is compared as well. The high
// bytes matter in the Latin-1 run: \xC9 and \xE9 are a case pair there, while \xD7 is a sign
// without case. A hex escape takes in each hex digit that follows it, so the character after one
// must not be 0-9 or a-f; t and | end it.
const compile_case s_cases[] = {
   {"abc", rc::perl},
   {"a(b)c", rc::extended},
   {"(a|bc)d", rc::perl},
   {"x|y|", rc::perl},
   {"^ab$", rc::perl},
   {"a.c", rc::perl},
   {".", rc::perl | rc::icase},
   {"AbC", rc::perl | rc::icase},
   {"(Q)(e)", rc::extended | rc::icase},
   {"\\(a\\)b", rc::basic},
   {"a|b", rc::basic},
   {"\xC9t\xE9", rc::perl | rc::icase},
   {"\xC9|\xD7", rc::perl | rc::icase},
   {"(", rc::perl},
   {"a)", rc::extended},
   {"", rc::perl},
};

struct outcome {
   int         status;
   std::size_t marks;
   std::string map;
   unsigned    restart;
   unsigned    can_be_null;

   bool operator==(const outcome& o) const
   {
      return status == o.status && marks == o.marks && map == o.map && restart == o.restart &&
             can_be_null == o.can_be_null;
   }
};

std::ostream& operator<<(std::ostream& os, const outcome& o)
{
   os << "{status " << o.status << ", marks " << o.marks << ", restart " << o.restart << ", null " << o.can_be_null
      << ", map";
   for (int i = 0; i < 256; ++i)
      if (o.map[static_cast<std::size_t>(i)])
         os << ' ' << i << ':' << static_cast<int>(static_cast<unsigned char>(o.map[static_cast<std::size_t>(i)]));
   return os << '}';
}

// Goes through set_expression, which reports a bad pattern as a status, where the constructor
// throws; a failing pattern thus yields an outcome to compare like the rest.
template <class Regex>
outcome compile(const compile_case& c)
{
   Regex e;
   e.set_expression(c.pattern, c.options);
   // After a failure the map stays empty and the last two fields stay 0, so two failed
   // compilations are equal when status and group count are.
   outcome o = {e.status(), e.mark_count(), std::string(), 0, 0};
   if (o.status == 0) {
      // The length is given because the map is binary: a zero byte in it would end a plain
      // C-string copy early.
      o.map.assign(reinterpret_cast<const char*>(e.get_map()), 256);
      o.restart = e.get_restart_type();
      o.can_be_null = e.can_be_null();
   }
   return o;
}

void both_traits_compile_alike()
{
   for (const compile_case& c : s_cases)
      EXPECT_EQ(compile<cpp_regex>(c), compile<c_regex>(c)) << '"' << c.pattern << "\" options " << c.options;
}

class scoped_global_locale {
public:
   // std::locale::global installs the new locale and returns the one it replaced, so a single call
   // does both the saving and the switch.
   explicit scoped_global_locale(const std::locale& l) : m_previous(std::locale::global(l)) {}
   ~scoped_global_locale() { std::locale::global(m_previous); }
   scoped_global_locale(const scoped_global_locale&) = delete;
   scoped_global_locale& operator=(const scoped_global_locale&) = delete;

private:
   std::locale m_previous; // restored on destruction
};

// A catalog keyed by message number, named "numbered".
class numbered_messages : public std::messages<char> {
public:
   explicit numbered_messages(std::map<int, std::string> texts) : m_texts(std::move(texts)) {}

protected:
   // A negative catalog tells the caller that opening failed; 1 is merely some valid handle, which
   // do_get ignores.
   catalog do_open(const std::string& name, const std::locale&) const override { return name == "numbered" ? 1 : -1; }
   std::string do_get(catalog, int, int msgid, const std::string& dflt) const override
   {
      const auto pos = m_texts.find(msgid);
      // Handing back the default keeps the built-in meaning of each message the map lacks.
      return pos != m_texts.end() ? pos->second : dflt;
   }
   void do_close(catalog) const override {}

private:
   std::map<int, std::string> m_texts; // message number -> text
};

} // namespace

TEST(CompileWithLocaleTraits, MatchesTheCRuntimeTraitsInTheCLocale)
{
   const scoped_global_locale g(std::locale::classic());
   both_traits_compile_alike();
}

TEST(CompileWithLocaleTraits, MatchesTheCRuntimeTraitsInALatin1Locale)
{
   // The C-runtime traits follow the C locale and the locale traits the global std::locale, so
   // both have to be Latin-1 before anything is compiled.
   scoped_latin1_locale c_runtime;
   MORVIK_REQUIRE_LATIN1(c_runtime);
   std::locale latin1;
   MORVIK_REQUIRE_STD_LATIN1(latin1);
   // Declared last, so it is undone first, while the C locale is still switched.
   const scoped_global_locale g(latin1);
   both_traits_compile_alike();
}

TEST(CompileWithLocaleTraits, ACatalogRedefinesHowPatternsAreRead)
{
   // The locale owns the facet and deletes it with its last copy. Each text lists the default
   // character again, because it replaces the default: "(@" keeps ( as an opening mark beside @.
   // Error texts are numbered 200 plus the error code.
   const std::locale l(std::locale::classic(), new numbered_messages({{rc::syntax_open_mark, "(@"},
                                                                       {rc::syntax_close_mark, ")~"},
                                                                       {200 + rc::error_paren, "Bracket mismatch."}}));
   // The regexes below take their locale from the global one when constructed, so this and the
   // catalog name must be set before them.
   const scoped_global_locale g(l);
   const std::string previous = morvik::cpp_regex_traits<char>::catalog_name("numbered");

   cpp_regex e;
   EXPECT_EQ(e.set_expression("@a~(b)", rc::extended), 0u);
   // mark_count includes the whole match: 1 + @a~ + (b) = 3. With the C-runtime traits @ and ~ are
   // literals, leaving 1 + (b) = 2.
   EXPECT_EQ(e.mark_count(), 3u) << "@ and ~ group as ( and ) do";
   EXPECT_EQ(c_regex().set_expression("@a~(b)", rc::extended), 0u);
   EXPECT_EQ(c_regex("@a~(b)", rc::extended).mark_count(), 2u);

   try {
      cpp_regex bad("@a", rc::extended);
      ADD_FAILURE() << "an unclosed group compiled";
   } catch (const morvik::regex_error& err) {
      EXPECT_EQ(err.code(), rc::error_paren);
      EXPECT_NE(std::string(err.what()).find("Bracket mismatch."), std::string::npos) << err.what();
   }
   // The name is process-wide, so it is put back for the tests that run afterwards.
   morvik::cpp_regex_traits<char>::catalog_name(previous);
}
