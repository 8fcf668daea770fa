/*
 * Drives Form1 through Qt Test slots, each run against a new case folder, the fixture's host
 * (which records shown messages, error reports and event pumps) and a recording settings store
 * (which logs writes). Start builds a form over the case's program folder and runs Form_Load, so
 * every slot goes through start-up: restoring or defaulting the texts and operation, loading the
 * icon, cursor and skin, and calling the sample recorder. Slots then look up controls by name,
 * replay key, wheel, drag and mouse input, and compare the store's write log with the reread
 * settings file. The last slot swaps in the real host and runs the application event loop.
 */
#include "app/form1.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "base/error_report.h"
#include "engine/operation.h"
#include "fake_host.h"
#include "recording_store.h"
#include "tests/app/form1_controls.h"
#include "ui/qt_host.h"
#include "user_folders.h"
#include "window_case.h"

namespace quendry {

namespace {

// Location text that every Form_Load error report carries. Reports are compared literally, so this
// must match what the form writes.
constexpr char kFormLoadLocation[] = "in Quendry2021/08/31.Form1.Form_Load ";

// Builds the full expected report for a Form_Load failure at a given step through ErrorReportText,
// so comparisons cover the whole message and not a fragment.
QString ErrorReport(const QString& failure, int step) {
  return QString::fromStdString(ErrorReportText(failure.toStdString(), kFormLoadLocation, step));
}

}  // namespace

// Qt Test runs the private slots in declaration order and calls init before each one.
class Form1Test : public QObject, protected WindowCase {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void firstStartStoresAndShowsDefaults();
  void firstStartProposesAnExistingFolder_data();
  void firstStartProposesAnExistingFolder();
  void layoutFollowsTable_data();
  void layoutFollowsTable();
  void restartRestoresOperation_data();
  void restartRestoresOperation();
  void restartRestoresTexts_data();
  void restartRestoresTexts();
  void chosenOperationSurvivesRestart();
  void typingWritesEveryChange();
  void oneLineBoxesCutInsertionsAtLineBreak_data();
  void oneLineBoxesCutInsertionsAtLineBreak();
  void restoredTextIsCutAtLineBreak();
  void wheelChangesOperationOnlyWithFocus();
  void unwritableStoreIsToldOnce();
  void busyPointerFreezesHoverRules();
  void missingHandCursorFallsBackToPointingHand();
  void skinColoursWindow_data();
  void skinColoursWindow();
  void failingStartupStepsAreReportedAndStartupGoesOn();
  void closingCancelsRunningWork();
  // Runs the application's event loop, so it comes last.
  void closingDuringWorkEndsEventLoop();

 private:
  // The recorder is handed to the form before Form_Load, so a test can count calls to the sample
  // step or make it throw. An empty function is passed on as it is.
  std::unique_ptr<Form1> Start(std::function<void()> sample_recorder = {});
  void CopyAsset(const QString& name);
  QString SettingsPath() const { return case_dir_->filePath("Quendry.conf"); }
  // The test user has no desktop folder, so its home stands in.
  QString DesktopWithSlash() const { return qEnvironmentVariable("HOME") + '/'; }

