#include "helppage.h"

QUrl HelpPage::address()
{
    return QUrl(QStringLiteral("http://" TESSARIN_HELP_HOST "/chat/help.htm"));
}
