/*
 * basic_regex_creator: writes and seals the program of one expression.
 *
 * The parser derives from it and appends or inserts node records into the
 * expression's raw_storage while it reads the pattern.  Links are byte
 * offsets relative to the node that holds them until `finalize`, which
 * appends the match node, copies the pattern text behind the program (the
 * storage never moves after that), turns the offsets into pointers,
 * resolves recursion targets, computes look-behind widths, the first-
 * character maps of every alternative and repeat node, the expression's
 * start map and restart kind, and marks a leading single-node repeat.
 *
 * Character sets arrive as a basic_char_set and become one of two nodes:
 * re_set, a 256-entry table decided here (narrow sets without two-
 * character elements), or re_set_long, a record followed by terminated
 * strings (singles, range keys, primary keys) that re_is_set_member reads
 * at match time.  Every body string is non-empty, so a reader can always
 * step over one string by its terminator.
 *
 * The start-map walks follow `next` links and stop at the first node that
 * decides the first character.  Each repeat and each alternative is
 * expanded at most once per walk (the bad-repeat set, the entered
 * alternatives), one recursion is followed at a time, and the walks' own
 * nesting is bounded (max_analysis_depth): past the bound, or
 * wherever the analysis cannot decide, every character is marked possible,
 * which only costs search speed.
 *
 * Tested in tests/unit/builder_sealing.cpp (nodes, sealing and its errors),
 * tests/unit/start_maps.cpp, tests/unit/char_sets.cpp and
 * tests/unit/compiler_layout.cpp (the programs built).
 */
#ifndef MORVIK_REGEX_V4_BASIC_REGEX_CREATOR_HPP
#define MORVIK_REGEX_V4_BASIC_REGEX_CREATOR_HPP

#include <morvik/regex/pattern_except.hpp>
#include <morvik/regex/v4/basic_regex.hpp>
#include <morvik/regex/v4/error_type.hpp>
#include <morvik/regex/v4/regbase.hpp>
#include <morvik/regex/v4/states.hpp>
#include <morvik/regex/v4/u8_prefilter.hpp>
#include <morvik/regex/v4/unicode_data.hpp>

#include <bitset>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvik {
namespace re_detail {

// One element of a set: a character (second == 0) or a two-character
// collating element.
template <class charT>
struct digraph : public std::pair<charT, charT> {
   digraph() : std::pair<charT, charT>(charT(0), charT(0)) {}
   digraph(charT c1) : std::pair<charT, charT>(c1, charT(0)) {}
   digraph(charT c1, charT c2) : std::pair<charT, charT>(c1, c2) {}
   template <class Seq>
   digraph(const Seq& s) : std::pair<charT, charT>(s.size() ? s[0] : charT(0), s.size() > 1 ? s[1] : charT(0))
   {
   }
};

// A bracket expression (or a class escape) as the parser collects it.
template <class charT, class traits>
class basic_char_set {
public:
   typedef digraph<charT>                    digraph_type;
   typedef typename traits::string_type      string_type;
   typedef typename traits::char_class_type  m_type;
   typedef typename std::vector<digraph_type>::const_iterator list_iterator;

   basic_char_set()
      : m_negate(false), m_has_digraphs(false), m_classes(0), m_negated_classes(0), m_empty(true)
   {
   }

   void add_single(const digraph_type& s)
   {
      m_singles.push_back(s);
      if (s.second)
         m_has_digraphs = true;
      m_empty = false;
   }
   void add_range(const digraph_type& first, const digraph_type& end)
   {
      m_ranges.push_back(first);
      m_ranges.push_back(end);
      if (first.second) {
         m_has_digraphs = true;
         add_single(first);
      }
      if (end.second) {
         m_has_digraphs = true;
         add_single(end);
      }
      m_empty = false;
   }
   void add_class(m_type m)
   {
      m_classes |= m;
      m_empty = false;
   }
   void add_negated_class(m_type m)
   {
      m_negated_classes |= m;
      m_empty = false;
   }
   void add_equivalent(const digraph_type& s)
   {
      m_equivalents.push_back(s);
      if (s.second) {
         m_has_digraphs = true;
         add_single(s);
      }
      m_empty = false;
   }
   void negate() { m_negate = true; }

   bool has_digraphs() const { return m_has_digraphs; }
   bool is_negated() const { return m_negate; }
   list_iterator singles_begin() const { return m_singles.begin(); }
   list_iterator singles_end() const { return m_singles.end(); }
   list_iterator ranges_begin() const { return m_ranges.begin(); }
   list_iterator ranges_end() const { return m_ranges.end(); }
   list_iterator equivalents_begin() const { return m_equivalents.begin(); }
   list_iterator equivalents_end() const { return m_equivalents.end(); }
   m_type classes() const { return m_classes; }
   m_type negated_classes() const { return m_negated_classes; }
   bool empty() const { return m_empty; }
   std::size_t singles_count() const { return m_singles.size(); }
   std::size_t ranges_count() const { return m_ranges.size() / 2; }
   std::size_t equivalents_count() const { return m_equivalents.size(); }

private:
   std::vector<digraph_type> m_singles;         // characters and collating elements, in order added
   std::vector<digraph_type> m_ranges;          // range endpoints, two per range
   bool                      m_negate;          // the set is negated
   bool                      m_has_digraphs;    // some element has two characters
   m_type                    m_classes;         // classes to include
   m_type                    m_negated_classes; // classes whose complement is included
   bool                      m_empty;           // nothing added yet
   std::vector<digraph_type> m_equivalents;     // equivalence-class elements
};

// ------------------------------------------------------------ set bodies

// A character's code as the unsigned type of its width: Linux's wchar_t
// is signed, and keys compare by code unit value.
template <class charT>
inline typename std::make_unsigned<charT>::type set_code_unit(charT c)
{
   return static_cast<typename std::make_unsigned<charT>::type>(c);
}

template <class charT>
inline const charT* re_skip_past_null(const charT* p)
{
   while (*p != charT(0))
      ++p;
   return ++p;
}

// Three-way comparison of s with the terminated string at p, by unsigned
// code unit.  An empty string at p stands for the empty key and for the
// one-character key holding NUL.
template <class charT, class S>
int string_compare(const S& s, const charT* p)
{
   if (*p == charT(0) && (s.empty() || (s.size() == 1 && s[0] == charT(0))))
      return 0;
   for (std::size_t i = 0;; ++i) {
      if (i == s.size())
         return p[i] == charT(0) ? 0 : -1;
      if (p[i] == charT(0))
         return 1;
      if (s[i] != p[i])
         return set_code_unit(s[i]) < set_code_unit(p[i]) ? -1 : 1;
   }
}

// Lexicographic comparison by unsigned code unit, the order of sort keys.
template <class S>
int key_compare(const S& a, const S& b)
{
   const std::size_t n = a.size() < b.size() ? a.size() : b.size();
   for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i])
         return set_code_unit(a[i]) < set_code_unit(b[i]) ? -1 : 1;
   return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Keys are stored as terminated strings, so a key ends at its first NUL.
template <class S>
S set_key(const S& s)
{
   typedef typename S::value_type charT;
   std::size_t n = 0;
   while (n < s.size() && s[n] != charT(0))
      ++n;
   return S(s, 0, n);
}

// Steps over a range key: at least one unit (the stored form of the empty
// key is NUL NUL), then past the terminator.
template <class charT>
inline const charT* skip_range_key(const charT* p)
{
   return re_skip_past_null(p + 1);
}

// Membership in a long set at [next, last): the position after the
// matched element, or next when the set does not match there.
template <class iterator, class charT, class traits_type, class char_classT>
iterator re_is_set_member(iterator next, iterator last, const re_set_long<char_classT>* set_,
                          const regex_data<charT, traits_type>& e, bool icase)
{
   typedef typename traits_type::string_type string_type;
   if (next == last)
      return next;
   if (set_->ascii_known) {
      const int known = ascii_set_answer(set_, *next, icase);
      if (known >= 0) {
         if (known)
            ++next;
         return next;
      }
   }
   const regex_traits_wrapper<traits_type>& t = *e.m_ptraits;
   const charT* p = reinterpret_cast<const charT*>(set_ + 1);

   // Singles, the multi-character elements among them.
   for (std::uint32_t i = 0; i < set_->csingles; ++i) {
      if (*p == charT(0)) {
         if (t.translate(*next, icase) != charT(0)) {
            p += 2;
            continue;
         }
         iterator after = next;
         return set_->isnot ? next : ++after;
      }
      iterator ptr = next;
      while (*p != charT(0) && ptr != last && t.translate(*ptr, icase) == *p) {
         ++p;
         ++ptr;
      }
      if (*p == charT(0))
         return set_->isnot ? next : ptr;
      p = re_skip_past_null(p);
   }

   const charT col = t.translate(*next, icase);
   iterator one = next;
   ++one;
   if (set_->cranges || set_->cequivalents) {
      if (set_->cranges) {
         const string_type s1 = (e.m_flags & regbase::collate) ? set_key(t.transform(&col, &col + 1))
                                                               : string_type(1, col);
         for (std::uint32_t i = 0; i < set_->cranges; ++i) {
            const bool above_start = string_compare(s1, p) >= 0;
            p = skip_range_key(p);
            if (above_start && string_compare(s1, p) <= 0)
               return set_->isnot ? next : one;
            p = skip_range_key(p);
         }
      }
      if (set_->cequivalents) {
         const string_type s1 = set_key(t.transform_primary(&col, &col + 1));
         for (std::uint32_t i = 0; i < set_->cequivalents; ++i) {
            if (string_compare(s1, p) == 0)
               return set_->isnot ? next : one;
            p = re_skip_past_null(p);
         }
      }
   }
   if (set_->cclasses && t.isctype(col, set_->cclasses))
      return set_->isnot ? next : one;
   if (set_->cnclasses && !t.isctype(col, set_->cnclasses))
      return set_->isnot ? next : one;
   return set_->isnot ? one : next;
}

// ------------------------------------------------------------ the builder

// Traits whose case classes are more than lower and upper (the Unicode
// traits' \p{Lu}, \p{Ll}, \p{Lt}) say what a class stands for under icase.
template <class T, class = void>
struct has_icase_classes : std::false_type {};
template <class T>
struct has_icase_classes<T, std::void_t<decltype(std::declval<const T&>().icase_classes(
                                std::declval<typename T::char_class_type>()))> > : std::true_type {};

template <class charT, class traits>
class basic_regex_creator {
public:
   typedef regex_constants::syntax_option_type flag_type;
   typedef typename traits::char_class_type    m_type;
   typedef typename traits::string_type        string_type;
   typedef regex_traits_wrapper<traits>        traits_wrapper;

   // Nesting bound of the analysis walks (start maps, look-behind widths):
   // far above what real patterns need, far below what exhausts a 1 MB
   // stack.
   enum : int { max_analysis_depth = 1000 };

