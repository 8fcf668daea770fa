/*
 * Tests the button that picks the output folder. Each test builds a window over a scripted host
 * and a recording store through Start, queues a folder answer or none, and clicks the button. It
 * then checks the one dialog the host was asked to show, the text in Text2 and the settings
 * written, in order. Start clears the store's log after Form_Load, so the comparisons see only the
 * writes that the click itself causes.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/form1.h"
#include "fake_host.h"
#include "recording_store.h"
#include "tests/app/form1_controls.h"
#include "user_folders.h"
#include "window_case.h"

namespace quendry {

class OutputFolderTest : public QObject, protected WindowCase {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void pickedFolderBecomesOutputFolder_data();
  void pickedFolderBecomesOutputFolder();
  void nextPressStartsAtLastPick();
  void cancelChangesNothing();

 private:
  std::unique_ptr<Form1> Start();
};

void OutputFolderTest::initTestCase() { IsolateUser(); }

void OutputFolderTest::init() { NewCase(); }

std::unique_ptr<Form1> OutputFolderTest::Start() {
  auto form = std::make_unique<Form1>(*host_, *store_, case_dir_->filePath("program"));
  form->SetSampleRecorder({});
  form->Form_Load();
  // Any writes Form_Load makes are dropped here, so the expected write lists below hold only the
  // button's writes.
  store_->ClearLog();
  return form;
}

void OutputFolderTest::pickedFolderBecomesOutputFolder_data() {
  QTest::addColumn<QString>("picked");
  QTest::addColumn<QString>("output_folder");
  // The output folder is the pick with one trailing slash added.
  QTest::newRow("folder") << "/data/Results"
                          << "/data/Results/";
  // "/" already ends in a slash, so it stays "/" rather than becoming "//".
  QTest::newRow("root keeps its one slash") << "/"
                                            << "/";
  QTest::newRow("blanks and Unicode") << QString::fromUtf8("/home/u/Ergebnisse äö 1")
                                      << QString::fromUtf8("/home/u/Ergebnisse äö 1/");
}

void OutputFolderTest::pickedFolderBecomesOutputFolder() {
  QFETCH(QString, picked);
  QFETCH(QString, output_folder);
  auto form = Start();
  host_->QueueFolder(picked);

  PushButton4(*form)->click();

  QCOMPARE(host_->shown().size(), 1u);
  const FakeHost::Shown& dialog = host_->shown()[0];
  QVERIFY(dialog.kind == FakeHost::Kind::kFolder);
  QCOMPARE(dialog.text, QStringLiteral("Please select folder:"));
  QCOMPARE(dialog.preset, QString());  // nothing picked before: the dialog's own default
  QCOMPARE(Text2(*form)->text(), output_folder);
  // The pick goes under LastFolderDot first, then the slash-ended folder under Text2, in exactly
  // this order.
  const std::vector<RecordingStore::Write> expected = {{"LastFolderDot", picked},
                                                       {"Text2", output_folder}};
  QCOMPARE(store_->writes(), expected);
  // A second store on the same file must read the value back, so the write reached the file and
  // not only the log.
  const SettingsStore reread(store_->file_path());
  QCOMPARE(reread.ReadSetting("Text2"), output_folder);
}

void OutputFolderTest::nextPressStartsAtLastPick() {
  auto form = Start();
  host_->QueueFolder("/data/Results");
  PushButton4(*form)->click();

  // A second window on the same store acts as a restart, and no folder is queued for it. The
  // preset its dialog gets shows that the last pick was kept in the store.
  auto restarted = Start();
  PushButton4(*restarted)->click();  // cancelled

  QCOMPARE(host_->shown().size(), 2u);
  QCOMPARE(host_->shown()[1].preset, QStringLiteral("/data/Results"));
}

void OutputFolderTest::cancelChangesNothing() {
  store_->WriteSetting("LastFolderDot", "/kept");
  auto form = Start();
  Text2(*form)->setText("/typed/");
  // The log is cleared again after typing into the box, so the empty check below covers only the
  // cancelled click.
  store_->ClearLog();

  PushButton4(*form)->click();

  QCOMPARE(host_->shown().size(), 1u);
  QCOMPARE(host_->shown()[0].preset, QStringLiteral("/kept"));
  QCOMPARE(Text2(*form)->text(), QStringLiteral("/typed/"));
  QVERIFY(store_->writes().empty());
  QVERIFY(host_->ErrorReports().empty());
}

}  // namespace quendry

QTEST_MAIN(quendry::OutputFolderTest)
#include "output_folder_test.moc"
