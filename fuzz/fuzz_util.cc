#include "fuzz/fuzz_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/entry.h"
#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"
#include "rtf/rtf_to_doc.h"
#include "ui/platform.h"

namespace {

constexpr size_t SHOWN_BYTES = 512;

// A read stream over the bytes; an empty input reads as an empty file.
std::FILE* openInput(const uint8_t* data, size_t size) {
  if (size == 0) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

using StreamConverter = ConversionOutcome (*)(std::FILE*, std::FILE*);

Converted convertBytes(StreamConverter convert, const uint8_t* data, size_t size) {
  std::FILE* in = openInput(data, size);
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  if (in == nullptr || out == nullptr) {
    std::fputs("fuzz: cannot open a memory stream\n", stderr);
    std::abort();
  }
  Converted result;
  result.outcome = convert(in, out);
  std::fclose(in);
  std::fclose(out);
  result.bytes.assign(buffer, length);
  std::free(buffer);
  return result;
}

// The RTF converter with a staging file as the program gives it one.
ConversionOutcome convertRtfStaged(std::FILE* in, std::FILE* out) {
  int error = 0;
  std::FILE* staging = fileOpenStaging(&error);
  const ConversionOutcome outcome = convertRtfStream(in, staging, out);
  if (staging != nullptr) std::fclose(staging);
  return outcome;
}

}  // namespace

void prepareBatchConversions() {
  BatchMode = 1;
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

Converted convertDocBytes(const uint8_t* data, size_t size) {
  NumberingStyle = 0;
  OutlineIndent = 0;
  return convertBytes(convertDocStream, data, size);
}

Converted convertRtfBytes(const uint8_t* data, size_t size) {
  return convertBytes(convertRtfStaged, data, size);
}

std::string shifted(const uint8_t* data, size_t size, size_t block, size_t shift) {
  std::string bytes(block - shift, FILLER);
  bytes.append(reinterpret_cast<const char*>(data), size);
  return bytes;
}

size_t shiftOf(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  return data[size / 2] % (std::min<size_t>(size, 255) + 1);
}

void failCheck(const char* what, const std::string& bytes) {
  std::fprintf(stderr, "\nfuzz check failed: %s\n%zu bytes:", what, bytes.size());
  for (size_t i = 0; i < bytes.size() && i < SHOWN_BYTES; ++i) {
    std::fprintf(stderr, "%s%02X", i % 32 == 0 ? "\n  " : " ", static_cast<uint8_t>(bytes[i]));
  }
  std::fputs(bytes.size() > SHOWN_BYTES ? "\n  ...\n" : "\n", stderr);
  std::abort();
}

namespace {

constexpr char RTF_EPILOGUE[] = "}\r\n";
constexpr size_t CAPTURE_MAX_TEXT = 79;

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The page object at offset at: type, frame and a text length of at most 79 bytes, zero after it.
const char* pageObjectFault(const std::string& doc, size_t at, GledType type) {
  const auto byte = [&](size_t offset) { return static_cast<uint8_t>(doc[at + offset]); };
  if (byte(0) != GLED_MARKER || byte(1) != PAGE_OBJECT_SIZE - 1 || byte(2) != type ||
      byte(3) != 0 || byte(4) != 0 || byte(6) != 0 || byte(PAGE_OBJECT_SIZE - 2) != 0x87 ||
      byte(PAGE_OBJECT_SIZE - 1) != GLED_MARKER) {
    return "page object frame";
  }
  const size_t length = byte(5);
  if (length > CAPTURE_MAX_TEXT) return "page text longer than 79 bytes";
  for (size_t i = PAGE_TEXT_OFFSET + length; i < PAGE_TEXT_OFFSET + PAGE_TEXT_AREA; ++i) {
    if (byte(i) != 0) return "page text area not zero after the text";
  }
  return nullptr;
}

// The body object written at the start of bytes, or 0 when it is none of them.
size_t bodyObjectSize(const std::string& doc, size_t at) {
  constexpr GledType ATTRIBUTES[] = {GLED_BOLD_OFF, GLED_BOLD_ON, GLED_UNDERLINE_OFF,
                                     GLED_UNDERLINE_ON};
  constexpr GledFieldType FIELDS[] = {GLED_FIELD_DATE, GLED_FIELD_TIME, GLED_FIELD_PAGE_NUMBER,
                                      GLED_FIELD_PAGE_BREAK};
  const auto matches = [&](const uint8_t* object, size_t size) {
    return doc.size() - at >= size &&
           doc.compare(at, size, reinterpret_cast<const char*>(object), size) == 0;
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

const char* rtfOutputFault(const std::string& rtf) {
  if (!startsWith(rtf, RTF_PROLOGUE)) return "RTF does not begin with the prologue";
  if (!endsWith(rtf, RTF_EPILOGUE)) return "RTF does not end with the closing brace";
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\n' && (i == 0 || rtf[i - 1] != '\r')) return "RTF line end without CR";
  }
  return nullptr;
}

const char* memoOutputFault(const std::string& doc) {
  if (doc.size() < PREAMBLE_SIZE) return "document shorter than the preamble";
  if (doc.compare(0, SETTINGS_SIZE, reinterpret_cast<const char*>(MEMO_SETTINGS_TEMPLATE.data()),
                  SETTINGS_SIZE) != 0) {
    return "settings object is not the template";
  }
  if (const char* fault = pageObjectFault(doc, SETTINGS_SIZE, GLED_HEADER)) return fault;
  if (const char* fault = pageObjectFault(doc, SETTINGS_SIZE + PAGE_OBJECT_SIZE, GLED_FOOTER)) {
    return fault;
  }
  for (size_t i = PREAMBLE_SIZE; i < doc.size();) {
    const uint8_t b = static_cast<uint8_t>(doc[i]);
    if (b == GLED_MARKER) {
      const size_t size = bodyObjectSize(doc, i);
      if (size == 0) return "body 0xFF that begins no object this system writes";
      i += size;
      continue;
    }
    if (b == 0x0A && static_cast<uint8_t>(doc[i - 1]) != 0x0D) return "body LF without CR";
    ++i;
  }
  return nullptr;
}

std::string hexBytes(const char* text) {
  std::string bytes;
  int value = 0;
  int digits = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    int digit;
    if (*c >= '0' && *c <= '9') {
      digit = *c - '0';
    } else if (*c >= 'A' && *c <= 'F') {
      digit = *c - 'A' + 10;
    } else if (*c >= 'a' && *c <= 'f') {
      digit = *c - 'a' + 10;
    } else {
      continue;
    }
    value = value * 16 + digit;
    if (++digits == 2) {
      bytes.push_back(static_cast<char>(value));
      value = 0;
      digits = 0;
    }
  }
  return bytes;
}
