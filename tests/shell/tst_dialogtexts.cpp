// Every dialog of the program shows its whole text: each label, button and check box is at least
// as large as its text needs, and lies inside the dialog, as the dialog first opens and made as
// small as it lets itself be, in English and in German. The test runs once for each scale (-scale 1, -scale 2: QT_SCALE_FACTOR).

#include "fakechatcontrol.h"
#include "room/accounts/accountkeyring.h"
#include "room/data/chatcodes.h"
#include "room/widgets/enteroptions.h"
#include "room/widgets/logindialog.h"
#include "shell/language.h"
#include "board/boardgeometry.h"
#include "shell/lastinggame.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class tst_DialogTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void wholeTextShown_data();
    void wholeTextShown();

private:
    // The dialog named, open on a window of the program.
    QWidget *open(const QString &dialog);
    // What of the dialog's text does not fit, one line for each widget.
    static QStringList clipped(const QWidget *dialog);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Main> m_main;
    std::unique_ptr<QWidget> m_dialog;
    std::unique_ptr<AccountKeyring> m_keyring;
    bool m_keyringAnswered = false;
};

void tst_DialogTexts::initTestCase()
{
    Toolkit::initialise(*qApp);
    qInfo("QT_SCALE_FACTOR=%s, device pixel ratio %g", qgetenv("QT_SCALE_FACTOR").constData(),
          qApp->devicePixelRatio());
}

void tst_DialogTexts::cleanup()
{
    m_dialog.reset();
    m_main.reset();
    m_keyring.reset();
    m_dir.reset();
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void tst_DialogTexts::wholeTextShown_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dialog");
    for (const char *language : {"en", "de"})
        for (const char *dialog : {"login", "login for a room", "login, the keyring's answer", "join", "new game", "close", "saved game"})
            QTest::addRow("%s, %s", language, dialog) << QString::fromLatin1(language) << QString::fromLatin1(dialog);
}

QWidget *tst_DialogTexts::open(const QString &dialog)
{
    auto *chat = new FakeChatControl;
    chat->state = ChatState::Connected;
    m_main = std::make_unique<Main>(chat);
    m_main->show();
    const QString host = QStringLiteral("irc.example.net");
    if (dialog.startsWith(u"login")) {
        const QString why = dialog != u"login for a room" ? QString()
                                               : QCoreApplication::translate("IrcChatControl", "%1 lets in only people logged in to an account.")
                                                     .arg(QStringLiteral("#Checkers"));
        auto *login = new LoginDialog(host, why, m_main.get());
        m_keyring = std::make_unique<AccountKeyring>();
        m_keyringAnswered = false;
        connect(login, &LoginDialog::keyringAnswered, this, [this] { m_keyringAnswered = true; });
        login->setAttribute(Qt::WA_DeleteOnClose, false);
        m_dialog.reset(login);
        login->open();
        if (dialog == u"login, the keyring's answer") {
            // Its line comes once the dialog is open (here: no keyring answers, or it holds
            // no account), and may be longer than the one it replaces.
            login->setKeyring(m_keyring.get());
            if (!QTest::qWaitFor([this] { return m_keyringAnswered; }, 10000))
                return nullptr;
        }
        return login;
    }
    if (dialog == u"join") {
        m_main->cmdEnterRoom->click();
        return m_main->enterOptions();
    }
    if (dialog == u"new game") {
        m_main->mnuNewGame->trigger();
        return m_main->findChild<QMessageBox *>(QStringLiteral("newGameQuestion"));
    }
    if (dialog == u"close") {
        m_main->table().drop({Pieces::Black, 9}, {1755, 2175}); // a game under way
        m_main->close();
        return m_main->findChild<QMessageBox *>(QStringLiteral("closeQuestion"));
    }
    // The saved game, offered where nobody sent a board.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString room = QStringLiteral("//%1/#Checkers").arg(host);
    SavedGames store(m_dir->path());
    SavedGame game;
    game.room = LastingGame::roomKey(room);
    game.places = BoardGeometry::startingLayout();
    game.places.at(Pieces::Black, 9) = {1755, 2175};
    game.saved = QDateTime::currentDateTimeUtc().addDays(-1);
    if (!store.save(game))
        return nullptr;
    new LastingGame(*m_main, store, m_main.get());
    emit m_main->entryChosen(QStringLiteral("alice"), room);
    emit m_main->ChatControl1->EntryReset();
    emit m_main->table().nobodySentBoard();
    return m_main->findChild<QMessageBox *>(QStringLiteral("continueGameQuestion"));
}

QStringList tst_DialogTexts::clipped(const QWidget *dialog)
{
    QStringList problems;
    const QRect inside = dialog->rect();
    for (const QWidget *widget : dialog->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(dialog))
            continue;
        QString text;
        QSize needed;
        QSize room = widget->contentsRect().size();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
            if (label->wordWrap()) {
                needed = {0, label->heightForWidth(label->width())};
                room = label->size(); // heightForWidth counts the margins
            } else {
                needed = label->sizeHint();
                room = label->size();
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            text = button->text();
            needed = button->fontMetrics().size(Qt::TextShowMnemonic, text);
        }
        if (text.isEmpty())
            continue;
        const QRect at(widget->mapTo(dialog, QPoint()), widget->size());
        if (!at.intersects(inside))
            continue; // out of sight on purpose (the join dialog's topic row)
        if (!inside.contains(at) || room.width() < needed.width() || room.height() < needed.height())
            problems.append(QStringLiteral("%1 \"%2\": %3x%4 at %5,%6 in %7x%8, needs %9x%10")
                                .arg(QString::fromLatin1(widget->metaObject()->className()), text)
                                .arg(room.width()).arg(room.height()).arg(at.x()).arg(at.y())
                                .arg(inside.width()).arg(inside.height())
                                .arg(needed.width()).arg(needed.height()));
    }
    return problems;
}

void tst_DialogTexts::wholeTextShown()
{
    QFETCH(QString, language);
    QFETCH(QString, dialog);
    if (language != u"en")
        QCOMPARE(Language::install(*qApp, {language}), language);
    QWidget *shown = open(dialog);
    QVERIFY(shown);
    QTRY_VERIFY(shown->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTest::qWait(20); // the layouts of late texts
    QStringList problems = clipped(shown);
    // Made as small as the window lets it be, it still shows every text.
    shown->resize(shown->minimumSize());
    QTest::qWait(20);
    for (const QString &problem : clipped(shown))
        problems.append(QStringLiteral("at its smallest: ") + problem);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// -scale N sets QT_SCALE_FACTOR for the run, before the application reads it.
int main(int argc, char **argv)
{
    std::vector<char *> args;
    QByteArray scale = "1";
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "-scale") == 0 && i + 1 < argc)
            scale = argv[++i];
        else
            args.push_back(argv[i]);
    }
    qputenv("QT_SCALE_FACTOR", scale);
    int count = int(args.size());
    QApplication app(count, args.data());
    tst_DialogTexts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, count, args.data());
}

#include "tst_dialogtexts.moc"
