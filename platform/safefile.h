// Safe replacement of data files.
//
// replaceFile() writes the complete new content beside the old file, flushes
// it to disk, then (when a backup name is given and the old file exists)
// turns the old file into the backup, replacing any older backup, and renames
// the new file into place. The destination name never stops existing.
// On any failure the old file and the old backup are untouched and `error`
// holds a readable reason (errno text).
#pragma once

#include <string>
#include <string_view>

struct FileError {
    int code = 0;             // errno
    std::string message;      // strerror text, with the step that failed
};

bool replaceFile(const std::string& path, std::string_view content,
                 const std::string& backupPath, FileError* error,
                 unsigned newFileMode = 0644);

// The mode a new data file gets from the user's umask (0666 less the
// mask), as any editor's new file would.
unsigned umaskFileMode();

// Reads a whole file; false (with error) when it cannot be read.
bool readFile(const std::string& path, std::string* content, FileError* error);
