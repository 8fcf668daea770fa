#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/color_choice.h"
#include "engine/condition_matcher.h"
#include "engine/letter_case.h"
#include "engine/line_ends.h"
#include "engine/operation.h"
#include "filelist/walk_rules.h"

namespace quendry {

// What one quendry-cli run was asked to do.
struct CliOptions {
  std::string output_folder;  // empty in place, or for standard output
  bool in_place = false;      // each result replaces its own input
  bool keep_tree = false;     // a folder's files keep their paths below it in the output
  // Each file a result replaces is kept beside it under its name with this added; empty:
  // none is kept.
  std::string backup_suffix;
  // Each file a result replaces is kept in the run's journal, so that `undo` takes it back;
  // required: a file that cannot be kept is not replaced.
  bool undo = true;
  bool undo_required = false;
  std::optional<std::string> files_from;  // a list of further names; "-": standard input
  Operation operation = Operation::kRemoveLinesContaining;
  // UTF-8, -t's then --text-from's then -E's: a line holds the condition when it holds
  // any. With some -E, all are patterns, the literal texts quoted.
  std::vector<std::string> conditions;
  ConditionSyntax syntax = ConditionSyntax::kLiteral;
  std::string replacement;  // UTF-8, for replace-text
  LetterCase letter_case = LetterCase::kIgnored;
  std::int16_t line_number = 0;
  WalkRules walk;        // for folder arguments
  std::string encoding;  // empty: QUENDRY_ENCODING, else auto
  LineEnds line_ends = LineEnds::kKeep;
  std::size_t jobs = 1;
  bool dry_run = false;
  bool diff = false;  // print what each file would become as a diff, write nothing
  ColorChoice color = ColorChoice::kAuto;  // of the diff
  bool null_terminated = false;  // dry-run paths and listed names end with NUL, not a newline
  bool quiet = false;
  bool verbose = false;            // a line for each entry a walk skipped
  bool stats = false;              // a line of counts for each file
  bool binary_as_text = false;     // process files that look binary as 8-bit text
  std::vector<std::string> paths;  // may be empty only without -o and -i
};

// Reads the arguments (without the program name); `locale_charset` is the encoding the
// condition text arrives in. Returns std::nullopt after printing help or the version to
// `out`. Throws UsageError for a command line that cannot be run.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          const std::string& locale_charset, std::ostream& out);

}  // namespace quendry
