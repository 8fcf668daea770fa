#include "ui/qt_host.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>
#include <string>

#include "base/error_report.h"
#include "ui/dialog_look.h"
#include "ui/file_dialog_size.h"
#include "ui/settings_store.h"
#include "ui/typed_names_file_dialog.h"

namespace quendry {

namespace {

// Letting the event loop run more often than this costs time and gains no responsiveness.
constexpr qint64 kPumpIntervalMs = 15;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window the dialogs belong to: the active one, else the program's visible main window.
QWidget* DialogOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowType() == Qt::Window) return top;
  }
  return nullptr;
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

// Runs a file or folder dialog dressed like its owner, at its size (kept under size_key),
// with the boxes it raises itself dressed the same way.
int ExecFileDialog(QFileDialog& dialog, SettingsStore* settings, const char* size_key) {
  MatchOwner(dialog);
  FileDialogSize size(dialog, settings, QLatin1String(size_key));
  const BoxesLookLikeOwner boxes(dialog);
  const int result = dialog.exec();
  size.Remember();
  return result;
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
  TypedNamesFileDialog dialog(DialogOwner(), title, filter);
  if (ExecFileDialog(dialog, settings_, setting_key::kOpenFilesDialogSize) != QDialog::Accepted) {
    return {};
  }
  return dialog.PickedFiles();
}

QString QtHost::ChooseFolder(const QString& prompt, const QString& start_folder) {
  QFileDialog dialog(DialogOwner(), prompt);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  const QFileInfo start(start_folder);
  if (!start_folder.isEmpty() && start.isDir()) {
    dialog.setDirectory(start.absoluteFilePath());
    dialog.selectFile(start.absoluteFilePath());
  }
  if (ExecFileDialog(dialog, settings_, setting_key::kFolderDialogSize) != QDialog::Accepted ||
      dialog.selectedFiles().isEmpty()) {
    return {};
  }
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
