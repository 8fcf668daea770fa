/*
 * Drives the file list of a real Form1 through mouse presses and moves, keys, buttons and
 * drag-and-drop events, then checks the entries, the selection, the pointer and what the host and
 * store saw. Each test gets a fresh case folder, a program folder with drag.ico and a newly shown
 * window from init(), and cleanup() destroys that window. The host_ and store_ from WindowCase are
 * set up by queuing answers for prompts, dialogs and pumps, and are read back through their
 * shown(), writes() and pump counts. Most tests fill the list directly and act on its viewport, so
 * the coordinates come from At().
 */
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "app/file_adders.h"
#include "app/file_list_view.h"
#include "app/form1.h"
#include "fake_host.h"
#include "recording_store.h"
#include "tests/app/form1_controls.h"
#include "ui/qt_host.h"
#include "user_folders.h"
#include "window_case.h"

namespace quendry {

namespace {

// A screen height at which a move scrolls nothing.
constexpr int kNeutralScreenY = 330;

// The first-column texts, in row order.
QStringList Texts(const QTreeWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    texts.append(list->topLevelItem(row)->text(0));
  }
  return texts;
}

// Empty both when nothing is selected and when more than one entry is.
QString SelectedText(const QTreeWidget* list) {
  const auto selected = list->selectedItems();
  return selected.size() == 1 ? selected.front()->text(0) : QString();
}

// The caller owns the returned data; dropAddsFoldersWholeThenFiles keeps it in a unique_ptr
// because the events do not take it.
QMimeData* FilesData(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data->setUrls(urls);
  return data;
}

}  // namespace

// Each slot gets a new case folder, host, store and window through init(), so no list or setting
// carries over from one test to the next.
class FileListTest : public QObject, protected WindowCase {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void slowDragCarriesEntryAlong();
  void fastMoveSwapsOnlyTwoEntries();
  void sameTextMovesNothing();
  void moveAfterClearMovesNothing();
  void moveScrollsByScreenHeight_data();
  void moveScrollsByScreenHeight();
  void keysRemoveSelectedEntry_data();
  void keysRemoveSelectedEntry();
  void doubleClickRemovesClickedEntry();
  void busyWindowRefusesRemoval();
  void clearListEmptiesList();
  void dragsWithoutLocalFilesRefused_data();
  void dragsWithoutLocalFilesRefused();
  void openFilesAdds_data();
  void openFilesAdds();
  void tooManyFilesTold();
  void folderAddCancelPathsAndSettings();
  void folderAddByExtension_data();
  void folderAddByExtension();
  void dropAddsFoldersWholeThenFiles();
  void closingStopsFolderAdd();
  void folderDialogPreselectsStartFolder();

 private:
  void Start();
  void Fill(const QStringList& texts);
  QPoint At(int row) const;
  QString MakeFile(const QString& relative) const;
  void Press(int row);
  void MoveTo(int row);
  void Release();

  std::unique_ptr<Form1> form_;
  // Points into form_'s widgets; Start sets it again each time a window is made.
  QTreeWidget* list_ = nullptr;
};

// Run once, before the first init().
void FileListTest::initTestCase() { IsolateUser(); }

void FileListTest::init() {
  NewCase();
  QVERIFY(QDir().mkpath(case_dir_->filePath("program")));
  // drag.ico is the pointer shown during a drag; fastMoveSwapsOnlyTwoEntries deletes it to get the
  // standard pointer.
  QVERIFY(QFile::copy(SourceAssetsFolder() + "/drag.ico", case_dir_->filePath("program/drag.ico")));
  // Set before Start so that moves do not scroll the list; moveScrollsByScreenHeight sets its own
  // height later.
  host_->SetCursorPosition(QPoint(0, kNeutralScreenY));
  Start();
}

void FileListTest::cleanup() { form_.reset(); }

void FileListTest::Start() {
  form_ = std::make_unique<Form1>(*host_, *store_, case_dir_->filePath("program"));
  form_->Form_Load();
  form_->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  list_ = ListView1(*form_);
}

void FileListTest::Fill(const QStringList& texts) {
  // Adds items straight to the widget, without going through the adders or the host.
  for (const QString& text : texts) list_->addTopLevelItem(new QTreeWidgetItem({text}));
}

// The row must exist; the point is in viewport coordinates, which is what the mouse helpers send
// to the viewport.
QPoint FileListTest::At(int row) const {
  return list_->visualItemRect(list_->topLevelItem(row)).center();
}

