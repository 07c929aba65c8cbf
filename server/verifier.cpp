// Scoreboard: the game run on a recording. A hostile recording can cost a child its limits and
// nothing more: the child has no environment but its locale, no file to write but its still's,
// its own process group (killed whole at its wall time), and limits on processor time,
// address space, files and their size.
#include "verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace scores {
namespace {

// More than a verdict or a still can be: a child printing more is past its limits.
constexpr size_t kMostOutput = 4u << 20;

void Limit(int resource, rlim_t value)
{
    const rlimit l{value, value};
    setrlimit(resource, &l);
}

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char chunk[65536];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
    close(fd);
    return bytes;
}

}  // namespace

bool Verifier::Enter()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (entered_ >= limits_.atOnce + limits_.waiting) return false;
    ++entered_;
    return true;
}

void Verifier::Leave()
{
    std::lock_guard<std::mutex> lock(mutex_);
    --entered_;
}

Verdict Verifier::Verify(const std::string& recording)
{
    return Run(recording, false, limits_.lanepop);
}

Verdict Verifier::Still(const std::string& recording, const std::string& game)
{
    return Run(recording, true, game.empty() ? limits_.lanepop : game);
}

Verdict Verifier::Run(const std::string& recording, bool still, const std::string& game)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        turn_.wait(lock, [&] { return running_ < limits_.atOnce; });
        ++running_;
    }
    struct Done
    {
        Verifier* v;
        ~Done()
        {
            std::lock_guard<std::mutex> lock(v->mutex_);
            --v->running_;
            v->turn_.notify_one();
        }
    } done{this};

    Verdict verdict;
    // A still is written to a file: into a folder of this run's own, under a name of ours.
    std::string folder, picture;
    if (still) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lanepop-scores.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) {
            verdict.message = std::string("cannot make a folder for a still: ") + strerror(errno);
            return verdict;
        }
        folder = name.data();
        picture = folder + "/still.png";
    }
    std::vector<std::string> args = {game};
    if (still)
        args.insert(args.end(), {"--still", "-", "end", picture});
    else
        args.insert(args.end(), {"--verify", "-"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char locale[] = "LC_ALL=C.UTF-8";
    char* envp[] = {locale, nullptr};

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        verdict.message = std::string("cannot make pipes: ") + strerror(errno);
        return verdict;
    }
    const rlim_t memory = static_cast<rlim_t>(limits_.memoryMiB) << 20;
    const pid_t pid = fork();
    if (pid == 0) {
        // Only what is safe between fork and exec. A verification gives way to the board's
        // readers, who wait on it (nice 10).
        setpgid(0, 0);
        setpriority(PRIO_PROCESS, 0, 10);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        Limit(RLIMIT_CPU, static_cast<rlim_t>(limits_.cpuSeconds));
        if (memory > 0) Limit(RLIMIT_AS, memory);
        Limit(RLIMIT_FSIZE, still ? 8u << 20 : 0);
        Limit(RLIMIT_NOFILE, 32);
        Limit(RLIMIT_CORE, 0);
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        verdict.message = std::string("cannot start the game: ") + strerror(errno);
        return verdict;
    }
    setpgid(pid, pid);  // as the child does, whichever comes first
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wallSeconds);
    size_t written = 0;
    std::string printed, complaint;
    bool over = false;
    int open_ = 3;
    pollfd fds[3] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    if (recording.empty()) {
        close(in[1]);
        fds[0].fd = -1;
        --open_;
    }
    while (open_ > 0 && !over) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            over = true;
            break;
        }
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        if (fds[0].fd >= 0 && fds[0].revents) {
            const ssize_t n = write(in[1], recording.data() + written, recording.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EINTR) written = recording.size();
            if (written == recording.size()) {
                close(in[1]);
                fds[0].fd = -1;
                --open_;
            }
        }
        for (int i = 1; i < 3; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char chunk[65536];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                std::string& to = i == 1 ? printed : complaint;
                to.append(chunk, static_cast<size_t>(n));
                if (to.size() > kMostOutput) over = true;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_;
            }
        }
    }
    kill(-pid, SIGKILL);  // its group: anything it started goes with it
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (still) {
        verdict.out = ReadFile(picture);
        unlink(picture.c_str());
        rmdir(folder.c_str());
    }
    const bool exited = !over && WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;
    if (exited && code == 0) {
        verdict.kind = Verdict::kDone;
        if (!still) verdict.out = printed;
    } else if (exited && code == 1 && !complaint.empty()) {
        verdict.kind = Verdict::kRefused;
        verdict.message = complaint.substr(0, complaint.find('\n'));
    } else if (exited && code == 127) {
        verdict.message = "cannot run " + game;
    } else {
        verdict.kind = Verdict::kLimits;
        verdict.out.clear();
    }
    return verdict;
}

}  // namespace scores
