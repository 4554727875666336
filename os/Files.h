// The operating system's files, as the host core and the tool use them: one implementation per
// system (FilesLinux.cpp, FilesWindows.cpp). Files are C runtime descriptors (the C runtime's
// on Windows); a call that fails sets errno. All text, paths included, is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// The characters that end a folder's name in a path: "/", and "/\" on Windows.
extern const char kPathSeparators[];

// What an open file, or a path, is.
enum class FileKind { kRegular, kFifo, kFolder, kCharacterDevice, kBlockDevice, kSocket, kOther };

// ---- Reading ------------------------------------------------------------------------------

// Opens the file for reading without waiting: a FIFO without a writer opens at once, and a
// terminal never becomes the controlling one. A folder opens too, so that Describe names it.
// -1 when it cannot be opened.
int OpenForReading(const std::string& path);
// What the open file is, and its size in bytes when it is a regular file. False when the
// system does not say.
bool Describe(int fd, FileKind& kind, uint64_t& size);
// Makes the reads from a file opened by OpenForReading wait for data again. False on failure.
bool UseBlockingReads(int fd);
// Reads up to `size` bytes: how many (0 at the end), or -1.
int64_t ReadSome(int fd, void* data, size_t size);
// Reads up to `size` bytes from the offset of a regular file without moving where ReadSome
// reads next: how many (0 at the end), or -1.
int64_t ReadSomeAt(int fd, void* data, size_t size, uint64_t offset);

// ---- Writing ------------------------------------------------------------------------------

// Opens an existing file for writing in place, neither creating nor truncating it. -1 when it
// cannot be opened.
int OpenForWriting(const std::string& path);
// Writes all `size` bytes. False on failure (errno EIO when the system took nothing).
bool WriteAll(int fd, const void* data, size_t size);
// Flushes what was written to the disk.
bool SyncToDisk(int fd);
// Closes the descriptor; false when the system reports that written data was lost.
bool Close(int fd);

// ---- Paths --------------------------------------------------------------------------------

// What the path names, following symbolic links. False when nothing is there.
struct PathStatus {
    FileKind kind = FileKind::kOther;
    uint32_t permissions = 0;  // the permission bits, where the system has them
};
bool StatusOf(const std::string& path, PathStatus& status);
// The file that replacing `path` replaces: the file a symbolic link finally points at, the
// path itself otherwise (Windows replaces a link itself), and the link itself when it leads to
// a pipe, a device or a socket, which is written in place. False with the reason when there is
// none (a link to nothing, a name that is not UTF-8).
bool FileToReplace(const std::string& path, std::string& target, std::string& reason);
// The path the system finally reaches: absolute, with every symbolic link (and, on Windows,
// junction) followed and "." and ".." resolved. False when nothing is there.
bool FinalPath(const std::string& path, std::string& final);
// The final path, as FinalPath gives it, of the file open as `fd`, which was opened by `path`:
// the path of the very file opened, so that a symbolic link changed between the open and this
// call cannot lead the check elsewhere. On Linux, FinalPath(path) when it names the open file
// (the same device and inode); on Windows, the handle's own final path. False when the system
// does not say, or `path` no longer leads to the file opened.
bool FinalPathOf(int fd, const std::string& path, std::string& final);
// Creates a new file named `stem` and six characters, for writing; -1 when it cannot. The
// file's name is in `path`.
int CreateUniqueFile(const std::string& stem, std::string& path);
// Gives the open file these permission bits (PathStatus::permissions), or the usual ones for a
// new file (0666 less the umask) when `permissions` is null. Nothing where there are none.
bool SetPermissions(int fd, const uint32_t* permissions);
// Renames `from` over `to` in one step, then makes the rename durable. False with the reason
// ("cannot replace it: ..."); `replaced` tells whether `to` holds the new file even so (only
// making it durable failed: the reason then starts "syncing its folder failed").
bool RenameOver(const std::string& from, const std::string& to, bool& replaced, std::string& reason);
// Removes the file; false when it cannot.
bool RemoveFile(const std::string& path);
// Makes the folder unless it is there. False with the system's reason.
bool MakeFolder(const std::string& path, std::string& reason);

// ---- Standard streams ---------------------------------------------------------------------

int StandardInput();
int StandardOutputDescriptor();
// Whether the descriptor is a terminal (a console on Windows).
bool IsTerminal(int fd);
// Puts the descriptor into binary mode, so that it passes the same bytes on every system (no
// CR before each line end on Windows).
void UseBinaryMode(int fd);

}  // namespace os
