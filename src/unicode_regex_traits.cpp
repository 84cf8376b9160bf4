// unicode_regex_traits: classes, property names and case over the
// generated Unicode tables.
#include <morvik/regex/v4/unicode_regex_traits.hpp>

#include "unicode_data_tables.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace morvik {

namespace {

typedef unicode_regex_traits traits_type;
typedef traits_type::char_class_type mask_type;

// The result is a union: a character belongs to the class when it has any one of the listed bits.
mask_type bits(std::initializer_list<unsigned> list)
{
   mask_type m;
   for (unsigned b : list)
      m.set(b);
   return m;
}

// Word 0 of a mask is indexed by general category, so a set of categories can be stored there as
// it is.
mask_type category_bits(std::uint32_t categories)
{
   mask_type m;
   m.w[0] = categories;
   return m;
}

constexpr std::uint32_t gc_bit(unicode::general_category g)
{
   return 1u << g;
}

const std::uint32_t punctuation = gc_bit(unicode::gc_Pc) | gc_bit(unicode::gc_Pd) | gc_bit(unicode::gc_Ps) |
                                  gc_bit(unicode::gc_Pe) | gc_bit(unicode::gc_Pi) | gc_bit(unicode::gc_Pf) |
                                  gc_bit(unicode::gc_Po);
const std::uint32_t marks = gc_bit(unicode::gc_Mn) | gc_bit(unicode::gc_Mc) | gc_bit(unicode::gc_Me);

// Mask of each default class name, by class id + 1 (entry 0: not found).
mask_type class_mask(int id)
{
   using namespace unicode;
   // The id is used directly as the case label. A negative id, from a name that was not found,
   // reaches the default and gives an empty mask, which lookup_property treats as failure.
   switch (id) {
   case 0: // alnum
      return bits({traits_type::bit_alphabetic, gc_Nd});
   case 1: // alpha
      return bits({traits_type::bit_alphabetic});
   case 2: // blank
   case 7: // h
      return bits({traits_type::bit_blank});
   case 3: // cntrl
      return bits({gc_Cc});
   case 4: // d
   case 5: // digit
      return bits({gc_Nd});
   case 6: // graph
      return bits({traits_type::bit_graph});
   case 8: // l
   case 9: // lower
      return bits({traits_type::bit_lowercase});
   case 10: // print
      return bits({traits_type::bit_graph, gc_Zs});
   case 11: // punct
      return category_bits(punctuation) | bits({traits_type::bit_ascii_symbol});
   case 12: // s
   case 13: // space
      return bits({traits_type::bit_white_space});
   case 14: // u
   case 16: // upper
      return bits({traits_type::bit_uppercase});
   case 15: // unicode
      return bits({traits_type::bit_unicode});
   case 17: // v
      return bits({traits_type::bit_vertical});
   case 18: // w
   case 19: // word
      // Word characters are alphabetic characters, marks, decimal digits of any script, connector
      // punctuation such as the underscore, and the two join controls.
      return category_bits(marks | gc_bit(gc_Nd) | gc_bit(gc_Pc)) |
             bits({traits_type::bit_alphabetic, traits_type::bit_join_control});
   case 20: // xdigit
      return bits({gc_Nd, traits_type::bit_hex_digit});
   default:
      return mask_type();
   }
}

// An ASCII copy of a name, lower-cased; false when some character is not
// ASCII (no name is).
bool ascii_name(const char32_t* p1, const char32_t* p2, std::string& out, bool loose)
{
   out.clear();
   for (; p1 != p2; ++p1) {
      const std::uint32_t u = static_cast<std::uint32_t>(*p1);
      if (u >= 0x80u)
         return false;
      char c = static_cast<char>(u);
      // Loose matching drops separators, so "Lowercase_Letter" and "lowercase letter" both become
      // "lowercaseletter", the spelling used by the property table.
      if (loose && (c == ' ' || c == '_' || c == '-'))
         continue;
      if (c >= 'A' && c <= 'Z')
         c = static_cast<char>(c - 'A' + 'a');
      out.push_back(c);
   }
   return true;
}

// The default class id of an ASCII name, exact first, then lower-cased.
int default_class_id(const char32_t* p1, const char32_t* p2)
{
   int id = re_detail::get_default_class_id(p1, p2);
   if (id < 0) {
      std::string lower;
      // A name with a non-ASCII character skips the second attempt and keeps its negative id.
      if (ascii_name(p1, p2, lower, false))
         id = re_detail::get_default_class_id(lower.data(), lower.data() + lower.size());
   }
   return id;
}

const unicode::tables::property_name* find_property(const std::string& name)
{
   using unicode::tables::property_name;
   const property_name* first = unicode::tables::property_names;
   const property_name* last = first + unicode::tables::property_name_count;
   // The search needs the table sorted in strcmp order. It yields the first name not less than the
   // wanted one, hence the equality test afterwards.
   const property_name* p = std::lower_bound(first, last, name, [](const property_name& e, const std::string& n) {
      return std::strcmp(e.name, n.c_str()) < 0;
   });
   return (p != last && name == p->name) ? p : nullptr;
}

} // namespace

