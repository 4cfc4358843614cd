/*
 * Writes a move as text and looks up tags by name without regard to case.
 */
#include "record/pdngame.h"

#include <QStringList>

QString PdnMove::text() const
{
    QStringList parts;
    for (int square : squares)
        parts.append(QString::number(square));
    return parts.join(capture ? u'x' : u'-');
}

QString PdnGame::tag(const QString &name) const
{
    for (const auto &[key, value] : tags)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void PdnGame::setTag(const QString &name, const QString &value)
{
    for (auto &[key, old] : tags)
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // The first match keeps its place and the spelling of its name; only the value
            // changes.
            old = value;
            return;
        }
    tags.append({name, value});
}
