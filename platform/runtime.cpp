// The run-time's fatal error report and errno as DOS error numbers.
#include "platform/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pc {

// The exception's what() is the whole report text, built once here from the same code and place
// that code() and where() then return.
RuntimeError::RuntimeError(int code, Place where)
    : std::runtime_error(runtime_error_text(code, where)), code_(code), where_(where)
{
}

HangUp::HangUp() : std::runtime_error("the terminal has gone away") {}

std::string runtime_error_text(int code, Place where)
{
    char place[16];
    // Each half is 16 bits, so four hex digits always suffice: seg 0 and off 0x1A3 give
    // "0000:01A3", nine characters plus the terminator, well within the buffer.
    std::snprintf(place, sizeof place, "%04X:%04X", unsigned(where.seg), unsigned(where.off));
    return "Runtime error " + std::to_string(code) + " at " + place + ".";
}

void fail(int code, Place where)
{
    throw RuntimeError(code, where);
}

int dos_error_from_errno(int e)
{
    // EIO counts as a read fault in this form.
    return dos_error_from_errno(e, false);
}

int dos_error_from_errno(int e, bool writing)
{
    switch (e) {
    case ENOENT:
        return err::FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return err::PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return err::TOO_MANY_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::DISK_WRITE;
    case EIO:
        return writing ? err::DISK_WRITE : err::DISK_READ;
    default: // EACCES, EPERM, EROFS, EISDIR and the rest
        return err::ACCESS_DENIED;
    }
}

} // namespace pc
