#include "rtf/reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <utility>

#include "convert/byte_scan.h"
#include "convert/read_ahead.h"
#include "rtf/code_pages.h"
#include "rtf/keywords.h"
#include "rtf/notes.h"
#include "rtf/sink.h"

ReaderState Reader;

// A block of the group stack. A record is its changed bytes, each as the pair (offset in
// GroupState, the byte of the state below), then for a state saved more than once its count
// (COUNT_BYTES), then one byte: the number of pairs, with COUNTED set when the count is there.
// Every record leaves room for a count after it in its block, so that the record on top can
// always take one.
struct GroupStack::Block {
  Block* previous;
  size_t used;
  uint8_t bytes[64 * 1024 - 2 * sizeof(void*)];
};

namespace {

using Count = uint64_t;
constexpr size_t COUNT_BYTES = sizeof(Count);
constexpr uint8_t COUNTED = 0x80;
constexpr size_t STATE_BYTES = sizeof(GroupState);
static_assert(STATE_BYTES < COUNTED, "a record counts its pairs in seven bits");
static_assert(STATE_BYTES <= 256, "an offset in the state is one byte");
static_assert(std::is_trivially_copyable_v<GroupState>,
              "states are copied and told apart as bytes");
// A block takes no more records once fewer bytes than this are left: the largest record of a
// state of 50 bytes (its size when the bound was set), so that the depth at which the stack is
// full stays where it was.
constexpr size_t LARGEST_RECORD = 2 * 50 + COUNT_BYTES + 1;
static_assert(2 * STATE_BYTES + COUNT_BYTES + 1 <= LARGEST_RECORD);
static_assert(STATE_BYTES == 48, "a group's state is copied in three 16-byte moves");

uint8_t* bytesOf(GroupState& state) { return reinterpret_cast<uint8_t*>(&state); }
const uint8_t* bytesOf(const GroupState& state) { return reinterpret_cast<const uint8_t*>(&state); }

}  // namespace

GroupStack& GroupStack::operator=(GroupStack&& other) noexcept {
  if (this != &other) {
    release();
    std::copy(other.flat_, other.flat_ + other.flatCount_, flat_);
    flatCount_ = std::exchange(other.flatCount_, 0);
    block_ = std::exchange(other.block_, nullptr);
    spare_ = std::exchange(other.spare_, nullptr);
    blocks_ = std::exchange(other.blocks_, 0);
    compactGroups_ = std::exchange(other.compactGroups_, 0);
    top_ = std::exchange(other.top_, GroupState{});
  }
  return *this;
}

GroupStack::~GroupStack() { release(); }

void GroupStack::release() {
  while (block_ != nullptr) delete std::exchange(block_, block_->previous);
  delete std::exchange(spare_, nullptr);
  blocks_ = 0;
  flatCount_ = 0;
  compactGroups_ = 0;
  top_ = GroupState{};
}

// Out of line, as popCompact, so that a flat push or pop where the braces are read stays short.
[[gnu::noinline]] RtfResult GroupStack::pushCompact(const GroupState& state) {
  if (block_ == nullptr) {
    // The flat states go into records first, outermost first. They fit in the first block, so
    // only its allocation can fail, and then nothing has changed.
    for (int i = 0; i < flatCount_; ++i) {
      if (RtfResult r = pushRecord(flat_[i]); r != RTF_OK) return r;
      ++compactGroups_;
    }
    flatCount_ = 0;
  }
  const RtfResult r = pushRecord(state);
  if (r == RTF_OK) ++compactGroups_;
  return r;
}

[[gnu::noinline]] void GroupStack::popCompact() {
  popRecord();
  if (--compactGroups_ != FLAT_GROUPS / 2) return;
  // Back to the flat form, with room for as many groups again.
  for (int i = FLAT_GROUPS / 2 - 1; i >= 0; --i) {
    flat_[i] = top_;
    popRecord();
  }
  flatCount_ = FLAT_GROUPS / 2;
  compactGroups_ = 0;
  top_ = GroupState{};
}

RtfResult GroupStack::pushRecord(const GroupState& state) {
  if (block_ != nullptr && state == top_) {
    uint8_t* const end = block_->bytes + block_->used;
    const uint8_t header = end[-1];
    Count count = 1;
    uint8_t* countAt = end - 1;
    if (header & COUNTED) {
      countAt -= COUNT_BYTES;
      std::memcpy(&count, countAt, COUNT_BYTES);
    } else {
      countAt[COUNT_BYTES] = header | COUNTED;
      block_->used += COUNT_BYTES;
    }
    ++count;
    std::memcpy(countAt, &count, COUNT_BYTES);
    return RTF_OK;
  }
  if (block_ == nullptr || block_->used + LARGEST_RECORD > sizeof block_->bytes) {
    Block* fresh = std::exchange(spare_, nullptr);
    if (fresh == nullptr) {
      if (blocks_ == GROUP_STACK_BLOCKS) return RTF_ERR_TOO_DEEP;
      fresh = new (std::nothrow) Block;
      if (fresh == nullptr) return RTF_ERR_NO_MEMORY;
    }
    fresh->previous = block_;
    fresh->used = 0;
    block_ = fresh;
    ++blocks_;
  }
  const uint8_t* const now = bytesOf(state);
  uint8_t* const below = bytesOf(top_);
  uint8_t* p = block_->bytes + block_->used;
  uint8_t pairs = 0;
  const auto takeByte = [&](size_t i) {
    if (now[i] != below[i]) {
      *p++ = static_cast<uint8_t>(i);
      *p++ = below[i];
      below[i] = now[i];
      ++pairs;
    }
  };
  // Eight bytes at a time: most of a state is as it was.
  size_t i = 0;
  for (; i + 8 <= STATE_BYTES; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, now + i, 8);
    std::memcpy(&b, below + i, 8);
    if (a == b) continue;
    for (size_t j = i; j < i + 8; ++j) takeByte(j);
  }
  for (; i < STATE_BYTES; ++i) takeByte(i);
  *p++ = pairs;
  block_->used = static_cast<size_t>(p - block_->bytes);
  return RTF_OK;
}

void GroupStack::popRecord() {
  uint8_t* const end = block_->bytes + block_->used;
  const uint8_t header = end[-1];
  const uint8_t* pair = end - 1;
  if (header & COUNTED) {
    pair -= COUNT_BYTES;
    Count count;
    std::memcpy(&count, pair, COUNT_BYTES);
    if (count > 1) {
      --count;
      std::memcpy(end - 1 - COUNT_BYTES, &count, COUNT_BYTES);
      return;
    }
  }
  const uint8_t pairs = header & ~COUNTED;
  pair -= 2 * pairs;
  block_->used = static_cast<size_t>(pair - block_->bytes);
  uint8_t* const state = bytesOf(top_);
  for (uint8_t i = 0; i < pairs; ++i, pair += 2) state[pair[0]] = pair[1];
  if (block_->used == 0) {
    delete std::exchange(spare_, std::exchange(block_, block_->previous));
    --blocks_;
  }
}

uint64_t GroupStack::depth() const {
  uint64_t groups = static_cast<uint64_t>(flatCount_);
  for (const Block* block = block_; block != nullptr; block = block->previous) {
    for (const uint8_t* end = block->bytes + block->used; end != block->bytes;) {
      const uint8_t header = end[-1];
      Count count = 1;
      const uint8_t* record = end - 1;
      if (header & COUNTED) {
        record -= COUNT_BYTES;
        std::memcpy(&count, record, COUNT_BYTES);
      }
      groups += count;
      end = record - 2 * (header & ~COUNTED);
    }
  }
  return groups;
}

const char* rtfResultName(RtfResult result) {
  constexpr const char* NAMES[] = {
      "RTF_OK",
      "RTF_ERR_UNMATCHED_CLOSE",
      "RTF_ERR_NO_MEMORY",
      "RTF_ERR_UNCLOSED_GROUP",
      "RTF_ERR_BAD_HEX",
      nullptr,
      "RTF_ERR_READER_MODE",
      "RTF_ERR_EOF_IN_CONTROL",
      "RTF_ERR_TOO_DEEP",
  };
  if (result < std::size(NAMES)) return NAMES[result];
  return nullptr;
}