   explicit basic_regex_creator(regex_data<charT, traits>* data);

   void init(flag_type f)
   {
      m_pdata->m_flags = f;
      m_icase = (f & regbase::icase) != 0;
   }
   flag_type flags() const { return m_pdata->m_flags; }
   void flags(flag_type f)
   {
      m_pdata->m_flags = f;
      m_icase = (f & regbase::icase) != 0;
   }

   re_syntax_base* append_state(syntax_element_type t, std::size_t s = sizeof(re_syntax_base));
   re_syntax_base* insert_state(std::ptrdiff_t pos, syntax_element_type t, std::size_t s = sizeof(re_syntax_base));
   re_literal* append_literal(charT c);
   re_syntax_base* append_set(const basic_char_set<charT, traits>& char_set);
   void finalize(const charT* p1, const charT* p2);

   std::ptrdiff_t getoffset(const void* addr) const { return getoffset(addr, m_pdata->m_data.data()); }
   static std::ptrdiff_t getoffset(const void* addr, const void* base)
   {
      return static_cast<const char*>(addr) - static_cast<const char*>(base);
   }
   re_syntax_base* getaddress(std::ptrdiff_t off) const { return getaddress(off, m_pdata->m_data.data()); }
   static re_syntax_base* getaddress(std::ptrdiff_t off, void* base)
   {
      return static_cast<re_syntax_base*>(static_cast<void*>(static_cast<char*>(base) + off));
   }

protected:
   regex_data<charT, traits>* m_pdata;         // the expression being built; not owned
   const traits_wrapper&      m_traits;        // the expression's traits
   re_syntax_base*            m_last_state;    // node append_state links from; null before the first
   bool                       m_icase;         // case mode of what is appended now
   std::uint32_t              m_repeater_id;   // next repeat id (fixup_pointers)
   bool                       m_has_backrefs;  // a back-reference node exists
   std::uint32_t              m_backrefs;      // bit n-1: group n (1..31) may be back-referenced
   std::uint64_t              m_bad_repeats;   // repeat ids entered in the current walk
   bool                       m_has_recursions; // a recursion node exists
   bool                       m_tests_recursions; // a condition tests for a recursion into a group
   m_type                     m_word_mask;     // class "w"
   m_type                     m_mask_space;    // class "s"
   m_type                     m_lower_mask;    // class "lower"
   m_type                     m_upper_mask;    // class "upper"
   m_type                     m_alpha_mask;    // class "alpha"

   // Whether the end mark of group n (32 or more) has been appended: the
   // parser's check of back-references to groups m_backrefs cannot hold.
   bool end_mark_written(int n) const
   {
      if (m_last_state && m_last_state->type == syntax_element_endmark &&
          static_cast<const re_brace*>(m_last_state)->index == n)
         return true;
      return n >= 0 && static_cast<std::size_t>(n) < m_end_marks.size() && m_end_marks[static_cast<std::size_t>(n)];
   }

private:
   // Analysis state, private to finalisation.
   int                                 m_analysis_depth; // nesting of create_startmap / calculate_backstep
   std::vector<const re_syntax_base*>  m_reentries;      // recursion sites followed in the current walk
   std::map<const re_syntax_base*, int> m_backstep_memo;  // widths already computed for this look-behind
   std::set<const re_syntax_base*>     m_entered_alts;   // alternatives entered in the current walk
   const re_syntax_base*               m_map_in_progress = nullptr; // the node whose maps are being built
   std::vector<bool>                   m_end_marks;      // entry n: group n's end mark was appended (n >= 32)

   basic_regex_creator(const basic_regex_creator&) = delete;
   basic_regex_creator& operator=(const basic_regex_creator&) = delete;

   m_type lookup_mask(const char* name) const;
   m_type widen_classes(m_type m) const;
   re_syntax_base* append_short_set(const basic_char_set<charT, traits>& char_set);
   re_syntax_base* append_long_set(const basic_char_set<charT, traits>& char_set);
   string_type range_key(const digraph<charT>& d) const;
   void write_string(const string_type& s);
   void build_error(const char* message);

   void fixup_pointers(re_syntax_base* state);
   void fixup_recursions(re_syntax_base* state);
   void create_startmaps(re_syntax_base* state);
   void create_startmap(re_syntax_base* state, unsigned char* l_map, std::uint32_t* pnull, unsigned char mask);
   void create_startmap_walk(re_syntax_base* state, unsigned char* l_map, std::uint32_t* pnull,
                             unsigned char mask);
   void reenter_recursion(const re_brace* endmark, unsigned char* l_map, std::uint32_t* pnull, unsigned char mask);
   int calculate_backstep(re_syntax_base* state);
   int calculate_backstep_memo(re_syntax_base* state);
   static void set_all_masks(unsigned char* bits, unsigned char mask);
   static void anything_follows(unsigned char* l_map, std::uint32_t* pnull, unsigned char mask);
   static void map_separators(unsigned char* l_map, unsigned char mask, bool both_widths);
   void map_literal_start(const re_literal* lit, unsigned char* l_map, unsigned char mask, bool l_icase) const;
   void map_set_start(const re_set* set, unsigned char* l_map, unsigned char mask, bool l_icase) const;
   void map_long_set_start(const re_set_long<m_type>* set, unsigned char* l_map, unsigned char mask,
                           bool l_icase) const;
   static bool is_repeat(const re_syntax_base* state);
   syntax_element_type get_repeat_type(re_syntax_base* state);
   unsigned get_restart_type(re_syntax_base* state);
   void probe_leading_repeat(re_syntax_base* state);
   void plan_prefilter();
   void plan_prefix(literal_prefilter& f) const;
   template <class Take>
   void walk_prefix_literals(Take take) const;
   void plan_required(literal_prefilter& f) const;
   void plan_behind(literal_prefilter& f) const;
   // For each byte value t, the bytes that translate to t in one case mode
   // (literal_bytes for every character at once).
   struct byte_sources {
      bool          built = false;
      unsigned char count[1 << 8] = {};
      unsigned char bytes[1 << 8][2] = {};
   };
   const byte_sources& sources_for(bool l_icase) const;
   mutable byte_sources m_sources[2]; // by case mode, filled on first use
   void plan_literal_set();
   bool collect_set_literals(const re_syntax_base* s, bool l_icase, literal_set& set, unsigned depth,
                             unsigned& steps) const;
   bool literal_bytes(charT c, bool l_icase, unsigned char& lo, unsigned char& hi) const;
   static const re_syntax_base* past_zero_width(const re_syntax_base* s, bool& l_icase);
   bool prefix_is_whole(unsigned n) const;
   bool single_run_program() const;
   bool starts_at_words() const;
   bool at_most_one_char_repeat() const;
   static void plan_first_bytes(literal_prefilter& f, const unsigned char* map, unsigned char mask);
   void plan_u8_prefilter();
   void plan_u8_prefix(literal_prefilter& f) const;
   bool u8_first_units(const re_syntax_base* s, bool l_icase, unsigned& budget, u8_prefilter& u) const;
   void u8_char_starts(charT c, bool l_icase, u8_prefilter& u) const;
   bool u8_long_set_starts(const re_set_long<m_type>* set, bool l_icase, u8_prefilter& u) const;
   static unsigned u8_variants(charT c, bool l_icase, charT* out);
   void set_bad_repeat(const re_syntax_base* pt);
   bool is_bad_repeat(const re_syntax_base* pt) const;
};

// The characters of a class name, in the expression's character type.
template <class charT, class traits>
typename basic_regex_creator<charT, traits>::m_type basic_regex_creator<charT, traits>::lookup_mask(
   const char* name) const
{
   charT buf[8] = {}; // initialised: GCC 12 otherwise warns when the traits call is out of line
   std::size_t n = 0;
   for (; name[n] && n < sizeof(buf) / sizeof(buf[0]); ++n)
      buf[n] = static_cast<charT>(name[n]);
   return m_traits.lookup_classname(buf, buf + n);
}

template <class charT, class traits>
basic_regex_creator<charT, traits>::basic_regex_creator(regex_data<charT, traits>* data)
   : m_pdata(data), m_traits(*(data->m_ptraits)), m_last_state(nullptr), m_icase(false), m_repeater_id(0),
     m_has_backrefs(false), m_backrefs(0), m_bad_repeats(0), m_has_recursions(false),
     m_tests_recursions(false), m_word_mask(0),
     m_mask_space(0), m_lower_mask(0), m_upper_mask(0), m_alpha_mask(0), m_analysis_depth(0)
{
   m_pdata->m_data.clear();
   m_pdata->m_status = regex_constants::error_ok;
   m_word_mask = lookup_mask("w");
   m_mask_space = lookup_mask("s");
   m_lower_mask = lookup_mask("lower");
   m_upper_mask = lookup_mask("upper");
   m_alpha_mask = lookup_mask("alpha");
   m_pdata->m_word_mask = m_word_mask;
   assert(m_word_mask && m_mask_space && m_lower_mask && m_upper_mask && m_alpha_mask);
}

template <class charT, class traits>
re_syntax_base* basic_regex_creator<charT, traits>::append_state(syntax_element_type t, std::size_t s)
{
   if (t == syntax_element_backref)
      m_has_backrefs = true;
   // An end mark is complete (its index written) once something follows it.
   if (m_last_state && m_last_state->type == syntax_element_endmark) {
      const int index = static_cast<re_brace*>(m_last_state)->index;
      if (index >= 32) {
         if (m_end_marks.size() <= static_cast<std::size_t>(index))
            m_end_marks.resize(static_cast<std::size_t>(index) + 1);
         m_end_marks[static_cast<std::size_t>(index)] = true;
      }
   }
   m_pdata->m_data.align();
   if (m_last_state)
      m_last_state->next.i = static_cast<std::ptrdiff_t>(m_pdata->m_data.size()) - getoffset(m_last_state);
   // Zero-filled, so no field a caller leaves alone is ever read
   // uninitialised (the matcher reads `leading` of every repeat, say).
   void* block = m_pdata->m_data.extend(s);
   std::memset(block, 0, s);
   m_last_state = static_cast<re_syntax_base*>(block);
   m_last_state->next.i = 0;
   m_last_state->type = t;
   return m_last_state;
}

template <class charT, class traits>
re_syntax_base* basic_regex_creator<charT, traits>::insert_state(std::ptrdiff_t pos, syntax_element_type t,
                                                                std::size_t s)
{
   m_pdata->m_data.align();
   if (m_last_state)
      m_last_state->next.i = static_cast<std::ptrdiff_t>(m_pdata->m_data.size()) - getoffset(m_last_state);
   const std::ptrdiff_t last_off = m_last_state ? getoffset(m_last_state) : -1;
   void* block = m_pdata->m_data.insert(static_cast<std::size_t>(pos), s);
   std::memset(block, 0, s);
   re_syntax_base* new_state = static_cast<re_syntax_base*>(block);
   new_state->next.i = static_cast<std::ptrdiff_t>(s);
   new_state->type = t;
   m_last_state = last_off >= 0 ? getaddress(last_off + static_cast<std::ptrdiff_t>(s)) : new_state;
   return new_state;
}

