#include "room/irc/ircnetsplitwatch.h"

#include "room/irc/ircmessage.h"
#include "room/irc/ircroster.h"
#include "room/irc/ircserverfeatures.h"

#include <QRegularExpression>

IrcNetsplitWatch::IrcNetsplitWatch(const IrcRoster &roster, const IrcServerFeatures &features, QObject *parent)
    : QObject(parent)
    , m_roster(roster)
    , m_features(features)
{
    m_healTimer.setSingleShot(true);
    m_giveUpTimer.setSingleShot(true);
    connect(&m_healTimer, &QTimer::timeout, this, &IrcNetsplitWatch::end);
    connect(&m_giveUpTimer, &QTimer::timeout, this, &IrcNetsplitWatch::end);
}

// server " " server, each of two or more dot-separated labels of word characters and hyphens
bool IrcNetsplitWatch::isNetsplitQuit(const QString &message)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\w-]+(\\.[\\w-]+)+ [\\w-]+(\\.[\\w-]+)+$"));
    return pattern.match(message).hasMatch();
}

void IrcNetsplitWatch::handle(const IrcMessage &m)
{
    const QString folded = m_features.fold(m.nick);
    if (m.command == u"QUIT" && m_roster.idOf(m.nick) && !m_roster.isOwnNick(m.nick)
        && isNetsplitQuit(m.param(0))) {
        const bool first = m_splitNicks.isEmpty() && !m_healTimer.isActive();
        if (first) {
            m_lateBeginners.removeIf([](const auto &late) { return late.value().hasExpired(); });
            if (m_lateBeginners.contains(folded))
                return; // his quit alone begins no split again so soon: an ordinary quit
            m_lateBeginners.insert(folded, QDeadlineTimer(m_repeatMs));
        }
        m_splitNicks.insert(folded, m.nick);
        if (first) {
            m_giveUpTimer.start(m_giveUpMs);
            emit began();
        }
    } else if (m.command == u"JOIN" && m_splitNicks.remove(folded)) {
        m_healTimer.start(m_healSettleMs);
    }
}

void IrcNetsplitWatch::featuresChanged()
{
    QHash<QString, QString> refolded;
    refolded.reserve(m_splitNicks.size());
    for (const QString &nick : std::as_const(m_splitNicks))
        refolded.insert(m_features.fold(nick), nick);
    m_splitNicks.swap(refolded);
}

void IrcNetsplitWatch::clear()
{
    m_healTimer.stop();
    m_giveUpTimer.stop();
    m_splitNicks.clear();
}

// The split is over: those still away left while it lasted, or will come back as newcomers.
void IrcNetsplitWatch::end()
{
    clear();
    emit healed();
}
