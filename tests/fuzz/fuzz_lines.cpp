// The GBK line reader on any file.
#include "FuzzWorld.h"

#include "platform/Gbk.h"
#include "startup/FileServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzWorld world;
    static const QString file = world.root() + QStringLiteral("/lines.txt");
    const QByteArray bytes = fuzzInput(data, size);
    FuzzWorld::writeFile(file, bytes);

    // Reading the file must give the same lines as decoding its bytes as GBK and splitting the
    // text, so both paths keep one line rule.
    const QStringList lines = zelt::startup::ReadLines(file);
    const QString text = zelt::platform::gbk::decode(bytes);
    if (lines != zelt::startup::SplitLines(text)) {
        fuzzFail("reading a file and splitting its text disagree");
    }
    qsizetype length = 0;
    for (const QString &line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
            fuzzFail("a line holds a line end");
        }
        length += line.size();
    }
    // Lines drop their line ends, so together they cannot hold more characters than the decoded
    // text.
    if (length > text.size()) {
        fuzzFail("lines longer than the text");
    }
    return 0;
}
