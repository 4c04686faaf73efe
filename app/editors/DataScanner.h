#pragma once
// The data-job scanner: walks a data job's entries through the file system,
// from each entry down to every file and subfolder, in one of three passes.
// Pass 0 checks every name that would land on the disc against the job's
// file system and finds sources that cannot be read or are gone; pass 1
// feeds every folder and file into the job's data image in the engine; pass
// 2 hands every file to the file verifier, which compares it with a
// recorded disc. Names that fail are gathered in the run state's BadNames
// ("name|code|" CR LF) and shown together at the end.
//
// How the walk treats what a Linux file system holds:
// - Within a walk a symbolic link to a folder is not followed, so a link
//   back up the tree cannot loop; it is left out without a finding. A link
//   that an entry names itself is followed: the user chose it.
// - A symbolic link to a file is followed: the disc gets the target's
//   content under the link's name, size and time.
// - Pipes, sockets, device files and links that lead nowhere cannot be
//   recorded; each is listed as unreadable and never opened.
// - A name holding "|", a line break, any other control character or bytes
//   that are not UTF-8 cannot be recorded and is listed as a bad character;
//   in BadNames such characters show as "?", so every line stays whole.
// - Within a folder the matches come in the order of their names' bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The passes of a walk.
enum ScanPass : int { ScanCheck = 0, ScanBuild = 1, ScanVerify = 2 };

// The codes of a finding in BadNames.
constexpr int kBadNameLength = -1;
constexpr int kBadNameCharacter = -4;
constexpr int kSourceUnreadable = -10;
constexpr int kSourceNotFound = -11;

// Findings are recorded only while BadNames is shorter than this many
// characters; the name check marks a longer list as incomplete.
constexpr std::size_t kBadNamesLimit = 10000;

// The whole walk of the slot's entries. Pass 1 gives false when the engine
// refused an item, the user cancelled the list of bad names or the job was
// stopped; passes 0 and 2 give false only when the walk was stopped (Stop,
// or the verifier asked to stop).
bool ScanJobFiles(int slot, int pass);

// The walk below one source: pattern is a folder followed by "/*.*" or one
// path; disc paths are discBase followed by the source path's characters
// after the first `cut`. Negative when the whole walk must stop.
int ScanFolder(int slot, int pass, const std::string& pattern, const std::string& discBase,
               std::size_t cut);

// The files no walk ever records, verifies or opens: the job's two
// temporary image files and the system's swap files. Made at the start of
// every walk; compared as exact paths.
void BuildExcludedFiles(int slot);
bool IsExcludedFile(const std::string& path);
// The swap files of a /proc/swaps text (the header line skipped, "\040"
// and the like decoded).
std::vector<std::string> SwapFilesOf(std::string_view procSwaps);

// A single name (never a path) against the rules of a file system
// (CdFileSystem 0..5): 0 valid, kBadNameLength or kBadNameCharacter.
int CheckNameForFileSystem(int fileSystem, const std::string& name);

// False when the name holds a character no disc and no list of findings
// can carry: "|", a control character or bytes that are not UTF-8.
bool IsRecordableName(std::string_view name);
// The name as a list shows it: each such character replaced by "?".
std::string ShownName(std::string_view name);
// Appends "name|code|" CR LF while the list is shorter than kBadNamesLimit.
void AppendBadName(std::string& badNames, std::string_view name, int code);

// The verifier that pass 2 hands every file to: the open file verification.
class FileVerifier {
public:
  virtual ~FileVerifier() = default;
  // 1 to go on, negative to stop the walk.
  virtual int VerifyFile(const std::string& discPath, const std::string& sourcePath) = 0;
};

// Makes a verifier the one pass 2 uses while the object lives. Without one
// pass 2 has nothing to compare with and stops at once.
class ScopedFileVerifier {
public:
  explicit ScopedFileVerifier(FileVerifier* verifier);
  ~ScopedFileVerifier();
  ScopedFileVerifier(const ScopedFileVerifier&) = delete;
  ScopedFileVerifier& operator=(const ScopedFileVerifier&) = delete;

private:
  FileVerifier* previous_;
};
FileVerifier* ActiveFileVerifier();

}  // namespace velto
