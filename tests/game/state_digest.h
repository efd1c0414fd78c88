// One 64-bit hash of everything korvel holds between two frames: the game's
// records and tables, the asset handles and fonts, and the pad input it reads.
// Fields are taken one by one by name, so the hash stays the same wherever a
// piece of state is kept, and a picture or function reference counts by what
// it refers to, not by its address.
#pragma once

#include <cstdint>

uint64_t DigestGameState();
