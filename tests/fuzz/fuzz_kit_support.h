// The kit over real SDL with the dummy video and audio drivers, started once
// for a whole fuzz run.
#pragma once

void FuzzStartKit();
