// The INI reader on any file: the first input line is the section, the second the key, the rest the file.
#include "FuzzWorld.h"

#include "platform/Gbk.h"
#include "startup/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzWorld world;
    static const QString file = world.root() + QStringLiteral("/index.ini");
    // Only the first two newlines cut, so the file text keeps any further lines.
    const QList<QByteArray> in = FuzzWorld::parts(fuzzInput(data, size), "\n", 3);
    const QString section = zelt::platform::gbk::decode(in[0]);
    const QString key = zelt::platform::gbk::decode(in[1]);
    FuzzWorld::writeFile(file, in[2]);

    // Looks the key up in the raw bytes with a GBK-encoded section and lowercased key, to check
    // ReadIni's result against it.
    const std::optional<QByteArray> raw = zelt::startup::iniValue(in[2], zelt::platform::gbk::encode(section),
                                                                  zelt::platform::gbk::encode(key.toLower()));
    const QString value = zelt::startup::ReadIni(section, key, file);
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
        fuzzFail("a value spans lines");
    }
    // ReadIni may return text only where the raw lookup found the key.
    if (!raw && !value.isEmpty()) {
        fuzzFail("a value without a key");
    }
    if (raw && (raw->contains('\r') || raw->contains('\n'))) {
        fuzzFail("a raw value spans lines");
    }
    // The value, encoded back to GBK, must fit in 749 bytes.
    if (zelt::platform::gbk::encode(value).size() > 749) {
        fuzzFail("a value longer than the reader's buffer");
    }
    return 0;
}
