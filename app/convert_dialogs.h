// The two "Files to Convert" dialogs, one per direction, and the external file picker that a
// field holding exactly "*" asks for.
//
// The picker protocol: the command "pick" runs through the command interpreter (whatever
// "pick" it finds on the search path) and, on success, leaves the chosen name as the first line
// of the list file "c:\file.lst" in the current directory. The list file is read once and
// deleted. A picker that fails (non-zero status, or it cannot be run) or that reports success
// but leaves no readable list file sets the Memo name to "NONE", whichever name was picked.
#pragma once
#include <string>

// Both names hold it after every dialog; it stays after Cancel and replaces the Memo name when
// a pick fails.
inline constexpr char NO_FILE_NAME[] = "NONE";
inline constexpr char PICKER_COMMAND[] = "pick";
inline constexpr char PICK_LIST_FILE[] = "c:\\file.lst";
// At most this many characters of the list file's first line are read.
constexpr int PICKED_NAME_MAX = 79;

// Memo document to RTF: asks for both names, then converts unless the dialog is cancelled.
void runDocToRtfDialog();
// RTF to Memo document: the same, in the other direction.
void runRtfToDocDialog();
// Runs the picker for target (DocFileName or RtfFileName). The name ends at its first character
// below 0x1F, which cuts off the line end; an empty list file leaves target unchanged.
void pickFileName(std::string& target);
