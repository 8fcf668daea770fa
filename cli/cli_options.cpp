/*
 * Turns quendry-cli's argument list into CliOptions with CLI11, then checks the combinations the
 * parser cannot express. First the arguments are reversed for CLI11 and a bare --backup is
 * rewritten. Raw texts for the operation, conditions, patterns, line number, line ends and colour
 * go into locals and are converted afterwards, so each check can name its option. A command line
 * that cannot be run ends in UsageError, while help and version return no options. The checks run
 * in a fixed order, so when several problems exist the first one reached is reported.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "cli/condition_list.h"
#include "cli/extension_choice.h"
#include "cli/line_number.h"
#include "cli/operation_choice.h"
#include "cli/usage_error.h"
#include "engine/operation.h"
#include "engine/pattern_matcher.h"
#include "text/locale_text.h"
#include "text/message_name.h"

namespace quendry {
namespace {

// This is the upper bound for -j, shared by the default and by the option's range check.
constexpr std::size_t kMaxJobs = 256;

std::size_t DefaultJobs() {
  // hardware_concurrency may report 0 when it cannot tell; the clamp turns that into 1, and 512
  // cores into 256.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxJobs);
}

// What to say of an option that takes one value and was given more than once.
std::optional<std::string> RepeatedOptionMessage(const CLI::App& app) {
  // Only the first offending option is reported, in the order CLI11 lists them. The message reads
  // like "<name>: given 2 times, but it takes one DIR", where the last word is the option text set
  // below.
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_items_expected_max() == 1 && option->count() > 1) {
      return option->get_name() + ": given " + std::to_string(option->count()) +
             " times, but it takes one " + option->get_option_text();
    }
  }
  // When no single-value option was repeated, the caller falls back to CLI11's own mismatch text.
  return std::nullopt;
}

// Texts of an option in the locale's charset, in UTF-8.
std::vector<std::string> LocaleTexts(const std::vector<std::string>& texts,
                                     const std::string& locale_charset, const char* option) {
  std::vector<std::string> converted;
  for (const std::string& text : texts) {
    try {
      // The first text that fails to convert stops the whole list, and the option's name is put
      // before the converter's message.
      converted.push_back(LocaleTextToUtf8(text, locale_charset));
    } catch (const std::invalid_argument& error) {
      throw UsageError(option + std::string(": ") + error.what());
    }
  }
  return converted;
}

// A --backup without its "=SUFFIX" takes the usual ~; as with GNU tools, a suffix comes only
// after '=', so the word that follows stays a path. `reversed`: the arguments last first.
std::vector<std::string> WithBackupSuffix(std::vector<std::string> reversed) {
  // Last first: the options are the words after a "--", or all of them without one.
  const auto end_of_options = std::find(reversed.begin(), reversed.end(), "--");
  // For example, "--backup a.txt" arrives as [a.txt, --backup] and leaves as [a.txt, --backup=~],
  // so a.txt stays a PATH. With "x -- --backup" the range starts at the "--", which leaves the
  // path named --backup alone.
  const auto options = end_of_options == reversed.end() ? reversed.begin() : end_of_options;
  // Only the exact word is replaced, so --backup=.orig keeps its own suffix.
  std::replace(options, reversed.end(), std::string("--backup"), std::string("--backup=~"));
  return reversed;
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          const std::string& locale_charset, std::ostream& out) {
  CLI::App app(
      "Edits many text files in one pass: removes lines or parts of lines from each "
      "input file and writes the result under the same name into the output folder, in "
      "place of the file, or without either to standard output.",
      "quendry-cli");
  // QUENDRY_VERSION must expand to a string literal, because it is joined to the text at compile
  // time.
  app.set_version_flag("--version", "quendry-cli " QUENDRY_VERSION);
  app.get_formatter()->column_width(32);
  app.footer(
      "Undo: quendry-cli undo [RUN] [--force] takes back the last run that replaced files (or "
      "RUN); quendry-cli runs lists them.\n\n"
      "Exit status: 0 when every file was done or skipped, 1 when some file failed, 2 for a "
      "usage error, a missing output folder or an unreadable --files-from list.");

  // The variables below are bound to options by reference and filled during parse. Texts that need
  // more than CLI11's conversion are checked and converted after it.
  CliOptions options;
  // This is set before -j is added, so it remains the value when -j is not given.
  options.jobs = DefaultJobs();
  std::string operation_text;
  std::vector<std::string> condition_texts;
  std::string text_from;
  std::vector<std::string> pattern_texts;
  std::string line_number_text;
  std::string line_ends_text;
  std::string files_from;
  // Starting at "auto" gives ParseColorChoice a word to parse when --color is absent.
  std::string color_text = "auto";
  CLI::Option* output_option =
      app.add_option("-o,--output", options.output_folder,
                     "Existing folder for the results (default: standard output)")
          ->option_text("DIR");
  app.add_flag("-i,--in-place", options.in_place,
               "Replace each file by its result, in its own folder (instead of -o)");
  CLI::Option* backup_option =
      app.add_option("--backup", options.backup_suffix,
                     "Keep each file a result replaces beside it, under its name with SUFFIX "
                     "added (--backup alone: ~)")
          ->option_text("[=SUFFIX]");
  // This is kept apart from options.undo because the flag says the opposite; it is inverted once
  // the combination checks have passed.
  bool no_undo = false;
  CLI::Option* no_undo_option =
      app.add_flag("--no-undo", no_undo,
                   "Keep no journal of the files this run replaces (quendry-cli undo cannot take "
                   "it back)");
  CLI::Option* undo_required_option =
      app.add_flag("--undo-required", options.undo_required,
                   "Replace no file that cannot be kept for undo (the run stops when there is no "
                   "journal to be had)");
  app.add_flag("--keep-tree", options.keep_tree,
               "With -o, put the files of a folder argument at the same paths below DIR");
  CLI::Option* operation_option =
      app.add_option("-p,--operation", operation_text,
                     "0 remove-lines-containing, 1 remove-lines-not-containing, 2 remove-text, "
                     "3 keep-text, 4 remove-line-number, 5 remove-blank-lines, 6 replace-text")
          ->option_text("OP");
  app.add_option("-t,--text", condition_texts,
                 "Condition text, matched without regard to letter case unless -s (operations "
                 "0-3; repeatable: a line holds the condition when it holds any)")
      ->allow_extra_args(false)
      ->option_text("TEXT");
  CLI::Option* text_from_option =
      app.add_option("--text-from", text_from,
                     "Also a condition text for each line of FILE (empty lines ignored)")
          ->option_text("FILE");
  app.add_option("-E,--regex", pattern_texts,
                 "Condition as a PCRE2 pattern, matched against each line without its end "
                 "(repeatable, and with -t: a line holds the condition when any matches)")
      ->allow_extra_args(false)
      ->option_text("PATTERN");
  std::string replacement_text;
  CLI::Option* replace_option =
      app.add_option("-r,--replace", replacement_text,
                     "Text that replaces each occurrence (operation 6; with -E, $1, ${name} and "
                     "$$ as PCRE2 fills them in)")
          ->option_text("TEXT");
  bool case_sensitive = false;
  app.add_flag("-s,--case-sensitive", case_sensitive,
               "A letter of the condition matches only the same letter in the same case");
  CLI::Option* line_option =
      app.add_option("-n,--line", line_number_text, "Line number to remove (operation 4)")
          ->option_text("N");
  std::vector<std::string> extensions;
  app.add_option("-e,--extension", extensions,
                 "Extension of the files a folder adds (repeatable: -e md -e txt)")
      ->allow_extra_args(false)
      ->option_text("EXT");
  app.add_option("--include", options.walk.includes,
                 "A folder adds only files matching GLOB (repeatable; with a '/', the path "
                 "below the folder)")
      ->allow_extra_args(false)
      ->option_text("GLOB");
  app.add_option("--exclude", options.walk.excludes,
                 "A folder leaves out files and folders matching GLOB (repeatable)")
      ->allow_extra_args(false)
      ->option_text("GLOB");
  app.add_flag("-L,--follow", options.walk.follow_links,
               "Follow symbolic links met inside a folder (default: skip them)");
  app.add_flag("--hidden", options.walk.hidden,
               "Walk and add names starting with '.' (never .git and other version-control "
               "folders)");
  bool no_ignore = false;
  app.add_flag("--no-ignore", no_ignore, "Add what git's ignore rules leave out");
  CLI::Option* encoding_option =
      app.add_option("--encoding", options.encoding,
                     "auto, or UTF-8 or a single-byte code page such as windows-1252 "
                     "(default: $QUENDRY_ENCODING, else auto)")
          ->option_text("NAME");
  CLI::Option* line_ends_option =
      app.add_option("--line-ends", line_ends_text,
                     "crlf, lf, or keep (each kept line ends as it did) "
                     "(default: $QUENDRY_LINE_ENDS, else keep)")
          ->option_text("MODE");
  // This uses the same 1 to kMaxJobs range as the default, so CLI11 refuses -j 0 or -j 257.
  app.add_option("-j,--jobs", options.jobs, "Files processed at once (default: number of cores)")
      ->check(CLI::Range(std::size_t{1}, kMaxJobs))
      ->option_text("N");
  app.add_flag("--dry-run", options.dry_run,
               "Print the files that would be processed, write nothing");
  app.add_flag("--diff", options.diff,
               "Write nothing; print a unified diff of what each file would become (with -i or "
               "-o too: their preview)");
  app.add_option("--color", color_text,
                 "Colour the diff: auto (on a terminal, unless NO_COLOR), always or never")
      ->option_text("WHEN");
  CLI::Option* files_from_option =
      app.add_option("--files-from", files_from,
                     "Also process the names FILE lists, one per line ('-': standard input)")
          ->option_text("FILE");
  app.add_flag("-0,--null", options.null_terminated,
               "Names end with a NUL byte instead of a newline: the paths --dry-run prints "
               "and the names --files-from reads");
  app.add_flag("-q,--quiet", options.quiet,
               "No summary line at the end (without -o or -i there is one only when stderr is "
               "a terminal)");
  app.add_flag("-v,--verbose", options.verbose,
               "Print each entry a folder walk skipped, and each file reached again in place "
               "(on stderr)");
  app.add_flag("--stats", options.stats,
               "Print each file's counts of lines read, removed and changed (on stderr)");
  app.add_flag("--binary", options.binary_as_text,
               "Process binary files as text; guess no UTF-16 or UTF-32 without a "
               "byte-order mark");
  CLI::Option* path_option =
      app.add_option("PATH", options.paths,
                     "Input files or folders (a folder adds the files of its tree; links, hidden "
                     "and git-ignored names are skipped); - is standard input, which streams, and "
                     "is read when there is no PATH and it is piped")
          ->option_text("...");

  // The catch order matters, because CLI11's Success and ArgumentMismatch are both kinds of
  // ParseError and must be caught before the general handler.
  try {
    // CLI11 takes the arguments last one first.
    app.parse(WithBackupSuffix(std::vector<std::string>(args.rbegin(), args.rend())));
  } catch (const CLI::Success& success) {
    // Help and version arrive as CLI::Success; exit prints them to out, and returning no options
    // means there is nothing to run.
    app.exit(success, out);
    return std::nullopt;
  } catch (const CLI::ArgumentMismatch& error) {
    // When the mismatch comes from a single-value option given twice, the message names that
    // option and its count; otherwise CLI11's text is passed on.
    throw UsageError(RepeatedOptionMessage(app).value_or(error.what()));
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }

  // An empty folder name would read as no folder: standard output.
  if (output_option->count() > 0 && options.output_folder.empty()) {
    throw UsageError("-o: '' is not an existing folder");
  }
  // An empty name would read as no name: the default.
  if (encoding_option->count() > 0 && options.encoding.empty()) {
    throw UsageError("--encoding: '' is no encoding; use auto, UTF-8 or a code page name");
  }
  // -i and -o are two destinations, and standard output is what remains when neither is given.
  if (options.in_place && output_option->count() > 0) {
    throw UsageError("-i: cannot be combined with -o");
  }
  // This is checked before the later keep-tree test, so with -i the message names -i instead of
  // only asking for -o.
  if (options.keep_tree && options.in_place) throw UsageError("--keep-tree: needs -o, not -i");
  if (backup_option->count() > 0) {
    // Backups are kept only of files a result replaces, and standard output replaces none.
    if (!options.in_place && output_option->count() == 0) {
      throw UsageError("--backup: needs -i or -o (nothing is replaced on standard output)");
    }
    // An empty suffix would give the backup the file's own name, and a '/' would put it into
    // another folder.
    if (options.backup_suffix.empty() || options.backup_suffix.find('/') != std::string::npos) {
      throw UsageError("--backup: " + QuotedMessageName(options.backup_suffix) +
                       " is no suffix; give one without '/', such as ~ or .orig");
    }
  }
  if (options.keep_tree && output_option->count() == 0) throw UsageError("--keep-tree: needs -o");
  // The two flags contradict each other, so giving both is refused instead of letting one of them
  // win.
  if (no_undo_option->count() > 0 && undo_required_option->count() > 0) {
    throw UsageError("--no-undo: cannot be combined with --undo-required");
  }
  options.undo = !no_undo;
  // The command line has no default operation, even though CliOptions carries one.
  if (operation_option->count() == 0) throw UsageError("--operation is required");
  // A --files-from list stands in for PATH, so the PATH test below is skipped when it is given.
  if (files_from_option->count() > 0) {
    options.files_from = files_from;
  } else if (path_option->count() == 0 && (options.in_place || output_option->count() > 0)) {
    // Without a PATH standard input is read, and that goes only to standard output.
    throw UsageError("PATH is required");
  }
  // Flags become engine settings only after all the combination checks, so a refused command line
  // never gets this far.
  options.walk.git_ignore = !no_ignore;
  options.letter_case = case_sensitive ? LetterCase::kMatched : LetterCase::kIgnored;
  options.walk.extensions = ParseExtensions(extensions);
  // The operation is parsed here because UsesConditionText and the replace checks below depend on
  // it.
  options.operation = ParseOperationChoice(operation_text);
  options.color = ParseColorChoice(color_text);
  try {
    options.line_ends = ResolveLineEnds(line_ends_text, LineEnds::kKeep);
  } catch (const std::invalid_argument& error) {
    // When --line-ends was not given, a bad value can only have come from QUENDRY_LINE_ENDS, the
    // default source the help names, so the message names that variable.
    throw UsageError((line_ends_option->count() > 0 ? "--line-ends: " : "QUENDRY_LINE_ENDS: ") +
                     std::string(error.what()));
  }
  options.conditions = LocaleTexts(condition_texts, locale_charset, "-t");
  if (text_from_option->count() > 0) {
    const std::vector<std::string> listed = ReadConditionList(text_from, locale_charset);
    // An empty list is refused even when -t already gave texts.
    if (listed.empty()) {
      throw UsageError("--text-from: " + QuotedMessageName(text_from) + ": no condition text");
    }
    options.conditions.insert(options.conditions.end(), listed.begin(), listed.end());
  }
  const bool some_text_empty =
      std::any_of(options.conditions.begin(), options.conditions.end(),
                  [](const std::string& condition) { return condition.empty(); });
  // One message covers two failures: no -t, --text-from or -E at all, or any literal text that is
  // empty.
  if (UsesConditionText(options.operation) &&
      ((options.conditions.empty() && pattern_texts.empty()) || some_text_empty)) {
    throw UsageError(std::string("-t: a non-empty condition text is required for ") +
                     std::string(OperationShortName(options.operation)));
  }
  const bool replacing = options.operation == Operation::kReplaceText;
  // -r outside replace-text is refused, and so is replace-text without -r, so a replacement is set
  // exactly when it is used.
  if (replace_option->count() > 0 && !replacing) throw UsageError("-r: only for replace-text");
  if (replacing && replace_option->count() == 0) {
    throw UsageError("-r: a replacement text is required for replace-text");
  }
  if (replacing) {
    // The replacement is converted here, before the patterns below are checked, because Check
    // receives a pointer to it.
    options.replacement = LocaleTexts({replacement_text}, locale_charset, "-r").front();
    // Lines stay lines.
    if (options.replacement.find_first_of("\r\n") != std::string::npos) {
      throw UsageError("-r: a replacement text cannot hold a line end");
    }
  }
  // Any -E turns the whole condition list into patterns, since one syntax holds for every entry.
  if (!pattern_texts.empty()) {
    // Literal texts beside patterns become patterns that match just them.
    options.syntax = ConditionSyntax::kPattern;
    // Quoting happens before the patterns are appended, so only the -t and --text-from texts are
    // escaped.
    for (std::string& condition : options.conditions) condition = PatternMatcher::Quote(condition);
    for (const std::string& pattern : LocaleTexts(pattern_texts, locale_charset, "-E")) {
      try {
        // The replacement is passed only for replace-text, so it is checked together with each
        // pattern it will be used with.
        PatternMatcher::Check(pattern, replacing ? &options.replacement : nullptr);
      } catch (const PatternError& error) {
        throw UsageError("-E: " + std::string(error.what()));
      }
      options.conditions.push_back(pattern);
    }
  }
  if (line_option->count() > 0) {
    // The line number is parsed only when -n was given; for other operations an absent -n leaves
    // line_number at 0.
    options.line_number = ParseLineNumber(line_number_text);
  } else if (options.operation == Operation::kRemoveLineNumber) {
    throw UsageError("-n: a line number is required for remove-line-number");
  }
  return options;
}

}  // namespace quendry
