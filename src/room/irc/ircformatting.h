#pragma once

#include <QString>
#include <QStringList>

// mIRC-style formatting codes inside message texts, and cutting long texts to fit in lines.
//
//   \x02 bold   \x1D italic   \x1F underline   \x1E strike-through   \x11 monospace
//   \x16 reverse   \x0F reset   \x03[fg[,bg]] colour (1-2 digits each)   \x04[RRGGBB[,RRGGBB]]
namespace IrcFormatting {

// The text without formatting codes and without other C0 control characters.
QString strip(QStringView text);

// The text as rich-text HTML: every character escaped, bold, italic, underline, strike-through,
// monospace and colours rendered as spans, other control characters dropped. Runs of spaces and
// a leading space are kept with &nbsp;.
QString toHtml(QStringView text);

// Cuts a text into pieces of at most maxBytes bytes of UTF-8 each, only between grapheme
// clusters, preferring to cut after a space. A single cluster longer than maxBytes is cut
// between code points. Empty text gives no pieces.
QStringList split(const QString &text, int maxBytes);

}
