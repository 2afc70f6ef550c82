#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

enum class FileMode { Input, Output, Append, Binary };

// Files in the working directory on numbered channels. Names are CP866 text. Every failure
// (a missing file opened for input, a read past the end, a read error, a channel not open)
// throws a FatalError whose message names the file and the operation.
//
// The game's files are regular files: a name that stands for a directory, a named pipe, a
// device or a socket is refused when it is opened, appended to or rewritten, and nothing ever
// waits on one. A symbolic link is followed everywhere, by reads, appends and rewrites alike:
// a rewrite replaces the file the link points to and keeps the link.
//
// An installed game keeps its content (td.dat, the pictures) in a content directory of its
// own, which is only ever read: a file the working directory lacks is read from there, so a
// player may still replace a picture by putting one into the working directory. Everything
// written goes into the working directory.
class FileChannels {
  public:
    explicit FileChannels(std::filesystem::path directory,
                          std::filesystem::path contentDirectory = {})
        : dir_(std::move(directory)), contentDir_(std::move(contentDirectory)) {}
    // Closes what is still open; unlike closeAll(), never throws.
    ~FileChannels();
    FileChannels(const FileChannels&) = delete;
    FileChannels& operator=(const FileChannels&) = delete;

    // Byte access to an existing file that may not be written opens it for reading only.
    void open(int channel, std::string_view name, FileMode mode);
    // The next line without its CR LF (a lone LF or CR also ends a line). Reading when no
    // byte is left is a FatalError.
    std::string readLine(int channel);
    bool eof(int channel);
    void write(int channel, std::string_view text, bool lineEnd);
    void writeNumber(int channel, long value, bool lineEnd);
    void writeBlanks(int channel, int count);
    // Byte access: k bytes from the 1-based position, or the next k bytes.
    std::string readBytesAt(int channel, long position, int count);
    std::string readBytes(int channel, int count);
    // Positions the next byte read at the 1-based position.
    void seek(int channel, long position);
    long length(int channel);
    // The length of a named file (in the working directory, else in the content directory),
    // or nothing when it does not exist; creates nothing.
    std::optional<long> fileLength(std::string_view name) const;
    // The length of `name` in the working directory alone when it is a regular file there
    // (through a link), else nothing: what a file the game writes holds before it is opened.
    std::optional<long> ownFileLength(std::string_view name) const;
    void close(int channel);
    void closeAll();
    void remove(std::string_view name);

    // Replaces the whole file `name` by `bytes` so that it holds the old content or the whole
    // new one at every moment, also when the program or the machine stops halfway: the bytes
    // go into a temporary file beside it, reach the disk (fsync) and the temporary file is
    // renamed over the old one. Nothing when the new content is in place; otherwise what
    // failed, naming the file, with the old file unchanged and no temporary file left. An
    // existing file that may not be written is not replaced.
    [[nodiscard]] std::optional<std::string> rewriteFile(std::string_view name,
                                                         std::string_view bytes);
    // Adds `bytes` at the end of `name` (made when missing) whole or not at all: when the disk
    // fills or a size limit is reached halfway, the file is cut back to its old length.
    // Nothing when they are in; otherwise what failed, naming the file.
    [[nodiscard]] std::optional<std::string> appendWhole(std::string_view name,
                                                         std::string_view bytes);
    // Deletes what rewrites of games that were killed halfway left behind in the working
    // directory; a running game's files stay (temporary_files.h says how they are told apart).
    void removeStaleTemporaries();
    // Called with the path of each file of the working directory whose change is complete: a
    // written channel closed, a whole-file rewrite in place, a file deleted. A host that keeps
    // the files elsewhere than on a disk (a page's storage) saves them from there.
    using ChangeListener = std::function<void(const std::filesystem::path&)>;
    void setChangeListener(ChangeListener listener) { changed_ = std::move(listener); }

    // Test hook: whole-file rewrites write `bytes` bytes at most and then fail as on a full
    // disk; nothing (the default) lets them write everything.
    void failRewritesAfter(std::optional<std::size_t> bytes) { rewriteLimit_ = bytes; }
    // Test hook: called by each whole-file rewrite once its temporary file is written, before
    // the rename.
    void whileRewriting(std::function<void()> hook) { whileRewriting_ = std::move(hook); }
    // The same as failRewritesAfter for whole appends.
    void failAppendsAfter(std::optional<std::size_t> bytes) { appendLimit_ = bytes; }

    const std::filesystem::path& directory() const { return dir_; }
    const std::filesystem::path& contentDirectory() const { return contentDir_; }
    // Chosen once at start-up, before the game opens a file; empty for none.
    void setContentDirectory(std::filesystem::path directory) {
        contentDir_ = std::move(directory);
    }
    // Where `name` lives in the working directory (whether or not it is there).
    std::filesystem::path pathOf(std::string_view name) const;
    // Where `name` is read from: the working directory, or the content directory when only
    // that one holds it.
    std::filesystem::path readPathOf(std::string_view name) const;

  private:
    struct Channel {
        std::FILE* file = nullptr;
        std::string name;  // as the game gave it, for messages
        std::filesystem::path path;
        FileMode mode = FileMode::Input;
        bool readOnly = false;  // byte access to a file that may be read but not written
    };
    Channel& channel(int number, const char* operation);
    [[noreturn]] void fail(const Channel& ch, const char* operation, const char* why) const;
    // A read that got no more bytes: a read error when the stream has one, else the end.
    [[noreturn]] void failAtEnd(const Channel& ch, const char* operation) const;
    void tellChanged(const std::filesystem::path& path) const {
        if (changed_) changed_(path);
    }

    std::filesystem::path dir_;
    std::filesystem::path contentDir_;  // empty: none
    std::map<int, Channel> channels_;
    std::optional<std::size_t> rewriteLimit_;
    std::optional<std::size_t> appendLimit_;
    std::function<void()> whileRewriting_;
    ChangeListener changed_;
};

}  // namespace korv
