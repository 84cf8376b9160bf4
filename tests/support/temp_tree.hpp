// A scratch folder for tests that need real files: made fresh under the
// system's temporary folder, optionally entered (so that wildcards and
// paths in the test can be relative, as "./a.c"), and removed with
// everything in it at the end; the previous working folder is restored.
#ifndef MORVIK_TEST_SUPPORT_TEMP_TREE_HPP
#define MORVIK_TEST_SUPPORT_TEMP_TREE_HPP

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace morvik_test {

class temp_tree {
public:
   explicit temp_tree(bool enter = true)
   {
      namespace fs = std::filesystem;
      std::random_device rd;
      std::mt19937 gen(rd());
      for (int attempt = 0; attempt < 100 && m_root.empty(); ++attempt) {
         const fs::path candidate = fs::temp_directory_path() / ("morvik-" + std::to_string(gen() % 100000000u));
         std::error_code ec;
         if (fs::create_directory(candidate, ec))
            m_root = candidate;
      }
      if (m_root.empty())
         throw std::runtime_error("cannot make a scratch folder");
      if (enter) {
         m_previous = fs::current_path();
         fs::current_path(m_root);
      }
   }
   ~temp_tree()
   {
      namespace fs = std::filesystem;
      std::error_code ec;
      if (!m_previous.empty())
         fs::current_path(m_previous, ec);
      // Restore permissions a test took away, so that removal succeeds.
      for (auto i = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ec);
           !ec && i != fs::recursive_directory_iterator(); i.increment(ec)) {
         std::error_code ignored;
         if (!i->is_symlink(ignored))
            fs::permissions(i->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
      fs::remove_all(m_root, ec);
   }
   temp_tree(const temp_tree&) = delete;
   temp_tree& operator=(const temp_tree&) = delete;

   const std::filesystem::path& root() const { return m_root; }

   // Writes `content` to `name` (relative to the working folder).
   static void write(const std::string& name, const std::string& content)
   {
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
      if (!out)
         throw std::runtime_error("cannot write " + name);
   }

   static void mkdir(const std::string& name) { std::filesystem::create_directories(name); }

private:
   std::filesystem::path m_root;     // the scratch folder
   std::filesystem::path m_previous; // working folder to return to; empty when not entered
};

// Bytes that differ from page to page and inside a page, so that a byte
// read from the wrong place shows.
inline char pattern_byte(std::size_t i)
{
   return static_cast<char>((i * 7u + i / 4096u * 13u + 1u) & 0xFFu);
}

inline std::string pattern_bytes(std::size_t n)
{
   std::string s(n, '\0');
   for (std::size_t i = 0; i < n; ++i)
      s[i] = pattern_byte(i);
   return s;
}

} // namespace morvik_test

#endif
