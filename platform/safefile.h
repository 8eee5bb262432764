// Safe replacement of data files.
//
// replaceFile() writes the complete new content into a file that has no name
// yet (O_TMPFILE; a locked temporary name where the file system lacks it),
// flushes it to disk and names it beside the old file; then (when a backup
// name is given and the old file exists) the old file becomes the backup,
// replacing any older backup, and the new file is renamed into place. The
// destination name never stops existing, and the new file is never more
// readable than the one it replaces.
// A save that is killed leaves at most a temporary name behind for the few
// instructions between naming and renaming; the next save of the same file
// removes such leftovers (a running save keeps its own locked).
// A file-size limit makes the save fail with EFBIG ("File too large"): the
// save sets SIGXFSZ to ignored, so the limit cannot kill the program.
// On any failure the old file is untouched, and so is the old backup unless
// only the final rename failed (the backup then already holds the old
// file); the status holds errno and a readable reason (the step that failed
// and the errno text).
#pragma once

#include "status.h"

#include <string>
#include <string_view>

Status replaceFile(const std::string& path, std::string_view content,
                   const std::string& backupPath, unsigned newFileMode = 0644);

// The mode a new data file gets from the user's umask (0666 less the
// mask), as any editor's new file would.
unsigned umaskFileMode();

// Reads a whole file into `content`.
Status readFile(const std::string& path, std::string& content);
