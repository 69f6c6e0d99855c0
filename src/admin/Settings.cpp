#include "admin/Settings.h"

#include "admin/Admin.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace admin {

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

const std::string kKey = "Extras\\Datenbankpfad=";

const std::string kLookAndRemove = ": look at who put it there, remove it and run again";

// What stands at folder (looked at as st, a link followed), and whose: "a
// link of maier's to a folder of huber's".
std::string folderSaid(const std::string& folder, const struct stat& st)
{
    struct stat at {};
    (void)::lstat(folder.c_str(), &at);
    std::string what = whose(at);
    if (S_ISLNK(at.st_mode))
        what += " to " + whose(st);
    return what;
}

// "FOLDER is a folder of huber's, which maier may not open" where folder
// (looked at as st) is one whoever runs this (me) may not open; empty where
// it is none.
std::string notToBeOpened(const std::string& folder, const struct stat& st, const std::string& me)
{
    if (!S_ISDIR(st.st_mode) || ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0)
        return {};
    return folder + " is " + folderSaid(folder, st) + ", which " + me + " may not open";
}

// Where the link at path leads through a folder whoever runs this may not
// open: the link and that folder, each with whose it is, and where the link
// leads; empty where there is no link there or no such folder on its way.
// Its target is looked at from / down, a name at a time, with this
// process's rights alone: run as the user, never as root.
std::string closedBehindLink(const std::string& path, const std::string& me)
{
    struct stat at {};
    if (::lstat(path.c_str(), &at) != 0 || !S_ISLNK(at.st_mode))
        return {};
    std::error_code ec;
    std::string target = std::filesystem::read_symlink(path, ec);
    if (ec || target.empty())
        return {};
    if (target[0] != '/')
        target = std::filesystem::path(path).parent_path().string() + "/" + target;
    std::string folder;
    for (const auto& name : std::filesystem::path(target).relative_path()) {
        folder += "/" + name.string();
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0)
            return {};
        if (const std::string closed = notToBeOpened(folder, st, me); !closed.empty())
            return path + " is " + whose(at) + " to " + target + "; " + closed;
    }
    return {};
}

// Why whoever runs this may not read the file at path: the nearest folder on
// the way that may not be opened (or the one on the way of a link there),
// or the file itself, named with whose it is.
std::string deniedOnTheWay(const std::string& path)
{
    const std::string me = ownerName(::geteuid());
    std::string folder = std::filesystem::path(path).parent_path();
    std::string below = path; // the name under folder on the way
    struct stat st {};
    while (::stat(folder.c_str(), &st) != 0 && folder.size() > 1) {
        below = folder;
        folder = std::filesystem::path(folder).parent_path();
    }
    if (std::string closed = notToBeOpened(folder, st, me); !closed.empty())
        return closed;
    if (std::string closed = closedBehindLink(below, me); !closed.empty())
        return closed;
    struct stat at {};
    if (::lstat(path.c_str(), &at) == 0)
        return path + " is " + whose(at) + ", which " + me + " may not read";
    return std::strerror(EACCES);
}

} // namespace

std::optional<std::string> readUsersFile(const std::string& path)
{
    sys::NotRegular kind = sys::NotRegular::None;
    struct stat st {}; // what the open met, where it was no file
    const sys::Descriptor held(sys::openChecked(path.c_str(), O_RDONLY | O_NOCTTY, 0, &kind, false, &st));
    const int fd = held.get();
    if (fd < 0) {
        const int err = errno;
        if (kind == sys::NotRegular::None && err == ENOENT)
            return std::nullopt;
        // named as the open met it: a member may have put a file back since
        if (kind != sys::NotRegular::None)
            throw std::runtime_error(path + " is " + kindOf(kind) + " of " + ownerName(st.st_uid) + "'s, not a file" +
                                     kLookAndRemove);
        if (err == EACCES)
            throw std::runtime_error(path + " cannot be read: " + deniedOnTheWay(path) + kLookAndRemove);
        throw std::runtime_error(path + " is " + whatIs(err) + kLookAndRemove);
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0)
            throw std::runtime_error(path + " cannot be read: " + std::strerror(errno));
        if (n == 0)
            return text;
        text.append(buf, size_t(n));
    }
}

std::string datenbankpfad(const std::string& text)
{
    bool inside = false;
    std::string value;
    for (const std::string& raw : linesOf(text)) {
        const std::string line = trimmed(raw);
        if (!line.empty() && line[0] == '[') {
            inside = line == "[KELSTOR]";
        } else if (inside && line.compare(0, kKey.size(), kKey) == 0) {
            std::string v = trimmed(line.substr(kKey.size()));
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                std::string out;
                for (size_t i = 1; i + 1 < v.size(); ++i) {
                    if (v[i] == '\\' && i + 2 < v.size())
                        ++i;
                    out += v[i];
                }
                v = out;
            }
            value = v;
        }
    }
    return value;
}

std::string withDatenbankpfad(const std::string& text, const std::string& value)
{
    std::string quoted;
    for (char c : value) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    const std::string line = kKey + "\"" + quoted + "\"";
    const std::vector<std::string> lines = linesOf(text);
    std::vector<std::string> out;
    bool inside = false, putIn = false;
    for (const std::string& l : lines) {
        const size_t first = l.find_first_not_of(" \t");
        if (first != std::string::npos && l[first] == '[') {
            if (inside && !putIn) {
                out.push_back(line);
                putIn = true;
            }
            inside = l == "[KELSTOR]";
        } else if (inside && l.compare(0, kKey.size(), kKey) == 0) {
            continue;
        }
        out.push_back(l);
    }
    if (!putIn) {
        if (!inside) {
            if (!lines.empty())
                out.emplace_back();
            out.emplace_back("[KELSTOR]");
        }
        out.push_back(line);
    }
    std::string result;
    for (const std::string& l : out)
        result += l + "\n";
    return result;
}

void settingsWritable(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path();
    struct stat st {};
    int err = 0;
    while ((err = ::stat(folder.c_str(), &st) == 0 ? 0 : errno) == ENOENT && folder.size() > 1)
        folder = std::filesystem::path(folder).parent_path();
    if (err != 0)
        throw std::runtime_error(path + " cannot be written: " + folder + ": " + std::strerror(err));
    if (S_ISDIR(st.st_mode) && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return;
    // what stands there, and whose it is, a link and where it leads
    const std::string what =
        folderSaid(folder, st) +
        (S_ISDIR(st.st_mode) ? ", which " + ownerName(::geteuid()) + " may not write" : ", not a folder");
    throw std::runtime_error(path + " cannot be written: " + folder + " is " + what + kLookAndRemove);
}

void writeSettings(const std::string& path, const std::string& frameFolder)
{
    const std::string text = withDatenbankpfad(readUsersFile(path).value_or(std::string()), frameFolder);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%012llx",
                  static_cast<unsigned long long>(std::random_device{}()) << 16 ^ std::random_device{}());
    const std::string tmp = path + suffix;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error(tmp + " cannot be made: " + std::strerror(errno));
    const sys::Descriptor out(fd);
    bool written = true;
    for (size_t at = 0; written && at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        written = n > 0;
        at += written ? size_t(n) : 0;
    }
    if (!written || ::fsync(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error(path + " cannot be written: " + std::strerror(err));
    }
}

} // namespace admin
