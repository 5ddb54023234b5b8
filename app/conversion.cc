#include "app/conversion.h"

#include <sys/stat.h>

#include <memory>

#include "app/entry.h"
#include "app/report.h"
#include "memo/doc_to_rtf.h"
#include "rtf/rtf_to_doc.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// True when output names an existing file that is the same file (device and inode) as input.
bool namesSameFile(const char* input, const char* output) {
  struct stat in {};
  struct stat out {};
  if (stat(input, &in) != 0 || stat(output, &out) != 0) return false;
  return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// Opens name for binary reading. A folder opens on this system but cannot be read as a file,
// so it is refused like a name that does not exist: the result is then null.
std::FILE* openForReading(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return nullptr;
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace

int convertFile(const std::string& input, const std::string& output, StreamConverter convert) {
  std::unique_ptr<std::FILE, FileCloser> in(openForReading(input.c_str()));
  if (!in) {
    reportCannotOpenInput();
    return EXIT_CANNOT_OPEN;
  }
  // Opening the output empties it, so a conversion onto its own input is refused first.
  if (namesSameFile(input.c_str(), output.c_str())) {
    in.reset();
    reportSameFile();
    return EXIT_CANNOT_OPEN;
  }
  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (out == nullptr) {
    in.reset();
    reportCannotOpenOutput();
    return EXIT_CANNOT_OPEN;
  }

  reportStart();
  ConversionOutcome outcome = convert(in.get(), out);
  if (std::fclose(out) != 0) outcome.writeFailed = true;
  in.reset();
  reportEnd(outcome);
  return conversionExitStatus(outcome);
}

int convertDocToRtf() { return convertFile(DocFileName, RtfFileName, convertDocStream); }

int convertRtfToDoc() { return convertFile(RtfFileName, DocFileName, convertRtfStream); }