void PrintTo(RtfResult result, std::ostream* os) {
  if (const char* name = rtfResultName(result)) {
    *os << name;
  } else {
    *os << "RtfResult(" << static_cast<int>(result) << ")";
  }
}

namespace {

constexpr int END_OF_INPUT = -1;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t NUL = 0x00;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t END_OF_FILE_BYTE = 0x1A;

// A token of a block found ahead of the reader (lexBlock), at `at` in the block and `length`
// bytes long: what the token loop would take at that place, in the text mode and while the
// character set does not keep its high bytes.
enum LexedKind : uint8_t {
  LEXED_TEXT,     // a run of text (stopped by the run stops of translated text)
  LEXED_BYTE,     // a byte of text on its own: from 0x80 up, 0xFF and the marker codes
  LEXED_OPEN,     // {
  LEXED_CLOSE,    // }
  LEXED_CONTROL,  // a control word or symbol, lying whole in the block
  LEXED_ESCAPE,   // the symbol \' with the hex digits after it in the block, two at most
  LEXED_OTHER,    // anything else (a CR, a 0x1A, a word cut by the block's end): the token
                  // loop reads it from the bytes
};
struct LexedToken {
  uint16_t at;
  uint16_t lengthLess1;
  int16_t row;     // of a control: its keyword row, or -1
  uint8_t kind;    // LexedKind
  uint8_t scan;    // of a control: the letters kept (MAX_WORD_LETTERS at most), and the flags
  uint32_t value;  // of a word: its digits modulo 2^32
};
constexpr uint8_t LEXED_HAS_PARAM = 0x40;
constexpr uint8_t LEXED_NEGATIVE = 0x80;
constexpr uint8_t LEXED_LETTERS = 0x3F;
static_assert(MAX_WORD_LETTERS <= LEXED_LETTERS);
static_assert(RTF_INPUT_BLOCK_SIZE <= 65536, "places in a block are 16-bit numbers");
// Room for the tokens of a block: one for every two or three bytes of dense RTF. A block with
// more has the rest of its bytes read by the token loop itself.
constexpr size_t LEXED_TOKENS = 12 * 1024;
// The blocks read ahead are smaller than the reader's own, so that the ring of them and their
// tokens stays small.
constexpr size_t AHEAD_BLOCK_SIZE = 32 * 1024;

// The input, read in large blocks. Once the input has ended, pos stays at end and every read
// meets the end again. Where the input is read ahead (convert/read_ahead.h), block is a block of
// the ring, with its tokens; otherwise the reader's own.
struct RtfInput {
  Source* source;
  uint64_t offset;     // where block[0] stands in the input
  uint64_t endOffset;  // once ended: where the input ended (at a 0x1A, the offset of that byte)
  const uint8_t* pos;
  const uint8_t* end;
  uint8_t* block;
  bool ended;
  bool stopped;  // ended by stopReading
  bool hasPushedBack;
  uint8_t pushedBack;
  uint32_t blocksRead;
  const LexedToken* tokens;  // the block's tokens, where it was read ahead
  size_t tokenCount;
  size_t nextToken;  // none before it is at or after pos
};
RtfInput Input;
// A control word is looked up by loading KEYWORD_READ_BYTES from its first letter, which may be
// near the end of the block. The byte at end is always 0.
constexpr size_t BLOCK_PAD = KEYWORD_READ_BYTES;
uint8_t OwnBlock[RTF_INPUT_BLOCK_SIZE + BLOCK_PAD];

}  // namespace

uint32_t ReadAheadFromBlock = 1;
bool ReadAheadAllowed = true;
size_t ReadBlockBytes = RTF_INPUT_BLOCK_SIZE;

