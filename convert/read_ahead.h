// Reading ahead: a thread of its own reads the blocks of a Source in order, and works on each
// (the RTF reader finds its tokens there), while the caller acts on the block before. A few
// blocks stand in a ring; a block handed out stays as it is until the next one is asked for.
//
// Only where the system has threads (not on Windows nor in WebAssembly), and only for a Source
// that says reads cannot stall (Source::canReadAhead): the thread must not be left waiting on
// a pipe when the caller is done. Where no thread or memory can be had, start says so and the
// caller reads the Source itself.
#pragma once
#include <cstddef>
#include <cstdint>

#include "convert/convert.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define KALVEN_READ_AHEAD_THREADS 1
#else
#define KALVEN_READ_AHEAD_THREADS 0
#endif
inline constexpr bool READ_AHEAD_BUILT = KALVEN_READ_AHEAD_THREADS;

// A block of the ring: size bytes of the input (fewer than the block size only at its end, 0
// once it has ended), then zero bytes up to the pad, and what the work made of them.
struct AheadBlock {
  uint8_t* bytes;
  size_t size;
  void* work;        // workBytes of the work's own
  size_t workCount;  // set by the work
};
using BlockWork = void (*)(AheadBlock& block);

namespace read_ahead {

// Starts reading source from where it stands, in blocks of blockSize bytes followed by padBytes
// zero bytes, work done on each on the thread. False where no thread or memory could be had;
// nothing has been read then.
bool start(Source& source, size_t blockSize, size_t padBytes, size_t workBytes, BlockWork work);
// Whether a reading has started and not finished.
bool running();
// The next block in order, once read and worked on, waiting for it; the block handed out before
// goes back to the ring.
const AheadBlock& next();
// Ends the reading, waiting for the read under way, and gives the ring back. Nothing is read
// after it; the source may be used again.
void finish();

}  // namespace read_ahead
