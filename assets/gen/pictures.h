#pragma once

#include <string>

#include "assets/gen/raster.h"

// Writes every picture under <run>/material/graph/; false if any failed.
bool WritePictures(const std::string& runDir);
Canvas CharaArt();
Canvas KorvelIcon(int size);
Canvas ToolIcon(int size);
