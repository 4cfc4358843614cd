#pragma once

#include "room/irc/irclogin.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for an account name and its password, for logging in while entering a room. It only
// reports what was typed: whoever opened it decides what to do with it. The password field
// shows dots and is emptied as soon as the dialog closes; nothing is stored.
//
// @code
//   auto *dialog = new LoginDialog(host, why, this);
//   connect(dialog, &LoginDialog::loginChosen, this, [this](const IrcLogin &login) { ... });
//   dialog->open();
// @endcode
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    // why: one sentence on why a login is asked for; empty when the user asked.
    LoginDialog(const QString &host, const QString &why, QWidget *parent = nullptr);

    QLineEdit *txtAccount;
    QLineEdit *txtPassword;
    QPushButton *cmdLogIn;
    QPushButton *cmdCancel;

signals:
    void loginChosen(const IrcLogin &login);

protected:
    void done(int result) override;
};
