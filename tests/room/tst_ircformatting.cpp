/*
 * Checks IrcFormatting against tables of input and expected output: strip() drops the formatting
 * codes, toHtml() turns them into styled spans around escaped text, and split() cuts text into
 * pieces of limited size. Each _data slot fills the rows that its test fetches by column name, and
 * nothing is carried from one row to the next. Beyond its table, split() must lose nothing when
 * the pieces are joined, and no piece may exceed the limit.
 */
#include "room/irc/ircformatting.h"

#include <QtTest>

class TestIrcFormatting : public QObject
{
    Q_OBJECT
private slots:
    void strip_data();
    void strip();
    void toHtml_data();
    void toHtml();
    void split_data();
    void split();
};

void TestIrcFormatting::strip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");

    QTest::newRow("plain") << "hello" << "hello";
    // The literals are broken up because \x takes every hex digit that follows: "\x02b" would be
    // the single character 0x2B.
    QTest::newRow("bold italic underline") << "\x02" "b\x02 \x1Di\x1D \x1Fu" << "b i u";
    QTest::newRow("colour fg") << "\x03" "4red" << "red";
    QTest::newRow("colour fg,bg") << "\x03" "04,12x" << "x";
    // A colour number has at most two digits: 04 is the colour, 12 is text.
    QTest::newRow("colour then digits") << "\x03" "0412" << "12";
    // The comma belongs to the code only when a digit follows it.
    QTest::newRow("colour comma without bg") << "\x03" "4,x" << ",x";
    QTest::newRow("bare colour") << "\x03" "x" << "x";
    QTest::newRow("hex colour") << "\x04" "FF0000,00ff00x" << "x";
    // A hex colour needs six digits. Here only four precede the x, so just the control character
    // goes.
    QTest::newRow("short hex colour") << "\x04" "FF00x" << "FF00x";
    QTest::newRow("reset reverse strike mono") << "\x0F" "a\x16" "b\x1E" "c\x11" "d" << "abcd";
    // Only the escape character itself is dropped; the rest of a terminal sequence stays as text.
    QTest::newRow("other controls dropped") << "a\x07" "b\x1B[31mc\x7F" << "ab[31mc";
}

void TestIrcFormatting::strip()
{
    QFETCH(QString, text);
    QTEST(IrcFormatting::strip(text), "plain");
}

void TestIrcFormatting::toHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QTest::newRow("escaped") << "<b>&\"x\"</b>" << "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;";
    QTest::newRow("script stays text") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
    QTest::newRow("link stays text") << "<a href=\"file:///etc/passwd\">x</a>"
                                     << "&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt;";
    QTest::newRow("bold") << "a\x02" "b\x02" "c" << "a<span style=\"font-weight:bold;\">b</span>c";
    QTest::newRow("bold to the end") << "\x02" "b" << "<span style=\"font-weight:bold;\">b</span>";
    QTest::newRow("colour") << "\x03" "4,1x\x03y" << "<span style=\"color:#ff0000;background-color:#000000;\">x</span>y";
    // Both lines share one declaration, since a second text-decoration in the same style would
    // override the first.
    QTest::newRow("underline and strike") << "\x1F\x1Ex" << "<span style=\"text-decoration: underline line-through;\">x</span>";
    QTest::newRow("escaped inside a span") << "\x1D<i>" << "<span style=\"font-style:italic;\">&lt;i&gt;</span>";
    // The colour ends after six digits, so the semicolon lands in the text and not in the style
    // attribute.
    QTest::newRow("hex colour cannot inject css") << "\x04" "ff0000;x" << "<span style=\"color:#ff0000;\">;x</span>";
    QTest::newRow("controls dropped") << "a\x07" "b" << "ab";
    // HTML folds runs of spaces, so a space at the start or after another space becomes &nbsp;.
    // The run counts across the bold code too.
    QTest::newRow("runs of spaces kept") << " a  b \x02 c" << "&nbsp;a &nbsp;b <span style=\"font-weight:bold;\">&nbsp;c</span>";
}

void TestIrcFormatting::toHtml()
{
    QFETCH(QString, text);
    QTEST(IrcFormatting::toHtml(text), "html");
}

void TestIrcFormatting::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("fits") << "hello" << 10 << QStringList{"hello"};
    QTest::newRow("empty") << "" << 10 << QStringList();
    QTest::newRow("ascii cut") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
    // Eight bytes would end inside "bbbb", so the cut moves back behind the space, which stays
    // with the first piece.
    QTest::newRow("prefers a space") << "aaaa bbbb cc" << 8 << QStringList{"aaaa ", "bbbb cc"};
    // Each character takes two bytes: two make 4, and a third would make 6.
    QTest::newRow("two-byte characters") << QStringLiteral("\u00e9\u00e9\u00e9") << 5
                                         << QStringList{QStringLiteral("\u00e9\u00e9"), QStringLiteral("\u00e9")};
    QTest::newRow("surrogate pair kept whole") << QStringLiteral("ab\U0001F600") << 5
                                               << QStringList{"ab", QStringLiteral("\U0001F600")};
    // The letter alone would fit as the fourth byte, but its mark takes two more, 6 in all, so
    // both move on.
    QTest::newRow("combining mark kept with its letter") << QStringLiteral("abce\u0301") << 5
                                                         << QStringList{"abc", QStringLiteral("e\u0301")};
}

void TestIrcFormatting::split()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    const QStringList pieces = IrcFormatting::split(text, maxBytes);
    QTEST(pieces, "pieces");
    QCOMPARE(pieces.join(QString()), text);
    // The limit is in UTF-8 bytes, not in QString's UTF-16 units.
    for (const QString &p : pieces)
        QVERIFY(p.toUtf8().size() <= maxBytes);
}

QTEST_APPLESS_MAIN(TestIrcFormatting)
#include "tst_ircformatting.moc"
