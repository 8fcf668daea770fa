/*
 * Tests the sample files. On a first start the window records the samples folder's listing in the
 * store under Snapshot, scrambled. The load button then adds the recorded files to the list, sets
 * Text1 and asks whether to open the folder. init writes three sample files for each test, and
 * Start builds and loads a window without clearing the log, so Snapshot writes from Form_Load are
 * counted. Recorded reads the stored value back through the same unscramble and split steps.
 * Questions counts the questions the host was asked.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "app/form1.h"
#include "base/error_report.h"
#include "base/yield_hook.h"
#include "case_files.h"
#include "fake_host.h"
#include "recording_store.h"
#include "samples/sample_list.h"
#include "samples/scramble.h"
#include "samples/scramble_key.h"
#include "tests/app/form1_controls.h"
#include "user_folders.h"
#include "window_case.h"

namespace quendry {

namespace {

// This is the exact text Questions requires of every question it counts.
constexpr char kQuestion[] =
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?";

QStringList ToQt(const std::vector<std::string>& paths) {
  QStringList list;
  for (const std::string& path : paths) list << QString::fromStdString(path);
  return list;
}

}  // namespace

class SampleFilesTest : public QObject, protected WindowCase {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void firstStartRecordsAndButtonLoads();
  void missingAndListedSamplesAreSkipped();
  void noSamplesFolder();
  void failingLoadStillSetsCondition();
  void snapshotKeepsEveryCode();

 private:
  // Starts the window the way the program does, recording the samples on a first start.
  std::unique_ptr<Form1> Start();
  QString Sample(const QString& name) const { return program_ + "/Samples/" + name; }
  // The recorded list as stored, unscrambled.
  QStringList Recorded() const;
  int Questions() const;

  QString program_;
};

void SampleFilesTest::initTestCase() { IsolateUser(); }

void SampleFilesTest::init() {
  NewCase();
  program_ = case_dir_->filePath("program");
  for (const char* name : {"harbour.xml", "garden.xml", "slides.xml"}) {
    // Every sample holds the same text, and after a load the tests expect Text1 to read Overlay.
    QVERIFY(WriteBytes(Sample(name), "<a>Overlay</a>\n"));
  }
}

// Start leaves the sample recorder as the window sets it, whereas the other window tests pass an
// empty one.
std::unique_ptr<Form1> SampleFilesTest::Start() {
  auto form = std::make_unique<Form1>(*host_, *store_, program_);
  form->Form_Load();
  return form;
}

QStringList SampleFilesTest::Recorded() const {
  // toLatin1 turns each character into one byte, which fits the codes 1 to 255 that
  // snapshotKeepsEveryCode shows the store keeps.
  const QByteArray stored = store_->ReadSetting("Snapshot").toLatin1();
  NoYield no_yield;
  return ToQt(SplitSampleList(UnscrambleText(stored.toStdString(), ScrambleKey(), no_yield)));
}

int SampleFilesTest::Questions() const {
  int questions = 0;
  for (const auto& shown : host_->shown()) {
    if (shown.kind == FakeHost::Kind::kQuestion) {
      ++questions;
      // A question with any other text or title makes the result -1, so every count comparison
      // then fails.
      if (shown.text != kQuestion || shown.title != host_->ApplicationTitle()) return -1;
    }
  }
  return questions;
}

void SampleFilesTest::firstStartRecordsAndButtonLoads() {
  auto form = Start();
  QCOMPARE(store_->WritesOf("Snapshot").size(), 1u);
  const QStringList in_listing_order =
      ToQt(SplitSampleList(SampleListText(program_.toStdString())));
  QCOMPARE(in_listing_order.size(), 3);
  QCOMPARE(Recorded(), in_listing_order);

  host_->QueueYesNo(false);
  PushButton3(*form)->click();

  // The button adds the recorded files in their recorded order.
  QCOMPARE(EntriesOf(ListView1(*form)), in_listing_order);
  QCOMPARE(Questions(), 1);
  QCOMPARE(Text1(*form)->text(), QStringLiteral("Overlay"));
  QCOMPARE(store_->WritesOf("Text1"), std::vector<QString>{"Overlay"});

  // Again: nothing new, the same question; Yes opens the samples folder.
  host_->QueueYesNo(true);
  PushButton3(*form)->click();

  QCOMPARE(EntriesOf(ListView1(*form)), in_listing_order);
  QCOMPARE(Questions(), 2);
  QCOMPARE(host_->shown().back().kind, FakeHost::Kind::kOpenFolder);
  QCOMPARE(host_->shown().back().text, program_ + "/Samples/");
  QVERIFY(host_->ErrorReports().empty());

  // A stored list is never rebuilt, not even for a sample added later.
  QVERIFY(WriteBytes(Sample("later.xml"), "x\n"));
  form.reset();
  auto restarted = Start();
  // There is still only one write: the restart found the stored list and did not record again, so
  // later.xml is not in it.
  QCOMPARE(store_->WritesOf("Snapshot").size(), 1u);
  QCOMPARE(Recorded(), in_listing_order);
}

void SampleFilesTest::missingAndListedSamplesAreSkipped() {
  auto form = Start();
  const QStringList recorded = Recorded();
  QVERIFY(QFile::remove(recorded[1]));
  AddEntry(ListView1(*form), recorded[0]);
  // The same path in another letter case is another entry.
  const QString other_case = program_ + "/Samples/" + QFileInfo(recorded[2]).fileName().toUpper();
  AddEntry(ListView1(*form), other_case);

  PushButton3(*form)->click();

  // Entries already in the list keep their places, and only recorded[2] is appended. The deleted
  // file is skipped, recorded[0] is not added twice, and the upper-case name counts as a separate
  // entry.
  QCOMPARE(EntriesOf(ListView1(*form)), QStringList({recorded[0], other_case, recorded[2]}));
  QCOMPARE(Questions(), 1);
  QVERIFY(host_->ErrorReports().empty());
}

void SampleFilesTest::noSamplesFolder() {
  QVERIFY(QDir(program_ + "/Samples").removeRecursively());
  auto form = Start();
  // With no Samples folder, the recorded value is the empty string, written once.
  QCOMPARE(store_->WritesOf("Snapshot"), std::vector<QString>{QString()});

  host_->QueueYesNo(true);
  PushButton3(*form)->click();

  QCOMPARE(ListView1(*form)->topLevelItemCount(), 0);
  QCOMPARE(Questions(), 1);
  // Even though nothing was loaded, Yes still asks the host to open the samples folder path.
  QCOMPARE(host_->shown().back().text, program_ + "/Samples/");
  QCOMPARE(Text1(*form)->text(), QStringLiteral("Overlay"));

  // An empty list is looked for again at every start.
  QVERIFY(WriteBytes(Sample("new.xml"), "x\n"));
  form.reset();
  auto restarted = Start();
  // Because the stored list was empty, the restart recorded again and found new.xml.
  QCOMPARE(Recorded(), QStringList({Sample("new.xml")}));
}

void SampleFilesTest::failingLoadStillSetsCondition() {
  // A stored Snapshot of 40000 characters makes the click fail with a single error report. Even
  // so, Text1 is still set and no question is asked.
  store_->WriteSetting("Snapshot", QString(40000, QLatin1Char('x')));
  auto form = Start();

  PushButton3(*form)->click();

  const auto reports = host_->ErrorReports();
  QCOMPARE(reports.size(), 1u);
  QCOMPARE(reports[0].text, QString::fromStdString(ErrorReportText(
                                "Overflow", "in Quendry2021/08/31.Form1.PushButton3_Click ", 1)));
  QCOMPARE(Questions(), 0);
  QCOMPARE(Text1(*form)->text(), QStringLiteral("Overlay"));
}

// The scrambled list may hold any code from 1 to 255; the store keeps each as it is.
void SampleFilesTest::snapshotKeepsEveryCode() {
  QString every_code;
  // These are the 255 character codes from 1 through 255; code 0 is left out.
  for (int code = 1; code <= 255; ++code) every_code += QChar(code);
  store_->WriteSetting("Snapshot", every_code);

  // A second store built on the same file must return the same 255 characters.
  const SettingsStore reread(store_->file_path());
  QCOMPARE(reread.ReadSetting("Snapshot"), every_code);
}

}  // namespace quendry

QTEST_MAIN(quendry::SampleFilesTest)
#include "sample_files_test.moc"
