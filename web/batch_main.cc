// The web page's batch converter: one instance for the page, one exported function for each
// direction. Each converts the bytes the page hands over as "kalven /d" or "kalven /r" converts
// a file of that name: the same console lines on standard output and error (which the page
// shows as they are printed), the same exit status, and the converted bytes, which the page
// then reads with kalvenOutput and kalvenOutputSize.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/conversion.h"
#include "app/entry.h"

namespace {

std::vector<uint8_t> Output;

int convert(bool docToRtf, const uint8_t* bytes, size_t size, const char* input,
            const char* output) {
  BatchMode = 1;
  const int status = convertBytes(docToRtf, {bytes, size}, input, output, Output);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

}  // namespace

extern "C" {

// The names are those of the input and the output as the messages name them.
EMSCRIPTEN_KEEPALIVE int kalvenMemoToRtf(const uint8_t* bytes, size_t size, const char* input,
                                         const char* output) {
  return convert(true, bytes, size, input, output);
}

EMSCRIPTEN_KEEPALIVE int kalvenRtfToMemo(const uint8_t* bytes, size_t size, const char* input,
                                         const char* output) {
  return convert(false, bytes, size, input, output);
}

// The bytes of the last conversion; none when its output could not be written completely.
EMSCRIPTEN_KEEPALIVE const uint8_t* kalvenOutput() { return Output.data(); }
EMSCRIPTEN_KEEPALIVE size_t kalvenOutputSize() { return Output.size(); }

}  // extern "C"
