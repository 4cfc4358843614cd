#pragma once

#include <QString>

class QApplication;
class QLabel;

namespace Toolkit {

// The look every window of the program shares: one style, one default user-interface font that
// fits the controls' heights, and the program's icon; and what it tells screen readers. Call
// once, right after QApplication.
void initialise(QApplication &app);

// A label that sizes itself to its text: the caption changes and the label follows it.
void setAutoSizeCaption(QLabel *label, const QString &text);

} // namespace Toolkit
