// velmora-cli's option table against what it drives: the parser, --help and
// the usage line, and what is written by hand beside it: the bash completion
// (packaging/completion/velmora-cli.bash, run as bash-completion runs it
// against the built program) and the man page's list of options
// (docs/man/velmora-cli.1.scd).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/option_table.h"
#include "cli/options.h"
#include "tests/icons/packager/packager_support.h"

namespace velmora::cli {
namespace {

// The options of the default form, the one every test here is about.
std::vector<const OptionRow*> IconOptions() {
  std::vector<const OptionRow*> options;
  for (const OptionRow& option : OptionTable())
    if ((option.commands & Bit(Command::Icons)) != 0) options.push_back(&option);
  return options;
}

std::string ParseError(std::vector<const char*> arguments) { return ParseArguments(arguments).error; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(OptionTable, NamesAreLongOptionsEachGivenOnce) {
  std::set<std::string_view> names;
  for (const OptionRow* option : IconOptions()) {
    EXPECT_TRUE(std::regex_match(std::string(option->name), std::regex("--[a-z0-9][a-z0-9-]*"))) << option->name;
    EXPECT_TRUE(names.insert(option->name).second) << option->name << " is in the table twice";
    EXPECT_NE(option->apply, nullptr) << option->name;
    EXPECT_TRUE(option->help.empty() != (option->describe == nullptr)) << option->name << ": help lines or describe";
  }
}

TEST(OptionTable, HelpHasOneEntryPerOptionWithinNinetyColumns) {
  const std::vector<std::string> lines = Lines(HelpText());
  for (const OptionRow* option : IconOptions()) {
    std::string form = "  " + std::string(option->name) + (option->TakesValue() ? " " + std::string(option->value) : "");
    const auto entries = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with(form) && line.size() > form.size() && line[form.size()] == ' ';
    });
    EXPECT_EQ(entries, 1) << option->name;
  }
  for (const std::string& line : lines) {
    if (line.starts_with("  --") || line.starts_with("                    ")) {
      EXPECT_LE(line.size(), 90u) << line;
    }
  }
}

TEST(OptionTable, UsageShowsEveryOptionButHelpAndVersionInItsShape) {
  const std::string usage = UsageText();
  EXPECT_TRUE(usage.starts_with("usage: velmora-cli [")) << usage;
  EXPECT_TRUE(usage.ends_with("\n                   PICTURE...")) << usage;
  std::set<int> linesBegun;
  for (const OptionRow* option : IconOptions()) {
    const std::string_view value = option->usageValue.empty() ? option->value : option->usageValue;
    const std::string form = std::string(option->name) + (value.empty() ? "" : " " + std::string(value));
    if (option->usageLine == 0) {
      EXPECT_EQ(usage.find(std::string(option->name) + " "), std::string::npos) << option->name;
      continue;
    }
    EXPECT_NE(usage.find(form), std::string::npos) << form;
    // The first option of a line opens a bracket: it cannot join one.
    if (linesBegun.insert(option->usageLine).second) {
      EXPECT_TRUE(option->usageShape == UsageShape::Own || option->usageShape == UsageShape::Repeatable)
          << option->name;
    }
  }
  EXPECT_EQ(UsageText(Command::Icons), usage);
}

TEST(OptionTable, TheParserKnowsEveryOptionAndWhetherItTakesAValue) {
  for (const OptionRow* option : IconOptions()) {
    const std::string name(option->name);
    if (option->TakesValue()) {
      EXPECT_EQ(ParseError({name.c_str()}), name + " needs a value");
    } else {
      const std::string withValue = name + "=1";
      EXPECT_EQ(ParseError({withValue.c_str(), "m.png"}), name + " takes no value");
    }
  }
  EXPECT_EQ(ParseError({"--frobnicate", "m.png"}), "unknown option '--frobnicate'");
  EXPECT_EQ(ParseError({"--frobnicate=1", "m.png"}), "--frobnicate takes no value");
  EXPECT_EQ(ParseError({"-x", "m.png"}), "unknown option '-x'");
}

TEST(OptionTable, EveryChoiceOfAValueIsAccepted) {
  for (const OptionRow* option : IconOptions()) {
    if (option->choices == nullptr) continue;
    const std::vector<std::string> words = option->choices();
    EXPECT_FALSE(words.empty()) << option->name;
    for (const std::string& word : words) {
      Options options;
      EXPECT_EQ(option->apply(options, option->name, word), "") << option->name << " " << word;
    }
  }
}

TEST(OptionTable, ParsingStopsAtTheFirstErrorAndHelpBeforeItWins) {
  const ParseResult helpFirst = ParseArguments(std::vector<const char*>{"--help", "--frobnicate"});
  EXPECT_TRUE(helpFirst.options.help);
  const ParseResult errorFirst = ParseArguments(std::vector<const char*>{"--frobnicate", "--help"});
  EXPECT_FALSE(errorFirst.options.help);
  EXPECT_EQ(errorFirst.error, "unknown option '--frobnicate'");
  // Without an error in the arguments, --help and --version skip the checks
  // between options.
  EXPECT_EQ(ParseError({"--version", "--preset", "osx", "--sizes", "16"}), "");
  EXPECT_EQ(ParseError({"--preset", "osx", "--sizes", "16", "m.png"}), "--preset and --sizes exclude each other");
  EXPECT_EQ(ParseError({"--check", "--lint", "m.png"}), "--check and --lint exclude each other");
  EXPECT_EQ(ParseError({"--lint", "--dry-run", "m.png"}), "--lint and --dry-run exclude each other");
  // "--" ends the options.
  const ParseResult operands = ParseArguments(std::vector<const char*>{"--out", "o", "--", "--help", "-"});
  EXPECT_EQ(operands.error, "");
  EXPECT_EQ(operands.options.pictures, (std::vector<std::string>{"--help", "-"}));
}

// --- The bash completion ----------------------------------------------------

constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

// The completions of the last word, sorted and joined by spaces, as bash
// gives them in `folder` with the project's completion file loaded.
std::string Complete(const std::string& folder, const std::vector<std::string>& words) {
  std::string script = std::string("source ") + kBashCompletion + "; source " +
                       test::Quote(VELMORA_SOURCE_DIR "/packaging/completion/velmora-cli.bash") +
                       "; COMP_WORDS=(" + test::Quote(VELMORA_BINARY_DIR "/cli/velmora-cli");
  for (const std::string& word : words) script += " " + test::Quote(word);
  script +=
      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE};"
      " _velmora_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | tr '\\n' ' '";
  const test::ProcessResult r = test::RunShell("bash -c " + test::Quote(script), folder);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string out = r.out;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Joined(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// A folder with a sub-folder, a picture and a file of another kind.
class Completion : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kBashCompletion)) GTEST_SKIP() << "bash-completion is not installed";
    std::filesystem::create_directory(dir_.File("folder"));
    test::WriteFile(dir_.File("a.png"), test::Bytes{});
    test::WriteFile(dir_.File("notes.txt"), test::Bytes{});
  }
  test::TempDir dir_;
};

