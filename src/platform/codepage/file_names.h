#pragma once
// File names between the file system and the program's GB18030 texts. On Linux a file
// name is bytes, mostly UTF-8, but names unpacked from Windows archives are often GBK,
// and others Latin-1. Each path component ("/" to "/") is taken on its own:
// - a component that is UTF-8 (and converts back to the same bytes) becomes GB18030
//   text, as every text of the program is;
// - any other component keeps its bytes as they stand: GBK bytes then read as the very
//   characters they are (GB18030 agrees with GBK), and other bytes stay what they are,
//   so the name still reaches the same file.
// Two entries of one folder can read alike: `晴天.mp3` in UTF-8 and the same characters
// in GBK bytes. The one kept by its own bytes then starts with kOwnBytesMark ("※="), so
// each text names its own file, and shows which one it is. A text component that itself
// starts with "※=" or "※※" gets one "※" more, which goes again on the way back; every
// other text reads as it always did.
// Going back, a marked component is its bytes; any other is looked for on disk under its
// UTF-8 spelling first and under its own bytes second.
#include <string>
#include <string_view>

namespace codepage {

// The start of a component kept by its own bytes where another name reads alike: "※="
// (in bytes, so that a compiler without the program's code page for literals agrees).
inline constexpr std::string_view kOwnBytesMark = "\xA1\xF9=";

// A name or path from the file system (readdir, argv, getcwd) as the program's text. A
// relative `bytes` lies in `folder` (the folder being read; empty: the current folder),
// where names that read alike are looked for.
std::string fileNameFromUtf8(std::string_view bytes, std::string_view folder = {});
// The UTF-8 spelling of a text, component by component; a component that has none, or
// is marked as kept by its own bytes, keeps its bytes. Looks at no disk.
std::string fileNameToUtf8(std::string_view text);
// The bytes of the file the text names: each component marked as kept by its own bytes
// is those bytes; any other under its UTF-8 spelling if a file of that name exists, else
// under its own bytes if that exists, else (a file yet to be made) its UTF-8 spelling
// where it has one.
std::string diskPath(std::string_view text);

} // namespace codepage
