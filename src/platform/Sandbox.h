#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

// Runs a program that must not be trusted (a compiler on a candidate's source, the candidate's program) inside
// limits: wall and CPU time, memory, size and number of the files in the whole working folder at every depth,
// captured output, number of processes; nothing may be written outside the working folder and nothing reaches
// the network.
//
// Programs run isolated, by bubblewrap: own mount, process, network, IPC and user namespaces; a read-only view of
// the system's programs, libraries and headers only (no /home, /etc, /usr/share, /run, no socket); the working
// folder as the one writable place besides a small private /tmp and /dev/shm; everything the program starts
// (also in a new session, also double-forked) ends with it. Where bubblewrap is missing or cannot create its
// namespaces, run() refuses unless the request allows running unisolated: then resource limits, a supervising
// process that collects and kills every process the program leaves, Landlock where the kernel has it and, as
// root, a user id of its own do what they can, and each result says that the program ran unisolated.
namespace zelt::platform::sandbox
{

/// The protection a run had.
enum class Isolation {
    Namespaces, ///< bubblewrap: private file system view, no network, own process numbers, plus the limits
    Limits,     ///< unisolated: resource limits and process cleanup only (plus an own user id when root)
};

struct Limits {
    int wallMs = 5000;                        ///< real time from start to end
    int cpuSeconds = 2;                       ///< processor time
    qint64 memoryBytes = 512ll * 1024 * 1024; ///< address space of each process
    qint64 fileBytes = 8ll * 1024 * 1024;     ///< largest file, everything in the working folder together, and
                                              ///< each of the private /tmp and /dev/shm
    int files = 64;                           ///< files and folders the program may create, at every depth
    qint64 outputBytes = 256ll * 1024;        ///< standard output and standard error, each
    /// Past outputBytes: false ends the run (Ending::Output); true keeps the program running and reads on, dropping
    /// what does not fit (Result::outputDropped counts it), as a console that stops showing.
    bool dropOutputPastLimit = false;
    int processes = 16; ///< processes (and threads) at the same time
    int niceness = 0;   ///< scheduling niceness: above 0 leaves the watching process ahead
};

struct Request {
    QString program;          ///< host path of the program, or a name looked up in the system's program folders
    QStringList arguments;    ///< without the program itself
    QString folder;           ///< working folder: the program's current folder and the only writable place
    QStringList environment;  ///< "NAME=value" entries; nothing else of this process's environment is passed
    QByteArray standardInput; ///< given on standard input, then end of file
    Limits limits;
    bool unisolatedAllowed = false; ///< without working bubblewrap, run anyway with limits only (else refuse)
    /// When set and it becomes true (from any thread), the run ends as soon as it is noticed: Ending::Stopped.
    std::shared_ptr<const std::atomic<bool>> stop;
};

/// How a run ended.
enum class Ending {
    Exited,     ///< the program ended by itself (any exit status)
    Signalled,  ///< killed by a signal it raised or received (a crash)
    WallTime,   ///< still running at the wall-time limit
    CpuTime,    ///< used up its processor time
    FileSize,   ///< wrote a file larger than allowed, or too much or too many files into its folder
    Output,     ///< printed more than allowed
    Processes,  ///< tried to start more processes than allowed
    NotStarted, ///< could not be started at all, or refused to run unisolated
    Stopped,    ///< ended on request (Request::stop) before it ended by itself
};

struct Result {
    Ending ending = Ending::NotStarted;
    int exitCode = -1; ///< for Exited
    int signal = 0;    ///< for Signalled
    qint64 wallMs = 0;
    qint64 cpuMs = 0;
    QByteArray standardOutput; ///< at most Limits::outputBytes
    QByteArray standardError;  ///< at most Limits::outputBytes
    qint64 outputDropped = 0;  ///< bytes printed past Limits::outputBytes and dropped (both streams)
    Isolation isolation = Isolation::Limits;
    bool ownUser = false;       ///< ran under a user id of its own
    bool noNetwork = false;     ///< had no network at all
    bool tcpBlocked = false;    ///< could neither open nor accept TCP connections
    bool writeConfined = false; ///< could write only in its working folder
    QString failure;            ///< why it could not be started (NotStarted)
    QString leftBehind;         ///< processes of the run that could not be ended (empty when all ended)

    /// True when the program ended by itself.
    bool exited() const { return ending == Ending::Exited; }
    /// Why the run did not end by itself, for people (Chinese); empty for Ending::Exited.
    QString reason(const Limits &limits) const;
    /// The protection it had, for people (Chinese).
    QString protection() const;
};

/// Runs one program as described and waits for its end. Thread-safe; never throws. Without working bubblewrap
/// the program is not run (Ending::NotStarted, failure says why) unless request.unisolatedAllowed.
Result run(const Request &request);

/// The protection runs get on this machine (probed once: can bubblewrap create its namespaces here?).
Isolation available();

/// Why bubblewrap cannot isolate programs here and what to do about it (English, for tools); empty when it can.
QString isolationProblem();

/// Tests: force the fallback even where namespaces work (Isolation::Limits), or back to probing (nullopt).
/// Requesting namespaces where they are unavailable still gives the fallback.
void forceIsolation(std::optional<Isolation> isolation);

/// Short machine-readable name of an ending ("exited", "timeout", ...).
QString endingName(Ending ending);

} // namespace zelt::platform::sandbox
