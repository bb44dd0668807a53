#pragma once

namespace tbx2glossary {

// The system the program runs on, as far as what it tells a person differs: the tools that
// person has at hand (a POSIX shell with iconv, sed and ls; Windows' Notepad and Explorer; a
// browser on any system). The platform layer says which (systemKind); the words name the tools.
enum class SystemKind : unsigned char { Posix, Windows, Browser };

} // namespace tbx2glossary
