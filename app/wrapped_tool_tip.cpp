#include "app/wrapped_tool_tip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

namespace quendry {

namespace {

// Room for the tip's own frame and margins inside the control's width.
constexpr int kTipFramePx = 16;
// Qt places a tip this far right of the point it is given.
constexpr int kTipOffsetPx = 2;

// text broken at blanks into lines no wider than width (a longer word keeps a line).
QString Wrap(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

WrappedToolTip::WrappedToolTip(QWidget* control) : QObject(control), control_(control) {
  control->installEventFilter(this);
}

bool WrappedToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != control_ || event->type() != QEvent::ToolTip || control_->toolTip().isEmpty()) {
    return QObject::eventFilter(watched, event);
  }
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString wrapped =
      Wrap(control_->toolTip(), QFontMetrics(QToolTip::font()), control_->width() - kTipFramePx);
  const QPoint left_edge(control_->mapToGlobal(QPoint(0, 0)).x() - kTipOffsetPx,
                         help->globalPos().y());
  QToolTip::showText(left_edge, wrapped, control_, control_->rect());
  return true;
}

}  // namespace quendry
