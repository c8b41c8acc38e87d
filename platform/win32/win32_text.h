#pragma once

// Text between the program's UTF-8 and the Win32 API's UTF-16. Invalid input becomes U+FFFD, as
// Windows converts it; nothing else is done to the text.

#include <string>

std::wstring Utf16(const std::string& text);
std::string Utf8(const std::wstring& text);
