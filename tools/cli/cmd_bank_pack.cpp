// zelt-cli bank pack SOURCE_DIR OUT.zip: packs one question-set source folder into its encrypted archive.
#include "Commands.h"

#include "paper/BankPacker.h"

namespace
{

const zelt::cli::Registration
    bankPack(QStringLiteral("bank pack"), QStringLiteral("bank pack SOURCE_DIR OUT.zip"), [](const QStringList &args) {
        if (args.size() != 2) {
            zelt::cli::err(QStringLiteral("usage: zelt-cli bank pack SOURCE_DIR OUT.zip\n"));
            return int(zelt::cli::Usage);
        }
        const QString error = zelt::bank::packBank(args[0], args[1]);
        if (!error.isEmpty()) {
            zelt::cli::err(QStringLiteral("bank pack: ") + error + QLatin1Char('\n'));
            return int(zelt::cli::Failed);
        }
        return int(zelt::cli::Ok);
    });

} // namespace
