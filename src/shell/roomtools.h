#pragma once

#include <QObject>

class ChatControl;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls of the side panel, by the names everyone uses. The panel lies beyond the right
// edge of the main window's fixed client area and is reached with the Tab key only; the main
// window inherits these names, the way a form inherits its designed controls.
struct SidePanel
{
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

    // Makes the controls on the window, with their texts for screen readers.
    void createSidePanel(QWidget *window);
};

// What the side panel's tools do: the topic, real names, ignoring, whispers, the history, and
// what the panel shows of the room once it is entered. Exit is the main window's.
class RoomTools : public QObject
{
    Q_OBJECT
public:
    RoomTools(SidePanel &panel, ChatControl *chat, QObject *parent = nullptr);

    // The whisper button's two captions; the one shown names the action of the next click.
    static QString denyWhispersCaption();
    static QString acceptWhispersCaption();

private:
    void roomEntered();
    void getRealName();
    void toggleWhispers();

    SidePanel &m_panel;
    ChatControl *m_chat;
};
