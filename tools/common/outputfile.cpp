/*
 * Writing runs through ReplaceFile, which checks the name, fills a temporary file in the same
 * directory and renames it into place. The WriteOutputFile overloads narrow down to the one that
 * takes pieces, which then flushes the directory; WriteOutputFiles checks every name first,
 * replaces the files one by one and flushes the directory once. ReadInputFile stands apart and
 * shares only the wording of errors. Failures come back as false with a reason in `error`.
 */
#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

std::string KindOf(mode_t mode)
{
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The error number is a parameter because cleanup calls such as close and unlink may change errno
// before the message is built.
std::string Failed(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

// The new file's permissions: those of the file it replaces, else what the umask leaves.
mode_t NewFileMode(const std::string& path)
{
    struct stat st;
    // lstat, so that a link never lends its target's mode; 07777 drops the file type bits, so
    // 0100644 gives 0644.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once. With 022 a new file
    // gets 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    // write may take fewer bytes than asked, so the loop moves on by what was taken; an empty
    // piece succeeds without a call.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, and the caller builds its message from errno.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The rename reaches the disk with its directory: one flush for a directory of new files.
void FlushDirectory(const std::string& dir)
{
    // Best effort: by now the files stand under their names, so a failure here is not reported.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}

std::string DirectoryOf(const std::string& path)
{
    // "a.mod" gives ".", "/a.mod" gives "/" and "out/a.mod" gives "out".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool ReplaceFile(const std::string& path, std::initializer_list<std::span<const uint8_t>> pieces, std::string& error)
{
    error = OutputNameProblem(path);
    if (!error.empty()) return false;
    const size_t slash = path.rfind('/');
    // The temporary file shares the directory because rename cannot cross file systems:
    // "out/a.mod" is written as "out/.a.mod.XXXXXX". Cutting the base to 200 bytes leaves room for
    // the 8 added ones.
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Created with O_EXCL by mkostemp: nothing that stands at the temporary name is followed.
    std::string temp = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." + base.substr(0, 200) + ".XXXXXX";
    // mkostemp fills in the X's inside `temp`, so from here on it holds the real name for unlink
    // and rename.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Failed("cannot be written", errno);
        return false;
    }
    const mode_t mode = NewFileMode(path);
    auto fail = [&](const char* what) {
        const int err = errno;
        close(fd);
        unlink(temp.c_str());
        error = Failed(what, err);
        return false;
    };
    for (const std::span<const uint8_t>& piece : pieces)
        if (!WriteAll(fd, piece.data(), piece.size())) return fail("cannot be written");
    // mkostemp creates the file with mode 0600; fchmod sets the wanted mode exactly, without the
    // umask.
    if (fchmod(fd, mode) != 0) return fail("cannot be written");
    // The data must be on the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (fsync(fd) != 0) return fail("cannot be written to the disk");
    if (close(fd) != 0) {
        // `fail` is not used from here on, since it would close the descriptor a second time.
        const int err = errno;
        unlink(temp.c_str());
        error = Failed("cannot be written to the disk", err);
        return false;
    }
    // rename replaces whatever came to stand at the name since, never what it points to.
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        error = Failed("cannot be replaced", err);
        return false;
    }
    return true;
}

} // namespace

std::string OutputNameProblem(const std::string& path)
{
    if (path.empty() || path.back() == '/') return "not a file name";
    struct stat st;
    // A missing parent directory gives ENOENT too, so it passes here and fails later in mkostemp.
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : Failed("cannot be written", errno);
    if (S_ISREG(st.st_mode)) return "";
    return KindOf(st.st_mode) + " stands at this name, and only a regular file is replaced";
}

bool WriteOutputFile(const std::string& path, const void* data, size_t size, std::string& error)
{
    return WriteOutputFile(path, {std::span<const uint8_t>(static_cast<const uint8_t*>(data), size)}, error);
}

bool WriteOutputFile(const std::string& path, std::initializer_list<std::span<const uint8_t>> pieces, std::string& error)
{
    if (!ReplaceFile(path, pieces, error)) return false;
    FlushDirectory(DirectoryOf(path));
    return true;
}

bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& data, std::string& error)
{
    return WriteOutputFile(path, data.data(), data.size(), error);
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error)
{
    return WriteOutputFile(path, text.data(), text.size(), error);
}

bool WriteOutputFiles(const std::string& dir, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                      std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories also returns false for a directory that already exists, so this test
    // decides instead.
    if (!std::filesystem::is_directory(dir, ec)) {
        error = dir + ": cannot be made a directory" + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    for (const auto& [name, data] : files) {
        const std::string problem = OutputNameProblem(dir + "/" + name);
        if (!problem.empty()) {
            error = dir + "/" + name + ": " + problem;
            return false;
        }
    }
    // A failure stops the loop, and files already renamed keep their new contents.
    for (const auto& [name, data] : files)
        if (!ReplaceFile(dir + "/" + name, {std::span<const uint8_t>(data)}, error)) {
            error = dir + "/" + name + ": " + error;
            return false;
        }
    FlushDirectory(dir);
    return true;
}

bool ReadInputFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = Failed("cannot be read", errno);
        return false;
    }
    struct stat st;
    // Asking the open descriptor, not the path, makes the checks apply to the very file that is
    // read.
    if (fstat(fd, &st) != 0) {
        error = Failed("cannot be read", errno);
        close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = KindOf(st.st_mode) + ", not a regular file";
        close(fd);
        return false;
    }
    if (uint64_t(st.st_size) > limit) {
        error = std::to_string(st.st_size) + " bytes, more than the " + std::to_string(limit) + " it may hold";
        close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Room for one byte more than the file had: a file that grows past the limit while it
    // is read is refused too.
    const size_t most = size_t(std::min<uint64_t>(limit, SIZE_MAX / 4)) + 1;
    // With a limit of 1000 and a file of 300 bytes, `most` is 1001 and the buffer 301: the spare
    // byte lets the next read report the end without growing. A growing file takes it to 602, then
    // 1001.
    out.resize(std::min<size_t>(size_t(st.st_size) + 1, most));
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got == most) break;
            out.resize(std::min(2 * got, most));
        }
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Failed("cannot be read", errno);
            close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    close(fd);
    out.resize(got);
    // `most` is one above the limit, so filling it proves the file is too large.
    if (got == most) {
        error = "more than the " + std::to_string(limit) + " bytes it may hold";
        out.clear();
        return false;
    }
    return true;
}
