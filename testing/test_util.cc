/*
 * File, environment and process helpers for tests. The scoped classes undo their change when they
 * are destroyed, and runProgram starts a child process, collects its standard output through a
 * pipe and turns its end into one exit code. Setup that fails in the parent, such as making the
 * pipe or the temporary directory, aborts the test process.
 */
#include "testing/test_util.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string; use fileExists to tell the two apart.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. A
  // variable that was unset stays without an old value, so the destructor removes it instead of
  // leaving it empty.
  if (const char* old = std::getenv(name)) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_, old_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

ScopedTempDir::ScopedTempDir() {
  char name[] = "/tmp/kalven-test-XXXXXX";
  if (mkdtemp(name) == nullptr) std::abort();
  path_ = name;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights to the directory, and without them its entries
  // could not be removed. Errors go to ignored so that the destructor does not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const std::function<bool()>& inChild,
                     std::string* errors) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  // A file needs no reader while the child runs; a second pipe could fill up and block the child
  // while the parent reads only the first.
  std::FILE* errorFile = errors != nullptr ? std::tmpfile() : nullptr;
  if (errors != nullptr && errorFile == nullptr) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    if (errorFile != nullptr) dup2(fileno(errorFile), STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // inChild runs before the change of directory, so relative paths in it start from the parent's
    // directory. Exit code 127 stands for any failure before the program starts.
    if (inChild && !inChild()) _exit(127);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held this end open, the read loop below would never see the end of the
  // output.
  close(pipeFds[1]);
  RunResult result{0, ""};
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports 128 plus its number, as shells do: SIGABRT (6) gives 134.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (errorFile != nullptr) {
    errors->clear();
    // The child wrote through a duplicate of this descriptor, which shares its file offset, so
    // reading must go back to the start.
    std::rewind(errorFile);
    while ((n = static_cast<ssize_t>(std::fread(buffer, 1, sizeof buffer, errorFile))) > 0) {
      errors->append(buffer, static_cast<size_t>(n));
    }
    std::fclose(errorFile);
  }
  return result;
}

RunResult runKalven(const std::vector<std::string>& args, const std::string& dir,
                    std::string* errors) {
  return runProgram(KALVEN_BINARY, args, dir, nullptr, errors);
}
