// What the main window tells screen readers of its own controls; the side panel describes its
// own (roomtools.cpp).
#include "shell/mainwindow.h"

#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/piecenames.h"
#include "room/widgets/chatcontrol.h"
#include "toolkit/accessibility.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// Every control named here is dereferenced, so all of them, and the captions of Label3 and Label4,
// have to exist before this runs.
void Main::describeControls()
{
    // Labels that show a value are read with the caption that stands beside them on screen.
    Accessibility::setValueCaption(lblYourTurn, tr("Your turn to play?"));
    lblYourTurn->setAccessibleDescription(
        tr("No after your move, Yes after your opponent's move arrived."));

    Frame5->setAccessibleName(tr("Top bar"));
    imgBackGround->setAccessibleName(tr("Board picture"));
    imgBackGround->setAccessibleDescription(
        tr("The board with the dead-piece areas on its right. Ctrl+B takes the keyboard to the "
           "board; the context menu holds New game, Flip board, Ask to take back, the sound and Game "
           "record, and over a piece its crown."));
    // The caption text is copied once; a later change of Label3 or Label4 does not reach these
    // names, so it would have to be set here again.
    Label6->setAccessibleName(Label3->text());
    Label9->setAccessibleName(Label4->text());
    // The same index k picks the label and its square, so Label11 must hold at least LightSquares
    // labels in the order lightSquare counts them.
    for (int k = 0; k < BoardGeometry::LightSquares; ++k) {
        const BoardGeometry::Cell square = BoardGeometry::lightSquare(k);
        Label11[size_t(k)]->setAccessibleName(
            tr("Light square, %1").arg(PieceNames::square(square.row, square.column)));
    }
    ChatControl1->setAccessibleName(tr("Chat pane"));
    ChatControl1->setAccessibleDescription(
        tr("The conversation of the room, its participants and a line to type in."));

    // The buttons get a description only: their visible caption already serves as the accessible
    // name, and the description adds what a press does. The pointers are copied into the table at
    // this point.
    const std::pair<QWidget *, QString> descriptions[] = {
        {cmdEnterRoom, tr("Opens the join dialog to choose an alias and a chat room.")},
        {cmdCancelEntering, tr("Gives up entering the room.")},
        {cmdExitRoom, tr("Leaves the room and disconnects.")},
        {Command1, tr("Opens the help page.")},
    };
    for (const auto &[control, description] : descriptions)
        control->setAccessibleDescription(description);
}
