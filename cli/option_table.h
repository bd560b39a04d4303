// velmora-cli's options, each declared once: its name, its value, where
// --help and the usage line show it, its help text, how it completes and
// what it does to the Options. Parsing, --help, the usage line and the tests
// of the bash completion and the man page all read this table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace velmora::cli {

// The headings of --help, in its order.
enum class HelpGroup { IconSet, Packages, Masters, Look, Run, Doctor, Project };

// How an option stands in the usage line, with the option before it there.
enum class UsageShape {
  Own,           // a bracket of its own: [--out DIR]
  Repeatable,    // [--master SIZE=FILE]...
  OrPrevious,    // the other choice of the bracket before: [--preset NAME | --sizes N,N,...]
  WithPrevious,  // given with the option before, in its bracket: [--linux DIR --name NAME]
  InPrevious,    // a bracket inside the one before: [--ios DIR [--ios-legacy]]
};

// The commands an option belongs to, as a set of bits (Bit(Command)).
using CommandSet = unsigned;
constexpr CommandSet Bit(Command command) { return 1u << static_cast<unsigned>(command); }

struct OptionRow {
  std::string_view name = {};  // "--out"
  // The value's placeholder in --help ("DIR"); empty for an option without
  // a value. The usage line shows usageValue instead when it is given.
  std::string_view value = {};
  std::string_view usageValue = {};
  HelpGroup group = HelpGroup::Run;
  // The help text, one string per line as --help wraps it; or, when
  // describe is given, the lines that function makes.
  std::vector<std::string_view> help = {};
  std::string (*describe)() = nullptr;
  // The usage line: on which of its lines (1 up; 0 for none) and how.
  int usageLine = 0;
  UsageShape usageShape = UsageShape::Own;
  // Stores the value in the options; returns the usage error, else empty.
  std::string (*apply)(Options& options, std::string_view name, std::string_view value) = nullptr;
  // The words the value is one of, for the completion; nullptr when it is a
  // file, a folder, a number or a name.
  std::vector<std::string> (*choices)() = nullptr;
  // The forms of the command line that take the option.
  CommandSet commands = Bit(Command::Icons);

  bool TakesValue() const { return !value.empty(); }
};

// A form of the command line: the default one makes icons; a named one
// (velmora-cli NAME ...) would be chosen by its first argument.
struct CommandRow {
  Command command;
  std::string_view name;      // empty: the default form
  std::string_view operands;  // the usage line's last part: "PICTURE..."
  // The checks between options once every argument is read; returns the
  // first usage error, else empty.
  std::string (*crossCheck)(const Options& options);
};

// Every option, in the order of --help.
std::span<const OptionRow> OptionTable();
// Every form of the command line; the first is the default.
std::span<const CommandRow> CommandTable();
const CommandRow& CommandOf(Command command);

// The option of the command by its name; nullptr when there is none.
const OptionRow* FindOption(Command command, std::string_view name);

// The usage line of a command and its --help.
std::string UsageText(Command command = Command::Icons);
std::string HelpText(Command command = Command::Icons);

}  // namespace velmora::cli
