#pragma once
// Running the built programs from the launcher's tests: a shell command line's output
// and exit code, quoting for it, and whole files read and written.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorn::launcher::testing {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
};

// An argument quoted for the shell.
inline std::string Quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A shell command line (no terminal on standard input): what it writes to standard
// output, and its exit code.
inline ProgramRun RunShell(const std::string& command) {
  ProgramRun run;
  FILE* pipe = ::popen((command + " </dev/null").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace vorn::launcher::testing
