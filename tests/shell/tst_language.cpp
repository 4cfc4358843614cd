/*
 * Installs translations into the running application and checks the resulting texts, then reads
 * the German .ts source as XML without loading it. The tests share the application's list of
 * installed translators, so cleanup() empties it after each test and each data row; a row that
 * expects English would otherwise still see German. Only the catalogue check is independent of
 * that state.
 */
#include "fakechatcontrol.h"
#include "room/data/chatcodes.h"
#include "shell/language.h"
#include "shell/mainwindow.h"
#include "toolkit/toolkit.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// The program in the user's language: the catalogue chosen from the desktop's languages, the main
// window's captions and Qt's own buttons in German, and a German catalogue with every text
// translated.
class tst_Language : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void chosenFromTheDesktopsLanguages_data();
    void chosenFromTheDesktopsLanguages();
    void mainWindowInGerman();
    void catalogueIsComplete();
};

void tst_Language::initTestCase()
{
    Toolkit::initialise(*qApp);
}

void tst_Language::cleanup()
{
    // The search finds translators whose parent is the application. findChildren() returns a
    // separate list, so deleting them inside the loop is fine.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void tst_Language::chosenFromTheDesktopsLanguages_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("loaded");

    QTest::newRow("German") << QStringList{"de"} << "de";
    QTest::newRow("German of Austria") << QStringList{"de-AT", "de"} << "de";
    QTest::newRow("French, then German") << QStringList{"fr-FR", "fr", "de"} << "de";
    // English is the language of the source texts, so its place before German ends the choice with
    // no catalogue: the result is empty although "de" follows. In the row above, French is passed
    // over instead.
    QTest::newRow("English, then German") << QStringList{"en-US", "de"} << "";
    QTest::newRow("C") << QStringList{"C"} << "";
    QTest::newRow("French only") << QStringList{"fr"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void tst_Language::chosenFromTheDesktopsLanguages()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, loaded);
    QCOMPARE(Language::install(*qApp, languages), loaded);
    // The returned name alone would not show that the translator is in effect, so a known text is
    // looked up too.
    QCOMPARE(QCoreApplication::translate("Main", "Enter Room"),
             loaded.isEmpty() ? QStringLiteral("Enter Room") : QStringLiteral("Raum betreten"));
}

void tst_Language::mainWindowInGerman()
{
    // The list has no plain "de", so the region must be dropped to find the catalogue.
    QCOMPARE(Language::install(*qApp, {"de-DE"}), QStringLiteral("de"));
    auto *chat = new FakeChatControl;
    chat->state = ChatState::Connected;
    Main main(chat);
    QCOMPARE(main.cmdEnterRoom->text(), QStringLiteral("Raum betreten"));
    QCOMPARE(main.lblYourTurn->text(), QStringLiteral("Offen"));
    QCOMPARE(main.Label3->text(), QStringLiteral("Geschlagen: Schwarz"));
    QCOMPARE(main.mnuNewGame->text(), QStringLiteral("Neues Spiel"));

    // The program's own captions are already checked by now; only the check of Qt's button depends
    // on this file.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        QSKIP("Qt's own German texts are not installed (qt6-translations-l10n)");
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
}

// Every text of the German catalogue is translated, with the same placeholders as its source.
void tst_Language::catalogueIsComplete()
{
    QFile file(QStringLiteral(TESSARIN_TRANSLATIONS_DIR "/tessarin_de.ts"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    auto placeholders = [](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        // Sorted and without repeats, the lists compare as sets: "%2 of %1, %1" and "%1: %2" both
        // give %1, %2.
        found.sort();
        found.removeDuplicates();
        return found;
    };
    // source and numerus carry over from one element to the next, since a message's source comes
    // before its translation.
    QString source;
    bool numerus = false;
    int messages = 0;
    QStringList problems;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"message") {
            numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            ++messages;
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            if (!type.isEmpty())
                problems.append(type + QStringLiteral(": ") + source);
            // readElementText() raises an error on child elements, so a plural translation is left
            // unread and its numerusform children arrive in later rounds.
            if (numerus)
                continue; // the forms follow
            const QString text = xml.readElementText();
            if (text.isEmpty() || placeholders(text) != placeholders(source))
                problems.append(QStringLiteral("translation: ") + source);
        } else if (xml.name() == u"numerusform") {
            // A form may leave out %n ("the last attempt"), but brings no placeholder of its own.
            const QString text = xml.readElementText();
            const QStringList expected = placeholders(source);
            for (const QString &p : placeholders(text))
                if (!expected.contains(p))
                    problems.append(QStringLiteral("plural form: ") + source);
            // An empty form has no placeholders and passes the loop above, so it needs its own
            // test.
            if (text.isEmpty())
                problems.append(QStringLiteral("plural form: ") + source);
        }
    }
    // A parse error also ends the loop, which would leave the rest of the catalogue unchecked.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Without a minimum, a catalogue with no messages would pass, having no problems to report.
    QVERIFY(messages > 300);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