template <class charT, class traits>
re_literal* basic_regex_creator<charT, traits>::append_literal(charT c)
{
   re_literal* result;
   if (!m_last_state || m_last_state->type != syntax_element_literal) {
      result = static_cast<re_literal*>(append_state(syntax_element_literal, sizeof(re_literal) + sizeof(charT)));
      result->length = 1;
      *reinterpret_cast<charT*>(result + 1) = m_traits.translate(c, m_icase);
   } else {
      // Extending the last literal: no alignment between its characters.
      const std::ptrdiff_t off = getoffset(m_last_state);
      m_pdata->m_data.extend(sizeof(charT));
      m_last_state = result = static_cast<re_literal*>(getaddress(off));
      charT* characters = reinterpret_cast<charT*>(result + 1);
      characters[result->length] = m_traits.translate(c, m_icase);
      ++(result->length);
   }
   return result;
}

template <class charT, class traits>
typename basic_regex_creator<charT, traits>::m_type basic_regex_creator<charT, traits>::widen_classes(m_type m) const
{
   // Under icase a case class stands for every letter.
   if ((flags() & regbase::icase) && m &&
       (((m & m_lower_mask) == m_lower_mask) || ((m & m_upper_mask) == m_upper_mask)))
      m |= m_alpha_mask;
   if constexpr (has_icase_classes<traits>::value) {
      if ((flags() & regbase::icase) && m)
         m = m_traits.icase_classes(m);
   }
   return m;
}

template <class charT, class traits>
re_syntax_base* basic_regex_creator<charT, traits>::append_set(const basic_char_set<charT, traits>& char_set)
{
   if (char_set.has_digraphs() || sizeof(charT) > 1)
      return append_long_set(char_set);
   return append_short_set(char_set);
}

template <class charT, class traits>
re_syntax_base* basic_regex_creator<charT, traits>::append_short_set(const basic_char_set<charT, traits>& char_set)
{
   typedef typename basic_char_set<charT, traits>::list_iterator list_iterator;
   re_set* result = static_cast<re_set*>(append_state(syntax_element_set, sizeof(re_set)));
   unsigned char* map = result->_map;

   for (list_iterator i = char_set.singles_begin(); i != char_set.singles_end(); ++i) {
      const charT s = m_traits.translate(i->first, m_icase);
      for (unsigned c = 0; c < 256; ++c)
         if (m_traits.translate(static_cast<charT>(c), m_icase) == s)
            map[c] = 1;
   }

   for (list_iterator i = char_set.ranges_begin(); i != char_set.ranges_end(); i += 2) {
      const charT c1 = m_traits.translate(i->first, m_icase);
      const charT c2 = m_traits.translate((i + 1)->first, m_icase);
      if (flags() & regbase::collate) {
         const string_type s1 = m_traits.transform(&c1, &c1 + 1);
         const string_type s2 = m_traits.transform(&c2, &c2 + 1);
         if (key_compare(s1, s2) > 0)
            return nullptr;
         for (unsigned c = 0; c < 256; ++c) {
            const charT ch = static_cast<charT>(c);
            const string_type k = m_traits.transform(&ch, &ch + 1);
            if (key_compare(s1, k) <= 0 && key_compare(k, s2) <= 0)
               map[c] = 1;
         }
      } else {
         const unsigned u1 = set_code_unit(c1);
         const unsigned u2 = set_code_unit(c2);
         if (u2 < u1)
            return nullptr;
         for (unsigned c = u1; c <= u2 && c < 256; ++c)
            map[c] = 1;
      }
   }

   const m_type m = widen_classes(char_set.classes());
   if (m)
      for (unsigned c = 0; c < 256; ++c)
         if (m_traits.isctype(static_cast<charT>(c), m))
            map[c] = 1;
   const m_type nm = widen_classes(char_set.negated_classes());
   if (nm)
      for (unsigned c = 0; c < 256; ++c)
         if (!m_traits.isctype(static_cast<charT>(c), nm))
            map[c] = 1;

   for (list_iterator i = char_set.equivalents_begin(); i != char_set.equivalents_end(); ++i) {
      const string_type s = m_traits.transform_primary(&i->first, &i->first + 1);
      if (s.empty())
         return nullptr;
      for (unsigned c = 0; c < 256; ++c) {
         const charT ch = static_cast<charT>(c);
         if (m_traits.transform_primary(&ch, &ch + 1) == s)
            map[c] = 1;
      }
   }

   if (char_set.is_negated())
      for (unsigned c = 0; c < 256; ++c)
         map[c] = map[c] ? 0 : 1;
   return result;
}

// The key a range endpoint is stored and compared by: its characters, or
// their collation key under `collate`; the empty key is stored as NUL.
template <class charT, class traits>
typename basic_regex_creator<charT, traits>::string_type basic_regex_creator<charT, traits>::range_key(
   const digraph<charT>& d) const
{
   charT a[2] = {m_traits.translate(d.first, m_icase), d.second ? m_traits.translate(d.second, m_icase) : charT(0)};
   const std::size_t n = d.second ? 2 : 1;
   string_type s = (flags() & regbase::collate) ? m_traits.transform(a, a + n) : string_type(a, a + n);
   if (s.empty() || s[0] == charT(0))
      return string_type(1, charT(0));
   return set_key(s);
}

// Appends s and its terminator (the one-NUL key becomes NUL NUL).
template <class charT, class traits>
void basic_regex_creator<charT, traits>::write_string(const string_type& s)
{
   const std::size_t n = s.size();
   charT* p = static_cast<charT*>(m_pdata->m_data.extend(sizeof(charT) * (n + 1)));
   for (std::size_t i = 0; i < n; ++i)
      p[i] = s[i];
   p[n] = charT(0);
}

