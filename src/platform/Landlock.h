#pragma once

// Landlock: confines writing to the working folder of a run without namespaces or privileges, where the kernel
// has it.
namespace zelt::platform::sandbox::detail
{

/// The kernel's Landlock version; 0 when it has none.
int landlockVersion();

/// In the child: from now on only folder (and /dev/null) can be written, no TCP connection can be made and no
/// process outside can be signalled, as far as the kernel's Landlock version allows. False on failure.
/// Async-signal-safe.
bool confineWrites(const char *folder, int version);

} // namespace zelt::platform::sandbox::detail
