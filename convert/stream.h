// The streams a conversion runs between.
#pragma once
#include <cstdio>
#include <memory>

#include "convert/report.h"

// A converter from one open stream to another (convertDocStream, convertRtfStream).
using StreamConverter = ConversionOutcome (*)(std::FILE* in, std::FILE* out);

// A stream that is closed when its owner goes.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
