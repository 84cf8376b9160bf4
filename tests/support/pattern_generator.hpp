// The random pattern generator of the differential tests: patterns over a
// grammar whose parts can be switched off, each with a text it may match,
// and subjects made from such a text.  Seeded, the same on every platform.
#ifndef MORVIK_TESTS_PATTERN_GENERATOR_HPP
#define MORVIK_TESTS_PATTERN_GENERATOR_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvik_test {

// A small, fixed pseudo-random sequence (xorshift64*), the same on every
// platform, unlike the standard distributions.
class random_source {
public:
   explicit random_source(std::uint64_t seed) : m_state(seed ? seed : 1) {}
   std::uint32_t next()
   {
      m_state ^= m_state >> 12;
      m_state ^= m_state << 25;
      m_state ^= m_state >> 27;
      return static_cast<std::uint32_t>((m_state * 0x2545F4914F6CDD1DULL) >> 32);
   }
   unsigned below(unsigned n) { return next() % n; }
   bool chance(unsigned percent) { return below(100) < percent; }
   template <class T, std::size_t N>
   const T& pick(const T (&a)[N])
   {
      return a[below(static_cast<unsigned>(N))];
   }

private:
   std::uint64_t m_state; // never 0
};

// What the generator may use.
struct grammar {
   bool alternation;   // |
   bool group_repeats; // a quantifier on a group
   bool lazy;          // *? +? ?? {n,m}?
   bool possessive;    // *+ ++ ?+ {n,m}+
   bool atomic;        // (?>...)
   bool look_ahead;    // (?=...) (?!...)
   bool look_behind;   // (?<=...) (?<!...) over a fixed width
   bool backrefs;      // \1 to \9
   bool groups_ex;     // (?:...)
};

const grammar full_grammar = {true, true, true, true, true, true, true, true, true};
// Leftmost-first and leftmost-longest pick the same whole match when the
// pattern has no alternation and repeats only single characters: a
// repeated group is an alternation in disguise (a(bc)? is a|abc), and the
// extras change what the first match is.
const grammar plain_grammar = {false, false, false, false, false, false, false, false, false};

// One piece of pattern text, what the exclusions need to know of it, and
// a text it may match (exact for the plain constructs; assertions and
// back-references make it a guess), from which subjects are made.
struct piece {
   std::string text;     // the pattern text
   bool        nullable; // it can match the empty string
   std::string sample;   // a text it may match
};

class pattern_generator {
public:
   pattern_generator(random_source& r, const grammar& g) : m_random(r), m_grammar(g) {}

   // A new pattern; `sample` receives a text it may match.
   std::string generate(std::string& sample)
   {
      m_closed.clear();
      m_samples.assign(1, std::string());
      const piece p = alternatives(context(), 0);
      sample = p.sample;
      return p.text;
   }

private:
   // Where in the pattern a piece is generated.
   struct context {
      bool in_repeat = false;  // inside a repeated group: no back-references
      bool no_capture = false; // inside an atomic group, a look-around or a possessive repeat
   };

   enum : unsigned { max_depth = 3, max_groups = 9 };

   piece alternatives(const context& c, unsigned depth)
   {
      piece p = sequence(c, depth);
      if (!m_grammar.alternation)
         return p;
      while (m_random.chance(25)) {
         const piece q = sequence(c, depth);
         p.text += "|" + q.text;
         p.nullable = p.nullable || q.nullable;
         if (m_random.chance(50))
            p.sample = q.sample;
      }
      return p;
   }

   piece sequence(const context& c, unsigned depth)
   {
      piece p = {"", true, ""};
      const unsigned n = 1 + m_random.below(depth == 0 ? 4 : 3);
      for (unsigned i = 0; i < n; ++i) {
         const piece q = item(c, depth);
         p.text += q.text;
         p.nullable = p.nullable && q.nullable;
         p.sample += q.sample;
      }
      return p;
   }

   // An atom with an optional quantifier.  The quantifier is chosen first,
   // so that the atom knows whether it will be repeated; it is dropped when
   // the atom cannot take it (an assertion, a back-reference) or turns out
   // to be nullable (an excluded construct).
   piece item(const context& c, unsigned depth)
   {
      unsigned low = 1, high = 1;
      const std::string quant = m_random.chance(40) ? quantifier(low, high) : std::string();
      const bool possessive = quant.size() > 1 && quant.back() == '+';
      context inner = c;
      inner.in_repeat = c.in_repeat || high > 1;
      inner.no_capture = c.no_capture || possessive;
      bool single = false;
      bool repeatable = true;
      piece a = atom(inner, depth, single, repeatable);
      if (quant.empty() || a.nullable || !repeatable || (!single && !m_grammar.group_repeats))
         return a;
      a.text += quant;
      a.nullable = low == 0;
      const unsigned times = low + m_random.below(1 + std::min(high, low + 2) - low);
      std::string sample;
      for (unsigned i = 0; i < times; ++i)
         sample += a.sample;
      a.sample = sample;
      return a;
   }

   // A quantifier and the bounds it gives (an unbounded one counts as 9).
   std::string quantifier(unsigned& low, unsigned& high)
   {
      static const struct {
         const char* text;
         unsigned    low, high;
      } bases[] = {{"*", 0, 9},     {"+", 1, 9},     {"?", 0, 1},     {"{2}", 2, 2},  {"{1,2}", 1, 2},
                   {"{0,3}", 0, 3}, {"{2,}", 2, 9},  {"{1}", 1, 1},   {"{0,1}", 0, 1}};
      const unsigned pick = m_random.below(9);
      std::string q = bases[pick].text;
      low = bases[pick].low;
      high = bases[pick].high;
      const unsigned suffix = m_random.below(6);
      if (suffix == 0 && m_grammar.lazy)
         q += "?";
      else if (suffix == 1 && m_grammar.possessive)
         q += "+";
      return q;
   }

