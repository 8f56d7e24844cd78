/*
 * Builds the whole argument vector in the constructor, so that after the fork run() only sets
 * limits and replaces the process.
 */
#include "program_exec.h"

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void set_limit(int resource, unsigned long long bytes)
{
    if (!bytes)
        return;
    struct rlimit limit {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(resource, &limit);
}

} // namespace

program_exec::program_exec(const std::vector<std::string> &command, const std::vector<std::string> &arguments)
{
    if (command.empty()) {
#ifdef ROW_EXTREMES_EMULATOR
        words_.push_back(ROW_EXTREMES_EMULATOR);
#endif
        words_.push_back(ROW_EXTREMES_PATH);
    }
    words_.insert(words_.end(), command.begin(), command.end());
    words_.insert(words_.end(), arguments.begin(), arguments.end());
    // Taken only once words_ is complete: a later insertion could move the strings and leave these
    // pointers dangling.
    for (std::string &w : words_)
        argv_.push_back(&w[0]);
    argv_.push_back(nullptr);
}

void program_exec::run() const
{
    set_limit(RLIMIT_AS, address_space);
    if (file_size) {
        set_limit(RLIMIT_FSIZE, file_size);
        // An ignored signal stays ignored across exec, so the write fails with EFBIG instead of
        // killing the program.
        signal(SIGXFSZ, SIG_IGN);
    }
    execvp(argv_[0], argv_.data());
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}
