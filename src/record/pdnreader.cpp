/*
 * Decodes the bytes of a PDN file and reads its first game in one pass over the text. The loop in
 * run looks at the next character and hands tags, variations and words to helpers, which start
 * just behind the opening character or get the finished word. The first error ends the reading
 * with its status, line and a piece of the text, and what was read before it stays in the result.
 * Text behind the first game is only reported through moreGames.
 */
#include "record/pdnreader.h"

#include "record/squarenumbers.h"

#include <QStringDecoder>

namespace PdnReader {

namespace {

constexpr int NearLength = 24;
const QString GameTypeTag = QStringLiteral("GameType");
constexpr int EnglishDraughts = 21;

QString decode(QByteArrayView bytes)
{
    // UTF-8 when it is; older programs write Windows-1252, read as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when its result becomes a QString, so hasError() has to be asked after
    // this line. Being stateless, the decoder also counts a sequence cut off at the end as an
    // error.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes.data(), bytes.size());
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

// Has to be asked before a word is read as a move: "1-0" would otherwise fail as a bad square and
// "1-1" as a step to the same square.
bool isResult(QStringView word)
{
    static const QStringList results = {QStringLiteral("1-0"),     QStringLiteral("0-1"),
                                        QStringLiteral("1/2-1/2"), QStringLiteral("2-0"),
                                        QStringLiteral("0-2"),     QStringLiteral("1-1"),
                                        QStringLiteral("0-0"),     QStringLiteral("*")};
    for (const QString &r : results)
        if (word == r)
            return true;
    return false;
}

// Characters that end a word of the move text.
bool endsWord(QChar c)
{
    // The dot is not among them, so "1.11-15" stays one word; a mark as in "11-15!" is left for
    // run to skip.
    return c.isSpace() || c == u'{' || c == u'}' || c == u'(' || c == u')' || c == u';'
        || c == u'[' || c == u']' || c == u'$' || c == u'!' || c == u'?' || c == u'"';
}

// Good for one run, since the position and the flags are not reset.
class Reader
{
public:
    explicit Reader(QString text) : m_text(std::move(text)) {}

    Result run();

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    // Must not be called at the end of the text. No other method moves m_pos, which keeps m_line
    // right.
    QChar take()
    {
        const QChar c = m_text[m_pos++];
        if (c == u'\n')
            ++m_line;
        return c;
    }
    bool atLineStart() const { return m_pos == 0 || m_text[m_pos - 1] == u'\n'; }
    void skipLine()
    {
        // The line break itself stays, so that take counts it later and the next line is seen as a
        // line start.
        while (!atEnd() && peek() != u'\n')
            take();
    }
    // An error in the text that begins at `at`, on line `line`.
    Result fail(Status status, qsizetype at, int line)
    {
        m_result.status = status;
        m_result.line = line;
        // Line breaks become single spaces here, so the excerpt fits on one line.
        m_result.near = m_text.mid(at, NearLength).simplified();
        return m_result;
    }
    void addComment(const QString &text);
    bool readTag();
    bool skipVariation();
    bool readWord(QStringView word, Status &status);

    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    Result m_result;
    bool m_inMoves = false; // the game's move text has begun
    bool m_ended = false;   // a result ended the game
};

void Reader::addComment(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QString &into = m_result.game.moves.isEmpty() ? m_result.game.openingComment
                                                  : m_result.game.moves.last().comment;
    // Needed for the sum below: with a full comment the added space would make the remaining
    // length -1, and left(-1) returns the whole string instead of nothing.
    if (into.size() >= MaxComment)
        return;
    if (!into.isEmpty())
        into += u' ';
    into += trimmed.left(MaxComment - into.size());
}

// After '[': Name "value" ].
bool Reader::readTag()
{
    // Stops at a line break, so a tag has to stand on one line.
    auto skipSpaces = [this] {
        while (!atEnd() && peek().isSpace() && peek() != u'\n')
            take();
    };
    skipSpaces();
    QString name;
    while (!atEnd() && (peek().isLetterOrNumber() || peek() == u'_'))
        name += take();
    skipSpaces();
    if (name.isEmpty() || name.size() > MaxTagValue || peek() != u'"')
        return false;
    take();
    QString value;
    for (;;) {
        if (atEnd() || peek() == u'\n')
            return false;
        QChar c = take();
        if (c == u'"')
            break;
        if (c == u'\\' && (peek() == u'"' || peek() == u'\\'))
            c = take();
        value += c;
        if (value.size() > MaxTagValue)
            return false;
    }
    skipSpaces();
    if (peek() != u']')
        return false;
    take();
    if (m_result.game.tags.size() >= MaxTags)
        return false;
    // Appended without looking for the same name, so a repeated tag is kept twice and tag()
    // returns the first.
    m_result.game.tags.append({name, value});
    return true;
}

// After '(': up to the matching ')', comments inside included.
bool Reader::skipVariation()
{
    // For "(11-15 (12-16))" the depth goes 1, 2, 1, 0. Comments are skipped whole, so a bracket
    // inside one does not count. Nesting that is too deep returns false just like a missing
    // bracket.
    int depth = 1;
    while (!atEnd()) {
        const QChar c = take();
        if (c == u'{') {
            while (!atEnd() && peek() != u'}')
                take();
            if (atEnd())
                return false;
            take();
        } else if (c == u';') {
            skipLine();
        } else if (c == u'(') {
            if (++depth > MaxVariationDepth)
                return false;
        } else if (c == u')') {
            if (--depth == 0)
                return true;
        }
    }
    return false;
}

// A word of the move text: a move number, a move, a result, or a number and a move run
// together ("1.11-15").
bool Reader::readWord(QStringView word, Status &status)
{
    if (isResult(word)) {
        m_result.game.result = word.toString();
        m_ended = true;
        return true;
    }
    // A move number, its dots ("12." or "12..." or "..." alone), and whatever follows them.
    qsizetype i = 0;
    // Digits count as a move number only when a dot follows: "1.11-15" leaves "11-15", while
    // "11-15" stays as it is. The number itself is not checked.
    while (i < word.size() && word[i].isDigit())
        ++i;
    if (i < word.size() && word[i] == u'.') {
        while (i < word.size() && word[i] == u'.')
            ++i;
        word = word.mid(i);
        if (word.isEmpty())
            return true;
        if (isResult(word)) { // "1.1-0"
            m_result.game.result = word.toString();
            m_ended = true;
            return true;
        }
    }

    PdnMove move;
    qsizetype start = 0;
    // Runs one step past the last character so that the end of the word closes the last number. In
    // "11x18x25" the squares 11, 18 and 25 are read at k = 2, 5 and 8, and the break comes before
    // word[8] would be touched.
    for (qsizetype k = 0; k <= word.size(); ++k) {
        if (k < word.size() && word[k].isDigit())
            continue;
        const QStringView digits = word.mid(start, k - start);
        bool ok = false;
        // Three or more digits leave ok false and end as a bad square; an empty number, as in
        // "11--15", is a bad token.
        const int square = digits.size() <= 2 ? digits.toInt(&ok) : 0;
        if (digits.isEmpty()) {
            status = Status::BadToken;
            return false;
        }
        if (!ok || !SquareNumbers::isSquare(square)) {
            status = Status::BadSquare;
            return false;
        }
        // Too many squares, or a step to where the piece stands ("1-1" is a result).
        if (move.squares.size() == MaxSquaresInMove
            || (!move.squares.isEmpty() && move.squares.last() == square)) {
            status = Status::BadToken;
            return false;
        }
        move.squares.append(square);
        if (k == word.size())
            break;
        const QChar separator = word[k].toLower();
        // One such separator makes the whole move a capture, even if the others are dashes.
        if (separator == u'x' || separator == u':')
            move.capture = true;
        else if (separator != u'-') {
            status = Status::BadToken;
            return false;
        }
        start = k + 1;
    }
    // A lone number without a dot, such as "12", ends here.
    if (move.squares.size() < 2) {
        status = Status::BadToken;
        return false;
    }
    if (m_result.game.moves.size() >= MaxMoves) {
        status = Status::TooManyMoves;
        return false;
    }
    m_result.game.moves.append(move);
    return true;
}

Result Reader::run()
{
    while (!atEnd()) {
        // Noted before anything is taken, so that an error points to the start of the tag, comment
        // or word and not to where reading stopped.
        const qsizetype at = m_pos;
        const int line = m_line;
        // Tested before the end of the game is, so such a line after a result does not count as
        // another game.
        if (atLineStart() && peek() == u'%') {
            skipLine();
            continue;
        }
        const QChar c = peek();
        if (c.isSpace()) {
            take();
            continue;
        }
        // After a result only comments belong to the game; a tag after moves begins the next.
        if ((m_ended && c != u'{' && c != u';') || (c == u'[' && m_inMoves)) {
            m_result.moreGames = true;
            break;
        }
        take();
        if (c == u'[') {
            if (!readTag())
                return fail(Status::BadTag, at, line);
            continue;
        }
        if (c == u'{') {
            QString comment;
            while (!atEnd() && peek() != u'}')
                comment += take();
            if (atEnd())
                return fail(Status::UnclosedComment, at, line);
            take();
            addComment(comment);
            continue;
        }
        if (c == u';') {
            const qsizetype from = m_pos;
            skipLine();
            addComment(m_text.mid(from, m_pos - from));
            continue;
        }
        // Set before the item is read: a variation or a mark is enough to make the next '[' begin
        // another game.
        m_inMoves = true;
        if (c == u'(') {
            if (!skipVariation())
                return fail(Status::UnclosedVariation, at, line);
            continue;
        }
        if (c == u'$') {
            while (!atEnd() && peek().isDigit())
                take();
            continue;
        }
        if (c == u'!' || c == u'?')
            continue;
        // Taken as a single character; a '*' run together with a move number, as in "1.*", reaches
        // readWord instead.
        if (c == u'*') {
            m_result.game.result = QStringLiteral("*");
            m_ended = true;
            continue;
        }
        if (!c.isDigit() && c != u'.')
            return fail(Status::BadToken, at, line);
        while (!atEnd() && !endsWord(peek()))
            take();
        Status status = Status::Ok;
        const QStringView word = QStringView(m_text).mid(at, m_pos - at);
        if (!readWord(word, status))
            return fail(status, at, line);
    }

    // A text with nothing but a result also counts as empty.
    if (m_result.game.tags.isEmpty() && m_result.game.moves.isEmpty()
        && m_result.game.openingComment.isEmpty())
        return fail(Status::Empty, 0, 1);
    const QString gameType = m_result.game.tag(GameTypeTag).trimmed();
    if (!gameType.isEmpty()) {
        qsizetype digits = 0;
        while (digits < gameType.size() && gameType[digits].isDigit())
            ++digits;
        // Only the leading digits count, so whatever follows the 21 is ignored. A tag without
        // leading digits gives 0 and is refused, while a game without the tag is accepted. Errors
        // in the text have been reported before this.
        if (gameType.left(digits).toInt() != EnglishDraughts) {
            m_result.status = Status::OtherGameType;
            m_result.near = gameType.left(NearLength);
            return m_result;
        }
    }
    return m_result;
}

} // namespace

Result read(QByteArrayView bytes)
{
    // Checked before decoding, so that no text is built from an oversized file.
    if (bytes.size() > MaxBytes) {
        Result result;
        result.status = Status::TooLarge;
        return result;
    }
    return Reader(decode(bytes)).run();
}

} // namespace PdnReader
