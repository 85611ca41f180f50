// DOS names onto host paths: a drive prefix picks the drive, a leading
// backslash its root, else its current directory; "." stays, ".." leads to
// the parent of the real directory reached so far, as the host's own
// look-up does through a link (never above the drive's root); every other
// component is looked up in its directory by exact name, then case aside,
// then by 8.3 form.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dos_internal.h"
#include "qdos.h"
#include "qpath.h"

namespace qsys::dos {

namespace {

// Tests the form only; whether the drive exists is for FindDrive to say.
bool HasDrivePrefix(const std::string& name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The host name a component stands for in the host directory: 0, or
// `missing` when there is none, or access denied when the directory may not
// be searched or listed.
int FindComponent(const std::string& hostDir, const std::string& component, int missing, std::string& found) {
    struct stat st {};
    std::string direct = hostDir == "/" ? "/" + component : hostDir + "/" + component;
    if (lstat(direct.c_str(), &st) == 0) {
        found = component;
        return 0;
    }
    if (errno == EACCES) return DOS_ERROR_ACCESS_DENIED;
    if (errno == ENOTDIR) return DOS_ERROR_NOT_DIRECTORY;
    DirEntry entry;
    if (int error = FindEntry(hostDir, component, entry)) {
        if (error == EACCES) return DOS_ERROR_ACCESS_DENIED;
        if (error == EMFILE || error == ENFILE) return DOS_ERROR_TOO_MANY_FILES;
        return missing;
    }
    found = entry.longName;
    return 0;
}

// Why a path that must be a directory is not one: it is a file, or
// nothing (a link that leads nowhere) is there.
int WhyNotDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? DOS_ERROR_NOT_DIRECTORY : DOS_ERROR_PATH_NOT_FOUND;
}

bool IsHostDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The parts of the parent of the real directory that `parts` reach: a
// link's parent is the parent of what it points to.  0, or path not found
// when that parent lies outside the drive or the directory is not there.
int RealParent(const Drive& drive, std::vector<std::string>& parts) {
    char real[PATH_MAX], root[PATH_MAX];
    if (!realpath(HostPath(drive, parts).c_str(), real) || !realpath(drive.hostRoot.c_str(), root))
        return errno == EACCES ? DOS_ERROR_ACCESS_DENIED : DOS_ERROR_PATH_NOT_FOUND;
    std::vector<std::string> below = SplitHostPath(real), rootParts = SplitHostPath(root);
    if (below.size() <= rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), below.begin()))
        return DOS_ERROR_PATH_NOT_FOUND;
    parts.assign(below.begin() + long(rootParts.size()), below.end() - 1);
    return 0;
}

// lastMayBeFile: the last component may name any kind of entry; a name
// that ends in a separator asks for a directory all the same.
int Resolve(const std::string& dosName, bool lastMayBeFile, ResolvedPath& out) {
    std::string rest = dosName;
    out.drive = CurrentDriveLetter();
    if (HasDrivePrefix(dosName)) {
        out.drive = dosName[0];
        rest = dosName.substr(2);
    }
    Drive* drive = FindDrive(out.drive);
    if (!drive) return DOS_ERROR_INVALID_DRIVE;
    out.drive = (out.drive >= 'a') ? char(out.drive - 'a' + 'A') : out.drive;
    bool fromRoot = !rest.empty() && IsDosPathSeparator(rest[0]);
    if (!fromRoot && !drive->currentKnown) return DOS_ERROR_PATH_NOT_FOUND;
    out.parts = fromRoot ? std::vector<std::string>() : drive->current;
    if (!rest.empty() && IsDosPathSeparator(rest.back())) lastMayBeFile = false;

    std::vector<std::string> components;
    std::string component;
    for (char c : rest + '\\') {
        if (!IsDosPathSeparator(c)) {
            component += c;
        } else if (!component.empty()) {
            components.push_back(component);
            component.clear();
        }
    }
    // Until a component has been walked on the host, ".." may leave a
    // current directory that is gone by its remembered name.
    bool walked = false;
    for (size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        int missing = (last && lastMayBeFile) ? DOS_ERROR_FILE_NOT_FOUND : DOS_ERROR_PATH_NOT_FOUND;
        const std::string& name = components[i];
        if (name == ".") continue;
        if (name == "..") {
            if (out.parts.empty()) return DOS_ERROR_PATH_NOT_FOUND;
            bool gone = !walked && !IsHostDirectory(HostPath(*drive, out.parts));
            if (gone) out.parts.pop_back();
            else if (int error = RealParent(*drive, out.parts)) return error;
            walked = !gone;
            continue;
        }
        std::string found;
        if (int error = FindComponent(HostPath(*drive, out.parts), name, missing, found)) return error;
        out.parts.push_back(found);
        walked = true;
        if (!(last && lastMayBeFile) && !IsHostDirectory(HostPath(*drive, out.parts)))
            return WhyNotDirectory(HostPath(*drive, out.parts));
    }
    if (!lastMayBeFile && !IsHostDirectory(HostPath(*drive, out.parts))) return DOS_ERROR_PATH_NOT_FOUND;
    return 0;
}

}  // namespace

// The root must not be empty when there are parts, as back() needs a character. Root "/" and part
// "a" give "/a", without a doubled slash.
std::string HostPath(const Drive& drive, const std::vector<std::string>& parts) {
    std::string path = drive.hostRoot;
    for (const std::string& part : parts) {
        if (path.back() != '/') path += '/';
        path += part;
    }
    return path;
}

// Empty when the drive is no longer in the table.
std::string HostPath(const ResolvedPath& path) {
    Drive* drive = FindDrive(path.drive);
    return drive ? HostPath(*drive, path.parts) : std::string();
}

// The directory keeps its separator or drive prefix: "\FOO" splits into "\" and "FOO", "C:FOO"
// into "C:" and "FOO". Joined again, the halves give the input.
void SplitLast(const std::string& dosName, std::string& directory, std::string& last) {
    size_t cut = dosName.size();
    while (cut > 0 && !IsDosPathSeparator(dosName[cut - 1])) --cut;
    if (cut == 0 && HasDrivePrefix(dosName)) cut = 2;
    directory = dosName.substr(0, cut);
    last = dosName.substr(cut);
}

int ResolveDirectory(const std::string& dosName, ResolvedPath& out) { return Resolve(dosName, false, out); }
int ResolveName(const std::string& dosName, ResolvedPath& out) { return Resolve(dosName, true, out); }

bool CurrentDirectoryText(const Drive& drive, bool shortNames, std::string& text) {
    text.clear();
    if (!drive.currentKnown) return false;
    std::vector<std::string> above;
    for (const std::string& part : drive.current) {
        if (!text.empty()) text += '\\';
        if (!shortNames && !HoldsPathSyntax(part)) {
            text += part;
        } else {
            DirEntry entry;
            if (FindEntry(HostPath(drive, above), part, entry) != 0 || entry.longName != part) return false;
            text += shortNames ? entry.shortName : LongFormOf(entry);
        }
        above.push_back(part);
    }
    return true;
}

}  // namespace qsys::dos
