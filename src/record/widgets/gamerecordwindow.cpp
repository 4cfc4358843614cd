/*
 * Shows the recorded game as a list of entries beside a board, and takes games to and from PDN
 * files. The list's current row is the state the rest hangs on: the step buttons only change it,
 * and its signal makes showEntry() draw the board after that entry. refill() brings the list up to
 * date whenever the recorder reports a change. Export writes the record up to the current row.
 * Import reads the file, replays it and asks the user; a yes is passed on as positionChosen(), and
 * this window sets no board but its own preview.
 */
#include "record/widgets/gamerecordwindow.h"

#include "board/boardgeometry.h"
#include "record/draughtsposition.h"
#include "record/gamerecorder.h"
#include "record/pdnexport.h"
#include "record/pdnwriter.h"
#include "record/squarenumbers.h"
#include "record/widgets/replayboard.h"
#include "toolkit/toolkit.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

QString pieceName(Pieces::Piece piece)
{
    return piece.colour == Pieces::Black ? GameRecordWindow::tr("black %1").arg(piece.index)
                                         : GameRecordWindow::tr("white %1").arg(piece.index);
}

// Gives a square its PDN number and other places a description. Off leaves the switch and takes
// the text at the end.
QString placeName(PiecePlace place)
{
    const SquareNumbers::Location at = SquareNumbers::locate(place);
    switch (at.kind) {
    case SquareNumbers::Location::Kind::Square:
        return QString::number(at.square);
    case SquareNumbers::Location::Kind::DeadArea:
        return GameRecordWindow::tr("dead-piece area");
    case SquareNumbers::Location::Kind::LightSquare:
        return GameRecordWindow::tr("light square");
    case SquareNumbers::Location::Kind::Off:
        break;
    }
    return GameRecordWindow::tr("off the board");
}

} // namespace

// The recorder is a QObject, which cannot be copied, so the window refers to the caller's one and
// must not outlive it.
GameRecordWindow::GameRecordWindow(const GameRecorder &recorder, QWidget *parent)
    : QDialog(parent), m_recorder(recorder)
{
    setObjectName(QStringLiteral("GameRecordWindow"));
    setWindowTitle(tr("Game record"));

    entries = new QListWidget(this);
    entries->setObjectName(QStringLiteral("recordEntries"));
    entries->setAccessibleName(tr("Moves seen"));
    entries->setMinimumWidth(280);
    board = new ReplayBoard(this);

    auto makeButton = [this](const QString &caption, const char *name) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the list would
        // then press one of them.
        button->setAutoDefault(false);
        return button;
    };
    cmdFirst = makeButton(tr("&First"), "cmdFirst");
    cmdBack = makeButton(tr("&Back"), "cmdBack");
    cmdForward = makeButton(tr("F&orward"), "cmdForward");
    cmdLast = makeButton(tr("&Last"), "cmdLast");
    cmdExport = makeButton(tr("&Export..."), "cmdExport");
    cmdImport = makeButton(tr("&Import..."), "cmdImport");
    auto *cmdClose = makeButton(tr("Close"), "cmdClose");

    auto *steps = new QHBoxLayout;
    for (QPushButton *b : {cmdFirst, cmdBack, cmdForward, cmdLast})
        steps->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addWidget(board);
    right->addLayout(steps);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(entries, 1);
    top->addLayout(right);
    auto *files = new QHBoxLayout;
    files->addWidget(cmdExport);
    files->addWidget(cmdImport);
    files->addStretch();
    files->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(files);

    // Selecting by mouse, by keyboard or by the buttons below all arrives here, so the board and
    // the buttons are updated in one place.
    connect(entries, &QListWidget::currentRowChanged, this, &GameRecordWindow::showEntry);
    connect(cmdFirst, &QPushButton::clicked, this, [this] { entries->setCurrentRow(0); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { step(-1); });
    connect(cmdForward, &QPushButton::clicked, this, [this] { step(1); });
    // For an empty list this would be row -1, which selects nothing; showEntry() keeps the button
    // disabled in that case.
    connect(cmdLast, &QPushButton::clicked, this,
            [this] { entries->setCurrentRow(entries->count() - 1); });
    connect(cmdExport, &QPushButton::clicked, this, &GameRecordWindow::chooseExport);
    connect(cmdImport, &QPushButton::clicked, this, &GameRecordWindow::chooseImport);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(&m_recorder, &GameRecorder::changed, this, &GameRecordWindow::refill);
    // The recorder may hold entries from before the window was made, and no signal will come for
    // those.
    refill();
}

