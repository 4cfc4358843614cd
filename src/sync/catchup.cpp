/*
 * Keeps the last two participants announced up to the moment the room is entered, and from them
 * RoomEntered picks whom to ask.
 */
#include "sync/catchup.h"

void CatchUp::EntryReset()
{
    PreviousParticipantID = 0;
    LastParticipantID = 0;
    EnteredRoom = False;
}

void CatchUp::ParticipantAdded(qint32 participant)
{
    if (EnteredRoom == True)
        return;
    PreviousParticipantID = LastParticipantID;
    LastParticipantID = participant;
}

std::optional<qint32> CatchUp::RoomEntered(std::optional<qint32> participantCount,
                                           std::optional<qint32> ownParticipantID)
{
    EnteredRoom = True;
    if (participantCount && *participantCount <= 1)
        return std::nullopt;
    // Announced 7 then own 9 asks 7; own 9 then 7 asks 7 too.
    if (!ownParticipantID || PreviousParticipantID != *ownParticipantID)
        return PreviousParticipantID;
    return LastParticipantID;
}
