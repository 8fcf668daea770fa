/*
 * Builds and runs the main window. It places fixed-size controls from twip coordinates, restores
 * the user's inputs from the settings store at start-up, and writes each edit back at once. The
 * constructor creates the controls, sets the palette, tab order and hover tracking, makes the two
 * file-list helpers and wires each button through RunHandler. Form_Load then fills in what the
 * constructor leaves empty: the list heading, the saved texts and the operation chooser. The
 * pointer code also serves as the busy flag that the list helpers read, and closing the window
 * cancels the host yield so long work stops.
 */
#include "app/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/file_adders.h"
#include "app/file_list_view.h"
#include "app/list_with_focus_mark.h"
#include "app/one_line_validator.h"
#include "app/plain_text_progress_bar.h"
#include "app/program_folder.h"
#include "app/run_handler.h"
#include "app/sample_files.h"
#include "app/wheel_needs_focus.h"
#include "app/window_palette.h"
#include "app/wrapped_tool_tip.h"
#include "base/application_title.h"
#include "base/numeric_text.h"
#include "engine/operation.h"
#include "filelist/path_probes.h"
#include "ui/cursor_file.h"

namespace quendry {

namespace {

constexpr char kLocationPrefix[] = "in Quendry2021/08/31.Form1.";
constexpr char kListTooltip[] =
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.";
constexpr char kListCaption[] = "XML File(s)";
// 7000 twips come to 467 pixels (466.67 rounded), narrower than the list's 7800-twip (520-pixel)
// width.
constexpr int kListColumnTwips = 7000;

// The layout is given in twips, 15 to a pixel.
int Px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }
// Each value is converted on its own: Twips(120, 120, 7800, 2535) gives the rectangle (8, 8, 520,
// 169).
QRect Twips(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

QFont ArialBold(double points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

// The Window colour is only painted when autoFillBackground is set; otherwise a child shows its
// parent's background.
void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The control is created as a child of container, so Qt deletes it with the window. The object
// name is the one tests and style sheets find it by.
template <class Control>
Control* Make(QWidget* container, const char* name, const QRect& geometry) {
  auto* control = new Control(container);
  control->setObjectName(QLatin1String(name));
  control->setGeometry(geometry);
  return control;
}

QPushButton* MakeButton(QWidget* container, const char* name, const QString& caption,
                        const QRect& geometry) {
  auto* button = Make<QPushButton>(container, name, geometry);
  button->setText(caption);
  // Return clicks the focused button, as Space does; outside a dialog this makes no button
  // the window's default.
  button->setAutoDefault(true);
  button->setFont(ArialBold(11.25));
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, Qt::white);
  button->setPalette(palette);
  return button;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Every listed size must exist in the resources. One missing image throws before setWindowIcon,
  // so Form_Load's step 5 sets no icon at all.
  for (int size : {256, 128, 48, 32}) {
    const QString file = QStringLiteral(":/icons/quendry_%1.png").arg(size);
    if (!QFile::exists(file)) throw std::runtime_error("Missing icon image " + file.toStdString());
    icon.addFile(file, QSize(size, size));
  }
  return icon;
}

}  // namespace

Form1::Form1(Host& host, SettingsStore& settings, QString program_folder, QWidget* parent)
    : QWidget(parent),
      host_(host),
      settings_(settings),
      program_folder_(std::move(program_folder)),
      yield_(host) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  // No maximize button is offered, in line with the fixed size set next.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // 8040 by 7020 twips come to 536 by 468 pixels.
  setFixedSize(Px(8040), Px(7020));
  setFont(ArialBold(9));
  CreateControls();
  // Set once the controls exist: a control made later takes its class's desktop palette.
  setPalette(WindowPalette(QApplication::palette(), style()->standardPalette()));
  SetBackground(this, Qt::white);
  SetTabOrder();
  WatchHover();
  // The helpers come after CreateControls because their constructors take window.list().
  // FileListView is made first, so FileAdders installs its viewport filter last, and Qt calls that
  // filter first.
  file_list_view_ = new FileListView(*this, this);
  file_adders_ = new FileAdders(*this, this);

  connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
  connect(Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
  connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::Combo1_Click);
  // Only fires if the chooser ever accepts typed text.
  connect(Combo1, &QComboBox::editTextChanged, this, &Form1::Combo1_Change);
  // Each button goes through OnClick, which runs its handler under RunHandler.
  OnClick(PushButton1, [this] { file_adders_->PushButton1_Click(); });
  OnClick(PushButton5, [this] { file_adders_->PushButton5_Click(); });
  OnClick(PushButton7, [this] { file_list_view_->PushButton7_Click(); });
  OnClick(PushButton8, [this] { PushButton8_Click(); });
  OnClick(PushButton4, [this] { PushButton4_Click(); });
  OnClick(PushButton3, [this] { PushButton3_Click(); });
  // Form_Load calls this recorder only while no snapshot setting is stored.
  SetSampleRecorder([this] { RecordSampleFiles(settings_, program_folder_, yield_); });
}

void Form1::CreateControls() {
  // The list starts with no columns; Form_Load's step 7 makes its one column through
  // setHeaderLabels.
  ListView1 = Make<ListWithFocusMark>(this, "ListView1", Twips(120, 120, 7800, 2535));
  ListView1->setColumnCount(0);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setToolTip(QLatin1String(kListTooltip));
  new WrappedToolTip(ListView1);
  // The column keeps its own width; the user widens it by its divider.
  ListView1->header()->setStretchLastSection(false);

  // Two button columns, each 3840 wide, sit at 120 and 4080, so 4080 + 3840 = 7920 ends where the
  // list does (120 + 7800).
  PushButton1 = MakeButton(this, "PushButton1", "Add XML Files", Twips(120, 2750, 3840, 405));
  PushButton5 =
      MakeButton(this, "PushButton5", "Add All XML Files In Folder", Twips(4080, 2750, 3840, 405));
  PushButton7 = MakeButton(this, "PushButton7", "Clear List", Twips(120, 3260, 3840, 405));
  PushButton3 =
      MakeButton(this, "PushButton3", "Load Sample/Example Files", Twips(4080, 3260, 3840, 405));

  // The controls inside a frame are placed relative to that frame, not to the window.
  Frame1 = Make<QGroupBox>(this, "Frame1", Twips(120, 3720, 7800, 1245));
  Frame1->setTitle("Condition Options");
  Label1 = Make<QLabel>(Frame1, "Label1", Twips(240, 330, 1335, 255));
  Label1->setText("If file contains");
  Text1 = Make<QLineEdit>(Frame1, "Text1", Twips(1680, 300, 5895, 345));
  new OneLineValidator(Text1);
  Label2 = Make<QLabel>(Frame1, "Label2", Twips(240, 780, 1455, 255));
  Label2->setText("Then");
  Combo1 = Make<QComboBox>(Frame1, "Combo1", Twips(1680, 720, 5895, 345));
  new WheelNeedsFocus(Combo1);

  Frame4 = Make<QGroupBox>(this, "Frame4", Twips(120, 5040, 7800, 810));
  Frame4->setTitle("Save Results To This Folder");
  Text2 = Make<QLineEdit>(Frame4, "Text2", Twips(240, 300, 6630, 345));
  new OneLineValidator(Text2);
  PushButton4 = MakeButton(Frame4, "PushButton4", "...", Twips(6960, 300, 600, 345));

  PushButton8 = MakeButton(this, "PushButton8", "Start Removing", Twips(120, 5970, 7800, 405));

  // The format holds no %p placeholder, so the bar shows this literal text at every value from 0
  // to 100.
  ProgressBar1 = Make<PlainTextProgressBar>(this, "ProgressBar1", Twips(120, 6490, 7800, 405));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setAlignment(Qt::AlignCenter);
  ProgressBar1->setFormat(QStringLiteral("Progress Bar"));

  NameForScreenReaders();

  // These four set their own Window colour. The window's later setPalette in the constructor does
  // not override it, because a child keeps the roles it sets itself.
  for (QWidget* white : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame4),
                         static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)}) {
    SetBackground(white, Qt::white);
  }
}

// Each control is announced by the caption a sighted user reads beside it; the labels name
// the controls they stand before (no mnemonic: the captions have none).
void Form1::NameForScreenReaders() {
  Label1->setBuddy(Text1);
  Label2->setBuddy(Combo1);
  Text2->setAccessibleName(Frame4->title());
  ListView1->setAccessibleName(QLatin1String(kListCaption));
  ListView1->setAccessibleDescription(QLatin1String(kListTooltip));
  ProgressBar1->setAccessibleName(ProgressBar1->format());
}

