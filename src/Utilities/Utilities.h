// Small shared functions that every part of the program calls: folders, application facts.
// None of them keeps state; all run on any thread.
#pragma once

#include <string>

// Creates the folder with every missing folder above it. NO when something already exists at the
// path or the folder cannot be made.
bool DNCreateDirectory(const std::string& path);

// The bundle's name from its Info.plist; empty when the file cannot be read.
std::string DNAppName();

// The user's folder for application data ($XDG_DATA_HOME, by default ~/.local/share).
std::string DNUserApplicationSupportFolder();

// The program's own support folder inside it, where the log lives.
std::string DNAppSupportFolder();
