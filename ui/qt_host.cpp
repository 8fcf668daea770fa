#include "ui/qt_host.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>
#include <string>

#include "base/error_report.h"

namespace quendry {

namespace {

// Letting the event loop run more often than this costs time and gains no responsiveness.
constexpr qint64 kPumpIntervalMs = 15;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Room a window manager takes beside a title: its buttons and margins.
constexpr int kTitleBarButtonsPx = 160;

// The window the dialogs belong to: the active one, else the program's visible main window.
QWidget* DialogOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowType() == Qt::Window) return top;
  }
  return nullptr;
}

// A dialog looks like the window it belongs to: the same font and palette, and the skin,
// which reaches it through its owner's style sheet. Under a style sheet controls inherit no
// font or palette, so each gets them; called once the dialog's controls exist.
void MatchOwner(QDialog& dialog) {
  const QWidget* owner = dialog.parentWidget();
  if (owner == nullptr) return;
  QList<QWidget*> controls = dialog.findChildren<QWidget*>();
  controls.prepend(&dialog);
  for (QWidget* control : controls) {
    control->setFont(owner->font());
    control->setPalette(owner->palette());
  }
}

// Window managers drop the title of a window too narrow to show it; title bars use a bold
// font, often a little larger than the dialog's.
int TitleFitWidth(const QDialog& dialog) {
  QFont title_font = dialog.font();
  title_font.setBold(true);
  title_font.setPointSizeF(title_font.pointSizeF() * 1.25);
  return QFontMetrics(title_font).horizontalAdvance(dialog.windowTitle()) + kTitleBarButtonsPx;
}

// Message boxes and prompts size themselves to their contents; a spacer across the layout
// keeps the title in view.
void FitTitle(QDialog& dialog) {
  auto* spacer = new QSpacerItem(TitleFitWidth(dialog), 0);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
  } else if (dialog.layout() != nullptr) {
    dialog.layout()->addItem(spacer);
  } else {
    delete spacer;
  }
}

// Message boxes break lines at LF only; the report's CR LF and bare CRs become line breaks.
QString ForDisplay(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// A message box belonging to the program's window; the button pressed.
int ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, ForDisplay(text), buttons, DialogOwner());
  MatchOwner(box);
  FitTitle(box);
  return box.exec();
}

}  // namespace

void QtHost::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
}

bool QtHost::AskYesNo(const QString& text) {
  return ShowBox(QMessageBox::NoIcon, title_, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

// Built here rather than as a QInputDialog, whose controls appear only as it shows, too
// late to give them the window's look and the width its title needs.
std::optional<QString> QtHost::PromptText(const QString& prompt, const QString& title,
                                          const QString& answer) {
  QDialog dialog(DialogOwner());
  dialog.setWindowTitle(title.isEmpty() ? title_ : title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(ForDisplay(prompt), &dialog);
  auto* edit = new QLineEdit(answer, &dialog);
  label->setBuddy(edit);
  edit->selectAll();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  MatchOwner(dialog);
  FitTitle(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return edit->text();
}

QStringList QtHost::ChooseOpenFiles(const QString& title, const QString& filter) {
  QFileDialog dialog(DialogOwner(), title, QString(), filter);
  MatchOwner(dialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString QtHost::ChooseFolder(const QString& prompt, const QString& start_folder) {
  QFileDialog dialog(DialogOwner(), prompt);
  MatchOwner(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  const QFileInfo start(start_folder);
  if (!start_folder.isEmpty() && start.isDir()) {
    dialog.setDirectory(start.absoluteFilePath());
    dialog.selectFile(start.absoluteFilePath());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

void QtHost::OpenFolder(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QPoint QtHost::CursorPosition() const { return QCursor::pos(); }

void QtHost::PumpEvents() {
  if (since_pump_.isValid() && since_pump_.elapsed() < kPumpIntervalMs) return;
  QApplication::processEvents();
  since_pump_.start();
}

void QtHost::ShowErrorReport(std::string_view location, int step, std::string_view failure_text) {
  ShowBox(QMessageBox::Warning, FromUtf8(kErrorReportTitle),
          FromUtf8(ErrorReportText(failure_text, location, step)), QMessageBox::Ok);
}

}  // namespace quendry
