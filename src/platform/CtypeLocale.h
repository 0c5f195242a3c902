#pragma once

namespace zelt::platform
{

/// Switches the calling thread's character-type locale for the lifetime of the object. libarchive decides
/// from it whether names are converted and whether the writer sets the UTF-8 name flag; pinning it makes both
/// independent of the user's locale. Does nothing when the locale is not available.
class ScopedCtypeLocale
{
  public:
    explicit ScopedCtypeLocale(const char *name);
    ~ScopedCtypeLocale();
    ScopedCtypeLocale(const ScopedCtypeLocale &) = delete;
    ScopedCtypeLocale &operator=(const ScopedCtypeLocale &) = delete;

  private:
    void *m_locale = nullptr;
    void *m_previous = nullptr;
};

} // namespace zelt::platform
