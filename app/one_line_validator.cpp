#include "app/one_line_validator.h"

#include <QLineEdit>
#include <QStringBuilder>
#include <algorithm>

namespace quendry {

namespace {

// Unicode's mandatory line breaks: LF, VT, FF, CR, NEL, LS and PS.
bool IsLineBreak(QChar c) {
  const char16_t code = c.unicode();
  return (code >= u'\n' && code <= u'\r') || code == u'\u0085' || code == u'\u2028' ||
         code == u'\u2029';
}

qsizetype FirstLineBreak(QStringView text) {
  const auto found = std::find_if(text.begin(), text.end(), IsLineBreak);
  return found == text.end() ? -1 : found - text.begin();
}

}  // namespace

OneLineValidator::OneLineValidator(QLineEdit* edit) : QValidator(edit), accepted_(edit->text()) {
  edit->setValidator(this);
}

// The box calls this after every change with the cursor just after the inserted text. What
// follows the cursor is the old text's end; what precedes the insertion is the longest part
// of the old text's start that the new text still begins with.
QValidator::State OneLineValidator::validate(QString& input, int& pos) const {
  if (FirstLineBreak(input) >= 0) {
    const qsizetype end = std::clamp<qsizetype>(pos, 0, input.size());
    const qsizetype kept_tail = input.size() - end;
    const QStringView old_head =
        QStringView(accepted_).first(std::max<qsizetype>(0, accepted_.size() - kept_tail));
    const QStringView new_head = QStringView(input).first(end);
    const qsizetype start =
        std::mismatch(old_head.begin(), old_head.end(), new_head.begin(), new_head.end()).first -
        old_head.begin();
    QStringView inserted = QStringView(input).sliced(start, end - start);
    const qsizetype line_break = FirstLineBreak(inserted);
    if (line_break >= 0) inserted = inserted.first(line_break);
    QString cut = QStringView(input).first(start) % inserted % QStringView(input).sliced(end);
    // Whatever the diff missed, the result never keeps a break.
    const qsizetype left_over = FirstLineBreak(cut);
    if (left_over >= 0) cut.truncate(left_over);
    pos = static_cast<int>(std::min<qsizetype>(start + inserted.size(), cut.size()));
    input = cut;
  }
  accepted_ = input;
  return Acceptable;
}

}  // namespace quendry
