#pragma once

#include <QObject>

class QDialog;

namespace quendry {

// A dialog looks like the window it belongs to: the same font and palette, and the skin,
// which reaches it through its owner's style sheet. Called once the dialog's controls exist.
void MatchOwner(QDialog& dialog);

// Widens a dialog that sizes itself to its contents so a window manager can show its title.
void FitTitle(QDialog& dialog);

// While it lives, every box shown over dialog (the boxes a file dialog raises itself) takes
// the look of what it belongs to and the width its title needs.
class BoxesLookLikeOwner final : public QObject {
 public:
  explicit BoxesLookLikeOwner(QDialog& dialog);
  ~BoxesLookLikeOwner() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDialog& dialog_;
};

}  // namespace quendry
