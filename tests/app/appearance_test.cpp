// How the window looks on a desktop that is not the one it was drawn for: a dark palette,
// a scale factor, long names in the progress bar, the list's tooltip.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>
#include <map>
#include <memory>

#include "app/contrast.h"
#include "app/form1.h"
#include "case_files.h"
#include "fake_host.h"
#include "recording_store.h"
#include "tests/app/form1_controls.h"
#include "user_folders.h"
#include "window_case.h"

namespace quendry {

namespace {

// Light text on dark grounds for every role the window draws with, so a palette-blind colour
// choice shows up as low contrast.
QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
  dark.setColor(QPalette::Highlight, QColor(0x6a, 0xa8, 0xe8));
  dark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
  dark.setColor(QPalette::ToolTipBase, QColor(0x40, 0x40, 0x40));
  dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
  return dark;
}

// How well text stands out in area of image: for each row, its most frequent colour is the
// background and its strongest contrast with that is the text's; the best row counts.
double TextContrast(const QImage& image, const QRect& area) {
  // A ratio of 1 means no contrast at all (one colour against itself), so an area of a single
  // colour scores 1.
  double best = 1.0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::map<QRgb, int> counts;
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    // On a tie the first colour in map order wins, because only a strictly larger count replaces
    // it.
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
      if (count > most) {
        most = count;
        background = colour;
      }
    }
    // The background itself is compared too, but only gives 1, which never raises best.
    for (const auto& [colour, count] : counts) {
      best = std::max(best, ContrastRatio(QColor(colour), QColor(background)));
    }
  }
  return best;
}

}  // namespace

// Checks the window's colours, sizes, progress text and list tooltip against the desktop it runs
// on, with and without the skin files.
class AppearanceTest : public QObject, protected WindowCase {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void textStaysReadable_data();
  void textStaysReadable();
  void progressTextKeepsBothEnds();
  void nothingIsClipped_data();
  void nothingIsClipped();
  void listTooltipWrapsToListWidth();

 private:
  // Builds and loads a window in the case's program folder, with the skin files copied there first
  // when with_skin is set.
  std::unique_ptr<Form1> Start(bool with_skin);

  // The palette the desktop gave the application, restored after each test so that a dark row
  // cannot leak into the next.
  QPalette desktop_palette_;
};

// Saved once before any test changes the palette.
void AppearanceTest::initTestCase() {
  IsolateUser();
  desktop_palette_ = QApplication::palette();
}

void AppearanceTest::init() { NewCase(); }

// Runs after every test, including those that never set a palette, which leaves the palette
// unchanged.
void AppearanceTest::cleanup() { QApplication::setPalette(desktop_palette_); }

std::unique_ptr<Form1> AppearanceTest::Start(bool with_skin) {
  const QString program = case_dir_->filePath("program");
  // The "x" folder is made even without skin, so both cases load from the same layout and differ
  // only in the two files.
  QDir().mkpath(program + "/x");
  if (with_skin) {
    // Only these two asset files make up the skin; a failed copy leaves the case without them.
    for (const char* name : {"x/o.cjs", "x/down_arrow.png"}) {
      QFile::copy(SourceAssetsFolder() + '/' + name, program + '/' + name);
    }
  }
  auto form = std::make_unique<Form1>(*host_, *store_, program);
  // The recorder is set to an empty value before Form_Load, as in the other window tests.
  form->SetSampleRecorder({});
  form->Form_Load();
  return form;
}

// Four rows: each pairing of a light or dark desktop with the window with or without its skin.
void AppearanceTest::textStaysReadable_data() {
  QTest::addColumn<bool>("dark");
  QTest::addColumn<bool>("with_skin");
  QTest::newRow("light desktop") << false << false;
  QTest::newRow("light desktop, skin") << false << true;
  QTest::newRow("dark desktop") << true << false;
  QTest::newRow("dark desktop, skin") << true << true;
}