   char letter() { return "abc"[m_random.below(3)]; }

   piece literal()
   {
      const std::string s(1, letter());
      return {s, false, s};
   }

   // A class and one of its members.
   piece char_class()
   {
      static const struct {
         const char* text;
         const char* members;
      } classes[] = {{"[ab]", "ab"}, {"[^a]", "bc-"}, {"[a-c]", "abc"}, {"[bc]", "bc"}, {"[^bc]", "a-"}, {".", "abc-"},
                   {"\\w", "abc"}, {"\\W", "-"}, {"[[:alpha:]]", "abc"}, {"\\S", "abc-"}, {"[\\w-]", "abc-"}, {"[^\\W]", "abc"}};
      const unsigned pick = m_random.below(sizeof classes / sizeof classes[0]);
      const std::string members = classes[pick].members;
      return {classes[pick].text, false, std::string(1, members[m_random.below(static_cast<unsigned>(members.size()))])};
   }

   piece atom(const context& c, unsigned depth, bool& single, bool& repeatable)
   {
      const unsigned roll = m_random.below(depth >= max_depth ? 40 : 100);
      single = roll < 40;
      if (roll < 25)
         return literal();
      if (roll < 40)
         return char_class();
      if (roll < 50) {
         repeatable = false;
         return assertion();
      }
      if (roll < 56 && m_grammar.backrefs && !c.in_repeat && !m_closed.empty()) {
         // Not repeated: a reference to an empty capture would be an
         // empty iteration.
         repeatable = false;
         const int n = m_closed[m_random.below(static_cast<unsigned>(m_closed.size()))];
         return {"\\" + std::to_string(n), true, m_samples[static_cast<std::size_t>(n)]};
      }
      if (roll < 60) {
         const piece a = literal(), b = literal();
         return {a.text + b.text, false, a.sample + b.sample};
      }
      if (roll < 75 && !c.no_capture && m_samples.size() <= max_groups)
         return capture(c, depth);
      if (roll < 82 && m_grammar.groups_ex)
         return group("(?:", c, depth);
      if (roll < 87 && m_grammar.atomic) {
         context inner = c;
         inner.no_capture = true;
         return group("(?>", inner, depth);
      }
      if (roll < 94 && m_grammar.look_ahead) {
         context inner = c;
         inner.no_capture = true;
         repeatable = false;
         piece p = group(m_random.chance(50) ? "(?=" : "(?!", inner, depth);
         p.nullable = true;
         p.sample.clear();
         return p;
      }
      if (m_grammar.look_behind) {
         repeatable = false;
         return look_behind();
      }
      single = true;
      return literal();
   }

   piece capture(const context& c, unsigned depth)
   {
      const std::size_t number = m_samples.size();
      m_samples.push_back(std::string());
      const piece body = alternatives(c, depth + 1);
      // Closed only now: the group may not refer to itself.
      m_closed.push_back(static_cast<int>(number));
      m_samples[number] = body.sample;
      return {"(" + body.text + ")", body.nullable, body.sample};
   }

   piece group(const char* open, const context& c, unsigned depth)
   {
      const piece body = alternatives(c, depth + 1);
      return {open + body.text + ")", body.nullable, body.sample};
   }

   piece assertion()
   {
      switch (m_random.below(4)) {
      case 0: return {"^", true, ""};
      case 1: return {"$", true, ""};
      case 2: return {"\\b", true, ""};
      default: {
         // Never at the end of the text: a literal follows.
         const piece p = literal();
         return {"\\B" + p.text, false, p.sample};
      }
      }
   }

   // A body of one to three single characters: its width is fixed.
   piece look_behind()
   {
      std::string body;
      const unsigned n = 1 + m_random.below(3);
      for (unsigned i = 0; i < n; ++i)
         body += m_random.chance(60) ? literal().text : char_class().text;
      return {(m_random.chance(50) ? "(?<=" : "(?<!") + body + ")", true, ""};
   }

   random_source&           m_random;  // shared with the subject generator
   const grammar&           m_grammar; // what may be used
   std::vector<int>         m_closed;  // groups closed so far, the back-reference targets
   std::vector<std::string> m_samples; // per group number (from 1), the sample of its body
};

// A subject: mostly the pattern's sample with a little around it or a
// character changed (now and then to upper case, for the patterns that
// ignore case), sometimes anything; never a line break.
inline std::string make_subject(random_source& r, const std::string& sample)
{
   static const char alphabet[] = "abc-";
   const auto random_text = [&r](unsigned n) {
      std::string s;
      for (unsigned i = 0; i < n; ++i)
         s += alphabet[r.below(4)];
      return s;
   };
   const unsigned kind = r.below(5);
   if (kind == 0)
      return random_text(r.below(9));
   std::string s = random_text(r.below(3)) + sample + random_text(r.below(3));
   if (kind == 1 && !s.empty())
      s[r.below(static_cast<unsigned>(s.size()))] = alphabet[r.below(4)];
   if (kind == 2 && !s.empty()) {
      char& c = s[r.below(static_cast<unsigned>(s.size()))];
      if (c >= 'a' && c <= 'z')
         c = static_cast<char>(c - 'a' + 'A');
   }
   return s;
}

} // namespace morvik_test

#endif
