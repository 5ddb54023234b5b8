// Pictures of the simulated palmtop's screen: a palette PNG of two entries, the palmtop's two
// colours, so that the picture can be read back pixel for pixel.
#include <png.h>

#include <cstdio>
#include <vector>

#include "sim/platform_sim.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 200;
constexpr int MAX_SCALE = 16;
// Colour 0 is the LCD's light background, colour 1 its dark pixels.
constexpr png_color PALETTE[2] = {{0xC8, 0xD0, 0xB8}, {0x20, 0x24, 0x28}};

// Everything libpng touches between setjmp and longjmp is plain data made before it.
bool writeRows(std::FILE* file, const std::vector<png_bytep>& rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, PALETTE, 2);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool simWritePng(const std::string& path, int scale) {
  if (scale < 1 || scale > MAX_SCALE) return false;
  const int width = WIDTH * scale;
  const int height = HEIGHT * scale;
  std::vector<uint8_t> packed = simPackedPicture(scale, 0);
  const size_t rowBytes = simPictureRowBytes(scale, 0);
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = packed.data() + static_cast<size_t>(y) * rowBytes;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = writeRows(file, rows, width, height);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}
