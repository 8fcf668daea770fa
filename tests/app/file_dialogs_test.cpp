// The real open-files and folder dialogs: names typed into them, the size they open at,
// and the boxes they raise themselves looking like the window they belong to.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/form1.h"
#include "ui/qt_host.h"
#include "ui/settings_store.h"
#include "user_folders.h"

namespace quendry {

namespace {

// Room for a title bar's buttons beside its title.
constexpr int kTitleBarButtonsPx = 150;

// What a box raised over a dialog showed.
struct SeenBox {
  QString title;
  QString text;
  QFont font;
  int width = 0;
  // Starts true and is cleared by Tick when any push button of the box is drawn by a style other
  // than the style-sheet one; a box with no buttons stays true.
  bool skinned = true;
};

// Runs act once on the file dialog the host opens; every box shown over it afterwards is
// recorded and closed, and a dialog still open once its boxes are gone is cancelled.
class DialogDriver : public QObject {
 public:
  // Polling starts at once, so the driver must exist before the host call that shows the dialog;
  // each 10 ms tick that lands while that dialog is modal finds it through activeModalWidget.
  explicit DialogDriver(std::function<void(QFileDialog&)> act) : act_(std::move(act)) {
    connect(&tick_, &QTimer::timeout, this, [this] { Tick(); });
    tick_.start(10);
  }

  const std::vector<SeenBox>& boxes() const { return boxes_; }
  bool acted() const { return acted_; }

 private:
  // Message boxes are checked before file dialogs, so a box raised over the dialog is recorded and
  // rejected first, and the dialog is only rejected on a later tick once nothing covers it.
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // The font is that of the first QLabel child found, and the width is the box's width at the
      // moment of this tick.
      SeenBox seen{box->windowTitle(), box->text(), box->findChild<QLabel*>()->font(), box->width(),
                   true};
      for (QPushButton* button : box->findChildren<QPushButton*>()) {
        // The style in effect for the button; when a style sheet applies to it or to an ancestor,
        // Qt reports QStyleSheetStyle here.
        const QLatin1String style(button->style()->metaObject()->className());
        if (style != QLatin1String("QStyleSheetStyle")) seen.skinned = false;
      }
      boxes_.push_back(seen);
      // Rejecting the box lets the call that raised it return, so act_ can finish and set acted_.
      box->reject();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) return;
    // Only the first file dialog seen is remembered and acted on; a different file dialog later is
    // left alone, and the remembered one is rejected only after act_ has returned.
    if (dialog_ == nullptr) {
      // Run apart from this tick, which does not come again while a box it opened is open.
      dialog_ = dialog;
      QTimer::singleShot(0, dialog, [this, dialog] {
        act_(*dialog);
        acted_ = true;
      });
    } else if (dialog == dialog_ && acted_) {
      // Rejecting makes the host call return its cancelled result, an empty list or an empty
      // string.
      dialog->reject();
    }
  }

  std::function<void(QFileDialog&)> act_;
  QTimer tick_;
  // Never cleared, so one driver serves one dialog; tests that open a dialog twice build a new
  // driver for each opening.
  QFileDialog* dialog_ = nullptr;
  // Set only after act_ returns, so a dialog whose act is still running, for instance inside a box
  // it raised, is not rejected.
  bool acted_ = false;
  std::vector<SeenBox> boxes_;
};

// Finds Qt's own file-name field by its object name; a failed QVERIFY here records the failure and
// returns from Type only, not from the calling test.
void Type(QFileDialog& dialog, const QString& text) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(name != nullptr);
  // Typed into the focused box, as a user does: the dialog then drops its own selection.
  QApplication::setActiveWindow(&dialog);
  name->setFocus();
  // Keeps retrying until the field has focus or the default QTRY timeout expires.
  QTRY_VERIFY(name->hasFocus());
  name->clear();
  QTest::keyClicks(name, text);
  // Return submits the text; the dialog either accepts it or, for a folder that does not exist,
  // raises its own box.
  QTest::keyClick(name, Qt::Key_Return);
}

}  // namespace

// Opens the host's real QFileDialogs with a DialogDriver acting on them, so each test blocks in a
// host call until the driver accepts or rejects the dialog.
class FileDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void typedNamesAreTaken_data();
  void typedNamesAreTaken();
  void boxesOverDialogsLookLikeTheWindow_data();
  void boxesOverDialogsLookLikeTheWindow();
  void dialogsShowTheirColumnsWhole_data();
  void dialogsShowTheirColumnsWhole();
  void dialogsReopenAtTheSizeTheUserGave();

 private:
  QString Path(const QString& name) const { return root_.filePath(name); }
  // The skinned window the dialogs belong to.
  std::unique_ptr<Form1> ShowWindow(QtHost& host);

  // Holds the picks folder, the program folder and the settings file for the whole run; it is
  // removed when the test object goes.
  QTemporaryDir root_;
  // Shared by the tests that pass it to QtHost, so sizes and settings written in one of them stay
  // in the file for the rest.
  std::unique_ptr<SettingsStore> store_;
};