namespace {

// The \' escape in progress; not part of a group, so a group may stand between its digits.
struct HexEscape {
  uint32_t hexValue;
  int hexDigitsLeft;
};
HexEscape Hex;

// Bytes that end a run of plain text: the reader's own syntax, the line ends and the NUL it
// drops, the end of input, and the bytes the body writer takes apart from text; and, where the
// character set is translated, every byte from 0x80 up. The vector scan takes the bytes below
// 0x1B (translated: as signed bytes, so those from 0x80 up too), the braces, the backslash and
// 0xFF as candidates.
constexpr ByteClass buildRunStops(bool highHalf) {
  ByteClass stops{};
  for (uint8_t c : {uint8_t{'{'}, uint8_t{'}'}, uint8_t{'\\'}, CR, LF, NUL, END_OF_FILE_BYTE,
                    uint8_t{0xFF}, uint8_t{MARK_PAGE_NUMBER}, uint8_t{MARK_TIME},
                    uint8_t{MARK_DATE}, uint8_t{MARK_PAGE_BREAK}}) {
    stops.member[c] = true;
  }
  for (int c = 0x80; c < 0x100; ++c) stops.member[c] = stops.member[c] || highHalf;
  stops.below = END_OF_FILE_BYTE + 1;
  stops.belowSigned = highHalf;
  stops.equal = {'{', '}', '\\', highHalf ? uint8_t{'\\'} : uint8_t{0xFF}};
  return stops;
}
constexpr ByteClass RUN_STOPS = buildRunStops(false);
constexpr ByteClass RUN_STOPS_TRANSLATED = buildRunStops(true);

// Under \pc and \pca bytes from 0x80 up are code page 850 already.
inline bool keepsHighBytes() {
  return Reader.charset == CHARSET_PC || Reader.charset == CHARSET_PCA;
}

// The first run stop in [p, end), or end, with the stops of translated text when translated.
inline const uint8_t* findRunStop(const uint8_t* p, const uint8_t* end) {
  return keepsHighBytes() ? findMember<RUN_STOPS>(p, end)
                          : findMember<RUN_STOPS_TRANSLATED>(p, end);
}

void startInput(Source& in) {
  Input.source = &in;
  Input.offset = 0;
  Input.endOffset = 0;
  Input.block = OwnBlock;
  Input.pos = Input.block;
  Input.end = Input.block;
  Input.block[0] = 0;
  Input.ended = false;
  Input.stopped = false;
  Input.hasPushedBack = false;
  Input.blocksRead = 0;
  Input.tokens = nullptr;
  Input.tokenCount = 0;
  Input.nextToken = 0;
}

void lexBlock(AheadBlock& block);

// The reading ahead ends, and the reader stands where it stood, on a block of its own.
void finishReadAhead() {
  if (!read_ahead::running()) return;
  read_ahead::finish();
  Input.offset += static_cast<uint64_t>(Input.pos - Input.block);
  Input.block = OwnBlock;
  Input.pos = Input.end = Input.block;
  Input.block[0] = 0;
  Input.tokens = nullptr;
  Input.tokenCount = 0;
}

// The input ends where the reader stands.
void endInput() {
  Input.endOffset = Input.offset + static_cast<uint64_t>(Input.pos - Input.block);
  Input.ended = true;
  Input.pos = Input.end;
}

bool refill() {
  if (Input.ended) return false;
  Input.offset += static_cast<uint64_t>(Input.end - Input.block);
  const size_t blockBytes = std::clamp<size_t>(ReadBlockBytes, 1, RTF_INPUT_BLOCK_SIZE);
  // A larger input (its first block was full) is read ahead from its second block on.
  if (Input.blocksRead == ReadAheadFromBlock && ReadAheadAllowed && READ_AHEAD_BUILT &&
      (Input.blocksRead == 0 || static_cast<size_t>(Input.end - Input.block) == blockBytes) &&
      Input.source->canReadAhead()) {
    (void)read_ahead::start(*Input.source, std::min(blockBytes, AHEAD_BLOCK_SIZE), BLOCK_PAD,
                            LEXED_TOKENS * sizeof(LexedToken), lexBlock);
  }
  ++Input.blocksRead;
  size_t n;
  if (read_ahead::running()) {
    const AheadBlock& ahead = read_ahead::next();
    Input.block = ahead.bytes;
    n = ahead.size;
    Input.tokens = static_cast<const LexedToken*>(ahead.work);
    Input.tokenCount = ahead.workCount;
    Input.nextToken = 0;
  } else {
    n = Input.source->read(Input.block, blockBytes);
    Input.block[n] = 0;  // no letter and no digit: a word's scan stops there without a bound
  }
  Input.pos = Input.end = Input.block;
  if (n == 0) {
    endInput();
    return false;
  }
  Input.end = Input.block + n;
  return true;
}

inline int rawByte() {
  if (Input.pos == Input.end && !refill()) return END_OF_INPUT;
  return *Input.pos++;
}

// The input as text: a CR is dropped and the byte after it is taken as it is, CR or not; a
// 0x1A ends the input.
inline int readByte() {
  if (Input.hasPushedBack) {
    Input.hasPushedBack = false;
    return Input.pushedBack;
  }
  int c = rawByte();
  if (c == CR) c = rawByte();
  if (c == END_OF_FILE_BYTE) {
    --Input.pos;
    endInput();
    return END_OF_INPUT;
  }
  return c;
}

void pushBack(int c) {
  Input.hasPushedBack = true;
  Input.pushedBack = static_cast<uint8_t>(c);
}

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

int hexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

FontSet currentFontSet() {
  const uint16_t font = Reader.font == FONT_DEFAULT ? Reader.defaultFont : Reader.font;
  return font < FONT_NUMBERS ? Reader.fontSets[font] : FONT_SET_DOCUMENT;
}

namespace {

// Reader.textRoute from what it depends on; most text has no route, which is quickly seen.
[[gnu::always_inline]] inline void refreshTextRoute() {
  TextRoute route = ROUTE_PLAIN;
  if (Reader.fontTable != FONT_TABLE_NONE) [[unlikely]] {
    if (Reader.fontTable == FONT_TABLE_NAMES) route = ROUTE_FONT_NAME;
  } else if (const FontSet set = currentFontSet();
             (set & (FONT_SYMBOL_CHARSET | FONT_NAME_BITS)) != 0) [[unlikely]] {
    if (Reader.listLabel) {
      route = ROUTE_LIST_LABEL;
    } else if (set & FONT_SYMBOL_CHARSET) {
      route = ROUTE_SYMBOL_FONT;
    }
  }
  Reader.textRoute = route;
}

// Of what the text route depends on, a group saves the font, the font table part and the list
// label; the font sets and the default font stay as they are. The route is kept up to date
// wherever one of them changes, so a closing brace changes it only where the group changed one
// of those.
inline bool routeStays(const GroupState& saved) {
  return saved.font == Reader.font && saved.fontTable == Reader.fontTable &&
         saved.listLabel == Reader.listLabel;
}

// The state a group saved, restored at its closing brace (which the caller then pops).
[[gnu::always_inline]] inline void restoreGroup(const GroupState& saved, bool routeStays) {
  static_cast<GroupState&>(Reader) = saved;
  Reader.fallbackLeft = 0;
  Reader.pending = 0;
  if (!routeStays) refreshTextRoute();
  --Reader.groupDepth;
}

// The character set of the text's bytes: the current font's where the font table declares one
// and the document's set is translated, otherwise the document's.
Charset textCharset() {
  if (keepsHighBytes()) return Reader.charset;
  const FontSet set = currentFontSet() & FONT_CHARSET_BITS;
  return set == FONT_SET_DOCUMENT ? Reader.charset : static_cast<Charset>(set - 1);
}

// A placement of the byte c; a '?' for any other byte is a character the document cannot hold.
void emitPlacement(const Placement& placed, uint8_t c) {
  if (placed.length == 1 && placed.bytes[0] == '?' && c != '?') [[unlikely]] {
    (void)emitUnplaced();
    return;
  }
  for (uint8_t i = 0; i < placed.length; ++i) (void)emitTextChar(placed.bytes[i]);
}

// A byte of a font's name in the font table. The name as read so far says whether the font
// being declared is a symbol font (so that a name without its ';' counts too); the ';' ends it,
// and what follows up to the next \fN is no name.
void noteFontNameByte(uint8_t c) {
  if (Reader.fontNameLength == FONT_NAME_ENDED) return;
  if (c == ';') {
    Reader.fontNameLength = FONT_NAME_ENDED;
    return;
  }
  if (Reader.fontNameLength < FONT_NAME_MAX) {
    Reader.fontName[Reader.fontNameLength++] = static_cast<char>(c);
  } else {
    Reader.fontNameLength = FONT_NAME_MAX + 1;
  }
  if (Reader.declaredFont < FONT_NUMBERS) {
    const std::string_view name(Reader.fontName,
                                Reader.fontNameLength <= FONT_NAME_MAX ? Reader.fontNameLength : 0);
    FontSet& set = Reader.fontSets[Reader.declaredFont];
    set = static_cast<FontSet>((set & ~FONT_NAME_BITS) | symbolFontOfName(name));
  }
}

// A text byte where Reader.textRoute is not ROUTE_PLAIN.
RtfResult emitRoutedByte(uint8_t c) {
  switch (Reader.textRoute) {
    case ROUTE_FONT_NAME:
      noteFontNameByte(c);
      return RTF_OK;
    case ROUTE_LIST_LABEL:
      return emitTextChar(staysInListLabel(c) ? c : LABEL_BULLET);
    case ROUTE_SYMBOL_FONT:
      if (c < 0x20) return emitTextChar(c);
      emitPlacement(placeSymbolFontByte(currentFontSet(), c), c);
      return RTF_OK;
    case ROUTE_PLAIN:
      break;
  }
  return emitTextChar(c);
}

}  // namespace

// A byte of the text's character set: from 0x80 up, the character it stands for, placed. In a
// double-byte set a lead byte is the '?' of its whole character, and the byte after it the rest
// of that character, whatever its value: a trail byte in the ASCII range is no letter of the
// text.
RtfResult emitTextByte(uint8_t c) {
  if (Reader.pending != 0) [[unlikely]] {
    const bool trails = Reader.pending == PENDING_TRAIL_BYTE && isTrailByte(c);
    Reader.pending = 0;
    if (trails) return RTF_OK;
  }
  if (Reader.textRoute != ROUTE_PLAIN) [[unlikely]]
    return emitRoutedByte(c);
  if (c < 0x80) return emitTextChar(c);
  const Charset set = textCharset();
  emitPlacement(placeHighByte(set, c), c);
  Reader.pending = isLeadByte(set, c) ? PENDING_TRAIL_BYTE : 0;
  return RTF_OK;
}

namespace {

RtfResult takeHexDigit(int c) {
  const int digit = hexDigitValue(c);
  if (digit < 0) return RTF_ERR_BAD_HEX;
  Hex.hexValue = Hex.hexValue * 16 + static_cast<uint32_t>(digit);
  if (--Hex.hexDigitsLeft > 0) return RTF_OK;
  const auto v = static_cast<uint8_t>(Hex.hexValue);
  Hex = {0, 2};
  Reader.mode = MODE_TEXT;
  if (Reader.discardEscape) {
    Reader.discardEscape = 0;
    return RTF_OK;
  }
  return emitTextByte(v);
}

// The start of a run of plain text [first, last) where a character is pending or fallback is
// still to be skipped, or the whole run where the text route reads it byte by byte. Returns
// where the rest of the run, to be emitted as it is, begins.
[[gnu::noinline]] const uint8_t* takeRunSpecially(const uint8_t* first, const uint8_t* last) {
  if (Reader.pending == PENDING_TRAIL_BYTE) {
    Reader.pending = 0;
    if (isTrailByte(*first)) ++first;
  }
  const size_t skipped = std::min<size_t>(Reader.fallbackLeft, last - first);
  Reader.fallbackLeft = static_cast<uint8_t>(Reader.fallbackLeft - skipped);
  first += skipped;
  if (first != last) Reader.pending = 0;
  if (Reader.textRoute != ROUTE_PLAIN) {
    for (; first != last; ++first) (void)emitRoutedByte(*first);
  }
  return first;
}

// One control word or symbol of a \uN fallback, skipped: a \' escape takes its two digits
// with it, and \bin its data.
RtfResult skipControl(std::string_view word) {
  --Reader.fallbackLeft;
  if (word == "'") {
    Reader.mode = MODE_HEX;
    Reader.discardEscape = 1;
  } else if (word == "bin" && Reader.wordHasParam && Reader.lastLongParam > 0) {
    Reader.binaryRemaining = Reader.lastLongParam;
    Reader.mode = MODE_BINARY;
    Reader.discardEscape = 1;
  }
  return RTF_OK;
}

// A control word or symbol being scanned: the letters kept so far, the sign and the value of its
// parameter, and how far the scan has come. A word cut by the edge of the block goes on from the
// same record.
enum ScanStage : uint8_t {
  SCAN_FIRST,    // nothing after the backslash yet
  SCAN_LETTERS,  // in the run of letters
  SCAN_DIGITS,   // past the letters and the minus sign, if any: in the run of digits
};
struct ControlScan {
  ScanStage stage;
  bool negative;
  bool hasParam;
  uint8_t length;
  uint32_t value;    // digits accumulate modulo 2^32; the 16-bit value is the low half
  const char* text;  // the letters kept: in the block itself, or in word
  char word[MAX_WORD_LETTERS];
};

// The grammar of control words and symbols, over the bytes [p, end) that follow the backslash or
// go on from where the scan stopped. A symbol is one byte, whatever it is. A word is a run of
// letters, all consumed and the first MAX_WORD_LETTERS kept, then an optional minus sign, a run
// of digits and a space as its delimiter, which is consumed; any other byte after it is left.
// Returns true when the scan is complete, with p at the first byte after it; false when the
// span ran out first, or, for bytes straight from the input block (raw), at a CR or 0x1A, which
// the reading rules change (p at the byte the scan stopped at, all before it taken).
template <bool raw>
bool scanControlBytes(ControlScan& scan, const uint8_t*& p, const uint8_t* end) {
  const auto stopsHere = [&] { return p == end || (raw && (*p == CR || *p == END_OF_FILE_BYTE)); };
  switch (scan.stage) {
    case SCAN_FIRST:
      if (stopsHere()) return false;
      if (!isLetter(*p)) {
        scan.word[0] = static_cast<char>(*p++);
        scan.text = scan.word;
        scan.length = 1;
        return true;
      }
      scan.stage = SCAN_LETTERS;
      [[fallthrough]];
    case SCAN_LETTERS: {
      const uint8_t* const first = p;
      while (p != end && isLetter(*p)) ++p;
      const size_t run = static_cast<size_t>(p - first);
      const size_t room = MAX_WORD_LETTERS - scan.length;
      const size_t kept = run < room ? run : room;
      if constexpr (raw) {
        // Straight from the block, where a scan always starts: the word is read where it stands
        // (scanControl keeps the letters if the scan stops).
        scan.text = reinterpret_cast<const char*>(first);
        scan.length = static_cast<uint8_t>(kept);
      } else {
        std::memcpy(scan.word + scan.length, first, kept);
        scan.length = static_cast<uint8_t>(scan.length + kept);
        scan.text = scan.word;
      }
      if (stopsHere()) return false;
      scan.stage = SCAN_DIGITS;
      if (*p == '-') {
        scan.negative = true;
        ++p;
      }
      break;
    }
    case SCAN_DIGITS:
      break;
  }
  for (; p != end && isDigit(*p); ++p) {
    scan.hasParam = true;
    scan.value = scan.value * 10 + static_cast<uint32_t>(*p - '0');
  }
  if (stopsHere()) return false;
  if (*p == ' ') ++p;
  return true;
}

RtfResult actOnControl(const ControlScan& scan, int row) {
  int16_t param = 0;
  if (scan.hasParam) {
    const uint32_t value = scan.negative ? 0u - scan.value : scan.value;
    param = static_cast<int16_t>(static_cast<uint16_t>(value));
    Reader.lastLongParam = static_cast<int32_t>(value);
  }
  Reader.wordHasParam = scan.hasParam;
  // A lead byte's character ends at any control but the \' escape of its trail byte; the first
  // half of a surrogate pair waits, past its fallback, for the \uN of the second.
  if (Reader.pending != 0) [[unlikely]] {
    const char only = scan.length == 1 ? scan.text[0] : '\0';
    const bool waits = Reader.pending == PENDING_TRAIL_BYTE
                           ? only == '\''
                           : Reader.fallbackLeft != 0 || only == 'u';
    if (!waits) Reader.pending = 0;
  }
  if (Reader.fallbackLeft != 0) [[unlikely]]
    return skipControl(std::string_view(scan.text, scan.length));
  return actOnKeyword(row, param, scan.hasParam);
}

// A longer word is no keyword: only its first MAX_WORD_LETTERS letters are kept, and no row is
// as long.
RtfResult actOnControl(const ControlScan& scan) {
  return actOnControl(scan, findKeyword(std::string_view(scan.text, scan.length)));
}

// The document has ended: what follows is not read, but a closing brace in it is the error of a
// brace that closes no group.
RtfResult endOfDocument() {
  for (;;) {
    const bool pushedBack = Input.hasPushedBack;
    const uint8_t* const from = pushedBack ? &Input.pushedBack : Input.pos;
    const uint8_t* const to = pushedBack ? from + 1 : Input.end;
    Input.hasPushedBack = false;
    const uint8_t* const stop =
        std::find_if(from, to, [](uint8_t c) { return c == '}' || c == END_OF_FILE_BYTE; });
    if (stop != to) {
      // The input ends after that byte (a pushed-back one stands just before the position).
      if (!pushedBack) Input.pos = stop + 1;
      endInput();
      return *stop == '}' ? RTF_ERR_UNMATCHED_CLOSE : RTF_OK;
    }
    Input.pos = Input.end;
    if (!refill()) return RTF_OK;
  }
}

// Called right after a backslash: scans a control symbol, or a control word with its optional
// parameter and delimiter, and acts on it (actOnControl).
RtfResult scanControl();

}  // namespace

void updateTextRoute() { refreshTextRoute(); }

void resetReader() {
  Reader = ReaderState{};
  Hex = {0, 2};
}

void stopReading() {
  Input.stopped = true;
  endInput();
}

RtfResult parseRtf(Source& rtf) {
  resetReader();
  const RtfResult result = parseRtfStream(rtf);
  return Input.stopped ? RTF_OK : result;  // cut short by the writer: no fault of the input
}

uint64_t readerOffset() {
  if (Input.ended) return Input.endOffset;
  return Input.offset + static_cast<uint64_t>(Input.pos - Input.block) - Input.hasPushedBack;
}

uint64_t readerStopOffset(RtfResult result) {
  const uint64_t at = readerOffset();
  if (result == RTF_ERR_UNCLOSED_GROUP || result == RTF_ERR_EOF_IN_CONTROL || at == 0) return at;
  return at - 1;
}

namespace {

// What each byte is to the token loop: text, or the start of a token of its own.
enum TokenKind : uint8_t {
  TOKEN_TEXT,         // a byte of a text run, in any character set
  TOKEN_HIGH,         // from 0x80 to 0xFE: text where the set keeps its bytes, else one byte
  TOKEN_SINGLE,       // a run stop that is one character: 0xFF and the marker codes
  TOKEN_OPEN,         // {
  TOKEN_CLOSE,        // }
  TOKEN_CONTROL,      // a backslash
  TOKEN_DROPPED,      // LF and NUL
  TOKEN_RETURN,       // dropped, and the byte after it taken as it is
  TOKEN_END_OF_FILE,  // 0x1A: the end of the input
};
constexpr std::array<TokenKind, 256> buildTokenKinds() {
  std::array<TokenKind, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    kinds[c] = RUN_STOPS.member[c]              ? TOKEN_SINGLE
               : RUN_STOPS_TRANSLATED.member[c] ? TOKEN_HIGH
                                                : TOKEN_TEXT;
  }
  kinds['{'] = TOKEN_OPEN;
  kinds['}'] = TOKEN_CLOSE;
  kinds['\\'] = TOKEN_CONTROL;
  kinds[LF] = TOKEN_DROPPED;
  kinds[NUL] = TOKEN_DROPPED;
  kinds[CR] = TOKEN_RETURN;
  kinds[END_OF_FILE_BYTE] = TOKEN_END_OF_FILE;
  return kinds;
}
constexpr std::array<TokenKind, 256> TOKEN_KINDS = buildTokenKinds();

constexpr std::array<bool, 256> buildLetters() {
  std::array<bool, 256> letters{};
  for (int c = 'a'; c <= 'z'; ++c) letters[c] = letters[c - 'a' + 'A'] = true;
  return letters;
}
constexpr std::array<bool, 256> LETTERS = buildLetters();

// A closing brace where the stack is flat and holds another state, the saved state leaves the
// destination, the text route and the mode as they are: closed as closeGroup would, returning
// true; else false, having done nothing.
// The destination, the mode, the font table part, the list label and the font, side by side
// in GroupState, as one number.
static_assert(offsetof(GroupState, mode) == offsetof(GroupState, destination) + 1 &&
              offsetof(GroupState, fontTable) == offsetof(GroupState, destination) + 2 &&
              offsetof(GroupState, listLabel) == offsetof(GroupState, destination) + 3 &&
              offsetof(GroupState, font) == offsetof(GroupState, destination) + 4 &&
              sizeof(GroupState) >= offsetof(GroupState, destination) + 8);
inline uint64_t closingBytes(const GroupState& state) {
  uint64_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const uint8_t*>(&state) + offsetof(GroupState, destination),
              8);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  return bytes & 0xFFFFFFFFFFFFu;
}