  // Folder the form is given as its program folder. Tests place assets such as the hand cursor and
  // the skin file in it. Init makes it anew under each case folder.
  QString program_folder_;
};

// Runs once before any slot, so all slots and data rows share the same isolated user.
void Form1Test::initTestCase() { IsolateUser(); }

void Form1Test::init() {
  // Each slot starts from a new case folder. The program folder must exist before Start hands it
  // to Form1.
  NewCase();
  program_folder_ = case_dir_->filePath("program");
  QVERIFY(QDir().mkpath(program_folder_));
}

std::unique_ptr<Form1> Form1Test::Start(std::function<void()> sample_recorder) {
  auto form = std::make_unique<Form1>(*host_, *store_, program_folder_);
  // The recorder is set before Form_Load because start-up is where the tests expect it to run:
  // once on a first start, or as the failing step when it throws.
  form->SetSampleRecorder(std::move(sample_recorder));
  form->Form_Load();
  return form;
}

void Form1Test::CopyAsset(const QString& name) {
  // Keeps subfolders: x/o.cjs lands at program/x/o.cjs after program/x is made. QFile::copy fails
  // if the target already exists, so an asset is copied at most once per case.
  const QString target = program_folder_ + '/' + name;
  QVERIFY(QDir().mkpath(QFileInfo(target).path()));
  QVERIFY(QFile::copy(SourceAssetsFolder() + '/' + name, target));
}

void Form1Test::firstStartStoresAndShowsDefaults() {
  int recorded = 0;
  auto form = Start([&] { ++recorded; });

  // A first start calls the sample recorder exactly once and shows no message or report.
  QCOMPARE(recorded, 1);
  QVERIFY(host_->shown().empty());
  QCOMPARE(form->windowTitle(), QStringLiteral("Quendry"));
  QCOMPARE(host_->ApplicationTitle(), QStringLiteral("Quendry"));
  const QList<QSize> icon_sizes = form->windowIcon().availableSizes();
  // Each listed size must be present in the icon; extra sizes are allowed.
  for (int size : {256, 128, 48, 32}) QVERIFY(icon_sizes.contains(QSize(size, size)));

  QCOMPARE(ListView1(*form)->columnCount(), 1);
  QCOMPARE(ListView1(*form)->headerItem()->text(0), QStringLiteral("XML File(s)"));
  QCOMPARE(ListView1(*form)->columnWidth(0), 467);
  form->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // The width is checked again after showing, since laying out a visible list could stretch its
  // only column to the viewport.
  QCOMPARE(ListView1(*form)->columnWidth(0), 467);  // not stretched to the list's width
  form->hide();
  QCOMPARE(ListView1(*form)->topLevelItemCount(), 0);
  QCOMPARE(ProgressBar1(*form)->text(), QStringLiteral("Progress Bar"));
  QCOMPARE(Text1(*form)->text(), QString());
  // With no stored Text2, the output folder defaults to the home folder plus a slash, because the
  // isolated user has no desktop folder.
  QCOMPARE(Text2(*form)->text(), DesktopWithSlash());
  QCOMPARE(Combo1(*form)->count(), 6);
  for (int i = 0; i < 6; ++i) {
    // Entries must match kOperationTexts one by one. They are compared as std::string so that a
    // failure prints both texts.
    QCOMPARE(Combo1(*form)->itemText(i).toStdString(), std::string(kOperationTexts[i]));
  }
  QCOMPARE(Combo1(*form)->currentIndex(), 0);

  // Text1 stays absent: restoring an empty text into an empty box is no change.
  const std::vector<RecordingStore::Write> expected = {{"Text2", DesktopWithSlash()},
                                                       {"Combo1", "0"}};
  // The exact log pins both order and count: Text2 is written before Combo1, and each is written
  // once.
  QCOMPARE(store_->writes(), expected);
  // A new SettingsStore over the same file shows the writes reached disk, not just the recording
  // store's log.
  const SettingsStore reread(SettingsPath());
  // The fallback argument tells an absent key apart from a stored empty text.
  QCOMPARE(reread.ReadSetting("Text1", "absent"), QStringLiteral("absent"));
  QCOMPARE(reread.ReadSetting("Text2"), DesktopWithSlash());
  QCOMPARE(reread.ReadSetting("Combo1"), QStringLiteral("0"));

  // Start-up shows nothing by itself.
  for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!top->isVisible());
}

void Form1Test::firstStartProposesAnExistingFolder_data() {
  // Each row may write a user-dirs.dirs line and may make a folder under home, then names the
  // folder Text2 should propose. An empty expected means home itself with a slash. For example, in
  // "configured desktop missing", Bureau is configured but only Desktop exists, so neither is
  // proposed.
  QTest::addColumn<QString>("user_dirs");  // the line of user-dirs.dirs, if any
  QTest::addColumn<QString>("make");       // the folder made under home, if any
  QTest::addColumn<QString>("expected");   // under home
  QTest::newRow("no desktop folder") << ""
                                     << ""
                                     << "";
  QTest::newRow("~/Desktop") << ""
                             << "Desktop"
                             << "Desktop/";
  QTest::newRow("configured desktop") << "XDG_DESKTOP_DIR=\"$HOME/Bureau\""
                                      << "Bureau"
                                      << "Bureau/";
  QTest::newRow("configured desktop missing") << "XDG_DESKTOP_DIR=\"$HOME/Bureau\""
                                              << "Desktop"
                                              << "";
  QTest::newRow("desktop turned off") << "XDG_DESKTOP_DIR=\"$HOME/\""
                                      << "Desktop"
                                      << "";
}

