// Build-time generator: turns console fonts (PSF version 1 or 2, gzipped or plain, glyphs at
// most 8 pixels wide) into a C++ source with one table per font, 256 glyphs of one byte per
// row, the leftmost pixel in the top bit.
//   psf_to_table OUTPUT.cc NAME=FONT.psf.gz [NAME=FONT.psf.gz ...]
// defines  extern const uint8_t NAME[256][HEIGHT]  for each font.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Font {
  std::string name;
  int height = 0;
  std::vector<uint8_t> glyphs;  // 256 x height bytes
};

bool readAll(const std::string& path, std::vector<uint8_t>* bytes) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return false;
  uint8_t chunk[4096];
  int n = 0;
  while ((n = gzread(in, chunk, sizeof chunk)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  const bool ok = n == 0;
  return gzclose(in) == Z_OK && ok;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Fills font.height and font.glyphs from a PSF file's bytes; an error text otherwise.
std::string parsePsf(const std::vector<uint8_t>& b, Font* font) {
  size_t offset = 0;
  uint32_t count = 0;
  uint32_t height = 0;
  uint32_t bytesPerGlyph = 0;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    offset = 4;
    count = (b[2] & 0x01) ? 512 : 256;
    height = b[3];
    bytesPerGlyph = height;
  } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572) {
    offset = le32(b, 8);
    count = le32(b, 16);
    bytesPerGlyph = le32(b, 20);
    height = le32(b, 24);
    if (le32(b, 28) > 8) return "glyphs wider than 8 pixels";
  } else {
    return "not a PSF font";
  }
  if (count < 256) return "fewer than 256 glyphs";
  if (height == 0 || height > 32 || bytesPerGlyph < height) return "bad glyph size";
  if (b.size() < offset + 256 * static_cast<size_t>(bytesPerGlyph)) return "file cut short";
  font->height = static_cast<int>(height);
  for (size_t g = 0; g < 256; ++g) {
    const size_t at = offset + g * bytesPerGlyph;
    font->glyphs.insert(font->glyphs.end(), b.begin() + at, b.begin() + at + height);
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: psf_to_table OUTPUT.cc NAME=FONT.psf[.gz] ...\n");
    return 2;
  }
  std::vector<Font> fonts;
  std::string sources;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "psf_to_table: expected NAME=FILE, got %s\n", arg.c_str());
      return 2;
    }
    Font font;
    font.name = arg.substr(0, eq);
    const std::string path = arg.substr(eq + 1);
    std::vector<uint8_t> bytes;
    if (!readAll(path, &bytes)) {
      std::fprintf(stderr, "psf_to_table: cannot read %s\n", path.c_str());
      return 1;
    }
    if (const std::string error = parsePsf(bytes, &font); !error.empty()) {
      std::fprintf(stderr, "psf_to_table: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    sources += "//   " + font.name + " from " + path + "\n";
    fonts.push_back(std::move(font));
  }

  const std::string output = argv[1];
  const std::string partial = output + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "psf_to_table: cannot create %s\n", partial.c_str());
    return 1;
  }
  std::fprintf(out, "// Generated at build time by psf_to_table; do not edit.\n%s",
               sources.c_str());
  std::fprintf(out, "#include <cstdint>\n");
  for (const Font& font : fonts) {
    std::fprintf(out, "\nextern const uint8_t %s[256][%d] = {\n", font.name.c_str(), font.height);
    for (int g = 0; g < 256; ++g) {
      std::fprintf(out, "    {");
      for (int r = 0; r < font.height; ++r) {
        std::fprintf(out, "%s0x%02X", r ? ", " : "", font.glyphs[g * font.height + r]);
      }
      std::fprintf(out, "},  // %02X\n", g);
    }
    std::fprintf(out, "};\n");
  }
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "psf_to_table: cannot write %s\n", output.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}
