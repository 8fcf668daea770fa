/*
 * Carries out the host's dealings with the user through Qt: message boxes, a yes/no question, a
 * text prompt, file and folder choosers, opening a folder on the desktop, the pointer position and
 * throttled event pumping. Every dialog takes the active window as its parent. Message, prompt and
 * error-report texts pass through ForDisplay, so any form of line end shows as a line break.
 */
#include "app/qt_host.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>
#include <string>

#include "app/error_report.h"

namespace quendry {

namespace {

// Letting the event loop run more often than this costs time and gains no responsiveness.
constexpr qint64 kPumpIntervalMs = 15;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Message boxes break lines at LF only; the report's CR LF and bare CRs become line breaks.
QString ForDisplay(QString text) {
  // CR LF goes first, so that it becomes one LF and not two.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

void QtHost::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title_, ForDisplay(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

bool QtHost::AskYesNo(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtHost::PromptText(const QString& prompt, const QString& title,
                                          const QString& answer) {
  bool accepted = false;
  // An empty title falls back to the host's own title.
  const QString text =
      QInputDialog::getText(QApplication::activeWindow(), title.isEmpty() ? title_ : title,
                            ForDisplay(prompt), QLineEdit::Normal, answer, &accepted);
  // A cancelled dialog gives nullopt, so an accepted empty answer can still be told apart from no
  // answer.
  if (!accepted) return std::nullopt;
  return text;
}

QStringList QtHost::ChooseOpenFiles(const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, QString(), filter);
}

QString QtHost::ChooseFolder(const QString& prompt, const QString& start_folder) {
  QFileDialog dialog(QApplication::activeWindow(), prompt);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  const QFileInfo start(start_folder);
  // A start folder that is empty or is not an existing folder is ignored, and the dialog opens
  // where it would by default.
  if (!start_folder.isEmpty() && start.isDir()) {
    dialog.setDirectory(start.absoluteFilePath());
    dialog.selectFile(start.absoluteFilePath());
  }
  // Cancelling, or accepting with nothing selected, gives an empty string, which callers take as
  // no choice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // cleanPath drops a trailing slash except on the root: "/home/u/" gives "/home/u", while "/"
  // stays "/".
  return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

void QtHost::OpenFolder(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QPoint QtHost::CursorPosition() const { return QCursor::pos(); }

void QtHost::PumpEvents() {
  // At most one processEvents call per 15 ms: a call 5 ms after the last returns at once, while
  // the first call ever, with the timer not yet started, always pumps.
  if (since_pump_.isValid() && since_pump_.elapsed() < kPumpIntervalMs) return;
  QApplication::processEvents();
  // The timer restarts after the pump, so the interval counts from the end of the last pump.
  since_pump_.start();
}

void QtHost::ShowErrorReport(std::string_view location, int step, std::string_view failure_text) {
  QMessageBox box(QMessageBox::Warning, FromUtf8(kErrorReportTitle),
                  ForDisplay(FromUtf8(ErrorReportText(failure_text, location, step))),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

}  // namespace quendry