void Form1Test::firstStartProposesAnExistingFolder() {
  QFETCH(QString, user_dirs);
  QFETCH(QString, make);
  QFETCH(QString, expected);
  const QDir home(qEnvironmentVariable("HOME"));
  const QString user_dirs_file = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
  // The guard removes the user-dirs file and the made folder even when a QVERIFY returns early,
  // because the isolated home is shared by later rows and slots.
  const auto tidy = qScopeGuard([&] {
    QFile::remove(user_dirs_file);
    if (!make.isEmpty()) QDir(home.filePath(make)).removeRecursively();
  });
  if (!make.isEmpty()) QVERIFY(home.mkpath(make));
  if (!user_dirs.isEmpty()) {
    QFile file(user_dirs_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(user_dirs.toUtf8() + "\n");
  }

  auto form = Start();

  // With an empty expected, this is just home plus '/'. For a HOME of /home/u, that gives
  // /home/u/.
  const QString proposed = home.path() + '/' + expected;
  QCOMPARE(Text2(*form)->text(), proposed);
  // The proposal is also stored, so the next start restores it instead of proposing again.
  QCOMPARE(store_->ReadSetting("Text2"), proposed);
  QVERIFY(host_->ErrorReports().empty());
}

void Form1Test::layoutFollowsTable_data() {
  QTest::addColumn<QString>("container");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<double>("points");
  // Geometry is given in twips and converted at 15 twips per pixel with rounding. ListView1's
  // 120,120,7800,2535 becomes 8,8,520,169, and ProgressBar1's y of 6490 becomes 433 from 432.67.
  const auto row = [](const char* name, const char* container, QRect twips, const char* caption,
                      double points) {
    const QRect pixels(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0),
                       qRound(twips.width() / 15.0), qRound(twips.height() / 15.0));
    // The row name doubles as the control's object name, which the test fetches back through
    // currentDataTag.
    QTest::newRow(name) << QString(container) << pixels << QString(caption) << points;
  };
  row("ListView1", "Form1", QRect(120, 120, 7800, 2535), "", 9);
  row("PushButton1", "Form1", QRect(120, 2750, 3840, 405), "Add XML Files", 11.25);
  row("PushButton5", "Form1", QRect(4080, 2750, 3840, 405), "Add All XML Files In Folder", 11.25);
  row("PushButton7", "Form1", QRect(120, 3260, 3840, 405), "Clear List", 11.25);
  row("PushButton3", "Form1", QRect(4080, 3260, 3840, 405), "Load Sample/Example Files", 11.25);
  row("Frame1", "Form1", QRect(120, 3720, 7800, 1245), "Condition Options", 9);
  row("Label1", "Frame1", QRect(240, 330, 1335, 255), "If file contains", 9);
  row("Text1", "Frame1", QRect(1680, 300, 5895, 345), "", 9);
  row("Label2", "Frame1", QRect(240, 780, 1455, 255), "Then", 9);
  row("Combo1", "Frame1", QRect(1680, 720, 5895, 345), "", 9);
  row("Frame4", "Form1", QRect(120, 5040, 7800, 810), "Save Results To This Folder", 9);
  row("Text2", "Frame4", QRect(240, 300, 6630, 345), "", 9);
  row("PushButton4", "Frame4", QRect(6960, 300, 600, 345), "...", 11.25);
  row("PushButton8", "Form1", QRect(120, 5970, 7800, 405), "Start Removing", 11.25);
  row("ProgressBar1", "Form1", QRect(120, 6490, 7800, 405), "", 9);
}

