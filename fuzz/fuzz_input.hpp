/*
 * fuzz_input: how the harnesses read one fuzzer input, and how the seed
 * writer produces one.
 *
 * An input is a fixed header followed by the pattern, a 0x00 separator and
 * the text:
 *
 *   bytes 0-3   four header words' worth of option bits, little-endian
 *   bytes 4-7   (what they mean is each harness's business)
 *   byte  8     mode bits
 *   byte  9     a start offset into the text
 *   bytes 10-   pattern units, 0x00, text units
 *
 * (a harness that needs a third string cuts the text at its own first
 * separator: search_all reads text units, 0x00, format string units).
 *
 * Units are bytes, so dictionary tokens stay readable in both widths, with
 * three escapes for what a byte cannot say: 0xFE b is the unit b itself
 * (NUL, or one of the escape bytes); 0xFD h l is the unit h*256+l (for
 * narrow text the two bytes h and l); 0xFC h l is the negative unit
 * -(h*256+l)-1 (for narrow text the byte l).  A cut-short escape is dropped.
 * Any byte string decodes to some input, which is all a fuzzer needs; the
 * seed writer encodes with `encode_units` so that its seeds decode back to
 * the cases they came from.
 *
 * The decoded pattern and text are copied into heap arrays of exactly their
 * size, so a read one past either end is a heap overflow the address
 * sanitizer reports.
 */
#ifndef MORVIK_REGEX_FUZZ_INPUT_HPP
#define MORVIK_REGEX_FUZZ_INPUT_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvik_fuzz {

enum : std::size_t { header_size = 10 };

enum : unsigned char {
   unit_raw      = 0xFE, // next byte is the unit
   unit_wide     = 0xFD, // next two bytes are a 16-bit unit
   unit_negative = 0xFC  // next two bytes give a negative wide unit
};

struct raw_input {
   std::uint32_t              word0;   // header bytes 0-3
   std::uint32_t              word1;   // header bytes 4-7
   unsigned char              mode;    // header byte 8
   unsigned char              start;   // header byte 9
   std::vector<unsigned char> pattern; // pattern bytes, still encoded
   std::vector<unsigned char> text;    // text bytes, still encoded
};

inline std::uint32_t read_le32(const std::uint8_t* p)
{
   return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Where the separator after `from` is: the first 0x00 that is not the
// argument of an escape, or `size`.
inline std::size_t find_separator(const std::uint8_t* data, std::size_t from, std::size_t size)
{
   std::size_t i = from;
   while (i < size && data[i] != 0) {
      if (data[i] == unit_raw)
         i += 2;
      else if (data[i] == unit_wide || data[i] == unit_negative)
         i += 3;
      else
         ++i;
   }
   return i > size ? size : i;
}

// False when the input is too short to hold a header.
inline bool split_input(const std::uint8_t* data, std::size_t size, raw_input& out)
{
   if (size < header_size)
      return false;
   out.word0 = read_le32(data);
   out.word1 = read_le32(data + 4);
   out.mode = data[8];
   out.start = data[9];
   const std::size_t i = find_separator(data, header_size, size);
   out.pattern.assign(data + header_size, data + i);
   if (i < size)
      out.text.assign(data + i + 1, data + size);
   else
      out.text.clear();
   return true;
}

// Cuts encoded units at their first separator: `bytes` keeps what comes
// before it, `rest` receives what follows (empty without a separator).
inline void split_units(std::vector<unsigned char>& bytes, std::vector<unsigned char>& rest)
{
   const std::size_t i = find_separator(bytes.data(), 0, bytes.size());
   if (i < bytes.size())
      rest.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i) + 1, bytes.end());
   else
      rest.clear();
   bytes.resize(i);
}

// One decoded unit: `value` is a byte (escape unit_raw or none), a 16-bit
// unit (unit_wide) or the magnitude of a negative one (unit_negative).
template <class charT>
void push_unit(std::vector<charT>& out, unsigned value, unsigned char escape);

template <>
inline void push_unit<char>(std::vector<char>& out, unsigned value, unsigned char escape)
{
   if (escape == unit_wide)
      out.push_back(static_cast<char>(static_cast<unsigned char>(value >> 8)));
   out.push_back(static_cast<char>(static_cast<unsigned char>(value & 0xFF)));
}

template <>
inline void push_unit<wchar_t>(std::vector<wchar_t>& out, unsigned value, unsigned char escape)
{
   if (escape == unit_negative)
      out.push_back(static_cast<wchar_t>(-static_cast<long>(value) - 1));
   else
      out.push_back(static_cast<wchar_t>(value));
}

template <class charT>
std::vector<charT> decode_units(const std::vector<unsigned char>& bytes)
{
   std::vector<charT> out;
   std::size_t i = 0;
   while (i < bytes.size()) {
      const unsigned char b = bytes[i];
      if (b == unit_raw) {
         if (i + 1 >= bytes.size())
            break;
         push_unit<charT>(out, bytes[i + 1], unit_raw);
         i += 2;
      } else if (b == unit_wide || b == unit_negative) {
         if (i + 2 >= bytes.size())
            break;
         push_unit<charT>(out, (static_cast<unsigned>(bytes[i + 1]) << 8) | bytes[i + 2], b);
         i += 3;
      } else {
         push_unit<charT>(out, b, 0);
         ++i;
      }
   }
   return out;
}

// Narrow text as units: every byte that would read as an escape or as the
// separator is written through unit_raw.
inline std::string encode_units(const std::string& s)
{
   std::string out;
   for (unsigned char c : s) {
      if (c == 0 || c == unit_raw || c == unit_wide || c == unit_negative)
         out += static_cast<char>(unit_raw);
      out += static_cast<char>(c);
   }
   return out;
}

inline std::string encode_le32(std::uint32_t v)
{
   std::string out;
   for (int i = 0; i < 4; ++i)
      out += static_cast<char>(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
   return out;
}

inline std::string encode_input(std::uint32_t word0, std::uint32_t word1, unsigned char mode, unsigned char start,
                                const std::string& pattern, const std::string& text)
{
   std::string out = encode_le32(word0) + encode_le32(word1);
   out += static_cast<char>(mode);
   out += static_cast<char>(start);
   out += encode_units(pattern);
   out += '\0';
   out += encode_units(text);
   return out;
}

// A decoded sequence in a heap array of exactly its length; an empty one
// is a zero-sized allocation, so even a read at its start is reported.
template <class charT>
struct exact_buffer {
   std::unique_ptr<charT[]> m_data; // the units
   std::size_t              m_size; // how many

   explicit exact_buffer(const std::vector<charT>& v) : m_data(new charT[v.size()]), m_size(v.size())
   {
      for (std::size_t i = 0; i < v.size(); ++i)
         m_data[i] = v[i];
   }
   const charT* begin() const { return m_data.get(); }
   const charT* end() const { return m_data.get() + m_size; }
};

} // namespace morvik_fuzz

#endif
