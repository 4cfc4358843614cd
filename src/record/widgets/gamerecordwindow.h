#pragma once

#include "record/pdnreader.h"
#include "record/pdnreplay.h"
#include "record/recordboard.h"

#include <QDialog>

class GameRecorder;
struct RecordEntry;
class ReplayBoard;

class QListWidget;
class QPushButton;

// The "Game record" window: the list of what this copy saw happen on its board, a board of its
// own that replays it step by step, and the way out to a PDN file and back in. It follows the game
// while the last entry is selected.
//
// @code
//   auto *window = new GameRecordWindow(recorder, mainWindow);
//   connect(window, &GameRecordWindow::positionChosen, table, [&](const RecordBoard &b) {
//       table.layOut(b.places);
//   });
//   window->show();
// @endcode
class GameRecordWindow : public QDialog
{
    Q_OBJECT
public:
    GameRecordWindow(const GameRecorder &recorder, QWidget *parent = nullptr);

    // Writes the game of the selected entry (the last game when none is selected) to a PDN file;
    // says why when it cannot.
    bool exportTo(const QString &path);
    // Reads a PDN file and, when its game plays through, asks whether to set its last position on
    // the board; says why when it cannot.
    void importFrom(const QString &path);

    // One entry as the list shows it.
    static QString describe(const RecordEntry &entry);
    // Why a file could not be read, or its game not played through.
    static QString readError(const PdnReader::Result &read);
    static QString replayError(const PdnGame &game, const PdnReplay::Result &replay);

    QListWidget *entries;
    ReplayBoard *board;
    QPushButton *cmdFirst;
    QPushButton *cmdBack;
    QPushButton *cmdForward;
    QPushButton *cmdLast;
    QPushButton *cmdExport;
    QPushButton *cmdImport;

signals:
    // The user chose to set this board, read from a file, on the table.
    void positionChosen(const RecordBoard &board);

private:
    void refill();
    void showEntry(int row);
    void step(int by);
    void chooseExport();
    void chooseImport();
    void tell(const QString &title, const QString &text);

    const GameRecorder &m_recorder;
};
