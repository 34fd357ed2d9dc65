// The recovery file: the store's lines up to the last one holding text,
// written as a DOS text file in the start directory.
#include "editor/recovery.h"

#include <fstream>

#include "editor/text_buffer.h"
#include "platform/dos.h"

namespace orval {

std::string SaveRecoveryFile(EditorState& s)
{
    StoreWorkLine(s);
    std::vector<std::string> lines(s.LineStore.begin() + 1,
                                   s.LineStore.begin() + LastUsedLine(s) + 1);
    const std::string dir = s.StartDir.empty() ? pc::dos::current_dir() : s.StartDir;
    const std::string path = dir + (dir.ends_with("/") ? "" : "/") + "ORVAL.REC";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << pc::dos::join_text(lines);
    out.close();
    return out ? path : std::string();
}

} // namespace orval
