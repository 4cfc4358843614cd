// The words the conversation pane shows for each kind of line, as plain runs or as HTML: no
// window, no session.

#include "room/irc/ircpanetext.h"

#include <QtTest>

// Makes the enum usable as a column type in addColumn and QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(IrcPaneLine::Kind)

class TestIrcPaneText : public QObject
{
    Q_OBJECT

private slots:
    void plainRuns_data();
    void plainRuns();
    void html_data();
    void html();
};

namespace {

// Sets just the fields the tables vary; whatever else a line holds keeps its default.
IrcPaneLine paneLine(IrcPaneLine::Kind kind, const QString &nick, const QString &other, const QString &text, bool own)
{
    IrcPaneLine line;
    line.kind = kind;
    line.nick = nick;
    line.other = other;
    line.text = text;
    line.own = own;
    return line;
}

// "text" for a plain run, "*text*" for bold, "/text/" for italics.
QStringList describe(const IrcPaneText &shown)
{
    // One string per run lets a single comparison cover the words, the looks and where one run
    // ends and the next begins.
    QStringList runs;
    for (const IrcPaneText::Run &run : shown.runs) {
        // There is no default case: a run with a look not named here adds no string, and the
        // comparison then fails on the number of runs.
        switch (run.look) {
        case IrcPaneText::Look::Plain: runs << run.text; break;
        case IrcPaneText::Look::Bold: runs << '*' + run.text + '*'; break;
        case IrcPaneText::Look::Italic: runs << '/' + run.text + '/'; break;
        }
    }
    return runs;
}

} // namespace

// Lines without formatting codes: the stamp, a bold lead for one's own messages, then the words in
// one look. Markup from the network is text like any other.
void TestIrcPaneText::plainRuns_data()
{
    using K = IrcPaneLine::Kind;
    QTest::addColumn<IrcPaneLine::Kind>("kind");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QStringList>("runs");

    // The "9 " is the stamp that plainRuns() hands in, always a run of its own. Both spaces in "hi
    // there" must survive.
    QTest::newRow("message") << K::Message << "bob" << "" << "hi  there" << false << QStringList{"9 ", "<bob> hi  there"};
    // Only the name in its brackets is bold, so the line has three runs: stamp, lead and words.
    QTest::newRow("own message") << K::Message << "anna" << "" << "hi" << true << QStringList{"9 ", "*<anna>*", " hi"};
    QTest::newRow("markup stays text") << K::Message << "<b>" << "" << "<i>x</i> &amp;" << false
                                       << QStringList{"9 ", "<<b>> <i>x</i> &amp;"};
    QTest::newRow("action") << K::Action << "bob" << "" << "waves" << false << QStringList{"9 ", "* bob waves"};
    QTest::newRow("notice") << K::Notice << "bob" << "" << "psst" << false << QStringList{"9 ", "-bob- psst"};
    // The slashes are describe()'s mark for italics, while the stars around bob are part of the
    // text shown.
    QTest::newRow("whisper in") << K::WhisperIn << "bob" << "" << "psst" << false << QStringList{"9 ", "/*bob* psst/"};
    // For a whisper sent, other holds the receiver, and the line names that one instead of the
    // sender.
    QTest::newRow("whisper out") << K::WhisperOut << "anna" << "carl" << "psst" << true << QStringList{"9 ", "/-> *carl* psst/"};
    QTest::newRow("private action") << K::ActionIn << "bob" << "" << "waves" << false
                                    << QStringList{"9 ", "/* bob waves (private)/"};
    QTest::newRow("join") << K::Join << "bob" << "" << "" << false << QStringList{"9 ", "bob joined"};
    QTest::newRow("part without reason") << K::Part << "bob" << "" << "" << false << QStringList{"9 ", "bob left"};
    // The text of a part, quit or kick is its reason. The brackets appear only when there is one,
    // as the row above shows.
    QTest::newRow("part with reason") << K::Part << "bob" << "" << "bye" << false << QStringList{"9 ", "bob left (bye)"};
    QTest::newRow("quit") << K::Quit << "bob" << "" << "gone" << false << QStringList{"9 ", "bob quit (gone)"};
    // For a nick change, nick is the old name and other the new one; with own set the old name
    // gives way to "You are".
    QTest::newRow("nick change") << K::NickChange << "bob" << "rob" << "" << false << QStringList{"9 ", "bob is now known as rob"};
    QTest::newRow("own nick change") << K::NickChange << "anna" << "anne" << "" << true
                                     << QStringList{"9 ", "You are now known as anne"};
    // The empty fields choose the wording: no nick means the topic was merely reported, no nick
    // and no text that none is set, and a nick that somebody set it.
    QTest::newRow("topic on entry") << K::Topic << "" << "" << "play" << false << QStringList{"9 ", "Topic: play"};
    QTest::newRow("no topic") << K::Topic << "" << "" << "" << false << QStringList{"9 ", "No topic is set"};
    QTest::newRow("topic set") << K::Topic << "bob" << "" << "play" << false << QStringList{"9 ", "bob set the topic: play"};
    QTest::newRow("kick") << K::Kick << "bob" << "carl" << "rude" << false
                          << QStringList{"9 ", "bob removed carl from the room (rude)"};
    QTest::newRow("mode") << K::Mode << "bob" << "" << "+v carl" << false << QStringList{"9 ", "bob set mode +v carl"};
    QTest::newRow("info") << K::Info << "" << "" << "Connecting..." << false << QStringList{"9 ", "Connecting..."};
    QTest::newRow("error") << K::Error << "" << "" << "Refused." << false << QStringList{"9 ", "*Refused.*"};
    // The literal is split because \x takes every hex digit that follows, and the 'b' of bob is
    // one. The codes in the nick are dropped and the line stays plain, not HTML.
    QTest::newRow("codes in a nick are stripped") << K::Join << "\x02" "bob\x02" << "" << "" << false
                                                  << QStringList{"9 ", "bob joined"};
}

