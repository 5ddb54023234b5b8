// Writes a Memo document of a given size that reads like real writing: the preamble with a
// header and footer holding fields, then paragraphs of sentences with bold and underlined
// words, tabs, date, time and page-number fields, short outlines, page breaks, and accented
// words of the PC character set for about 1% of the bytes. The same size gives the same bytes.
//
//   make_memo_doc BYTES OUTPUT.doc
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "memo/memo_format.h"

namespace {

// The order and number of the words are part of the output: a draw picks by index, so adding or
// moving a word changes the document for a given size.
constexpr std::string_view WORDS[] = {
    "the",       "of",      "and",      "to",       "in",         "a",       "is",
    "that",      "for",     "it",       "as",       "was",        "with",    "be",
    "by",        "on",      "not",      "he",       "this",       "are",     "or",
    "his",       "from",    "at",       "which",    "but",        "have",    "an",
    "had",       "they",    "you",      "were",     "their",      "one",     "all",
    "we",        "can",     "her",      "has",      "there",      "been",    "if",
    "more",      "when",    "will",     "would",    "who",        "so",      "meeting",
    "letter",    "garden",  "morning",  "evening",  "council",    "report",  "budget",
    "village",   "station", "weather",  "children", "kitchen",    "journey", "summer",
    "winter",    "market",  "library",  "question", "answer",     "minutes", "members",
    "treasurer", "agreed",  "proposed", "decided",  "written",    "printed", "delivered",
    "returned",  "quickly", "slowly",   "together", "afterwards", "perhaps", "certainly",
    "usually",   "palmtop", "document", "numbers",  "pages",      "notes",   "address",
    "telephone", "Tuesday", "October",  "Monday",
};

// Words with one letter of the PC character set above 0x7F (code page 850).
constexpr std::string_view ACCENTED_WORDS[] = {
    "caf\x82",
    "M\x81ller",
    "na\x8Bve",
    "fa\x87"
    "ade",
    "se\xA4or",
    "J\x84ger",
    "r\x82sum\x82",
    "Z\x81rich",
    "K\x94ln",
    "d\x82j\x85",
    "cr\x8Ame",
    "\x85 la carte",
};

// A small deterministic generator (xorshift), so that a size always gives the same document.
struct Random {
  // Must not start at 0: shifting and xoring 0 gives 0 again, and each draw would be 0. From any
  // other value the three steps never reach 0, as each can be undone.
  uint64_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 32);
  }
  // Gives 0 to n - 1; n must not be 0.
  uint32_t below(uint32_t n) { return next() % n; }
};

template <size_t N>
void append(std::string& out, const std::array<uint8_t, N>& bytes) {
  out.append(reinterpret_cast<const char*>(bytes.data()), N);
}

// The text must end before the last two bytes of the object, and its length must fit the one byte
// at 5; the caller sees to both. Bytes not set here stay 0.
void appendPageObject(std::string& out, GledType type, const std::string& text) {
  std::array<uint8_t, PAGE_OBJECT_SIZE> object{};
  object[0] = GLED_MARKER;
  // Byte 1 holds the index of the closing marker, and the byte before that marker holds its own
  // index. The 15-byte outline object below follows the same pattern with 14 and 13.
  object[1] = PAGE_OBJECT_SIZE - 1;
  object[2] = type;
  object[5] = static_cast<uint8_t>(text.size());
  std::memcpy(object.data() + PAGE_TEXT_OFFSET, text.data(), text.size());
  object[PAGE_OBJECT_SIZE - 2] = PAGE_OBJECT_SIZE - 2;
  object[PAGE_OBJECT_SIZE - 1] = GLED_MARKER;
  append(out, object);
}

void appendOutline(std::string& out, uint8_t level, uint8_t counter) {
  std::array<uint8_t, 15> object{GLED_MARKER, 14, GLED_OUTLINE, level};
  // Only the counter of the item's own level is set, the others stay 0. A level above
  // OUTLINE_MAX_LEVEL has no counter, so the argument is then ignored.
  if (level <= OUTLINE_MAX_LEVEL) object[OUTLINE_OFFSET_COUNTERS + level] = counter;
  object[13] = 13;
  object[14] = GLED_MARKER;
  append(out, object);
}

std::string preamble() {
  std::string out;
  append(out, MEMO_SETTINGS_TEMPLATE);
  std::string header = "Minutes of the village council\tpage ";
  const FieldObject page = fieldObject(GLED_FIELD_PAGE_NUMBER);
  // The field goes into the text as raw bytes, so the length stored for the header counts them
  // too: 36 characters plus the size of the field object.
  header.append(reinterpret_cast<const char*>(page.data()), page.size());
  appendPageObject(out, GLED_HEADER, header);
  std::string footer = "Printed ";
  const FieldObject date = fieldObject(GLED_FIELD_DATE);
  footer.append(reinterpret_cast<const char*>(date.data()), date.size());
  appendPageObject(out, GLED_FOOTER, footer);
  return out;
}

