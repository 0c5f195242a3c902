// zelt-cli bank pack SOURCE_DIR OUT.zip: packs one question-set source folder into its encrypted archive.
#include "Commands.h"

#include "paper/BankPacker.h"
#include "platform/Failure.h"

#include <QCommandLineParser>

namespace zelt::cli
{

namespace
{

// The usage line, passed both to the command line's help and to the registration below.
const QString usageText = QStringLiteral("bank pack SOURCE_DIR OUT.zip");

int run(const QStringList &args)
{
    QCommandLineParser parser;
    CommandLine line(parser, QStringLiteral("bank pack"), usageText,
                     QStringLiteral("Packs one question-set source folder into the encrypted archive a draw "
                                    "unpacks."));
    parser.addPositionalArgument(QStringLiteral("SOURCE_DIR"), QStringLiteral("The set's source folder."));
    parser.addPositionalArgument(QStringLiteral("OUT.zip"), QStringLiteral("The archive to write."));
    // When parsing already settles the outcome, the command ends with that status.
    if (const std::optional<int> done = line.parse(args)) {
        return *done;
    }
    const QStringList words = parser.positionalArguments();
    // Exactly two words are required; one or three are rejected as a usage error.
    if (words.size() != 2) {
        return line.usageError(QStringLiteral("needs a source folder and an archive name"));
    }
    // A packing failure arrives as platform::Failure; its description goes through err() and the
    // exit status becomes Failed.
    try {
        paper::bank::packBank(words[0], words[1]);
    } catch (const platform::Failure &f) {
        err(QStringLiteral("bank pack: ") + f.description() + QLatin1Char('\n'));
        return Failed;
    }
    return Ok;
}

// A namespace-scope object, so it is constructed before main runs.
const Registration bankPack(QStringLiteral("bank pack"), usageText, run);

} // namespace

} // namespace zelt::cli
