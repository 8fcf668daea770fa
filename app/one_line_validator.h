#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace quendry {

// Keeps a one-line box to one line: a text pasted, dropped or set with line breaks in it is
// cut at its first break, as the platform's one-line edit controls do. Only the inserted part
// is cut; what stood before and after the insertion stays.
class OneLineValidator final : public QValidator {
 public:
  // Watches edit, which owns the validator.
  explicit OneLineValidator(QLineEdit* edit);

  State validate(QString& input, int& pos) const override;

 private:
  // The box's text after the last change, to tell which part a change inserted.
  mutable QString accepted_;
};

}  // namespace quendry
