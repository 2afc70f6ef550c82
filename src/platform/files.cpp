#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/number_text.h"
#include "platform/temporary_files.h"

namespace korv {
namespace {

const char* modeName(FileMode mode) {
    switch (mode) {
        case FileMode::Input:
            return "input";
        case FileMode::Output:
            return "output";
        case FileMode::Append:
            return "append";
        case FileMode::Binary:
            return "byte access";
    }
    return "?";
}

bool writable(FileMode mode) {
    return mode != FileMode::Input;
}

// The errors of an open that could read the file but may not write it.
bool refusedWriting(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Mend: a name that stands for something else than a regular file is refused, with a message
// naming it, instead of hanging the game: reading a named pipe or a terminal would wait for
// ever, and none of them holds the game's file
// (test: FilesTest.WhatIsNoRegularFileIsRefusedWithoutWaiting).
const char* notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a regular file";
    if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    return "not a regular file";
}

// The refusal for `path` when it exists and is no regular file (a link counts as what it
// points to); nothing for a regular or a missing file.
const char* refusal(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
    return notRegular(st.st_mode);
}

int openFlags(FileMode mode, bool readOnly, bool exists) {
    switch (mode) {
        case FileMode::Input:
            return O_RDONLY;
        case FileMode::Output:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case FileMode::Append:
            return O_WRONLY | O_CREAT | O_APPEND;
        case FileMode::Binary:
            return readOnly ? O_RDONLY : exists ? O_RDWR : O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

const char* streamMode(FileMode mode, bool readOnly) {
    switch (mode) {
        case FileMode::Input:
            return "rb";
        case FileMode::Output:
            return "wb";
        case FileMode::Append:
            return "ab";
        case FileMode::Binary:
            return readOnly ? "rb" : "r+b";
    }
    return "rb";
}

// The path a link stands for, followed to its end (a missing end is where it would be made):
// a rewrite puts its new file there, as an append writes there, and leaves the link as it is.
std::filesystem::path followLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path;
        const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;  // a loop: whatever is done with it fails with its own message
}

// Writes `bytes` to `fd`, `limit` bytes at most; short of the whole, false with errno set (a
// limit stops as a full disk would).
bool writeAll(int fd, std::string_view bytes, std::optional<std::size_t> limit) {
    const std::size_t allowed = limit ? std::min(*limit, bytes.size()) : bytes.size();
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(fd, bytes.data() + done, allowed - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    if (allowed < bytes.size()) errno = ENOSPC;
    return allowed == bytes.size();
}

// So that a rename survives a power cut as well; a directory that cannot be flushed still
// holds the new file.
void syncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::filesystem::path nameIn(const std::filesystem::path& directory, std::string_view name) {
    const std::string utf8 = cp866ToUtf8(name);
    return directory / std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

FileChannels::~FileChannels() {
    for (auto& [number, ch] : channels_) std::fclose(ch.file);
}

std::filesystem::path FileChannels::pathOf(std::string_view name) const {
    return nameIn(dir_, name);
}

std::filesystem::path FileChannels::readPathOf(std::string_view name) const {
    std::filesystem::path own = pathOf(name);
    std::error_code ec;
    if (contentDir_.empty() || std::filesystem::exists(own, ec)) return own;
    std::filesystem::path content = nameIn(contentDir_, name);
    return std::filesystem::exists(content, ec) ? content : own;
}

void FileChannels::fail(const Channel& ch, const char* operation, const char* why) const {
    throw FatalError("file \"" + cp866ToUtf8(ch.name) + "\": " + operation + ": " + why);
}

void FileChannels::failAtEnd(const Channel& ch, const char* operation) const {
    // Mend: a read that fails (td.dat a directory, a disk error) stops the game with its error:
    // passing for the end of the file, it would read as a missing text block or record
    // (test: FilesTest.AReadErrorIsNotTheEndOfTheFile).
    if (std::ferror(ch.file)) fail(ch, operation, std::strerror(errno));
    fail(ch, operation, "read past the end of the file");
}

FileChannels::Channel& FileChannels::channel(int number, const char* operation) {
    const auto it = channels_.find(number);
    if (it == channels_.end()) {
        throw FatalError(std::string(operation) + ": no file is open on channel " +
                         std::to_string(number));
    }
    return it->second;
}

void FileChannels::open(int number, std::string_view name, FileMode mode) {
    Channel ch{nullptr, std::string(name), pathOf(name), mode, false};
    if (channels_.count(number)) fail(ch, "open", "its channel is already in use");
    std::error_code ec;
    bool exists = std::filesystem::exists(ch.path, ec);
    // Reading takes what the working directory lacks from the content directory; a byte
    // access there is read-only, so nothing is ever written into it.
    if (!exists && (mode == FileMode::Input || mode == FileMode::Binary)) {
        ch.path = readPathOf(name);
        exists = std::filesystem::exists(ch.path, ec);
        ch.readOnly = exists && ch.path != pathOf(name);
    }
    const std::string op = std::string("open for ") + modeName(mode);
    if (mode == FileMode::Input && !exists) fail(ch, op.c_str(), "file not found");
    if (const char* why = exists ? refusal(ch.path) : nullptr) fail(ch, op.c_str(), why);
    // Without blocking, so that something swapped in meanwhile cannot hang the open either; on
    // a regular file the flag changes nothing.
    const auto openAs = [&](int flags) {
        return ::open(ch.path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    };
    int fd = openAs(openFlags(mode, ch.readOnly, exists));
    if (fd < 0 && mode == FileMode::Binary && exists && refusedWriting(errno)) {
        // Mend: a file the player keeps read-only (a picture on a write-protected copy) is still
        // read: it is taken read-only, and only a write to it fails
        // (test: FilesTest.ByteAccessReadsAFileThatMayNotBeWritten).
        ch.readOnly = true;
        fd = openAs(O_RDONLY);
    }
    if (fd < 0) fail(ch, op.c_str(), std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        fail(ch, op.c_str(), st.st_mode ? notRegular(st.st_mode) : std::strerror(error));
    }
    ch.file = ::fdopen(fd, streamMode(mode, ch.readOnly));
    if (!ch.file) {
        const int error = errno;
        ::close(fd);
        fail(ch, op.c_str(), std::strerror(error));
    }
    channels_.emplace(number, std::move(ch));
}

std::string FileChannels::readLine(int number) {
    Channel& ch = channel(number, "read line");
    if (ch.mode != FileMode::Input && ch.mode != FileMode::Binary)
        fail(ch, "read line", "the file is open for writing");
    std::string line;
    int c = std::fgetc(ch.file);
    if (c == EOF) failAtEnd(ch, "read line");
    for (; c != EOF; c = std::fgetc(ch.file)) {
        if (c == '\n') break;
        if (c == '\r') {
            const int next = std::fgetc(ch.file);
            if (next != '\n' && next != EOF) std::ungetc(next, ch.file);
            break;
        }
        line += static_cast<char>(c);
    }
    if (std::ferror(ch.file)) fail(ch, "read line", std::strerror(errno));
    return line;
}

bool FileChannels::eof(int number) {
    Channel& ch = channel(number, "end-of-file test");
    if (writable(ch.mode) && ch.mode != FileMode::Binary) return true;
    const int c = std::fgetc(ch.file);
    if (c == EOF && std::ferror(ch.file)) fail(ch, "read", std::strerror(errno));
    if (c == EOF) return true;
    std::ungetc(c, ch.file);
    return false;
}

void FileChannels::write(int number, std::string_view text, bool lineEnd) {
    Channel& ch = channel(number, "write");
    if (!writable(ch.mode)) fail(ch, "write", "the file is open for input");
    if (ch.readOnly) fail(ch, "write", "the file is read-only");
    // Between a read and a write on the same stream the position must be set again.
    if (ch.mode == FileMode::Binary) std::fseek(ch.file, 0, SEEK_CUR);
    // A short write (a full disk) must not pass for a saved file.
    bool ok = std::fwrite(text.data(), 1, text.size(), ch.file) == text.size();
    if (lineEnd) ok = ok && std::fwrite("\r\n", 1, 2, ch.file) == 2;
    if (!ok) fail(ch, "write", std::strerror(errno));
}

void FileChannels::writeNumber(int number, long value, bool lineEnd) {
    write(number, formatNumber(value), lineEnd);
}

void FileChannels::writeBlanks(int number, int count) {
    write(number, std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' '), false);
}

void FileChannels::seek(int number, long position) {
    Channel& ch = channel(number, "seek");
    if (position < 1) fail(ch, "seek", "a position before the first byte");
    if (std::fseek(ch.file, position - 1, SEEK_SET) != 0) fail(ch, "seek", std::strerror(errno));
}

std::string FileChannels::readBytesAt(int number, long position, int count) {
    Channel& ch = channel(number, "read bytes");
    if (position < 1) fail(ch, "read bytes", "read before the first byte of the file");
    seek(number, position);
    return readBytes(number, count);
}

std::string FileChannels::readBytes(int number, int count) {
    Channel& ch = channel(number, "read bytes");
    if (ch.mode != FileMode::Binary && ch.mode != FileMode::Input)
        fail(ch, "read bytes", "the file is open for writing");
    if (count <= 0) return {};
    std::string bytes(static_cast<std::size_t>(count), '\0');
    // Between a write and a read on the same stream the position must be set again.
    std::fseek(ch.file, 0, SEEK_CUR);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), ch.file);
    if (got != bytes.size()) failAtEnd(ch, "read bytes");
    return bytes;
}

long FileChannels::length(int number) {
    Channel& ch = channel(number, "length");
    std::fflush(ch.file);
    std::error_code ec;
    const auto size = std::filesystem::file_size(ch.path, ec);
    if (ec) fail(ch, "length", ec.message().c_str());
    return static_cast<long>(size);
}

std::optional<long> FileChannels::fileLength(std::string_view name) const {
    std::error_code ec;
    const std::filesystem::path path = readPathOf(name);
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<long>(size);
}

std::optional<long> FileChannels::ownFileLength(std::string_view name) const {
    struct stat st {};
    if (::stat(pathOf(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<long>(st.st_size);
}

void FileChannels::close(int number) {
    const auto it = channels_.find(number);
    if (it == channels_.end()) return;  // closing a closed channel changes nothing
    Channel ch = std::move(it->second);
    channels_.erase(it);
    // Mend: a file whose last bytes could not be written does not pass for saved
    // (test: FilesOnAFullDisk.LostWritesAreFailures).
    if (std::fclose(ch.file) != 0) fail(ch, "close", std::strerror(errno));
    if (writable(ch.mode) && !ch.readOnly) tellChanged(ch.path);
}

void FileChannels::closeAll() {
    while (!channels_.empty()) close(channels_.begin()->first);
}

void FileChannels::remove(std::string_view name) {
    std::error_code ec;
    // A file that is not there is already gone.
    const bool removed = std::filesystem::remove(pathOf(name), ec);
    if (ec)
        fail(Channel{nullptr, std::string(name), pathOf(name), FileMode::Output, false}, "delete",
             ec.message().c_str());
    if (removed) tellChanged(pathOf(name));
}

namespace {

std::string failureOf(std::string_view name, const char* operation, const char* why) {
    return "file \"" + cp866ToUtf8(name) + "\": " + operation + ": " + why;
}

}  // namespace

std::optional<std::string> FileChannels::rewriteFile(std::string_view name,
                                                     std::string_view bytes) {
    const auto failure = [&](const char* operation, int error) {
        return failureOf(name, operation, std::strerror(error));
    };
    const std::filesystem::path target = followLinks(pathOf(name));
    if (const char* why = refusal(target)) return failureOf(name, "rewrite", why);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // A file the player keeps read-only stays protected: a rename would replace it all the same.
    if (replacing && ::access(target.c_str(), W_OK) != 0) return failure("rewrite", errno);

    std::filesystem::path temporary;
    const int fd = createLockedTemporary(target, temporary);
    if (fd < 0) return failure("create a temporary file", errno);
    if (replacing) ::fchmod(fd, old.st_mode & 0777);  // the new file keeps the old one's access
    const char* operation = nullptr;
    int error = 0;
    if (!writeAll(fd, bytes, rewriteLimit_)) {
        operation = "write", error = errno;
    } else if (::fsync(fd) != 0) {
        operation = "flush to the disk", error = errno;
    }
    if (!operation && whileRewriting_) whileRewriting_();
    // The rename comes before the close, which lets go of the lock that tells a starting
    // game's clean-up that this file is still being written.
    if (!operation && ::rename(temporary.c_str(), target.c_str()) != 0)
        operation = "rename over the old file", error = errno;
    if (operation) ::unlink(temporary.c_str());
    if (::close(fd) != 0 && !operation) operation = "close", error = errno;
    if (operation) return failure(operation, error);
    syncDirectory(target.parent_path());
    tellChanged(pathOf(name));
    return std::nullopt;
}

std::optional<std::string> FileChannels::appendWhole(std::string_view name,
                                                     std::string_view bytes) {
    const std::filesystem::path path = pathOf(name);
    if (const char* why = refusal(path)) return failureOf(name, "append", why);
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return failureOf(name, "open for append", std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failureOf(name, "append", notRegular(st.st_mode));
    }
    int error = 0;
    if (!writeAll(fd, bytes, appendLimit_) || ::fsync(fd) != 0) {
        // Mend: part of the bytes may be in: the file is cut back to what it held, so that no line
        // without its end stays behind for the next one to be glued to
        // (test: AppendTest.AFailedAppendLeavesTheOldBytes).
        error = errno;
        if (::ftruncate(fd, st.st_size) != 0) {
            ::close(fd);
            return failureOf(name, "append, then cut back to its old length", std::strerror(errno));
        }
    }
    if (::close(fd) != 0 && !error) error = errno;
    if (error) return failureOf(name, "append", std::strerror(error));
    tellChanged(path);
    return std::nullopt;
}

void FileChannels::removeStaleTemporaries() {
    korv::removeStaleTemporaries(dir_);
}

}  // namespace korv
