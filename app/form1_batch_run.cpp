// "Start Removing": the checks, then one pass over the file list into the output folder.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTreeWidget>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/form1.h"
#include "app/window_journal.h"
#include "base/numeric_text.h"
#include "batch/file_failure.h"
#include "batch/run_entry.h"
#include "engine/line_ends.h"
#include "engine/operation.h"
#include "filelist/path_probes.h"
#include "filelist/path_text.h"
#include "fsio/output_target.h"
#include "fsio/run_inputs.h"
#include "text/text_encoding.h"

namespace quendry {

namespace {

// Step numbers of the report, in the procedure's order.
enum Step {
  kStepTestList = 1,
  kStepNoFiles = 2,
  kStepTestFolder = 3,
  kStepNoFolder = 4,
  kStepTestCondition = 5,
  kStepNoCondition = 6,
  kStepTestRowNumberOperation = 7,
  kStepAskRowNumber = 8,
  kStepTestRowNumber = 9,
  kStepBadRowNumber = 10,
  kStepTestEncoding = 11,
  kStepHourglass = 12,
  kStepCount = 13,
  kStepReadEntry = 14,
  kStepProgressValue = 15,
  kStepProgressText = 16,
  kStepYield = 17,
  kStepHourglassAgain = 18,
  kStepOutputPath = 19,
  kStepReadFile = 20,
  kStepOperate = 21,
  kStepWriteFile = 22,
  kStepDefaultPointer = 23,
  kStepResetProgress = 24,
  kStepDone = 25,
};

constexpr char kRowNumberPrompt[] = "Enter row number n: ";
constexpr char kRowNumberTitle[] = "Input Row Number n";
constexpr char kProposedRowNumber[] = "10";

// The user's decimal separator when it is one plain character, else '.'.
char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  if (point.size() == 1 && point[0].unicode() < 0x80) return static_cast<char>(point[0].unicode());
  return '.';
}

// The answer of the row-number question as the row number, or the message refusing it.
std::int16_t RowNumberOf(const std::optional<QString>& answer, QString& refusal) {
  if (!answer) {
    refusal = QStringLiteral("Must be a numeric value.");
    return 0;
  }
  try {
    return ToInt16Rounded(answer->toStdString(), DecimalSeparator());
  } catch (const std::invalid_argument&) {
    refusal = QStringLiteral("Must be a numeric value.");
  } catch (const std::out_of_range&) {
    refusal = QStringLiteral("The row number must lie between -32768 and 32767.");
  }
  return 0;
}

// The report step of a file's failure.
int StepOf(FileFailure::Stage stage) {
  switch (stage) {
    case FileFailure::Stage::kRead:
      return kStepReadFile;
    case FileFailure::Stage::kWrite:
      return kStepWriteFile;
    case FileFailure::Stage::kOperate:
      break;
  }
  return kStepOperate;
}

// Reports a file's failure under its step, naming the file it concerns unless its text does.
void ReportFailure(Trap& trap, const std::string& input, const std::string& output,
                   const FileFailure& failure) {
  std::string text = failure.text;
  if (!failure.names_its_files) text += ": " + (failure.about_output ? output : input);
  trap.Run(StepOf(failure.stage), [&] { throw std::runtime_error(text); });
}

// The window's reports name a file by its full path.
std::string FullPath(const std::string& path) { return path; }

}  // namespace

