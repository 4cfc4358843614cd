#pragma once

#include "toolkit/form.h"

#include <functional>

class ChatControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The join dialog "Join Game Options": the user picks or types an alias and a room path, and OK
// enters that room through the chat control. Shown modeless; hidden, not destroyed, by OK and
// Cancel, so that it keeps its contents between shows.
class EnterOptions : public Form
{
    Q_OBJECT
public:
    // mainAlias and mainRoomPath are the main window's labels that OK fills; helpWindow gives the
    // help window, creating it hidden if need be, whose top edge the dialog sets when it loads.
    EnterOptions(ChatControl *chatControl, QLabel *mainAlias, QLabel *mainRoomPath,
                 std::function<QWidget *()> helpWindow, QWidget *parent);

    QLabel *Label7;
    QComboBox *ComboAlias;
    QLabel *Label8;
    QComboBox *ComboRoomPath;
    QLabel *Label13;
    QPushButton *cmdGetTopic;
    QPushButton *cmdSetTopic;
    QLineEdit *txtTopic;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
