#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// One game of a PDN file, as read or to be written.
struct PdnMove
{
    QVector<int> squares; // the piece's way, squares 1-32: 11, 18, 25 for 11x18x25
    bool capture = false;
    QString comment; // the text of the comments that follow the move, without their marks

    // "11-15", "11x18x25"
    QString text() const;
};

struct PdnGame
{
    QVector<QPair<QString, QString>> tags; // in the file's order
    QString openingComment;                // the comments before the first move
    QVector<PdnMove> moves;                // one for each side's turn, black's first
    QString result = QStringLiteral("*");

    // The value of a tag; empty when the game has none.
    QString tag(const QString &name) const;
    void setTag(const QString &name, const QString &value);
};
