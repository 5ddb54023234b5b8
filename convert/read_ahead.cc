#include "convert/read_ahead.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#if KALVEN_READ_AHEAD_THREADS
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#endif

namespace read_ahead {

#if KALVEN_READ_AHEAD_THREADS

namespace {

// Three threads read and work: while one works on its block the next reads the block after and
// works on it. The ring holds a block for each, one ready and the one the caller acts on.
constexpr int WORKERS = 3;
constexpr int RING_BLOCKS = WORKERS + 2;
// A thread's stack: the work takes little, and a small one leaves the address space to the
// conversion where it is limited.
constexpr size_t WORKER_STACK_SIZE = 256 * 1024;

struct Ring {
  Source* source = nullptr;
  size_t blockSize = 0;
  size_t padBytes = 0;
  BlockWork work = nullptr;
  void* memory = nullptr;
  AheadBlock blocks[RING_BLOCKS] = {};
  bool busy[RING_BLOCKS] = {};   // being read or worked on, or ready
  bool ready[RING_BLOCKS] = {};  // read and worked on
  int taken = -1;                // the block handed out, or -1
  int nextOut = 0;
  int nextIn = 0;      // the block read next
  int endAt = -1;      // the block of the end, once handed out
  bool ended = false;  // the end of the input has been read
  bool stop = false;
  bool started = false;
  int workers = 0;
  std::mutex reading;  // held from taking a block to read to the end of its read: in order
  std::mutex lock;
  std::condition_variable changed;
  pthread_t threads[WORKERS];
};
Ring TheRing;

void* readBlocks(void*) {
  Ring& ring = TheRing;
  for (;;) {
    int at;
    {
      std::lock_guard<std::mutex> inOrder(ring.reading);
      {
        std::unique_lock<std::mutex> hold(ring.lock);
        at = ring.nextIn;
        ring.changed.wait(
            hold, [&] { return ring.stop || ring.ended || (!ring.busy[at] && ring.taken != at); });
        if (ring.stop || ring.ended) return nullptr;
        ring.busy[at] = true;
        ring.nextIn = (at + 1) % RING_BLOCKS;
      }
      AheadBlock& block = ring.blocks[at];
      block.size = ring.source->read(block.bytes, ring.blockSize);
      if (block.size == 0) {
        std::lock_guard<std::mutex> hold(ring.lock);
        ring.ended = true;
      }
    }
    AheadBlock& block = ring.blocks[at];
    std::memset(block.bytes + block.size, 0, ring.padBytes);
    block.workCount = 0;
    if (block.size != 0) ring.work(block);
    {
      std::lock_guard<std::mutex> hold(ring.lock);
      ring.ready[at] = true;
    }
    ring.changed.notify_all();
  }
}

}  // namespace

bool start(Source& source, size_t blockSize, size_t padBytes, size_t workBytes, BlockWork work) {
  Ring& ring = TheRing;
  if (ring.started) return false;
  const size_t workAt = (blockSize + padBytes + 63) / 64 * 64;
  const size_t slot = (workAt + workBytes + 63) / 64 * 64;
  void* memory = std::malloc(slot * RING_BLOCKS);
  if (memory == nullptr) return false;
  ring.source = &source;
  ring.blockSize = blockSize;
  ring.padBytes = padBytes;
  ring.work = work;
  ring.memory = memory;
  for (int i = 0; i < RING_BLOCKS; ++i) {
    uint8_t* const base = static_cast<uint8_t*>(memory) + slot * static_cast<size_t>(i);
    ring.blocks[i] = AheadBlock{base, 0, base + workAt, 0};
    ring.ready[i] = false;
    ring.busy[i] = false;
  }
  ring.taken = -1;
  ring.nextOut = 0;
  ring.nextIn = 0;
  ring.endAt = -1;
  ring.ended = false;
  ring.stop = false;
  ring.workers = 0;
  // The threads take no signal: the program's handlers run where they always have. As many as
  // can be made work (none where no thread can be had: EAGAIN, or no memory for a stack).
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    (void)pthread_attr_setstacksize(&attributes, WORKER_STACK_SIZE);
    while (ring.workers < WORKERS &&
           pthread_create(&ring.threads[ring.workers], &attributes, readBlocks, nullptr) == 0) {
      ++ring.workers;
    }
    pthread_attr_destroy(&attributes);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ring.started = true;
  if (ring.workers == 0) {
    finish();
    return false;
  }
  return true;
}

bool running() { return TheRing.started; }

const AheadBlock& next() {
  Ring& ring = TheRing;
  // After the end every call meets the end again.
  if (ring.endAt >= 0) return ring.blocks[ring.endAt];
  const int at = ring.nextOut;
  {
    std::unique_lock<std::mutex> hold(ring.lock);
    if (ring.taken >= 0) ring.ready[ring.taken] = ring.busy[ring.taken] = false;
    ring.taken = -1;
    ring.changed.notify_all();
    ring.changed.wait(hold, [&] { return ring.ready[at]; });
    ring.taken = at;
  }
  if (ring.blocks[at].size == 0) {
    ring.endAt = at;
  } else {
    ring.nextOut = (at + 1) % RING_BLOCKS;
  }
  return ring.blocks[at];
}

void finish() {
  Ring& ring = TheRing;
  if (!ring.started) return;
  {
    std::lock_guard<std::mutex> hold(ring.lock);
    ring.stop = true;
  }
  ring.changed.notify_all();
  for (int i = 0; i < ring.workers; ++i) pthread_join(ring.threads[i], nullptr);
  ring.workers = 0;
  std::free(std::exchange(ring.memory, nullptr));
  ring.started = false;
}

#else

bool start(Source&, size_t, size_t, size_t, BlockWork) { return false; }
bool running() { return false; }
const AheadBlock& next() { std::abort(); }
void finish() {}

#endif

}  // namespace read_ahead