[[gnu::always_inline]] inline bool closeGroupQuickly() {
  // The mode is MODE_TEXT in the token loop.
  const GroupState* const saved = Reader.groups.flatTopAboveOthers();
  if (saved == nullptr || closingBytes(*saved) != closingBytes(Reader)) return false;
  restoreGroup(*saved, true);
  Reader.groups.pop();
  return true;
}

// A run of text from first (not a run stop) to the next run stop, handed on whole (after the
// trail byte of a lead byte, a '?', or the fallback bytes of a \uN that are still to be
// skipped). Returns the run stop.
inline void takeRun(const uint8_t* first, const uint8_t* last) {
  if ((Reader.fallbackLeft | Reader.pending | Reader.textRoute) != 0) [[unlikely]]
    first = takeRunSpecially(first, last);
  if (last != first) emitRun(first, static_cast<size_t>(last - first));
}

const uint8_t* takeTextRun(const uint8_t* first, const uint8_t* end) {
  const uint8_t* const last = findRunStop(first + 1, end);
  takeRun(first, last);
  return last;
}

// A byte of text taken on its own: one of a \uN fallback to skip, or a character.
inline RtfResult takeTextByte(uint8_t c) {
  if (Reader.fallbackLeft != 0) {
    --Reader.fallbackLeft;
    return RTF_OK;
  }
  return emitTextByte(c);
}

