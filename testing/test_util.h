// Helpers shared by the tests: byte fixtures in hex, temporary directories, files, and runs of
// the built programs.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/bytes.h"

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// A fresh directory under /tmp, removed with everything in it when the object goes.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The names of the entries of a folder.
std::set<std::string> filesIn(const std::string& dir);

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct RunResult {
  int exitCode;        // the exit status, or 128 + signal
  std::string output;  // standard output
};
// Runs program with args in directory dir (the current one when empty). inChild, when given,
// runs in the child before the program starts; false from it ends the child with status 127.
// errors, when given, receives the program's standard error (which else is the test's).
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir = "", const std::function<bool()>& inChild = nullptr,
                     std::string* errors = nullptr);
// Runs the built kalven.
RunResult runKalven(const std::vector<std::string>& args, const std::string& dir = "",
                    std::string* errors = nullptr);