// A second press while a run goes on does nothing: one run at a time keeps the processor's
// buffers to one file and every output written by exactly one run.
void Form1::PushButton8_Click() {
  if (batch_running_) return;
  Trap trap = MakeTrap("PushButton8_Click");

  if (trap.Test(kStepTestList, [&] { return ListView1->topLevelItemCount() == 0; })) {
    trap.Run(kStepNoFiles, [&] { host_.ShowMessage(QStringLiteral("No files added.")); });
    return;
  }
  if (trap.Test(kStepTestFolder, [&] { return !FolderExists(Text2->text().toStdString()); })) {
    trap.Run(kStepNoFolder, [&] {
      host_.ShowMessage(QStringLiteral("Folder does not exist. Please select another folder."));
    });
    return;
  }
  if (trap.Test(kStepTestCondition, [&] { return Text1->text().isEmpty(); })) {
    trap.Run(kStepNoCondition, [&] {
      host_.ShowMessage(QStringLiteral("Please provide text for: ") + Label1->text());
    });
    return;
  }
  std::int16_t row_number = 0;
  if (trap.Test(kStepTestRowNumberOperation, [&] {
        return OperationFromText(Combo1->currentText().toStdString()) ==
               Operation::kRemoveLineNumber;
      })) {
    std::optional<QString> answer;
    trap.Run(kStepAskRowNumber, [&] {
      answer = host_.PromptText(QLatin1String(kRowNumberPrompt), QLatin1String(kRowNumberTitle),
                                QLatin1String(kProposedRowNumber));
    });
    QString refusal;
    if (trap.Test(kStepTestRowNumber, [&] {
          row_number = RowNumberOf(answer, refusal);
          return !refusal.isEmpty();
        })) {
      trap.Run(kStepBadRowNumber, [&] { host_.ShowMessage(refusal); });
      return;
    }
  }
  // The encoding comes from the environment; a name the engine cannot use stops the run
  // before any file is touched.
  if (file_processor_ == nullptr) {
    try {
      file_processor_ = std::make_unique<FileProcessor>(ResolveEncodingName(""));
    } catch (const std::invalid_argument& refused) {
      trap.Run(kStepTestEncoding, [&] {
        host_.ShowMessage(QStringLiteral("QUENDRY_ENCODING cannot be used: ") +
                          QString::fromStdString(refused.what()));
      });
      return;
    }
  }
  LineEnds line_ends = LineEnds::kCrLf;
  try {
    line_ends = ResolveLineEnds("", LineEnds::kCrLf);
  } catch (const std::invalid_argument& refused) {
    trap.Run(kStepTestEncoding, [&] {
      host_.ShowMessage(QStringLiteral("QUENDRY_LINE_ENDS cannot be used: ") +
                        QString::fromStdString(refused.what()));
    });
    return;
  }

  batch_running_ = true;
  struct RunEnds {
    bool& running;
    ~RunEnds() { running = false; }
  } run_ends{batch_running_};

  trap.Run(kStepHourglass, [&] { SetMousePointer(PointerCode::kHourglass); });
  int count = 0;
  // No result may replace another file of the run; entries are added again when their turn
  // comes, in case the list changed meanwhile.
  RunInputs run_inputs;
  trap.Run(kStepCount, [&] {
    count = ListView1->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
      run_inputs.Add(ListView1->topLevelItem(i)->text(0).toStdString());
    }
  });
  // Each file a result replaces is kept, for quendry-cli undo.
  const std::unique_ptr<RunJournal> journal = StartWindowJournal(Text2->text().toStdString());
  file_processor_->JournalReplacedFiles(journal.get());
  for (int i = 1; i <= count; ++i) {
    if (!ProcessEntry(trap, i, run_inputs, row_number, line_ends)) break;
  }
  file_processor_->JournalReplacedFiles(nullptr);
  trap.Run(kStepDefaultPointer, [&] { SetMousePointer(PointerCode::kDefault); });
  trap.Run(kStepResetProgress, [&] {
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("Progress Bar"));
  });
  trap.Run(kStepDone, [&] { host_.ShowMessage(QStringLiteral("Done.")); });
}

// Entry i (from 1) of a run; false once the list no longer has it.
bool Form1::ProcessEntry(Trap& trap, int i, RunInputs& run_inputs, std::int16_t row_number,
                         LineEnds line_ends) {
  QString entry;
  // The list may have shrunk while the event loop ran; the positions past its end are gone.
  if (!trap.Run(kStepReadEntry, [&] {
        const int now = ListView1->topLevelItemCount();
        if (i > now) {
          throw std::out_of_range("List entry " + std::to_string(i) +
                                  " no longer exists: the list now has " + std::to_string(now) +
                                  " entries");
        }
        entry = ListView1->topLevelItem(i - 1)->text(0);
      })) {
    return false;
  }
  const std::string input = entry.toStdString();
  trap.Run(kStepProgressValue, [&] {
    const double percent = i * 100.0 / ListView1->topLevelItemCount();
    ProgressBar1->setValue(static_cast<int>(std::lround(percent)));
  });
  trap.Run(kStepProgressText, [&] {
    ProgressBar1->setFormat(QStringLiteral("Processing: ") +
                            QString::fromStdString(FileNameOf(input)));
  });
  trap.Run(kStepYield, [&] { yield_.Yield(); });
  trap.Run(kStepHourglassAgain, [&] { SetMousePointer(PointerCode::kHourglass); });
  std::string output;
  if (!trap.Run(kStepOutputPath,
                [&] { output = OutputPathFor(Text2->text().toStdString(), input); }))
    return true;
  // Read, operate and write stream through the file together; a failure is reported as
  // the step it belongs to, and nothing is written for the entry.
  const Operation operation = OperationFromText(Combo1->currentText().toStdString());
  std::string condition = Text1->text().toStdString();
  run_inputs.Add(input);
  const TargetPlace target = [&output](FilePlace) { return OutputPlaceOf(output); };
  const EntryResult result =
      RunEntry(*file_processor_, input, output, FullPath, target,
               {operation, std::move(condition), row_number, line_ends}, run_inputs, yield_);
  if (const std::optional<FileFailure>& failure = result.failure) {
    ReportFailure(trap, input, output, *failure);
  }
  return true;
}

}  // namespace quendry