traits_type::string_type unicode_regex_traits::transform_primary(const char_type* p1, const char_type* p2)
{
   // Folds character by character, so the key has the length of the input and strings that differ
   // only in simple case get equal keys.
   string_type s(p1, p2);
   for (char32_t& c : s)
      c = unicode::simple_fold(c);
   return s;
}

traits_type::char_class_type unicode_regex_traits::lookup_classname(const char_type* p1, const char_type* p2)
{
   return class_mask(default_class_id(p1, p2));
}

// Resolves a property name in stages: an optional ^, an optional kind prefix, the generated table,
// then binary properties and class names. An empty mask means that the name is unknown. negate is
// toggled, not assigned, so a caller passing true for an already negated property gets false back
// after a leading ^.
traits_type::char_class_type unicode_regex_traits::lookup_property(const char_type* p1, const char_type* p2,
                                                                   bool& negate)
{
   bool flip = false;
   if (p1 != p2 && *p1 == U'^') {
      flip = true;
      ++p1;
   }
   std::string name;
   if (!ascii_name(p1, p2, name, true))
      return mask_type();

   // gc= and sc= (and their long forms) restrict the kind of value.
   enum { any_kind, category_kind, script_kind } want = any_kind;
   // Spaces are already gone and letters lowered here: "Script = Greek" arrives as "script=greek",
   // splits at 6 into the key "script" and leaves "greek" as the name. An unknown key fails the
   // whole lookup.
   const std::size_t eq = name.find_first_of("=:");
   if (eq != std::string::npos) {
      const std::string key = name.substr(0, eq);
      if (key == "gc" || key == "generalcategory")
         want = category_kind;
      else if (key == "sc" || key == "script")
         want = script_kind;
      else
         return mask_type();
      name.erase(0, eq + 1);
   }

   mask_type m;
   if (const unicode::tables::property_name* p = find_property(name)) {
      const bool is_script = p->kind == 2;
      // A prefix of the wrong kind is an error, not a hint: a script name after gc= gives an empty
      // mask even though the name exists.
      if ((want == category_kind && is_script) || (want == script_kind && !is_script))
         return mask_type();
      // Kind 0 holds a category index and sets one bit, kind 1 holds a ready set of categories for
      // word 0, and a script index is offset by bit_script.
      if (p->kind == 0)
         m.set(p->value);
      else if (p->kind == 1)
         m = category_bits(p->value);
      else
         m.set(bit_script + p->value);
   } else if (want == any_kind) {
      // Binary properties and PCRE2's special names, then the POSIX names.
      static const struct {
         const char* name;
         unsigned    bit;
      } binary[] = {
         {"alpha", bit_alphabetic},       {"alphabetic", bit_alphabetic}, {"any", bit_any},
         {"ascii", bit_ascii},            {"hex", bit_hex_digit},         {"hexdigit", bit_hex_digit},
         {"joinc", bit_join_control},     {"joincontrol", bit_join_control}, {"lower", bit_lowercase},
         {"lowercase", bit_lowercase},    {"space", bit_white_space},     {"upper", bit_uppercase},
         {"uppercase", bit_uppercase},    {"whitespace", bit_white_space}, {"wspace", bit_white_space},
         {"xps", bit_white_space},        {"xsp", bit_white_space},
      };
      for (const auto& b : binary)
         if (name == b.name)
            m.set(b.bit);
      // Still empty means that no binary property had this name. The name was lowered by
      // ascii_name, so the class lookup can be called directly, without the retry in
      // default_class_id.
      if (!m) {
         const std::uint32_t letters = gc_bit(unicode::gc_Lu) | gc_bit(unicode::gc_Ll) | gc_bit(unicode::gc_Lt) |
                                       gc_bit(unicode::gc_Lm) | gc_bit(unicode::gc_Lo);
         const std::uint32_t numbers = gc_bit(unicode::gc_Nd) | gc_bit(unicode::gc_Nl) | gc_bit(unicode::gc_No);
         if (name == "xan")
            m = category_bits(letters | numbers);
         else if (name == "xwd")
            m = category_bits(letters | numbers | gc_bit(unicode::gc_Pc));
         else
            m = class_mask(re_detail::get_default_class_id(name.data(), name.data() + name.size()));
      }
   }
   // A failed lookup leaves the caller's negate untouched.
   if (m && flip)
      negate = !negate;
   return m;
}