// A control word or symbol that lies whole in [p, end), p just after its backslash, scanned
// into scan with its keyword row; returns the first byte after it, or nullptr when it reaches
// the end of the span or a CR or 0x1A, which the general scan takes (the byte at end is 0).
[[gnu::always_inline]] inline const uint8_t* scanWholeControl(const uint8_t* p, const uint8_t* end,
                                                              ControlScan& scan, int& row) {
  if (p == end) return nullptr;
  const char* const text = reinterpret_cast<const char*>(p);
  scan.text = text;
  if (!LETTERS[*p]) {
    if (*p == CR || *p == END_OF_FILE_BYTE) return nullptr;
    scan.stage = SCAN_FIRST;
    scan.length = 1;
    row = findKeywordAt(text, 1);
    return p + 1;
  }
  const uint8_t* q = p + 1;
  while (LETTERS[*q]) ++q;  // *end is no letter
  if (q == end) return nullptr;
  const size_t letters = static_cast<size_t>(q - p);
  scan.stage = SCAN_DIGITS;
  scan.length = static_cast<uint8_t>(std::min<size_t>(letters, MAX_WORD_LETTERS));
  if (*q == '-') {
    scan.negative = true;
    ++q;
  }
  for (; isDigit(*q); ++q) {  // nor a digit
    scan.hasParam = true;
    scan.value = scan.value * 10 + static_cast<uint32_t>(*q - '0');
  }
  if (q == end || *q == CR || *q == END_OF_FILE_BYTE) return nullptr;
  if (*q == ' ') ++q;
  row = findKeywordAt(text, letters);
  return q;
}

// The same, acted on; the result in r.
const uint8_t* takeControl(const uint8_t* p, const uint8_t* end, RtfResult& r) {
  ControlScan scan{SCAN_FIRST, false, false, 0, 0, nullptr, {}};
  int row;
  const uint8_t* const after = scanWholeControl(p, end, scan, row);
  if (after != nullptr) r = actOnControl(scan, row);
  return after;
}

// A control word or symbol of the quick kind that entry gives (its row's), with its parameter
// of no sign (the digits' value, hasParam), where no character is pending and no fallback is to
// be skipped: acted on here as actOnControl and actOnKeyword would (the rows taken here do the
// same in the font table's names), with q past a \' escape's digits.
enum QuickTaken : uint8_t {
  NOT_TAKEN = 0,    // nothing done: actOnKeyword takes the word
  TAKEN_QUIETLY,    // acted on without a character: no result, and the writer cannot stop
  TAKEN_WITH_TEXT,  // a character handed on, with its result in r
};
[[gnu::always_inline]] inline QuickTaken actQuickly(const QuickKeyword& entry, QuickKind kind,
                                                    uint32_t digits, bool hasParam,
                                                    const uint8_t*& q, const uint8_t* end,
                                                    RtfResult& r) {
  const uint32_t value = digits;  // taken modulo 2^32, as every parameter
  if (kind == QUICK_UNKNOWN) [[likely]] {
    if (hasParam) Reader.lastLongParam = static_cast<int32_t>(value);
    Reader.wordHasParam = hasParam;
    if (Reader.skipIfUnknown) [[unlikely]] {
      Reader.destination = DEST_SKIP;
      Reader.skipIfUnknown = 0;
    }
    return TAKEN_QUIETLY;
  }
  if (kind == QUICK_OTHER) return NOT_TAKEN;
  if (kind == QUICK_HEX) {
    if (end - q < 2 || Reader.destination == DEST_SKIP || Hex.hexDigitsLeft != 2 ||
        Reader.discardEscape) {
      return NOT_TAKEN;
    }
    const int high = hexDigitValue(q[0]);
    const int low = hexDigitValue(q[1]);
    if ((high | low) < 0) return NOT_TAKEN;
    Reader.wordHasParam = 0;
    Reader.skipIfUnknown = 0;
    q += 2;
    r = emitTextByte(static_cast<uint8_t>(high * 16 + low));
    return TAKEN_WITH_TEXT;
  }
  // In a skipped group \fN may declare a font, and \plain does nothing.
  if ((kind == QUICK_FONT || kind == QUICK_PLAIN) && Reader.destination == DEST_SKIP) {
    return NOT_TAKEN;
  }
  if (hasParam) Reader.lastLongParam = static_cast<int32_t>(value);
  Reader.wordHasParam = hasParam;
  Reader.skipIfUnknown = 0;
  const auto param = static_cast<int16_t>(static_cast<uint16_t>(value));
  if (kind == QUICK_CHARACTER) {
    r = emitChar(static_cast<uint8_t>(entry.value));
    return TAKEN_WITH_TEXT;
  }
  if (kind == QUICK_FONT || kind == QUICK_PLAIN) [[unlikely]] {
    if (kind == QUICK_FONT) {
      applyFont();
    } else {
      applyPlain();
    }
    return TAKEN_QUIETLY;
  }
  if (Reader.destination == DEST_SKIP) return TAKEN_QUIETLY;
  const int16_t stored = entry.forceDefault || !hasParam ? entry.value : param;
  uint8_t* const field =
      reinterpret_cast<uint8_t*>(static_cast<GroupState*>(&Reader)) + entry.field;
  if (kind == QUICK_PROPERTY_BYTE) {
    *field = static_cast<uint8_t>(stored);
  } else {
    std::memcpy(field, &stored, sizeof stored);
  }
  return TAKEN_QUIETLY;
}

