// The operating system's files and command line, for the shell: the files of a conversion (the
// input, the staging file, the output replaced in one step) and the program's arguments. Each
// program links one implementation, POSIX (files/posix.cc, args_posix.cc) or Windows.
#pragma once
#include <cstdint>
#include <cstdio>

// Files. The program's file names are bytes as the command line gave them (UTF-8 on Windows,
// where they are converted to the system's wide names here, at the edge). Streams are binary.
// A failing call leaves the reason as an errno value in *error (for the user's message).

// Opens name for reading. A folder is refused like a name that does not exist.
std::FILE* fileOpenInput(const char* name, int* error);
// True when both names exist and are one file (also through links).
bool fileSameFile(const char* first, const char* second);
// The last part of a name, after its folder's (empty when the name ends with a separator).
const char* fileOwnName(const char* name);
// True when name is an existing folder (also through links).
bool fileIsFolder(const char* name);
// True when name is the file that standard output writes to: /dev/stdout, or the file, device
// or pipe that standard output was opened on.
bool fileIsStandardOutput(const char* name);
// True when name is the regular file that standard input reads or standard output writes
// (kalven /r - a.doc < a.doc; kalven /d a.doc - >> a.doc).
enum StandardStream : uint8_t { STANDARD_INPUT = 0, STANDARD_OUTPUT = 1 };
bool fileIsOnStandardStream(StandardStream stream, const char* name);
// Standard input as a stream of its own; closing it leaves the program's standard input open.
std::FILE* fileOpenStandardInput(int* error);
// True when stream is a file that can be read again from an earlier position (not a pipe, a
// terminal or another device).
bool fileCanSeek(std::FILE* stream);
// An anonymous read-write file for staged data, in the user's temporary folder; it vanishes
// when closed, and when the program ends in any way.
std::FILE* fileOpenStaging(int* error);
// Reads up to size bytes of stream into bytes, as fread does: until size bytes are read, the
// end, or a failure, which sets the stream's error indicator (ferror). The three streams above
// are read straight from the system into bytes, without a copy through a stream buffer, where
// the system allows it (POSIX); their writes and seeks go through stdio as usual.
size_t fileRead(std::FILE* stream, void* bytes, size_t size);
// From the next fileRead on, a stream of the input that is a regular file is read ahead by a
// thread of its own, in order, while the conversion works on the bytes before (POSIX; where no
// thread can be had, and elsewhere, it is read as before). Only for a stream read by fileRead
// alone from then on, and one that the converter does not read ahead itself.
void fileReadAhead(std::FILE* stream);

// The output of a conversion. A regular file (decided after every link, never by the name's
// spelling), or a name that does not exist yet, is written under a temporary name in the output's
// own folder (the output of a symbolic link: the folder of the file it points to) and takes the
// output's place only at outputCommit, so that a failed or interrupted conversion leaves an
// existing output as it was. Anything else (a device, a FIFO, a socket) is written directly.
struct OutputFile {
  std::FILE* stream = nullptr;  // where the conversion writes
  void* state = nullptr;        // the implementation's own
  // After a successful outputCommit: 0, or the errno of a failed sync of the output's folder
  // (EIO, ENOSPC): the output is in place, but its new entry may not be on the disk yet.
  int folderError = 0;
};
bool outputOpen(OutputFile& output, const char* name, int* error);
// True when the output's stream can be written again at an earlier offset (fileWriteAt): a
// regular file that is not appended to, written through a temporary name or in place. Standard
// output only where it is such a file and standard error is another file, so that no message
// comes between the bytes.
bool fileCanWriteAt(std::FILE* stream);
// Writes size bytes of an output's stream at offset, counted from its first byte written, over
// bytes already written; the stream's position stays where it is. False when that cannot be
// done or failed (the reason is kept as that of a failed write, for outputAbort).
bool fileWriteAt(std::FILE* stream, uint64_t offset, const void* bytes, size_t size);
// The output written directly to standard output, as a stream of its own: outputCommit flushes
// and closes it, and leaves the program's standard output open.
bool outputOpenStandard(OutputFile& output, int* error);
// Flushes, syncs and closes the stream and puts the file in place. False (with *error) when
// any of that failed; the temporary file is then removed and an existing output left as it was.
bool outputCommit(OutputFile& output, int* error);
// Closes the stream and removes the temporary file; an existing output is left as it was.
// Returns the reason (an errno value) of the first write that failed, 0 when none did or it is
// not known.
int outputAbort(OutputFile& output);
// A signal that ends the program while a temporary file exists removes it first. One that comes
// after outputCommit has put the output in place waits: the program ends with the conversion's
// own status. A program that goes on after a conversion (the interactive mode) calls this to
// put the signals' handling back as it was, and then meets the signal that waited, if any.
void outputSettle();
// True when such a signal has come and waits: a program that would go on to another conversion
// (several files into a folder) ends instead, with the status of those done.
bool outputInterrupted();

// Program start. Every main passes its arguments through here first and uses what it returns:
// the arguments as UTF-8 bytes (on Windows converted from the wide command line, with the
// standard streams made binary; elsewhere as they came). They live until the program ends.
// Before anything is opened, standard input, output and error that are closed are opened on
// the null device, so that no file of a conversion can take their place; on POSIX systems a
// write to a closed pipe (SIGPIPE) or past the file size limit (SIGXFSZ) then fails with EPIPE
// or EFBIG instead of ending the program.
char** programArguments(int* argc, char** argv);
