/*
 * Decides which names the globs leave out. glob_match walks a glob and a name side by side and
 * hands each bracket expression to match_bracket, which asks in_class about [:name:] classes.
 * name_matches picks the part of a path to offer it, and both skip methods of file_filter go
 * through name_matches. The filter's lists are set once by the constructor and only read
 * afterwards; the order of the file globs affects the answer, that of the directory globs does
 * not.
 */
#include "glob.hpp"

#include <cstring>

namespace morvik_grep {

namespace {

bool in_class(const char* name, std::size_t len, unsigned char c)
{
   struct entry {
      const char* name;
      bool (*test)(unsigned char);
   };
   // The C locale's classes, spelt out so that no locale changes them.
   static const entry classes[] = {
      {"alpha", [](unsigned char u) { return (u | 32) >= 'a' && (u | 32) <= 'z'; }},
      {"digit", [](unsigned char u) { return u >= '0' && u <= '9'; }},
      {"alnum", [](unsigned char u) { return (u >= '0' && u <= '9') || ((u | 32) >= 'a' && (u | 32) <= 'z'); }},
      {"upper", [](unsigned char u) { return u >= 'A' && u <= 'Z'; }},
      {"lower", [](unsigned char u) { return u >= 'a' && u <= 'z'; }},
      {"space", [](unsigned char u) { return u == ' ' || (u >= '\t' && u <= '\r'); }},
      {"blank", [](unsigned char u) { return u == ' ' || u == '\t'; }},
      {"punct", [](unsigned char u) {
          return u > ' ' && u < 127 && !(u >= '0' && u <= '9') && !((u | 32) >= 'a' && (u | 32) <= 'z');
       }},
      {"print", [](unsigned char u) { return u >= ' ' && u < 127; }},
      {"graph", [](unsigned char u) { return u > ' ' && u < 127; }},
      {"cntrl", [](unsigned char u) { return u < ' ' || u == 127; }},
      {"xdigit", [](unsigned char u) {
          return (u >= '0' && u <= '9') || ((u | 32) >= 'a' && (u | 32) <= 'f');
       }},
   };
   // `name` points into the glob and is not terminated at `len`, so the lengths are compared
   // first; a prefix such as "alph" then finds no class.
   for (const entry& e : classes)
      if (std::strlen(e.name) == len && std::strncmp(e.name, name, len) == 0)
         return e.test(c);
   // An unknown class name holds no character; the rest of the bracket still counts.
   return false;
}

// Reads the bracket expression at `p` (just after its '['), tests c against
// it, and returns the position after its ']'; null when it is not closed.
const char* match_bracket(const char* p, unsigned char c, bool& hit)
{
   hit = false;
   const bool negated = *p == '!' || *p == '^';
   if (negated)
      ++p;
   // A ']' in first place, also after the negation, is a member: "[]a]" matches ']' or 'a'.
   bool first = true;
   for (;;) {
      if (*p == '\0')
         return nullptr;
      if (*p == ']' && !first)
         break;
      first = false;
      if (p[0] == '[' && p[1] == ':') {
         const char* close = std::strstr(p + 2, ":]");
         if (close) {
            // A hit does not end the loop, since the caller needs the position after the closing
            // ']'.
            hit = hit || in_class(p + 2, static_cast<std::size_t>(close - p - 2), c);
            p = close + 2;
            continue;
         }
      }
      unsigned char low = static_cast<unsigned char>(*p);
      if (low == '\\' && p[1] != '\0')
         low = static_cast<unsigned char>(*++p);
      ++p;
      unsigned char high = low;
      // A '-' just before the ']' is a member, not a range: "[a-]" matches 'a' or '-'. A range
      // whose ends are reversed matches nothing.
      if (p[0] == '-' && p[1] != ']' && p[1] != '\0') {
         high = static_cast<unsigned char>(p[1]);
         p += 2;
         if (high == '\\' && *p != '\0')
            high = static_cast<unsigned char>(*p++);
      }
      if (c >= low && c <= high)
         hit = true;
   }
   hit = hit != negated;
   return p + 1;
}

} // namespace

bool glob_match(const char* glob, const char* name)
{
   // One pending star is enough: on a mismatch the last star takes one
   // more character and matching resumes after it.
   const char* star_glob = nullptr;
   const char* star_name = nullptr;
   const char* g = glob;
   const char* n = name;
   for (;;) {
      if (*g == '*') {
         while (*g == '*')
            ++g;
         star_glob = g;
         star_name = n;
         continue;
      }
      bool step = false;
      const char* next = g + 1;
      if (*n != '\0') {
         if (*g == '?') {
            step = true;
         } else if (*g == '[') {
            bool hit = false;
            const char* after = match_bracket(g + 1, static_cast<unsigned char>(*n), hit);
            if (after) {
               step = hit;
               next = after;
            } else {
               // `next` is still g + 1 here, so what follows the '[' is matched as ordinary glob
               // text.
               step = *n == '[';
            }
         } else if (*g == '\\' && g[1] != '\0') {
            step = g[1] == *n;
            next = g + 2;
         } else if (*g != '\0') {
            step = *g == *n;
         }
      } else if (*g == '\0') {
         return true;
      }
      if (step) {
         g = next;
         ++n;
         continue;
      }
      // Also reached when the glob has ended before the name. With "*ab" and "aab", 'b' fails
      // against the second 'a', the star takes the first 'a', and "ab" then matches. Once the star
      // has taken the whole name, no retry is left.
      if (!star_glob || *star_name == '\0')
         return false;
      g = star_glob;
      n = ++star_name;
   }
}

namespace {

// The whole name, or for a command-line name any part after a '/' that
// does not start with another '/'.
bool name_matches(const std::string& glob, const std::string& path, bool command_line)
{
#if defined(_WIN32)
   const char separators[] = "/\\";
#else
   const char separators[] = "/";
#endif
   if (!command_line) {
      const std::string::size_type slash = path.find_last_of(separators);
      return glob_match(glob.c_str(), path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
   }
   if (glob_match(glob.c_str(), path.c_str()))
      return true;
   // For "tree/s/y.c" this tries "s/y.c", then "y.c". Reading path[i + 1] at the last character
   // gives the string's terminator.
   for (std::string::size_type i = 0; i < path.size(); ++i)
      if (std::strchr(separators, path[i]) && path[i + 1] != path[i] &&
          glob_match(glob.c_str(), path.c_str() + i + 1))
         return true;
   return false;
}

} // namespace

file_filter::file_filter(const options& opt) : m_files(opt.file_globs), m_directories(opt.exclude_dir) {}

bool file_filter::skip_file(const std::string& path, bool command_line) const
{
   if (m_files.empty())
      return false;
   // With --include=*.c then --exclude=t.c, "t.c" is skipped by the later glob, "a.c" is kept, and
   // "a.h" matches neither and is skipped because the first is an include.
   for (auto g = m_files.rbegin(); g != m_files.rend(); ++g)
      if (name_matches(g->pattern, path, command_line))
         return !g->include;
   return m_files.front().include;
}

bool file_filter::skip_directory(const std::string& path, bool command_line) const
{
   for (const std::string& g : m_directories)
      if (name_matches(g, path, command_line))
         return true;
   return false;
}

} // namespace morvik_grep
