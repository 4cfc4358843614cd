/*
 * Builds the online help address from a changeable host and reads the copy held in the program's
 * resources. offlineCopy joins the two, placing a notice that names the failed address inside the
 * shipped page.
 */
#include "help/helppage.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

QString &hostSetting()
{
    static QString host = QStringLiteral(TESSARIN_HELP_HOST);
    return host;
}

} // namespace

QString HelpPage::host()
{
    return hostSetting();
}

void HelpPage::setHost(const QString &host)
{
    hostSetting() = host;
}

QUrl HelpPage::address()
{
    if (host().isEmpty())
        return {};
    return QUrl(QStringLiteral("http://") + host() + QStringLiteral("/chat/help.htm"));
}

QUrl HelpPage::shippedCopyAddress()
{
    return QUrl(QStringLiteral("qrc:/help/help.htm"));
}

QString HelpPage::shippedCopy()
{
    // The same resource as shippedCopyAddress, in the path form QFile takes; if it cannot be
    // opened, offlineCopy returns the notice alone.
    QFile file(QStringLiteral(":/help/help.htm"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString HelpPage::offlineCopy(const QUrl &unreachable)
{
    // One line however narrow the window: what does not fit is cut off, and shows on hover.
    const QString sentence =
        QCoreApplication::translate("HelpPage", "The online help page %1 could not be reached; "
                                                "this is the copy that came with Tessarin.")
            .arg(unreachable.toDisplayString())
            .toHtmlEscaped();
    // The sentence fills both %1 places, an attribute and the text, so its quotes must be escaped
    // as well as its angle brackets.
    const QString notice =
        QStringLiteral("<p id=\"offline-notice\" title=\"%1\" style=\"margin:0;padding:2px 6px;"
                       "white-space:nowrap;overflow:hidden;text-overflow:ellipsis;"
                       "background:#ffffc0;border-bottom:1px solid #c0c000\">%1</p>")
            .arg(sentence);

    QString page = shippedCopy();
    const QRegularExpressionMatch body =
        QRegularExpression(QStringLiteral("<body[^>]*>"),
                           QRegularExpression::CaseInsensitiveOption)
            .match(page);
    // capturedEnd is the offset just past the tag: in "<html><body>" the match runs from 6 to 12,
    // and the notice goes in at 12.
    if (body.hasMatch())
        page.insert(body.capturedEnd(), notice);
    else
        page.prepend(notice);
    return page;
}
