#include "board/boardgeometry.h"
#include "record/draughtsposition.h"
#include "record/gamerecorder.h"
#include "record/pdnexport.h"
#include "record/pdnreader.h"
#include "record/pdnreplay.h"
#include "record/pdnwriter.h"
#include "record/squarenumbers.h"
#include "scriptedroom.h"
#include "sync/table.h"
#include "virtualclock.h"

#include <QtTest>

#include <memory>

namespace {

// One copy of the game core with its record, in a scripted room.
struct Copy
{
    explicit Copy(qint32 own, QString alias)
    {
        room.own = own;
        recorder = std::make_unique<GameRecorder>(
            table, GameRecorder::Names{[this, alias](std::optional<qint32> member) {
                                           return member ? aliases.value(*member) : alias;
                                       },
                                       [] { return QStringLiteral("//irc.example.net/#Checkers"); },
                                       [] { return QDateTime(QDate(2024, 5, 1), QTime(20, 0)); }});
        table.setUpBoard();
    }

    // The piece on square n, and a drop of it onto square m.
    Pieces::Piece on(int n) const
    {
        for (int slot = 0; slot < Pieces::Count; ++slot)
            if (SquareNumbers::locate(table.board().all()[size_t(slot)]) == SquareNumbers::Location{SquareNumbers::Location::Kind::Square, n})
                return {slot < Pieces::PerColour ? Pieces::Black : Pieces::White, slot % Pieces::PerColour};
        qFatal("no piece on %d", n);
        return {};
    }
    void step(int from, int to) { table.drop(on(from), SquareNumbers::placeOn(to)); }
    void takeOff(int n)
    {
        const Pieces::Piece piece = on(n);
        int dead = 0;
        for (int i = 0; i < Pieces::PerColour; ++i)
            if (SquareNumbers::locate(table.board().at(piece.colour, i)).kind
                == SquareNumbers::Location::Kind::DeadArea)
                ++dead;
        table.drop(piece, SquareNumbers::deadPlace(piece.colour, dead));
    }
    // What this copy sent to the whole room since the last call, to another copy.
    void deliverTo(Copy &other)
    {
        for (; delivered < room.sent.size(); ++delivered)
            if (room.sent[delivered].recipient == ParticipantRef::WholeRoom)
                other.table.received(*room.own, room.sent[delivered].data, Table::Addressed::ToRoom);
    }
    DraughtsPosition squares() const
    {
        return DraughtsPosition::of({table.board(), {}}, Pieces::Black);
    }

    ScriptedRoom room;
    VirtualClock clock;
    Table table{room, clock};
    QHash<qint32, QString> aliases;
    std::unique_ptr<GameRecorder> recorder;
    qsizetype delivered = 0;
};

} // namespace

// The game record of one copy, kept from what its table shows, and carried to another copy as PDN.
class tst_GameRecorder : public QObject
{
    Q_OBJECT
private slots:
    void recordsWhatTheTableShows();
    void exportedGameSetsTheSameBoardOnAnotherCopy();
    void crownsAreKept();
};

void tst_GameRecorder::recordsWhatTheTableShows()
{
    Copy a(1, QStringLiteral("Opal"));
    a.aliases.insert(11, QStringLiteral("Ruby"));
    using Kind = RecordEntry::Kind;
    const GameRecord &record = a.recorder->record();
    QCOMPARE(record.size(), 1);
    QCOMPARE(record.entries()[0].kind, Kind::NewGame);
    QCOMPARE(record.entries()[0].room, QString("//irc.example.net/#Checkers"));

    a.step(11, 15);
    QCOMPARE(record.size(), 2);
    QCOMPARE(record.entries()[1].kind, Kind::Move);
    QCOMPARE(record.entries()[1].who, QString("Opal"));
    QCOMPARE(SquareNumbers::locate(record.entries()[1].from).square, 11);
    QCOMPARE(SquareNumbers::locate(record.entries()[1].to).square, 15);

    // Centred again in its cell: no move of the game.
    const PiecePlace centre = SquareNumbers::placeOn(15);
    a.table.drop(a.on(15), {qint16(centre.left + 15), qint16(centre.top + 15)});
    QCOMPARE(record.size(), 2);

    const Pieces::Piece white = a.on(22);
    const PiecePlace to = SquareNumbers::placeOn(18);
    a.table.received(11, GameMessages::moveMessage(white.colour, qint16(white.index), to.left, to.top),
                     Table::Addressed::ToRoom);
    QCOMPARE(record.size(), 3);
    QCOMPARE(record.entries()[2].who, QString("Ruby"));

    // The room's board: kept only where it differs from ours.
    a.table.received(11, GameMessages::positionsMessage(a.table.board()), Table::Addressed::ToRoom);
    QCOMPARE(record.size(), 4); // to the whole room: a new game from a position
    QCOMPARE(record.entries()[3].kind, Kind::NewGame);
    a.table.userEntry();
    a.table.entryReset();
    a.table.memberJoined(1);
    a.table.memberJoined(11);
    a.table.roomEntered(2);
    a.table.received(11, GameMessages::positionsMessage(a.table.board()), Table::Addressed::ToUs);
    QCOMPARE(record.size(), 4);
    a.table.userEntry();
    a.table.entryReset();
    a.table.memberJoined(1);
    a.table.memberJoined(11);
    a.table.roomEntered(2);
    a.table.received(11, GameMessages::positionsMessage(BoardGeometry::startingLayout()),
                     Table::Addressed::ToUs);
    QCOMPARE(record.size(), 5);
    QCOMPARE(record.entries()[4].kind, Kind::Board);
    QCOMPARE(record.entries()[4].who, QString("Ruby"));

    a.table.newGame();
    QCOMPARE(record.entries().last().kind, Kind::NewGame);
    QCOMPARE(record.entries().last().who, QString("Opal"));
}

