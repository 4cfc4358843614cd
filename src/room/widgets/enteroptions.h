#pragma once

#include "toolkit/form.h"

#include <QStringList>

#include <functional>

class ChatControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The join dialog "Join Game Options": the user picks or types an alias and a room path, and OK
// reports them with entryChosen and then enters that room through the chat control. Shown
// modeless; hidden, not destroyed, by OK and Cancel, so that it keeps its contents between shows.
//
// @code
//   auto *dialog = new EnterOptions(chat, [this] { return helpWindow(true); }, this);
//   connect(dialog, &EnterOptions::entryChosen, this,
//           [this](const QString &alias, const QString &roomPath) { ... });
// @endcode
class EnterOptions : public Form
{
    Q_OBJECT
public:
    // helpWindow gives the help window, creating it hidden if need be, whose top edge the dialog
    // sets when it loads.
    EnterOptions(ChatControl *chatControl, std::function<QWidget *()> helpWindow, QWidget *parent);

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
    // Under the room box, only when an account is given: which one the entry logs in to, where.
    QLabel *lblLogin;

    // What the user chose before (Preferences): the alias, first in its box and chosen, and the
    // rooms last entered, most recent first and the first chosen, before the presets.
    void offerRemembered(const QString &alias, const QStringList &recentRooms);

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // OK was pressed: raised after the topic is set (when the topic box holds one) and before the
    // room is entered.
    void entryChosen(const QString &alias, const QString &roomPath);

private:
    // Shows the chat control's LoginNote for the room in the box, the dialog growing to hold it.
    void showLoginNote();

    ChatControl *m_chatControl;
};
