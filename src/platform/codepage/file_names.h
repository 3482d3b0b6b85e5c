#pragma once
// File names between the file system and the program's GB18030 texts. On Linux a file
// name is bytes, mostly UTF-8, but names unpacked from Windows archives are often GBK,
// and others Latin-1. Each path component ("/" to "/") is taken on its own:
// - a component that is UTF-8 (and converts back to the same bytes) becomes GB18030
//   text, as every text of the program is;
// - any other component keeps its bytes as they stand: GBK bytes then read as the very
//   characters they are (GB18030 agrees with GBK), and other bytes stay what they are,
//   so the name still reaches the same file.
// Going back, a component is looked for on disk under its UTF-8 spelling first and
// under its own bytes second; when both exist the UTF-8 one is taken (the two names
// read alike in the program and cannot be told apart there).

#include <string>
#include <string_view>

namespace codepage {

// A name or path from the file system (readdir, argv, getcwd) as the program's text.
std::string fileNameFromUtf8(std::string_view bytes);
// The UTF-8 spelling of a text, component by component; a component that has none
// keeps its bytes. Looks at no disk.
std::string fileNameToUtf8(std::string_view text);
// The bytes of the file the text names: each component under its UTF-8 spelling if a
// file of that name exists, else under its own bytes if that exists, else (a file yet
// to be made) its UTF-8 spelling where it has one.
std::string diskPath(std::string_view text);

} // namespace codepage
