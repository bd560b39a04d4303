// A command-line program's arguments and text streams, as UTF-8 on every
// system.
//
// On Linux the arguments are argv as given and the streams write bytes. On
// Windows the arguments come from the wide (UTF-16) command line, so any
// name works whatever the code page, and while a ConsoleStreams lives
// std::cout and std::cerr (its streams there) write through the console's
// wide API when they go to a console, and UTF-8 bytes when they are
// redirected to a file or pipe.
#pragma once

#include <memory>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  // The arguments after the program's name.
  std::span<const char* const> Arguments() const { return {pointers_.data() + 1, pointers_.size() - 1}; }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;  // the program's name first, then the arguments
};

class ConsoleStreams {
 public:
  ConsoleStreams();
  ~ConsoleStreams();
  ConsoleStreams(const ConsoleStreams&) = delete;
  ConsoleStreams& operator=(const ConsoleStreams&) = delete;

  // Writes text to the standard output or error at once. On Linux no
  // stream is made for it: a program's first stream sets up the library's
  // locale, about half a MiB and a fraction of a millisecond that a short
  // answer (a version, a usage error) does without.
  void Print(std::string_view text);
  void PrintError(std::string_view text);
  // The standard output and error as streams, made on first use; what they
  // write comes in order with Print's.
  std::ostream& Out();
  std::ostream& Err();

 private:
  std::unique_ptr<std::streambuf> out_, err_;
  std::unique_ptr<std::ostream> outStream_, errStream_;
  std::streambuf* oldOut_ = nullptr;
  std::streambuf* oldErr_ = nullptr;
};

}  // namespace velmora::platform