// What a byte is to the quick scan of a control word.
constexpr uint8_t CONTROL_LETTER = 1;
constexpr uint8_t CONTROL_SPACE = 2;      // the delimiter that the word takes with it
constexpr uint8_t CONTROL_OTHER_WAY = 4;  // a minus sign, CR, 0x1A, NUL (and the 0 after the block)
constexpr std::array<uint8_t, 256> buildControlBytes() {
  std::array<uint8_t, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = LETTERS[c] ? CONTROL_LETTER : 0;
  bytes[' '] = CONTROL_SPACE;
  for (uint8_t c : {uint8_t{'-'}, CR, END_OF_FILE_BYTE, NUL}) bytes[c] = CONTROL_OTHER_WAY;
  return bytes;
}
constexpr std::array<uint8_t, 256> CONTROL_BYTES = buildControlBytes();

// The same, where it is quickly done: a control symbol, or a word with a parameter of no sign,
// where nothing is pending and no fallback is to be skipped, whose row actQuickly takes. quick says
// how it was taken; the rest goes to takeControl.
[[gnu::always_inline]] inline const uint8_t* takeControlQuickly(const uint8_t* p,
                                                                const uint8_t* end, RtfResult& r,
                                                                QuickTaken& quick) {
  quick = NOT_TAKEN;
  if ((Reader.pending | Reader.fallbackLeft) == 0) [[likely]] {
    const char* const text = reinterpret_cast<const char*>(p);
    const uint8_t first = CONTROL_BYTES[*p];  // the 0 at end goes the other way
    if (first & CONTROL_LETTER) {
      const uint8_t* q = p + 1;
      while (CONTROL_BYTES[*q] & CONTROL_LETTER) ++q;  // *end is no letter
      const size_t letters = static_cast<size_t>(q - p);
      const uint8_t* const digits = q;
      uint32_t value = 0;
      for (; isDigit(*q); ++q) value = value * 10 + static_cast<uint32_t>(*q - '0');  // nor a digit
      const uint8_t delimiter = CONTROL_BYTES[*q];
      if (!(delimiter & CONTROL_OTHER_WAY)) [[likely]] {
        const QuickKeyword* entry;
        QuickKind kind;
        if (letters <= 8) [[likely]] {
          kind = quickKindAt(text, letters, entry);
        } else {
          entry = &QUICK_KEYWORDS[findKeywordAt(text, letters) + 1];  // -1 for no row
          kind = entry->kind;
        }
        const bool hasParam = q != digits;
        q += delimiter == CONTROL_SPACE;
        quick = actQuickly(*entry, kind, value, hasParam, q, end, r);
        if (quick != NOT_TAKEN) [[likely]]
          return q;
      }
    } else if (!(first & CONTROL_OTHER_WAY)) {
      const uint8_t* q = p + 1;
      const QuickKeyword* entry;
      const QuickKind kind = quickKindAt(text, 1, entry);
      quick = actQuickly(*entry, kind, 0, false, q, end, r);
      if (quick != NOT_TAKEN) [[likely]]
        return q;
    }
  }
  return takeControl(p, end, r);
}

// The tokens of a block, as the token loop would take them from each token's first byte in the
// text mode where the character set does not keep its high bytes (on the reading-ahead thread:
// it reads nothing but the block and the constant tables). A token that the loop takes in a
// way of its own (a CR, a 0x1A, a word cut by the block's end) is LEXED_OTHER, and the tokens go
// on after it at a place where the loop may stand again, checked where they are used. Between
// two tokens stand only the bytes the loop drops (LF, NUL).
void lexBlock(AheadBlock& block) {
  auto* const tokens = static_cast<LexedToken*>(block.work);
  const uint8_t* const base = block.bytes;
  const uint8_t* const end = base + block.size;
  const uint8_t* p = base;
  size_t n = 0;
  const auto add = [&](LexedKind kind, const uint8_t* from, const uint8_t* to) -> LexedToken& {
    LexedToken& token = tokens[n++];
    token.at = static_cast<uint16_t>(from - base);
    token.lengthLess1 = static_cast<uint16_t>(to - from - 1);
    token.kind = kind;
    return token;
  };
  while (p != end && n != LEXED_TOKENS) {
    const uint8_t c = *p;
    switch (TOKEN_KINDS[c]) {
      case TOKEN_TEXT: {
        const uint8_t* const last = findMember<RUN_STOPS_TRANSLATED>(p + 1, end);
        add(LEXED_TEXT, p, last);
        p = last;
        break;
      }
      case TOKEN_HIGH:
      case TOKEN_SINGLE:
        add(LEXED_BYTE, p, p + 1);
        ++p;
        break;
      case TOKEN_OPEN:
        add(LEXED_OPEN, p, p + 1);
        ++p;
        break;
      case TOKEN_CLOSE:
        add(LEXED_CLOSE, p, p + 1);
        ++p;
        break;
      case TOKEN_CONTROL: {
        // A word with a parameter of no sign and a delimiter of its own, as takeControlQuickly
        // scans it; anything else as scanWholeControl does.
        if (CONTROL_BYTES[p[1]] & CONTROL_LETTER) {  // the 0 at end is no letter
          const char* const text = reinterpret_cast<const char*>(p + 1);
          const uint8_t* q = p + 2;
          while (CONTROL_BYTES[*q] & CONTROL_LETTER) ++q;
          const size_t letters = static_cast<size_t>(q - (p + 1));
          const uint8_t* const digits = q;
          uint32_t value = 0;
          for (; isDigit(*q); ++q) value = value * 10 + static_cast<uint32_t>(*q - '0');
          const uint8_t delimiter = CONTROL_BYTES[*q];
          if (!(delimiter & CONTROL_OTHER_WAY)) [[likely]] {
            const bool hasParam = q != digits;
            q += delimiter == CONTROL_SPACE;
            LexedToken& token = add(LEXED_CONTROL, p, q);
            token.row = static_cast<int16_t>(letters <= 8 ? findShortKeywordAt(text, letters)
                                                          : findKeywordAt(text, letters));
            token.scan = static_cast<uint8_t>(std::min<size_t>(letters, MAX_WORD_LETTERS) |
                                              (hasParam ? LEXED_HAS_PARAM : 0));
            token.value = value;
            p = q;
            break;
          }
        }
        ControlScan scan{SCAN_FIRST, false, false, 0, 0, nullptr, {}};
        int row;
        const uint8_t* const after = scanWholeControl(p + 1, end, scan, row);
        if (after == nullptr) {
          // Cut by the block's end, or by a CR or 0x1A: the loop reads it from the bytes.
          add(LEXED_OTHER, p, p + 1);
          p = std::find_if(p + 1, end, [](uint8_t b) { return !LETTERS[b] && !isDigit(b); });
          if (p != end) ++p;
          break;
        }
        const uint8_t* last = after;
        const bool escape = scan.length == 1 && p[1] == '\'';
        for (int digits = 0; escape && digits < 2 && last != end && hexDigitValue(*last) >= 0;
             ++digits) {
          ++last;
        }
        LexedToken& token = add(escape ? LEXED_ESCAPE : LEXED_CONTROL, p, last);
        token.row = static_cast<int16_t>(row);
        token.scan = static_cast<uint8_t>(scan.length | (scan.hasParam ? LEXED_HAS_PARAM : 0) |
                                          (scan.negative ? LEXED_NEGATIVE : 0));
        token.value = scan.value;
        p = last;
        break;
      }
      case TOKEN_DROPPED:
        ++p;
        break;
      case TOKEN_RETURN:
        add(LEXED_OTHER, p, p + 1);
        p = end - p < 2 ? end : p + 2;
        break;
      case TOKEN_END_OF_FILE:
        add(LEXED_OTHER, p, p + 1);
        p = end;
        break;
    }
  }
  block.workCount = n;
}

// Where the token loop leaves the block, unless the writer has stopped the reading (which puts
// the position at the end).
inline void leaveAt(const uint8_t* p) {
  if (!Input.stopped) Input.pos = p;
}

