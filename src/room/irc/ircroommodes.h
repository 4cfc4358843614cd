#pragma once

#include <QString>
#include <QStringList>

class IrcServerFeatures;

// The plain modes of one channel (those without a member as parameter: +C, +m, +r, +k ...), as
// the channel's mode reply (324) states them and MODE lines change them. Status modes (+o, +v)
// belong to the roster, list modes (+b, +e, +I) are skipped. No sockets: the session feeds it.
//
//   324      :server 324 me #room +Cnst [params]
//   MODE     :op!u@h MODE #room -C+m-o bob
//
// @code
//   IrcRoomModes modes(features);
//   modes.setModes({"+Cnst"});                  // from the 324
//   modes.blocksCtcp();                          // true
//   modes.change({"-C+o", "bob"});               // from a MODE line: true, C went
// @endcode
class IrcRoomModes
{
public:
    // The mode that refuses CTCP other than ACTION, and with it game data.
    static constexpr char16_t NoCtcp = u'C';
    // A MODE argument that sets or lifts one plain mode: "+C", "-C".
    static QString setting(char16_t mode) { return QStringLiteral("+") + QChar(mode); }
    static QString lifting(char16_t mode) { return QStringLiteral("-") + QChar(mode); }

    // features must outlive this; its CHANMODES and PREFIX say which letters take a parameter.
    explicit IrcRoomModes(const IrcServerFeatures &features);

    // The whole set, from a 324's parameters after the channel ("+Cnst", then any parameters).
    void setModes(const QStringList &params);
    // A change, from a MODE line's parameters after the channel. True when a plain mode changed.
    bool change(const QStringList &params);
    void clear();

    bool known() const { return m_known; } // a 324 or a MODE has been read since clear()
    bool has(QChar mode) const { return m_modes.contains(mode); }
    bool blocksCtcp() const { return has(QChar(NoCtcp)); }
    QString modes() const { return m_modes; } // the letters set, in the order they came

private:
    bool apply(const QStringList &params, bool whole);

    const IrcServerFeatures &m_features;
    QString m_modes;
    bool m_known = false;
};
