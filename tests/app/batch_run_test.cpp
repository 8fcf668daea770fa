/*
 * Drives Form1's run button (PushButton8) through a fake host and a recording store, and checks
 * what a run writes, shows and leaves behind. Each test gets a new case with an empty "out"
 * folder, makes a window with Start, then writes and lists inputs under "in" with Add. Hooks set
 * with SetOnPump run at each turn of the event loop during the run: they record the bar and
 * pointer into turns_, or change the list, fields or window mid-run. Results are read back from
 * the folders, and the host's record of prompts, messages and error reports is checked after the
 * click returns.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "app/form1.h"
#include "app/signal_closer.h"
#include "base/error_report.h"
#include "case_files.h"
#include "fake_host.h"
#include "fsio/run_history.h"
#include "fsio/runs_folder.h"
#include "fsio/undo_run.h"
#include "recording_store.h"
#include "tests/app/form1_controls.h"
#include "user_folders.h"
#include "window_case.h"

namespace quendry {

namespace {

// The location part of every error report the tests expect, combined with a step number by
// ReportText.
constexpr char kLocation[] = "in Quendry2021/08/31.Form1.PushButton8_Click ";

// Builds the expected report for a failure at a given step with ErrorReportText itself, so the
// comparisons follow that function's format.
QString ReportText(const QString& failure, int step) {
  return QString::fromStdString(ErrorReportText(failure.toStdString(), kLocation, step));
}

// What the window showed at one turn of the event loop.
struct Turn {
  // Progress bar value, bar text and mouse pointer as they stood at one pump.
  int value;
  QString text;
  PointerCode pointer;
  // The defaulted comparison lets RecordTurns drop repeats and lets QCOMPARE compare whole vectors
  // of turns.
  bool operator==(const Turn&) const = default;
};

}  // namespace

// Runs the window's batch run and checks what it writes, shows and reports, and how it stops.
class BatchRunTest : public QObject, protected WindowCase {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void checksStopBeforeAnyFile_data();
  void checksStopBeforeAnyFile();
  void unsupportedEncodingStopsBeforeAnyFile();
  void lineEndsComeFromTheEnvironment();
  void runWritesEachEntryInListOrder();
  void rowNumberAnswerPicksTheLine_data();
  void rowNumberAnswerPicksTheLine();
  void outputFolderOfAnInputReplacesIt();
  void replacedFilesCanBeTakenBack();
  void anotherInputIsNeverReplaced();
  void failedEntriesAreReportedAndSkipped();
  void binaryFileIsReportedAndLeftAlone();
  void inputsAreReadAfreshForEachFile();
  void listChangesDuringRun();
  void secondPressDuringRunIsIgnored();
  void closingMidFileStopsWithoutTrace();
  void stopSignalClosesLikeTheUser_data();
  void stopSignalClosesLikeTheUser();

 private:
  // Makes and loads a window set to remove lines containing "overlay" into the case's output
  // folder.
  std::unique_ptr<Form1> Start();
  // Inputs live under "in" in the case folder, so they are never in the output folder unless a
  // test points it there.
  QString In(const QString& name) const { return case_dir_->filePath("in/" + name); }
  // With no name this gives the output folder itself, ending in "/".
  QString Out(const QString& name = {}) const { return case_dir_->filePath("out/" + name); }
  // Writes an input file and lists it.
  void Add(Form1& form, const QString& name, const QByteArray& bytes);
  // Only the messages the host showed, leaving out prompts.
  std::vector<QString> Messages() const;
  // From here on, each pump that changes the bar or pointer adds one turn to turns_.
  void RecordTurns(Form1& form);
  // Lists 1.xml, a big 2.xml whose earlier result is in the output folder, and 3.xml; calls
  // stop at the 400th turn inside 2.xml, then checks that the run left no trace.
  void StopMidFile(Form1& form, const std::function<void()>& stop);

  // Filled by the pump hooks during a run; emptied before each test by init.
  std::vector<Turn> turns_;
};

// Done once, so that no test touches the real user's folders.
void BatchRunTest::initTestCase() { IsolateUser(); }

// A new case for each test, with an empty output folder, which Start's output field points at.
void BatchRunTest::init() {
  NewCase();
  // The output folder must exist, or the run stops with "Folder does not exist".
  QVERIFY(QDir().mkpath(Out()));
  turns_.clear();
}

// Index 0 removes each line holding the condition in any case: "Overlay x" and "b OVERLAY" go in
// the tests below.
std::unique_ptr<Form1> BatchRunTest::Start() {
  auto form = std::make_unique<Form1>(*host_, *store_, case_dir_->filePath("program"));
  form->SetSampleRecorder({});
  form->Form_Load();
  Text1(*form)->setText("overlay");
  Text2(*form)->setText(Out());
  Combo1(*form)->setCurrentIndex(0);
  return form;
}

// A failed write ends only this helper, not the calling test, so the test goes on and fails at its
// own checks.
void BatchRunTest::Add(Form1& form, const QString& name, const QByteArray& bytes) {
  QVERIFY(WriteBytes(In(name), bytes));
  AddEntry(ListView1(form), In(name));
}

std::vector<QString> BatchRunTest::Messages() const {
  std::vector<QString> texts;
  for (const FakeHost::Shown& shown : host_->shown()) {
    if (shown.kind == FakeHost::Kind::kMessage) texts.push_back(shown.text);
  }
  return texts;
}

// Keeps what the bar and pointer showed at each turn, once per change.
void BatchRunTest::RecordTurns(Form1& form) {
  // The hook holds a reference to form, so the window must outlive any run the hook watches.
  host_->SetOnPump([this, &form] {
    const Turn turn{ProgressBar1(form)->value(), ProgressBar1(form)->text(), form.MousePointer()};
    // Identical consecutive turns are stored once, so the expected list does not depend on how
    // often the host pumps.
    if (turns_.empty() || !(turns_.back() == turn)) turns_.push_back(turn);
  });
}

// Each row is one setting the run checks before touching a file, with the message that check
// shows.
void BatchRunTest::checksStopBeforeAnyFile_data() {
  QTest::addColumn<bool>("listed");
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("condition");
  QTest::addColumn<int>("operation");
  // An invalid value stands for a cancelled prompt, queued below as nullopt.
  QTest::addColumn<QVariant>("answer");  // the row number typed; invalid: cancelled
  QTest::addColumn<QString>("message");
  const QString no_folder = "Folder does not exist. Please select another folder.";
  const QString not_numeric = "Must be a numeric value.";
  // With no file listed the list check fires first, even though folder and condition are empty
  // too.
  QTest::newRow("empty list, nothing else set either")
      << false << ""
      << "" << 0 << QVariant() << "No files added.";
  QTest::newRow("empty folder text") << true << ""
                                     << "x" << 0 << QVariant() << no_folder;
  QTest::newRow("missing folder") << true << "out/missing"
                                  << "x" << 0 << QVariant() << no_folder;
  QTest::newRow("folder names a file") << true << "in/a.xml"
                                       << "x" << 0 << QVariant() << no_folder;
  // Operation 5 also requires the condition text, so an empty condition stops the run.
  QTest::newRow("empty condition, blank lines")
      << true << "out"
      << "" << 5 << QVariant() << "Please provide text for: If file contains";
  // Cancelling the row number prompt gives the same message as a non-number.
  QTest::newRow("row number cancelled") << true << "out"
                                        << "x" << 4 << QVariant() << not_numeric;
  QTest::newRow("row number empty") << true << "out"
                                    << "x" << 4 << QVariant("") << not_numeric;
  QTest::newRow("row number a word") << true << "out"
                                     << "x" << 4 << QVariant("ten") << not_numeric;
  // 32768 is one past the largest 16-bit signed value.
  QTest::newRow("row number beyond 16 bits")
      << true << "out"
      << "x" << 4 << QVariant("32768") << "The row number must lie between -32768 and 32767.";
}

void BatchRunTest::checksStopBeforeAnyFile() {
  QFETCH(bool, listed);
  QFETCH(QString, folder);
  QFETCH(QString, condition);
  QFETCH(int, operation);
  QFETCH(QVariant, answer);
  QFETCH(QString, message);
  auto form = Start();
  if (listed) Add(*form, "a.xml", "overlay\nkept\n");
  // An empty folder text stays empty; any other is taken relative to the case folder.
  Text2(*form)->setText(folder.isEmpty() ? folder : case_dir_->filePath(folder));
  Text1(*form)->setText(condition);
  Combo1(*form)->setCurrentIndex(operation);
  // Queued whether or not the operation asks, so a row that does not prompt leaves the answer
  // unused.
  host_->QueuePromptAnswer(answer.isValid() ? std::optional(answer.toString()) : std::nullopt);

  PushButton8(*form)->click();

  const auto& shown = host_->shown();
  // Operation 4 shows the row number prompt before its message; every other row shows the message
  // alone.
  QCOMPARE(shown.size(), operation == 4 ? 2u : 1u);
  if (operation == 4) {
    QVERIFY(shown[0].kind == FakeHost::Kind::kPrompt);
    QCOMPARE(shown[0].text, QStringLiteral("Enter row number n: "));
    QCOMPARE(shown[0].title, QStringLiteral("Input Row Number n"));
    // The prompt offers 10 as its starting answer.
    QCOMPARE(shown[0].preset, QStringLiteral("10"));
  }
  QVERIFY(shown.back().kind == FakeHost::Kind::kMessage);
  QCOMPARE(shown.back().title, host_->ApplicationTitle());
  QCOMPARE(shown.back().text, message);
  // Nothing written and no pump: each check stops the run before any file work starts.
  QCOMPARE(NamesIn(Out()), QStringList());
  QCOMPARE(host_->pump_count(), 0);
  QCOMPARE(form->MousePointer(), PointerCode::kDefault);
  // The bar keeps its text from load, since the run never began.
  QCOMPARE(ProgressBar1(*form)->text(), QStringLiteral("Progress Bar"));
}

// An encoding the run cannot use stops it before any file, with a message quoting the value.
void BatchRunTest::unsupportedEncodingStopsBeforeAnyFile() {
  qputenv("QUENDRY_ENCODING", "utf-16");
  auto form = Start();
  Add(*form, "a.xml", "kept\n");

  PushButton8(*form)->click();
  // Unset at once, so the other tests run under the default encoding.
  qunsetenv("QUENDRY_ENCODING");

  QCOMPARE(Messages().size(), 1u);
  QVERIFY(Messages()[0].startsWith("QUENDRY_ENCODING cannot be used: "));
  QVERIFY(Messages()[0].contains("\"utf-16\""));
  QCOMPARE(NamesIn(Out()), QStringList());
  QCOMPARE(host_->pump_count(), 0);
}

// An unknown line-end setting is refused with a message quoting it; "keep" keeps each file's own
// line ends.
void BatchRunTest::lineEndsComeFromTheEnvironment() {
  auto form = Start();
  Add(*form, "lf.xml", "a\nOverlay x\nb\n");
  Add(*form, "no_final_end.xml", "a\r\noverlay\nb");

  qputenv("QUENDRY_LINE_ENDS", "unix");
  PushButton8(*form)->click();
  QCOMPARE(Messages().size(), 1u);
  QVERIFY(Messages()[0].startsWith("QUENDRY_LINE_ENDS cannot be used: "));
  QVERIFY(Messages()[0].contains("\"unix\""));
  // The refused first press wrote nothing, so the outputs checked below come from the second
  // press.
  QCOMPARE(NamesIn(Out()), QStringList());

  qputenv("QUENDRY_LINE_ENDS", "keep");
  PushButton8(*form)->click();
  qunsetenv("QUENDRY_LINE_ENDS");
  // With "keep", LF stays LF, CRLF stays CRLF, and a file with no final line end gets none.
  QCOMPARE(ReadBytes(Out("lf.xml")), QByteArray("a\nb\n"));
  QCOMPARE(ReadBytes(Out("no_final_end.xml")), QByteArray("a\r\nb"));
}

// Under the default setting each result gets CRLF line ends and a final line end, whatever the
// input had.
void BatchRunTest::runWritesEachEntryInListOrder() {
  auto form = Start();
  // A result from an earlier run that must survive an input whose result has no lines left.
  QVERIFY(WriteBytes(Out("gone_kept.xml"), "old\n"));
  // gone_new and gone_kept keep no line, so no gone_new.xml is made and gone_kept.xml keeps "old";
  // first/same and second/same write one name, and the later entry wins.
  const std::vector<std::pair<QString, QByteArray>> inputs = {
      {"lf.xml", "a\nOverlay x\nb\n"},       {"crlf.xml", "a\r\nb OVERLAY\r\nc\r\n"},
      {"no_final_end.xml", "a\noverlay\nb"}, {"gone_new.xml", "overlay\nOverLay too\n"},
      {"gone_kept.xml", "overlay\n"},        {"first/same.xml", "first\n"},
      {"second/same.xml", "second\n"},       {"100%v.xml", "%p\n"},
  };
  for (const auto& [name, bytes] : inputs) Add(*form, name, bytes);
  RecordTurns(*form);

  PushButton8(*form)->click();

  QCOMPARE(NamesIn(Out()), QStringList({"100%v.xml", "crlf.xml", "gone_kept.xml", "lf.xml",
                                        "no_final_end.xml", "same.xml"}));
  QCOMPARE(ReadBytes(Out("lf.xml")), QByteArray("a\r\nb\r\n"));
  QCOMPARE(ReadBytes(Out("crlf.xml")), QByteArray("a\r\nc\r\n"));
  QCOMPARE(ReadBytes(Out("no_final_end.xml")), QByteArray("a\r\nb\r\n"));
  QCOMPARE(ReadBytes(Out("gone_kept.xml")), QByteArray("old\n"));
  QCOMPARE(ReadBytes(Out("same.xml")), QByteArray("second\r\n"));
  QCOMPARE(ReadBytes(Out("100%v.xml")), QByteArray("%p\r\n"));
  // No input is changed when the output folder is elsewhere.
  for (const auto& [name, bytes] : inputs) QCOMPARE(ReadBytes(In(name)), bytes);

  // One turn per file at least, showing that file; the bar reaches 100 with the last one.
  std::vector<Turn> expected;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const QString name = QFileInfo(inputs[i].first).fileName();
    // The value is the share of files begun, rounded: with 8 files it goes 13, 25, 38, 50, 63, 75,
    // 88, 100 (12.5 rounds up to 13).
    expected.push_back(
        {qRound(static_cast<double>(i + 1) * 100.0 / static_cast<double>(inputs.size())),
         "Processing: " + name, PointerCode::kHourglass});
  }
  QCOMPARE(turns_, expected);
  // At least one pump for each file.
  QVERIFY(host_->pump_count() >= static_cast<int>(inputs.size()));
  // After the run the bar, its text and the pointer are back to how the window loaded.
  QCOMPARE(ProgressBar1(*form)->value(), 0);
  QCOMPARE(ProgressBar1(*form)->text(), QStringLiteral("Progress Bar"));
  QCOMPARE(form->MousePointer(), PointerCode::kDefault);
  QCOMPARE(Messages(), std::vector<QString>{"Done."});
  // "Done." is the only thing the host shows during a run with no failures.
  QCOMPARE(host_->shown().size(), 1u);
}

void BatchRunTest::rowNumberAnswerPicksTheLine_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QByteArray>("expected");
  // Line n of each file is removed: 10 drops "10".
  QTest::newRow("proposed 10") << "10"
                               << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n11\r\n");
  QTest::newRow("half rounds to even")
      << "2.5" << QByteArray("1\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n");
  QTest::newRow("blanks and sign")
      << " +3 " << QByteArray("1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n");
  // -32768 is in range but names no line, so every line is kept.
  QTest::newRow("beyond the lines")
      << "-32768" << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n");
}

void BatchRunTest::rowNumberAnswerPicksTheLine() {
  QFETCH(QString, answer);
  QFETCH(QByteArray, expected);
  auto form = Start();
  Add(*form, "first/rows.xml", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n");
  Add(*form, "second/more.xml", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n");
  Combo1(*form)->setCurrentIndex(4);
  host_->QueuePromptAnswer(answer);

  PushButton8(*form)->click();

  QCOMPARE(ReadBytes(Out("rows.xml")), expected);
  QCOMPARE(ReadBytes(Out("more.xml")), expected);
  // One prompt and one "Done.": the row number is asked once even with two files.
  QCOMPARE(host_->shown().size(), 2u);  // asked once for the whole run
  QCOMPARE(Messages(), std::vector<QString>{"Done."});
}

// With the input folder as output, each result replaces its own input, even typed without a
// trailing "/".
void BatchRunTest::outputFolderOfAnInputReplacesIt() {
  auto form = Start();
  Add(*form, "a.xml", "keep\noverlay\n");
  Add(*form, "b.xml", "overlay\n");
  Text2(*form)->setText(case_dir_->filePath("in"));  // typed without a trailing "/"

  PushButton8(*form)->click();

  QCOMPARE(ReadBytes(In("a.xml")), QByteArray("keep\r\n"));
  // Unlike a separate output folder, a result with no line left still replaces the input, which
  // becomes empty.
  QCOMPARE(ReadBytes(In("b.xml")), QByteArray());  // no line kept: emptied in place
  // No other file is left beside the inputs, temporary or otherwise.
  QCOMPARE(NamesIn(In("")), QStringList({"a.xml", "b.xml"}));
  QCOMPARE(Messages(), std::vector<QString>{"Done."});
}

// An output folder that holds an input: that input takes its own result only, never
// that of a file of the same name elsewhere in the list.
void BatchRunTest::replacedFilesCanBeTakenBack() {
  auto form = Start();
  Add(*form, "a.xml", "keep\noverlay\n");
  Add(*form, "b.xml", "overlay\n");
  Text2(*form)->setText(case_dir_->filePath("in"));

  PushButton8(*form)->click();

  QCOMPARE(Messages(), std::vector<QString>{"Done."});
  QCOMPARE(ReadBytes(In("b.xml")), QByteArray());
  // The run is looked up in the runs folder, taking the last one listed as this run.
  const UniqueFd runs = OpenRunsFolder(RunsFolderPath());
  const std::vector<RunSummary> listed = ListRuns(runs.get());
  QVERIFY(!listed.empty());
  // Both replaced inputs are counted in the run's record.
  QCOMPARE(listed.back().files, std::uint64_t{2});
  QVERIFY(listed.back().command.starts_with("quendry (window)"));
  const UniqueFd run = OpenRunForUndo(runs.get(), listed.back().id);
  // Without force and with no journal, so both files qualify only because nothing changed them
  // since the run.
  const UndoCounts counts = UndoRun(run.get(), false, nullptr, [](auto&&...) {});
  QCOMPARE(counts.restored, std::size_t{2});
  // The inputs return with their own LF line ends, byte for byte.
  QCOMPARE(ReadBytes(In("a.xml")), QByteArray("keep\noverlay\n"));
  QCOMPARE(ReadBytes(In("b.xml")), QByteArray("overlay\n"));
}

// Two inputs named readme.xml: the one listed second would have its result replace the first.
void BatchRunTest::anotherInputIsNeverReplaced() {
  auto form = Start();
  Add(*form, "readme.xml", "top\n");
  Add(*form, "sub/readme.xml", "sub\n");
  Add(*form, "other.xml", "other\n");
  Text2(*form)->setText(case_dir_->filePath("in"));

  PushButton8(*form)->click();

  const auto reports = host_->ErrorReports();
  QCOMPARE(reports.size(), 1u);
  const std::string refusal = "Not written: the result of " + In("sub/readme.xml").toStdString() +
                              " would replace " + In("readme.xml").toStdString() +
                              ", another input of this run.";
  // The refusal comes at step 22, the step reported for a failed write of a result.
  QCOMPARE(reports[0].text, ReportText(refusal.c_str(), 22));
  QCOMPARE(ReadBytes(In("readme.xml")), QByteArray("top\r\n"));
  // The refused input is left as it was, while the first readme.xml and other.xml are processed in
  // place.
  QCOMPARE(ReadBytes(In("sub/readme.xml")), QByteArray("sub\n"));
  QCOMPARE(ReadBytes(In("other.xml")), QByteArray("other\r\n"));
  // A refusal does not end the run; it still finishes with "Done."
  QCOMPARE(host_->shown().back().text, QStringLiteral("Done."));
}

// An input that cannot be read and an output that cannot be written are each reported, and the run
// goes on.
void BatchRunTest::failedEntriesAreReportedAndSkipped() {
  auto form = Start();
  Add(*form, "a.xml", "a\n");
  AddEntry(ListView1(*form), In("missing.xml"));
  Add(*form, "c.xml", "c\n");
  Add(*form, "d.xml", "d\n");
  // A folder already at the result's path makes that one write fail.
  QVERIFY(QDir().mkpath(Out("d.xml")));  // a folder where the result should go
  Add(*form, "e.xml", "e\n");

  PushButton8(*form)->click();

  const auto reports = host_->ErrorReports();
  QCOMPARE(reports.size(), 2u);
  // Each names the file it concerns: the input that could not be read, the output that
  // could not be written.
  QCOMPARE(reports[0].text, ReportText("No such file or directory: " + In("missing.xml"), 20));
  // A failed read is reported at step 20 naming the input; a failed write at step 22 naming the
  // output.
  QCOMPARE(reports[1].text, ReportText("Is a directory: " + Out("d.xml"), 22));
  QCOMPARE(NamesIn(Out()), QStringList({"a.xml", "c.xml", "d.xml", "e.xml"}));
  // The folder in the way is left in place.
  QVERIFY(QFileInfo(Out("d.xml")).isDir());
  QCOMPARE(ReadBytes(Out("c.xml")), QByteArray("c\r\n"));
  QCOMPARE(ReadBytes(Out("e.xml")), QByteArray("e\r\n"));
  QCOMPARE(host_->shown().back().text, QStringLiteral("Done."));
  QCOMPARE(form->MousePointer(), PointerCode::kDefault);
}

// A folder run in place reports images and archives and leaves them as they are.
void BatchRunTest::binaryFileIsReportedAndLeftAlone() {
  auto form = Start();
  // Bytes of an image file that the run must report at step 20 and not rewrite.
  const QByteArray image("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  Add(*form, "a.png", image);
  Add(*form, "b.xml", "keep\noverlay\n");
  Text2(*form)->setText(case_dir_->filePath("in"));

  PushButton8(*form)->click();

  const auto reports = host_->ErrorReports();
  QCOMPARE(reports.size(), 1u);
  QCOMPARE(reports[0].text, ReportText("Binary file: not processed: " + In("a.png"), 20));
  QCOMPARE(ReadBytes(In("a.png")), image);
  // The text file beside it is still processed in place.
  QCOMPARE(ReadBytes(In("b.xml")), QByteArray("keep\r\n"));
  QCOMPARE(NamesIn(In("")), QStringList({"a.png", "b.xml"}));
  QCOMPARE(host_->shown().back().text, QStringLiteral("Done."));
}

// The output folder, the operation and the condition in force when each file's turn comes.
void BatchRunTest::inputsAreReadAfreshForEachFile() {
  // A file begun after the fields change takes the new settings; the one before keeps the old.
  auto form = Start();
  Add(*form, "a.xml", "overlay\n\nx\n");
  Add(*form, "b.xml", "overlay\n\nx\n");
  QVERIFY(QDir().mkpath(Out("later")));
  // While b.xml is shown, the folder becomes "later/" and the operation becomes 5.
  host_->SetOnPump([&] {
    if (ProgressBar1(*form)->text() == "Processing: b.xml") {
      Text2(*form)->setText(Out("later/"));
      Combo1(*form)->setCurrentIndex(5);
    }
  });

  PushButton8(*form)->click();

  // Operation 0 removed the "overlay" line from a.xml; operation 5 removed the blank line from
  // b.xml.
  QCOMPARE(ReadBytes(Out("a.xml")), QByteArray("\r\nx\r\n"));
  QCOMPARE(ReadBytes(Out("later/b.xml")), QByteArray("overlay\r\nx\r\n"));
  QCOMPARE(NamesIn(Out()), QStringList({"a.xml", "later"}));
}

// Entries added or deleted mid-run: progress counts against the list as it stands, and an entry
// that has gone is reported.
void BatchRunTest::listChangesDuringRun() {
  auto form = Start();
  for (const char* name : {"1.xml", "2.xml", "3.xml", "4.xml"}) Add(*form, name, "x\n");
  host_->SetOnPump([&] {
    const QString text = ProgressBar1(*form)->text();
    turns_.push_back({ProgressBar1(*form)->value(), text, form->MousePointer()});
    // The count check makes each change happen once, though the hook runs at every pump.
    if (text == "Processing: 1.xml" && ListView1(*form)->topLevelItemCount() == 4) {
      Add(*form, "5.xml", "x\n");  // grows: the run keeps the count it took at the start
    } else if (text == "Processing: 2.xml" && ListView1(*form)->topLevelItemCount() == 5) {
      // Deletes from the end, leaving entries 1 and 2 of the five.
      for (int last = 4; last >= 2; --last) delete ListView1(*form)->topLevelItem(last);
    }
  });

  PushButton8(*form)->click();

  QCOMPARE(NamesIn(Out()), QStringList({"1.xml", "2.xml"}));
  // Each value is counted against the list as it is at that moment.
  QCOMPARE(turns_.front().value, 25);
  QVERIFY(std::any_of(turns_.begin(), turns_.end(), [](const Turn& turn) {
    return turn.text == "Processing: 2.xml" && turn.value == 40;
  }));
  const auto reports = host_->ErrorReports();
  QCOMPARE(reports.size(), 1u);
  // Only one report, at step 14, for entry 3; the run does not go on to report entry 4.
  QCOMPARE(reports[0].text,
           ReportText("List entry 3 no longer exists: the list now has 2 entries", 14));
  QCOMPARE(host_->shown().back().text, QStringLiteral("Done."));
  QCOMPARE(ProgressBar1(*form)->text(), QStringLiteral("Progress Bar"));
}

// A press from inside a pump is ignored: it shows no second prompt and starts no second run.
void BatchRunTest::secondPressDuringRunIsIgnored() {
  auto form = Start();
  Add(*form, "a.xml", "a\n");
  Add(*form, "b.xml", "b\n");
  Combo1(*form)->setCurrentIndex(4);
  host_->QueuePromptAnswer("1");
  host_->QueuePromptAnswer("2");
  int presses = 0;
  host_->SetOnPump([&] {
    // Only the first pump presses; presses keeps counting, which shows the run went on pumping
    // after it.
    if (presses++ == 0) PushButton8(*form)->click();
  });

  PushButton8(*form)->click();

  QVERIFY(presses > 1);
  // Answer "1" removed the only line of each file, and results with no lines are not written; the
  // queued "2" is never used.
  QCOMPARE(NamesIn(Out()), QStringList());  // line 1 of each one-line file removed
  std::vector<FakeHost::Kind> kinds;
  for (const auto& shown : host_->shown()) kinds.push_back(shown.kind);
  QCOMPARE(kinds, (std::vector<FakeHost::Kind>{FakeHost::Kind::kPrompt, FakeHost::Kind::kMessage}));

  // Once the run has ended the button works again.
  Combo1(*form)->setCurrentIndex(0);
  PushButton8(*form)->click();
  // Operation 0 keeps "a" and "b", so both results appear.
  QCOMPARE(NamesIn(Out()), QStringList({"a.xml", "b.xml"}));
}

// The window is shown so that closing it has an effect like the user's own close.
void BatchRunTest::StopMidFile(Form1& form, const std::function<void()>& stop) {
  form.ShowCentred();
  Add(form, "1.xml", "one\n");
  // Big enough that part of its result reaches a temporary file before the stop.
  QByteArray big;
  // 60000 lines give 2.xml enough turns to reach 400 pumps before it is done.
  for (int line = 0; line < 60000; ++line) {
    big += "a line that is kept, number " + QByteArray::number(line) + "\n";
  }
  Add(form, "2.xml", big);
  Add(form, "3.xml", "three\n");
  // An earlier result that must survive the stop untouched.
  QVERIFY(WriteBytes(Out("2.xml"), "earlier\r\n"));
  int turns_in_second = 0;
  host_->SetOnPump([&] {
    // Stops at the 400th pump while 2.xml is in progress.
    if (ProgressBar1(form)->text() == "Processing: 2.xml" && ++turns_in_second == 400) stop();
  });

  PushButton8(form)->click();

  // After the stop the window is closed and the click has returned.
  QVERIFY(form.closed());
  QCOMPARE(turns_in_second, 400);
  // 3.xml is never reached, and 2.xml still holds the earlier result.
  QCOMPARE(NamesIn(Out()), QStringList({"1.xml", "2.xml"}));
  QCOMPARE(ReadBytes(Out("2.xml")), QByteArray("earlier\r\n"));
  // A stopped run shows nothing at all.
  QVERIFY(host_->shown().empty());  // neither a report nor "Done."
  // The input of the file cut short is left whole.
  QCOMPARE(ReadBytes(In("2.xml")), big);
}

// Closing the window mid-file stops the run as the shared checks expect.
void BatchRunTest::closingMidFileStopsWithoutTrace() {
  auto form = Start();
  QStringList names_at_close;
  StopMidFile(*form, [&] {
    // Taken just before the close, while 2.xml's result is still being written.
    names_at_close = NamesIn(Out());
    form->close();
  });
  // 1.xml and 2.xml: the unfinished result has no name until it is complete.
  QCOMPARE(names_at_close, QStringList({"1.xml", "2.xml"}));
}

// Each of these three signals is expected to close the window like a user's close.
void BatchRunTest::stopSignalClosesLikeTheUser_data() {
  QTest::addColumn<int>("number");
  QTest::newRow("SIGINT") << SIGINT;
  QTest::newRow("SIGTERM") << SIGTERM;
  QTest::newRow("SIGHUP") << SIGHUP;
}

void BatchRunTest::stopSignalClosesLikeTheUser() {
  QFETCH(int, number);
  auto form = Start();
  // Kept alive for the whole run so it can take the signal and close the window.
  const SignalCloser closer(*form);
  StopMidFile(*form, [&] {
    // The signal is raised from inside the pump, mid-file.
    std::raise(number);
    // The real host lets the event loop run here.
    QCoreApplication::processEvents();
  });
  // The closer records which signal it took.
  QCOMPARE(closer.signal(), number);
}

}  // namespace quendry

// Makes the application the window needs and runs every private slot as a test.
QTEST_MAIN(quendry::BatchRunTest)
#include "batch_run_test.moc"
