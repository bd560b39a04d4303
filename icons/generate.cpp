#include "icons/generate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "graphics/core/picture_threads.h"
#include "graphics/png/writer.h"

namespace velmora {

namespace {

// A size is worth a thread of its own from this many pixels on (the Windows
// and OS X presets' largest): below it the overlap saves a few milliseconds
// at best, which a busy machine's scheduling easily takes back.
constexpr long kAheadMinPixels = 256L * 256L;

// The largest size, drawn before the run and encoded on a second thread.
// Its surface and file wait until the run reaches it in order; when the run
// stops before that, the encoding is cancelled and nothing of it is written.
class AheadSize {
 public:
  AheadSize(const TGraphic& picture, int n) {
    try {
      surface_ = TSurface(n, n, kWhite);
      picture.StretchDraw(surface_);
    } catch (...) {
      drawFailure_ = std::current_exception();
      return;
    }
    thread_ = std::thread([this] {
      try {
        bytes_ = encoder_.Encode(surface_, &cancel_);
      } catch (...) {
        encodeFailure_ = std::current_exception();
      }
    });
  }
  ~AheadSize() {
    cancel_ = true;
    Join();
  }
  AheadSize(const AheadSize&) = delete;
  AheadSize& operator=(const AheadSize&) = delete;

  // At the size's turn: the drawn surface goes to `work`, then the file's
  // bytes, or the failure the single-threaded run would have met.
  std::span<const std::uint8_t> Take(TSurface& work) {
    Join();
    work = std::move(surface_);
    if (drawFailure_) std::rethrow_exception(drawFailure_);
    if (encodeFailure_) std::rethrow_exception(encodeFailure_);
    return bytes_;
  }

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  TSurface surface_;
  PngEncoder encoder_;
  std::span<const std::uint8_t> bytes_;
  std::exception_ptr drawFailure_, encodeFailure_;
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace

std::string IconFileName(std::string_view sourceFolder, int n) {
  const std::string edge = std::to_string(n);
  return std::string(sourceFolder) + edge + "x" + edge + ".png";
}

void GenerateIconSet(const TGraphic& picture, std::string_view sourceFolder, std::span<const int> sizes,
                     TSurface& work, const GenerationSink& sink) {
  GenerateIconSet(picture, sourceFolder, sizes, work, sink, GenerationOptions{});
}

void GenerateIconSet(const TGraphic& picture, std::string_view sourceFolder, std::span<const int> sizes,
                     TSurface& work, const GenerationSink& sink, const GenerationOptions& options) {
  const int threads = options.threads > 0 ? options.threads : PictureThreads();
  std::size_t largest = sizes.size();
  if (threads >= 2 && sizes.size() >= 2) {
    largest = static_cast<std::size_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    const long n = sizes[largest];
    if (n * n < kAheadMinPixels) largest = sizes.size();
  }
  std::optional<AheadSize> ahead;
  if (largest < sizes.size()) ahead.emplace(picture, sizes[largest]);

  PngEncoder encoder;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int n = sizes[i];
    const std::string edge = std::to_string(n);
    if (sink.log) sink.log(edge + "*" + edge);
    const std::string fileName = IconFileName(sourceFolder, n);
    if (i == largest) {
      WritePngFile(ahead->Take(work), fileName);
    } else {
      work = TSurface();  // the previous surface is discarded first
      work = TSurface(n, n, kWhite);
      picture.StretchDraw(work);
      WritePngFile(encoder.Encode(work), fileName);
    }
    if (sink.written) sink.written(fileName);
  }
}

}  // namespace velmora