QString FileListTest::MakeFile(const QString& relative) const {
  const QString path = case_dir_->filePath(relative);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // qFatal ends the whole run, because QVERIFY needs a void function and MakeFile returns the
  // path.
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(path));
  file.write("<a/>\n");
  return path;
}

void FileListTest::Press(int row) {
  QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, At(row));
}

void FileListTest::MoveTo(int row) { QTest::mouseMove(list_->viewport(), At(row)); }

void FileListTest::Release() {
  // Released at the viewport's centre, which with only a few entries lies below all of them.
  QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, list_->viewport()->rect().center());
}

void FileListTest::slowDragCarriesEntryAlong() {
  // Each one-row move swaps with the neighbour: 1,2,3 becomes 2,1,3 on row 1, then 2,3,1 on row 2.
  Fill({"/d/1.xml", "/d/2.xml", "/d/3.xml"});

  form_->SetMousePointer(PointerCode::kCustom);
  Press(0);
  QVERIFY(form_->file_list_view().list_mouse_down());
  QCOMPARE(list_->viewport()->cursor().shape(), Qt::BitmapCursor);  // drag.ico
  MoveTo(1);
  // The custom pointer set before the press gives way to the default while hovering over the list.
  QCOMPARE(form_->MousePointer(), PointerCode::kDefault);  // the window's hover rule
  MoveTo(2);
  QCOMPARE(Texts(list_), (QStringList{"/d/2.xml", "/d/3.xml", "/d/1.xml"}));
  Release();  // below the entries

  QCOMPARE(SelectedText(list_), QStringLiteral("/d/1.xml"));
  QVERIFY(!form_->file_list_view().list_mouse_down());
  QCOMPARE(list_->viewport()->cursor().shape(), Qt::ArrowCursor);
  // Released, a move carries nothing.
  QTest::mouseMove(list_->viewport(), At(0));
  QCOMPARE(Texts(list_), (QStringList{"/d/2.xml", "/d/3.xml", "/d/1.xml"}));
  // A plain click below the entries selects nothing, as usual for the list.
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->viewport()->rect().center());
  QCOMPARE(SelectedText(list_), QString());
  QVERIFY(host_->shown().empty());
}

void FileListTest::fastMoveSwapsOnlyTwoEntries() {
  QVERIFY(QFile::remove(case_dir_->filePath("program/drag.ico")));
  // One move from row 0 straight to row 3 swaps just those two, so 1,2,3,4 becomes 4,2,3,1 and the
  // middle rows stay put.
  Fill({"1", "2", "3", "4"});

  Press(0);
  QCOMPARE(list_->cursor().shape(), Qt::ArrowCursor);  // no drag.ico: the standard pointer
  MoveTo(3);
  Release();

  QCOMPARE(Texts(list_), (QStringList{"4", "2", "3", "1"}));
  QCOMPARE(SelectedText(list_), QStringLiteral("1"));
  // The current item follows the moved entry to its new row.
  QCOMPARE(list_->currentItem(), list_->topLevelItem(3));
  QVERIFY(host_->shown().empty());
}

void FileListTest::sameTextMovesNothing() {
  Fill({"/d/a.xml", "/d/a.xml", "/d/b.xml"});
  Press(0);
  MoveTo(1);
  // Reaching an entry with the same text leaves the order and the selection unchanged.
  QCOMPARE(list_->selectedItems(), QList<QTreeWidgetItem*>{list_->topLevelItem(0)});
  QCOMPARE(Texts(list_), (QStringList{"/d/a.xml", "/d/a.xml", "/d/b.xml"}));
  // The moving entry is still the first: passing on to b swaps b with it.
  MoveTo(2);
  Release();
  QCOMPARE(Texts(list_), (QStringList{"/d/b.xml", "/d/a.xml", "/d/a.xml"}));
  QCOMPARE(list_->selectedItems(), QList<QTreeWidgetItem*>{list_->topLevelItem(2)});
}

void FileListTest::moveAfterClearMovesNothing() {
  Fill({"1", "2"});
  Press(0);
  Release();
  // Clears the list while the view still remembers the entry pressed at row 0.
  PushButton7(*form_)->click();
  Fill({"3", "4"});
  // A press below the entries clicks none: the cleared entry would be the one to move.
  QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, list_->viewport()->rect().bottomLeft());
  MoveTo(0);
  MoveTo(1);
  Release();
  QCOMPARE(Texts(list_), (QStringList{"3", "4"}));
}