void Form1::SetTabOrder() {
  // Each setTabOrder call links one control to the next: nine links for ten controls. The chain
  // starts at Text2, which ShowCentred focuses.
  QWidget* const order[] = {Text2,       PushButton4, PushButton8, ListView1, PushButton1,
                            PushButton5, PushButton7, PushButton3, Text1,     Combo1};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Mouse moves over the window, the two frames and the six buttons choose the pointer.
void Form1::WatchHover() {
  for (QWidget* watched :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame4),
        static_cast<QWidget*>(PushButton1), static_cast<QWidget*>(PushButton3),
        static_cast<QWidget*>(PushButton4), static_cast<QWidget*>(PushButton5),
        static_cast<QWidget*>(PushButton7), static_cast<QWidget*>(PushButton8)}) {
    watched->setMouseTracking(true);
    watched->installEventFilter(this);
  }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    auto* widget = static_cast<QWidget*>(watched);
    const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
    // A move that Qt passes up from a child belongs to that child, not to this container.
    if (widget->childAt(position) == nullptr && !IsBusy()) {
      // Over a button the pointer is kCustom, drawn with the hand cursor when one was loaded;
      // elsewhere it is the default. While the window is busy the hourglass stays.
      SetMousePointer(qobject_cast<QPushButton*>(widget) != nullptr ? PointerCode::kCustom
                                                                    : PointerCode::kDefault);
    }
  }
  // The event always goes on to the watched widget as well.
  return QWidget::eventFilter(watched, event);
}

void Form1::SetMousePointer(PointerCode code) {
  // An unchanged code is skipped only while the window holds a cursor of its own. If that cursor
  // was unset elsewhere, WA_SetCursor is clear and the cursor is set again.
  if (code == pointer_ && testAttribute(Qt::WA_SetCursor)) return;
  pointer_ = code;
  setCursor(CursorFor(code, custom_cursor()));
}

void Form1::Form_Load() {
  Trap trap = MakeTrap("Form_Load");
  trap.Run(1, [&] { ApplySkin(); });
  trap.Run(2, [&] { LoadHandCursor(); });
  trap.Run(3, [&] {
    // Samples are recorded only while the snapshot setting is empty and a recorder has been set.
    if (settings_.ReadSetting(setting_key::kSnapshot).isEmpty() && record_samples_) {
      record_samples_();
    }
  });
  trap.Run(4, [&] { setWindowTitle(QString::fromUtf8(kProductName.data(), kProductName.size())); });
  trap.Run(5, [&] { setWindowIcon(ProgramIcon()); });
  trap.Run(6, [&] { SetApplicationTitle(); });
  trap.Run(7, [&] {
    ListView1->setHeaderLabels({QLatin1String(kListCaption)});
    ListView1->setColumnWidth(0, Px(kListColumnTwips));
  });
  // Setting the text fires textChanged, so Text1_Change writes the restored value straight back to
  // the store.
  trap.Run(8, [&] { Text1->setText(settings_.ReadSetting(setting_key::kText1)); });
  trap.Run(9, [&] {
    const QString desktop = DesktopFolderPath();
    // With no stored value, the output folder starts as the desktop folder; that value is then
    // stored through Text2_Change.
    Text2->setText(settings_.ReadSetting(setting_key::kText2, desktop));
  });
  trap.Run(10, [&] {
    // A chooser selects its first entry by itself when filled; the stored choice decides.
    const QSignalBlocker quiet(Combo1);
    for (std::string_view text : kOperationTexts) {
      Combo1->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    // The blocker lasts until the end of this step, so neither the automatic first selection nor
    // this -1 reaches Combo1_Click.
    Combo1->setCurrentIndex(-1);
  });
  // A restored index that differs from -1 fires currentIndexChanged, and Combo1_Click stores it
  // again.
  trap.Run(11, [&] { RestoreOperation(); });
}

void Form1::ApplySkin() {
  const QString skin = program_folder_ + "/x/o.cjs";
  // With no skin file, the window keeps its white backgrounds and no style sheet.
  if (!QFileInfo(skin).isFile()) return;
  // The Button colour of the current palette replaces the white that CreateControls gave the
  // window, both frames and both labels.
  const QColor face = palette().color(QPalette::Button);
  SetBackground(this, face);
  for (QWidget* control : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame4),
                           static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2)}) {
    SetBackground(control, face);
  }
  QFile file(skin);
  // An unreadable skin throws after the backgrounds have already changed, so the face colour stays
  // while no style sheet is applied.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw std::runtime_error(file.errorString().toStdString() + ": " + skin.toStdString());
  }
  // Under a style sheet, controls stop inheriting the window's font and palette (a dark
  // desktop's text would come back); each keeps its own copy of them.
  for (QWidget* control : findChildren<QWidget*>()) {
    QFont font = control->font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    control->setFont(font);
    QPalette own = control->palette();
    own.setResolveMask(std::numeric_limits<QPalette::ResolveMask>::max());
    control->setPalette(own);
  }
  // The skin names its own pictures as skin:NAME, found beside it.
  QDir::setSearchPaths(QStringLiteral("skin"), {QFileInfo(skin).absolutePath()});
  setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::LoadHandCursor() {
  const QString path = program_folder_ + "/HAND-M.CUR";
  // Without the file, custom_cursor_ stays empty, and kCustom is drawn with no hand cursor.
  if (PathExists(path.toStdString())) custom_cursor_ = LoadCursorFile(path);
}