TEST_F(Completion, OffersEveryOptionOfTheTable) {
  std::vector<std::string> names;
  for (const OptionRow* option : IconOptions()) names.emplace_back(option->name);
  EXPECT_EQ(Complete(dir_.Path(), {"--"}), Joined(names));
}

// A value completes to the table's choices; else by its placeholder: DIR a
// folder, FILE (or N=FILE) a file, anything else to nothing. An option
// without a value is followed by a picture.
TEST_F(Completion, CompletesEachValueAsTheTableSays) {
  for (const OptionRow* option : IconOptions()) {
    std::string expected;
    if (option->choices != nullptr)
      expected = Joined(option->choices());
    else if (!option->TakesValue())
      expected = "a.png folder";
    else if (option->value == "DIR")
      expected = "folder";
    else if (option->value.ends_with("FILE"))
      expected = "a.png folder notes.txt";
    EXPECT_EQ(Complete(dir_.Path(), {std::string(option->name), ""}), expected) << option->name;
  }
}

// --- The man page -------------------------------------------------------------

// The options velmora-cli(1) describes: its lines "*--name*...".
std::set<std::string> ManPageOptions() {
  std::ifstream page(VELMORA_SOURCE_DIR "/docs/man/velmora-cli.1.scd");
  std::set<std::string> options;
  const std::regex entry(R"(^\*(--[a-z0-9-]+)\*.*)");
  for (std::string line; std::getline(page, line);)
    if (std::smatch match; std::regex_match(line, match, entry)) options.insert(match[1]);
  return options;
}

TEST(ManPage, DescribesEveryOptionOfTheTableAndNoOther) {
  std::set<std::string> table;
  for (const OptionRow& option : OptionTable()) table.emplace(option.name);
  const std::set<std::string> page = ManPageOptions();
  for (const std::string& name : table) EXPECT_EQ(page.count(name), 1u) << "velmora-cli(1) does not describe " << name;
  for (const std::string& name : page) EXPECT_EQ(table.count(name), 1u) << "velmora-cli(1) describes " << name;
}

}  // namespace
}  // namespace velmora::cli
