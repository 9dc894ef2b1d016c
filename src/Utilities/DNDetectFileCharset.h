// The character set of a subtitle file, for the engines' subtitle code page. Reads the whole file;
// callable from any thread.
#pragma once

#include <optional>
#include <string>

// The name the detector gives for the file's text ("UTF-8", "GB18030", "UTF-16LE" ...), trimmed of
// white space; nullopt when the file cannot be read, is empty, or no decision was reached. The
// callers then use their default code page.
std::optional<std::string> DNDetectFileCharset(const std::string& path);
