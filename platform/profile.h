// Profile (INI) files with the Windows profile-service semantics.
//
// - Sections and keys match without regard to (ASCII) case; surrounding
//   blanks are ignored. A value reads without surrounding blanks, and without
//   one pair of matching enclosing quotes.
// - read() cuts the value to `capacity` characters; a missing file, section
//   or key reads as the default. A value ends at a NUL byte.
// - CR LF, LF and a lone CR all end a line.
// - write() creates the file, the section or the key as needed and leaves
//   every other line, comment and blank line byte for byte as it was. A line
//   break in a value becomes a blank, so a value can never inject a key;
//   a section or key name holding a line break, a NUL, '=' (keys) or ']'
//   (sections) is refused, and so are a value holding a NUL and a key
//   starting with '[' or ';' (it would read back as a section or a comment).
// - Text in the file is Windows-1252; the API speaks UTF-8. A value that
//   Windows-1252 cannot hold is refused (write returns false).
// - Files are replaced safely (see safefile.h) and created readable and
//   writable by the user only.
//
// Every call reads the file afresh; there is no cache, so two programs (or a
// program and a text editor) always see each other's writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    const std::string& path() const { return path_; }

    std::string read(std::string_view section, std::string_view key,
                     std::string_view defaultValue, std::size_t capacity) const;

    // True when the value is in the file afterwards.
    bool write(std::string_view section, std::string_view key, std::string_view value) const;
    // The same for a secret (a password's hash): the file becomes readable
    // and writable by the user only, also when it was more open before.
    bool writeSecret(std::string_view section, std::string_view key, std::string_view value) const;

    // Removes one key; true when it is gone afterwards (also when it never was).
    bool removeKey(std::string_view section, std::string_view key) const;

private:
    bool write(std::string_view section, std::string_view key, std::string_view value, bool secret) const;

    std::string path_;
};

// $XDG_CONFIG_HOME/Kelmar/<fileName> (default ~/.config/Kelmar/<fileName>):
// the folder where the Windows programs' profile files live on this desktop.
// The folder is created (mode 0700) if missing.
std::string kelmarConfigPath(std::string_view fileName);
