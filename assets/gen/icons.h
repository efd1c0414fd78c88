#pragma once

#include <string>

// Writes the icon tables that each program links (resource 333).
bool WriteIconSources(const std::string& korvelCpp, const std::string& toolsCpp);
