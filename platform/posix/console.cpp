#include "platform/console.h"

#include <cstdio>

namespace velmora::platform {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) texts_.emplace_back(argv[i]);
  if (texts_.empty()) texts_.emplace_back();
  for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

namespace {

// A stream buffer that hands every write on to a C stream, keeping none
// itself, so that stream output and stdio output come in the order written.
class StdioBuffer : public std::streambuf {
 public:
  explicit StdioBuffer(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  std::FILE* file_;
};

std::ostream& StreamOn(std::FILE* file, std::unique_ptr<std::streambuf>& buffer,
                       std::unique_ptr<std::ostream>& stream) {
  if (!stream) {
    buffer = std::make_unique<StdioBuffer>(file);
    stream = std::make_unique<std::ostream>(buffer.get());
  }
  return *stream;
}

}  // namespace

ConsoleStreams::ConsoleStreams() = default;
ConsoleStreams::~ConsoleStreams() {
  if (outStream_) outStream_->flush();
  if (errStream_) errStream_->flush();
}

void ConsoleStreams::Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }
void ConsoleStreams::PrintError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }
std::ostream& ConsoleStreams::Out() { return StreamOn(stdout, out_, outStream_); }
std::ostream& ConsoleStreams::Err() { return StreamOn(stderr, err_, errStream_); }

}  // namespace velmora::platform