// Every caption, list entry (selected or not), text box, the chooser and the progress
// bar's text over its filled and its empty part stand out from their background.
void AppearanceTest::textStaysReadable() {
  QFETCH(bool, dark);
  QFETCH(bool, with_skin);
  // Set before the window is made, so the window is built under the dark palette.
  if (dark) QApplication::setPalette(DarkPalette());
  auto form = Start(with_skin);
  Text1(*form)->setText("Overlay Overlay Overlay");
  Text2(*form)->setText("/home/user/results/of/the/run/");
  AddEntry(ListView1(*form), "/home/user/data/first_file_of_the_list.xml");
  AddEntry(ListView1(*form), "/home/user/data/second_file_of_the_list.xml");
  // Selecting the second entry puts one selected and one unselected entry in view, and both are
  // checked.
  ListView1(*form)->setCurrentItem(ListView1(*form)->topLevelItem(1));
  ProgressBar1(*form)->setValue(50);
  // At value 50 the text has to run across the boundary between the filled and the empty half, so
  // each half holds some text to measure.
  ProgressBar1(*form)->setFormat("Processing: a_file_name_long_enough_to_cross_the_middle.xml");
  form->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  const QImage image = form->grab().toImage();
  // The grab is in device pixels, while the areas below are in window coordinates; the loop at the
  // end scales them.
  const qreal scale = image.devicePixelRatio();

  // Areas in window coordinates, kept inside the controls' frames.
  std::vector<std::pair<QString, QRect>> areas;
  // Shrinks a control's rectangle by margin on every side to stay off its frame, then moves it
  // into window coordinates.
  const auto inside = [&](const QWidget* control, QRect rect, int margin) {
    rect = rect.adjusted(margin, margin, -margin, -margin);
    return QRect(control->mapTo(form.get(), rect.topLeft()), rect.size());
  };
  for (QWidget* control : form->findChildren<QWidget*>()) {
    // Buttons, labels and line edits are measured over their whole rectangle less 3 pixels on each
    // side.
    if (qobject_cast<QPushButton*>(control) != nullptr || qobject_cast<QLabel*>(control) ||
        qobject_cast<QLineEdit*>(control)) {
      areas.emplace_back(control->objectName(), inside(control, control->rect(), 3));
    }
  }
  for (QGroupBox* frame : {Frame1(*form), Frame4(*form)}) {
    // The title area starts 8 pixels in and is as wide as the title's text and as high as one line
    // of the frame's font.
    const int title_width = frame->fontMetrics().horizontalAdvance(frame->title());
    areas.emplace_back(frame->objectName() + " title",
                       inside(frame, QRect(8, 0, title_width, frame->fontMetrics().height()), 0));
  }
  // The combo box is measured only over its edit field, leaving out the arrow and frame.
  QStyleOptionComboBox combo_option;
  combo_option.initFrom(Combo1(*form));
  areas.emplace_back("Combo1", inside(Combo1(*form),
                                      Combo1(*form)->style()->subControlRect(
                                          QStyle::CC_ComboBox, &combo_option,
                                          QStyle::SC_ComboBoxEditField, Combo1(*form)),
                                      1));
  QWidget* viewport = ListView1(*form)->viewport();
  for (int row : {0, 1}) {
    const QRect entry =
        ListView1(*form)->visualItemRect(ListView1(*form)->topLevelItem(row)).adjusted(0, 1, 0, -1);
    areas.emplace_back(QStringLiteral("entry %1").arg(row), inside(viewport, entry, 0));
  }
  QHeaderView* header = ListView1(*form)->header();
  // Only the first column's header section is measured.
  areas.emplace_back("header",
                     inside(header, QRect(0, 0, header->sectionSize(0), header->height()), 2));
  const QRect bar = ProgressBar1(*form)->rect();
  // For a 200-pixel bar the filled area spans x 0 to 80 and the empty one 120 to 200, so the 80 to
  // 120 band around the boundary counts for neither.
  areas.emplace_back(
      "progress, filled part",
      inside(ProgressBar1(*form), QRect(0, 0, bar.width() * 2 / 5, bar.height()), 3));
  areas.emplace_back("progress, empty part",
                     inside(ProgressBar1(*form),
                            QRect(bar.width() * 3 / 5, 0, bar.width() * 2 / 5, bar.height()), 3));

  for (const auto& [name, area] : areas) {
    // Window to device pixels: at scale 2, an area at (10, 5) of 30 by 8 becomes (20, 10) of 60 by
    // 16.
    const QRect pixels(QPoint(qRound(area.left() * scale), qRound(area.top() * scale)),
                       QSize(qRound(area.width() * scale), qRound(area.height() * scale)));
    const double contrast = TextContrast(image, pixels);
    // The failure names the area and its measured contrast, so one message tells which control
    // fell short.
    QVERIFY2(contrast >= kReadableContrast,
             qPrintable(QStringLiteral("%1: contrast %2").arg(name).arg(contrast)));
  }
}

// A long name loses its middle: "Processing: " and the name's end both stay in view.
void AppearanceTest::progressTextKeepsBothEnds() {
  // The skin is loaded here; the check is on the text the bar reports, not on pixels.
  auto form = Start(true);
  // The repeated part makes the name 194 characters long, far wider than the bar.
  const QString name = QString("a_very_long_file_name_").repeated(8) + "that_ends_here.xml";
  ProgressBar1(*form)->setFormat("Processing: " + name);
  const QString shown = ProgressBar1(*form)->text();
  QVERIFY2(shown.startsWith("Processing: a_very"), qPrintable(shown));
  QVERIFY2(shown.endsWith("_ends_here.xml"), qPrintable(shown));
  // The cut is marked by a horizontal ellipsis character.
  QVERIFY(shown.contains(QChar(0x2026)));
  // After the cut the text fits inside the bar's width.
  QVERIFY(ProgressBar1(*form)->fontMetrics().horizontalAdvance(shown) <
          ProgressBar1(*form)->width());
  // A format that fits is shown as written: the "%" and "%p" in it are not turned into a
  // percentage.
  ProgressBar1(*form)->setFormat("Processing: 100% %p.xml");  // short: as it is
  QCOMPARE(ProgressBar1(*form)->text(), QStringLiteral("Processing: 100% %p.xml"));
}