void FileDialogsTest::initTestCase() {
  QVERIFY(root_.isValid());
  // Called with root_'s path before any file is made there.
  IsolateUserFolders(root_.path());
  QVERIFY(QDir().mkpath(Path("picks")));
  for (const char* name : {"picks/a.xml", "picks/b.xml"}) {
    QFile file(Path(name));
    // Opened and then closed when the scope ends, which leaves an empty file with that name.
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  QVERIFY(QDir().mkpath(Path("program/x")));
  for (const char* name : {"x/o.cjs", "x/down_arrow.png"}) {
    // The program folder needs these assets copied from the source tree; a failed copy stops the
    // run here.
    QVERIFY(QFile::copy(SourceAssetsFolder() + '/' + name, Path("program/") + name));
  }
  store_ = std::make_unique<SettingsStore>(Path("Quendry.conf"));
}

std::unique_ptr<Form1> FileDialogsTest::ShowWindow(QtHost& host) {
  auto form = std::make_unique<Form1>(host, *store_, Path("program"));
  form->SetSampleRecorder({});
  // Form_Load runs before the window is shown; the tests that use ShowWindow wait for exposure
  // themselves.
  form->Form_Load();
  form->ShowCentred();
  return form;
}

void FileDialogsTest::typedNamesAreTaken_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("added");
  const QString picks = Path("picks");
  // A full path outside the dialog's folder is returned as typed, even though it does not exist.
  QTest::newRow("absent, full path") << "/home/u/nope.xml" << QStringList{"/home/u/nope.xml"};
  // A bare name resolves against picks, the folder set by the driver's act before typing.
  QTest::newRow("absent, bare name") << "nope.xml" << QStringList{picks + "/nope.xml"};
  // Quoted names keep their typed order, and the one that does not exist is still returned.
  QTest::newRow("several, one absent")
      << "\"a.xml\" \"nope.xml\" \"b.xml\""
      << QStringList{picks + "/a.xml", picks + "/nope.xml", picks + "/b.xml"};
  // A leading ~ resolves to the home folder.
  QTest::newRow("absent, in the home folder")
      << "~/nope.xml" << QStringList{QDir::homePath() + "/nope.xml"};
  QTest::newRow("existing") << "a.xml" << QStringList{picks + "/a.xml"};
  QTest::newRow("several existing")
      << "\"b.xml\" \"a.xml\"" << QStringList{picks + "/b.xml", picks + "/a.xml"};
}

void FileDialogsTest::typedNamesAreTaken() {
  QFETCH(QString, typed);
  QFETCH(QStringList, added);
  QtHost host(*store_);
  DialogDriver driver([&](QFileDialog& dialog) {
    dialog.setDirectory(Path("picks"));
    Type(dialog, typed);
  });
  const QStringList picked = host.ChooseOpenFiles("Add File(s)", "XML Files (*.xml)");
  QVERIFY(driver.acted());
  // No box may be raised for a typed name that does not exist.
  QCOMPARE(driver.boxes().size(), 0u);
  QCOMPARE(picked, added);
}

void FileDialogsTest::boxesOverDialogsLookLikeTheWindow_data() {
  QTest::addColumn<bool>("folder_dialog");
  QTest::newRow("open-files dialog") << false;
  QTest::newRow("folder dialog") << true;
}

// The folder dialog refuses a folder that does not exist with a box of its own; the
// open-files dialog's own boxes (deleting a file) are raised the same way.
void FileDialogsTest::boxesOverDialogsLookLikeTheWindow() {
  QFETCH(bool, folder_dialog);
  QtHost host(*store_);
  // Shown before the dialog opens, so its font is the one the box must match.
  const auto form = ShowWindow(host);
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  const QString title =
      folder_dialog ? "Please select folder:" : "Add File(s) - Hold Ctrl to select multiple files";
  DialogDriver driver([&](QFileDialog& dialog) {
    if (folder_dialog) {
      Type(dialog, Path("no such folder"));
    } else {
      QMessageBox::warning(&dialog, dialog.windowTitle(), "Are you sure you want to delete?");
    }
  });
  if (folder_dialog) {
    // The box is rejected first and the folder dialog on a later tick, so the call returns an
    // empty string.
    QCOMPARE(host.ChooseFolder(title, Path("picks")), QString());
  } else {
    QCOMPARE(host.ChooseOpenFiles(title, "XML Files (*.xml)"), QStringList());
  }
  QCOMPARE(driver.boxes().size(), 1u);
  const SeenBox& box = driver.boxes().front();
  QCOMPARE(box.title, title);
  QVERIFY(box.skinned);
  QCOMPARE(box.font.family(), form->font().family());
  QCOMPARE(box.font.bold(), form->font().bold());
  // The bold font approximates a title bar's font; for example, a bold title advance of 230 px
  // requires a box at least 380 px wide.
  QFont bold = box.font;
  bold.setBold(true);
  QVERIFY2(box.width >= QFontMetrics(bold).horizontalAdvance(title) + kTitleBarButtonsPx,
           qPrintable(QString::number(box.width)));
}