void FileListTest::moveScrollsByScreenHeight_data() {
  QTest::addColumn<int>("screen_y");
  QTest::addColumn<bool>("scrolls_up");
  QTest::addColumn<bool>("scrolls_down");
  // The list scrolls by the host's screen height, not by where the pointer is in the list: at 304
  // or above the entry above is brought in, at 365 or below the entry below, and heights from 305
  // to 364 move nothing (330 lies in that range).
  QTest::newRow("300 brings the entry above") << 300 << true << false;
  QTest::newRow("304 brings the entry above") << 304 << true << false;
  QTest::newRow("305 scrolls nothing") << 305 << false << false;
  QTest::newRow("364 scrolls nothing") << 364 << false << false;
  QTest::newRow("365 brings the entry below") << 365 << false << true;
}

void FileListTest::moveScrollsByScreenHeight() {
  QFETCH(int, screen_y);
  QFETCH(bool, scrolls_up);
  QFETCH(bool, scrolls_down);
  QStringList texts;
  // Sixty entries, so the list can scroll both ways around row 20.
  for (int i = 0; i < 60; ++i) texts.append(QString::number(i));
  Fill(texts);
  const auto fully_visible = [&](int row) {
    return list_->viewport()->rect().contains(list_->visualItemRect(list_->topLevelItem(row)));
  };
  constexpr int kTop = 20;
  host_->SetCursorPosition(QPoint(0, screen_y));

  // Moving onto the top row.
  list_->scrollToItem(list_->topLevelItem(kTop), QAbstractItemView::PositionAtTop);
  // Checks the starting point: with row 20 at the top, row 19 is out of view.
  QVERIFY(!fully_visible(kTop - 1));
  Press(kTop + 1);
  MoveTo(kTop);
  Release();
  QCOMPARE(fully_visible(kTop - 1), scrolls_up);

  // Moving onto the bottom row.
  list_->scrollToItem(list_->topLevelItem(kTop), QAbstractItemView::PositionAtTop);
  // bottom ends as the last entry fully in view, so the entry after it is the one a scroll down
  // would bring in.
  int bottom = kTop;
  while (fully_visible(bottom + 1)) ++bottom;
  Press(bottom - 1);
  MoveTo(bottom);
  Release();
  QCOMPARE(fully_visible(bottom + 1), scrolls_down);
}

void FileListTest::keysRemoveSelectedEntry_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("removes");
  // Delete removes whatever modifier is held with it; the other keys listed leave the list alone.
  QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << true;
  QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                << true;
  QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << true;
  QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << false;
  QTest::newRow("Shift+Backspace")
      << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
  QTest::newRow("Ctrl+X") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
  QTest::newRow("Insert") << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << false;
}

void FileListTest::keysRemoveSelectedEntry() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, removes);
  Fill({"a", "b", "c"});
  // "b" is the current entry, and only it may be removed.
  list_->setCurrentItem(list_->topLevelItem(1));

  QTest::keyClick(list_, Qt::Key(key), modifiers);

  const QStringList expected = removes ? QStringList{"a", "c"} : QStringList{"a", "b", "c"};
  QCOMPARE(Texts(list_), expected);
}

void FileListTest::doubleClickRemovesClickedEntry() {
  Fill({"a", "b", "c"});
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, At(1));
  // The click selects "b" first, so the double-click removes the entry under the pointer.
  QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, At(1));
  Release();
  QCOMPARE(Texts(list_), (QStringList{"a", "c"}));

  // Nothing selected, or nothing listed: nothing happens.
  list_->clearSelection();
  // With nothing selected the handler returns without removing anything.
  form_->file_list_view().ListView1_DblClick();
  QCOMPARE(Texts(list_), (QStringList{"a", "c"}));
  list_->clear();
  // An empty list makes the double-click, Delete and the clear button all do nothing, and no
  // message is shown.
  form_->file_list_view().ListView1_DblClick();
  QTest::keyClick(list_, Qt::Key_Delete);
  PushButton7(*form_)->click();
  QCOMPARE(list_->topLevelItemCount(), 0);
  QVERIFY(host_->shown().empty());
}

