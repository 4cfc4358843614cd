// The board's menu: its actions, the menu at a right click or the menu key, and what they do.
#include "shell/mainwindow.h"
#include "board/boardcursor.h"
#include "board/boardgeometry.h"
#include "board/boardpicture.h"
#include "board/boardpictures.h"
#include "board/piecenames.h"
#include "help/form1.h"
#include "help/helppage.h"
#include "help/webbrowser.h"
#include "record/gamerecorder.h"
#include "record/widgets/gamerecordwindow.h"
#include "room/data/chatcodes.h"
#include "room/irc/roompath.h"
#include "room/widgets/chatcontrol.h"
#include "room/widgets/enteroptions.h"
#include "shell/boardview.h"
#include "shell/canberrasoundplayer.h"
#include "shell/chatcontrolroom.h"
#include "shell/connectionlook.h"
#include "shell/desktopnotifier.h"
#include "shell/movesound.h"
#include "shell/playermarks.h"
#include "shell/takebackprompt.h"
#include "shell/preferences.h"
#include "shell/turnalert.h"
#include "toolkit/accessibility.h"
#include "toolkit/afterrepaint.h"
#include "toolkit/appidentity.h"
#include "toolkit/olecolor.h"
#include "toolkit/placedcontrols.h"
#include "toolkit/ratiopicture.h"
#include "toolkit/repainthold.h"
#include "toolkit/toolkit.h"
#include "toolkit/twips.h"
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

void Main::createBoardActions()
{
    mnuNewGame = new QAction(tr("New game"), this);
    mnuNewGame->setObjectName(QStringLiteral("mnuNewGame"));
    mnuNewGame->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuNewGame->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuNewGame); // the shortcut works wherever the focus is in the window
    connect(mnuNewGame, &QAction::triggered, this, &Main::mnuNewGame_Click);

    mnuGameRecord = new QAction(tr("Game record..."), this);
    mnuGameRecord->setObjectName(QStringLiteral("mnuGameRecord"));
    mnuGameRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    mnuGameRecord->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuGameRecord);
    connect(mnuGameRecord, &QAction::triggered, this, &Main::mnuGameRecord_Click);

    // The board is the last stop of the tab order, a long way round from the chat pane: Ctrl+B
    // goes there at once.
    auto *toBoard = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
    toBoard->setObjectName(QStringLiteral("boardShortcut"));
    connect(toBoard, &QShortcut::activated, this,
            [this] { boardCursor->setFocus(Qt::ShortcutFocusReason); });

    new Invitation(this); // the menu's links out of the room, once a room has been entered
}

void Main::contextMenuEvent(QContextMenuEvent *event)
{
    // The board's menu: over the board picture and whatever lies on it, or from the keyboard
    // (the menu key) while the board has the focus.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const bool overBoard =
        keyboard ? boardCursor->hasFocus() : imgBackGround->geometry().contains(event->pos());
    if (!overBoard) {
        event->ignore();
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("boardMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(mnuNewGame);
    menu->addAction(m_boardView->flipAction());
    menu->addAction(m_takeback->action());
    menu->addSeparator();
    menu->addAction(m_moveSound->action());
    menu->addAction(mnuGameRecord);
    // Over a piece, or with the keyboard's mark on one: its crown, after the board's own entries
    // so that New game stays the first.
    std::optional<Pieces::Piece> piece;
    if (keyboard)
        piece = boardCursor->pieceAt(boardCursor->cell());
    else if (childAt(event->pos()) == imgBackGround)
        piece = imgBackGround->pieceAt(imgBackGround->mapFrom(this, event->pos()));
    if (QAction *crown = piece ? m_boardView->crownAction(*piece, menu) : nullptr) {
        menu->addSeparator();
        menu->addAction(crown);
    }
    if (auto *invitation = findChild<Invitation *>(); invitation && invitation->hasNetwork()) {
        menu->addSeparator();
        menu->addAction(invitation->copyAction());
        menu->addAction(invitation->privateRoomAction());
    }
    menu->popup(keyboard ? boardCursor->mapToGlobal(boardCursor->cellCentre()) : event->globalPos());
}

void Main::mnuNewGame_Click()
{
    const auto state = ChatControl1->ConnectionState();
    const bool inRoom = !state || *state == ChatState::Connected;
    auto *ask = new QMessageBox(QMessageBox::Question, tr("New game"), tr("Start a new game?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    ask->setObjectName(QStringLiteral("newGameQuestion"));
    ask->setInformativeText(inRoom ? tr("All 24 pieces go back to their starting squares, on "
                                        "every board in the room.")
                                   : tr("All 24 pieces go back to their starting squares."));
    ask->setDefaultButton(QMessageBox::Yes);
    ask->setEscapeButton(QMessageBox::No);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    connect(ask, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Yes)
            NewGame();
    });
    ask->open();
}

void Main::NewGame()
{
    m_table->newGame();
}


// ---- The game record ----

GameRecordWindow *Main::gameRecordWindow()
{
    if (!m_recordWindow) {
        m_recordWindow = new GameRecordWindow(*m_recorder, this);
        // A position read from a file goes to the room as a new game does, with its kings.
        connect(m_recordWindow, &GameRecordWindow::positionChosen, this, [this](const RecordBoard &board) {
            Crowns crowns;
            for (int slot = 0; slot < Pieces::Count; ++slot) {
                const Pieces::Piece piece{slot < Pieces::PerColour ? Pieces::Black : Pieces::White,
                                          slot % Pieces::PerColour};
                crowns.set(piece, board.crowned(piece));
            }
            m_table->layOut(board.places, crowns);
        });
    }
    return m_recordWindow;
}

void Main::mnuGameRecord_Click()
{
    GameRecordWindow *window = gameRecordWindow();
    window->show();
    window->raise();
    window->activateWindow();
}