// A closing brace, the reader after it at p: true when the token loop ends there, with done and
// the result r set: the group that the first brace opened has closed, and the document ends
// there, or the mode has changed.
inline bool closeEndsTokens(const uint8_t* p, bool& done, RtfResult& r) {
  r = closeGroup();
  if (r == RTF_OK && Reader.groups.empty()) {
    leaveAt(p);
    done = true;
    r = endOfDocument();
    return true;
  }
  if (Reader.mode != MODE_TEXT) {
    leaveAt(p);
    done = r != RTF_OK;
    return true;
  }
  return false;
}

// The token loop: while the mode is MODE_TEXT and no byte is pushed back, the tokens of the
// block are taken straight from it. Returns at the end of the block, when the mode changes, or
// with the parse over (done set, the result returned); and after the token that reaches stop
// (at most the block's end), or the first token that stands in the next block, if stop is
// short of the end.
RtfResult takeTokens(bool& done, const uint8_t* stop) {
  const uint8_t* p = Input.pos;
  const uint8_t* end = Input.end;
  RtfResult r = RTF_OK;
  while (p < stop) {
    const uint8_t c = *p;
    Input.pos = p;  // where the reader stands while the token is acted on (readerOffset)
    switch (TOKEN_KINDS[c]) {
      case TOKEN_HIGH:
        if (!keepsHighBytes()) {
          r = takeTextByte(c);
          ++p;
          break;
        }
        [[fallthrough]];
      case TOKEN_TEXT:
        p = takeTextRun(p, end);
        break;
      case TOKEN_SINGLE:
        r = takeTextByte(c);
        ++p;
        break;
      case TOKEN_OPEN:
        ++p;
        r = openGroup();
        if (r == RTF_OK) [[likely]]
          continue;  // nothing the writer does
        break;
      case TOKEN_CLOSE:
        ++p;
        if (closeGroupQuickly()) [[likely]]
          continue;
        if (closeEndsTokens(p, done, r)) return r;
        break;
      case TOKEN_CONTROL: {
        QuickTaken quick;
        if (const uint8_t* next = takeControlQuickly(p + 1, end, r, quick)) {
          p = next;
          if (quick == TAKEN_QUIETLY) continue;
          if (quick == TAKEN_WITH_TEXT) break;
        } else {
          // Cut by the end of the block or by a byte the reading rules change.
          const uint32_t blocks = Input.blocksRead;
          Input.pos = p + 1;
          r = scanControl();
          p = Input.pos;
          // In the next block now: to its end, or back to its tokens found ahead.
          if (Input.blocksRead != blocks) stop = Input.tokens == nullptr ? Input.end : p;
          end = Input.end;
          if (Input.hasPushedBack) {
            done = r != RTF_OK;
            return r;
          }
        }
        // The digits of a \' escape, as the general path takes them.
        while (Reader.mode == MODE_HEX && r == RTF_OK && p != end && hexDigitValue(*p) >= 0) {
          r = takeHexDigit(*p++);
        }
        if (Reader.mode != MODE_TEXT) {
          leaveAt(p);
          done = r != RTF_OK;
          return r;
        }
        break;
      }
      case TOKEN_DROPPED:
        ++p;
        continue;
      case TOKEN_RETURN: {
        // The byte after the CR is taken as it is: a CR, LF or NUL is dropped, 0x1A ends the
        // input, syntax is syntax, and any other byte is a character on its own.
        if (end - p < 2) {
          leaveAt(p);
          return RTF_OK;
        }
        const uint8_t next = p[1];
        const TokenKind kind = TOKEN_KINDS[next];
        if (kind == TOKEN_RETURN || kind == TOKEN_DROPPED) {
          p += 2;
          continue;
        }
        if (kind == TOKEN_OPEN || kind == TOKEN_CLOSE || kind == TOKEN_CONTROL ||
            kind == TOKEN_END_OF_FILE) {
          ++p;
          continue;
        }
        r = takeTextByte(next);
        p += 2;
        break;
      }
      case TOKEN_END_OF_FILE:
        leaveAt(p);
        endInput();
        done = true;
        return Reader.groups.empty() ? RTF_OK : RTF_ERR_UNCLOSED_GROUP;
      default:
        __builtin_unreachable();  // every byte has its kind
    }
    if (r != RTF_OK || Input.stopped) [[unlikely]] {
      // An error, or the writer has stopped the reading: the general path meets the end.
      leaveAt(p);
      done = r != RTF_OK;
      return r;
    }
  }
  leaveAt(p);
  return RTF_OK;
}

// The token loop over the tokens found ahead, from the token i, which stands where the reader
// does: what takeTokens does at each. Returns where a token leaves it to the bytes, or as
// takeTokens does; *next: the token after the last one taken. Each token's step jumps straight
// to the next token's, which the processor foresees better than one jump that all share.
RtfResult takeLexed(bool& done, size_t i, size_t* next) {
  static const void* const STEPS[] = {&&text,    &&byte,    &&open, &&close,
                                      &&control, &&control, &&other};
  static_assert(LEXED_TEXT == 0 && LEXED_BYTE == 1 && LEXED_OPEN == 2 && LEXED_CLOSE == 3 &&
                LEXED_CONTROL == 4 && LEXED_ESCAPE == 5 && LEXED_OTHER == 6);
  const LexedToken* const first = Input.tokens;
  const LexedToken* const last = first + Input.tokenCount;
  const LexedToken* t = first + i;
  const uint8_t* const base = Input.block;
  const uint8_t* const end = Input.end;
  const auto after = [&] { return base + t->at + t->lengthLess1 + 1; };
  RtfResult r = RTF_OK;
#define KALVEN_NEXT_TOKEN()         \
  do {                              \
    if (++t == last) goto finished; \
    Input.pos = base + t->at;       \
    goto* STEPS[t->kind];           \
  } while (false)
  Input.pos = base + t->at;
  goto* STEPS[t->kind];
text:
  if (keepsHighBytes()) [[unlikely]]
    goto other;
  takeRun(base + t->at, after());
  if (Input.stopped) [[unlikely]]
    goto ended;
  KALVEN_NEXT_TOKEN();
byte:
  if (keepsHighBytes()) [[unlikely]]
    goto other;
  r = takeTextByte(base[t->at]);
  if (r != RTF_OK || Input.stopped) [[unlikely]]
    goto ended;
  KALVEN_NEXT_TOKEN();
open:
  r = openGroup();
  if (r != RTF_OK) [[unlikely]]
    goto ended;
  KALVEN_NEXT_TOKEN();  // nothing the writer does
close:
  if (closeGroupQuickly()) [[likely]]
    KALVEN_NEXT_TOKEN();
  if (closeEndsTokens(after(), done, r)) {
    *next = static_cast<size_t>(t - first) + 1;
    return r;
  }
  if (r != RTF_OK || Input.stopped) [[unlikely]]
    goto ended;
  KALVEN_NEXT_TOKEN();
control : {
  const uint8_t* const at = base + t->at;
  if ((Reader.pending | Reader.fallbackLeft | (t->scan & LEXED_NEGATIVE)) == 0) [[likely]] {
    const QuickKeyword& entry = QUICK_KEYWORDS[t->row + 1];  // -1 for no row
    const uint8_t* q = at + 2;  // past the backslash and the symbol: an escape's digits
    const QuickTaken quick =
        actQuickly(entry, entry.kind, t->value, (t->scan & LEXED_HAS_PARAM) != 0, q, end, r);
    if (quick == TAKEN_QUIETLY) KALVEN_NEXT_TOKEN();
    if (quick == TAKEN_WITH_TEXT) {
      if (r != RTF_OK || Input.stopped) [[unlikely]]
        goto ended;
      KALVEN_NEXT_TOKEN();
    }
  }
  // The letters are read where they stand: the scan's own copy is left unset.
  ControlScan scan;
  scan.stage = SCAN_DIGITS;
  scan.negative = (t->scan & LEXED_NEGATIVE) != 0;
  scan.hasParam = (t->scan & LEXED_HAS_PARAM) != 0;
  scan.length = static_cast<uint8_t>(t->scan & LEXED_LETTERS);
  scan.value = t->value;
  scan.text = reinterpret_cast<const char*>(at + 1);
  r = actOnControl(scan, t->row);
  if (Reader.mode != MODE_TEXT || t->kind == LEXED_ESCAPE) {
    // An escape's digits, as the token loop takes them: those its token spans, as a rule.
    const uint8_t* p = t->kind == LEXED_ESCAPE ? at + 2 : after();
    while (Reader.mode == MODE_HEX && r == RTF_OK && p != end && hexDigitValue(*p) >= 0) {
      r = takeHexDigit(*p++);
    }
    if (Reader.mode != MODE_TEXT || p != after()) {
      // Out of the text, or the reader stands elsewhere than the tokens go on.
      leaveAt(p);
      *next = static_cast<size_t>(t - first) + 1;
      done = r != RTF_OK;
      return r;
    }
  }
  if (r != RTF_OK || Input.stopped) [[unlikely]]
    goto ended;
  KALVEN_NEXT_TOKEN();
}
#undef KALVEN_NEXT_TOKEN
other:
  // Left to the bytes.
  leaveAt(base + t->at);
  *next = static_cast<size_t>(t - first);
  return RTF_OK;
ended:
  // An error, or the writer has stopped the reading: the general path meets the end.
  leaveAt(after());
  *next = static_cast<size_t>(t - first) + 1;
  done = r != RTF_OK;
  return r;
finished:
  --t;
  leaveAt(after());
  *next = Input.tokenCount;
  return RTF_OK;
}

