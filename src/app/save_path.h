#pragma once
// Where Save writes: the chosen path with the extension of its file name
// replaced by ".tmcase". Only the file name is looked at, so a full stop in
// a folder name ("/home/a/run.v2/case") never moves the file elsewhere; a
// file name without a full stop (or with one only as its first character)
// is used unchanged.
#include <string>

std::string SaveTargetPath(const std::string& chosen);
// The last path component.
std::string FileNameOf(const std::string& path);
