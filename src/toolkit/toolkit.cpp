#include "toolkit/toolkit.h"

#include "toolkit/accessibility.h"
#include "toolkit/appicon.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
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