void FileListTest::busyWindowRefusesRemoval() {
  Fill({"a", "b"});
  list_->setCurrentItem(list_->topLevelItem(0));
  // The hourglass pointer marks the window as busy, and Delete, double-click and clear are
  // refused.
  form_->SetMousePointer(PointerCode::kHourglass);

  QTest::keyClick(list_, Qt::Key_Delete);
  QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, At(0));
  Release();
  PushButton7(*form_)->click();
  QCOMPARE(Texts(list_), (QStringList{"a", "b"}));

  // Moving is not guarded, and the hover leaves the hourglass alone.
  Press(0);
  MoveTo(1);
  Release();
  QCOMPARE(Texts(list_), (QStringList{"b", "a"}));
  QVERIFY(form_->IsBusy());

  form_->SetMousePointer(PointerCode::kDefault);
  QTest::keyClick(list_, Qt::Key_Delete);
  // Once the pointer is back to default, Delete removes the current entry "b", which after the
  // swap holds the second row.
  QCOMPARE(Texts(list_), (QStringList{"b"}));
}

void FileListTest::clearListEmptiesList() {
  Fill({"a", "b", "c"});
  PushButton7(*form_)->click();
  QCOMPARE(list_->topLevelItemCount(), 0);
  // Clearing removes the rows but keeps the header text.
  QCOMPARE(list_->headerItem()->text(0), QStringLiteral("XML File(s)"));
  QVERIFY(host_->shown().empty());
}

void FileListTest::dragsWithoutLocalFilesRefused_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<QUrl>>("urls");
  QTest::addColumn<Qt::DropActions>("offered");
  QTest::addColumn<Qt::DropAction>("taken");  // IgnoreAction: refused
  const QList<QUrl> file{QUrl::fromLocalFile("/d/a.xml")};
  const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QTest::newRow("plain text") << "/d/a.xml" << QList<QUrl>{} << any << Qt::IgnoreAction;
  QTest::newRow("web address") << "" << QList<QUrl>{QUrl("https://example.org/a.xml")} << any
                               << Qt::IgnoreAction;
  QTest::newRow("local file") << "" << file << any << Qt::CopyAction;
  QTest::newRow("local file among others")
      << "x" << QList<QUrl>{QUrl("https://example.org/"), file.front()} << any << Qt::CopyAction;
  // The source must never be told the file was moved away: it would delete it.
  QTest::newRow("move or link offered")
      << "" << file << Qt::DropActions(Qt::MoveAction | Qt::LinkAction) << Qt::LinkAction;
  QTest::newRow("move only offered")
      << "" << file << Qt::DropActions(Qt::MoveAction) << Qt::IgnoreAction;
}

