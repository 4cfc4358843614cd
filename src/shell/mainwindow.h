#pragma once

#include "help/form1.h"
#include "room/widgets/enteroptions.h"
#include "shell/invitation.h"
#include "shell/preferences.h"
#include "shell/roomtools.h"
#include "sync/table.h"
#include "toolkit/form.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class BoardCursor;
class BoardView;
class BoardPicture;
class ChatControl;
class ChatControlRoom;

class DesktopNotifier;
class MoveSound;
class TakebackPrompt;
class GameRecorder;
class GameRecordWindow;
class TurnAlert;
class RepaintHold;

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The main window: top bar, board, chat pane and the room tools of the side panel, which lies
// beyond the right edge of the fixed client area and is reached with the Tab key only. It shows
// the game and wires it: the game itself is the Table's, the side panel's tools RoomTools'.
//
// The chat control is handed in, so that tests can give the window a scripted one; so are the
// preferences, which the program keeps in the desktop's settings and a window made without them
// keeps in memory.
class Main : public Form, public SidePanel
{
    Q_OBJECT
public:
    explicit Main(ChatControl *chatControl, std::unique_ptr<Preferences> preferences = {});
    ~Main() override;

    // Public procedures of the window.
    void BroadcastMove(qint16 Tag, qint16 Index, qint16 Left, qint16 Top);
    void InitializeChkPositions();
    void SetState(qint16 NewState);
    // Lays out the starting layout and, in a room, sends it to the whole room, whose copies
    // place their pieces alike. The turn indicator keeps what it shows.
    void NewGame();

    // The join dialog, created on its first show; null until then and after Main's close.
    EnterOptions *enterOptions() const { return m_enterOptions; }
    // The help window; created hidden when `create` is set and it does not exist.
    Form1 *helpWindow(bool create);

    // Controls, by the names everyone uses.
    QGroupBox *Frame5;
    QLabel *Label12;
    QLabel *lblYourTurn;
    QPushButton *cmdEnterRoom;
    QPushButton *cmdCancelEntering;
    QPushButton *cmdExitRoom;
    QPushButton *Command1;

    // The board: its picture, the 24 pieces and the last move (BoardPicture).
    BoardPicture *imgBackGround;
    std::array<QLabel *, 32> Label11;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label6;
    QLabel *Label9;
    // Moving pieces with the keyboard; the last stop of the tab order, and Ctrl+B.
    BoardCursor *boardCursor;

    ChatControl *ChatControl1;

    // "New game" (Ctrl+N) on the board's context menu: asks, then calls NewGame.
    QAction *mnuNewGame;
    // "Game record" (Ctrl+G) on the board's context menu: shows the record window.
    QAction *mnuGameRecord;

    const Table &table() const { return *m_table; }
    Table &table() { return *m_table; }
    TurnAlert &turnAlert() const { return *m_turnAlert; }
    // The board as shown: turned or not, crowns, the last move.
    BoardView &boardView() const { return *m_boardView; }
    // The sound when another member's move arrives, and its board menu item.
    MoveSound &moveSound() const { return *m_moveSound; }
    // "Ask to take back" on the board menu, and the question when the other player asks.
    TakebackPrompt &takeback() const { return *m_takeback; }
    // What the user chose before and chooses now: the alias and rooms, the window's place, the
    // board's sound and side (Preferences documents the keys).
    Preferences &preferences() const { return *m_preferences; }
    // Any piece stands elsewhere than in the starting layout: closing the window asks first.
    bool gameUnderWay() const;
    const GameRecorder &recorder() const { return *m_recorder; }
    // The game record window, created on first use.
    GameRecordWindow *gameRecordWindow();

signals:
    // Exit was pressed (and, during a game, the user agreed): the program ends at once.
    void exitRequested();
    // OK in the join dialog: the room is about to be entered.
    void entryChosen(const QString &alias, const QString &roomPath);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void createTopBar();
    void createBoard();
    void createBoardActions();
    void describeControls();
    void setTabOrder();
    void connectHandlers();
    void connectTable();

    void imgBackGround_DragDrop(Pieces::Piece piece, float X, float Y);
    void showTurn(Turn turn);

    void cmdEnterRoom_Click();
    void Command1_Click();
    void mnuNewGame_Click();
    // During a game, asks whether to close the program; `leave` runs on Yes. Esc keeps it.
    void askBeforeLeaving(std::function<void()> leave);
    void mnuGameRecord_Click();

    std::unique_ptr<ChatControlRoom> m_room;
    Table *m_table = nullptr;
    TurnAlert *m_turnAlert = nullptr;
    MoveSound *m_moveSound = nullptr;
    TakebackPrompt *m_takeback = nullptr;
    GameRecorder *m_recorder = nullptr;
    QPointer<GameRecordWindow> m_recordWindow;
    // An entry, ours or another member's, is painted once it is through (see connectHandlers).
    RepaintHold *m_entryPaint = nullptr;
    QPointer<EnterOptions> m_enterOptions;
    QPointer<Form1> m_helpWindow;
    BoardView *m_boardView = nullptr;
    std::unique_ptr<Preferences> m_preferences;
    QPointer<QWidget> m_leaveQuestion;
    bool m_leaveAgreed = false;
};
