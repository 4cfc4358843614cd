#pragma once

#include "board/pieces.h"

// The starting layout in twips of the main window (Left, Top), piece 0 to 11 of each colour,
// with the board picture at (30, 450), 4335 twips high, and pieces 330 twips high.
namespace StartingLayout {
constexpr int Black[Pieces::PerColour][2] = {
    {150, 570},  {1230, 570},  {2310, 570},  {3390, 570},  {690, 1110},  {1770, 1110},
    {2850, 1110}, {3930, 1110}, {150, 1650}, {1230, 1650}, {2310, 1650}, {3390, 1650}};
constexpr int White[Pieces::PerColour][2] = {
    {690, 4335}, {1770, 4335}, {2850, 4335}, {3930, 4335}, {150, 3795},  {1230, 3795},
    {2310, 3795}, {3390, 3795}, {690, 3255}, {1770, 3255}, {2850, 3255}, {3930, 3255}};
}