void Form1Test::layoutFollowsTable() {
  QFETCH(QString, container);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(double, points);
  auto form = Start();
  // The form is fixed at 536 by 468 pixels. Equal minimum and maximum sizes forbid resizing, and
  // the maximise button is off while minimise stays.
  QCOMPARE(form->size(), QSize(536, 468));
  QCOMPARE(form->minimumSize(), form->maximumSize());
  QVERIFY(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  auto* control = form->findChild<QWidget*>(QTest::currentDataTag());
  QVERIFY(control != nullptr);
  // The parent's name pins the nesting, for example Text2 directly inside Frame4, since geometry
  // is relative to the parent.
  QCOMPARE(control->parentWidget()->objectName(), container);
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(control->font().family(), QStringLiteral("Arial"));
  QVERIFY(control->font().bold());
  QCOMPARE(control->font().pointSizeF(), points);
  // Only buttons, labels and group boxes have a caption here. For other controls, shown stays
  // empty and must match an empty caption.
  QString shown;
  if (auto* button = qobject_cast<QPushButton*>(control)) shown = button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) shown = label->text();
  if (auto* frame = qobject_cast<QGroupBox*>(control)) shown = frame->title();
  QCOMPARE(shown, caption);
}

void Form1Test::restartRestoresOperation_data() {
  // The stored text is what the file holds for Combo1. Halves round to even (2.5 gives 2, 3.5
  // gives 4). Values outside -1 to 5, values past the 16-bit range, words and empty text are each
  // reported once and leave no selection.
  QTest::addColumn<QString>("stored");
  QTest::addColumn<int>("index");
  QTest::addColumn<bool>("reported");
  QTest::newRow("first") << "0" << 0 << false;
  QTest::newRow("last") << "5" << 5 << false;
  QTest::newRow("none") << "-1" << -1 << false;
  QTest::newRow("half rounds to even below") << "2.5" << 2 << false;
  QTest::newRow("half rounds to even above") << "3.5" << 4 << false;
  QTest::newRow("blanks around") << " 3 " << 3 << false;
  QTest::newRow("beyond the list") << "9" << -1 << true;
  QTest::newRow("below none") << "-2" << -1 << true;
  QTest::newRow("beyond 16 bits") << "40000" << -1 << true;
  QTest::newRow("a word") << "remove" << -1 << true;
  QTest::newRow("empty") << "" << -1 << true;
}

void Form1Test::restartRestoresOperation() {
  QFETCH(QString, stored);
  QFETCH(int, index);
  QFETCH(bool, reported);
  // Written before Start so that Form_Load restores it.
  store_->WriteSetting("Combo1", stored);

  auto form = Start();

  QCOMPARE(Combo1(*form)->currentIndex(), index);
  const auto reports = host_->ErrorReports();
  QCOMPARE(reports.size(), reported ? 1u : 0u);
  if (reported) {
    QVERIFY(
        reports[0].text.contains(QStringLiteral("\r\n") + kFormLoadLocation + "at line 11\r\r"));
    // An unreadable value leaves the chooser with no selection, so its current text is empty.
    QCOMPARE(Combo1(*form)->currentText(), QString());
    QCOMPARE(store_->ReadSetting("Combo1"), stored);  // an unreadable value is left alone
  } else {
    // A readable value is written back in its normalised form: " 3 " is stored again as "3", and
    // "2.5" as "2".
    QCOMPARE(store_->ReadSetting("Combo1"), QString::number(index));
  }
}

void Form1Test::restartRestoresTexts_data() {
  QTest::addColumn<QString>("text1");
  QTest::addColumn<QString>("text2");
  // Rows cover quotes, brackets, backslashes and spaces that a settings file format could alter,
  // an empty folder, and control and Latin-1 characters.
  QTest::newRow("typed values") << "Overlay, <a=b>; \"#1\" \\ end "
                                << "/data/out put/";
  QTest::newRow("cleared output folder") << "x"
                                         << "";
  QTest::newRow("control and Latin-1 characters")
      << QString::fromLatin1("a\tb\x01\xe9\xff") << QString::fromLatin1("/t\xe4st/");
}

void Form1Test::restartRestoresTexts() {
  QFETCH(QString, text1);
  QFETCH(QString, text2);
  store_->WriteSetting("Text1", text1);
  store_->WriteSetting("Text2", text2);

  auto form = Start();

  QCOMPARE(Text1(*form)->text(), text1);
  QCOMPARE(Text2(*form)->text(), text2);
  QVERIFY(host_->ErrorReports().empty());
  // Rereading checks the values survive unchanged. An empty Text2 must read back as empty, not as
  // absent.
  const SettingsStore reread(SettingsPath());
  QCOMPARE(reread.ReadSetting("Text1"), text1);
  QCOMPARE(reread.ReadSetting("Text2", "absent"), text2);
}

