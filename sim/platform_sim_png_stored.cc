// Pictures of the simulated palmtop's screen where no libpng is at hand (the Windows build): the
// same palette PNG of two entries as sim/platform_sim_png.cc, with the same pixels, written by
// these few lines. The rows, one bit per pixel behind filter byte 0, go into a zlib stream of
// stored (uncompressed) deflate blocks. The name is UTF-8 bytes, opened by its wide form.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/platform_sim.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 200;
constexpr int MAX_SCALE = 16;
constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t BIT_DEPTH = 1;
constexpr uint8_t COLOUR_TYPE_PALETTE = 3;
// Colour 0 is the LCD's light background, colour 1 its dark pixels, as red, green, blue.
constexpr uint8_t PALETTE[6] = {0xC8, 0xD0, 0xB8, 0x20, 0x24, 0x28};
constexpr size_t STORED_BLOCK_MAX = 65535;
constexpr uint8_t ZLIB_HEADER[2] = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
constexpr uint32_t ADLER_MODULUS = 65521;

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CRC_TABLE = makeCrcTable();

uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = CRC_TABLE[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % ADLER_MODULUS;
    b = (b + a) % ADLER_MODULUS;
  }
  return (b << 16) | a;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Length, type, data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, crc32(out.data() + typeAt, out.size() - typeAt));
}

// The zlib stream of raw: stored blocks, each a final-flag byte, its length and that length's
// complement (little-endian), and the bytes; then the Adler-32 of raw.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out(ZLIB_HEADER, ZLIB_HEADER + 2);
  size_t at = 0;
  do {
    const size_t size = std::min(STORED_BLOCK_MAX, raw.size() - at);
    const bool last = at + size == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(~size));
    out.push_back(static_cast<uint8_t>(~size >> 8));
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at),
               raw.begin() + static_cast<ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  putBigEndian(out, adler32(raw));
  return out;
}

std::vector<uint8_t> pngOf(const std::vector<uint8_t>& rows, int width, int height) {
  std::vector<uint8_t> png(PNG_SIGNATURE, PNG_SIGNATURE + 8);
  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  // Bit depth, colour type, then deflate compression, adaptive filtering, no interlace.
  header.insert(header.end(), {BIT_DEPTH, COLOUR_TYPE_PALETTE, 0, 0, 0});
  putChunk(png, "IHDR", header);
  putChunk(png, "PLTE", std::vector<uint8_t>(PALETTE, PALETTE + sizeof PALETTE));
  putChunk(png, "IDAT", storedZlib(rows));
  putChunk(png, "IEND", {});
  return png;
}

// The wide form of a UTF-8 name; empty when it is none.
std::wstring wideName(const std::string& name) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), -1, nullptr, 0);
  if (size <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

}  // namespace

bool simWritePng(const std::string& path, int scale) {
  if (scale < 1 || scale > MAX_SCALE) return false;
  const int width = WIDTH * scale;
  const int height = HEIGHT * scale;
  const std::vector<uint8_t> rows = simPackedPicture(scale, 1);  // each row's filter byte first
  const std::vector<uint8_t> png = pngOf(rows, width, height);
  const std::wstring wide = wideName(path);
  if (wide.empty()) return false;
  std::FILE* file = _wfopen(wide.c_str(), L"wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    _wremove(wide.c_str());
    return false;
  }
  return true;
}
