// output_file.cpp: temporary files beside the target, renamed into place when complete; the
// checks made before the first frame; standard output's write errors.
#include "platform/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace fs = std::filesystem;

namespace {

std::string reason(int code) {
    return std::strerror(code);
}

// Where a write to path really goes: through a symbolic link to the file it names, so that the
// rename replaces that file and leaves the link a link.
fs::path writtenPath(const std::string& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path target = fs::canonical(path, ec);
        if (!ec) return target;
    }
    return path;
}

// A new file of our own beside target: ".NAME.PID-N.tmp", created exclusively, so that no
// file that already exists is ever opened, let alone truncated.
std::FILE* createTemporary(const fs::path& target, std::string* temp, int* code) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::string name = "." + target.filename().string() + "." +
                                 std::to_string(long(getpid())) + "-" + std::to_string(counter++) +
                                 ".tmp";
        *temp = (folder / name).string();
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *code = errno;
            return nullptr;
        }
        std::FILE* file = fdopen(fd, "wb");
        if (!file) {
            *code = errno;
            close(fd);
            std::remove(temp->c_str());
        }
        return file;
    }
    *code = EEXIST;
    return nullptr;
}

// Existing and not a regular file, nor a folder: a device, FIFO or socket, written in place.
bool isSpecial(fs::file_type type) {
    return type != fs::file_type::not_found && type != fs::file_type::regular &&
           type != fs::file_type::directory && type != fs::file_type::none;
}

// What stands at path: the type, or an error other than "not found" in code. /dev/stdout,
// /dev/fd/N and the like name a stream already open, whatever file it leads to: written in
// place, like a device.
fs::file_type typeAt(const std::string& path, int* code) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    *code = ec && status.type() != fs::file_type::not_found ? ec.value() : 0;
    const bool stream = path.rfind("/dev/std", 0) == 0 || path.rfind("/dev/fd/", 0) == 0 ||
                        path.rfind("/proc/", 0) == 0;
    if (*code == 0 && stream && status.type() == fs::file_type::regular)
        return fs::file_type::character;
    return status.type();
}

} // namespace

bool checkOutputPath(const std::string& path, std::string* error) {
    int code = 0;
    const fs::file_type type = typeAt(path, &code);
    if (code == 0 && type == fs::file_type::directory) code = EISDIR;
    // A file the user may not write is not replaced either, though the rename could.
    if (code == 0 && type != fs::file_type::not_found && access(path.c_str(), W_OK) != 0)
        code = errno;
    if (code == 0 && !isSpecial(type)) {
        std::string temp;
        std::FILE* probe = createTemporary(writtenPath(path), &temp, &code);
        if (probe) {
            std::fclose(probe);
            std::remove(temp.c_str());
        }
    }
    if (code == 0) return true;
    *error = path + ": " + reason(code);
    return false;
}

bool openOutput(OutputFile& out, const std::string& path, std::string* error) {
    out = OutputFile{};
    out.path = path;
    int code = 0;
    const fs::file_type type = typeAt(path, &code);
    if (code == 0 && type == fs::file_type::directory) code = EISDIR;
    if (code == 0 && isSpecial(type)) {
        out.file = std::fopen(path.c_str(), "wb");
        if (!out.file) code = errno;
    } else if (code == 0 && type == fs::file_type::regular && access(path.c_str(), W_OK) != 0) {
        code = errno;
    } else if (code == 0) {
        out.file = createTemporary(writtenPath(path), &out.temp, &code);
    }
    if (out.file) return true;
    *error = path + ": " + reason(code);
    return false;
}

bool finishOutput(OutputFile& out, std::string* error) {
    if (!out.file) return true;
    int code = 0;
    if (std::fflush(out.file) != 0 || std::ferror(out.file)) code = errno ? errno : EIO;
    if (std::fclose(out.file) != 0 && code == 0) code = errno;
    out.file = nullptr;
    if (code == 0 && !out.temp.empty()) {
        const fs::path target = writtenPath(out.path);
        std::error_code ec;
        // A file that is replaced keeps its permissions; a new one has the umask's.
        const fs::file_status old = fs::status(target, ec);
        if (!ec && old.type() == fs::file_type::regular)
            fs::permissions(out.temp, old.permissions(), ec);
#ifdef _WIN32
        if (!MoveFileExA(out.temp.c_str(), target.string().c_str(), MOVEFILE_REPLACE_EXISTING))
            code = EACCES;
#else
        if (std::rename(out.temp.c_str(), target.c_str()) != 0) code = errno;
#endif
    }
    if (code == 0) return true;
    if (!out.temp.empty()) std::remove(out.temp.c_str()); // ours: the target is untouched
    *error = out.path + ": " + reason(code);
    return false;
}

void abandonOutput(OutputFile& out) {
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    if (!out.temp.empty()) std::remove(out.temp.c_str());
}

bool flushStandardOutput() {
    static bool failed = false;
    if (failed) return false;
    // A write that failed inside printf (more than a buffer's worth) left its reason in errno;
    // the buffer is dropped then, and fflush has nothing left to fail on.
    int code = std::ferror(stdout) ? errno : 0;
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    if (errno) code = errno;
    if (code == 0) code = EIO;
    failed = true;
    std::fprintf(stderr, "cragfield: write error: standard output: %s\n", reason(code).c_str());
    return false;
}
