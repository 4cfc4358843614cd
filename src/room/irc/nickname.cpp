/*
 * Checks an alias against the nickname grammar and derives the substitutes to try once it is
 * taken, working on the arguments alone.
 */
#include "room/irc/nickname.h"

namespace Nickname {
namespace {

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isSpecial(QChar c)
{
    return QStringView(u"[]\\`_^{|}").contains(c);
}

} // namespace

bool isValid(QStringView nick)
{
    if (nick.isEmpty() || nick.size() > kMaxLength)
        return false;
    if (!isLetter(nick.at(0)) && !isSpecial(nick.at(0)))
        return false;
    for (QChar c : nick) {
        if (!isLetter(c) && !isSpecial(c) && !(c >= u'0' && c <= u'9') && c != u'-')
            return false;
    }
    return true;
}

QString alternative(const QString &alias, int attempt)
{
    if (attempt < 1 || attempt > kAlternatives)
        return alias;
    if (attempt == 1)
        return alias + u'_';
    // The underscore took attempt 1, so numbers start at 2: bob gives bob_, bob2 and so on to
    // bob5.
    return alias + QString::number(attempt);
}

} // namespace Nickname
