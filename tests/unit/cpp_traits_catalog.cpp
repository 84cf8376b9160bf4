// Message catalogs of the locale traits: each kind of redefinition, a
// catalog that cannot be opened or read, and the catalog being closed.
//
// Two catalog mechanisms.  A test facet that looks messages up by number
// (the numbering the library writes its catalog requests in) shows every
// kind, everywhere.  A real gettext catalog, compiled with msgfmt and read
// through glibc's std::messages, shows syntax characters and error texts;
// that facet looks texts up by their default text and returns an empty
// default unread, so class names (whose default is empty) cannot come from
// it.  The mingw runtime's std::messages opens no catalogs at all.
//
// The catalog name is process-wide and implementations are cached by
// locale: every test sets the name for its own scope and uses locales with
// fresh facets, so that nothing built under another name is reused.
#include <morvik/regex/v4/cpp_regex_traits.hpp>

#include "std_latin1_locale.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#if defined(__GLIBC__)
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rc = morvik::regex_constants;
namespace rd = morvik::re_detail;

namespace {

typedef morvik::cpp_regex_traits<char>            traits;
typedef rd::cpp_regex_traits_implementation<char> implementation;

class scoped_catalog_name {
public:
   explicit scoped_catalog_name(const std::string& name) : m_previous(traits::catalog_name(name)) {}
   ~scoped_catalog_name() { traits::catalog_name(m_previous); }
   scoped_catalog_name(const scoped_catalog_name&) = delete;
   scoped_catalog_name& operator=(const scoped_catalog_name&) = delete;

private:
   std::string m_previous; // restored on destruction
};

// A catalog facility keyed by message number.  Only the catalog "numbered"
// exists; reading message `throw_at` throws.  Counts opens and closes.
class numbered_messages : public std::messages<char> {
public:
   explicit numbered_messages(std::map<int, std::string> texts, int throw_at = -1)
      : m_texts(std::move(texts)), m_throw_at(throw_at)
   {
   }

   mutable int opens = 0;  // do_open calls
   mutable int closes = 0; // do_close calls

protected:
   catalog do_open(const std::string& name, const std::locale&) const override
   {
      ++opens;
      return name == "numbered" ? 7 : -1;
   }
   std::string do_get(catalog c, int set, int msgid, const std::string& dflt) const override
   {
      if (msgid == m_throw_at)
         throw std::runtime_error("unreadable message");
      const auto pos = m_texts.find(msgid);
      return (c == 7 && set == 0 && pos != m_texts.end()) ? pos->second : dflt;
   }
   void do_close(catalog) const override { ++closes; }

private:
   std::map<int, std::string> m_texts;    // message number -> text
   int                        m_throw_at; // message whose reading throws
};

// A locale that reads its catalog through `m`; the locale owns the facet.
std::locale with_messages(numbered_messages* m)
{
   return std::locale(std::locale::classic(), m);
}

std::string message_of(const std::runtime_error& e)
{
   return e.what();
}

} // namespace

TEST(CppTraitsCatalog, WithoutACatalogNameNoCatalogIsOpened)
{
   numbered_messages* m = new numbered_messages({{1, "(@"}});
   const std::locale l = with_messages(m);
   const scoped_catalog_name name("");
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(l);
   EXPECT_EQ(m->opens, 0);
   EXPECT_EQ(t->syntax_type('@'), rc::syntax_char);
   EXPECT_TRUE(t->m_error_strings.empty());
}

TEST(CppTraitsCatalog, ANumberedCatalogRedefinesEachKind)
{
   typedef std::ctype_base cb;
   numbered_messages* m = new numbered_messages({
      {rc::syntax_open_mark, "(@"},
      {rc::syntax_or, "|!"}, // ! keeps its role of 53: a later type wins
      {rc::escape_type_Q, "Q%"},
      {200 + rc::error_brack, "A set lacks its closing bracket."},
      {300, "letters"},        // alnum
      {305, "across"},         // horizontal
      {311, "down"},           // vertical
      {313, "gap"},            // blank
      {303, "Numeral"},        // digit, found as spelled
      {306, ""},               // an empty answer adds no name
   });
   const std::locale l = with_messages(m);
   const scoped_catalog_name name("numbered");
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(l);
   EXPECT_EQ(m->opens, 2) << "once for the syntax map, once for the texts";
   EXPECT_EQ(m->closes, m->opens);

   // Syntax characters: added to a type, the defaults listed again.
   EXPECT_EQ(t->syntax_type('@'), rc::syntax_open_mark);
   EXPECT_EQ(t->syntax_type('('), rc::syntax_open_mark);
   EXPECT_EQ(t->syntax_type('|'), rc::syntax_or);
   EXPECT_EQ(t->syntax_type('!'), rc::syntax_not);
   EXPECT_EQ(t->syntax_type('%'), rc::escape_type_Q);
   EXPECT_EQ(t->escape_syntax_type('%'), rc::escape_type_Q);
   EXPECT_EQ(t->syntax_type(')'), rc::syntax_close_mark) << "types the catalog lacks keep their defaults";

   // Error texts.
   EXPECT_EQ(t->error_string(rc::error_brack), "A set lacks its closing bracket.");
   EXPECT_EQ(t->error_string(rc::error_paren), rd::get_default_error_string(rc::error_paren));

   // Class names, beside the default ones.
   const auto look = [&](const std::string& n) { return t->lookup_classname(n.data(), n.data() + n.size()); };
   EXPECT_EQ(look("letters"), static_cast<traits::char_class_type>(cb::alnum));
   EXPECT_EQ(look("LETTERS"), static_cast<traits::char_class_type>(cb::alnum)) << "the lower-case retry";
   EXPECT_EQ(look("across"), implementation::mask_horizontal);
   EXPECT_EQ(look("down"), implementation::mask_vertical);
   EXPECT_EQ(look("gap"), implementation::mask_blank);
   EXPECT_EQ(look("Numeral"), static_cast<traits::char_class_type>(cb::digit));
   EXPECT_EQ(look("digit"), static_cast<traits::char_class_type>(cb::digit));
   EXPECT_EQ(t->m_custom_class_names.size(), 5u);
   EXPECT_TRUE(t->isctype('\t', look("across")));
   EXPECT_FALSE(t->isctype('\n', look("across")));

   // Collating names are not the catalog's: the defaults answer.
   const std::string tab = "tab";
   EXPECT_EQ(t->lookup_collatename(tab.data(), tab.data() + 3), "\t");
}

