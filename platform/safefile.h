// Safe replacement of data files.
//
// replaceFile() writes the complete new content beside the old file, flushes
// it to disk, then (when a backup name is given and the old file exists)
// turns the old file into the backup, replacing any older backup, and renames
// the new file into place. The destination name never stops existing.
// On any failure the old file and the old backup are untouched and the
// status holds errno and a readable reason (the step that failed and the
// errno text).
#pragma once

#include "status.h"

#include <string>
#include <string_view>

Status replaceFile(const std::string& path, std::string_view content,
                   const std::string& backupPath, unsigned newFileMode = 0644);

// Reads a whole file into `content`.
Status readFile(const std::string& path, std::string& content);