void Form1Test::chosenOperationSurvivesRestart() {
  {
    // The first form is destroyed at the end of this block, before the second one loads.
    auto form = Start();
    Combo1(*form)->setCurrentIndex(5);
    // Choosing an item writes its index at once, without waiting for the form to close.
    QCOMPARE(store_->WritesOf("Combo1").back(), QStringLiteral("5"));
  }
  auto restarted = Start();
  // The restart maps the stored 5 back to the last entry.
  QCOMPARE(Combo1(*restarted)->currentText(), QStringLiteral("Remove blank lines in all files"));
}

void Form1Test::typingWritesEveryChange() {
  auto form = Start();
  form->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // Drops the start-up writes so that only typing is compared.
  store_->ClearLog();

  QTest::keyClicks(Text1(*form), "abc");
  QTest::keyClick(Text1(*form), Qt::Key_Backspace);
  // Every edit writes the whole text, including the backspace that removes a letter.
  QCOMPARE(store_->WritesOf("Text1"), (std::vector<QString>{"a", "ab", "abc", "ab"}));

  // Select-all then Delete empties the box in one change, hence a single empty write.
  QTest::keyClick(Text2(*form), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Text2(*form), Qt::Key_Delete);
  QCOMPARE(store_->WritesOf("Text2"), std::vector<QString>{QString()});

  // A cleared output folder stays empty at the next start; the desktop is not put back.
  form.reset();
  auto restarted = Start();
  QCOMPARE(Text1(*restarted)->text(), QStringLiteral("ab"));
  QCOMPARE(Text2(*restarted)->text(), QString());
}

void Form1Test::oneLineBoxesCutInsertionsAtLineBreak_data() {
  // The cursor value is where insertion happens in the before text, and after is the whole
  // expected text. For example, abcd with the cursor at 2 and XY\nZ pasted gives abXYcd. A Unicode
  // line separator counts as a break, but a tab does not.
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<QString>("inserted");
  QTest::addColumn<bool>("dropped");  // else pasted
  QTest::addColumn<QString>("after");
  QTest::newRow("LF after a word") << "Text1"
                                   << "" << 0 << "Overlay\n"
                                   << false << "Overlay";
  QTest::newRow("CR LF, more lines") << "Text1"
                                     << "" << 0 << "Over\r\nlay\r\n"
                                     << false << "Over";
  QTest::newRow("into the middle") << "Text1"
                                   << "abcd" << 2 << "XY\nZ" << false << "abXYcd";
  QTest::newRow("repeated letters") << "Text1"
                                    << "aa" << 1 << "a\na" << false << "aaa";
  QTest::newRow("break first") << "Text1"
                               << "ab" << 1 << "\nxyz" << false << "ab";
  QTest::newRow("unicode line separator")
      << "Text1"
      << "" << 0 << QString::fromUtf8("a\u2028b") << false << "a";
  QTest::newRow("tab stays") << "Text1"
                             << "" << 0 << "a\tb" << false << "a\tb";
  QTest::newRow("folder") << "Text2"
                          << "" << 0 << "/data/out/\n"
                          << false << "/data/out/";
  QTest::newRow("folder dropped") << "Text2"
                                  << "" << 0 << "/data/out\n/other\n"
                                  << true << "/data/out";
}

// A one-line box holds one line: what a paste or drop brings is cut at its first line
// break, and only the cut text is stored.
void Form1Test::oneLineBoxesCutInsertionsAtLineBreak() {
  QFETCH(QString, box);
  QFETCH(QString, before);
  QFETCH(int, cursor);
  QFETCH(QString, inserted);
  QFETCH(bool, dropped);
  QFETCH(QString, after);
  auto form = Start();
  form->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  auto* edit = form->findChild<QLineEdit*>(box);
  QVERIFY(edit != nullptr);
  edit->setText(before);
  edit->setCursorPosition(cursor);
  // Cleared after setText so that only the insertion's writes are compared.
  store_->ClearLog();

  if (dropped) {
    QMimeData data;
    data.setText(inserted);
    const QPoint at = edit->rect().center();
    // The enter event precedes the drop, as in a real drag, so the edit sees a complete drag
    // sequence.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
  } else {
    // Pastes through the clipboard and Ctrl+V so that the edit's own paste path runs.
    QGuiApplication::clipboard()->setText(inserted);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }

  QCOMPARE(edit->text(), after);
  // Exactly one write per insertion, holding the cut result. The "break first" row still writes
  // ab, even though nothing is inserted.
  QCOMPARE(store_->WritesOf(box), std::vector<QString>{after});
  // The characters that followed the cursor stay after it. In abXYcd, cd followed the cursor, so
  // it ends at 6 - (4 - 2) = 4.
  if (!dropped) QCOMPARE(edit->cursorPosition(), after.size() - (before.size() - cursor));
}

