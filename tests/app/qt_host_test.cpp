// The real host's dialogs: titled so a window manager can show the title, and looking like
// the skinned window they belong to.
#include "ui/qt_host.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/form1.h"
#include "ui/settings_store.h"
#include "user_folders.h"

namespace quendry {

namespace {

// Room for a title bar's buttons beside its title.
constexpr int kTitleBarButtonsPx = 150;

}  // namespace

// Opens each of the real host's four dialogs over a shown, skinned window and inspects the dialog
// while it is open. The user folders point at a temporary root that is kept for the whole run.
class QtHostTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void dialogsShowTitleAndWearTheSkin_data();
  void dialogsShowTitleAndWearTheSkin();

 private:
  QTemporaryDir user_root_;
};

void QtHostTest::initTestCase() {
  QVERIFY(user_root_.isValid());
  IsolateUserFolders(user_root_.path());
}

void QtHostTest::dialogsShowTitleAndWearTheSkin_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("title");
  QTest::newRow("message") << "message"
                           << "Quendry";
  QTest::newRow("question") << "question"
                            << "Quendry";
  QTest::newRow("row-number prompt") << "prompt"
                                     << "Input Row Number n";
  QTest::newRow("error report") << "report"
                                << "Application Error";
}

void QtHostTest::dialogsShowTitleAndWearTheSkin() {
  QFETCH(QString, kind);
  QFETCH(QString, title);
  const QString program = user_root_.filePath("program");
  // The two skin files are copied into program/x, so the window built below has its skin to load.
  QVERIFY(QDir().mkpath(program + "/x"));
  for (const char* name : {"x/o.cjs", "x/down_arrow.png"}) {
    QFile::copy(SourceAssetsFolder() + '/' + name, program + '/' + name);
  }
  QtHost host;
  SettingsStore store(user_root_.filePath("Quendry.conf"));
  Form1 form(host, store, program);
  form.SetSampleRecorder({});
  form.Form_Load();
  form.ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(&form));

  // What the dialog showed, looked at while it is open and checked once it is closed.
  bool seen = false;
  QString seen_title;
  int seen_width = 0;
  QFont seen_font;
  QStringList buttons_with_icons;
  QStringList buttons_without_skin;
  // Each host call blocks while its modal dialog is open. So a 10 ms timer polls for the active
  // modal dialog, records what it shows and rejects it, which lets the call return.
  QTimer look;
  connect(&look, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Ticks that come before the dialog exists, or while it is still hidden, are ignored, and the
    // timer keeps running until one is seen.
    if (dialog == nullptr || !dialog->isVisible()) return;
    // The timer is stopped first, so a later tick cannot inspect or reject another dialog.
    look.stop();
    seen = true;
    seen_title = dialog->windowTitle();
    seen_width = dialog->width();
    seen_font = dialog->findChild<QLabel*>()->font();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (!button->icon().isNull()) buttons_with_icons << button->text();
      // A widget styled by a style sheet reports QStyleSheetStyle as its style. Any other class
      // name means the skin's sheet did not reach that button.
      if (QLatin1String(button->style()->metaObject()->className()) != "QStyleSheetStyle") {
        buttons_without_skin << button->text();
      }
    }
    dialog->reject();
  });
  look.start(10);

  if (kind == "message") host.ShowMessage("Done.");
  if (kind == "question") host.AskYesNo("Open?");
  if (kind == "prompt") host.PromptText("Enter row number n: ", "Input Row Number n", "10");
  if (kind == "report") host.ShowErrorReport("in Quendry2021/08/31.Form1.Form_Load ", 3, "x");

  // If seen is still false, the call returned without any modal dialog becoming visible.
  QVERIFY(seen);
  QCOMPARE(seen_title, title);
  QCOMPARE(buttons_with_icons, QStringList());
  QCOMPARE(buttons_without_skin, QStringList());
  QCOMPARE(seen_font.family(), form.font().family());
  QCOMPARE(seen_font.bold(), form.font().bold());
  // The title is measured in bold, plus room for the title bar's buttons. For example, a title 100
  // px wide needs a dialog at least 250 px wide.
  QFont bold = seen_font;
  bold.setBold(true);
  QVERIFY2(seen_width >= QFontMetrics(bold).horizontalAdvance(title) + kTitleBarButtonsPx,
           qPrintable(QString::number(seen_width)));
}

}  // namespace quendry

QTEST_MAIN(quendry::QtHostTest)
#include "qt_host_test.moc"
