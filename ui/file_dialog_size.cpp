/*
 * Sizes a file dialog once, before it shows. The constructor widens the tree view's columns and
 * the side bar to fit sample texts, and uses a stored "WIDTHxHEIGHT" in place of that width when
 * the store holds a valid one. It then caps the result at nine tenths of the owner's screen and
 * records the size it opened at, so that Remember writes only a size the user changed.
 */
#include "ui/file_dialog_size.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui/settings_store.h"

namespace quendry {

namespace {

// The widest texts the columns show, as the dialog's model writes them.
QStringList WidestColumnTexts() {
  const QLocale locale = QLocale::system();
  return {QString(26, QLatin1Char('w')),
          locale.formattedDataSize(qint64{1023} * 1024 * 1024 * 1024 + 1023 * 1024 * 1024),
          QStringLiteral("plain text document"),
          locale.toString(QDateTime(QDate(2000, 12, 28), QTime(20, 48, 48)), QLocale::ShortFormat)};
}

int ScrollBarExtent(const QWidget& view) {
  return view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
}

// Widens each column to its widest text and the side bar to its places; the dialog's width
// for both.
QSize ShowColumnsWhole(QFileDialog& dialog) {
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  // Without the tree view, side bar, splitter or layout, nothing is widened and the dialog's own
  // size hint stands.
  if (tree == nullptr || sidebar == nullptr || splitter == nullptr || dialog.layout() == nullptr) {
    return dialog.sizeHint();
  }
  QHeaderView* header = tree->header();
  const QFontMetrics metrics(tree->font());
  // The margin on both sides of a header section plus two average characters, added to each
  // measured text.
  const int padding = 2 * tree->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                      2 * metrics.averageCharWidth();
  const QStringList widest = WidestColumnTexts();
  // Columns past the sample list keep their width, and no column shrinks, because the larger of
  // the current and the needed width wins.
  for (int column = 0; column < header->count() && column < widest.size(); ++column) {
    const int needed = std::max(header->sectionSizeHint(column),
                                metrics.horizontalAdvance(widest[column]) + padding);
    header->resizeSection(column, std::max(header->sectionSize(column), needed));
  }
  // Room for a vertical scroll bar is included so the last column stays whole when the list
  // scrolls.
  const int tree_width = header->length() + 2 * tree->frameWidth() + ScrollBarExtent(*tree);
  const int sidebar_width = std::max(
      splitter->sizes().value(0),
      sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + ScrollBarExtent(*sidebar));
  splitter->setSizes({sidebar_width, tree_width});
  const QMargins margins = dialog.layout()->contentsMargins();
  const int width =
      margins.left() + sidebar_width + splitter->handleWidth() + tree_width + margins.right();
  // The height is at least five eighths of the width: a width of 800 asks for a height of 500
  // unless the size hint is taller.
  return {width, std::max(dialog.sizeHint().height(), width * 5 / 8)};
}

// A size as the store keeps it: "WIDTHxHEIGHT".
QSize StoredSize(const QString& text) {
  // Only 1 to 5 digits on each side match: "800x600" gives 800 by 600, while "800x" or "-1x5" give
  // an invalid size, which the constructor ignores.
  static const QRegularExpression kSize(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
  const QRegularExpressionMatch match = kSize.match(text);
  if (!match.hasMatch()) return {};
  return {match.captured(1).toInt(), match.captured(2).toInt()};
}

QSize OnScreen(const QFileDialog& dialog, QSize size) {
  const QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget() : &dialog;
  const QScreen* screen = owner->screen();
  if (screen == nullptr) return size;
  // Bounded first and expanded second, so the minimum size hint wins on a small screen: an
  // available 1920 by 1080 allows at most 1728 by 972.
  const QSize room = screen->availableGeometry().size() * 9 / 10;
  return size.boundedTo(room).expandedTo(dialog.minimumSizeHint());
}

}  // namespace

FileDialogSize::FileDialogSize(QFileDialog& dialog, SettingsStore* store, QString key)
    : dialog_(dialog), store_(store), key_(std::move(key)) {
  // This runs even when a stored size replaces its result, because it also sets the column and
  // splitter widths.
  QSize size = ShowColumnsWhole(dialog);
  if (store_ != nullptr) {
    const QSize stored = StoredSize(store_->ReadSetting(key_));
    if (stored.isValid()) size = stored;
  }
  dialog.resize(OnScreen(dialog, size));
  opened_at_ = dialog.size();
}

// The size is a convenience: a store that cannot take it costs the user nothing else, and
// the window tells of such a store when its own values fail.
void FileDialogSize::Remember() {
  // A dialog closed at the size it opened at leaves the store untouched.
  if (store_ == nullptr || dialog_.size() == opened_at_) return;
  try {
    store_->WriteSetting(key_, QStringLiteral("%1x%2").arg(dialog_.width()).arg(dialog_.height()));
  } catch (const std::runtime_error&) {
  }
}

}  // namespace quendry
