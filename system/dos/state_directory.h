// The private directory the save journals and drafts live in:
// $XDG_STATE_HOME/quillon, else ~/.local/state/quillon.  Another user who
// could write there could plant what the program later writes into a file,
// or read what it keeps, so the directory is used only when it is private:
// it and the state directory holding it are the effective user's, not
// writable by group or others and not links; the directories above them are
// the user's or root's and not writable by others unless sticky.  Missing
// directories are made (0700) only inside one the user owns.
#pragma once

#include <string>

namespace qsys::dos::journal {

class StateDirectory {
public:
    // create: make the missing directories where that is allowed.
    explicit StateDirectory(bool create);
    ~StateDirectory();
    StateDirectory(const StateDirectory&) = delete;
    StateDirectory& operator=(const StateDirectory&) = delete;

    bool usable() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Why the directory is not used: "" when it simply does not exist yet
    // (or the environment names none) and nothing needed making.
    const std::string& problem() const { return problem_; }

    // Opens a file of the directory as the journal's files must be: regular,
    // the user's, open to nobody else, one link; never following a link and
    // never waiting (a FIFO is refused at once).  flags may hold O_CREAT (the
    // file is made 0600).  -1 when it is missing (problem left "") or not
    // acceptable (problem says why).
    int openFile(const std::string& name, int flags, std::string& problem) const;
    // Replaces a file of the directory by a new one holding these bytes:
    // written and flushed under another name, renamed over it, the directory
    // flushed.
    bool replaceFile(const std::string& name, const void* bytes, size_t size) const;
    bool removeFile(const std::string& name) const;

private:
    int fd_ = -1;
    std::string path_;
    std::string problem_;
};

// The directory's path from the environment, or "" when it names none.
std::string StateDirectoryPath();

}  // namespace qsys::dos::journal
