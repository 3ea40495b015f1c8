// UTF-8 inside the program, UTF-16 at the Windows calls: the conversions between the two.
#pragma once
#include <string>

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// A path the system gave, with "/" between its folders as everywhere in the program.
std::string PathFromSystem(const std::wstring& wide);
// The system's own words for an error code (GetLastError), in the user's language.
std::string SystemErrorText(unsigned long code);
