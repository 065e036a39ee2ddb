#pragma once
// File helpers shared by the settings store and the list-file loaders: whole-file reads, line
// counts, paths in the program's folder, and atomic rewrites.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The file's bytes, without the UTF-8 byte-order mark that an editor may have put at its start. A
// missing file or folder, or a folder in the file's place, is the file-not-found error; a file the
// system refuses to open (permissions, or a file another program holds) is the path/file access
// error; other failures are described by the system (BotError::FromFileError).
std::string ReadWholeFile(const std::string& path);
// The same with a byte-order mark kept: the file's bytes as they are, for a file written back.
std::string ReadFileBytes(const std::string& path);

// The text without a UTF-8 byte-order mark (EF BB BF) at its start; mark bytes anywhere else are
// text. ReadWholeFile applies it, so every file the bot reads is seen without the mark.
std::string_view WithoutByteOrderMark(std::string_view text);

// Number of lines of a text: every line end (CR LF, LF or CR) closes one line, and text after the
// last line end is one more.
std::size_t CountTextLines(std::string_view text);

// The lines of a text, each without its line end, split as CountTextLines counts them: as many
// lines as it counts, empty ones included.
std::vector<std::string> SplitTextLines(std::string_view text);

// Number of lines of a text file as read by ReadWholeFile, counted as above: the one-entry-per-line
// lists count every line, empty ones too. Errors as for ReadWholeFile.
std::size_t CountLines(const std::string& path);

// Number of lines of a file read by fields (settings.txt, customcmd.txt), split as by
// CountTextLines: a line that is empty or holds only blanks (spaces and tabs) is not counted, as
// the field reader skips it (ListInput, BlankLines::kSkip).
std::size_t CountFilledLines(std::string_view text);

// The folder path with the platform's folder separator appended, unless it already ends in one.
std::string FixTrailingSlash(const std::string& folder);

// True when a file or folder exists at the path; false for an empty or bad path, never an error.
bool FileExists(const std::string& path);

// Replaces the file's content at once: the bytes go to a temporary file beside it, which then takes
// the file's place, so a crash or a full disk never leaves a half-written file. Only where the
// folder refuses the temporary file (a folder the bot may not write to, holding a file it may) is
// the file rewritten in place instead; that fallback exists on Unix-like systems only. With
// ownerOnly the file is readable and writable by its owner only, where the system has permissions.
// Every byte is written before the new content takes the file's place; a write that fails (a full
// disk, a file size limit) leaves the old file exactly as it was, also where it was rewritten in
// place. A failure is BotError::WriteFailed, naming the path and the system's reason.
void WriteFileAtomically(const std::string& path, const std::string& bytes, bool ownerOnly);

}  // namespace quorvane
