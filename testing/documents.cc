/*
 * Builds the fixed front part of a Memo document and checks converter output for structural
 * faults. memoDocumentFault goes through a document in file order: settings, header object, footer
 * object, then the body, where each 0xFF must start an object that bodyObjectSize recognises. The
 * checks stop at the first fault and, where a position helps, add its byte offset in the whole
 * document. Nothing is kept between calls.
 */
#include "testing/documents.h"

#include <cstdint>

#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"
#include "rtf/rtf_to_doc.h"

namespace {

constexpr size_t PAGE_TEXT_MAX = CAPTURE_SIZE - 1;
constexpr uint8_t PAGE_BACK_LENGTH = PAGE_OBJECT_SIZE - 2;

std::string at(const char* fault, size_t offset) {
  return std::string(fault) + " at " + std::to_string(offset);
}

// The page object at offset at: type, frame and a text length of at most 79 bytes, zero after it.
std::string pageObjectFault(const std::string& doc, size_t start, GledType type) {
  // Unsigned, so that bytes from 0x80 up compare equal to the constants and the length is never
  // negative.
  const auto byte = [&](size_t offset) { return static_cast<uint8_t>(doc[start + offset]); };
  // The frame holds its size at both ends: byte 1 counts PAGE_OBJECT_SIZE - 1, the last byte but
  // one counts one less, and markers stand first and last.
  if (byte(0) != GLED_MARKER || byte(1) != PAGE_OBJECT_SIZE - 1 || byte(2) != type ||
      byte(3) != 0 || byte(4) != 0 || byte(6) != 0 ||
      byte(PAGE_OBJECT_SIZE - 2) != PAGE_BACK_LENGTH || byte(PAGE_OBJECT_SIZE - 1) != GLED_MARKER) {
    return at("page object frame", start);
  }
  const size_t length = byte(5);
  if (length > PAGE_TEXT_MAX) return at("page text longer than 79 bytes", start);
  // With a length of 5, the first five bytes of the area may hold anything and the rest must be
  // zero.
  for (size_t i = PAGE_TEXT_OFFSET + length; i < PAGE_TEXT_OFFSET + PAGE_TEXT_AREA; ++i) {
    if (byte(i) != 0) return at("page text area not zero after the text", start + i);
  }
  return "";
}

// The size of the body object at offset start, or 0 when it is none of those this system writes.
size_t bodyObjectSize(const std::string& doc, size_t start) {
  constexpr GledType ATTRIBUTES[] = {GLED_BOLD_OFF, GLED_BOLD_ON, GLED_UNDERLINE_OFF,
                                     GLED_UNDERLINE_ON};
  constexpr GledFieldType FIELDS[] = {GLED_FIELD_DATE, GLED_FIELD_TIME, GLED_FIELD_PAGE_NUMBER,
                                      GLED_FIELD_PAGE_BREAK};
  const auto matches = [&](const uint8_t* object, size_t size) {
    // start lies inside doc, so the subtraction cannot wrap; an object cut off by the end of the
    // document does not match.
    return doc.size() - start >= size &&
           doc.compare(start, size, reinterpret_cast<const char*>(object), size) == 0;
  };
  for (GledType type : ATTRIBUTES) {
    const AttributeObject object = attributeObject(type);
    if (matches(object.data(), object.size())) return object.size();
  }
  for (GledFieldType subType : FIELDS) {
    const FieldObject object = fieldObject(subType);
    if (matches(object.data(), object.size())) return object.size();
  }
  return 0;
}

}  // namespace

std::string memoPreamble(const std::string& header, const std::string& footer) {
  std::string preamble(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end());
  for (const GledType type : {GLED_HEADER, GLED_FOOTER}) {
    std::string area = type == GLED_HEADER ? header : footer;
    // Taken before resize pads the area, or the length byte would give the size of the area
    // instead of the text.
    const auto length = static_cast<char>(area.size());
    area.resize(PAGE_TEXT_AREA, '\0');
    preamble += {static_cast<char>(GLED_MARKER),
                 static_cast<char>(PAGE_OBJECT_SIZE - 1),
                 static_cast<char>(type),
                 0,
                 0,
                 length,
                 0};
    preamble += area;
    preamble += {static_cast<char>(PAGE_BACK_LENGTH), static_cast<char>(GLED_MARKER)};
  }
  return preamble;
}

std::string rtfDocumentFault(const std::string& rtf) {
  if (rtf.compare(0, RTF_PROLOGUE.size(), RTF_PROLOGUE) != 0) {
    return "RTF does not begin with the prologue";
  }
  // The size test keeps the subtraction from wrapping and stops the prologue and the epilogue from
  // sharing bytes in a short file.
  if (rtf.size() < RTF_PROLOGUE.size() + RTF_EPILOGUE.size() ||
      rtf.compare(rtf.size() - RTF_EPILOGUE.size(), RTF_EPILOGUE.size(), RTF_EPILOGUE) != 0) {
    return "RTF does not end with the closing brace";
  }
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\n' && (i == 0 || rtf[i - 1] != '\r')) return at("RTF line end without CR", i);
  }
  return "";
}

std::string memoDocumentFault(const std::string& doc) {
  // This has to come first, because pageObjectFault indexes the document without checking bounds.
  if (doc.size() < PREAMBLE_SIZE) return "document shorter than the preamble";
  if (doc.compare(0, SETTINGS_SIZE, reinterpret_cast<const char*>(MEMO_SETTINGS_TEMPLATE.data()),
                  SETTINGS_SIZE) != 0) {
    return "settings object is not the template";
  }
  for (const GledType type : {GLED_HEADER, GLED_FOOTER}) {
    const size_t start = SETTINGS_SIZE + (type == GLED_HEADER ? 0 : PAGE_OBJECT_SIZE);
    if (std::string fault = pageObjectFault(doc, start, type); !fault.empty()) return fault;
  }
  for (size_t i = PREAMBLE_SIZE; i < doc.size();) {
    const uint8_t b = static_cast<uint8_t>(doc[i]);
    if (b == GLED_MARKER) {
      const size_t size = bodyObjectSize(doc, i);
      // Returning here also matters for the loop, which would never advance on a size of 0.
      if (size == 0) return at("body 0xFF that begins no object this system writes", i);
      // Steps over the whole object, so that a 0xFF inside it is not taken for the start of
      // another.
      i += size;
      continue;
    }
    ++i;
  }
  return "";
}
