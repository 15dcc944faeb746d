#pragma once
// Path and folder helpers. A normalised folder path ends in exactly one
// PathDelim; an empty path means "not available" and stays empty.
// File-name parts follow the build's own rules: after the last '\' or ':' on
// Windows, after the last '/' elsewhere.

#include <cstdint>
#include <string>

namespace qv {

// Trimmed and unquoted Path with one trailing PathDelim; a trailing '/' becomes
// PathDelim. Empty stays empty.
std::string NormalizeFolderPath(const std::string& Path);

// Everything after the last file-name delimiter.
std::string ExtractFileName(const std::string& Path);
// Everything up to and including the last file-name delimiter.
std::string ExtractFilePath(const std::string& Path);
// The file name without folder and extension (".profile" gives an empty text).
std::string ExtractBareFileName(const std::string& Path);

// The drive part under Windows rules on every build: "C:" for a drive-letter
// path, "\\server\share" for a network path, empty otherwise.
std::string ExtractFileDrive(const std::string& Path);

// False for an empty path.
bool FolderExists(const std::string& Path);

// 0 when the folder exists (found or created), -1 when it is missing and
// CanCreate is false, otherwise the system error code of the failed creation.
// Missing parents are created too. Throws EFolderError for an empty Path when
// creation is allowed.
int EnsureFolder(const std::string& Path, bool CanCreate);

// The kind of drive holding Path, as platform::TDriveType.
std::uint32_t GetPathDriveType(const std::string& Path);

// True when the executable runs from the developer folder (Windows: "e:\dev\",
// any case). Other systems have no such folder.
bool IsRunningFromDevFolder();

}  // namespace qv
