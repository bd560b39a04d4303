// Failure kinds of the picture library and the text the error box shows.
//
// Every fault has its own class; callers throw the specific class. The fixed
// messages of the general and the PNG failures are the Message constants
// below; each other picture kind names its invalid-picture text once, as a
// constant in its own header, and its row of the kind registry
// (graphics/kinds.h) refers to it.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace velmora {

// Root of all failures the program reports to the user. The message is UTF-8.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A picture that cannot be read or drawn.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// A picture bigger than the reader's limits allow, decided from its header
// before anything is allocated, or an allocation that failed while loading.
class EPictureTooLarge : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};

// Drawing resources that could not be had.
class EOutOfResources : public Exception {
 public:
  static constexpr const char* Message =
      "Some operation could not be performed because the system is out of resources. "
      "Close some windows and try again.";
  EOutOfResources() : Exception(Message) {}
};

// Stream and file failures.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  static constexpr const char* Message = "Stream read error";
  EReadError() : EStreamError(Message) {}
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFileStreamError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
};
class EFCreateError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
};

// PNG reader failures: one class each, all of them invalid graphics.
class EPNGError : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};

#define VELMORA_PNG_ERROR(Name, Text)                   \
  class Name : public EPNGError {                       \
   public:                                              \
    static constexpr const char* Message = Text;        \
    Name() : EPNGError(Message) {}                      \
  };

VELMORA_PNG_ERROR(EPNGInvalidFileHeader,
                  "The file being read is not a valid \"Portable Network Graphics\" image because it "
                  "contains an invalid header. This file may be corrupted, try obtaining it again")
VELMORA_PNG_ERROR(EPngUnexpectedEnd,
                  "This \"Portable Network Graphics\" image is invalid because the decoder found an "
                  "unexpected end of the file.")
VELMORA_PNG_ERROR(EPNGIHDRNotFirst,
                  "This \"Portable Network Graphics\" image is not supported or it might be "
                  "invalid.\r\n(IHDR chunk is not the first)")
VELMORA_PNG_ERROR(EPNGUnknownCriticalChunk,
                  "This \"Portable Network Graphics\" image contains an unknown critical part which "
                  "could not be decoded.")
VELMORA_PNG_ERROR(EPngInvalidCRC,
                  "This \"Portable Network Graphics\" image is not valid because it contains invalid "
                  "pieces of data (crc error)")
VELMORA_PNG_ERROR(EPngInvalidIHDR,
                  "The \"Portable Network Graphics\" image could not be loaded because one of its main "
                  "piece of data (ihdr) might be corrupted")
VELMORA_PNG_ERROR(EPNGSizeExceeds,
                  "This \"Portable Network Graphics\" image is not supported because either its width "
                  "or height exceeds the maximum size of 65535 pixels.")
VELMORA_PNG_ERROR(EPNGUnknownCompression,
                  "This \"Portable Network Graphics\" image is encoded with an unknown compression "
                  "scheme which could not be decoded.")
VELMORA_PNG_ERROR(EPNGUnknownInterlace,
                  "This \"Portable Network Graphics\" image uses an unknown interlace scheme which "
                  "could not be decoded.")
VELMORA_PNG_ERROR(EPNGUnknownColorType,
                  "This \"Portable Network Graphics\" image uses an unknown color type which could "
                  "not be decoded.")
VELMORA_PNG_ERROR(EPNGInvalidBitDepth,
                  "The \"Portable Network Graphics\" image could not be loaded because it uses an "
                  "invalid image bit depth.")
VELMORA_PNG_ERROR(EPNGInvalidPalette,
                  "The \"Portable Network Graphics\" image contains an invalid palette.")
VELMORA_PNG_ERROR(EPNGMissingMultipleIDAT,
                  "This \"Portable Network Graphics\" image is invalid because it has missing image "
                  "parts.")
VELMORA_PNG_ERROR(EPNGNoImageData,
                  "This \"Portable Network Graphics\" image contains no data.")

#undef VELMORA_PNG_ERROR

// zlib reported a negative code while inflating the image data.
class EPNGZLIBError : public EPNGError {
 public:
  static constexpr const char* Prefix =
      "Could not decompress the image because it contains invalid compressed data.\r\n Description: ";
  explicit EPNGZLIBError(int zlibCode);
  int Code() const { return code_; }

 private:
  int code_;
};

// The text the error box shows for a failure: the innermost non-empty message
// of a chain of nested exceptions, with a "." appended when the text's last
// character has a code above that of "." (U+002E).
std::string ErrorText(const std::exception& failure);

// The period rule alone, on a UTF-8 text.
std::string WithClosingPeriod(std::string text);

}  // namespace velmora
