#pragma once

// What the turn indicator shows: who sent the last move. It informs only and blocks nothing.
enum class Turn {
    Open,  // nobody has moved yet: "Up to you!"
    Yours, // another copy's move arrived last: "Yes"
    Theirs // our own move left last: "No"
};
