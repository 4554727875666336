// Replacing a file atomically. The new contents go into a temporary file beside the target,
// named ".NAME.TAG-XXXXXX" after the target NAME and the caller's TAG, which is flushed to the
// disk and then renamed over the target: a reader finds the old file or the whole new one, never a part, and
// a failure leaves the old file as it was and removes the temporary file.
//
// The target's kind decides what is replaced:
// - a regular file, or no file yet: replaced (created) as above; the new file takes the old
//   one's permissions, or 0666 less the umask. Other hard links to the old file keep the old
//   contents.
// - a symbolic link: the file it finally points at is replaced as above and the link stays a
//   link (as editors do). A link to nothing is refused. (On Windows the link itself is
//   replaced.)
// - a folder, or a name ending in '/': refused.
// - anything else that exists (a device such as /dev/null, a FIFO): written in place, since
//   there is no file whose old contents could be kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/Export.h"

class TOV_CORE_API AtomicFile {
public:
    // `temporaryTag` names the program in the temporary files' names (e.g. "envhost-tmp"), so
    // that a file left behind by a killed program says whose it is.
    explicit AtomicFile(std::string temporaryTag);
    // Removes the temporary file unless Commit replaced the target.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target at `path` (or opens a device in place).
    // False with the reason in `reason` (e.g. "cannot create a temporary file beside it: No such
    // file or directory"); nothing is changed then.
    bool Open(const std::string& path, std::string& reason);
    // Appends the bytes. False with the reason; the target is unchanged.
    bool Write(const void* data, size_t size, std::string& reason);
    // Flushes the temporary file to the disk and renames it over the target, then makes the
    // rename durable by syncing the folder. False with the reason; the target is then as it
    // was, unless Replaced() says that only the folder's sync failed (the reason then starts
    // "syncing its folder failed").
    bool Commit(std::string& reason);
    // Whether the target holds the new contents.
    bool Replaced() const { return replaced; }
    // Removes the temporary file and leaves the target as it was.
    void Discard();

private:
    bool OpenInPlace(bool exists, bool& refused, std::string& reason);
    bool CreateTemporary(const uint32_t* oldPermissions, std::string& reason);

    std::string tag;
    int fd = -1;
    int slot = -1;         // the temporary file's entry among those removed on a signal
    bool inPlace = false;  // a device or FIFO, written directly
    bool replaced = false;
    std::string target;     // the file that the rename replaces (a link's final target)
    std::string temporary;  // the temporary file, empty when there is none
};

// Makes SIGINT, SIGTERM and SIGHUP (where it exists) remove the temporary files of every open
// AtomicFile, then take their course as before (the previous handler or the default action,
// re-raised). A signal that is ignored stays ignored. A program calls this once, early; the
// library never installs handlers by itself.
TOV_CORE_API void RemoveTemporaryFilesOnSignals();