TEST(CppTraitsCatalog, ACatalogThatCannotBeOpenedFailsAndCachesNothing)
{
   numbered_messages* m = new numbered_messages({});
   const std::locale l = with_messages(m);
   const scoped_catalog_name name("missing");
   for (int attempt = 1; attempt <= 2; ++attempt) {
      try {
         rd::create_cpp_regex_traits(l);
         ADD_FAILURE() << "construction succeeded without its catalog";
      } catch (const std::runtime_error& e) {
         EXPECT_EQ(message_of(e), "Unable to open message catalog: missing");
      }
      EXPECT_EQ(m->opens, attempt) << "a failed construction must not be cached";
   }
   EXPECT_EQ(m->closes, 0);
}

TEST(CppTraitsCatalog, ACatalogThatThrowsWhileReadIsClosed)
{
   for (const int throw_at : {static_cast<int>(rc::syntax_dot), 200 + rc::error_space, 310}) {
      numbered_messages* m = new numbered_messages({}, throw_at);
      const std::locale l = with_messages(m);
      const scoped_catalog_name name("numbered");
      EXPECT_THROW(rd::create_cpp_regex_traits(l), std::runtime_error) << throw_at;
      EXPECT_GE(m->opens, 1);
      EXPECT_EQ(m->closes, m->opens) << throw_at;
   }
}

TEST(CppTraitsCatalog, ACompiledGettextCatalogRedefinesSyntaxAndErrorTexts)
{
#if !defined(__GLIBC__)
   GTEST_SKIP() << "this runtime's std::messages reads no gettext catalogs";
#else
   std::locale latin1;
   MORVIK_REQUIRE_STD_LATIN1(latin1);
   const std::string domain = "morvik_regex_test";
   const std::string dir = ::testing::TempDir() + "morvik_catalog_" + std::to_string(::getpid());
   const std::string mo_dir = dir + "/en/LC_MESSAGES";
   ::mkdir(dir.c_str(), 0700);
   ::mkdir((dir + "/en").c_str(), 0700);
   ::mkdir(mo_dir.c_str(), 0700);
   const std::string compile = "msgfmt -o '" + mo_dir + "/" + domain + ".mo' '" MORVIK_TEST_DATA_DIR "/catalog/" +
                               domain + ".po' 2>/dev/null";
   if (std::system(compile.c_str()) != 0)
      GTEST_SKIP() << "msgfmt (Debian's gettext) is not installed";
   // LANGUAGE would override the locale's own language in the lookup.
   ::unsetenv("LANGUAGE");
   ASSERT_NE(::bindtextdomain(domain.c_str(), dir.c_str()), nullptr);

   const scoped_catalog_name name(domain);
   const std::shared_ptr<const implementation> t = rd::create_cpp_regex_traits(latin1);
   EXPECT_EQ(t->syntax_type('@'), rc::syntax_open_mark);
   EXPECT_EQ(t->syntax_type('('), rc::syntax_open_mark);
   EXPECT_EQ(t->syntax_type('~'), rc::syntax_close_mark);
   EXPECT_EQ(t->syntax_type(')'), rc::syntax_close_mark);
   EXPECT_EQ(t->syntax_type('['), rc::syntax_open_set);
   EXPECT_EQ(t->error_string(rc::error_brack), "A set lacks its closing bracket.");
   EXPECT_EQ(t->error_string(rc::error_unknown), "Something unexpected went wrong.");
   EXPECT_EQ(t->error_string(rc::error_paren), rd::get_default_error_string(rc::error_paren));
   EXPECT_TRUE(t->m_custom_class_names.empty()) << "glibc never looks up an empty default";

   std::remove((mo_dir + "/" + domain + ".mo").c_str());
   ::rmdir(mo_dir.c_str());
   ::rmdir((dir + "/en").c_str());
   ::rmdir(dir.c_str());
#endif
}
