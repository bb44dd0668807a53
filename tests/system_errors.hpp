#pragma once

// The system's error codes that the tests expect, in the system's own numbering.

#ifdef _WIN32
#include <windows.h>
constexpr int noSuchFile = ERROR_FILE_NOT_FOUND;
// Windows opens neither a folder as a file nor a file as a folder's name: access denied.
constexpr int folderAsFile = ERROR_ACCESS_DENIED;
constexpr int accessDenied = ERROR_ACCESS_DENIED;
#else
#include <cerrno>
constexpr int noSuchFile = ENOENT;
constexpr int folderAsFile = EISDIR;
constexpr int accessDenied = EACCES;
#endif
