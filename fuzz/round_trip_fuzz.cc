// Memo document -> RTF -> Memo document on any bytes. The bytes are first made into a document
// that can come back: outline objects, unknown objects, a cut last object and header or footer
// bytes that a page text cannot carry are left out, and a second non-empty header or footer
// too (the reader would join the texts). Converted there and back, that document must give its
// normalised form exactly:
// - the preamble as we write it: the settings template, then the header and the footer text
//   (fields in canonical bytes);
// - a body in which attribute objects stand only in front of a character (after its field)
//   and only where the attribute changed, every text byte as it was, and fields in their
//   canonical bytes.
// Both conversions must report nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"

namespace {

constexpr size_t PAGE_TEXT_MAX = 79;

std::string bytesOf(const FieldObject& o) { return std::string(o.begin(), o.end()); }
std::string bytesOf(const AttributeObject& o) { return std::string(o.begin(), o.end()); }

struct Sample {
  std::string doc;       // what is converted
  std::string expected;  // what must come back
};

// One object as readGledObject frames it: the bytes taken (marker included) and the
// object buffer (bytes not read are 0x00).
struct Framed {
  std::string taken;
  uint8_t buffer[GLED_BUFFER_SIZE];
  bool hasType;
  bool truncated;
};

Framed frameObject(const uint8_t* data, size_t size, size_t at) {
  Framed f{};
  f.buffer[0] = GLED_MARKER;
  size_t end = at + 1;
  if (end >= size) {
    f.truncated = true;
  } else {
    const size_t length = data[end];
    f.buffer[1] = data[end];
    ++end;
    if (length >= 2) {
      const size_t wanted = length - 1;
      const size_t got = std::min(wanted, size - end);
      for (size_t i = 0; i < got; ++i) f.buffer[2 + i] = data[end + i];
      end += got;
      f.hasType = got > 0;
      f.truncated = got < wanted;
    }
  }
  f.taken.assign(reinterpret_cast<const char*>(data + at), end - at);
  return f;
}

// A page text made safe: its text area in the document we convert, and the text it comes back
// as. Items: whole fields of sub-type 0-2 (written canonically) and bytes other than 0x00 and
// 0x05 (which stands for the 0x00 of a date field in a captured text); no 0xFF may stand two bytes
// before an '@', since the expansion passes would read a field there.
struct PageText {
  std::string area;  // PAGE_TEXT_AREA bytes
  std::string back;  // the captured text with 0x00 for a date's sub-type
};

PageText pageTextOf(const uint8_t* area) {
  struct Item {
    bool field;
    uint8_t value;  // the byte, or the field's sub-type
  };
  std::vector<Item> items;
  size_t backSize = 0;
  for (int i = 0; i < PAGE_TEXT_AREA;) {
    const uint8_t b = area[i];
    const bool field = b == GLED_MARKER && i + 7 < PAGE_TEXT_AREA && area[i + 2] == GLED_FIELD &&
                       area[i + 4] <= GLED_FIELD_PAGE_NUMBER;
    if (!field && b == 0x00) break;
    const size_t itemBack = field ? FIELD_OBJECT_SIZE : 1;
    const bool carried = field || b != NUL_PLACEHOLDER;
    if (carried) {
      if (backSize + itemBack > PAGE_TEXT_MAX) break;
      backSize += itemBack;
      items.push_back({field, field ? area[i + 4] : b});
    }
    i += field ? FIELD_OBJECT_SIZE : 1;
  }
  std::string text;
  std::vector<bool> plain;
  for (const Item& item : items) {
    const std::string bytes = item.field
                                  ? bytesOf(fieldObject(static_cast<GledFieldType>(item.value)))
                                  : std::string(1, static_cast<char>(item.value));
    text += bytes;
    plain.insert(plain.end(), bytes.size(), !item.field);
  }
  // The expansion would also read a field's closing 0xFF, a byte and an '@' as the start of a
  // field; the '@' is then a plain byte (a field has 0x07 or 0xFF there), and becomes 'A'.
  for (size_t p = 0; p + 2 < text.size(); ++p) {
    if (static_cast<uint8_t>(text[p]) != GLED_MARKER || text[p + 2] != '@') continue;
    if (plain[p]) {
      text[p] = 'x';
    } else if (plain[p + 2]) {
      text[p + 2] = 'A';
    }
  }
  PageText page;
  page.area = text;
  page.area.resize(PAGE_TEXT_AREA, '\0');
  for (size_t p = 0; p < text.size();) {
    if (!plain[p]) {
      page.back += text.substr(p, FIELD_OBJECT_SIZE);
      p += FIELD_OBJECT_SIZE;
    } else {
      page.back += text[p++];
    }
  }
  return page;
}

// The page object writeMemoPreamble makes of a captured text.
std::string pageObject(GledType type, const std::string& back) {
  std::string o = {static_cast<char>(GLED_MARKER),
                   static_cast<char>(PAGE_OBJECT_SIZE - 1),
                   static_cast<char>(type),
                   0,
                   0,
                   static_cast<char>(back.size()),
                   0};
  o += back;
  o.resize(PAGE_OBJECT_SIZE - 2, '\0');
  o += {static_cast<char>(PAGE_OBJECT_SIZE - 2), static_cast<char>(GLED_MARKER)};
  return o;
}

Sample sampleOf(const uint8_t* data, size_t size) {
  Sample s;
  std::string body;
  std::string headerBack;
  std::string footerBack;
  bool haveHeader = false;
  bool haveFooter = false;
  bool bold = false;
  bool underline = false;
  bool lastBold = false;
  bool lastUnderline = false;
  const auto attributes = [&] {
    if (bold != lastBold) body += bytesOf(attributeObject(bold ? GLED_BOLD_ON : GLED_BOLD_OFF));
    if (underline != lastUnderline) {
      body += bytesOf(attributeObject(underline ? GLED_UNDERLINE_ON : GLED_UNDERLINE_OFF));
    }
    lastBold = bold;
    lastUnderline = underline;
  };

  for (size_t i = 0; i < size;) {
    const uint8_t c = data[i];
    if (c != GLED_MARKER) {
      s.doc.push_back(static_cast<char>(c));
      ++i;
      attributes();
      body.push_back(static_cast<char>(c));
      continue;
    }
    const Framed f = frameObject(data, size, i);
    i += f.taken.size();
    if (f.truncated) break;
    if (!f.hasType) continue;
    const uint8_t type = f.buffer[GLED_OFFSET_TYPE];
    switch (type) {
      case GLED_SETTINGS:
        s.doc += f.taken;  // read, and nothing written
        break;
      case GLED_HEADER:
      case GLED_FOOTER: {
        const PageText page = pageTextOf(f.buffer + PAGE_TEXT_OFFSET);
        bool& have = type == GLED_HEADER ? haveHeader : haveFooter;
        if (page.back.empty() || have) break;
        have = true;
        (type == GLED_HEADER ? headerBack : footerBack) = page.back;
        // The object as framed, with the safe text area.
        std::string object(reinterpret_cast<const char*>(f.buffer), PAGE_TEXT_OFFSET);
        object[GLED_OFFSET_LENGTH] = static_cast<char>(PAGE_OBJECT_SIZE - 1);
        object += page.area;
        object += {static_cast<char>(PAGE_OBJECT_SIZE - 2), static_cast<char>(GLED_MARKER)};
        s.doc += object;
        break;
      }
      case GLED_BOLD_OFF:
      case GLED_BOLD_ON:
        s.doc += f.taken;
        bold = type == GLED_BOLD_ON;
        break;
      case GLED_UNDERLINE_OFF:
      case GLED_UNDERLINE_ON:
        s.doc += f.taken;
        underline = type == GLED_UNDERLINE_ON;
        break;
      case GLED_FIELD: {
        const uint8_t subType = f.buffer[FIELD_OFFSET_SUBTYPE];
        if (subType > GLED_FIELD_PAGE_BREAK) break;
        s.doc += f.taken;
        body += bytesOf(fieldObject(static_cast<GledFieldType>(subType)));
        attributes();
        break;
      }
      default:
        break;  // outline and unknown objects are left out
    }
  }
  s.expected = std::string(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end()) +
               pageObject(GLED_HEADER, headerBack) + pageObject(GLED_FOOTER, footerBack) + body;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Sample s = sampleOf(data, size);
  const Conversion rtf = convertDoc(s.doc);
  if (rtf.outcome.badContent || rtf.outcome.writeFailed) {
    failCheck("Memo to RTF reported a problem with a document that can come back", s.doc);
  }
  const Conversion back = convertRtf(rtf.output);
  if (back.outcome.badContent || back.outcome.writeFailed) {
    failCheck("RTF to Memo reported a problem with RTF of our own", rtf.output);
  }
  // Both ways on the scalar scan path as well: the same RTF, the same document.
  checkScalarPathAgrees(rtf, convertDoc, s.doc);
  checkScalarPathAgrees(back, convertRtf, rtf.output);
  if (back.output != s.expected) {
    std::fprintf(stderr, "\nexpected:");
    for (size_t i = 0; i < s.expected.size(); ++i) {
      std::fprintf(stderr, "%s%02X", i % 32 == 0 ? "\n  " : " ",
                   static_cast<uint8_t>(s.expected[i]));
    }
    std::fprintf(stderr, "\nRTF:\n%s\n", rtf.output.c_str());
    failCheck("Memo -> RTF -> Memo is not the normalised document; got", back.output);
  }
  return 0;
}
