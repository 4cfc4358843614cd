// The built program started in German, as a German desktop starts it (LANGUAGE and LANG): the
// windows it opens carry German captions, read from the X display.

#include "x11session.h"

#include <QProcess>
#include <QtTest>

class TestE2eLanguage : public QObject
{
    Q_OBJECT

private slots:
    void startsInTheDesktopsLanguage();
};

void TestE2eLanguage::startsInTheDesktopsLanguage()
{
    X11Session x;
    QVERIFY2(x.start(), qPrintable(x.errorString()));
    QProcessEnvironment german;
    german.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    QProcess *program = x.launch(QStringLiteral(TESSARIN_EXECUTABLE), {}, german);
    QVERIFY2(program, qPrintable(x.errorString()));
    const X11Session::Window main = x.windowOf(program->processId(), QStringLiteral("Tessarin"));
    QVERIFY2(main, qPrintable(x.errorString()));

    // Enter Room ("Raum betreten") has the focus: Return opens the join dialog.
    QVERIFY2(x.key(main, QStringLiteral("Return")), qPrintable(x.errorString()));
    QVERIFY2(x.windowOf(program->processId(), QStringLiteral("Spiel beitreten")),
             qPrintable(x.errorString()));
    QVERIFY2(x.key(main, QStringLiteral("ctrl+g")), qPrintable(x.errorString()));
    QVERIFY2(x.windowOf(program->processId(), QStringLiteral("Spielprotokoll")),
             qPrintable(x.errorString()));
    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestE2eLanguage)
#include "tst_e2e_language.moc"
