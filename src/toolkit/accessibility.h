#pragma once

#include <QString>

class QLabel;

// What the program tells screen readers beyond what the toolkit's controls tell by themselves.
namespace Accessibility {

// Installs the program's accessible interfaces; Toolkit::initialise calls it.
void install();

// A label that shows a value next to a caption of its own (the turn indicator, the state, the
// alias): screen readers hear "caption: value", and hear it again whenever the value changes.
void setValueCaption(QLabel *label, const QString &caption);

} // namespace Accessibility
