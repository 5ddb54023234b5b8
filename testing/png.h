// Reads PNG pictures (those the simulated palmtop writes, and the committed golden ones) as grey
// pixels, so that pictures compare whatever their encoder. Needs libpng (PNG::PNG).
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> grey;  // 8 bits a pixel, row by row; empty when the file could not be read
  bool operator==(const GreyPicture&) const = default;
  bool empty() const { return grey.empty(); }
  // 1 where the pixel is dark (the palmtop's ink), 0 elsewhere.
  std::vector<uint8_t> dark() const {
    std::vector<uint8_t> ink(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) ink[i] = grey[i] < 128 ? 1 : 0;
    return ink;
  }
};

inline GreyPicture readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_GRAY;
  GreyPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                      std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.grey.data(), 0, nullptr)) return {};
  return picture;
}