// A value stored with a line break (by an earlier version) comes back as its first line.
void Form1Test::restoredTextIsCutAtLineBreak() {
  // Stored values with LF or CR LF are cut on restore, and the cut value is written back.
  store_->WriteSetting("Text1", "Overlay\n");
  store_->WriteSetting("Text2", "/data/out/\r\nmore");
  auto form = Start();
  QCOMPARE(Text1(*form)->text(), QStringLiteral("Overlay"));
  QCOMPARE(Text2(*form)->text(), QStringLiteral("/data/out/"));
  QCOMPARE(store_->ReadSetting("Text1"), QStringLiteral("Overlay"));
  QCOMPARE(store_->ReadSetting("Text2"), QStringLiteral("/data/out/"));
}

// Only a focused chooser takes the wheel; the wheel does not give it the focus.
void Form1Test::wheelChangesOperationOnlyWithFocus() {
  auto form = Start();
  form->ShowCentred();
  // Active and not only exposed, because the focus checks need an active window.
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  Text1(*form)->setFocus();
  store_->ClearLog();
  const auto turn_wheel_down = [&] {
    const QPointF at = QPointF(Combo1(*form)->rect().center());
    // A delta of -120 is one notch of the wheel turned down.
    QWheelEvent wheel(at, Combo1(*form)->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Combo1(*form), &wheel);
  };
  // The desktop's wheel gives the focus only to controls with the wheel focus policy.
  QVERIFY((Combo1(*form)->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);

  // Without focus, the wheel neither changes the item nor takes the focus, and nothing is written.
  turn_wheel_down();
  QCOMPARE(Combo1(*form)->currentIndex(), 0);
  QVERIFY(!Combo1(*form)->hasFocus());
  QVERIFY(store_->writes().empty());

  Combo1(*form)->setFocus();
  // With focus, one notch down selects index 1 and writes it.
  turn_wheel_down();
  QCOMPARE(Combo1(*form)->currentIndex(), 1);
  QCOMPARE(store_->WritesOf("Combo1"), std::vector<QString>{"1"});
}

void Form1Test::unwritableStoreIsToldOnce() {
  // A plain file named blocker means blocker/Quendry.conf cannot be created, so writes to it fail.
  QFile blocker(case_dir_->filePath("blocker"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Replaced before Start so that the form gets the failing store.
  store_ = std::make_unique<RecordingStore>(case_dir_->filePath("blocker/Quendry.conf"));

  auto form = Start();
  QTest::keyClicks(Text1(*form), "abc");

  // Each keystroke still tries a write: three in all.
  QCOMPARE(store_->WritesOf("Text1").size(), 3u);
  // All the failures produce a single message, and it names Text2, the first setting written
  // during start-up.
  QCOMPARE(host_->shown().size(), 1u);
  QVERIFY(host_->shown()[0].kind == FakeHost::Kind::kMessage);
  QVERIFY(host_->shown()[0].text.startsWith("Cannot save the setting Text2 in "));
  QCOMPARE(Combo1(*form)->currentIndex(), 0);
}

void Form1Test::busyPointerFreezesHoverRules() {
  // The hand cursor file in the program folder gives the form a custom cursor.
  CopyAsset("HAND-M.CUR");
  auto form = Start();
  form->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  QVERIFY(form->custom_cursor() != nullptr);
  // Both points hit no child, so moves there reach the window's or the frame's own background.
  const QPoint window_background(2, 2);
  const QPoint frame_background(4, Frame1(*form)->height() - 4);
  QVERIFY(form->childAt(window_background) == nullptr);
  QVERIFY(Frame1(*form)->childAt(frame_background) == nullptr);

  QTest::mouseMove(PushButton8(*form));
  // Hovering a button switches to the custom cursor, with hotspot 10,1.
  QCOMPARE(form->MousePointer(), PointerCode::kCustom);
  QCOMPARE(form->cursor().shape(), Qt::BitmapCursor);
  QCOMPARE(form->cursor().hotSpot(), QPoint(10, 1));
  QTest::mouseMove(Label1(*form));  // labels have no hover rule
  QCOMPARE(form->MousePointer(), PointerCode::kCustom);
  QTest::mouseMove(Frame1(*form), frame_background);
  // A frame's background returns to the default pointer.
  QCOMPARE(form->MousePointer(), PointerCode::kDefault);
  QTest::mouseMove(PushButton4(*form));  // a button inside a frame
  QCOMPARE(form->MousePointer(), PointerCode::kCustom);
  QTest::mouseMove(form.get(), window_background);
  QCOMPARE(form->MousePointer(), PointerCode::kDefault);
  QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);

  form->SetMousePointer(PointerCode::kHourglass);
  QVERIFY(form->IsBusy());
  // While the pointer is the hourglass, hovering changes nothing: buttons, a button in a frame,
  // the window and a frame background all keep it.
  for (QWidget* over :
       {static_cast<QWidget*>(PushButton1(*form)), static_cast<QWidget*>(PushButton4(*form)),
        static_cast<QWidget*>(form.get())}) {
    QTest::mouseMove(over, over == form.get() ? window_background : over->rect().center());
    QCOMPARE(form->MousePointer(), PointerCode::kHourglass);
    QCOMPARE(form->cursor().shape(), Qt::WaitCursor);
  }
  QTest::mouseMove(Frame4(*form), QPoint(4, Frame4(*form)->height() - 4));
  QCOMPARE(form->MousePointer(), PointerCode::kHourglass);

  // Returning to the default ends the busy state, so the hover rules apply again.
  form->SetMousePointer(PointerCode::kDefault);
  QTest::mouseMove(PushButton3(*form));
  QCOMPARE(form->MousePointer(), PointerCode::kCustom);
}

void Form1Test::missingHandCursorFallsBackToPointingHand() {
  auto form = Start();
  // Without HAND-M.CUR there is no custom cursor, so the custom pointer falls back to Qt's
  // pointing hand and nothing is reported.
  QVERIFY(form->custom_cursor() == nullptr);
  form->SetMousePointer(PointerCode::kCustom);
  QCOMPARE(form->cursor().shape(), Qt::PointingHandCursor);
  QVERIFY(host_->ErrorReports().empty());
}

void Form1Test::skinColoursWindow_data() {
  QTest::addColumn<bool>("with_skin");
  QTest::newRow("without skin file") << false;
  QTest::newRow("with skin file") << true;
}

void Form1Test::skinColoursWindow() {
  QFETCH(bool, with_skin);
  if (with_skin) CopyAsset("x/o.cjs");
  // The style's button face is the colour the skin brings. It must differ from white, or the two
  // rows could not be told apart.
  const QColor face = QApplication::palette().color(QPalette::Button);
  QVERIFY(face != QColor(Qt::white));

  auto form = Start();

  // Without the skin file, the window and these controls are white. With it, they take the button
  // face colour and the form gets a style sheet.
  const QColor expected = with_skin ? face : QColor(Qt::white);
  for (QWidget* control :
       {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(Frame1(*form)),
        static_cast<QWidget*>(Frame4(*form)), static_cast<QWidget*>(Label1(*form)),
        static_cast<QWidget*>(Label2(*form))}) {
    // Auto-fill is needed for the Window colour to be painted at all. The object name labels a
    // failure.
    QVERIFY2(control->autoFillBackground(), qPrintable(control->objectName()));
    QCOMPARE(control->palette().color(QPalette::Window), expected);
  }
  QCOMPARE(form->styleSheet().isEmpty(), !with_skin);
  QVERIFY(host_->ErrorReports().empty());
}

void Form1Test::failingStartupStepsAreReportedAndStartupGoesOn() {
  // A cursor file with invalid content makes the cursor step fail.
  const QString cursor_path = program_folder_ + "/HAND-M.CUR";
  QFile garbage(cursor_path);
  QVERIFY(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a cursor");
  garbage.close();

  // The recorder throws, so the sample step fails too.
  auto form = Start([] { throw std::runtime_error("Samples folder unreadable"); });

  const auto reports = host_->ErrorReports();
  // Both failures are reported, at steps 2 and 3 in that order, and start-up goes on: the title,
  // default folder and operation are still set.
  QCOMPARE(reports.size(), 2u);
  QCOMPARE(reports[0].text, ErrorReport("Not a readable cursor or icon file: " + cursor_path, 2));
  QCOMPARE(reports[1].text, ErrorReport("Samples folder unreadable", 3));
  for (const auto& report : reports) {
    QCOMPARE(report.title, QStringLiteral("Application Error"));
    QVERIFY(report.icon == FakeHost::Icon::kWarning);
  }
  QCOMPARE(form->windowTitle(), QStringLiteral("Quendry"));
  QCOMPARE(Text2(*form)->text(), DesktopWithSlash());
  QCOMPARE(Combo1(*form)->currentIndex(), 0);
  // No Snapshot setting is written when the sample step throws.
  QCOMPARE(store_->ReadSetting("Snapshot", "absent"), QStringLiteral("absent"));
}

void Form1Test::closingCancelsRunningWork() {
  auto form = Start();
  form->ShowCentred();
  // A button of its own, so no handler of the window's buttons runs too.
  auto* button = new QPushButton(form.get());
  int processed = 0;
  // Mimics the long job: ten files, each yielding at step 5 and counted at step 7, then a
  // completion message at step 9 of the PushButton8_Click trap.
  form->OnClick(button, [&] {
    Trap trap = form->MakeTrap("PushButton8_Click");
    for (int file = 0; file < 10; ++file) {
      trap.Run(5, [&] { form->yield_hook().Yield(); });
      trap.Run(7, [&] { ++processed; });
    }
    trap.Run(9, [&] { form->host().ShowMessage("Done."); });
  });
  // The first two pumps let two files be counted, so processed is 2. The third pump closes the
  // form from inside a Yield, and the trap ends the work without a message or report.
  host_->SetOnPump([&] {
    if (host_->pump_count() == 3) form->close();
  });

  button->click();

  QCOMPARE(processed, 2);
  QVERIFY(form->closed());
  QVERIFY(!form->isVisible());
  QVERIFY(host_->shown().empty());  // neither "Done." nor a report
  const int pumps = host_->pump_count();
  // Once closed, Yield throws Cancelled straight away without pumping events again.
  QVERIFY_THROWS_EXCEPTION(Cancelled, form->yield_hook().Yield());
  QCOMPARE(host_->pump_count(), pumps);
}

void Form1Test::closingDuringWorkEndsEventLoop() {
  // The real host and store are used here, so the close comes from a timer inside the real event
  // loop.
  QtHost host;
  SettingsStore store(SettingsPath());
  Form1 form(host, store, program_folder_);
  form.Form_Load();
  form.ShowCentred();
  auto* button = new QPushButton(&form);
  int yields = 0;
  bool work_ended = false;
  form.OnClick(button, [&] {
    // The loop never ends by itself; only an exception out of Yield can leave it.
    for (;;) {
      form.yield_hook().Yield();
      ++yields;
    }
  });
  // Connected after OnClick, so work_ended being set shows that clicked went on past the endless
  // handler.
  connect(button, &QPushButton::clicked, this, [&] { work_ended = true; });
  bool timed_out = false;
  // The click runs from within the event loop, so the handler's Yield calls pump the real loop,
  // and the close fires 200 ms later from inside one of them.
  QTimer::singleShot(0, button, &QPushButton::click);
  QTimer::singleShot(200, &form, &QWidget::close);
  // A 30-second guard ends the loop with code 1, so a hang fails the test instead of blocking the
  // run.
  QTimer::singleShot(30000, this, [&] {
    timed_out = true;
    QCoreApplication::exit(1);
  });

  const int code = QCoreApplication::exec();

  QVERIFY(!timed_out);
  // Code 0 shows that the close ended the loop, not the guard.
  QCOMPARE(code, 0);
  QVERIFY(work_ended);
  QVERIFY(yields > 0);
  QVERIFY(form.closed());
}

}  // namespace quendry

// QTEST_MAIN creates the QApplication that the widgets and the last slot's event loop need.
QTEST_MAIN(quendry::Form1Test)
#include "form1_test.moc"