void TestIrcPaneText::plainRuns()
{
    QFETCH(IrcPaneLine::Kind, kind);
    QFETCH(QString, nick);
    QFETCH(QString, other);
    QFETCH(QString, text);
    QFETCH(bool, own);
    QFETCH(QStringList, runs);

    const IrcPaneText shown = IrcPaneText::of(paneLine(kind, nick, other, text, own), "9 ");
    // Exactly one form is filled in: without codes in the text, html stays empty and the runs
    // carry everything.
    QVERIFY(!shown.isHtml());
    QVERIFY(shown.html.isEmpty());
    QCOMPARE(describe(shown), runs);
}

// Text with formatting codes needs rich text: the codes become markup, and everything from the
// network, names included, is escaped.
void TestIrcPaneText::html_data()
{
    using K = IrcPaneLine::Kind;
    QTest::addColumn<IrcPaneLine::Kind>("kind");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("text");
    // Parts that must appear in the HTML, and in hasNot those that must not. Matching parts leaves
    // the exact markup for the codes open.
    QTest::addColumn<QStringList>("has");
    QTest::addColumn<QStringList>("hasNot");

    // The code characters must be gone from the result, and the sender's own <b> must arrive
    // escaped, so that only the code makes text bold.
    QTest::newRow("bold code") << K::Message << "bob" << false << "\x02real\x02 <b>fake</b>"
                               << QStringList{"9 &lt;bob&gt; ", "real", "&lt;b&gt;fake&lt;/b&gt;"}
                               << QStringList{"<b>fake", "\x02"};
    // The \x02 in the text is there to force HTML; the nick is what is tested. Its own brackets
    // and those of the lead are both escaped, hence the doubled &lt; and &gt;.
    QTest::newRow("escaped nick") << K::Message << "<img src=x>" << false << "\x02x"
                                  << QStringList{"&lt;&lt;img src=x&gt;&gt;"} << QStringList{"<img"};
    QTest::newRow("own message: bold lead") << K::Message << "anna" << true << "\x1Dhi"
                                            << QStringList{"9 <b>&lt;anna&gt;</b> "} << QStringList{};
    // The italics begin before the lead, so they cover the name as well as the words.
    QTest::newRow("whisper in italics") << K::WhisperIn << "bob" << false << "\x02psst"
                                        << QStringList{"9 <i>*bob* "} << QStringList{};
    // The literal is split again, as '4' is a hex digit and would otherwise become part of \x03.
    QTest::newRow("error in bold") << K::Error << "" << false << "a\x03" "4red"
                                   << QStringList{"9 <b>a"} << QStringList{};
    QTest::newRow("a link stays text") << K::Message << "bob" << false << "\x02<a href=\"file:///x\">y</a>"
                                       << QStringList{"&lt;a href="} << QStringList{"<a "};
}

void TestIrcPaneText::html()
{
    QFETCH(IrcPaneLine::Kind, kind);
    QFETCH(QString, nick);
    QFETCH(bool, own);
    QFETCH(QString, text);
    QFETCH(QStringList, has);
    QFETCH(QStringList, hasNot);

    // No row here needs the second name, so it is left empty.
    const IrcPaneText shown = IrcPaneText::of(paneLine(kind, nick, {}, text, own), "9 ");
    QVERIFY(shown.isHtml());
    // The stamp comes first and outside any markup, so bold or italics never reach it.
    QVERIFY(shown.html.startsWith("9 "));
    // On failure the whole HTML is printed, since the missing part alone would not show what was
    // produced instead.
    for (const QString &part : has)
        QVERIFY2(shown.html.contains(part), qPrintable(shown.html));
    for (const QString &part : hasNot)
        QVERIFY2(!shown.html.contains(part), qPrintable(shown.html));
}

// Runs without an application object, which is enough because the tests only build and compare
// values.
QTEST_APPLESS_MAIN(TestIrcPaneText)
#include "tst_ircpanetext.moc"
