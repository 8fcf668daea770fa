#include "ui/dialog_look.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace quendry {

namespace {

// Room a window manager takes beside a title: its buttons and margins.
constexpr int kTitleBarButtonsPx = 160;

// Window managers drop the title of a window too narrow to show it; title bars use a bold
// font, often a little larger than the dialog's.
int TitleFitWidth(const QDialog& dialog) {
  QFont title_font = dialog.font();
  title_font.setBold(true);
  title_font.setPointSizeF(title_font.pointSizeF() * 1.25);
  return QFontMetrics(title_font).horizontalAdvance(dialog.windowTitle()) + kTitleBarButtonsPx;
}

bool IsOver(const QWidget* box, const QDialog& dialog) {
  for (const QWidget* owner = box->parentWidget(); owner != nullptr;
       owner = owner->parentWidget()) {
    if (owner == &dialog) return true;
  }
  return false;
}

}  // namespace

// Under a style sheet controls inherit no font or palette, so each gets them.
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

// A spacer across the layout keeps the title in view whatever the contents ask for.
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

BoxesLookLikeOwner::BoxesLookLikeOwner(QDialog& dialog) : dialog_(dialog) {
  QApplication::instance()->installEventFilter(this);
}

BoxesLookLikeOwner::~BoxesLookLikeOwner() { QApplication::instance()->removeEventFilter(this); }

// Caught as the box shows, before it sizes itself for the last time.
bool BoxesLookLikeOwner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* box = qobject_cast<QDialog*>(watched);
    if (box != nullptr && IsOver(box, dialog_)) {
      MatchOwner(*box);
      FitTitle(*box);
    }
  }
  return false;
}

}  // namespace quendry