void FileListTest::dragsWithoutLocalFilesRefused() {
  QFETCH(QString, text);
  QFETCH(QList<QUrl>, urls);
  QFETCH(Qt::DropActions, offered);
  QFETCH(Qt::DropAction, taken);
  // Enter, move and drop must all agree; the action taken is checked only when the drag is
  // accepted.
  const bool accepted = taken != Qt::IgnoreAction;
  QMimeData data;
  if (!text.isEmpty()) data.setText(text);
  if (!urls.isEmpty()) data.setUrls(urls);
  QWidget* target = list_->viewport();
  const QPoint at = target->rect().center();

  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  QCOMPARE(enter.isAccepted(), accepted);
  QDragMoveEvent move(at, offered, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &move);
  QCOMPARE(move.isAccepted(), accepted);
  QDropEvent drop(at, offered, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  QCOMPARE(drop.isAccepted(), accepted);
  if (accepted) {
    QCOMPARE(move.dropAction(), taken);
    QCOMPARE(drop.dropAction(), taken);
  }

  // Waits, because the entries may be added after the drop event returns.
  QTRY_COMPARE(Texts(list_), accepted ? QStringList{"/d/a.xml"} : QStringList{});
}

void FileListTest::openFilesAdds_data() {
  QTest::addColumn<QStringList>("picked");
  QTest::addColumn<QStringList>("added");
  QTest::newRow("cancelled") << QStringList{} << QStringList{};
  // One file keeps its doubled slash, while several have theirs collapsed, e.g. "/d//a.xml"
  // becomes "/d/a.xml".
  QTest::newRow("one file, as given")
      << QStringList{"/d//typed name.xml"} << QStringList{"/d//typed name.xml"};
  QTest::newRow("several, tidied") << QStringList{"/d//a.xml", "/d/b.XML", "/c.xml"}
                                   << QStringList{"/d/a.xml", "/d/b.XML", "/c.xml"};
}

void FileListTest::openFilesAdds() {
  QFETCH(QStringList, picked);
  QFETCH(QStringList, added);
  Fill({"/d/b.XML"});  // already listed: added again
  host_->QueueOpenFiles(picked);

  // Opens the open-files dialog through the host, which returns the queued list.
  PushButton1(*form_)->click();

  QCOMPARE(Texts(list_), QStringList{"/d/b.XML"} + added);
  QCOMPARE(host_->shown().size(), 1u);
  QVERIFY(host_->shown()[0].kind == FakeHost::Kind::kOpenFiles);
  QCOMPARE(host_->shown()[0].text,
           QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
  QCOMPARE(host_->shown()[0].preset, QStringLiteral("XML Files (*.xml)"));
  // The window is no longer busy once the files are added.
  QVERIFY(!form_->IsBusy());
}

void FileListTest::tooManyFilesTold() {
  host_->QueueTooManyFiles();
  PushButton1(*form_)->click();
  QCOMPARE(list_->topLevelItemCount(), 0);
  // The open-files dialog is shown first, then the message, and nothing is added.
  QCOMPARE(host_->shown().size(), 2u);
  QVERIFY(host_->shown()[1].kind == FakeHost::Kind::kMessage);
  QCOMPARE(host_->shown()[1].title, QStringLiteral("Quendry"));
  QCOMPARE(host_->shown()[1].text,
           QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the "
                          "\"Add All\" button."));
}

void FileListTest::folderAddCancelPathsAndSettings() {
  const QString kPrompt = QStringLiteral(
      "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
      "files, etc.)");
  const QString folder = QFileInfo(MakeFile("tree/a.txt")).path();
  // Clears the log, so writes() holds only what the clicks below store.
  store_->ClearLog();

  // Cancel, then an emptied answer: nothing stored, no folder dialog.
  host_->QueuePromptAnswer(std::nullopt);
  host_->QueuePromptAnswer(QString());
  PushButton5(*form_)->click();
  PushButton5(*form_)->click();
  QCOMPARE(host_->shown().size(), 2u);
  for (const auto& shown : host_->shown()) {
    QVERIFY(shown.kind == FakeHost::Kind::kPrompt);
    QCOMPARE(shown.text, kPrompt);
    QCOMPARE(shown.title, QStringLiteral("Quendry"));
    // With no extension stored yet, the prompt is preset to "xml".
    QCOMPARE(shown.preset, QStringLiteral("xml"));
  }
  QVERIFY(store_->writes().empty());

  // "txt", folder cancelled: the extension stays stored, LastFolder is not written.
  host_->QueuePromptAnswer(QStringLiteral("txt"));
  PushButton5(*form_)->click();
  QCOMPARE(store_->writes(), (std::vector<RecordingStore::Write>{{"Extension", "txt"}}));
  QVERIFY(host_->shown().back().kind == FakeHost::Kind::kFolder);
  QCOMPARE(host_->shown().back().text, QStringLiteral("Please select folder:"));
  // With no LastFolder stored, the folder dialog gets no preset.
  QCOMPARE(host_->shown().back().preset, QString());

  // The next time both are offered again, and a chosen folder is stored before listing.
  host_->QueuePromptAnswer(QStringLiteral("txt"));
  host_->QueueFolder(folder);
  bool stored_before_listing = false;
  // Runs at each pump of the host during the folder walk and records whether LastFolder was
  // already stored and the window was busy at that moment.
  host_->SetOnPump([&] {
    stored_before_listing = store_->ReadSetting("LastFolder") == folder && form_->IsBusy();
  });
  PushButton5(*form_)->click();
  // The second-to-last record is the prompt, now preset to the stored "txt".
  QCOMPARE(host_->shown()[host_->shown().size() - 2].preset, QStringLiteral("txt"));
  QVERIFY(stored_before_listing);  // and the hourglass showed while the tree was walked
  QCOMPARE(store_->ReadSetting("LastFolder"), folder);
  QCOMPARE(Texts(list_), QStringList{folder + "/a.txt"});
  QCOMPARE(form_->MousePointer(), PointerCode::kDefault);

  host_->QueuePromptAnswer(QStringLiteral("xml"));
  PushButton5(*form_)->click();
  // The folder dialog now starts at the stored LastFolder.
  QCOMPARE(host_->shown().back().preset, folder);
  QCOMPARE(store_->ReadSetting("Extension"), QStringLiteral("xml"));
}

void FileListTest::folderAddByExtension_data() {
  QTest::addColumn<QString>("extension");
  QTest::addColumn<QStringList>("added");
  QTest::newRow("xml") << "xml" << QStringList{"a.xml", "sub/c.XML"};
  // "xml" also matches c.XML, so the case of the extension does not matter; "*" takes every file,
  // including one with no extension.
  QTest::newRow("every file") << "*" << QStringList{"a.xml", "sub/c.XML"};
  // The extension is used as typed: a leading dot or blank is not trimmed, so nothing matches.
  QTest::newRow("typed with a dot") << ".xml" << QStringList{};
  QTest::newRow("blank kept") << " xml" << QStringList{};
}

void FileListTest::folderAddByExtension() {
  QFETCH(QString, extension);
  QFETCH(QStringList, added);
  MakeFile("tree/a.xml");
  MakeFile("tree/sub/c.XML");
  // A name starting with ~ is never added by the folder walk.
  MakeFile("tree/~lock.xml");
  if (extension == "*") {
    MakeFile("tree/sub/deeper/notes");
    added.append("sub/deeper/notes");
  }
  const QString root = case_dir_->filePath("tree");
  host_->QueuePromptAnswer(extension);
  host_->QueueFolder(root);

  PushButton5(*form_)->click();

  QStringList expected;
  for (const QString& name : added) expected.append(root + '/' + name);
  QCOMPARE(Texts(list_), expected);
  QVERIFY(host_->ErrorReports().empty());
  // The extension is stored as typed, even when it matched nothing.
  QCOMPARE(store_->ReadSetting("Extension"), extension);
}

void FileListTest::dropAddsFoldersWholeThenFiles() {
  const QString a = QFileInfo(MakeFile("A/a.xml")).path();
  MakeFile("A/inner/deep.txt");
  const QString b = QFileInfo(MakeFile("B/b.png")).path();
  const QString lone = MakeFile("~lone.png");
  const QString missing = case_dir_->filePath("gone.xml");
  // The events do not take ownership, so the data is kept alive here for both of them.
  std::unique_ptr<QMimeData> data(FilesData({a, b, lone, missing}));
  QWidget* target = list_->viewport();
  bool busy_during_walk = false;
  // Records whether the window was busy at any pump during the drop.
  host_->SetOnPump([&] { busy_during_walk = busy_during_walk || form_->IsBusy(); });

  // A drop goes where the drag entered.
  QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(target->rect().center(), Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  QVERIFY(drop.isAccepted());

  // Files come unchanged and unchecked, even a "~" name or one that is gone.
  QTRY_COMPARE(Texts(list_),
               (QStringList{a + "/a.xml", a + "/inner/deep.txt", b + "/b.png", lone, missing}));
  // Unlike the folder button, a drop walks the folders without marking the window busy, though the
  // host is still pumped.
  QVERIFY(!busy_during_walk);
  QVERIFY(host_->pump_count() > 0);
  QVERIFY(host_->shown().empty());
}

void FileListTest::closingStopsFolderAdd() {
  MakeFile("tree/a/x.xml");
  MakeFile("tree/b/y.xml");
  host_->QueuePromptAnswer(QStringLiteral("xml"));
  host_->QueueFolder(case_dir_->filePath("tree"));
  // Closing the window on the first pump must stop the walk before any entry is added.
  host_->SetOnPump([&] { form_->close(); });

  PushButton5(*form_)->click();

  QVERIFY(form_->closed());
  // Exactly one pump means the walk stopped right after the close.
  QCOMPARE(host_->pump_count(), 1);
  QCOMPARE(list_->topLevelItemCount(), 0);
  QVERIFY(host_->ErrorReports().empty());
}

// The real folder dialog opens at its start folder with that folder chosen.
void FileListTest::folderDialogPreselectsStartFolder() {
  const QString start = QFileInfo(MakeFile("start/inner/x.xml")).path();
  QtHost host;
  QStringList preselected;
  // A zero-delay timer fires inside the modal loop that ChooseFolder runs, when the dialog is the
  // active modal widget.
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    preselected = dialog->selectedFiles();
    QMetaObject::invokeMethod(dialog, "accept");
  });
  // Accepting with nothing changed returns the start folder.
  QCOMPARE(host.ChooseFolder("Please select folder:", start), start);
  QCOMPARE(preselected, QStringList{start});

  QTimer::singleShot(0, this, [] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    dialog->reject();
  });
  // A rejected folder dialog returns an empty string.
  QCOMPARE(host.ChooseFolder("Please select folder:", start), QString());
}

}  // namespace quendry

// QTEST_MAIN creates the QApplication and runs the private slots in declaration order, each
// between init() and cleanup().
QTEST_MAIN(quendry::FileListTest)
#include "file_list_test.moc"