void FileDialogsTest::dialogsShowTheirColumnsWhole_data() {
  QTest::addColumn<bool>("folder_dialog");
  QTest::newRow("open-files dialog") << false;
  QTest::newRow("folder dialog") << true;
}

// Every column as wide as its texts need and all of them in view; the side bar's places whole.
void FileDialogsTest::dialogsShowTheirColumnsWhole() {
  QFETCH(bool, folder_dialog);
  // Built without the store, so no size is read and the dialogs open at their own default size.
  QtHost host;  // no size remembered
  const auto form = ShowWindow(host);
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // An entry the folder dialog lists, so it has a row whose columns can be waited for.
  QVERIFY(QDir().mkpath(Path("picks/a folder")));
  QStringList cut;
  DialogDriver driver([&](QFileDialog& dialog) {
    dialog.setDirectory(Path("picks"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    QVERIFY(model != nullptr && tree != nullptr && sidebar != nullptr);
    // Shown in the detailed view, as Qt's dialog starts; the rows come in the background.
    dialog.setViewMode(QFileDialog::Detail);
    const QString listed = Path(folder_dialog ? "picks/a folder" : "picks/a.xml");
    // Waits until the row exists and its fourth column (date modified in QFileSystemModel) has
    // text, since that text arrives after the row does.
    QTRY_VERIFY(model->index(listed).isValid() &&
                !model->index(listed).siblingAtColumn(3).data().toString().isEmpty());
    // A further 50 ms passes before the widths are read.
    QTest::qWait(50);
    const QHeaderView* header = tree->header();
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      const QAbstractItemView* view = tree;
      // Called through QAbstractItemView because QTreeView declares its override of
      // sizeHintForColumn protected.
      if (header->sectionSize(column) < view->sizeHintForColumn(column)) {
        // Records, for instance, "Size 60<74" for a column 60 px wide whose texts need 74 px.
        cut << model->headerData(column, Qt::Horizontal).toString() + ' ' +
                   QString::number(header->sectionSize(column)) + '<' +
                   QString::number(view->sizeHintForColumn(column));
      }
    }
    // A header longer than the viewport means some columns can only be seen by scrolling.
    if (header->length() > tree->viewport()->width()) cut << "the columns together";
    // A side bar that can scroll sideways has at least one place cut off.
    if (sidebar->horizontalScrollBar()->maximum() > 0) cut << "the side bar";
  });
  if (folder_dialog) {
    host.ChooseFolder("Please select folder:", Path("picks"));
  } else {
    host.ChooseOpenFiles("Add File(s)", "XML Files (*.xml)");
  }
  QVERIFY(driver.acted());
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

void FileDialogsTest::dialogsReopenAtTheSizeTheUserGave() {
  QtHost host(*store_);
  const auto form = ShowWindow(host);
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  struct Case {
    const char* key;
    QSize given;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"OpenFilesDialogSize", QSize(701, 433),
       [&] { host.ChooseOpenFiles("Add File(s)", "XML Files (*.xml)"); }},
      {"FolderDialogSize", QSize(655, 477),
       [&] { host.ChooseFolder("Please select folder:", Path("picks")); }},
  };
  for (const Case& c : cases) {
    {
      DialogDriver driver([&](QFileDialog& dialog) { dialog.resize(c.given); });
      // The driver resizes the dialog and then rejects it; the size is stored on close even though
      // the dialog was cancelled.
      c.open();
    }
    // Stored as width x height, e.g. "701x433" for the first case.
    QCOMPARE(store_->ReadSetting(c.key),
             QStringLiteral("%1x%2").arg(c.given.width()).arg(c.given.height()));
    QSize opened_at;
    {
      DialogDriver driver([&](QFileDialog& dialog) { opened_at = dialog.size(); });
      c.open();
    }
    // The second opening must start at the size read back from the store.
    QCOMPARE(opened_at, c.given);
  }
}

}  // namespace quendry

QTEST_MAIN(quendry::FileDialogsTest)
#include "file_dialogs_test.moc"
