// The Windows services: names through the wide API, the file access rules
// and error texts, the Windows rules for a picture's folder and extension,
// the instance guard and the copy-data sender.
#include <windows.h>
// windows.h names its own ReplaceFile (a macro for ReplaceFileW); the
// packager's function of that name is meant here.
#undef ReplaceFile

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/core/errors.h"
#include "graphics/picture.h"
#include "icons/packager/output_files.h"
#include "platform/copy_data.h"
#include "platform/file_io.h"
#include "platform/instance_guard.h"
#include "platform/unicode.h"
#include "tests/support/test_support.h"

namespace velmora {
namespace {

using test::Bytes;
using test::TempDir;

TEST(WindowsNames, FolderAndExtension) {
  struct Case {
    const char* name;
    const char* folder;
    const char* extension;
  };
  const Case cases[] = {
      {"C:\\Icons\\app.png", "C:\\Icons\\", "png"},
      {"C:app.png", "C:", "png"},
      // The forward slash is no separator of the folder part.
      {"C:/Icons/app.png", "C:", "png"},
      {"app.png", "", "png"},
      {"C:\\old.pics\\file", "C:\\old.pics\\", ""},
      {"C:old.pics:file", "C:old.pics:", ""},
      {"app.tar.PNG", "", "PNG"},
      {"\\\\server\\share\\a.ico", "\\\\server\\share\\", "ico"},
      {"dir.d/pic", "", "d/pic"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowFolderOf(c.name), c.folder) << c.name;
    EXPECT_EQ(ExtensionOf(c.name), c.extension) << c.name;
  }
}

TEST(WindowsNames, FileFolderPartTakesEitherSlash) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"C:/out/a.png", 7}, {"C:\\out\\a.png", 7}, {"C:a.png", 2}, {"a.png", 0}, {"out/sub\\a.png", 8},
  };
  for (const auto& [name, length] : cases) {
    EXPECT_EQ(platform::FolderPartLength(name), length) << name;
    EXPECT_EQ(SystemFolderOf(name), std::string(name).substr(0, length)) << name;
  }
  // Where the two folder rules part: the window's takes no forward slash.
  EXPECT_EQ(SystemFolderOf("C:/out/a.png"), "C:/out/");
  EXPECT_EQ(WindowFolderOf("C:/out/a.png"), "C:");
  EXPECT_EQ(JoinPath("C:", "a.png"), "C:a.png");
  EXPECT_EQ(JoinPath("out\\", "a.png"), "out\\a.png");
  EXPECT_EQ(JoinPath("out", "a.png"), "out/a.png");
}

TEST(Unicode, RoundTripsAndReplacesWhatIsNotText) {
  const std::string text = "C:\\\xE5\x9B\xBE\xE6\xA0\x87\\\xF0\x9F\x98\x80.png";  // 图标, an emoji
  const std::u16string wide = platform::Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"C:\\\u56FE\u6807\\\U0001F600.png");
  EXPECT_EQ(platform::Utf16ToUtf8(wide), text);
  EXPECT_EQ(platform::Utf8ToUtf16("a\x80" "b\xC0\xAF"), u"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

// A file under a name with characters outside every ANSI code page is
// created, replaced, read back and named in full in the error texts.
TEST(WindowsFiles, WideNamesAndReplacement) {
  TempDir dir;
  const std::string name = dir.File("\xE5\x9B\xBE\xE6\xA0\x87-\xF0\x9F\x98\x80.bin");
  const Bytes first = {1, 2, 3, 4, 5}, second = {9};
  ReplaceFile(name, first);
  ReplaceFile(name, second);
  std::vector<std::uint8_t> content;
  ASSERT_EQ(platform::ReadWholeFile(name, 100, content), 0);
  EXPECT_EQ(content, second);
  // CreateFileW sees the same name: the wide name exists.
  EXPECT_NE(::GetFileAttributesW(platform::WideText(name).c_str()), INVALID_FILE_ATTRIBUTES);

  platform::OutputFile output;
  ASSERT_EQ(output.Create(name), 0);  // empties the file
  ASSERT_EQ(output.Close(), 0);
  ASSERT_EQ(platform::ReadWholeFile(name, 100, content), 0);
  EXPECT_TRUE(content.empty());
}

TEST(WindowsFiles, SharingAndRefusals) {
  TempDir dir;
  const std::string name = dir.File("held.png");
  platform::OutputFile writer;
  ASSERT_EQ(writer.Create(name), 0);
  std::vector<std::uint8_t> content;
  // An output file is shared with no one: neither reading nor a second
  // writer gets it while it is open.
  EXPECT_EQ(platform::ReadWholeFile(name, 100, content), ERROR_SHARING_VIOLATION);
  platform::OutputFile second;
  EXPECT_EQ(second.Create(name), ERROR_SHARING_VIOLATION);
  ASSERT_EQ(writer.Close(), 0);

  // A file being read may be read by others, not written.
  platform::InputFile reader;
  ASSERT_EQ(reader.Open(name, 100), 0);
  platform::InputFile other;
  EXPECT_EQ(other.Open(name, 100), 0);
  EXPECT_EQ(second.Create(name), ERROR_SHARING_VIOLATION);

  EXPECT_EQ(platform::ReadWholeFile(dir.Path(), 100, content), platform::InputFile::kIsFolder);
  EXPECT_TRUE(platform::IsNotFound(platform::ReadWholeFile(dir.File("none.png"), 100, content)));
  EXPECT_TRUE(platform::IsNotFound(platform::ReadWholeFile(dir.File("no\\such\\x.png"), 100, content)));
}

TEST(WindowsFiles, ErrorTextsAreTrimmedSystemTexts) {
  for (const int code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_PATH_NOT_FOUND}) {
    const std::string text = platform::SystemErrorText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_EQ(std::string(" \r\n.\t").find(text.back()), std::string::npos) << code << ": " << text;
  }
  EXPECT_EQ(platform::SystemErrorText(0x2FFFFFFF), "System error 805306367");

  TempDir dir;
  const std::string missing = dir.File("missing.png");
  try {
    LoadPicture(missing);
    FAIL() << "loaded";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + platform::FullPath(missing) + "\". " +
                                         platform::SystemErrorText(ERROR_FILE_NOT_FOUND));
  }
}