traits_type::string_type unicode_regex_traits::lookup_collatename(const char_type* p1, const char_type* p2)
{
   // The default names are ASCII (and case-sensitive).
   if (std::all_of(p1, p2, [](char32_t c) { return static_cast<std::uint32_t>(c) < 0x80u; })) {
      std::string name;
      for (const char32_t* p = p1; p != p2; ++p)
         name.push_back(static_cast<char>(*p));
      const std::string found = re_detail::lookup_default_collate_name(name);
      // The test is on length, not content: "NUL" yields a one-character string holding code 0,
      // which counts as found.
      if (!found.empty()) {
         string_type result;
         for (char c : found)
            result.push_back(static_cast<char32_t>(static_cast<unsigned char>(c)));
         return result;
      }
   }
   // Any single character, ASCII or not, names itself when the default names do not have it.
   // Longer unknown names and the empty name give an empty string.
   if (p2 - p1 == 1)
      return string_type(1, *p1);
   return string_type();
}

namespace {

// What the masks test of one character: its category, script, and the bits
// 32..63 it has.
struct char_info {
   unsigned      gc;
   unsigned      script;
   // Bit i stands for mask bit 32 + i, so isctype can compare it with word 1 of a mask in a single
   // AND.
   std::uint32_t have;
};

char_info info_of(char32_t c)
{
   const std::uint32_t u = static_cast<std::uint32_t>(c);
   char_info r;
   r.gc = unicode::category(c);
   r.script = unicode::script(c);
   const std::uint32_t p = unicode::properties(c);
   std::uint32_t have = p; // the table's properties are bits 32..36
   if (u == 0x200Cu || u == 0x200Du)
      have |= 1u << (traits_type::bit_join_control - 32);
   // Graphic means neither white space nor a control, surrogate or unassigned code; format and
   // private-use characters therefore count as graphic.
   if (!(p & unicode::prop_white_space) && r.gc != unicode::gc_Cc && r.gc != unicode::gc_Cs &&
       r.gc != unicode::gc_Cn)
      have |= 1u << (traits_type::bit_graph - 32);
   if (u == 0x09u || r.gc == unicode::gc_Zs)
      have |= 1u << (traits_type::bit_blank - 32);
   // Line feed to carriage return, next line, and the line and paragraph separators.
   if ((u >= 0x0Au && u <= 0x0Du) || u == 0x85u || u == 0x2028u || u == 0x2029u)
      have |= 1u << (traits_type::bit_vertical - 32);
   if (u > 0xFFu)
      have |= 1u << (traits_type::bit_unicode - 32);
   if (u < 0x80u)
      have |= 1u << (traits_type::bit_ascii - 32);
   have |= 1u << (traits_type::bit_any - 32);
   // Zero is excluded first because strchr would find the string's terminator and report a match.
   // These nine characters have symbol categories, so the punct class can reach them only through
   // this bit.
   if (u != 0 && u < 0x80u && std::strchr("$+<=>^`|~", static_cast<int>(u)))
      have |= 1u << (traits_type::bit_ascii_symbol - 32);
   r.have = have;
   return r;
}

// ASCII, the bulk of most text, from a table.
const char_info* ascii_info()
{
   // A function-local static is built once, on first use, even when several threads arrive
   // together.
   static const struct table {
      char_info e[128];
      table()
      {
         for (unsigned i = 0; i < 128; ++i)
            e[i] = info_of(static_cast<char32_t>(i));
      }
   } t;
   return t.e;
}

} // namespace

bool unicode_regex_traits::isctype(char_type c, const char_class_type& mask)
{
   static const char_info* const ascii = ascii_info();
   const std::uint32_t u = static_cast<std::uint32_t>(c);
   const char_info r = u < 0x80u ? ascii[u] : info_of(c);
   // The first test covers the categories in word 0, the second the properties in word 1.
   if (mask.test(r.gc) || (mask.w[1] & r.have) != 0)
      return true;
   // The remaining words hold scripts. A character has one script value, so the first non-zero
   // word settles the answer with a single test; a mask without scripts never gets that far.
   for (unsigned i = 2; i < 8; ++i)
      if (mask.w[i])
         return mask.test(bit_script + r.script);
   return false;
}

traits_type::char_class_type unicode_regex_traits::icase_classes(const char_class_type& mask)
{
   // The Uppercase and Lowercase properties (upper, lower) are widened to
   // every letter by the builder already.
   const mask_type cased = bits({unicode::gc_Lu, unicode::gc_Ll, unicode::gc_Lt});
   // One cased category brings in all three: a mask of Lu alone also accepts Ll and Lt, while a
   // mask without any of them is returned unchanged.
   return (mask & cased) ? (mask | cased) : mask;
}

// Only ASCII digits and letters have a value, even though the digit class accepts decimal digits
// of other scripts.
int unicode_regex_traits::value(char_type c, int radix)
{
   const std::uint32_t u = static_cast<std::uint32_t>(c);
   int v;
   if (u >= '0' && u <= '9')
      v = static_cast<int>(u - '0');
   else if (u >= 'a' && u <= 'z')
      v = static_cast<int>(u - 'a') + 10;
   else if (u >= 'A' && u <= 'Z')
      v = static_cast<int>(u - 'A') + 10;
   else
      return -1;
   // Letters count on from 10, so 'f' is 5 + 10 = 15: valid for radix 16, but -1 for radix 10.
   return v < radix ? v : -1;
}

} // namespace morvik
