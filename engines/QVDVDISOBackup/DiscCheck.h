// Whether a disc, image or folder holds a DVD-Video that can be backed up: its information files
// read, and its first title's packs are not scrambled. The DVD library trusts what it reads, so
// the check runs in a child process of its own, limited in time and memory.
#pragma once

#include <string>

// QVISOBackupDone, or the status of the failure with its reason in `error`.
int checkDisc(const std::string& source, std::string& error);
