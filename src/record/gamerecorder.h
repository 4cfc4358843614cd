#pragma once

#include "record/gamerecord.h"

#include <QObject>

#include <functional>
#include <optional>

class Table;

// Keeps the game record of one copy: every move, layout and crown its table shows, with who
// made it. A move that leaves a piece in its cell (a piece centred again) is not kept, nor a
// board from the room that leaves every piece where it stood.
//
// @code
//   GameRecorder recorder(table, {[](std::optional<qint32> member) { return aliasOf(member); },
//                                 [] { return currentRoom(); }});
//   connect(&recorder, &GameRecorder::changed, view, &View::update);
//   PdnGame game = PdnExport::game(recorder.record(), recorder.record().size() - 1);
// @endcode
class GameRecorder : public QObject
{
    Q_OBJECT
public:
    struct Names
    {
        // The alias of a member, ours for an empty member; empty when unknown.
        std::function<QString(std::optional<qint32> member)> alias;
        // The room this copy is in; empty outside a room.
        std::function<QString()> room;
        // The time of an entry; the clock of the desktop when empty.
        std::function<QDateTime()> now;
    };

    GameRecorder(Table &table, Names names, QObject *parent = nullptr);

    const GameRecord &record() const { return m_record; }

    // A crown put on a piece or taken off: connected to the table's crown signal.
    void crowned(Pieces::Piece piece, bool crowned);

signals:
    // An entry was added at the end; when the record was full, older ones went first.
    void changed();

private:
    void moved(Pieces::Piece piece, PiecePlace from, PiecePlace to, std::optional<qint32> member);
    void laidOut(const Positions &positions, bool newGame, std::optional<qint32> member);
    QString aliasOf(std::optional<qint32> member) const;
    void add(RecordEntry entry);

    Names m_names;
    GameRecord m_record;
};
