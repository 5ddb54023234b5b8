// Finding the next byte of a class in a span of bytes, for both converters' text runs: sixteen
// bytes at a time with SSE2 where the machine has it (every x86-64), one byte at a time
// elsewhere (WebAssembly included). The two paths give the same answer; ScanPathInUse chooses
// one at run time, so that the tests and the fuzz targets run and compare both on any machine.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum ScanPath : uint8_t {
  SCAN_VECTOR = 0,  // sixteen bytes at a time (only where VECTOR_SCAN_BUILT)
  SCAN_SCALAR = 1,  // a byte at a time
};
#if defined(__SSE2__)
inline constexpr bool VECTOR_SCAN_BUILT = true;
#else
inline constexpr bool VECTOR_SCAN_BUILT = false;
#endif
// The path the scans take; SCAN_VECTOR falls back to the scalar path where it is not built.
inline ScanPath ScanPathInUse = SCAN_VECTOR;

// A class of bytes: the members, exactly, and what the vector path tests first, a superset of
// them: the bytes below `below` (compared as signed bytes when belowSigned, so that the bytes
// from 0x80 up count as below too), and the bytes of `equal`. A candidate that is no member is
// passed over by its row of the table.
struct ByteClass {
  std::array<bool, 256> member;
  uint8_t below;
  bool belowSigned;
  std::array<uint8_t, 4> equal;  // a byte may stand more than once
};

constexpr bool isCandidate(const ByteClass& c, uint8_t b) {
  const bool below =
      c.belowSigned ? static_cast<int8_t>(b) < static_cast<int8_t>(c.below) : b < c.below;
  return below || b == c.equal[0] || b == c.equal[1] || b == c.equal[2] || b == c.equal[3];
}

// Every member is a candidate, so the vector path finds every member.
constexpr bool candidatesCoverMembers(const ByteClass& c) {
  for (int b = 0; b < 256; ++b) {
    if (c.member[b] && !isCandidate(c, static_cast<uint8_t>(b))) return false;
  }
  return true;
}
// Every candidate is a member: the vector path need not look a candidate up.
constexpr bool candidatesAreMembers(const ByteClass& c) {
  for (int b = 0; b < 256; ++b) {
    if (isCandidate(c, static_cast<uint8_t>(b)) && !c.member[b]) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Bit i set when byte i of the sixteen at p is a candidate of the class.
template <const ByteClass& C>
[[gnu::always_inline]] inline unsigned candidateMask(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hit;
  if constexpr (C.belowSigned) {
    hit = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(C.below)));
  } else if constexpr (C.below == 0) {
    hit = _mm_setzero_si128();
  } else {
    // v < below exactly when min(v, below - 1) is v.
    hit = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(C.below - 1))), v);
  }
  hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(C.equal[0]))));
  if constexpr (C.equal[1] != C.equal[0]) {
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(C.equal[1]))));
  }
  if constexpr (C.equal[2] != C.equal[1]) {
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(C.equal[2]))));
  }
  if constexpr (C.equal[3] != C.equal[2]) {
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(C.equal[3]))));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

// The first member of the class in [p, end), or end: one byte at a time.
template <const ByteClass& C>
inline const uint8_t* findScalar(const uint8_t* p, const uint8_t* end) {
  while (p != end && !C.member[*p]) ++p;
  return p;
}

// The first member of the class in [p, end), or end, by the path in use.
template <const ByteClass& C>
inline const uint8_t* findMember(const uint8_t* p, const uint8_t* end) {
  static_assert(candidatesCoverMembers(C));
#if defined(__SSE2__)
  if (ScanPathInUse == SCAN_VECTOR) {
    for (; end - p >= 16; p += 16) {
      for (unsigned mask = candidateMask<C>(p); mask != 0; mask &= mask - 1) {
        const uint8_t* const q = p + std::countr_zero(mask);
        if (candidatesAreMembers(C) || C.member[*q]) return q;
      }
    }
  }
#endif
  return findScalar<C>(p, end);
}
