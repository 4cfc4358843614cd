#pragma once

#include <QString>

class QApplication;
class QLabel;
class QMessageBox;

namespace Toolkit {

// The look every window of the program shares: one style, one default user-interface font that
// fits the controls' heights, and the program's icon; and what it tells screen readers. Call
// once, right after QApplication.
void initialise(QApplication &app);

// A label that sizes itself to its text: the caption changes and the label follows it.
void setAutoSizeCaption(QLabel *label, const QString &text);

// Every text of the box shown as it is written, never read as markup: a file's name, a game's
// tags or a member's nickname in it stay words. Call once the box's texts are set.
void showAsPlainText(QMessageBox *box);

} // namespace Toolkit