// The clipping check runs once without and once with the skin files.
void AppearanceTest::nothingIsClipped_data() {
  QTest::addColumn<bool>("with_skin");
  QTest::newRow("without skin") << false;
  QTest::newRow("with skin") << true;
}

// Every caption fits its control, at whatever scale the test runs (QT_SCALE_FACTOR).
void AppearanceTest::nothingIsClipped() {
  QFETCH(bool, with_skin);
  auto form = Start(with_skin);
  form->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  // Logs what the text needs and what room it has before a failure, since QVERIFY alone shows only
  // false.
  const auto fits = [](const QWidget* control, const QString& text, int room_width,
                       int room_height) {
    const QFontMetrics metrics = control->fontMetrics();
    const bool wide_enough = metrics.horizontalAdvance(text) <= room_width;
    const bool tall_enough = metrics.height() <= room_height;
    if (!wide_enough || !tall_enough) {
      qWarning("%s: \"%s\" needs %dx%d, has %dx%d", qPrintable(control->objectName()),
               qPrintable(text), metrics.horizontalAdvance(text), metrics.height(), room_width,
               room_height);
    }
    return wide_enough && tall_enough;
  };
  for (QPushButton* button : form->findChildren<QPushButton*>()) {
    // A button's caption keeps 8 pixels of its width and 4 of its height for the frame.
    QVERIFY(fits(button, button->text(), button->width() - 8, button->height() - 4));
  }
  for (QLabel* label : form->findChildren<QLabel*>()) {
    // A label has its whole rectangle for its text.
    QVERIFY(fits(label, label->text(), label->width(), label->height()));
  }
  for (QGroupBox* frame : {Frame1(*form), Frame4(*form)}) {
    // A frame title keeps 24 pixels of the frame's width for the frame lines around it.
    QVERIFY(fits(frame, frame->title(), frame->width() - 24, frame->height()));
  }
  for (QLineEdit* edit : {Text1(*form), Text2(*form)}) {
    // A two-letter sample is used because a line edit only needs room for one line in height; its
    // width is never at stake.
    QVERIFY(fits(edit, "Mg", edit->width(), edit->height() - 4));
  }
  QStyleOptionComboBox combo_option;
  combo_option.initFrom(Combo1(*form));
  const QRect field = Combo1(*form)->style()->subControlRect(
      QStyle::CC_ComboBox, &combo_option, QStyle::SC_ComboBoxEditField, Combo1(*form));
  // Every entry of the chooser must fit its edit field, not only the one shown.
  for (int i = 0; i < Combo1(*form)->count(); ++i) {
    QVERIFY(fits(Combo1(*form), Combo1(*form)->itemText(i), field.width(), field.height()));
  }
  // The text the bar shows at load, with 4 pixels of its height left for the frame.
  QVERIFY(fits(ProgressBar1(*form), ProgressBar1(*form)->text(), ProgressBar1(*form)->width(),
               ProgressBar1(*form)->height() - 4));
  QHeaderView* header = ListView1(*form)->header();
  // The first column's title against the width of its header section.
  QVERIFY(fits(header, ListView1(*form)->headerItem()->text(0), header->sectionSize(0),
               header->height()));
}

// The tip is wrapped to the list's width and starts at the list's left edge.
void AppearanceTest::listTooltipWrapsToListWidth() {
  auto form = Start(true);
  form->ShowCentred();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  QWidget* viewport = ListView1(*form)->viewport();
  // A point 10 pixels in from the viewport's right edge, so an unwrapped tip from there would run
  // past the list.
  const QPoint at(viewport->width() - 10, 20);
  // A tooltip event sent directly, so the test needs no real pointer hovering over the list.
  QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &help);

  // The tip appears through the event loop, so this waits for it.
  QTRY_VERIFY(QToolTip::isVisible());
  // Turning the breaks back into spaces gives the list's tooltip, so wrapping only split the text
  // at spaces.
  QCOMPARE(QString(QToolTip::text()).replace('\n', ' '), ListView1(*form)->toolTip());
  // At least one break shows that the text was wrapped at all.
  QVERIFY(QToolTip::text().count('\n') >= 1);
  QWidget* tip = nullptr;
  // The tip window is found as a visible top-level widget of the tooltip window type.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowType() == Qt::ToolTip) tip = top;
  }
  QVERIFY(tip != nullptr);
  // The list's rectangle in screen coordinates, to compare with the tip's geometry.
  const QRect list(ListView1(*form)->mapToGlobal(QPoint(0, 0)), ListView1(*form)->size());
  QVERIFY2(tip->geometry().left() >= list.left() && tip->geometry().right() <= list.right(),
           qPrintable(QStringLiteral("tip %1,%2 %3 wide; list from %4 to %5")
                          .arg(tip->x())
                          .arg(tip->y())
                          .arg(tip->width())
                          .arg(list.left())
                          .arg(list.right())));
  // Hides the tip so that it is not still shown when the next test starts.
  QToolTip::hideText();
}

}  // namespace quendry

// Makes the QApplication the window tests need and runs every private slot as a test.
QTEST_MAIN(quendry::AppearanceTest)
#include "appearance_test.moc"
