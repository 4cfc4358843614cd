#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>

// The texts of a message box as the user sees them: markup read as markup, plain text as it is,
// a label a line.
inline QString shownText(const QMessageBox *box)
{
    QStringList shown;
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        const bool markup = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        QTextDocument document;
        document.setHtml(label->text());
        shown.append(markup ? document.toPlainText() : label->text());
    }
    return shown.join(u'\n');
}
