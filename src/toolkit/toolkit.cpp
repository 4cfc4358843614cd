#include "toolkit/toolkit.h"

#include "toolkit/accessibility.h"
#include "toolkit/appicon.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QStyleFactory>

void Toolkit::initialise(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11); // a 13-pixel line: fits labels 195 twips high and buttons 255 high
    font.setStretch(95);   // and the widest captions their controls
    app.setFont(font);
    app.setWindowIcon(AppIcon::icon());
    Accessibility::install();
}

void Toolkit::setAutoSizeCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    const QSize hint = label->sizeHint();
    Twips::setSize(label, float(hint.width() * Twips::PerPixel),
                   float(hint.height() * Twips::PerPixel));
}

void Toolkit::showAsPlainText(QMessageBox *box)
{
    box->setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which the box's format does not reach.
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}