// The token loop of a block read ahead: the tokens found ahead wherever they stand where the
// reader does, the bytes themselves elsewhere. Returns as takeTokens does.
RtfResult takeBlock(bool& done) {
  for (;;) {
    const uint8_t* const p = Input.pos;
    if (p == Input.end) return RTF_OK;
    const LexedToken* const tokens = Input.tokens;
    const size_t count = Input.tokenCount;
    const auto place = static_cast<uint32_t>(p - Input.block);
    size_t i = Input.nextToken;
    while (i != count && tokens[i].at < place) ++i;
    Input.nextToken = i;
    // The reader stands at a token, or where the token before ended (with only dropped bytes
    // up to the next).
    const bool standsAtToken =
        i != count &&
        (tokens[i].at == place || (i != 0 && tokens[i - 1].kind != LEXED_OTHER &&
                                   tokens[i - 1].at + tokens[i - 1].lengthLess1 + 1u == place));
    const uint32_t blocks = Input.blocksRead;
    RtfResult r = RTF_OK;
    if (standsAtToken && tokens[i].kind != LEXED_OTHER) {
      size_t next = i;
      r = takeLexed(done, i, &next);
      Input.nextToken = next;
      if (done || Input.hasPushedBack || Reader.mode != MODE_TEXT || Input.stopped) return r;
    }
    if (Input.pos == p) {
      // Up to the next token, or past it: then the next one is tried.
      const uint8_t* const stop =
          i == count ? Input.end : Input.block + tokens[i].at + (tokens[i].at == place);
      r = takeTokens(done, stop);
      if (done || Input.hasPushedBack || Reader.mode != MODE_TEXT || Input.stopped) return r;
    }
    if (Input.blocksRead != blocks) {
      // A word went on into the next block.
      if (Input.tokens == nullptr) return r;
      continue;
    }
    if (Input.pos == p) return r;  // left to the byte at a time
  }
}

}  // namespace

RtfResult parseBlocks();

RtfResult parseRtfStream(Source& in) {
  finishReadAhead();
  startInput(in);
  struct Finish {
    ~Finish() { finishReadAhead(); }
  } finish;
  return parseBlocks();
}

RtfResult parseBlocks() {
  Hex = {0, 2};
  for (;;) {
    if (Reader.mode == MODE_TEXT && !Input.hasPushedBack) {
      bool done = false;
      const RtfResult r = Input.tokens != nullptr ? takeBlock(done) : takeTokens(done, Input.end);
      if (done) return r;
      if (Input.hasPushedBack || Reader.mode != MODE_TEXT) continue;
    }

    const int c = readByte();
    if (c == END_OF_INPUT) return Reader.groups.empty() ? RTF_OK : RTF_ERR_UNCLOSED_GROUP;

    if (Reader.mode == MODE_BINARY) {
      if (--Reader.binaryRemaining <= 0) Reader.mode = MODE_TEXT;
      if (Reader.discardEscape) {
        if (Reader.mode == MODE_TEXT) Reader.discardEscape = 0;
        continue;
      }
      if (RtfResult r = emitTextChar(static_cast<uint8_t>(c)); r != RTF_OK) return r;
      continue;
    }

    RtfResult r = RTF_OK;
    switch (c) {
      case '{':
        r = openGroup();
        break;
      case '}':
        r = closeGroup();
        // The group that the first brace opened has closed: the document ends there.
        if (r == RTF_OK && Reader.groups.empty()) return endOfDocument();
        break;
      case '\\':
        r = scanControl();
        break;
      case LF:
      case CR:
      case NUL:
        break;
      default:
        if (Reader.mode == MODE_TEXT) {
          r = takeTextByte(static_cast<uint8_t>(c));
        } else if (Reader.mode == MODE_HEX) {
          r = takeHexDigit(c);
        } else {
          r = RTF_ERR_READER_MODE;
        }
        break;
    }
    if (r != RTF_OK) return r;
  }
}

RtfResult openGroup() {
  if (RtfResult r = Reader.groups.push(Reader); r != RTF_OK) return r;
  Reader.mode = MODE_TEXT;
  Reader.fallbackLeft = 0;
  Reader.pending = 0;
  ++Reader.groupDepth;
  return RTF_OK;
}

namespace {

// A closing brace has left the destination closing (not a group inside it).
[[gnu::noinline]] RtfResult leaveDestination(Destination closing) {
  switch (closing) {
    case DEST_FIELD_INSTRUCTION:
      return finishFieldInstruction();
    case DEST_NOTE:
      endNote();
      break;
    case DEST_PN:
      endParagraphNumber();
      break;
    default:
      break;
  }
  return RTF_OK;
}

}  // namespace

RtfResult closeGroup() {
  if (Reader.groups.empty()) return RTF_ERR_UNMATCHED_CLOSE;
  const Destination closing = Reader.destination;
  const GroupState& saved = Reader.groups.top();
  restoreGroup(saved, routeStays(saved));
  // The state is restored: the saved one goes last, so that nothing is kept across its pop.
  if (closing != Reader.destination) [[unlikely]] {
    Reader.groups.pop();
    return leaveDestination(closing);
  }
  Reader.groups.pop();
  return RTF_OK;
}

namespace {

RtfResult scanControl() {
  ControlScan scan;
  scan.stage = SCAN_FIRST;
  scan.negative = scan.hasParam = false;
  scan.length = 0;
  scan.value = 0;
  scan.text = scan.word;
  // Straight from the block; what is left, at the edge of the block or at a byte the reading
  // rules change, is read byte by byte and handed to the same scan.
  if (!Input.hasPushedBack) {
    const uint8_t* p = Input.pos;
    const bool done = scanControlBytes<true>(scan, p, Input.end);
    Input.pos = p;
    if (done) return actOnControl(scan);
    // The block is about to be refilled: the letters move into the scan's own buffer.
    if (scan.text != scan.word) {
      std::memmove(scan.word, scan.text, scan.length);
      scan.text = scan.word;
    }
  }
  for (;;) {
    const int c = readByte();
    if (c == END_OF_INPUT) {
      // The end of the input ends a word, but not a backslash or a parameter's minus sign.
      if (scan.stage == SCAN_FIRST || (scan.negative && !scan.hasParam)) {
        return RTF_ERR_EOF_IN_CONTROL;
      }
      return actOnControl(scan);
    }
    const uint8_t byte = static_cast<uint8_t>(c);
    const uint8_t* p = &byte;
    if (scanControlBytes<false>(scan, p, &byte + 1)) {
      if (p == &byte) pushBack(c);
      return actOnControl(scan);
    }
  }
}

}  // namespace