// One paragraph: a few sentences, each of several words, some marked or accented.
void appendParagraph(std::string& out, Random& random, uint64_t& highBytes, uint64_t written) {
  if (random.below(8) == 0) out += '\t';
  const uint32_t sentences = 1 + random.below(5);
  for (uint32_t s = 0; s < sentences; ++s) {
    const uint32_t words = 4 + random.below(14);
    for (uint32_t w = 0; w < words; ++w) {
      if (w > 0) out += ' ';
      // One draw decides the word's marking, so the cases exclude each other: 0 and 1 bold, 2
      // underlined, 3 a comma after it, 4 to 99 plain.
      const uint32_t roll = random.below(100);
      const bool bold = roll < 2;
      const bool underline = roll == 2;
      if (bold) append(out, attributeObject(GLED_BOLD_ON));
      if (underline) append(out, attributeObject(GLED_UNDERLINE_ON));
      // About one byte in a hundred above 0x7F over the whole document.
      if (highBytes * 100 < written + out.size()) {
        // Here out is the part not yet in the file, so written + out.size() is the whole document
        // so far. With 30 high bytes counted, the next accented word comes once the total passes
        // 3000.
        const std::string_view word = ACCENTED_WORDS[random.below(std::size(ACCENTED_WORDS))];
        // The cast matters where char is signed: 0x82 would be negative there and never counted. A
        // word can add more than one, and bytes inside objects are not counted.
        for (char c : word) highBytes += static_cast<uint8_t>(c) >= 0x80;
        out += word;
      } else {
        std::string_view word = WORDS[random.below(std::size(WORDS))];
        if (w == 0) {
          // Capitalizes the first word of a sentence, "the" to "The"; "Tuesday" is already below
          // 'a' and stays. Accented words take the other branch and keep their case.
          out += static_cast<char>(word[0] >= 'a' ? word[0] - 'a' + 'A' : word[0]);
          word.remove_prefix(1);
        }
        out += word;
      }
      if (bold) append(out, attributeObject(GLED_BOLD_OFF));
      if (underline) append(out, attributeObject(GLED_UNDERLINE_OFF));
      // Never after the last word, where the sentence's own mark follows.
      if (roll == 3 && w + 1 < words) out += ',';
    }
    if (random.below(40) == 0) {
      out += " on ";
      append(out, fieldObject(random.below(2) ? GLED_FIELD_DATE : GLED_FIELD_TIME));
    }
    // The && binds before the ?:, and its right side draws a number only for the last sentence.
    // Drawing for each sentence would shift all later draws and change the document.
    out += s + 1 == sentences && random.below(10) == 0 ? ':' : '.';
    if (s + 1 < sentences) out += ' ';
  }
  out += "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_memo_doc BYTES OUTPUT.doc\n", stderr);
    return 2;
  }
  const uint64_t size = std::strtoull(argv[1], nullptr, 10);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 2;
  }
  // The fixed seed makes equal sizes give equal bytes.
  Random random{0x9E3779B97F4A7C15ull};
  uint64_t written = 0;
  uint64_t highBytes = 0;
  uint32_t paragraphs = 0;
  std::string chunk = preamble();
  // The size is a lower bound: whole paragraphs are added until it is reached, so the file usually
  // ends a little past it. A size no larger than the preamble gives the preamble alone.
  while (written + chunk.size() < size) {
    ++paragraphs;
    // Paragraph 300 is also a multiple of 50, so the page break comes first and the outline
    // follows it.
    if (paragraphs % 300 == 0) append(chunk, fieldObject(GLED_FIELD_PAGE_BREAK));
    if (paragraphs % 50 == 0) {
      // A short outline: three items at level 0, the second with two below it.
      for (uint8_t item = 0; item < 3; ++item) {
        appendOutline(chunk, 0, item);
        appendParagraph(chunk, random, highBytes, written);
        // The inner loop runs only under the second item, so the levels come out as 0, 0, 1, 1, 0,
        // each with a paragraph of its own.
        for (uint8_t sub = 0; item == 1 && sub < 2; ++sub) {
          appendOutline(chunk, 1, sub);
          appendParagraph(chunk, random, highBytes, written);
        }
      }
      appendOutline(chunk, OUTLINE_LEVEL_END, 0);
    }
    if (paragraphs % 97 == 0) {
      chunk += "Page ";
      append(chunk, fieldObject(GLED_FIELD_PAGE_NUMBER));
      chunk += "\r\n";
    }
    appendParagraph(chunk, random, highBytes, written);
    if (chunk.size() >= 1 << 16) {
      std::fwrite(chunk.data(), 1, chunk.size(), out);
      // Moving the size from chunk to written keeps their sum the same, and both the loop's end
      // and the share of accented words depend on that sum.
      written += chunk.size();
      chunk.clear();
    }
  }
  // What is left since the last full block of 65536 bytes, possibly nothing.
  std::fwrite(chunk.data(), 1, chunk.size(), out);
  written += chunk.size();
  // Buffered bytes may reach the file only now, so a full disk can first show here. This gives
  // status 1, while bad arguments or an unopened file give 2.
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(stderr, "%s: %llu bytes, %.2f%% above 0x7F\n", argv[2],
               static_cast<unsigned long long>(written), 100.0 * highBytes / written);
  return 0;
}
