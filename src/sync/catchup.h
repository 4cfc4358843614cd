#pragma once

#include <QtGlobal>

#include <optional>

// Remembers the last two participants announced while a room is being entered, and picks the
// one to ask for the positions once the entry is complete.
//
// @code
//   catchUp.EntryReset();
//   catchUp.ParticipantAdded(a); catchUp.ParticipantAdded(own);
//   if (auto target = catchUp.RoomEntered(count, own)) chat->SendData(*target, ...);
// @endcode
class CatchUp
{
public:
    void EntryReset();
    void ParticipantAdded(qint32 participant);
    // Marks the room entered. Returns whom to ask, or nothing when this participant is alone.
    // A count or own identifier that could not be read is empty: an unknown count still asks,
    // and with an unknown own identifier the participant announced before the last is asked.
    std::optional<qint32> RoomEntered(std::optional<qint32> participantCount,
                                      std::optional<qint32> ownParticipantID);

    bool enteredRoom() const { return EnteredRoom == True; }
    qint32 previousParticipantID() const { return PreviousParticipantID; }
    qint32 lastParticipantID() const { return LastParticipantID; }

private:
    static constexpr qint16 True = -1;
    static constexpr qint16 False = 0;

    qint16 EnteredRoom = False;
    qint32 PreviousParticipantID = 0;
    qint32 LastParticipantID = 0;
};
