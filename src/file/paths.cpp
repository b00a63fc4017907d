#include "file/paths.hpp"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gvx {
namespace {

// Position of the separator that splits a path, or npos.
std::size_t separatorOf(std::string const &path) {
    std::size_t const slash = path.rfind('/');
    return slash != std::string::npos ? slash : path.rfind('\\');
}

}  // namespace

std::string directoryOfPath(std::string const &path) {
    std::size_t const at = separatorOf(path);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string lastNameOfPath(std::string const &path) {
    std::size_t const at = separatorOf(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A regular file or a fifo opens for reading exactly when its permissions
// let this process read it (a fifo opened without waiting for a writer):
// the permission check alone answers, with the ids that open would use.
// Whether a device or a socket opens is up to its driver, so those are
// opened.
bool isReadableFile(std::string const &path) {
    if (path.empty()) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))
        return ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool const readable = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return readable;
}

namespace {

// Where the last name of an absolute path starts, after its last "/".
std::size_t nameStart(std::string_view path) {
    void const *slash = ::memrchr(path.data(), '/', path.size());
    return slash ? static_cast<std::size_t>(static_cast<char const *>(slash) - path.data()) + 1 : 0;
}

// The folder part of an absolute path; "" stands for the root.
std::string_view folderOf(std::string_view path) { return path.substr(0, nameStart(path) - 1); }

// The listing of a folder much larger than the paths chosen in it would
// cost more than asking about each path: past this many names per chosen
// path (and a few more) it is given up.
constexpr std::size_t kNamesPerPath = 8;
constexpr std::size_t kNamesBeyond = 64;

// d_type values are small; this one means "not in the listing".
constexpr unsigned char kNotListed = 0xff;

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// The chosen names of one folder with their types as its listing gives
// them, and whether it holds a name with a line break; nothing when it
// cannot be listed or is too large to.
struct Listing {
    std::unique_ptr<DIR, DirCloser> dir;
    std::unordered_map<std::string_view, unsigned char> types;
    bool brokenNames = false;
};

std::optional<Listing> listFolder(std::string_view folder, std::vector<std::string_view> const &names,
                                  std::vector<std::size_t> const &chosen) {
    Listing l;
    l.dir.reset(::opendir(folder.empty() ? "/" : std::string(folder).c_str()));
    if (!l.dir) return std::nullopt;
    l.types.reserve(chosen.size());
    for (std::size_t i : chosen) l.types.emplace(names[i], kNotListed);
    std::size_t const most = chosen.size() * kNamesPerPath + kNamesBeyond;
    std::size_t listed = 0;
    while (dirent const *e = ::readdir(l.dir.get())) {
        if (++listed > most) return std::nullopt;
        std::string_view const name(e->d_name);
        if (name.find('\n') != std::string_view::npos) l.brokenNames = true;
        auto const found = l.types.find(name);
        if (found != l.types.end()) found->second = e->d_type;
    }
    return l;
}

}  // namespace

ChosenPaths::ChosenPaths(std::vector<std::string_view> const &paths) : readable_(paths.size(), 0) {
    // The paths of one choice mostly share their folder: a path in the
    // folder of the one before joins its group without a look-up.
    std::vector<std::string_view> names(paths.size());
    std::unordered_map<std::string_view, std::vector<std::size_t>> byFolder;
    std::string_view lastFolder;
    std::vector<std::size_t> *group = nullptr;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::size_t const start = nameStart(paths[i]);
        std::string_view const folder = paths[i].substr(0, start - 1);
        names[i] = paths[i].substr(start);
        if (!group || folder != lastFolder) {
            group = &byFolder[folder];
            lastFolder = folder;
        }
        group->push_back(i);
    }
    std::string name;
    for (auto const &[folder, chosen] : byFolder) {
        std::optional<Listing> const l =
            chosen.size() >= kListedFrom ? listFolder(folder, names, chosen) : std::nullopt;
        if (l) brokenNames_.emplace(folder, l->brokenNames);
        for (std::size_t i : chosen) {
            unsigned char const type = l ? l->types.at(names[i]) : kNotListed;
            if (type == DT_DIR) continue;
            if (type == DT_REG || type == DT_FIFO) {
                name.assign(names[i]);
                readable_[i] = ::faccessat(::dirfd(l->dir.get()), name.c_str(), R_OK, AT_EACCESS) == 0;
            } else {
                // A link, a device, a name the listing does not hold (a
                // folder that matches names without regard to case, a name
                // ending in "/"), or no listing.
                readable_[i] = isReadableFile(std::string(paths[i]));
            }
        }
    }
}

bool ChosenPaths::folderMayHoldBrokenNames(std::string_view path) const {
    std::string_view const folder = folderOf(path);
    if (asked_ && folder == askedFolder_) return askedAnswer_;
    auto const found = brokenNames_.find(folder);
    asked_ = true;
    askedFolder_ = folder;
    askedAnswer_ = found == brokenNames_.end() || found->second;
    return askedAnswer_;
}

bool isExistingDirectory(std::string const &path) {
    if (path.empty()) return false;
    DIR *dir = ::opendir(path.c_str());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

bool isValidFileName(std::string const &name) {
    return !name.empty() && name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

}  // namespace gvx
