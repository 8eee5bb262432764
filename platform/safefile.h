// Safe replacement of data files.
//
// replaceFile() writes the complete new content into a file that has no name
// yet (O_TMPFILE; a temporary name where the file system lacks it), flushes
// it to disk and names it beside the old file; then (when a backup name is
// given and the old file exists) the old file becomes the backup, replacing
// any older backup, and the new file is renamed into place. The destination
// name never stops existing, and the new file is never more readable than
// the one it replaces.
// Temporaries are hidden names of their own beside the file (".new-" and ten
// random characters), so they fit the name limit whatever the file is
// called. A save only ever removes, renames or writes names it made itself
// (made new with O_EXCL or link(), which never take an existing name); the
// only names it replaces are the file and its backup. A path that cannot
// name one file as a whole (a NUL inside, an empty last name, "." or "..")
// fails with EINVAL before anything is touched. A save killed in the few
// instructions between naming and renaming may leave its temporary behind,
// complete; a later save leaves it alone (it could be anyone's file).
// A file-size limit makes the save fail with EFBIG ("File too large"): the
// save sets SIGXFSZ to ignored, so the limit cannot kill the program.
// On any failure the old file is untouched, and so is the old backup unless
// only naming the new file or the final rename failed (the backup then
// already holds the old file); the status holds errno and a readable reason (the step that failed
// and the errno text).
#pragma once

#include "status.h"

#include <functional>
#include <string>
#include <string_view>

// The new file's mode is the old file's (or `newFileMode` for a new one),
// less any bit outside `maxMode`.
Status replaceFile(const std::string& path, std::string_view content,
                   const std::string& backupPath, unsigned newFileMode = 0644, unsigned maxMode = 07777);

// The same, for a content made as it is written (a big one need not be held
// whole): `produce` hands its pieces in order to `write`, which returns false
// once writing failed, and returns 0, or an errno of its own when it could
// not make the content (the save then fails with it, as with a failed write).
using ContentWriter = std::function<bool(std::string_view piece)>;
Status replaceFileWith(const std::string& path, const std::function<int(const ContentWriter& write)>& produce,
                       const std::string& backupPath, unsigned newFileMode = 0644, unsigned maxMode = 07777);

// The mode a new data file gets from the user's umask (0666 less the
// mask), as any editor's new file would.
unsigned umaskFileMode();

// Reads a whole regular file into `content`. It never waits for a writer:
// a folder fails with EISDIR, a named pipe, device or socket with EINVAL,
// each saying what it is.
Status readFile(const std::string& path, std::string& content);
// The same into memory the caller gives: `room(n)` returns a place for at
// least n bytes that holds what was read so far (asked first for the
// file's size and a little more, then again whenever the file turns out
// longer); `size` is what was read. An exception from `room` passes through.
// With `sideBySide` (which runs work(0) .. work(parts - 1) on threads of
// its own and returns when all are done) a big file is read in parts at
// once: filling fresh memory is the slow half of a read, and each thread
// fills its own.
using PartsRunner = std::function<void(std::size_t parts, const std::function<void(std::size_t)>& work)>;
Status readFile(const std::string& path, const std::function<char*(std::size_t)>& room, std::size_t& size,
                const PartsRunner& sideBySide = {});
