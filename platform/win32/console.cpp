#include "platform/console.h"

#include <windows.h>
#include <shellapi.h>

#include <iostream>

#include "platform/unicode.h"

namespace velmora::platform {

namespace {

// A stream buffer on a standard handle. Text is gathered as UTF-8 and
// written when the buffer fills or is flushed: on a console as UTF-16
// through WriteConsoleW, cut only between whole UTF-8 sequences; elsewhere
// as the UTF-8 bytes themselves.
class HandleBuffer : public std::streambuf {
 public:
  explicit HandleBuffer(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode);
  }
  ~HandleBuffer() override { Flush(true); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return Flush(false) ? traits_type::not_eof(c) : c;
    pending_.push_back(traits_type::to_char_type(c));
    if (pending_.size() >= kLimit && !Flush(false)) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= kLimit && !Flush(false)) return 0;
    return n;
  }
  int sync() override { return Flush(true) ? 0 : -1; }

 private:
  static constexpr std::size_t kLimit = 4096;

  // Writes what is pending; unless `all`, an incomplete UTF-8 sequence at
  // the end waits for the rest of its bytes.
  bool Flush(bool all) {
    if (pending_.empty() || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      pending_.clear();
      return true;
    }
    std::size_t end = pending_.size();
    if (!all && console_) end = CompleteLength(pending_);
    const std::string text = pending_.substr(0, end);
    pending_.erase(0, end);
    if (console_) {
      const std::wstring wide = WideText(text);
      DWORD written = 0;
      return wide.empty() ||
             ::WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD written = 0;
      if (!::WriteFile(handle_, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ||
          written == 0)
        return false;
      done += written;
    }
    return true;
  }

  // The length of text without an unfinished UTF-8 sequence at its end.
  static std::size_t CompleteLength(const std::string& text) {
    std::size_t start = text.size();
    // At most three continuation bytes precede the end of a sequence.
    for (int back = 0; back < 4 && start > 0; ++back) {
      const auto byte = static_cast<unsigned char>(text[start - 1]);
      if ((byte & 0xC0) != 0x80) {
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return text.size() - (start - 1) >= length ? text.size() : start - 1;
      }
      --start;
    }
    return text.size();
  }

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;
};

}  // namespace

ProgramArguments::ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) texts_.push_back(Utf8Text(wide[i]));
    ::LocalFree(wide);
  } else {
    for (int i = 0; i < argc; ++i) texts_.emplace_back(argv[i]);
  }
  if (texts_.empty()) texts_.emplace_back();
  for (const std::string& text : texts_) pointers_.push_back(text.c_str());
}

ConsoleStreams::ConsoleStreams()
    : out_(std::make_unique<HandleBuffer>(STD_OUTPUT_HANDLE)), err_(std::make_unique<HandleBuffer>(STD_ERROR_HANDLE)) {
  std::cout.flush();
  std::cerr.flush();
  oldOut_ = std::cout.rdbuf(out_.get());
  oldErr_ = std::cerr.rdbuf(err_.get());
}

ConsoleStreams::~ConsoleStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(oldOut_);
  std::cerr.rdbuf(oldErr_);
}

void ConsoleStreams::Print(std::string_view text) { std::cout << text << std::flush; }
void ConsoleStreams::PrintError(std::string_view text) { std::cerr << text << std::flush; }
std::ostream& ConsoleStreams::Out() { return std::cout; }
std::ostream& ConsoleStreams::Err() { return std::cerr; }

}  // namespace velmora::platform
