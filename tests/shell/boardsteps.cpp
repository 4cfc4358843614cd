/*
 * Drives a main window as a player would: it joins a room, drags a piece with mouse events and
 * reads back where the pieces lie. Waiting is done with qWaitFor(), which keeps the event loop
 * running, so other copies in the process go on working meanwhile.
 */
#include "boardsteps.h"

#include "room/data/chatcodes.h"
#include "room/widgets/chatcontrol.h"
#include "shell/mainwindow.h"
#include "board/boardpicture.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QtTest>

namespace BoardSteps {

bool enterRoom(Main *main, const QString &roomPath, const QString &alias, bool waitForAnswer)
{
    ChatControl *chat = main->ChatControl1;
    // The spy is set up before entering, so data that arrives while connecting counts as well.
    QSignalSpy data(chat, &ChatControl::DataReceived);
    if (!chat->EnterRoom(roomPath, QString(), alias, EnterRoomArgs::access(), EnterRoomArgs::Flags,
                         EnterRoomArgs::Mode))
        return false;
    if (!QTest::qWaitFor([chat] { return chat->ConnectionState() == std::optional<qint16>(ChatState::Connected); },
                         20000))
        return false;
    // An unknown participant count is taken as 0, and then there is no wait.
    return !waitForAnswer || chat->ParticipantCount().value_or(0) <= 1
        || QTest::qWaitFor([&data] { return !data.isEmpty(); }, 10000);
}

void dropOnCell(Main *main, Pieces::Piece piece, int row, int column)
{
    // Cells are 540 twips wide from Left 30, Top 450, and 270 is half a cell: row 3, column 3
    // gives 1920, 2340.
    const QPoint target(Twips::toPixels(30 + 540 * column + 270), Twips::toPixels(450 + 540 * row + 270));
    QList<QWidget *> others;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Only visible windows are noted, so those already hidden stay hidden afterwards.
        if (w != main && w->isVisible()) {
            others.append(w);
            w->hide();
        }
    }
    BoardPicture *board = main->imgBackGround;
    QTest::mousePress(board, Qt::LeftButton, {}, board->pieceRect(piece).topLeft() + QPoint(11, 11));
    // The target is in the main window's coordinates and must be mapped to the board's.
    QTest::mouseMove(board, board->mapFrom(main, target));
    QTest::mouseRelease(board, Qt::LeftButton, {}, board->mapFrom(main, target));
    for (QWidget *w : others)
        w->show();
}

QList<QPointF> places(const Main *main)
{
    QList<QPointF> result;
    for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
        for (int i = 0; i < Pieces::PerColour; ++i)
            result.append(main->imgBackGround->place({colour, i}));
    return result;
}

} // namespace BoardSteps