template <class charT, class traits>
re_syntax_base* basic_regex_creator<charT, traits>::append_long_set(const basic_char_set<charT, traits>& char_set)
{
   typedef typename basic_char_set<charT, traits>::list_iterator list_iterator;
   typedef re_set_long<m_type> set_type;
   set_type* result = static_cast<set_type*>(append_state(syntax_element_long_set, sizeof(set_type)));
   result->csingles = static_cast<std::uint32_t>(char_set.singles_count());
   result->cranges = static_cast<std::uint32_t>(char_set.ranges_count());
   result->cequivalents = static_cast<std::uint32_t>(char_set.equivalents_count());
   result->cclasses = widen_classes(char_set.classes());
   result->cnclasses = widen_classes(char_set.negated_classes());
   result->isnot = char_set.is_negated();
   result->singleton = !char_set.has_digraphs();
   const std::ptrdiff_t offset = getoffset(result);
   // The body moves the storage; the node is addressed by offset from here.
   m_last_state = nullptr;
   struct readdress {
      basic_regex_creator* self;
      std::ptrdiff_t       offset;
      ~readdress() { self->m_last_state = self->getaddress(offset); }
   } guard = {this, offset};

   for (list_iterator i = char_set.singles_begin(); i != char_set.singles_end(); ++i) {
      // The NUL element is stored as NUL and its terminator, alone.
      string_type s(1, m_traits.translate(i->first, m_icase));
      if (s[0] != charT(0) && i->second)
         s.push_back(m_traits.translate(i->second, m_icase));
      write_string(s);
   }

   for (list_iterator i = char_set.ranges_begin(); i != char_set.ranges_end(); i += 2) {
      const string_type s1 = range_key(*i);
      const string_type s2 = range_key(*(i + 1));
      if (key_compare(s1, s2) > 0)
         return nullptr;
      write_string(s1);
      write_string(s2);
   }

   for (list_iterator i = char_set.equivalents_begin(); i != char_set.equivalents_end(); ++i) {
      const charT a[2] = {i->first, i->second};
      const string_type s = set_key(m_traits.transform_primary(a, a + (i->second ? 2 : 1)));
      if (s.empty())
         return nullptr;
      write_string(s);
   }
   set_type* done = static_cast<set_type*>(getaddress(offset));
   // ASCII text asks most, and under the Unicode traits nothing the set
   // depends on changes after this.
   if (has_simple_case_folding<traits>::value && done->singleton) {
      for (unsigned mode = 0; mode < 2; ++mode)
         for (unsigned u = 0; u < 0x80; ++u) {
            const charT c = static_cast<charT>(u);
            if (&c != re_is_set_member(&c, &c + 1, done, *m_pdata, mode != 0))
               done->ascii[mode][u >> 5] |= 1u << (u & 31u);
         }
      done->ascii_known = true;
   }
   return done;
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::build_error(const char* message)
{
   if (0 == m_pdata->m_status)
      m_pdata->m_status = regex_constants::error_bad_pattern;
   m_pdata->m_expression = nullptr;
   m_pdata->m_expression_len = 0;
   if (0 == (flags() & regbase::no_except))
      throw regex_error(std::string(message), regex_constants::error_bad_pattern, 0);
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::finalize(const charT* p1, const charT* p2)
{
   if (m_pdata->m_status)
      return;
   append_state(syntax_element_match, sizeof(re_syntax_base));

   // The pattern copy goes behind the program; the storage does not move
   // after this.
   m_pdata->m_expression_len = p2 - p1;
   const std::size_t len = static_cast<std::size_t>(p2 - p1);
   charT* ps = static_cast<charT*>(m_pdata->m_data.extend(sizeof(charT) * (len + 1)));
   if (len)
      std::memcpy(ps, p1, sizeof(charT) * len);
   ps[len] = charT(0);
   m_pdata->m_expression = ps;
   m_last_state = nullptr;

   m_pdata->m_status = 0;
   m_pdata->m_first_state = static_cast<re_syntax_base*>(m_pdata->m_data.data());
   fixup_pointers(m_pdata->m_first_state);
   m_pdata->m_has_recursions = m_has_recursions;
   // A condition on a recursion into a named group must name a group even
   // where nothing recurses.
   if (m_has_recursions || m_tests_recursions) {
      fixup_recursions(m_pdata->m_first_state);
      if (m_pdata->m_status)
         return;
   }
   create_startmaps(m_pdata->m_first_state);
   std::memset(m_pdata->m_startmap, 0, sizeof(m_pdata->m_startmap));
   m_pdata->m_can_be_null = 0;
   m_bad_repeats = 0;
   m_entered_alts.clear();
   create_startmap(m_pdata->m_first_state, m_pdata->m_startmap, &(m_pdata->m_can_be_null), mask_all);
   m_pdata->m_restart_type = get_restart_type(m_pdata->m_first_state);
   m_pdata->m_leading_repeat = leading_required_repeat(m_pdata->m_first_state);
   probe_leading_repeat(m_pdata->m_first_state);
   plan_prefilter();
   plan_u8_prefilter();
   m_pdata->m_lazy_dfa_eligible =
      lazy_dfa_eligible_program(m_pdata->m_first_state, m_pdata->m_has_recursions, m_pdata->m_lazy_dfa_looks_back);
   m_pdata->m_single_run = single_run_program();
   m_pdata->m_starts_at_words = starts_at_words();
   m_pdata->m_backtracks_little = m_pdata->m_prefilter.length >= 2 && at_most_one_char_repeat();
   {
      bool words = false, folds = (m_pdata->m_flags & regbase::icase) != 0;
      for (const re_syntax_base* s = m_pdata->m_first_state; s; s = s->next.p) {
         switch (s->type) {
         case syntax_element_word_boundary:
         case syntax_element_within_word:
         case syntax_element_word_start:
         case syntax_element_word_end:
            words = true;
            break;
         case syntax_element_toggle_case:
            folds = folds || static_cast<const re_case*>(s)->icase;
            break;
         case syntax_element_startmark:
         case syntax_element_endmark:
         case syntax_element_backref:
         case syntax_element_assert_backref:
            folds = folds || static_cast<const re_brace*>(s)->icase;
            break;
         default:
            break;
         }
      }
      m_pdata->fill_byte_tables(words, folds);
   }
}

// Whether the program holds at most one repeat, and that of a single
// character: an attempt then walks the text once and gives characters
// back one by one, whatever the text holds.  With a literal prefix to find
// the starts, the backtracker alone answers a short text for less than
// the lazy DFA's pass costs to set up.
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::at_most_one_char_repeat() const
{
   unsigned repeats = 0;
   for (const re_syntax_base* s = m_pdata->m_first_state; s; s = s->next.p) {
      switch (s->type) {
      case syntax_element_rep:
         return false;
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep:
         if (++repeats > 1)
            return false;
         break;
      default:
         break;
      }
   }
   return true;
}

// Whether every match starts at the first character of a word: the
// expression begins with \b, cannot match the empty string, and its start
// map admits word characters only, so \b can hold at a start only where
// no word character comes before it.  Narrow text, and only where no
// literal scan serves the search (those skip faster).
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::starts_at_words() const
{
   const literal_prefilter& f = m_pdata->m_prefilter;
   if (sizeof(charT) != 1 || m_pdata->m_restart_type != regbase::restart_any || f.length || f.set_size ||
       f.set_scan || f.literals)
      return false;
   const re_syntax_base* s = m_pdata->m_first_state;
   while (s && s->type == syntax_element_startmark && static_cast<const re_brace*>(s)->index >= 0)
      s = s->next.p;
   if (!s || s->type != syntax_element_word_boundary)
      return false;
   // The map and empty-match flag the search takes (search_start_map).
   const unsigned char* map = m_pdata->m_startmap;
   unsigned char mask = static_cast<unsigned char>(mask_any);
   bool empty = m_pdata->m_can_be_null != 0;
   if (const re_repeat* rep = leading_required_repeat(s)) {
      map = rep->_map;
      mask = static_cast<unsigned char>(mask_take);
      empty = (rep->can_be_null & mask_take) != 0;
   }
   if (empty)
      return false;
   for (unsigned i = 0; i < (1u << 8); ++i)
      if ((map[i] & mask) && !m_traits.isctype(static_cast<charT>(i), m_word_mask))
         return false;
   return true;
}

// Whether the program is one leading single-character repeat of at most
// one required character (plain groups and case switches around it) and
// then the match, with no capture: every start the map admits is a match,
// which the backtracker takes in one loop over the run without giving a
// character back (but for regex_match, one run's worth), so the lazy
// DFA's pass in front would only add its cost.
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::single_run_program() const
{
   if (m_pdata->m_mark_count != 1 || m_has_backrefs || m_pdata->m_has_recursions)
      return false;
   const re_syntax_base* s = m_pdata->m_first_state;
   const auto skip_plain = [](const re_syntax_base* n) {
      while (n && ((n->type == syntax_element_toggle_case) ||
                   ((n->type == syntax_element_startmark || n->type == syntax_element_endmark) &&
                    static_cast<const re_brace*>(n)->index == 0)))
         n = n->next.p;
      return n;
   };
   s = skip_plain(s);
   if (!s)
      return false;
   switch (s->type) {
   case syntax_element_dot_rep:
   case syntax_element_char_rep:
   case syntax_element_short_set_rep:
   case syntax_element_long_set_rep:
      break;
   default:
      return false;
   }
   // With a minimum above one a run may fall short, and the DFA skips
   // such runs faster than failed attempts do.
   if (!static_cast<const re_repeat*>(s)->leading || static_cast<const re_repeat*>(s)->min > 1)
      return false;
   s = skip_plain(static_cast<const re_repeat*>(s)->alt.p);
   return s && s->type == syntax_element_match;
}

template <class charT, class traits>
bool basic_regex_creator<charT, traits>::is_repeat(const re_syntax_base* state)
{
   switch (state->type) {
   case syntax_element_rep:
   case syntax_element_dot_rep:
   case syntax_element_char_rep:
   case syntax_element_short_set_rep:
   case syntax_element_long_set_rep:
      return true;
   default:
      return false;
   }
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::fixup_pointers(re_syntax_base* state)
{
   while (state) {
      if (state->type == syntax_element_backref || state->type == syntax_element_assert_backref ||
          state->type == syntax_element_recurse)
         m_pdata->m_reads_captures = true;
      switch (state->type) {
      case syntax_element_recurse:
         m_has_recursions = true;
         break;
      case syntax_element_assert_backref:
         if (static_cast<re_brace*>(state)->index < 0)
            m_tests_recursions = true;
         break;
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep:
         static_cast<re_repeat*>(state)->state_id = static_cast<int>(m_repeater_id++);
         [[fallthrough]];
      case syntax_element_alt:
         std::memset(static_cast<re_alt*>(state)->_map, 0, sizeof(static_cast<re_alt*>(state)->_map));
         static_cast<re_alt*>(state)->can_be_null = 0;
         [[fallthrough]];
      case syntax_element_jump:
         static_cast<re_jump*>(state)->alt.p = getaddress(static_cast<re_jump*>(state)->alt.i, state);
         break;
      default:
         break;
      }
      if (state->next.i)
         state->next.p = getaddress(state->next.i, state);
      else
         state->next.p = nullptr;
      state = state->next.p;
   }
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::fixup_recursions(re_syntax_base* state)
{
   // One pass first: where each group's first start mark is, and the
   // number of the first repeat inside it, so that resolving thousands of
   // recursions does not walk the program once each.
   std::map<std::ptrdiff_t, re_syntax_base*> starts;
   std::map<std::ptrdiff_t, int>             first_repeat;
   std::vector<std::ptrdiff_t>               waiting; // groups open that have met no repeat yet
   for (re_syntax_base* p = state; p; p = p->next.p) {
      if (p->type == syntax_element_startmark) {
         const std::ptrdiff_t i = static_cast<re_brace*>(p)->index;
         if ((i >= 0) && starts.insert(std::make_pair(i, p)).second)
            waiting.push_back(i);
      } else if (p->type == syntax_element_endmark) {
         // The whole pattern's leading mark has no end mark: group 0
         // waits to the end.
         const std::ptrdiff_t i = static_cast<re_brace*>(p)->index;
         for (std::size_t k = 0; (i != 0) && (k < waiting.size()); ++k) {
            if (waiting[k] == i) {
               waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(k));
               break;
            }
         }
      } else if (is_repeat(p) && !waiting.empty()) {
         for (std::size_t k = 0; k < waiting.size(); ++k)
            first_repeat[waiting[k]] = static_cast<re_repeat*>(p)->state_id;
         waiting.clear();
      }
   }
   for (; state; state = state->next.p) {
      if (state->type == syntax_element_assert_backref) {
         const int idx = static_cast<re_brace*>(state)->index;
         if (idx < 0) {
            const long long n = -static_cast<long long>(idx) - 1;
            if (n >= first_name_hash && m_pdata->get_id(static_cast<int>(n)) <= 0)
               build_error("Encountered a forward reference to a marked sub-expression that does not exist.");
         }
      } else if (state->type == syntax_element_recurse) {
         re_recurse* rec = static_cast<re_recurse*>(state);
         std::ptrdiff_t idx = rec->alt.i;
         // Name hashes start at first_name_hash itself (the empty name
         // hashes to it).
         if (idx >= first_name_hash)
            idx = m_pdata->get_id(static_cast<int>(idx));
         // A name that no group bears looks up as -1: it must not reach a
         // look-ahead's startmark of that index.
         re_syntax_base* target = nullptr;
         if (idx >= 0) {
            const typename std::map<std::ptrdiff_t, re_syntax_base*>::const_iterator t = starts.find(idx);
            if (t != starts.end())
               target = t->second;
         }
         if (!target) {
            build_error("Encountered a forward reference to a recursive sub-expression that does not exist.");
            continue;
         }
         rec->alt.p = target;
         // The matcher heads the counter chain with this number when it
         // enters the recursion: one below the first repeat inside the
         // target, so that every repeat there counts afresh.  Repeat 0
         // counts too (the barrier is then -1), and the whole pattern,
         // whose leading mark has no end mark, is scanned to its end.
         const typename std::map<std::ptrdiff_t, int>::const_iterator r = first_repeat.find(idx);
         if (r != first_repeat.end())
            rec->state_id = r->second - 1;
      }
   }
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::create_startmaps(re_syntax_base* state)
{
   const bool l_icase = m_icase;
   std::vector<std::pair<bool, re_syntax_base*> > v;
   for (; state; state = state->next.p) {
      switch (state->type) {
      case syntax_element_toggle_case:
         m_icase = static_cast<re_case*>(state)->icase;
         break;
      case syntax_element_alt:
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep:
         v.push_back(std::pair<bool, re_syntax_base*>(m_icase, state));
         break;
      case syntax_element_backstep: {
         m_backstep_memo.clear();
         const int width = calculate_backstep(state->next.p);
         static_cast<re_brace*>(state)->index = width;
         if (width < 0)
            build_error("Invalid lookbehind assertion encountered in the regular expression.");
         break;
      }
      default:
         break;
      }
   }
   // Last remembered first: the nodes later in the program, nested ones
   // included, are done before the ones that enclose them.
   while (!v.empty()) {
      m_icase = v.back().first;
      re_alt* node = static_cast<re_alt*>(v.back().second);
      v.pop_back();
      m_bad_repeats = 0;
      m_entered_alts.clear();
      m_map_in_progress = node;
      create_startmap(node->next.p, node->_map, &node->can_be_null, mask_take);
      m_bad_repeats = 0;
      m_entered_alts.clear();
      create_startmap(node->alt.p, node->_map, &node->can_be_null, mask_skip);
      m_map_in_progress = nullptr;
      node->type = get_repeat_type(node);
   }
   m_icase = l_icase;
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::set_all_masks(unsigned char* bits, unsigned char mask)
{
   if (!bits)
      return;
   if (bits[0] == 0)
      std::memset(bits, mask, 1u << 8);
   else
      for (unsigned i = 0; i < (1u << 8); ++i)
         bits[i] |= mask;
   bits[0] |= mask_init;
}

// Where the walk cannot decide: any character may start, and the rest may
// be empty.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::anything_follows(unsigned char* l_map, std::uint32_t* pnull,
                                                          unsigned char mask)
{
   set_all_masks(l_map, mask);
   if (pnull)
      *pnull |= mask;
}

// The line separators among the 256 codes: those of the expression's width,
// or (both_widths) those of either width.  $ keeps the wide set in narrow
// text too, where 0x85 costs at most a failed attempt.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::map_separators(unsigned char* l_map, unsigned char mask, bool both_widths)
{
   l_map[0] |= mask_init;
   for (unsigned i = 0; i < (1u << 8); ++i)
      if (both_widths ? is_separator(static_cast<wchar_t>(i)) : is_separator(static_cast<charT>(i)))
         l_map[i] |= mask;
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::map_literal_start(const re_literal* lit, unsigned char* l_map,
                                                           unsigned char mask, bool l_icase) const
{
   l_map[0] |= mask_init;
   const charT first = *reinterpret_cast<const charT*>(lit + 1);
   for (unsigned i = 0; i < (1u << 8); ++i)
      if (m_traits.translate(static_cast<charT>(i), l_icase) == first)
         l_map[i] |= mask;
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::map_set_start(const re_set* set, unsigned char* l_map, unsigned char mask,
                                                       bool l_icase) const
{
   l_map[0] |= mask_init;
   for (unsigned i = 0; i < (1u << 8); ++i)
      if (set->_map[static_cast<unsigned char>(m_traits.translate(static_cast<charT>(i), l_icase))])
         l_map[i] |= mask;
}

// Only a set that matches one character at a time can be described by the
// map; any other may start with anything.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::map_long_set_start(const re_set_long<m_type>* set, unsigned char* l_map,
                                                            unsigned char mask, bool l_icase) const
{
   if (!set->singleton) {
      set_all_masks(l_map, mask);
      return;
   }
   l_map[0] |= mask_init;
   for (unsigned i = 0; i < (1u << 8); ++i) {
      const charT c = static_cast<charT>(i);
      if (&c != re_is_set_member(&c, &c + 1, set, *m_pdata, l_icase))
         l_map[i] |= mask;
   }
}

// Bounds the nesting of the walk; past the bound every character is
// possible and the rest may be empty, which is always a safe answer.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::create_startmap(re_syntax_base* state, unsigned char* l_map,
                                                         std::uint32_t* pnull, unsigned char mask)
{
   if (m_analysis_depth >= max_analysis_depth) {
      anything_follows(l_map, pnull, mask);
      return;
   }
   // A new walk: no recursion site has been followed in it yet.
   if (m_analysis_depth == 0)
      m_reentries.clear();
   ++m_analysis_depth;
   struct depth_guard {
      int& depth;
      ~depth_guard() { --depth; }
   } guard = {m_analysis_depth};
   create_startmap_walk(state, l_map, pnull, mask);
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::create_startmap_walk(re_syntax_base* state, unsigned char* l_map,
                                                              std::uint32_t* pnull, unsigned char mask)
{
   bool l_icase = m_icase;
   bool via_jump = false;                  // the current node was reached through a jump
   const re_syntax_base* pending = nullptr; // the recursion being followed
   int recursion_sub = 0;                   // its target group
   re_syntax_base* return_point = nullptr;  // the node after it

   while (state) {
      bool jumped = false;
      switch (state->type) {
      case syntax_element_toggle_case:
         l_icase = static_cast<re_case*>(state)->icase;
         break;
      case syntax_element_literal:
         if (l_map)
            map_literal_start(static_cast<re_literal*>(state), l_map, mask, l_icase);
         return;
      case syntax_element_set:
         if (l_map)
            map_set_start(static_cast<re_set*>(state), l_map, mask, l_icase);
         return;
      case syntax_element_long_set:
         if (l_map)
            map_long_set_start(static_cast<re_set_long<m_type>*>(state), l_map, mask, l_icase);
         return;
      case syntax_element_wild:
      case syntax_element_combining:
         set_all_masks(l_map, mask);
         return;
      case syntax_element_match:
      case syntax_element_backref:
         anything_follows(l_map, pnull, mask);
         return;
      case syntax_element_end_line:
         if (l_map)
            map_separators(l_map, mask, true);
         if (pnull)
            create_startmap(state->next.p, nullptr, pnull, mask);
         return;
      case syntax_element_soft_buffer_end:
         // \Z may match before any run of trailing line separators.
         if (l_map)
            map_separators(l_map, mask, false);
         if (pnull)
            *pnull |= mask;
         return;
      case syntax_element_buffer_end:
         if (pnull)
            *pnull |= mask;
         return;
      case syntax_element_word_start:
      case syntax_element_word_end: {
         // The word filter applies to what follows the assertion only, not
         // to what other branches of this walk have already put in l_map:
         // entries that had the mask before are kept.  (A bit set, not a
         // second map: this frame nests as deep as the analysis does.)
         std::bitset<(1u << 8)> had;
         if (l_map)
            for (unsigned i = 0; i < (1u << 8); ++i)
               had[i] = (l_map[i] & mask) != 0;
         create_startmap(state->next.p, l_map, pnull, mask);
         if (l_map) {
            const bool keep_words = state->type == syntax_element_word_start;
            l_map[0] |= mask_init;
            for (unsigned i = 0; i < (1u << 8); ++i)
               if (!had[i] && m_traits.isctype(static_cast<charT>(i), m_word_mask) != keep_words)
                  l_map[i] &= static_cast<unsigned char>(~mask);
         }
         return;
      }
      case syntax_element_jump:
         state = static_cast<re_jump*>(state)->alt.p;
         jumped = true;
         break;
      case syntax_element_alt:
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep: {
         re_alt* node = static_cast<re_alt*>(state);
         // Back at the repeat whose first-branch map this walk builds: what
         // led here matched nothing, and what comes next may be the second
         // branch, not built yet.  A repeat whose body matches only at the
         // end, a($)+, would otherwise never take its body there.  (Back
         // at it in the second walk, its half-built map is the answer.)
         if ((state == m_map_in_progress) && (mask == mask_take) && (state->type != syntax_element_alt)) {
            set_all_masks(l_map, mask);
            if (pnull)
               *pnull |= mask;
            return;
         }
         // Entered afresh, a repeat that must run once can only take its
         // body: its skip branch is open only once it has looped (reached
         // through its jump), as in the walk below.
         const bool may_skip =
            state->type == syntax_element_alt || via_jump || static_cast<re_repeat*>(state)->min == 0;
         const unsigned char branches = static_cast<unsigned char>(may_skip ? mask_any : mask_take);
         if (node->_map[0] & mask_init) {
            if (l_map) {
               l_map[0] |= mask_init;
               for (unsigned i = 0; i < (1u << 8); ++i)
                  if (node->_map[i] & branches)
                     l_map[i] |= mask;
            }
            if (pnull && (node->can_be_null & branches))
               *pnull |= mask;
            return;
         }
         // A second entry in one walk, into a repeat or into an
         // alternative whose map is still to come, answers "anything":
         // paths that meet again at a run of nullable alternatives would
         // otherwise be walked once per path, 2^n times for n of them.
         const bool reentered = (state->type == syntax_element_alt) ? !m_entered_alts.insert(state).second
                                                                    : is_bad_repeat(state);
         if (reentered) {
            anything_follows(l_map, pnull, mask);
            return;
         }
         set_bad_repeat(state);
         create_startmap(state->next.p, l_map, pnull, mask);
         if (may_skip)
            create_startmap(node->alt.p, l_map, pnull, mask);
         return;
      }
      case syntax_element_startmark:
         if (static_cast<re_brace*>(state)->index == group_independent) {
            state = state->next.p->next.p;
            via_jump = false;
            continue;
         }
         // A look-around consumes nothing: what follows it decides the
         // first character (the assertion can only rule more out).
         if (static_cast<re_brace*>(state)->index == group_assert_positive ||
             static_cast<re_brace*>(state)->index == group_assert_negative) {
            state = node_after_assertion(state);
            via_jump = false;
            continue;
         }
         break;
      case syntax_element_endmark: {
         const re_brace* b = static_cast<re_brace*>(state);
         if (b->index < 0) {
            anything_follows(l_map, pnull, mask);
            return;
         }
         if (pending && recursion_sub != 0 && recursion_sub == b->index) {
            pending = nullptr;
            state = return_point;
            via_jump = false;
            continue;
         }
         if (m_pdata->m_has_recursions && b->index != 0)
            reenter_recursion(b, l_map, pnull, mask);
         break;
      }
      case syntax_element_recurse: {
         re_recurse* rec = static_cast<re_recurse*>(state);
         if (state == pending) {
            build_error("Encountered an infinite recursion.");
         } else if (!pending) {
            pending = state;
            return_point = state->next.p;
            recursion_sub = static_cast<re_brace*>(rec->alt.p)->index;
            state = rec->alt.p;
            via_jump = false;
            continue;
         }
         // Another recursion inside the one being followed: undecidable,
         // like a back-reference.
         anything_follows(l_map, pnull, mask);
         return;
      }
      default:
         break;
      }
      if (!jumped)
         state = state->next.p;
      via_jump = jumped;
   }
}

// A group that may have been entered through a recursion also continues
// after each recursion into it.  Every such site is followed at most once
// per walk: a return path may lead back to the end of the same group (a
// right-recursive group does), and sites followed again would multiply
// the walk.  A site met a second time adds "anything, or nothing", the
// answer that is always safe, since what it added the first time may
// since have been narrowed (\< and \> clear entries after their walk).
template <class charT, class traits>
void basic_regex_creator<charT, traits>::reenter_recursion(const re_brace* endmark, unsigned char* l_map,
                                                           std::uint32_t* pnull, unsigned char mask)
{
   for (re_syntax_base* p = m_pdata->m_first_state; p; p = p->next.p) {
      if (p->type != syntax_element_recurse)
         continue;
      const re_syntax_base* target = static_cast<re_recurse*>(p)->alt.p;
      if (!target || static_cast<const re_brace*>(target)->index != endmark->index)
         continue;
      bool followed = false;
      for (std::size_t i = 0; i < m_reentries.size() && !followed; ++i)
         followed = m_reentries[i] == p;
      if (followed) {
         anything_follows(l_map, pnull, mask);
         continue;
      }
      m_reentries.push_back(p);
      create_startmap(p->next.p, l_map, pnull, mask);
   }
}

template <class charT, class traits>
syntax_element_type basic_regex_creator<charT, traits>::get_repeat_type(re_syntax_base* state)
{
   if (state->type == syntax_element_rep) {
      const re_repeat* rep = static_cast<re_repeat*>(state);
      const re_syntax_base* body = rep->next.p;
      const re_syntax_base* closing = body ? body->next.p : nullptr;
      if (closing && closing->type == syntax_element_jump && closing->next.p == rep->alt.p) {
         switch (body->type) {
         case syntax_element_wild:
            return syntax_element_dot_rep;
         case syntax_element_literal:
            return syntax_element_char_rep;
         case syntax_element_set:
            return syntax_element_short_set_rep;
         case syntax_element_long_set:
            if (static_cast<const re_set_long<m_type>*>(body)->singleton)
               return syntax_element_long_set_rep;
            break;
         default:
            break;
         }
      }
   }
   return state->type;
}

// Nesting is bounded, and a branch's width is computed once per
// look-behind: sequential alternations would otherwise cost time
// exponential in their number.
template <class charT, class traits>
int basic_regex_creator<charT, traits>::calculate_backstep_memo(re_syntax_base* state)
{
   if (!state)
      return -1;
   typename std::map<const re_syntax_base*, int>::const_iterator known = m_backstep_memo.find(state);
   if (known != m_backstep_memo.end())
      return known->second;
   if (m_analysis_depth >= max_analysis_depth)
      return -1;
   ++m_analysis_depth;
   const int width = calculate_backstep(state);
   --m_analysis_depth;
   m_backstep_memo[state] = width;
   return width;
}

template <class charT, class traits>
int basic_regex_creator<charT, traits>::calculate_backstep(re_syntax_base* state)
{
   // Wider than int (a look-behind of a{2000000000}a{2000000000} must not
   // overflow); a width above INT_MAX is as unusable as no fixed width.
   long long result = 0;
   while (state) {
      if (result > INT_MAX)
         return -1;
      switch (state->type) {
      case syntax_element_startmark: {
         const int idx = static_cast<re_brace*>(state)->index;
         if (idx == group_assert_positive || idx == group_assert_negative) {
            state = node_after_assertion(state);
            continue;
         }
         if (idx == group_independent) {
            state = state->next.p->next.p;
            continue;
         }
         break;
      }
      case syntax_element_endmark: {
         const int idx = static_cast<re_brace*>(state)->index;
         if (idx == group_assert_positive || idx == group_assert_negative)
            return static_cast<int>(result);
         break;
      }
      case syntax_element_literal:
         result += static_cast<re_literal*>(state)->length;
         break;
      case syntax_element_wild:
      case syntax_element_set:
         result += 1;
         break;
      case syntax_element_long_set:
         if (!static_cast<re_set_long<m_type>*>(state)->singleton)
            return -1;
         result += 1;
         break;
      case syntax_element_jump:
         state = static_cast<re_jump*>(state)->alt.p;
         continue;
      case syntax_element_recurse:
         // Passing over it would count the recursion as consuming nothing,
         // and the look-behind would silently test the wrong place.
         return -1;
      case syntax_element_alt: {
         const int r1 = calculate_backstep_memo(state->next.p);
         const int r2 = calculate_backstep_memo(static_cast<re_alt*>(state)->alt.p);
         if (r1 < 0 || r1 != r2)
            return -1;
         result += r1;
         return result > INT_MAX ? -1 : static_cast<int>(result);
      }
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep:
      case syntax_element_backref:
      case syntax_element_combining:
      case syntax_element_backstep: {
         state->type = get_repeat_type(state);
         const syntax_element_type t = state->type;
         bool fixed_body = t == syntax_element_dot_rep || t == syntax_element_char_rep ||
                           t == syntax_element_short_set_rep;
         if (t == syntax_element_long_set_rep)
            fixed_body = static_cast<re_set_long<m_type>*>(state->next.p)->singleton;
         if (fixed_body && static_cast<re_repeat*>(state)->min == static_cast<re_repeat*>(state)->max) {
            result += static_cast<re_repeat*>(state)->min;
            state = static_cast<re_repeat*>(state)->alt.p;
            continue;
         }
         return -1;
      }
      default:
         break;
      }
      state = state->next.p;
   }
   return -1;
}

template <class charT, class traits>
unsigned basic_regex_creator<charT, traits>::get_restart_type(re_syntax_base* state)
{
   while (state) {
      switch (state->type) {
      case syntax_element_startmark:
      case syntax_element_endmark:
         state = state->next.p;
         continue;
      case syntax_element_start_line:
         return regbase::restart_line;
      case syntax_element_word_start:
         return regbase::restart_word;
      case syntax_element_buffer_start:
         return regbase::restart_buf;
      case syntax_element_restart_continue:
         return regbase::restart_continue;
      default:
         return regbase::restart_any;
      }
   }
   return regbase::restart_any;
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::probe_leading_repeat(re_syntax_base* state)
{
   while (state) {
      switch (state->type) {
      case syntax_element_startmark: {
         const int idx = static_cast<re_brace*>(state)->index;
         if (idx >= 0) {
            state = state->next.p;
            continue;
         }
         if (idx == group_assert_positive || idx == group_assert_negative) {
            state = node_after_assertion(state);
            continue;
         }
         if (idx == group_independent) {
            state = state->next.p->next.p;
            continue;
         }
         return;
      }
      case syntax_element_endmark:
      case syntax_element_start_line:
      case syntax_element_end_line:
      case syntax_element_word_boundary:
      case syntax_element_within_word:
      case syntax_element_word_start:
      case syntax_element_word_end:
      case syntax_element_buffer_start:
      case syntax_element_buffer_end:
      case syntax_element_restart_continue:
         state = state->next.p;
         continue;
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep:
         if (!m_has_backrefs)
            static_cast<re_repeat*>(state)->leading = true;
         return;
      default:
         return;
      }
   }
}

// The prefilter of a narrow search (v4/literal_scan.hpp).  Wide text keeps
// the start-map loops: its code units above 0xFF are not in the maps.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_prefilter()
{
   literal_prefilter& f = m_pdata->m_prefilter;
   f = literal_prefilter();
   if (sizeof(charT) != 1 || m_pdata->m_status)
      return;
   plan_prefix(f);
   m_pdata->m_required = literal_prefilter();
   plan_required(m_pdata->m_required);
   m_pdata->m_behind = literal_prefilter();
   if (!f.length)
      plan_behind(m_pdata->m_behind);
   // The same map the search loop takes (search_start_map): a leading
   // repeat that must run once gives its body's map.
   if (const re_repeat* rep = leading_required_repeat(m_pdata->m_first_state)) {
      f.set_from_repeat = true;
      plan_first_bytes(f, rep->_map, static_cast<unsigned char>(mask_take));
   } else {
      plan_first_bytes(f, m_pdata->m_startmap, static_cast<unsigned char>(mask_any));
   }
   plan_literal_set();
}

// An expression that starts (past group opens) with a look-behind whose
// body is one literal run, such as (?<=Mr\. )[A-Z]\w+: every match starts
// right after those bytes, so the search can scan for them instead of
// trying every position its start map admits.  Not for expressions that
// recurse or can match the empty string (the end of the text is then a
// candidate no scan finds).
template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_behind(literal_prefilter& f) const
{
   if (m_pdata->m_has_recursions || m_pdata->m_can_be_null)
      return;
   const re_syntax_base* s = m_pdata->m_first_state;
   while (s && s->type == syntax_element_startmark && static_cast<const re_brace*>(s)->index >= 0)
      s = s->next.p;
   if (!s || s->type != syntax_element_startmark ||
       static_cast<const re_brace*>(s)->index != group_assert_positive)
      return;
   const bool l_icase = static_cast<const re_brace*>(s)->icase;
   const re_syntax_base* step = s->next.p ? s->next.p->next.p : nullptr; // past the jump
   if (!step || step->type != syntax_element_backstep)
      return;
   const re_syntax_base* lit = step->next.p;
   if (!lit || lit->type != syntax_element_literal || !lit->next.p ||
       lit->next.p->type != syntax_element_endmark ||
       static_cast<const re_brace*>(lit->next.p)->index != group_assert_positive)
      return;
   const std::uint32_t len = static_cast<const re_literal*>(lit)->length;
   if (len == 0 || len > literal_prefilter::max_length ||
       static_cast<std::uint32_t>(static_cast<const re_brace*>(step)->index) != len)
      return;
   const charT* what = reinterpret_cast<const charT*>(reinterpret_cast<const char*>(lit) + sizeof(re_literal));
   for (std::uint32_t i = 0; i < len; ++i)
      if (!literal_bytes(what[i], l_icase, f.lo[i], f.hi[i]))
         return;
   f.length = static_cast<std::uint8_t>(len);
   plan_prefix_scan(f);
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_first_bytes(literal_prefilter& f, const unsigned char* map,
                                                          unsigned char mask)
{
   unsigned n = 0;
   bool common = false;
   for (unsigned i = 0; i < (1u << 8); ++i) {
      if (map[i] & mask) {
         if (n < 3)
            f.first[n] = static_cast<unsigned char>(i);
         ++n;
         common = common || i == ' ' || (i >= 'a' && i <= 'z');
         f.nibbles[(i & 0x80u ? 16u : 0u) + (i & 15u)] |= static_cast<unsigned char>(1u << ((i >> 4) & 7u));
      }
   }
   if (n && n <= 3)
      f.set_size = static_cast<std::uint8_t>(n);
   // A set that most text bytes fall in would stop the scan at every other
   // byte: the map loop costs less there.
   f.set_scan = n > 3 && !common;
}

// The literal bytes an attempt must meet first, along walk_prefix_literals.
// Each character of a literal run becomes the bytes that translate to it
// in the case mode of that place; a character with more than two such
// bytes ends the prefix.  Expressions that recurse are left alone: an end
// mark may then lead elsewhere.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_prefix(literal_prefilter& f) const
{
   if (m_pdata->m_has_recursions)
      return;
   unsigned n = 0;
   walk_prefix_literals([&](charT c, bool l_icase) {
      if (!literal_bytes(c, l_icase, f.lo[n], f.hi[n]))
         return false;
      return ++n < literal_prefilter::max_length;
   });
   f.length = static_cast<std::uint8_t>(n);
   if (n)
      plan_prefix_scan(f);
   f.whole = n && prefix_is_whole(n);
}

// The node after `s` when the literal walks pass over it: it consumes
// nothing and its effect can be followed (group marks, case switches, which
// set `l_icase`, word and line tests, look-arounds, which are stepped over
// whole); null for anything else.
template <class charT, class traits>
const re_syntax_base* basic_regex_creator<charT, traits>::past_zero_width(const re_syntax_base* s, bool& l_icase)
{
   switch (s->type) {
   case syntax_element_startmark: {
      const int idx = static_cast<const re_brace*>(s)->index;
      if (idx == group_assert_positive || idx == group_assert_negative)
         return node_after_assertion(s);
      return idx < 0 ? nullptr : s->next.p;
   }
   case syntax_element_endmark:
      return static_cast<const re_brace*>(s)->index < 0 ? nullptr : s->next.p;
   case syntax_element_toggle_case:
      l_icase = static_cast<const re_case*>(s)->icase;
      return s->next.p;
   case syntax_element_start_line:
   case syntax_element_word_boundary:
   case syntax_element_within_word:
   case syntax_element_word_start:
   case syntax_element_word_end:
   case syntax_element_buffer_start:
   case syntax_element_restart_continue:
      return s->next.p;
   default:
      return nullptr;
   }
}

// The walk behind both prefixes: passes over what consumes nothing and
// whose effect it can follow (group marks, case switches, word and line
// tests, look-arounds), hands each character of the literal runs it meets
// to `take` with the case mode of its place, and stops at anything else or
// where `take` answers false.
template <class charT, class traits>
template <class Take>
void basic_regex_creator<charT, traits>::walk_prefix_literals(Take take) const
{
   bool l_icase = (m_pdata->m_flags & regbase::icase) != 0;
   unsigned n = 0;
   for (const re_syntax_base* s = m_pdata->m_first_state; s && n < literal_prefilter::max_length;) {
      if (const re_syntax_base* past = past_zero_width(s, l_icase)) {
         s = past;
         continue;
      }
      switch (s->type) {
      case syntax_element_literal: {
         const re_literal* lit = static_cast<const re_literal*>(s);
         const charT* what = reinterpret_cast<const charT*>(lit + 1);
         for (std::uint32_t k = 0; k < lit->length; ++k) {
            if (!take(what[k], l_icase))
               return;
         }
         s = s->next.p;
         continue;
      }
      default:
         break;
      }
      break;
   }
}

// The bytes that translate to `c` in the case mode given: false when there
// are none or more than two.
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::literal_bytes(charT c, bool l_icase, unsigned char& lo,
                                                       unsigned char& hi) const
{
   if constexpr (sizeof(charT) == 1) {
      const byte_sources& b = sources_for(l_icase);
      const unsigned t = static_cast<unsigned char>(c);
      if (b.count[t] == 0 || b.count[t] > 2)
         return false;
      lo = b.bytes[t][0];
      hi = b.bytes[t][b.count[t] - 1];
      return true;
   } else {
      unsigned found = 0;
      unsigned char bytes[2] = {0, 0};
      for (unsigned i = 0; i < (1u << 8) && found <= 2; ++i) {
         if (m_traits.translate(static_cast<charT>(i), l_icase) == c) {
            if (found < 2)
               bytes[found] = static_cast<unsigned char>(i);
            ++found;
         }
      }
      if (found == 0 || found > 2)
         return false;
      lo = bytes[0];
      hi = bytes[found - 1];
      return true;
   }
}

// For each byte value t, the bytes that translate to t in one case mode,
// worked out on first use: literal_bytes is then a lookup, where asking
// the traits about every byte for every character made up much of a
// compile.  Narrow programs only.
template <class charT, class traits>
const typename basic_regex_creator<charT, traits>::byte_sources&
basic_regex_creator<charT, traits>::sources_for(bool l_icase) const
{
   byte_sources& b = m_sources[l_icase ? 1 : 0];
   if (!b.built) {
      b.built = true;
      for (unsigned i = 0; i < (1u << 8); ++i) {
         const unsigned t = static_cast<unsigned char>(m_traits.translate(static_cast<charT>(i), l_icase));
         if (b.count[t] < 2)
            b.bytes[t][b.count[t]] = static_cast<unsigned char>(i);
         if (b.count[t] < 3)
            ++b.count[t];
      }
   }
   return b;
}

// The longest literal run every match holds somewhere (up to
// max_length bytes of it), for searches that can test a whole stretch of
// text for it before running an engine there.  The walk follows the nodes
// every match passes through: group marks, case switches and tests that
// consume nothing leave a run going; a repeat is stepped over (its body
// is not required, or not contiguous with what follows), and so is every
// node that consumes a character other than a literal, each ending the
// run; an alternative, a jump, a special group or a recursion ends the
// walk.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_required(literal_prefilter& f) const
{
   if (m_pdata->m_has_recursions)
      return;
   bool l_icase = (m_pdata->m_flags & regbase::icase) != 0;
   literal_prefilter run = literal_prefilter();
   const auto end_run = [&] {
      if (run.length > f.length)
         f = run;
      run.length = 0;
   };
   for (const re_syntax_base* s = m_pdata->m_first_state; s;) {
      switch (s->type) {
      case syntax_element_startmark: {
         const int idx = static_cast<const re_brace*>(s)->index;
         if (idx == group_assert_positive || idx == group_assert_negative) {
            s = node_after_assertion(s);
            continue;
         }
         if (idx < 0)
            break;
         s = s->next.p;
         continue;
      }
      case syntax_element_endmark:
         if (static_cast<const re_brace*>(s)->index < 0)
            break;
         s = s->next.p;
         continue;
      case syntax_element_toggle_case:
         l_icase = static_cast<const re_case*>(s)->icase;
         s = s->next.p;
         continue;
      case syntax_element_start_line:
      case syntax_element_end_line:
      case syntax_element_word_boundary:
      case syntax_element_within_word:
      case syntax_element_word_start:
      case syntax_element_word_end:
      case syntax_element_buffer_start:
      case syntax_element_buffer_end:
      case syntax_element_soft_buffer_end:
      case syntax_element_restart_continue:
         s = s->next.p;
         continue;
      case syntax_element_literal: {
         const re_literal* lit = static_cast<const re_literal*>(s);
         const charT* what = reinterpret_cast<const charT*>(lit + 1);
         for (std::uint32_t k = 0; k < lit->length; ++k) {
            if (run.length == literal_prefilter::max_length)
               continue; // a longer run holds this one
            if (literal_bytes(what[k], l_icase, run.lo[run.length], run.hi[run.length]))
               ++run.length;
            else
               end_run();
         }
         s = s->next.p;
         continue;
      }
      case syntax_element_wild:
      case syntax_element_set:
      case syntax_element_long_set:
      case syntax_element_backref:
      case syntax_element_combining:
         end_run();
         s = s->next.p;
         continue;
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep:
         end_run();
         s = static_cast<const re_repeat*>(s)->alt.p;
         continue;
      default:
         break;
      }
      break;
   }
   end_run();
   if (f.length)
      plan_prefix_scan(f);
}

// The alternative literals every match starts with, where they share no
// prefix (plan_prefix found none): the leading alternation's branches,
// each giving its leading literal run.  Kept only when every literal has
// two bytes or more (a one-byte fingerprint finds no fewer candidates than
// the first-byte scans, which need no verification) and the matches do
// not all start with one byte other than a space or a lower-case letter,
// and then scanned for in place of the byte scans: each of their hits
// costs an attempt or a DFA restart, where the set's candidates are
// verified inside the scan and a two- or three-byte fingerprint lets far
// fewer through.  Expressions that recurse are left alone, as for the
// prefix.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_literal_set()
{
   literal_set& set = m_pdata->m_literal_set;
   set = literal_set();
   if (m_pdata->m_prefilter.length || m_pdata->m_has_recursions)
      return;
   unsigned steps = 0;
   if (!collect_set_literals(m_pdata->m_first_state, (m_pdata->m_flags & regbase::icase) != 0, set, 0, steps)) {
      set = literal_set();
      return;
   }
   plan_literal_set_scan(set);
   // One first byte that few text bytes equal is found by memchr, faster
   // than any fingerprint while its hits are few.
   const literal_prefilter& f = m_pdata->m_prefilter;
   const bool rare_byte = f.set_size == 1 && f.first[0] != ' ' && !(f.first[0] >= 'a' && f.first[0] <= 'z');
   if (set.width < 2 || rare_byte) {
      set = literal_set();
      return;
   }
   m_pdata->m_prefilter.literals = &set;
}

// Adds to `set` the literal run every path from `s` starts with, passing
// over what walk_prefix_literals passes over and following the jump that
// ends a branch; at an alternative met before any byte both ways are
// followed.  False when some path starts with anything else (or with
// nothing), or the set overflows.  Narrow programs only.
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::collect_set_literals(const re_syntax_base* s, bool l_icase,
                                                              literal_set& set, unsigned depth,
                                                              unsigned& steps) const
{
   unsigned char lo[literal_set::max_length], hi[literal_set::max_length];
   unsigned n = 0;
   const auto bytes_of = [&](charT c) {
      const byte_sources& b = sources_for(l_icase);
      const unsigned t = static_cast<unsigned char>(c);
      if (b.count[t] == 0 || b.count[t] > 2)
         return false;
      lo[n] = b.bytes[t][0];
      hi[n] = b.bytes[t][b.count[t] - 1];
      return true;
   };
   // The steps bound a walk over many branches; stopping early leaves a
   // shorter literal, still one the path starts with.
   while (s && ++steps < 4096) {
      if (const re_syntax_base* past = past_zero_width(s, l_icase)) {
         s = past;
         continue;
      }
      switch (s->type) {
      case syntax_element_jump:
         s = static_cast<const re_jump*>(s)->alt.p;
         continue;
      case syntax_element_literal: {
         const re_literal* lit = static_cast<const re_literal*>(s);
         const charT* what = reinterpret_cast<const charT*>(lit + 1);
         for (std::uint32_t k = 0; k < lit->length; ++k) {
            if (!bytes_of(what[k]))
               return n && add_set_literal(set, lo, hi, n);
            if (++n == literal_set::max_length)
               return add_set_literal(set, lo, hi, n);
         }
         s = s->next.p;
         continue;
      }
      case syntax_element_alt:
         if (n || depth >= 16)
            break;
         if (!collect_set_literals(static_cast<const re_alt*>(s)->next.p, l_icase, set, depth + 1, steps))
            return false;
         s = static_cast<const re_alt*>(s)->alt.p;
         continue;
      default:
         break;
      }
      break;
   }
   return n && add_set_literal(set, lo, hi, n);
}

// Whether the program is literal runs (with case switches and the plain
// groups around them) adding up to the prefix's `n` characters, then the
// match: no capture besides the whole match, so a search needs nothing
// but the prefix scan.
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::prefix_is_whole(unsigned n) const
{
   if (m_pdata->m_mark_count != 1)
      return false;
   std::uint32_t seen = 0;
   for (const re_syntax_base* s = m_pdata->m_first_state; s; s = s->next.p) {
      switch (s->type) {
      case syntax_element_literal:
         seen += static_cast<const re_literal*>(s)->length;
         break;
      case syntax_element_toggle_case:
         break;
      case syntax_element_startmark:
      case syntax_element_endmark:
         // Non-capturing groups (the parser wraps case switches in them).
         if (static_cast<const re_brace*>(s)->index != 0)
            return false;
         break;
      case syntax_element_match:
         return seen == n;
      default:
         return false;
      }
   }
   return false;
}

// ------------------------------------------------------------ UTF-8 bytes

// What a search of UTF-8 text learns from the bytes (v4/u8_prefilter.hpp).
// Only char32_t programs under the Unicode traits: their case variants are
// known (unicode::simple_fold_sources) and nothing depends on a locale.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_u8_prefilter()
{
   u8_prefilter& u = m_pdata->m_u8_prefilter;
   u = u8_prefilter();
   if constexpr (std::is_same<charT, char32_t>::value && has_simple_case_folding<traits>::value) {
      if (m_pdata->m_status || m_pdata->m_has_recursions)
         return;
      unsigned budget = 512;
      if (!u8_first_units(m_pdata->m_first_state, (m_pdata->m_flags & regbase::icase) != 0, budget, u)) {
         for (unsigned b = 0; b < 256; ++b)
            u.starts[b] = true;
         u.continuation = true;
         u.invalid = true;
      }
      // ASCII bytes are the units themselves: the search's own map has
      // the last word on them (a leading repeat's body, as the search
      // loop takes it).
      const unsigned char* map = m_pdata->m_startmap;
      unsigned char mask = static_cast<unsigned char>(mask_any);
      if (const re_repeat* rep = leading_required_repeat(m_pdata->m_first_state)) {
         map = rep->_map;
         mask = static_cast<unsigned char>(mask_take);
      }
      for (unsigned b = 0; b < 0x80; ++b)
         if (!(map[b] & mask))
            u.starts[b] = false;
      if (!u.continuation)
         for (unsigned b = 0x80; b < 0xC0; ++b)
            u.starts[b] = false;
      plan_u8_prefix(u);
      unsigned char byte_map[256];
      unsigned admitted = 0;
      for (unsigned b = 0; b < 256; ++b) {
         byte_map[b] = u.starts[b] ? 1 : 0;
         admitted += byte_map[b];
      }
      plan_first_bytes(u, byte_map, 1);
      u.known = u.length || admitted < 256;
      // 0x80..0xC1 and 0xC4 on begin no unit below U+0100 but invalid ones.
      u.latin1_starts = !u.invalid;
      for (unsigned b = 0x80; b < 0x100 && u.latin1_starts; ++b)
         if (u.starts[b] && b != 0xC2 && b != 0xC3)
            u.latin1_starts = false;
   }
}

// The code points that translate to c in the case mode: c alone, or its
// simple-folding orbit (c is stored folded under icase).
template <class charT, class traits>
unsigned basic_regex_creator<charT, traits>::u8_variants(charT c, bool l_icase, charT* out)
{
   if (!l_icase) {
      out[0] = c;
      return 1;
   }
   char32_t v[8];
   const unsigned n = unicode::simple_fold_sources(static_cast<char32_t>(c), v, 8);
   for (unsigned i = 0; i < n && i < 8; ++i)
      out[i] = static_cast<charT>(v[i]);
   return n < 8 ? n : 8;
}

// The first bytes of the units that translate to c.  An invalid unit is
// its byte; a continuation byte then needs the boundary check.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::u8_char_starts(charT c, bool l_icase, u8_prefilter& u) const
{
   charT v[8];
   const unsigned n = u8_variants(c, l_icase, v);
   for (unsigned i = 0; i < n; ++i) {
      const std::uint32_t x = static_cast<std::uint32_t>(v[i]);
      if (x >= 0xDC80u && x <= 0xDCFFu) {
         u.starts[x - 0xDC00u] = true;
         u.invalid = true;
         if (x < 0xDCC0u)
            u.continuation = true;
      } else if (utf8_encodable(static_cast<char32_t>(x))) {
         unsigned char bytes[4];
         utf8_encode(static_cast<char32_t>(x), bytes);
         u.starts[bytes[0]] = true;
      }
   }
}

// A set's members among the one- and two-byte characters are tested one
// by one; every lead of a longer sequence is admitted, and so is every
// byte when an invalid unit is a member.  False for a set that may match
// more than one character.
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::u8_long_set_starts(const re_set_long<m_type>* set, bool l_icase,
                                                            u8_prefilter& u) const
{
   if (!set->singleton)
      return false;
   const auto member = [&](std::uint32_t x) {
      const charT c = static_cast<charT>(x);
      return &c != re_is_set_member(&c, &c + 1, set, *m_pdata, l_icase);
   };
   for (std::uint32_t x = 0; x < 0x80; ++x)
      if (member(x))
         u.starts[x] = true;
   for (std::uint32_t lead = 0xC2; lead < 0xE0; ++lead) {
      const std::uint32_t first = (lead & 0x1Fu) << 6;
      for (std::uint32_t x = first; x < first + 0x40 && !u.starts[lead]; ++x)
         if (member(x))
            u.starts[lead] = true;
   }
   for (unsigned b = 0xE0; b < 0xF5; ++b)
      u.starts[b] = true;
   for (std::uint32_t x = 0xDC80; x < 0xDD00; ++x) {
      if (member(x)) {
         for (unsigned b = 0x80; b < 0x100; ++b)
            u.starts[b] = true;
         u.continuation = true;
         u.invalid = true;
         break;
      }
   }
   return true;
}

// Adds the first bytes of every unit a match can begin with from s on, in
// the case mode l_icase: the walk passes over what takes no character and
// takes both ways at alternatives and optional repeats.  False when any
// unit may begin one (a dot, a back-reference, the end of the program, or
// `budget` nodes visited), which is always a safe answer.
template <class charT, class traits>
bool basic_regex_creator<charT, traits>::u8_first_units(const re_syntax_base* s, bool l_icase, unsigned& budget,
                                                        u8_prefilter& u) const
{
   while (s) {
      if (budget == 0)
         return false;
      --budget;
      switch (s->type) {
      case syntax_element_startmark: {
         const int idx = static_cast<const re_brace*>(s)->index;
         if (idx == group_assert_positive || idx == group_assert_negative) {
            s = node_after_assertion(s);
            continue;
         }
         // An independent group opens with a jump past its body.
         if (idx == group_independent) {
            s = s->next.p->next.p;
            continue;
         }
         if (idx == group_conditional)
            return false;
         s = s->next.p;
         continue;
      }
      case syntax_element_endmark:
         // The end of an independent group or a condition: where the walk
         // goes on from there is not followed.
         if (static_cast<const re_brace*>(s)->index < 0)
            return false;
         s = s->next.p;
         continue;
      case syntax_element_start_line:
      case syntax_element_end_line:
      case syntax_element_word_boundary:
      case syntax_element_within_word:
      case syntax_element_word_start:
      case syntax_element_word_end:
      case syntax_element_buffer_start:
      case syntax_element_buffer_end:
      case syntax_element_soft_buffer_end:
      case syntax_element_restart_continue:
         s = s->next.p;
         continue;
      case syntax_element_toggle_case:
         l_icase = static_cast<const re_case*>(s)->icase;
         s = s->next.p;
         continue;
      case syntax_element_jump:
         s = static_cast<const re_jump*>(s)->alt.p;
         continue;
      case syntax_element_alt:
         if (!u8_first_units(s->next.p, l_icase, budget, u))
            return false;
         s = static_cast<const re_alt*>(s)->alt.p;
         continue;
      case syntax_element_rep:
      case syntax_element_dot_rep:
      case syntax_element_char_rep:
      case syntax_element_short_set_rep:
      case syntax_element_long_set_rep: {
         const re_repeat* rep = static_cast<const re_repeat*>(s);
         if (rep->min == 0 && !u8_first_units(rep->alt.p, l_icase, budget, u))
            return false;
         s = rep->next.p;
         continue;
      }
      case syntax_element_literal:
         u8_char_starts(*reinterpret_cast<const charT*>(static_cast<const re_literal*>(s) + 1), l_icase, u);
         return true;
      case syntax_element_long_set:
         return u8_long_set_starts(static_cast<const re_set_long<m_type>*>(s), l_icase, u);
      default:
         return false;
      }
   }
   return false;
}

// The UTF-8 bytes every attempt must meet first, over the same nodes as
// plan_prefix.  A character adds its variants' bytes when they all have
// the same length and differ in at most two bytes per position; any other
// (k, K and U+212A; s, S and U+017F; a surrogate) ends the prefix.
template <class charT, class traits>
void basic_regex_creator<charT, traits>::plan_u8_prefix(literal_prefilter& f) const
{
   unsigned n = 0;
   walk_prefix_literals([&](charT c, bool l_icase) {
      charT v[8];
      const unsigned count = u8_variants(c, l_icase, v);
      unsigned char bytes[8][4];
      unsigned len = 0;
      bool fits = count > 0;
      for (unsigned i = 0; i < count && fits; ++i) {
         fits = utf8_encodable(static_cast<char32_t>(v[i]));
         if (fits) {
            const unsigned l = utf8_encode(static_cast<char32_t>(v[i]), bytes[i]);
            fits = (i == 0 || l == len) && n + l <= literal_prefilter::max_length;
            len = l;
         }
      }
      unsigned char lo[4] = {0, 0, 0, 0}, hi[4] = {0, 0, 0, 0};
      for (unsigned j = 0; j < len && fits; ++j) {
         lo[j] = hi[j] = bytes[0][j];
         for (unsigned i = 1; i < count && fits; ++i) {
            const unsigned char b = bytes[i][j];
            if (b == lo[j] || b == hi[j])
               continue;
            fits = lo[j] == hi[j];
            hi[j] = b;
         }
      }
      if (!fits)
         return false;
      for (unsigned j = 0; j < len; ++j) {
         f.lo[n] = lo[j];
         f.hi[n] = hi[j];
         ++n;
      }
      return n < literal_prefilter::max_length;
   });
   f.length = static_cast<std::uint8_t>(n);
   if (n)
      plan_prefix_scan(f);
}

template <class charT, class traits>
void basic_regex_creator<charT, traits>::set_bad_repeat(const re_syntax_base* pt)
{
   if (is_repeat(pt)) {
      const int id = static_cast<const re_repeat*>(pt)->state_id;
      if (id >= 0 && id < 64)
         m_bad_repeats |= static_cast<std::uint64_t>(1) << id;
   }
}

template <class charT, class traits>
bool basic_regex_creator<charT, traits>::is_bad_repeat(const re_syntax_base* pt) const
{
   if (!is_repeat(pt))
      return false;
   const int id = static_cast<const re_repeat*>(pt)->state_id;
   if (id < 0 || id >= 64)
      return true;
   return (m_bad_repeats & (static_cast<std::uint64_t>(1) << id)) != 0;
}

} // namespace re_detail
} // namespace morvik

#endif
