// The CD drives of this machine, from the kernel's CD-ROM information file.
//
// A drive's root is its device path ("/dev/sr0"), in the order the kernel
// lists them. A missing or unreadable file means no drives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> listCdDrives(const std::string& infoPath = "/proc/sys/dev/cdrom/info");

// Parses the file's content: the "drive name:" line, words after the colon.
std::vector<std::string> parseCdromInfo(std::string_view content);
