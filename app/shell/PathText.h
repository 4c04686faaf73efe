#pragma once
// Small routines on path texts. Paths are POSIX paths: "/" separates the
// folders.

#include <string>
#include <string_view>

namespace velto {

// The path with "/" appended unless it already ends with one ("" gives "/").
std::string AddBackslash(std::string_view path);
// The text after the last "/"; the whole text when there is none.
std::string FileNameOfPath(std::string_view path);
// The text after the last "." of the file name; empty when it has none.
std::string FileExtension(std::string_view nameOrPath);
// The file name with a blank and n in at least two digits inserted before
// the first "." of its name part: label.qzf and 3 give "label 03.qzf". A
// name without "." gets the number at its end.
std::string NumberedFileName(std::string_view nameOrPath, int n);
// The path with each component spelt as the file system stores it (a
// component given in another case takes the stored case when exactly one
// entry of its folder matches). Components that do not exist stay as given;
// a path beginning with "//" is returned unchanged.
std::string LongPathName(std::string_view path);

}  // namespace velto
