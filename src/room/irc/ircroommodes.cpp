#include "room/irc/ircroommodes.h"

#include "room/irc/ircserverfeatures.h"

IrcRoomModes::IrcRoomModes(const IrcServerFeatures &features)
    : m_features(features)
{
}

void IrcRoomModes::setModes(const QStringList &params)
{
    m_modes.clear();
    apply(params, true);
}

bool IrcRoomModes::change(const QStringList &params)
{
    return apply(params, false);
}

void IrcRoomModes::clear()
{
    m_modes.clear();
    m_known = false;
}

// params = modestring *( argument ); in modestring "+" and "-" switch between adding and
// removing, adding until the first of them. The arguments are not needed: only letters are kept.
bool IrcRoomModes::apply(const QStringList &params, bool whole)
{
    if (params.isEmpty())
        return false;
    m_known = true;
    bool changed = false;
    bool adding = true;
    for (QChar c : params.first()) {
        if (c == u'+' || c == u'-') {
            adding = c == u'+';
            continue;
        }
        // A 324 lists what is set; a '-' in it means nothing.
        if (whole && !adding)
            continue;
        // Status modes name a member; list modes hold many entries.
        if (!m_features.prefixSymbol(c).isNull() || m_features.isListMode(c))
            continue;
        if (adding && !m_modes.contains(c)) {
            m_modes += c;
            changed = true;
        } else if (!adding && m_modes.contains(c)) {
            m_modes.remove(c);
            changed = true;
        }
    }
    return changed;
}
