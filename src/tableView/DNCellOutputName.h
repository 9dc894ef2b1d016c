// The output file name a user types into a row's name field: the file row and the DVD source row
// end their edits here, so both store names by the same rules. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tableView/DNTextField.h"

class DNNodeInfo;

// Whether the name is empty or only blanks: no name for a file.
bool DNCellIsBlankOutputName(const std::string& name);

// The typed name made ready to store: made one visible file as the output step makes it
// (DNFileNameInsideFolder), then the profile's suffix appended unless the name already ends in it
// (in any letter case). Nothing for a name with nothing but blanks left, which is never stored.
std::optional<std::string> DNCellTypedOutputName(const std::string& typed, const std::string& suffix);

// Ends an edit of a row's output-name field: a usable name is stored in the node info and shown;
// otherwise the field shows the stored name again.
void DNCellCommitOutputName(platform::TextField& field, DNNodeInfo& info, const std::string& suffix);

// True starts the editing of the row's output name, with the whole name selected so that typing
// replaces it; false ends it, the window itself taking the keyboard. Nothing happens while the
// row is in no window.
void DNCellEditOutputName(platform::View& row, platform::TextField& field, bool editing);

// A row's output-name field at the origin and width of the frame: editable, borderless, without
// background, in the 11-point system font, cutting a long name at its tail; as high as the font
// needs.
std::shared_ptr<DNTextField> DNCellOutputNameField(const platform::Rect& frame);
