// The file menu: one pass chooses a file (the scheduler's letter menu, a
// typed name or the command-line file), makes its directory current, loads
// it, edits it and saves it; LastKey is 1 when the user wants to leave.
#pragma once

#include <string>
#include <string_view>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

void TakeCommandLineFile(EditorState& s);
void FileMenu(EditorState& s, pc::Crt& crt);

// The subdirectory of StartDir that holds plans beginning with `first`:
// "0-4", "5-9", "A-B", ... "U-Z"; anything but a digit or letter is "U-Z".
std::string PlanSubdirectory(char first);
// Characters a typed file name may hold. "/" separates directories on
// this system as "\" does.
bool IsFileNameChar(char c);

// A typed name split at its last directory separator. dir is what to make
// current ("\" for the root, "C:\" for a drive's root); has_dir is false
// when the name holds no separator.
struct NameParts {
    bool has_dir = false;
    std::string dir;
    std::string name; // at most 14 characters when has_dir
};
NameParts SplitDirectory(std::string_view typed);

// FileName without a leading drive and colon, at most 14 characters.
std::string ShortNameOf(std::string_view file_name);

} // namespace orval