// Builds the list text of an entry. An empty `who` picks the wording without a name; crown entries
// do not mention who did it.
QString GameRecordWindow::describe(const RecordEntry &entry)
{
    const bool named = !entry.who.isEmpty();
    switch (entry.kind) {
    case RecordEntry::Kind::NewGame:
        // Both cases are recorded as NewGame; only a board equal to the starting layout is called
        // a new game.
        if (entry.board == BoardGeometry::startingLayout())
            return named ? tr("New game by %1").arg(entry.who) : tr("New game");
        return named ? tr("Position set by %1").arg(entry.who) : tr("Position set");
    case RecordEntry::Kind::Board:
        return named ? tr("Board from %1").arg(entry.who) : tr("Board put back");
    case RecordEntry::Kind::Crown:
        return entry.crowned ? tr("%1 crowned").arg(pieceName(entry.piece))
                             : tr("%1 uncrowned").arg(pieceName(entry.piece));
    case RecordEntry::Kind::Move:
        break;
    }
    const QString from = placeName(entry.from), to = placeName(entry.to);
    // Passing all the texts in one arg() call fills the markers in a single pass, so a name
    // containing "%2" is shown as it stands.
    return named ? tr("%1: %2, %3 \u2192 %4").arg(entry.who, pieceName(entry.piece), from, to)
                 : tr("%1, %2 \u2192 %3").arg(pieceName(entry.piece), from, to);
}

void GameRecordWindow::refill()
{
    const GameRecord &record = m_recorder.record();
    const int row = entries->currentRow();
    // This must be worked out before the list changes. A user on the last entry, or with none
    // selected, is carried along to new entries; one looking at an earlier entry stays there.
    const bool following = row < 0 || row == entries->count() - 1;
    // Entries come at the end; only a full record loses older ones, and then the list starts
    // again.
    if (record.size() < entries->count())
        entries->clear();
    // Starting at the list's own count adds just the new entries, or all of them after a clear().
    for (int i = entries->count(); i < record.size(); ++i) {
        // Giving the list as parent appends the item and hands its ownership to the list.
        auto *item = new QListWidgetItem(describe(record.entries()[i]), entries);
        item->setToolTip(QLocale().toString(record.entries()[i].when, QLocale::ShortFormat));
    }
    // After a clear() the current row is -1, so the last entry is selected even if the user had
    // been on an earlier one.
    entries->setCurrentRow(following || entries->currentRow() < 0 ? entries->count() - 1
                                                                  : entries->currentRow());
    // setCurrentRow() sends no signal when the row stays the same. With an empty record it stays
    // -1, and without this call the step buttons would remain enabled.
    showEntry(entries->currentRow());
}

// Row -1 means no entry is selected: the board keeps its last picture and all four step buttons go
// off. On row 0 of three entries, First and Back are off, Forward and Last on.
void GameRecordWindow::showEntry(int row)
{
    if (row >= 0)
        board->setBoard(m_recorder.record().boardAfter(row));
    cmdFirst->setEnabled(row > 0);
    cmdBack->setEnabled(row > 0);
    cmdForward->setEnabled(row >= 0 && row + 1 < entries->count());
    cmdLast->setEnabled(row >= 0 && row + 1 < entries->count());
}

void GameRecordWindow::step(int by)
{
    // Clamping keeps the row inside the list at either end. The bounds need at least one entry, as
    // count() - 1 is -1 for an empty list.
    const int row = qBound(0, entries->currentRow() + by, entries->count() - 1);
    entries->setCurrentRow(row);
}

