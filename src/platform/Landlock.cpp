#include "platform/Landlock.h"

#include <QtGlobal>

#include <cstddef>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelt::platform::sandbox::detail
{

namespace
{

// The kernel's ruleset description; later kernels added fields at the end, the size passed tells which exist.
struct RulesetAttr {
    quint64 handledAccessFs;
    quint64 handledAccessNet;
    quint64 scoped;
};

constexpr quint64 fsTruncate = 1ull << 14; // third version
constexpr quint64 fsIoctlDev = 1ull << 15; // fifth version
constexpr quint64 netBindTcp = 1ull << 0;  // fourth version
constexpr quint64 netConnectTcp = 1ull << 1;
constexpr quint64 scopeAbstractUnix = 1ull << 0; // sixth version
constexpr quint64 scopeSignal = 1ull << 1;

// Everything that changes the file system; reading and running stay allowed everywhere.
quint64 landlockWriteRights(int version)
{
    quint64 rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                     LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                     LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                     LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (version >= 2) {
        rights |= LANDLOCK_ACCESS_FS_REFER;
    }
    if (version >= 3) {
        rights |= fsTruncate;
    }
    if (version >= 5) {
        rights |= fsIoctlDev;
    }
    return rights;
}

} // namespace

int landlockVersion()
{
    static const int version = [] {
        const long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
        return v < 0 ? 0 : static_cast<int>(v);
    }();
    return version;
}

// In the child: from now on only the folder (and /dev/null) can be written, no TCP connection can be made and
// no process outside can be signalled, as far as the kernel's Landlock version allows. False on failure.
bool confineWrites(const char *folder, int version)
{
    RulesetAttr attr{landlockWriteRights(version), 0, 0};
    size_t size = sizeof(quint64);
    if (version >= 4) {
        attr.handledAccessNet = netBindTcp | netConnectTcp;
        size = 2 * sizeof(quint64);
    }
    if (version >= 6) {
        attr.scoped = scopeAbstractUnix | scopeSignal;
        size = sizeof attr;
    }
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) {
        return false;
    }
    bool ok = true;
    const struct {
        const char *path;
        quint64 rights;
    } allowed[] = {{folder, attr.handledAccessFs},
                   {"/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE | (version >= 3 ? fsTruncate : 0)}};
    for (const auto &a : allowed) {
        const int fd = open(a.path, O_PATH | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            break;
        }
        landlock_path_beneath_attr beneath{};
        beneath.allowed_access = a.rights;
        beneath.parent_fd = fd;
        ok = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
        close(fd);
        if (!ok) {
            break;
        }
    }
    ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(ruleset);
    return ok;
}

} // namespace zelt::platform::sandbox::detail
