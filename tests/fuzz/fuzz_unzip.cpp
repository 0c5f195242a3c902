// Archive extraction of any file: it ends, and nothing lands outside the target folder, no link and no
// temporary file stays inside it.
#include "FuzzWorld.h"

#include "paper/VBUnzBas.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace zelt::paper::VBUnzBas;

namespace
{

QStringList everything(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        out.append(it.next());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzWorld world;
    static const QString box = world.root() + QStringLiteral("/box");
    static const QString zip = box + QStringLiteral("/in.zip");
    static const QString target = box + QStringLiteral("/out/target");
    static const QStringList before{box + QStringLiteral("/in.zip"), box + QStringLiteral("/out"),
                                    box + QStringLiteral("/out/sibling")};
    QDir(target).removeRecursively();
    QDir().mkpath(box + QStringLiteral("/out/sibling"));
    FuzzWorld::writeFile(zip, fuzzInput(data, size));

    UnzSettings settings = settingsForDraw(zip, target);
    settings.UnzLimits.totalBytes = 8 * 1024 * 1024; // keeps each run short; the rule is the same at any size
    UnzipArchive(settings);

    for (const QString &path : everything(box)) {
        if (before.contains(path) || path == target) {
            continue;
        }
        if (!path.startsWith(target + QLatin1Char('/'))) {
            fuzzFail("something landed outside the target folder");
        }
        const QFileInfo fi(path);
        if (fi.isSymLink()) {
            fuzzFail("a link in the target folder");
        }
        if (fi.fileName().startsWith(QLatin1String(".unz-"))) {
            fuzzFail("a temporary file stayed behind");
        }
    }
    return 0;
}
