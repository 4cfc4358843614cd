#pragma once

#include <QtGlobal>

// What a copy says of its board when it sends game data: how many moves it has applied (a 16-bit
// serial number that wraps) and a digest of the places of all pieces.
struct BoardStamp
{
    quint16 version = 0;
    quint16 digest = 0;

    friend bool operator==(const BoardStamp &a, const BoardStamp &b)
    {
        return a.version == b.version && a.digest == b.digest;
    }
    friend bool operator!=(const BoardStamp &a, const BoardStamp &b) { return !(a == b); }
};