// Two copies play a game with captures, each taking the pieces it captures off the board; one
// exports it; a third copy, in another room, imports the file and sets it for its room: its board
// and its room's boards show the same squares as the players'.
void tst_GameRecorder::exportedGameSetsTheSameBoardOnAnotherCopy()
{
    Copy opal(1, QStringLiteral("Opal")), ruby(2, QStringLiteral("Ruby"));
    opal.aliases.insert(2, QStringLiteral("Ruby"));
    ruby.aliases.insert(1, QStringLiteral("Opal"));
    auto black = [&](auto act) { act(opal); opal.deliverTo(ruby); };
    auto white = [&](auto act) { act(ruby); ruby.deliverTo(opal); };

    black([](Copy &c) { c.step(11, 15); });
    white([](Copy &c) { c.step(22, 18); });
    black([](Copy &c) { c.step(15, 22); c.takeOff(18); });     // 15x22
    white([](Copy &c) { c.takeOff(22); c.step(25, 18); });     // 25x18, the taken piece first
    black([](Copy &c) { c.step(12, 16); });
    white([](Copy &c) { c.step(18, 14); });
    black([](Copy &c) { c.step(9, 18); c.takeOff(14); });      // 9x18
    white([](Copy &c) { c.step(23, 14); c.takeOff(18); });     // 23x14
    black([](Copy &c) { c.step(10, 17); c.takeOff(14); });     // 10x17
    white([](Copy &c) { c.step(21, 14); c.takeOff(17); });     // 21x14
    black([](Copy &c) { c.step(7, 11); });
    white([](Copy &c) { c.step(26, 22); });
    QCOMPARE(opal.table.board(), ruby.table.board());

    const GameRecord &record = opal.recorder->record();
    const QString pdn = PdnWriter::write(PdnExport::game(record, record.size() - 1));
    QVERIFY2(pdn.simplified().contains("1. 11-15 22-18 2. 15x22 25x18 3. 12-16 18-14 4. 9x18 "
                                       "23x14 5. 10x17 21x14 6. 7-11 26-22 *"),
             qPrintable(pdn));
    QVERIFY(pdn.contains("[Black \"Opal\"]"));
    QVERIFY(pdn.contains("[White \"Ruby\"]"));
    QVERIFY(!pdn.contains("[FEN"));

    Copy jade(7, QStringLiteral("Jade")), onyx(8, QStringLiteral("Onyx"));
    const PdnReader::Result read = PdnReader::read(pdn.toUtf8());
    QCOMPARE(read.status, PdnReader::Status::Ok);
    const PdnReplay::Result replay = PdnReplay::replay(read.game);
    QCOMPARE(replay.status, PdnReplay::Status::Ok);
    jade.table.layOut(replay.position.board().places);
    jade.deliverTo(onyx);

    QVERIFY(jade.squares().sameSquares(opal.squares()));
    QCOMPARE(onyx.table.board(), jade.table.board());
    QCOMPARE(jade.recorder->record().entries().last().kind, RecordEntry::Kind::NewGame);
    // And the importing copy's own record exports the position it set.
    const PdnGame again = PdnExport::game(jade.recorder->record(), jade.recorder->record().size() - 1);
    QCOMPARE(DraughtsPosition::fromFen(again.tag("FEN"))->fen(),
             DraughtsPosition::of({jade.table.board(), {}}, Pieces::Black).fen());
}

void tst_GameRecorder::crownsAreKept()
{
    Copy a(1, QStringLiteral("Opal"));
    a.recorder->crowned({Pieces::White, 3}, true);
    const RecordEntry &crown = a.recorder->record().entries().last();
    QCOMPARE(crown.kind, RecordEntry::Kind::Crown);
    QVERIFY(crown.crowned);
    QVERIFY(crown.who.isEmpty());
    QVERIFY(a.recorder->record().boardAfter(a.recorder->record().size() - 1).crowned({Pieces::White, 3}));
}

QTEST_GUILESS_MAIN(tst_GameRecorder)
#include "tst_gamerecorder.moc"
