// UTF-8 and UTF-16 conversions for the Windows calls.
#include "platform/windows/wide.h"

#include <windows.h>

// Each conversion asks the system for the length first, then fills a string of exactly that size.
// Empty text returns early because the system calls refuse a length of zero.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return L"";
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return "";
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string PathFromSystem(const std::wstring& wide) {
    std::string path = Narrow(wide);
    // Safe after narrowing: the bytes of a multi-byte UTF-8 character are all 0x80 or above, never
    // a backslash.
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
