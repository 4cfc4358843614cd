#pragma once

#include "board/positions.h"
#include "help/form1.h"
#include "shell/boardkeeper.h"
#include "room/widgets/enteroptions.h"
#include "sync/catchup.h"
#include "toolkit/form.h"

#include <QPointer>
#include <array>

class AutoDragImage;
class BoardCursor;
class BoardPicture;
class ChatControl;
class DataValue;

class DesktopNotifier;
class TurnAlert;
class RepaintHold;

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The main window: top bar, board, chat pane and the room tools of the side panel, which lies
// beyond the right edge of the fixed client area and is reached with the Tab key only.
//
// The chat control is handed in, so that tests can give the window a scripted one.
class Main : public Form
{
    Q_OBJECT
public:
    explicit Main(ChatControl *chatControl);
    ~Main() override;

    // Public procedures of the window.
    void BroadcastMove(qint16 Tag, qint16 Index, qint16 Left, qint16 Top);
    void InitializeChkPositions();
    void SendPositions(qint32 ParticipantID);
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

    BoardPicture *imgBackGround;
    std::array<AutoDragImage *, 12> imgBlack;
    std::array<AutoDragImage *, 12> imgWhite;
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

    QGroupBox *Frame1;
    QGroupBox *Frame2;
    QRadioButton *optSelection;
    QRadioButton *optAlias;
    QLineEdit *txtAlias;
    QPushButton *cmdGetRealName;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *lblAsyncAlias;
    QLabel *lblAsyncRealName;
    QGroupBox *Frame4;
    QLabel *Label5;
    QPushButton *cmdIgnore;
    QPushButton *cmdDoNotIgnore;
    QPushButton *cmdWhisperNoWhisper;
    QPushButton *cmdClearHistory;
    QPushButton *cmdExit;
    QLabel *Label13;
    QLineEdit *txtTopic;
    QPushButton *cmdSetTopic;
    QLabel *Label7;
    QLabel *lblAlias;
    QLabel *Label18;
    QLabel *lblState;
    QLabel *Label10;
    QLabel *lblUserName;
    QLabel *Label8;
    QLabel *lblRoomPath;

    const CatchUp &catchUp() const { return m_catchUp; }
    const BoardKeeper &boardKeeper() const { return *m_keeper; }
    TurnAlert &turnAlert() const { return *m_turnAlert; }

signals:
    // Exit was pressed: the program ends at once.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void createTopBar();
    void createBoard();
    void createBoardActions();
    void describeControls();
    void createSidePanel();
    void setTabOrder();
    void connectHandlers();
    void Form_Load();

    void imgBackGround_DragDrop(QWidget *source, float X, float Y);
    void ChatControl1_DataReceived(qint32 sender, const DataValue &data, const QVariant &scope);
    void ChatControl1_RoomEntered();
    void ChatControl1_TopicChanged(const QString &topic);
    void ChatControl1_RealNameReceived(const QString &alias, const QString &realName);

    // Where the pieces stand now, as they travel.
    Positions board() const;
    void placePiece(const GameMessages::Move &move);
    // Sends one of our moves; false when it did not leave (then the turn indicator is unchanged).
    bool sendMove(qint16 Tag, qint16 Index, qint16 Left, qint16 Top);
    void ChatControl1_DataRefused(qint32 recipient, const DataValue &data, const QString &reason);

    void cmdEnterRoom_Click();
    void cmdGetRealName_Click();
    void cmdWhisperNoWhisper_Click();
    void Command1_Click();
    void mnuNewGame_Click();

    // The whisper button's two captions; the one shown names the action of the next click.
    static QString denyWhispers() { return tr("Deny Whispers"); }
    static QString acceptWhispers() { return tr("Accept Whispers"); }

    CatchUp m_catchUp;
    BoardKeeper *m_keeper = nullptr;
    TurnAlert *m_turnAlert = nullptr;
    // Our latest dropped moves, until the server could have refused them: where each piece stood
    // and what the turn indicator said before, to undo a move that never arrived.
    struct SentMove
    {
        GameMessages::Move move;
        PiecePlace from;
        QString turnCaption;
        quint32 turnColour = 0;
    };
    static constexpr int kMaxSentMoves = 32;
    QList<SentMove> m_sentMoves;
    // An entry, ours or another member's, is painted once it is through (see connectHandlers).
    RepaintHold *m_entryPaint = nullptr;
    QPointer<EnterOptions> m_enterOptions;
    QPointer<Form1> m_helpWindow;
};