void GameRecordWindow::tell(const QString &title, const QString &text)
{
    // open() returns at once, so the box has to be on the heap; it deletes itself when closed.
    // Callers carry on without waiting for the user.
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("recordProblem"));
    Toolkit::showAsPlainText(box); // a file's name and words from it
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

// ---- Export ----

bool GameRecordWindow::exportTo(const QString &path)
{
    const GameRecord &record = m_recorder.record();
    // Without a selection the whole record is written. An empty record gives -1 here, which qMax()
    // below raises to 0.
    const int row = entries->currentRow() >= 0 ? entries->currentRow() : record.size() - 1;
    const QString text = PdnWriter::write(PdnExport::game(record, qMax(row, 0)));
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    // The conditions run in this order and stop at the first failure; commit() is part of the test
    // because errors may show up only when the data reaches the disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        tell(tr("Export the game"),
             tr("The game could not be written to %1: %2").arg(QDir::toNativeSeparators(path),
                                                                 file.errorString()));
        return false;
    }
    return true;
}

void GameRecordWindow::chooseExport()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = QStringLiteral("tessarin-%1.pdn").arg(QDate::currentDate().toString(Qt::ISODate));
    const QString path = QFileDialog::getSaveFileName(this, tr("Export the game"),
                                                      QDir(folder).filePath(name),
                                                      tr("PDN files (*.pdn);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        exportTo(path);
}

// ---- Import ----

QString GameRecordWindow::readError(const PdnReader::Result &read)
{
    using PdnReader::Status;
    switch (read.status) {
    case Status::Ok:
        return {};
    case Status::Empty:
        return tr("The file holds no game.");
    case Status::TooLarge:
        // MaxBytes is 1024 * 1024, so the message says 1024 KiB.
        return tr("The file is larger than %1 KiB: too large for a game.")
            .arg(PdnReader::MaxBytes / 1024);
    case Status::BadTag:
        // The text from the file goes in last, here and below, so a "%1" within it is not taken
        // for a marker and filled in.
        return tr("Line %1: a tag that is not of the form [Name \"value\"]: %2")
            .arg(read.line)
            .arg(read.near);
    case Status::BadSquare:
        return tr("Line %1: a move names a square outside 1-32: %2").arg(read.line).arg(read.near);
    case Status::BadToken:
        return tr("Line %1: this is no part of a game in PDN: %2").arg(read.line).arg(read.near);
    case Status::UnclosedComment:
        return tr("Line %1: a comment that begins with { never ends.").arg(read.line);
    case Status::UnclosedVariation:
        return tr("Line %1: a variation that begins with ( never ends.").arg(read.line);
    case Status::TooManyMoves:
        return tr("The game has more than %1 moves.").arg(PdnReader::MaxMoves);
    case Status::OtherGameType:
        // For this status `near` is shown as the GameType value.
        return tr("The file holds a game of another kind of draughts (GameType %1); Tessarin "
                  "plays English draughts, GameType 21.")
            .arg(read.near);
    }
    return {};
}

QString GameRecordWindow::replayError(const PdnGame &game, const PdnReplay::Result &replay)
{
    if (replay.status == PdnReplay::Status::Ok)
        return {};
    // With failedMove at -1 there is no move to quote, and the code below would index the list
    // with it.
    if (replay.failedMove < 0)
        return tr("The game's starting position (its FEN tag) cannot be read.");
    const std::optional<DraughtsPosition> start = PdnReplay::startOf(game);
    // Counts turns from black's first, so a game that white starts is shifted by one, in line with
    // the numbering of PdnWriter. failedMove 3 gives half 3 and "2..." when black starts, but half
    // 4 and "3." when white does.
    const int half = replay.failedMove + (start && start->sideToMove() == Pieces::White ? 1 : 0);
    const QString move = QStringLiteral("%1%2 %3")
                             .arg(half / 2 + 1)
                             .arg(half % 2 == 0 ? QStringLiteral(".") : QStringLiteral("..."))
                             .arg(game.moves[replay.failedMove].text());
    switch (replay.status) {
    case PdnReplay::Status::Ok:
        break;
    case PdnReplay::Status::BadFen:
        // A bad position in a comment after a move ends up here, since replay() sets failedMove
        // for it.
        return tr("The position in the comment after %1 cannot be read.").arg(move);
    case PdnReplay::Status::EmptySquare:
        // value(0) gives 0 for a move without squares, where first() would not be allowed.
        return tr("%1 cannot be played: no piece stands on %2.")
            .arg(move)
            .arg(game.moves[replay.failedMove].squares.value(0));
    case PdnReplay::Status::Occupied:
        return tr("%1 cannot be played: a square it goes to is taken.").arg(move);
    case PdnReplay::Status::NoCapture:
        return tr("%1 cannot be played: it captures no piece.").arg(move);
    }
    return {};
}

// Each stage returns after its own message, so the question is asked only about a game that was
// read and replayed to its end.
void GameRecordWindow::importFrom(const QString &path)
{
    const QString title = tr("Import a game");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(title, tr("%1 could not be read: %2").arg(QDir::toNativeSeparators(path),
                                                       file.errorString()));
        return;
    }
    // One byte more than a game may have tells a file that is too large.
    const PdnReader::Result read = PdnReader::read(file.read(PdnReader::MaxBytes + 1));
    if (read.status != PdnReader::Status::Ok) {
        tell(title, readError(read));
        return;
    }
    const PdnReplay::Result replay = PdnReplay::replay(read.game);
    if (replay.status != PdnReplay::Status::Ok) {
        tell(title, replayError(read.game, replay));
        return;
    }

    // Kept as a value of its own because the answer arrives after this function has returned, when
    // `replay` is gone.
    const RecordBoard last = replay.position.board();
    auto *ask = new QMessageBox(QMessageBox::Question, title, tr("Set this position on the board?"),
                                QMessageBox::Yes | QMessageBox::No, this);
    ask->setObjectName(QStringLiteral("importQuestion"));
    // The board to be set takes the place of the question icon, drawn for the screen's pixel
    // ratio.
    ask->setIconPixmap(ReplayBoard::picture(last, devicePixelRatioF()));
    // A missing or empty tag is shown as "?". The lambda refers to `read`, so it may only be used
    // within this function.
    auto tagOr = [&](const QString &name) {
        const QString value = read.game.tag(name);
        return value.isEmpty() ? QStringLiteral("?") : value;
    };
    // The names and the result go into one arg() call, so a percent sign in a tag stays plain
    // text.
    QStringList about{
        QFileInfo(path).fileName(),
        tr("Black: %1. White: %2. Result: %3.")
            .arg(tagOr(QStringLiteral("Black")), tagOr(QStringLiteral("White")), read.game.result),
        tr("The position after the last of its %1 moves. In a room, every board of the room "
           "shows it too.")
            .arg(read.game.moves.size())};
    if (read.moreGames)
        about.append(tr("The file holds more games; this is the first."));
    ask->setInformativeText(about.join(u'\n'));
    Toolkit::showAsPlainText(ask); // the file's name and the game's tags are the file's words
    ask->setDefaultButton(QMessageBox::Yes);
    // Escape or closing the box counts as No, so the position is passed on only after a clear Yes.
    ask->setEscapeButton(QMessageBox::No);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    // `last` is captured by copy for the later call, and naming `this` as context drops the
    // connection if the window is destroyed first.
    connect(ask, &QMessageBox::finished, this, [this, last](int answer) {
        if (answer == QMessageBox::Yes)
            emit positionChosen(last);
    });
    ask->open();
}

void GameRecordWindow::chooseImport()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getOpenFileName(this, tr("Import a game"), folder,
                                                      tr("PDN files (*.pdn);;All files (*)"));
    // A cancelled dialog gives an empty path, and nothing is read.
    if (!path.isEmpty())
        importFrom(path);
}
