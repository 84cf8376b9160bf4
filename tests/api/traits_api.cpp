// The traits as a client of the shared libraries sees them: the default
// traits of basic_regex come with its header alone, and the exported
// members of the C-runtime traits and the default tables link.
#include <morvik/regex/v4/basic_regex.hpp>

#include <gtest/gtest.h>

#include <string>

namespace rc = morvik::regex_constants;

// Reaches the traits by two routes. The first test compiles a narrow and a wide expression and
// questions the traits each one hands back; the second builds no expression and calls the static
// members, and the functions and tables of re_detail, directly. The tests share no state, so
// either can run alone.
TEST(TraitsApi, ExpressionsUseTheCRuntimeTraits)
{
   morvik::regex narrow;
   narrow.set_expression("a");
   // ASSERT ends the test on a null pointer, before the lines below ask for the traits.
   ASSERT_NE(narrow.get_data().m_ptraits.get(), nullptr);
   EXPECT_EQ(narrow.get_traits().syntax_type('('), rc::syntax_open_mark);
   EXPECT_EQ(narrow.get_traits().escape_syntax_type('d'), rc::escape_type_class);

   morvik::wregex wide;
   wide.set_expression(L"a");
   EXPECT_EQ(wide.get_traits().syntax_type(L'|'), rc::syntax_or);
   EXPECT_EQ(wide.get_traits().translate(L'Q', true), L'q');
}

TEST(TraitsApi, ExportedMembersLink)
{
   typedef morvik::c_regex_traits<char>    nt;
   typedef morvik::c_regex_traits<wchar_t> wt;
   const char name[] = "Alpha";
   const wchar_t wname[] = L"Alpha";
   // The range is half-open: five letters, so name + 5 leaves out the terminating zero. The
   // capital A requires the lookup to ignore case.
   EXPECT_EQ(nt::lookup_classname(name, name + 5), nt::char_class_alpha);
   EXPECT_EQ(wt::lookup_classname(wname, wname + 5), wt::char_class_alpha);
   const char tab[] = "tab";
   EXPECT_EQ(nt::lookup_collatename(tab, tab + 3), "\t");
   EXPECT_FALSE(nt::isctype('x', nt::char_class_xdigit));
   // The mask comes from nt although wt is asked, so the class bits must agree across character
   // types.
   EXPECT_TRUE(wt::isctype(L'_', nt::char_class_word));
   EXPECT_EQ(nt::value('7', 8), 7);
   EXPECT_EQ(wt::value(L'f', 16), 15);
   EXPECT_EQ(nt().translate_nocase('A'), 'a');
   EXPECT_EQ(wt().translate_nocase(L'A'), L'a');
   const char abc[] = "abc";
   EXPECT_FALSE(nt::transform(abc, abc + 3).empty());
   EXPECT_FALSE(nt::transform_primary(abc, abc + 3).empty());
   EXPECT_EQ(nt::length(abc), 3u);
   EXPECT_EQ(wt::length(L"abcd"), 4u);

   namespace rd = morvik::re_detail;
   EXPECT_STREQ(rd::get_default_syntax(rc::syntax_digit), "0123456789");
   EXPECT_EQ(rd::get_default_syntax_type('*'), rc::syntax_star);
   EXPECT_EQ(rd::get_default_escape_syntax_type('Q'), rc::escape_type_Q);
   EXPECT_TRUE(rd::is_combining_implementation(0x0300));
   EXPECT_EQ(rd::lookup_default_collate_name("ss"), "ss");
   EXPECT_EQ(rd::do_global_lower('A'), 'a');
   EXPECT_EQ(rd::do_global_upper(L'a'), L'A');
   // The position counts too: 9 is also the ASCII code of the tab.
   EXPECT_STREQ(rd::def_coll_names[9], "tab");
   EXPECT_STREQ(rd::def_multi_coll[3], "ch");
}
