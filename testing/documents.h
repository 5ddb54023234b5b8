// Checks of what the converters write, whatever they were given. Each returns a description of
// the first fault found, or an empty string when there is none.
#pragma once
#include <cstdint>
#include <string>

// The preamble of a Memo document with these page texts (each at most 128 bytes): the settings
// template, the header object and the footer object, as this system writes them.
std::string memoPreamble(const std::string& header = "", const std::string& footer = "");

// An RTF file from the Memo converter: the fixed prologue, the closing brace, CR LF line ends.
std::string rtfDocumentFault(const std::string& rtf);
// A Memo document from the RTF converter: the settings template, a header and a footer object
// with at most 79 bytes of text and zero padding, and a body in which every 0xFF begins one of
// the attribute or field objects (a 0x0A alone is a character of the text, as \'0a is).
std::string memoDocumentFault(const std::string& doc);