void Form1::SetApplicationTitle() {
  host_.SetApplicationTitle(QString::fromStdString(ApplicationTitleFor(kProductName)));
}

void Form1::RestoreOperation() {
  // The default "0" selects the first operation when nothing is stored.
  const QString stored = settings_.ReadSetting(setting_key::kCombo1, QStringLiteral("0"));
  const int index = ToInt16Rounded(stored.toStdString());
  // -1 stands for no choice. With three entries, for example, -1 to 2 pass and 3 throws
  // out_of_range; step 11 reports that, and the chooser stays at -1.
  if (index < -1 || index >= Combo1->count()) {
    throw std::out_of_range("Invalid operation " + std::to_string(index) + ": expected 0 to " +
                            std::to_string(Combo1->count() - 1) + ", or -1 for none");
  }
  Combo1->setCurrentIndex(index);
}

void Form1::ShowCentred() {
  // Before the window has a screen, the primary screen is used; with neither, the window is shown
  // wherever it is.
  const QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (target != nullptr) {
    // The window is centred in the available area: on an area of 1920 by 1040 at the origin the
    // centre is (959, 519), so the window's top-left lands at (691, 285).
    move(target->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  show();
  Text2->setFocus(Qt::OtherFocusReason);  // first in the tab order
}

// Both chooser signals store the same value.
void Form1::Combo1_Change() { Combo1_Click(); }

void Form1::Combo1_Click() {
  // The index is stored as text, for example "2", for RestoreOperation to read back; when nothing
  // is chosen it is "-1".
  StoreChange(setting_key::kCombo1, QString::number(Combo1->currentIndex()));
}

void Form1::Text1_Change() { StoreChange(setting_key::kText1, Text1->text()); }

void Form1::Text2_Change() { StoreChange(setting_key::kText2, Text2->text()); }

// The change handlers have no trap. A store that cannot be written is told once, not at
// every keystroke, and the program goes on.
void Form1::StoreChange(const char* key, const QString& value) {
  try {
    settings_.WriteSetting(QLatin1String(key), value);
  } catch (const std::runtime_error& failure) {
    // The flag is never reset, so only the first failed write in the window's lifetime is shown.
    if (store_failure_told_) return;
    store_failure_told_ = true;
    host_.ShowMessage(QString::fromStdString(failure.what()));
  }
}

Trap Form1::MakeTrap(std::string_view procedure) {
  // The location is kLocationPrefix followed by the procedure name and a trailing space, for
  // example ending in "Form_Load ".
  std::string location(kLocationPrefix);
  location.append(procedure);
  location.push_back(' ');
  // The reporter captures this, so a trap must not outlive the window.
  return Trap(location, [this](std::string_view where, int step, std::string_view failure) {
    host_.ShowErrorReport(where, step, failure);
  });
}

void Form1::OnClick(QAbstractButton* button, std::function<void()> handler) {
  // The handler is moved into the connection and runs under RunHandler on each click.
  connect(button, &QAbstractButton::clicked, this,
          [this, handler = std::move(handler)] { RunHandler(handler); });
}

// Closing ends the program: work running below the event loop stops at its next yield.
void Form1::closeEvent(QCloseEvent* event) {
  yield_.Cancel();
  event->accept();
  // quit takes effect only once control returns to the event loop.
  QCoreApplication::quit();
}

}  // namespace quendry