TEST(WindowsFiles, FullPathIsTheSystemsForm) {
  wchar_t current[MAX_PATH];
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, current), 0u);
  std::string folder = platform::Utf8Text(current);
  if (folder.back() != '\\') folder.push_back('\\');
  EXPECT_EQ(platform::FullPath("a\\..\\b/c.png"), folder + "b\\c.png");
  EXPECT_EQ(platform::FullPath("Z:\\x\\.\\y.png"), "Z:\\x\\y.png");
}

TEST(WindowsFiles, MakeFoldersMakesEveryMissingLevel) {
  TempDir dir;
  const std::string deep = dir.Path() + "\\a/b\\\xE5\x9B\xBE";
  ASSERT_EQ(platform::MakeFolders(deep), 0);
  EXPECT_EQ(platform::MakeFolders(deep), 0);  // existing folders are fine
  const DWORD attributes = ::GetFileAttributesW(platform::WideText(deep).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  // A file in the way is an error.
  ReplaceFile(dir.File("file"), Bytes{1});
  EXPECT_NE(platform::MakeFolders(dir.File("file") + "\\below"), 0);
}

// The mutex is per name: a second creation of the same name (here in the
// same process, as a second copy would) reports the first.
TEST(InstanceGuard, SecondCreationFindsTheFirst) {
  const std::string name = "Velmora-test-" + std::to_string(::GetCurrentProcessId());
  EXPECT_EQ(platform::AcquireInstanceGuard(name), platform::GuardResult::Acquired);
  EXPECT_EQ(platform::AcquireInstanceGuard(name), platform::GuardResult::AlreadyRunning);
}

// A window of the receiving class on its own thread: records what
// WM_COPYDATA brought and answers with a value the sender must return.
class Receiver {
 public:
  explicit Receiver(const wchar_t* className) : className_(className) {
    thread_ = std::thread([this] { Run(); });
    while (!ready_.load()) ::Sleep(1);
  }
  ~Receiver() {
    if (window_ != nullptr) ::PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  // Whether the window exists: windows need a display (under Wine, an X
  // server).
  bool HasWindow() const { return window_ != nullptr; }
  const platform::CopyDataStruct& Received() const { return received_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Receiver*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COPYDATA && self != nullptr) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      self->received_.dwData = data->dwData;
      self->received_.cbData = data->cbData;
      const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
      self->received_.data.assign(bytes, bytes + data->cbData);
      return 77;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  void Run() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className_;
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowW(className_, L"receiver", 0, 0, 0, 10, 10, nullptr, nullptr, windowClass.hInstance,
                              nullptr);
    if (window_ == nullptr) {
      ready_ = true;
      return;
    }
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ready_ = true;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    ::UnregisterClassW(className_, windowClass.hInstance);
  }

  const wchar_t* className_;
  HWND window_ = nullptr;
  std::atomic<bool> ready_{false};
  std::thread thread_;
  platform::CopyDataStruct received_;
};

TEST(CopyDataSender, DeliversTheUtf16NameAndReturnsTheAnswer) {
  const std::string name = "C:\\\xE5\x9B\xBE\\a.png";
  const auto bytes = platform::Utf16LeWithNul(name);
  std::int64_t answer = 0;
  {
    Receiver receiver(L"VelmoraTestReceiver");
    if (!receiver.HasWindow()) GTEST_SKIP() << "no window can be made here (no display)";
    ASSERT_EQ(platform::SendCopyData(u"VelmoraTestReceiver", 5, bytes, answer), 0);
    EXPECT_EQ(answer, 77);
    EXPECT_EQ(receiver.Received().dwData, 5u);
    EXPECT_EQ(receiver.Received().cbData, bytes.size());
    EXPECT_EQ(platform::CopyDataText(receiver.Received()), platform::Utf8ToUtf16(name));
  }
  const int error = platform::SendCopyData(u"VelmoraTestReceiver", 0, bytes, answer);
  EXPECT_TRUE(platform::IsNotFound(error)) << error;
}

}  // namespace
}  // namespace velmora
